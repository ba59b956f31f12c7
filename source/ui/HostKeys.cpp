// X11's own declarations, and JUCE's connection to the display, come with JUCE's X headers
// (which JUCE includes on Linux and BSD only).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostKeys.h"

#include <atomic>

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

// Keeps the errors of this display's requests from the process's error handler while it exists,
// and passes every other error on. The host's windows can be destroyed at any moment, and inside
// a plug-in the process's handler is the host's, which may end the program on any error.
class XErrorTrap
{
public:
    explicit XErrorTrap(::Display* d) : display(d), firstSerial(NextRequest(d))
    {
        previousHandler = X11Symbols::getInstance()->xSetErrorHandler(trapError);
        active.store(this);
    }

    ~XErrorTrap()
    {
        // Requests without a reply report their errors later: collect those while trapped.
        X11Symbols::getInstance()->xSync(display, False);
        X11Symbols::getInstance()->xSetErrorHandler(previousHandler);
        active.store(nullptr);
    }

    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

private:
    static int trapError(::Display* d, XErrorEvent* event)
    {
        const auto* trap = active.load();
        if (trap == nullptr || (d == trap->display && event->serial >= trap->firstSerial))
            return 0;
        return trap->previousHandler != nullptr ? trap->previousHandler(d, event) : 0;
    }

    static inline std::atomic<XErrorTrap*> active{nullptr};

    ::Display* display;
    unsigned long firstSerial;
    XErrorHandler previousHandler = nullptr;
};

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
} // namespace

bool passKeyToHost(const juce::Component& editor, const juce::KeyPress& key)
{
    const auto* peer = editor.getPeer();
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    if (peer == nullptr || windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return false;
    auto* const display = windowSystem->getDisplay();
    const auto own = reinterpret_cast<::Window>(peer->getNativeHandle());

    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto keyCode = X11Symbols::getInstance()->xKeysymToKeycode(display, xKeySymFor(key));
    if (keyCode == 0)
        return false;
    const XErrorTrap trap(display);
    const auto host = hostWindowAbove(display, own);
    if (host == None)
        return false;
    const auto state = xModifierStateFor(key.getModifiers());
    sendKeyEvent(display, host, xKeyPressEvent, keyCode, state);
    sendKeyEvent(display, host, xKeyReleaseEvent, keyCode, state);
    return true;
}
#else
bool passKeyToHost(const juce::Component&, const juce::KeyPress&)
{
    return false;
}
#endif
} // namespace ui
