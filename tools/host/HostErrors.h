#pragma once

namespace host
{
// Keeps the X errors that only say a window has gone from the process's handler, on the host's
// own connection to the display, as a GTK host traps its own: for a host that destroys its
// window while JUCE's host-side view still refers to it. The plug-in's connection is not touched.
void ignoreGoneWindowErrorsOfTheHost();
} // namespace host
