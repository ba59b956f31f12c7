#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

struct _XDisplay;

namespace host
{
// What a host that embeds a plug-in's view in a GTK socket (Ardour) does with a key its window
// receives and has no binding for: it sends the key on to the embedded window, as the same X key
// event with the X server's "sent" mark. Through a connection of its own to DISPLAY.
class KeysHandedBack
{
public:
    KeysHandedBack();
    ~KeysHandedBack();
    KeysHandedBack(const KeysHandedBack&) = delete;
    KeysHandedBack& operator=(const KeysHandedBack&) = delete;

    // Sends a press and a release of the key to the window; false if it has no X key.
    bool handTo(unsigned long window, const juce::KeyPress& key) const;

private:
    _XDisplay* connection = nullptr;
};
} // namespace host
