#pragma once

namespace ui
{
// Notes that the plug-in has just sent this key, a press and a release, to its host's window on
// this connection to the display (an Xlib Display*; nothing happens for none), and drops the two
// events on the connection, before anything handles them, if the host sends them back.
//
// A host that embeds the plug-in's view in a GTK socket (Ardour does) hands every key it has no
// binding for to the embedded window, the one key the plug-in had just passed on as well: without
// this the key would travel to and fro for as long as nothing takes it. Only keys sent by another
// client (the X server marks them) that match a key passed on within the last two seconds are
// dropped, each once; what the user types, and keys a host forwards of its own accord, still
// arrive. The filter is the connection's own and is installed once, with the first key noted.
void dropKeyIfSentBack(void* xDisplay, unsigned int keyCode, unsigned int modifierState);
} // namespace ui
