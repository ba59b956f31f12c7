#pragma once

#include "PaintMarker.h"
#include "WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>

namespace host
{
// A plug-in's editor in a window the way some hosts show it (Ardour 7 on Linux, for one): the
// host sizes its window as it likes and hands every size straight to the view's onSize, never
// asking the view's size check first. JUCE's hosting always asks (see HostedEditor), so this
// speaks VST3 to the view itself: it makes an edit controller of its own from the bundle's
// factory, connects it to the hosted instance's component, and shows that controller's view in
// a bare window. Everything runs on the message thread, which the calls below pump while they
// wait.
class UncheckedEditor
{
public:
    struct OpenResult
    {
        std::unique_ptr<UncheckedEditor> editor;
        juce::String error;
    };

    // Opens the editor of `instance`, loaded from `bundle`, at the size its view asks for, at the
    // screen's top-left corner, and waits until it has painted. The instance must have no editor
    // open: a JUCE plug-in shows one at a time.
    static OpenResult open(juce::AudioPluginInstance& instance, const juce::File& bundle);

    // Closes the view, the window and the controller.
    ~UncheckedEditor();
    UncheckedEditor(const UncheckedEditor&) = delete;
    UncheckedEditor& operator=(const UncheckedEditor&) = delete;

    juce::Rectangle<int> size() const;

    // Gives the window this size and hands it to the view's onSize unchecked. Returns once the
    // plug-in has painted the new size, or false after the timeout.
    bool forceSize(int width, int height);

    // The window's pixels as the screen shows them now.
    juce::Image capture() const;

    // As HostedEditor's: once the view covers the window and the plug-in has painted all it had
    // been asked to show by then; false, or an invalid image, after the timeout.
    bool waitUntilPainted(int timeoutMs = defaultTimeoutMs);
    juce::Image captureWhenSettled(int timeoutMs = defaultTimeoutMs);

    // Where the window lies on the screen (empty while it is not mapped).
    juce::Rectangle<int> screenBounds() const;

    // Where the plug-in's view sits in the window, if it is there.
    std::optional<juce::Rectangle<int>> viewBounds() const;

    static constexpr int defaultTimeoutMs = 30000;

private:
    class Connection;

    UncheckedEditor();
    unsigned long windowId() const;

    WindowCapture capturer;
    PaintMarker marker;
    std::unique_ptr<juce::Component> window;
    std::unique_ptr<Connection> connection;
};
} // namespace host
