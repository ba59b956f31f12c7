#pragma once

namespace ui
{
// Keeps the X errors that only say that a window has gone from the process's X error handler,
// for one connection to the display (an Xlib Display*; nothing happens for none): BadWindow and
// BadDrawable, BadMatch for a focus request on a window no longer shown, and BadGC for freeing a
// graphics context that was asked for on a window already gone (and so never made).
//
// The plug-in's windows live inside the host's, its focus checks walk through windows of other
// clients (a window manager's frames among them), and any of those can be destroyed between two
// requests, the plug-in's own window with its host's. Inside a plug-in the process's handler is
// the host's, and GTK's ends the program on any error. Every other error, and every error of
// other connections, still reaches that handler. The filter is the connection's own (no
// process-wide handler is swapped), stays until the connection closes, and is installed once
// however often this is called.
void ignoreGoneWindowErrors(void* xDisplay);
} // namespace ui
