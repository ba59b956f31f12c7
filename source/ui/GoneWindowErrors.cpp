#include "GoneWindowErrors.h"

#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
// Xlib's interface for extensions: a connection's own handlers, which see every error before
// the process-wide handler does. Kept apart from JUCE's headers, as it defines min and max.
#include <X11/Xlibint.h>

namespace ui
{
namespace
{
Bool dropGoneWindowError(Display*, xReply* reply, char*, int, XPointer)
{
    if (reply->generic.type != X_Error)
        return False;
    switch (reply->error.errorCode)
    {
    case BadWindow:
    case BadDrawable:
        return True;
    case BadMatch:
        return reply->error.majorCode == X_SetInputFocus ? True : False;
    case BadGC:
        // A graphics context asked for on a window that had already gone was never made, so
        // freeing it fails too. Painting asks for one whenever it makes a new image, also after
        // idling, when JUCE has let go of the last one.
        return reply->error.majorCode == X_FreeGC ? True : False;
    default:
        return False;
    }
}

// One filter serves the one connection JUCE keeps open at a time.
_XAsyncHandler goneWindowFilter{nullptr, dropGoneWindowError, nullptr};

bool isInstalledOn(const Display& display)
{
    for (const auto* handler = display.async_handlers; handler != nullptr; handler = handler->next)
        if (handler == &goneWindowFilter)
            return true;
    return false;
}
} // namespace

void ignoreGoneWindowErrors(void* xDisplay)
{
    auto* const display = static_cast<Display*>(xDisplay);
    if (display == nullptr)
        return;
    LockDisplay(display);
    if (!isInstalledOn(*display))
    {
        goneWindowFilter.next = display->async_handlers;
        display->async_handlers = &goneWindowFilter;
    }
    UnlockDisplay(display);
}
} // namespace ui
#else
namespace ui
{
void ignoreGoneWindowErrors(void*) {}
} // namespace ui
#endif
