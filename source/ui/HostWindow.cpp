// X11's own declarations, and JUCE's connection to the display, come with JUCE's X headers
// (which JUCE includes on Linux and BSD only).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"

#include "GoneWindowErrors.h"

namespace ui
{
unsigned long xKeySymFor(const juce::KeyPress& key)
{
    // How JUCE marks a key off the character range: the low byte of its X symbol 0xffXX, as for
    // the arrows and function keys; Tab, Return, Escape and Backspace carry that byte alone.
    constexpr int extendedKeyFlag = 0x10000000;
    constexpr unsigned long functionKeyPage = 0xff00;
    // X spells characters beyond Latin-1 as their code point in this page.
    constexpr unsigned long unicodePage = 0x01000000;

    const auto code = key.getKeyCode();
    if ((code & extendedKeyFlag) != 0 || (code > 0 && code < 0x20))
        return functionKeyPage | static_cast<unsigned long>(code & 0xff);
    const auto character = static_cast<unsigned long>(code);
    return character < 0x100 ? character : unicodePage | character;
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// X's event types; JUCE's headers drop the macros, whose names clash with juce::KeyPress.
constexpr int xKeyPressEvent = 2;
constexpr int xKeyReleaseEvent = 3;

using juce::X11Symbols;

bool hasWindowManagerState(::Display* display, ::Window window)
{
    const auto wmState = X11Symbols::getInstance()->xInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    X11Symbols::getInstance()->xGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType,
                                                  &type, &format, &items, &bytesLeft, &data);
    if (data != nullptr)
        X11Symbols::getInstance()->xFree(data);
    return type != None;
}

// The host's top-level window that holds `own`: the nearest ancestor that a window manager
// manages (it carries WM_STATE), or without one the ancestor just below the root. None when
// `own` is a top-level window itself, or the tree cannot be read.
::Window hostWindowAbove(::Display* display, ::Window own)
{
    for (::Window current = own;;)
    {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (X11Symbols::getInstance()->xQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return None;
        if (children != nullptr)
            X11Symbols::getInstance()->xFree(children);
        if (parent == None || parent == root)
            return current == own ? None : current;
        current = parent;
        if (hasWindowManagerState(display, current))
            return current;
    }
}

unsigned int xModifierStateFor(const juce::ModifierKeys& modifiers)
{
    unsigned int state = 0;
    if (modifiers.isShiftDown())
        state |= ShiftMask;
    if (modifiers.isCtrlDown())
        state |= ControlMask;
    if (modifiers.isAltDown())
        state |= Mod1Mask;
    return state;
}

void sendKeyEvent(::Display* display, ::Window target, int type, unsigned int keyCode, unsigned int state)
{
    XEvent event{};
    auto& key = event.xkey;
    key.type = type;
    key.display = display;
    key.window = target;
    key.root = X11Symbols::getInstance()->xDefaultRootWindow(display);
    key.subwindow = None;
    key.time = CurrentTime;
    key.state = state;
    key.keycode = keyCode;
    key.same_screen = True;
    // No event mask: the event goes to the client that made the window, the host itself.
    X11Symbols::getInstance()->xSendEvent(display, target, False, NoEventMask, &event);
}

::Display* juceDisplay()
{
    const auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void keepGoneWindowErrorsFromTheHost()
{
    // Opens JUCE's connection if nothing has yet: the editor's windows are about to need it.
    ignoreGoneWindowErrors(juce::XWindowSystem::getInstance()->getDisplay());
}

bool passKeyToHost(const juce::Component& editor, const juce::KeyPress& key)
{
    const auto* peer = editor.getPeer();
    auto* const display = juceDisplay();
    if (peer == nullptr || display == nullptr)
        return false;
    const auto own = reinterpret_cast<::Window>(peer->getNativeHandle());

    // The host's windows can go while the key travels up to them.
    keepGoneWindowErrorsFromTheHost();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto keyCode = X11Symbols::getInstance()->xKeysymToKeycode(display, xKeySymFor(key));
    if (keyCode == 0)
        return false;
    const auto host = hostWindowAbove(display, own);
    if (host == None)
        return false;
    const auto state = xModifierStateFor(key.getModifiers());
    sendKeyEvent(display, host, xKeyPressEvent, keyCode, state);
    sendKeyEvent(display, host, xKeyReleaseEvent, keyCode, state);
    X11Symbols::getInstance()->xFlush(display);
    return true;
}
#else
void keepGoneWindowErrorsFromTheHost() {}

bool passKeyToHost(const juce::Component&, const juce::KeyPress&)
{
    return false;
}
#endif
} // namespace ui
