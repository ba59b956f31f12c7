#include "ReturnedKeys.h"

#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
#include <array>
#include <chrono>

// Xlib's interface for extensions: a connection's own conversion of the events it reads. Kept
// apart from JUCE's headers, and after the standard ones, as it defines min and max.
#include <X11/Xlibint.h>

namespace ui
{
namespace
{
using Clock = std::chrono::steady_clock;
using WireToEvent = Bool (*)(Display*, XEvent*, xEvent*);

// A host sends a key back within one pass of its event loop; a key it kept (a shortcut it has a
// binding for) never comes back, and its note must not linger.
constexpr auto longestReturn = std::chrono::seconds(2);

constexpr unsigned int modifierMask =
    ShiftMask | LockMask | ControlMask | Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;

struct PassedKeyEvent
{
    int type = 0;
    unsigned int keyCode = 0;
    unsigned int modifiers = 0;
    Clock::time_point passedAt;
    bool awaited = false;
};

// Keys are passed on one at a time as a person types them: a few slots cover any burst that can
// come back within the return time. Guarded by the connection's lock, which Xlib holds while it
// converts events.
std::array<PassedKeyEvent, 16> passedKeyEvents;
std::size_t nextSlot = 0;

// Xlib's own conversions for key presses and releases, which the filter calls first.
std::array<WireToEvent, 2> convertersBefore{};

constexpr std::size_t converterIndex(int type)
{
    return type == KeyPress ? 0 : 1;
}

bool takeBackPassedKey(const XKeyEvent& key)
{
    const auto now = Clock::now();
    for (auto& passed : passedKeyEvents)
        if (passed.awaited && passed.type == key.type && passed.keyCode == key.keycode &&
            passed.modifiers == (key.state & modifierMask) && now - passed.passedAt < longestReturn)
        {
            passed.awaited = false;
            return true;
        }
    return false;
}

Bool dropReturnedKey(Display* display, XEvent* event, xEvent* wire)
{
    const auto type = wire->u.u.type & 0x7f;
    if (!convertersBefore[converterIndex(type)](display, event, wire))
        return False;
    // Returning False keeps the event out of the connection's queue.
    return event->xany.send_event && takeBackPassedKey(event->xkey) ? False : True;
}

void installOn(Display& display)
{
    for (const auto type : {KeyPress, KeyRelease})
        if (display.event_vec[type] != dropReturnedKey)
        {
            convertersBefore[converterIndex(type)] = display.event_vec[type];
            display.event_vec[type] = dropReturnedKey;
        }
}

void note(int type, unsigned int keyCode, unsigned int modifiers)
{
    passedKeyEvents[nextSlot] = {type, keyCode, modifiers & modifierMask, Clock::now(), true};
    nextSlot = (nextSlot + 1) % passedKeyEvents.size();
}
} // namespace

void dropKeyIfSentBack(void* xDisplay, unsigned int keyCode, unsigned int modifierState)
{
    auto* const display = static_cast<Display*>(xDisplay);
    if (display == nullptr)
        return;
    LockDisplay(display);
    installOn(*display);
    note(KeyPress, keyCode, modifierState);
    note(KeyRelease, keyCode, modifierState);
    UnlockDisplay(display);
}
} // namespace ui
#else
namespace ui
{
void dropKeyIfSentBack(void*, unsigned int, unsigned int) {}
} // namespace ui
#endif
