/*
 * Installs a handler that only sets a shared flag, and restores the earlier handler at the end;
 * syncing first makes sure errors from earlier requests go to their own handler.
 */
#include "XErrorTrap.h"

namespace host
{
namespace
{
bool xErrorSeen = false;

int noteXError(::Display*, XErrorEvent*)
{
    xErrorSeen = true;
    return 0;
}
} // namespace

XErrorTrap::XErrorTrap(::Display* c) : connection(c)
{
    ::XSync(connection, False);
    // The flag is cleared for each new trap, so an error seen under an earlier trap is not
    // reported again here.
    xErrorSeen = false;
    previous = ::XSetErrorHandler(noteXError);
}

XErrorTrap::~XErrorTrap()
{
    ::XSync(connection, False);
    ::XSetErrorHandler(previous);
}

bool XErrorTrap::anyError() const
{
    ::XSync(connection, False);
    return xErrorSeen;
}
} // namespace host
