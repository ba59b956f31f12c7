#pragma once

#include "KeysHandedBack.h"
#include "PaintMarker.h"
#include "WindowCapture.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace host
{
// Pumps messages until the plug-in's view, the deepest window inside the host's `window`, is
// showing and covers it (the window's size is `windowSize()`), and then until the plug-in has
// painted all it had been asked to show by then; false after the timeout.
bool waitUntilViewPainted(const WindowCapture& capturer, PaintMarker& marker, unsigned long window,
                          const std::function<juce::Rectangle<int>()>& windowSize, int timeoutMs);

// A hosted plug-in's editor in a top-level window on the X display, opened, resized and closed
// the way a VST3 host does it through JUCE's hosting: the window holds JUCE's host-side editor,
// whose embedded child window the plug-in's view paints into. Everything runs on the message
// thread, which the calls below pump while they wait.
class HostedEditor
{
public:
    struct OpenResult
    {
        std::unique_ptr<HostedEditor> editor;
        juce::String error;
    };

    // Opens the instance's editor at the screen's top-left corner and waits until it has painted.
    static OpenResult open(juce::AudioPluginInstance& instance);

    // Closes the window and deletes the editor.
    ~HostedEditor();
    HostedEditor(const HostedEditor&) = delete;
    HostedEditor& operator=(const HostedEditor&) = delete;

    juce::Rectangle<int> size() const { return editor->getLocalBounds(); }

    // Asks for a new size as a host does when its window is resized: the host-side editor
    // takes the size the plug-in's view allows (its size check) and hands it to the view's
    // onSize. Returns once the plug-in has painted the new size, or after the timeout.
    bool resize(int width, int height);

    // Asks for a new width. The height stays if the plug-in's view takes the width at that
    // height; otherwise it follows the window's current aspect ratio, rounded up so that a view
    // with a fixed aspect ratio keeps the requested width.
    bool resizeToWidth(int width);

    // The sizes the plug-in's view would take for these requests, without resizing.
    juce::Rectangle<int> allowedSize(int width, int height) const;
    juce::Rectangle<int> sizeForWidth(int width) const;

    // Destroys the plug-in's view window from outside, as it goes when a host destroys its own
    // window before it removes the view; the host's windows stay, and its side of the editor stays
    // open, expecting errors about the view's window on its own connection from then on.
    bool destroyViewWindow() const;

    // The window's pixels as the screen shows them now.
    juce::Image capture() const;

    // Part of the window's pixels, in the window's coordinates, as the screen shows them now.
    juce::Image capture(juce::Rectangle<int> area) const;

    // Pumps messages until the plug-in's view covers the window and the plug-in has painted all it
    // had been asked to show by then (the input the X server has handed it, a new size); false
    // after the timeout. What it does later on its own (a caret that blinks) does not count.
    bool waitUntilPainted(int timeoutMs = defaultTimeoutMs);

    // The window as the screen shows it once waitUntilPainted is done; an invalid image after the
    // timeout.
    juce::Image captureWhenSettled(int timeoutMs = defaultTimeoutMs);

    // Where the plug-in's embedded view sits in the window, if it is there.
    std::optional<juce::Rectangle<int>> viewBounds() const;

    // Where the window lies on the screen (empty while it is not mapped).
    juce::Rectangle<int> screenBounds() const;

    // The screen bounds of the other windows showing: the plug-in's popup menus and message
    // boxes, which it opens as top-level windows of their own.
    std::vector<juce::Rectangle<int>> popupWindows() const;

    // The screen bounds of the popups that the window lies above in the X server's stacking
    // order: those it may hide.
    std::vector<juce::Rectangle<int>> popupWindowsBelow() const;

    // Makes the window a transient of `owner`, a window of the host's own, as a host keeps its
    // plug-in windows above its main window: a window manager raises the two together.
    bool stayAbove(const juce::Component& owner) const;

    // Takes the window off the screen, keeping the editor open, as Ardour's close button does;
    // and brings it back, waiting until the plug-in has painted.
    void hideWindow();
    bool showWindow();

    // The smallest screen area that holds the window and every popup, once the plug-in has
    // painted its view and every popup of this process (the plug-in's menus and boxes, windows
    // of the host's own) has painted too; an invalid image after the timeout.
    juce::Image captureWithPopupsWhenSettled(int timeoutMs = defaultTimeoutMs);

    // The keys that reached the host's window itself, oldest first: keys the plug-in passed on,
    // or that were typed while the host's window held the focus. As Ardour does, the host keeps the
    // space bar, its transport's key, and hands every other key back to the plug-in's view.
    const std::vector<juce::KeyPress>& keysTheHostReceived() const noexcept { return hostKeys.received; }

    static constexpr int defaultTimeoutMs = 30000;

private:
    struct KeyRecorder : juce::KeyListener
    {
        bool keyPressed(const juce::KeyPress& key, juce::Component*) override
        {
            received.push_back(key);
            if (!key.isKeyCode(juce::KeyPress::spaceKey))
                handBack(key);
            return true;
        }
        std::function<void(const juce::KeyPress&)> handBack;
        std::vector<juce::KeyPress> received;
    };

    explicit HostedEditor(std::unique_ptr<juce::AudioProcessorEditor> hostedEditor);
    unsigned long windowId() const;
    std::vector<unsigned long> popupWindowIds() const;
    bool waitUntilPopupsPainted(juce::uint32 deadline);

    WindowCapture capturer;
    KeysHandedBack keysHandedBack;
    PaintMarker marker;
    // What was on the screen already: not the plug-in's popups.
    std::vector<unsigned long> windowsBefore = capturer.topLevelWindows();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    KeyRecorder hostKeys;
};
} // namespace host
