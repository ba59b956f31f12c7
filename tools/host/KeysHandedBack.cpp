#include "KeysHandedBack.h"

#include "KeySymbols.h"
#include "XErrorTrap.h"

namespace host
{
namespace
{
// Xlib's names for these event types are macros that clash with juce::KeyPress.
constexpr int xKeyPressEvent = KeyPress;
constexpr int xKeyReleaseEvent = KeyRelease;
#undef KeyPress
#undef KeyRelease
} // namespace

KeysHandedBack::KeysHandedBack() : connection(::XOpenDisplay(nullptr)) {}

KeysHandedBack::~KeysHandedBack()
{
    if (connection != nullptr)
        ::XCloseDisplay(connection);
}

bool KeysHandedBack::handTo(unsigned long window, const juce::KeyPress& key) const
{
    if (connection == nullptr || window == 0)
        return false;
    const auto keyCode = ::XKeysymToKeycode(connection, ui::xKeySymForKeyCode(key.getKeyCode()));
    if (keyCode == 0)
        return false;
    // A view that has gone takes no key; the error that says so is of no interest here.
    const XErrorTrap trap(connection);
    for (const auto type : {xKeyPressEvent, xKeyReleaseEvent})
    {
        XEvent event{};
        event.xkey.type = type;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(connection);
        event.xkey.keycode = keyCode;
        const auto& held = key.getModifiers();
        event.xkey.state = ui::xModifierMaskFor(held.isShiftDown(), held.isCtrlDown(), held.isAltDown());
        event.xkey.same_screen = True;
        // No event mask: the event goes to the client that made the window, the plug-in.
        ::XSendEvent(connection, window, False, NoEventMask, &event);
    }
    return true;
}
} // namespace host
