#pragma once

#include <string>
#include <sys/types.h>

struct _XDisplay;

namespace display
{
// An X display that windows can be opened on, for tests and tools on machines without one.
//
// Uses the display that DISPLAY names when an X server answers there. Otherwise starts an
// Xvfb of its own on a free display number (so parallel processes never collide; never :0,
// where clients without DISPLAY would find it), points DISPLAY at it for this process and its
// children, and stops it again on destruction.
//
// Either way it keeps one connection open that has interned the window-manager atoms JUCE
// only looks up: without a window manager they would not exist, and JUCE's window creation
// fails with BadAtom. Create it before anything in the process (JUCE, or a plug-in that
// brings its own JUCE) opens the display.
class VirtualDisplay
{
public:
    // Throws std::runtime_error saying why when no display can be had.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name, as in DISPLAY (":3").
    const std::string& name() const noexcept { return displayName; }

    // True when this object started the X server itself.
    bool ownsServer() const noexcept { return serverPid > 0; }

    // Moves the pointer to the screen's bottom right corner, away from windows opened at the
    // top left. A fresh server starts it in the middle of the screen, over a large window, where
    // it leaves pictures of the window differing from run to run.
    void parkPointer() const;

private:
    void startServer();
    bool tryStartServer(const std::string& program, int number, std::string& log);
    void stopServer() noexcept;

    std::string displayName;
    std::string previousDisplay;
    bool hadDisplay = false;
    pid_t serverPid = -1;
    _XDisplay* atomKeeper = nullptr;
};
} // namespace display
