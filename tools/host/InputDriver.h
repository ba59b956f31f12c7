#pragma once

#include "HostedEditor.h"

struct _XDisplay;

namespace host
{
enum class Key
{
    down,
    up,
    returnKey,
    escape,
    tab,
    f5,
};

// A modifier key held down around a key stroke.
enum class Held
{
    nothing,
    shift,
    control,
};

// Drives a hosted editor with real input: the X server's test extension (XTest) makes pointer
// moves, button clicks and key strokes as if a person used the mouse and keyboard, so they reach
// the plug-in as a person's do, through its own connection to the display, to the window under
// the pointer or the one holding the focus.
//
// Points are given on the editor's design canvas, which the editor scales to the window's width.
// Each call returns once the X server has handed the input on (under a window manager, which holds
// a click until it has moved the focus, once it has let the click through), and the plug-in has
// taken in the events that came to it and painted what they asked for (waitUntilPainted); false
// if that did not happen in time. No picture is compared: a caret blinking in an open box cannot
// hold a call up. The popups it opens are windows of their own; wait for them to show or go.
//
// Without a window manager the keyboard follows the pointer until a window takes the focus
// itself, so keys meant for the editor need the pointer over it, or a click in it first.
class InputDriver
{
public:
    static constexpr float designWidth = 1200.0f;

    explicit InputDriver(HostedEditor& editor);
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // False when the display offers no XTest; nothing else works then.
    bool isAvailable() const;

    juce::Point<int> screenPointFor(juce::Point<float> canvasPoint) const;

    bool moveTo(juce::Point<float> canvasPoint);
    bool click(juce::Point<float> canvasPoint);
    // Two clicks at one spot with a person's pace, both well within JUCE's double-click time.
    bool doubleClick(juce::Point<float> canvasPoint);
    // A press at `from`, the pointer carried to `to` through motion events a few pixels apart,
    // and the release there.
    bool drag(juce::Point<float> from, juce::Point<float> to);
    // For what lies outside the editor's window: its popup menus and message boxes.
    bool clickOnScreen(juce::Point<int> screenPoint);

    bool press(Key key, Held held = Held::nothing);
    // A printable ASCII character's key with a modifier held, as for a shortcut (Ctrl+S).
    bool press(juce::juce_wchar character, Held held);

    // Printable ASCII only (letters, digits, space, punctuation), with Shift where the keyboard
    // map needs it. False, typing nothing, if a character has no key. With a pause between the
    // keys, the X server spaces them as a person's typing is, however busy this process is.
    bool type(const juce::String& text, int msBetweenKeys = 0);

private:
    void movePointer(juce::Point<int> screenPoint);
    bool anyButtonOrKeyDown() const;
    bool settle();

    HostedEditor& editor;
    _XDisplay* connection = nullptr;
    bool hasTestExtension = false;
};
} // namespace host
