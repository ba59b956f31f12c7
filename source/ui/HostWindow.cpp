// X11's own declarations, and JUCE's connection to the display, come with JUCE's X headers
// (which JUCE includes on Linux and BSD only).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"

#include "GoneWindowErrors.h"
#include "KeySymbols.h"
#include "ReturnedKeys.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace ui
{
unsigned long xKeySymFor(const juce::KeyPress& key)
{
    return xKeySymForKeyCode(key.getKeyCode());
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
// X's event types; JUCE's headers drop the macros, whose names clash with juce::KeyPress.
constexpr int xKeyPressEvent = 2;
constexpr int xKeyReleaseEvent = 3;

using juce::X11Symbols;

// What a window manager records of a window it manages (normal, minimised); nothing for one it
// does not manage, or no longer: ICCCM has it take the record away, or mark the window withdrawn.
std::optional<long> windowManagerState(::Display* display, ::Window window)
{
    const auto wmState = X11Symbols::getInstance()->xInternAtom(display, "WM_STATE", True);
    if (wmState == None)
        return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    X11Symbols::getInstance()->xGetWindowProperty(display, window, wmState, 0, 1, False, wmState, &type,
                                                  &format, &items, &bytesLeft, &data);
    std::optional<long> state;
    if (data != nullptr)
    {
        if (format == 32 && items == 1)
            state = *reinterpret_cast<const long*>(data);
        X11Symbols::getInstance()->xFree(data);
    }
    return state;
}

// The windows above `own`, its parent first, up to the one just below the root; empty when `own`
// is a top-level window itself or the tree cannot be read.
std::vector<::Window> ancestorsOf(::Display* display, ::Window own)
{
    std::vector<::Window> ancestors;
    for (::Window current = own;;)
    {
        ::Window root = None, parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (X11Symbols::getInstance()->xQueryTree(display, current, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            X11Symbols::getInstance()->xFree(children);
        if (parent == None || parent == root)
            return ancestors;
        ancestors.push_back(parent);
        current = parent;
    }
}

// The host's top-level window among them: the nearest one that a window manager manages (it
// carries WM_STATE), or without one the ancestor just below the root.
::Window hostWindowAmong(::Display* display, const std::vector<::Window>& ancestors)
{
    for (const auto window : ancestors)
        if (windowManagerState(display, window))
            return window;
    return ancestors.empty() ? None : ancestors.back();
}

// X hands a key to the focus window or, with the pointer inside it, to the window under the
// pointer. So when the focus is on `own`, on a window that holds it, or follows the pointer, the
// host has not seen the key. A host that put its focus elsewhere (a focus window of its toolkit)
// saw it first and passed it on itself: sending it back would only bounce it to and fro.
bool hostHasNotSeenTheKey(::Display* display, ::Window own, const std::vector<::Window>& ancestors)
{
    ::Window focus = None;
    int revertTo = 0;
    X11Symbols::getInstance()->xGetInputFocus(display, &focus, &revertTo);
    return focus == None || focus == PointerRoot || focus == own ||
           std::find(ancestors.begin(), ancestors.end(), focus) != ancestors.end();
}

// The modifiers as JUCE saw them with the key, and the locks and further shifts (Caps Lock, Num
// Lock, AltGr) as the server holds them, which JUCE's modifiers leave out.
unsigned int xModifierStateFor(::Display* display, const juce::ModifierKeys& modifiers)
{
    auto state = xModifierMaskFor(modifiers.isShiftDown(), modifiers.isCtrlDown(), modifiers.isAltDown());

    ::Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int serverState = 0;
    if (X11Symbols::getInstance()->xQueryPointer(display,
                                                 X11Symbols::getInstance()->xDefaultRootWindow(display),
                                                 &root, &child, &rootX, &rootY, &x, &y, &serverState))
        state |= serverState & (LockMask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask);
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

::Window windowOf(const juce::ComponentPeer& peer)
{
    return reinterpret_cast<::Window>(peer.getNativeHandle());
}

// The top-level window that holds `own`, found as hostWindowAmong finds it; `own` itself when it
// is a top-level window, as an editor outside a host's window is.
::Window topLevelWindowHolding(::Display* display, ::Window own)
{
    auto windows = ancestorsOf(display, own);
    windows.insert(windows.begin(), own);
    return hostWindowAmong(display, windows);
}

std::vector<Atom> atomsOf(::Display* display, ::Window window, Atom property)
{
    constexpr long mostAtoms = 32;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> atoms;
    if (X11Symbols::getInstance()->xGetWindowProperty(display, window, property, 0, mostAtoms, False, XA_ATOM,
                                                      &type, &format, &items, &bytesLeft, &data) == Success &&
        data != nullptr)
    {
        if (type == XA_ATOM && format == 32)
        {
            const auto* values = reinterpret_cast<const Atom*>(data);
            atoms.assign(values, values + items);
        }
        X11Symbols::getInstance()->xFree(data);
    }
    return atoms;
}

// The types a window manager reads in order, taking the first it knows: JUCE's own first, but in
// place of the plain "normal" JUCE gives every window it has no other word for.
void makeDialogType(::Display* display, ::Window window)
{
    auto* const x = X11Symbols::getInstance();
    const auto property = x->xInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const auto normal = x->xInternAtom(display, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const auto dialog = x->xInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    auto types = atomsOf(display, window, property);
    std::erase_if(types, [&](Atom type) { return type == normal || type == dialog; });
    types.push_back(dialog);
    x->xChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                       reinterpret_cast<const unsigned char*>(types.data()), static_cast<int>(types.size()));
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
    const auto ancestors = ancestorsOf(display, own);
    const auto host = hostWindowAmong(display, ancestors);
    if (host == None || !hostHasNotSeenTheKey(display, own, ancestors))
        return false;
    const auto state = xModifierStateFor(display, key.getModifiers());
    dropKeyIfSentBack(display, keyCode, state);
    sendKeyEvent(display, host, xKeyPressEvent, keyCode, state);
    sendKeyEvent(display, host, xKeyReleaseEvent, keyCode, state);
    X11Symbols::getInstance()->xFlush(display);
    return true;
}

bool makeDialogOfHostWindow(const juce::Component& editor, const juce::Component& box)
{
    const auto* editorPeer = editor.getPeer();
    const auto* boxPeer = box.getPeer();
    auto* const display = juceDisplay();
    if (editorPeer == nullptr || boxPeer == nullptr || display == nullptr)
        return false;

    // The host's windows can go while the tree is walked.
    keepGoneWindowErrorsFromTheHost();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto host = topLevelWindowHolding(display, windowOf(*editorPeer));
    if (host == None)
        return false;
    const auto boxWindow = windowOf(*boxPeer);
    // The type first: a window manager that sees the transient hint change reads the type again.
    makeDialogType(display, boxWindow);
    X11Symbols::getInstance()->xChangeProperty(display, boxWindow, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32,
                                               PropModeReplace, reinterpret_cast<const unsigned char*>(&host),
                                               1);
    X11Symbols::getInstance()->xFlush(display);
    return true;
}

bool isTakenOffScreenByHost(const juce::Component& editor)
{
    const auto* peer = editor.getPeer();
    auto* const display = juceDisplay();
    if (peer == nullptr || display == nullptr)
        return false;

    // The host may have destroyed its windows; then they are off the screen too.
    keepGoneWindowErrorsFromTheHost();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    const auto own = windowOf(*peer);
    XWindowAttributes attributes{};
    if (X11Symbols::getInstance()->xGetWindowAttributes(display, own, &attributes) != 0 &&
        attributes.map_state == IsViewable)
        return false;
    // A window the window manager still looks after is only out of sight: minimised, or on another
    // desktop; the manager hides and shows its dialogs with it.
    const auto host = topLevelWindowHolding(display, own);
    const auto state = host != None ? windowManagerState(display, host) : std::nullopt;
    return !state || *state == WithdrawnState;
}
#else
void keepGoneWindowErrorsFromTheHost() {}

bool makeDialogOfHostWindow(const juce::Component&, const juce::Component&)
{
    return false;
}

bool isTakenOffScreenByHost(const juce::Component&)
{
    return false;
}

bool passKeyToHost(const juce::Component&, const juce::KeyPress&)
{
    return false;
}
#endif
} // namespace ui
