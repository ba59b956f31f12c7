#pragma once

namespace ui
{
// The X11 key symbol that stands for a key code as JUCE reports it on Linux
// (juce::KeyPress::getKeyCode): the character itself, or for keys outside the characters (arrows,
// function keys, Return) the symbol JUCE took it from. Plain code, shared by the plug-in and the
// test host, whose copies of JUCE code keys alike.
unsigned long xKeySymForKeyCode(int juceKeyCode);

// The X11 modifier state of a key typed with these modifiers held.
unsigned int xModifierMaskFor(bool shift, bool control, bool alt);
} // namespace ui
