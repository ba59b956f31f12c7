#pragma once

#include <juce_core/juce_core.h>

// After JUCE's headers: Xlib's macros would clash with JUCE's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// What a window manager reads of a window to place it among the others.

// The window it is a transient of (WM_TRANSIENT_FOR), or 0.
inline unsigned long transientOf(::Display* display, unsigned long window)
{
    ::Window owner = 0;
    return ::XGetTransientForHint(display, window, &owner) != 0 ? owner : 0;
}

// Its types (_NET_WM_WINDOW_TYPE), in the order a window manager reads them, taking the first it
// knows.
inline juce::StringArray windowTypesOf(::Display* display, unsigned long window)
{
    juce::StringArray names;
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, bytesLeft = 0;
    unsigned char* data = nullptr;
    const auto property = ::XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    if (::XGetWindowProperty(display, window, property, 0, 16, False, XA_ATOM, &type, &format, &items,
                             &bytesLeft, &data) == Success &&
        data != nullptr)
    {
        for (unsigned long i = 0; i < items; ++i)
            if (auto* name = ::XGetAtomName(display, reinterpret_cast<Atom*>(data)[i]))
            {
                names.add(name);
                ::XFree(name);
            }
        ::XFree(data);
    }
    return names;
}
