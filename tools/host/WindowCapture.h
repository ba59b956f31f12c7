#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

struct _XDisplay;

namespace host
{
// Reads what the X server shows in a window, through a connection of its own to DISPLAY.
// A plug-in's editor lives in a child window that another copy of JUCE paints, so the pixels
// are read from the server rather than asked of a component.
class WindowCapture
{
public:
    WindowCapture();
    ~WindowCapture();
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // The window's pixels with its child windows painted in, or an invalid image when the
    // window is not mapped or not wholly on the screen.
    juce::Image capture(unsigned long window) const;

    // The bounds of the window's deepest descendant (following first children), relative to
    // the window: where an embedded plug-in view sits. std::nullopt for a window without children.
    std::optional<juce::Rectangle<int>> innermostChildBounds(unsigned long window) const;

    // Where the window lies on the screen, or std::nullopt when it is not mapped.
    std::optional<juce::Rectangle<int>> screenBounds(unsigned long window) const;

    // The mapped top-level windows (the root window's children).
    std::vector<unsigned long> topLevelWindows() const;

    // The top-level window that holds this one (under a window manager, its frame), or 0.
    unsigned long topLevelWindowOf(unsigned long window) const;

    // The window's deepest descendant (following first children): the plug-in's view, or 0.
    unsigned long innermostChild(unsigned long window) const;

    // Destroys the window's deepest descendant (following first children): the plug-in's view,
    // as it goes with a host's window that the host destroys. False if there is none.
    bool destroyInnermostChild(unsigned long window) const;

    // Makes the window a transient of `owner` (WM_TRANSIENT_FOR), as a host marks the windows it
    // keeps above its main window. False if either is gone.
    bool setTransientFor(unsigned long window, unsigned long owner) const;

    // What the screen shows in this area (cut to the screen), whichever windows lie there.
    juce::Image captureScreen(juce::Rectangle<int> area) const;

    // The window that a program paints in this top-level one: under a window manager the one
    // inside its frame that the manager marks as the program's (WM_STATE), otherwise the
    // top-level window itself.
    unsigned long programWindowIn(unsigned long topLevel) const;

    // Whether this process made the window, as the id it carries in _NET_WM_PID (which JUCE sets
    // on its windows) says.
    bool isOfThisProcess(unsigned long window) const;

private:
    _XDisplay* connection = nullptr;
};

bool samePixels(const juce::Image& a, const juce::Image& b);

// The smallest rectangle holding every pixel where two images of the same size differ (empty
// when none does).
juce::Rectangle<int> differingArea(const juce::Image& a, const juce::Image& b);

// Saves an image as PNG, creating the folder; false if it cannot be written.
bool writePng(const juce::Image& image, const juce::File& file);
} // namespace host
