#pragma once

#include <X11/Xlib.h>

namespace host
{
// Xlib reports errors through one process-wide handler whose default ends the process (and so does
// the test programs'). While a trap exists, errors are only noted: a window a tool looks at can go
// away between two of its requests. Hold one only around a tool's own requests, never while
// messages are pumped, or it would hide the plug-in's errors from the handler that must see them.
class XErrorTrap
{
public:
    // Syncs first, so that errors of earlier requests reach the handler they were meant for.
    explicit XErrorTrap(::Display* connection);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Syncs, so that every request made so far has answered.
    bool anyError() const;

private:
    ::Display* connection;
    XErrorHandler previous = nullptr;
};
} // namespace host
