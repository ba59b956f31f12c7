#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's dealings with the host's window under X11.
namespace ui
{
// Keeps the X errors that only say a window has gone, which the plug-in's windows inside the
// host's can meet at any time, from the host's error handler (GoneWindowErrors.h), on the
// connection that JUCE's windows use; opens that connection if nothing has yet. Call before the
// editor's first window opens.
void keepGoneWindowErrorsFromTheHost();

// Hands a key that the editor has no use for to the host's window, as if it had been typed
// there. A host that leaves the keyboard focus to the plug-in's own window once it is clicked
// (Ardour does, and passes it no keys of its own) would otherwise lose its shortcuts, the space
// bar for its transport above all, for as long as the editor holds the focus. A host that hands
// such a key back to the editor's window (ReturnedKeys.h) does not get it a second time. True when
// the key was sent on; false where there is no host window to send it to, where the host saw the
// key before the editor did, or without X11. Keypad keys reach the host as the keys JUCE reports
// them as (the keypad's 1 as the 1 above the letters).
bool passKeyToHost(const juce::Component& editor, const juce::KeyPress& key);

// Makes `box`, a window of the plug-in's own on the desktop, a dialog of the host's top-level
// window that holds `editor`: its transient (WM_TRANSIENT_FOR), and of the dialog type after any
// type JUCE gave it for its own ends (the one that keeps KDE's frame off a window that draws its
// own). A window manager then keeps the box above that window, however the host's windows are
// raised. False where there is no such window or no X11.
bool makeDialogOfHostWindow(const juce::Component& editor, const juce::Component& box);

// True once the host has taken the window that holds the editor off the screen while the editor
// lives on (Ardour's close button hides its plug-in window), or destroyed it. A window that is
// only out of sight, minimised or on another desktop, does not count: the window manager hides
// its dialogs with it and brings them back. False for an editor that has no window on the screen
// yet, and without X11.
bool isTakenOffScreenByHost(const juce::Component& editor);

// The X11 key symbol that stands for a key as JUCE reports it on Linux: the character itself,
// or for keys outside the characters (arrows, function keys, Return) the symbol JUCE took it from.
unsigned long xKeySymFor(const juce::KeyPress& key);
} // namespace ui
