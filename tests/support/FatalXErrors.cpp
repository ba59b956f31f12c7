/*
 * Installs an Xlib error handler that aborts the process. Before aborting, it prints the error's
 * text, the request and resource codes, and a backtrace of up to 64 frames to stderr.
 */
#include "FatalXErrors.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <unistd.h>

namespace testsupport
{
namespace
{
int endOnXError(::Display* display, XErrorEvent* event)
{
    std::array<char, 160> text{};
    ::XGetErrorText(display, event->error_code, text.data(), static_cast<int>(text.size()));
    std::fprintf(
        stderr, "X error that the host would not survive: %s; request %d.%d on resource 0x%lx (serial %lu)\n",
        text.data(), event->request_code, event->minor_code, event->resourceid, event->serial);
    // Xlib reports errors asynchronously, so this stack is where the error was delivered, which
    // can be later than the request that failed.
    std::array<void*, 64> frames{};
    ::backtrace_symbols_fd(frames.data(), ::backtrace(frames.data(), static_cast<int>(frames.size())),
                           STDERR_FILENO);
    std::abort();
}
} // namespace

void makeXErrorsFatal()
{
    ::XSetErrorHandler(endOnXError);
}
} // namespace testsupport
