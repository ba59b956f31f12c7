#include "KeySymbols.h"

#include <X11/X.h>

namespace ui
{
unsigned long xKeySymForKeyCode(int juceKeyCode)
{
    // How JUCE marks a key off the character range: the low byte of its X symbol 0xffXX, as for
    // the arrows and function keys; Tab, Return, Escape and Backspace carry that byte alone.
    constexpr int extendedKeyFlag = 0x10000000;
    constexpr unsigned long functionKeyPage = 0xff00;
    // X spells characters beyond Latin-1 as their code point in this page.
    constexpr unsigned long unicodePage = 0x01000000;

    if ((juceKeyCode & extendedKeyFlag) != 0 || (juceKeyCode > 0 && juceKeyCode < 0x20))
        return functionKeyPage | static_cast<unsigned long>(juceKeyCode & 0xff);
    const auto character = static_cast<unsigned long>(juceKeyCode);
    return character < 0x100 ? character : unicodePage | character;
}

unsigned int xModifierMaskFor(bool shift, bool control, bool alt)
{
    return (shift ? ShiftMask : 0u) | (control ? ControlMask : 0u) | (alt ? Mod1Mask : 0u);
}
} // namespace ui
