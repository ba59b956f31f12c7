#include "InputDriver.h"

#include "MessagePump.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace host
{
namespace
{
constexpr unsigned int leftButton = 1;
// A quick double-click: the button held briefly, and the second press soon after the first
// release; 200 ms in all, against JUCE's 400 ms. The X server waits these out itself, so the
// clicks' times do not depend on how busy this process is.
constexpr unsigned long buttonHeldMs = 40;
constexpr unsigned long betweenClicksMs = 120;
// How far apart, in screen pixels, the motion events of a drag are.
constexpr float dragStepPixels = 4.0f;
// Long enough for a loaded machine; the loop ends as soon as nothing is waiting.
constexpr int dispatchTimeoutMs = 2000;

KeySym keySymFor(Key key)
{
    switch (key)
    {
    case Key::down:
        return XK_Down;
    case Key::up:
        return XK_Up;
    case Key::returnKey:
        return XK_Return;
    case Key::escape:
        return XK_Escape;
    case Key::tab:
        return XK_Tab;
    case Key::f5:
        return XK_F5;
    }
    return NoSymbol;
}

struct KeyStroke
{
    KeyCode code = 0;
    bool shifted = false;
    bool controlled = false;
};

// Printable ASCII characters are their own key symbols (XK_space is 0x20, XK_A is 0x41). A key
// whose unshifted symbol is another one (a digit key for '!') needs Shift.
std::optional<KeyStroke> strokeFor(::Display* connection, juce::juce_wchar character)
{
    if (character < 0x20 || character > 0x7e)
        return std::nullopt;
    const auto symbol = static_cast<KeySym>(character);
    const auto code = ::XKeysymToKeycode(connection, symbol);
    if (code == 0)
        return std::nullopt;
    return KeyStroke{code, ::XkbKeycodeToKeysym(connection, code, 0, 0) != symbol};
}

KeyStroke holding(KeyStroke stroke, Held held)
{
    stroke.shifted = stroke.shifted || held == Held::shift;
    stroke.controlled = held == Held::control;
    return stroke;
}

// The first key goes down `delayMs` after the previous request.
void strike(::Display* connection, const KeyStroke& stroke, unsigned long delayMs = CurrentTime)
{
    const auto shift = ::XKeysymToKeycode(connection, XK_Shift_L);
    const auto control = ::XKeysymToKeycode(connection, XK_Control_L);
    auto delay = delayMs;
    const auto down = [&](KeyCode code)
    { ::XTestFakeKeyEvent(connection, code, True, std::exchange(delay, CurrentTime)); };
    if (stroke.controlled)
        down(control);
    if (stroke.shifted)
        down(shift);
    down(stroke.code);
    ::XTestFakeKeyEvent(connection, stroke.code, False, CurrentTime);
    if (stroke.shifted)
        ::XTestFakeKeyEvent(connection, shift, False, CurrentTime);
    if (stroke.controlled)
        ::XTestFakeKeyEvent(connection, control, False, CurrentTime);
}
} // namespace

InputDriver::InputDriver(HostedEditor& hostedEditor)
    : editor(hostedEditor), connection(::XOpenDisplay(nullptr))
{
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    hasTestExtension =
        connection != nullptr && ::XTestQueryExtension(connection, &eventBase, &errorBase, &major, &minor);
}

InputDriver::~InputDriver()
{
    if (connection != nullptr)
        ::XCloseDisplay(connection);
}

bool InputDriver::isAvailable() const
{
    return hasTestExtension;
}

juce::Point<int> InputDriver::screenPointFor(juce::Point<float> canvasPoint) const
{
    const auto window = editor.screenBounds();
    const auto scale = static_cast<float>(window.getWidth()) / designWidth;
    return window.getPosition() + (canvasPoint * scale).roundToInt();
}

bool InputDriver::moveTo(juce::Point<float> canvasPoint)
{
    movePointer(screenPointFor(canvasPoint));
    return settle();
}

bool InputDriver::click(juce::Point<float> canvasPoint)
{
    return clickOnScreen(screenPointFor(canvasPoint));
}

bool InputDriver::clickOnScreen(juce::Point<int> screenPoint)
{
    // A person's pointer arrives before it presses: the plug-in sees it enter and move first.
    movePointer(screenPoint);
    ::XTestFakeButtonEvent(connection, leftButton, True, CurrentTime);
    ::XTestFakeButtonEvent(connection, leftButton, False, CurrentTime);
    return settle();
}

bool InputDriver::doubleClick(juce::Point<float> canvasPoint)
{
    movePointer(screenPointFor(canvasPoint));
    ::XTestFakeButtonEvent(connection, leftButton, True, CurrentTime);
    ::XTestFakeButtonEvent(connection, leftButton, False, buttonHeldMs);
    ::XTestFakeButtonEvent(connection, leftButton, True, betweenClicksMs);
    ::XTestFakeButtonEvent(connection, leftButton, False, buttonHeldMs);
    return settle();
}

bool InputDriver::drag(juce::Point<float> from, juce::Point<float> to)
{
    const auto start = screenPointFor(from);
    const auto end = screenPointFor(to);
    movePointer(start);
    ::XTestFakeButtonEvent(connection, leftButton, True, CurrentTime);
    const auto steps = std::max(1, juce::roundToInt(start.getDistanceFrom(end) / dragStepPixels));
    for (int step = 1; step <= steps; ++step)
    {
        const auto along = static_cast<float>(step) / static_cast<float>(steps);
        movePointer((start.toFloat() + (end - start).toFloat() * along).roundToInt());
    }
    ::XTestFakeButtonEvent(connection, leftButton, False, CurrentTime);
    return settle();
}

bool InputDriver::press(Key key, Held held)
{
    strike(connection, holding({::XKeysymToKeycode(connection, keySymFor(key))}, held));
    return settle();
}

bool InputDriver::press(juce::juce_wchar character, Held held)
{
    const auto stroke = strokeFor(connection, character);
    if (!stroke)
        return false;
    strike(connection, holding(*stroke, held));
    return settle();
}

bool InputDriver::type(const juce::String& text, int msBetweenKeys)
{
    std::vector<KeyStroke> strokes;
    for (const auto character : text)
    {
        const auto stroke = strokeFor(connection, character);
        if (!stroke)
            return false;
        strokes.push_back(*stroke);
    }
    for (std::size_t i = 0; i < strokes.size(); ++i)
        strike(connection, strokes[i], i == 0 ? CurrentTime : static_cast<unsigned long>(msBetweenKeys));
    return settle();
}

void InputDriver::movePointer(juce::Point<int> screenPoint)
{
    ::XTestFakeMotionEvent(connection, -1, screenPoint.x, screenPoint.y, CurrentTime);
    ::XSync(connection, False);
    display::dispatchPendingMessages(dispatchTimeoutMs);
}

bool InputDriver::anyButtonOrKeyDown() const
{
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int state = 0;
    ::XQueryPointer(connection, DefaultRootWindow(connection), &root, &child, &rootX, &rootY, &x, &y, &state);
    constexpr unsigned int anyButton = Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask;
    std::array<char, 32> keys{};
    ::XQueryKeymap(connection, keys.data());
    return (state & anyButton) != 0 ||
           std::any_of(keys.begin(), keys.end(), [](char bits) { return bits != 0; });
}

bool InputDriver::settle()
{
    // Once the server has answered, it has handled the fake input. A window manager's grab holds a
    // click back until the manager lets it through, after it has moved the focus; while the server
    // holds the release back, the button still counts as down.
    ::XSync(connection, False);
    if (!display::pumpUntil([this] { return !anyButtonOrKeyDown(); }, HostedEditor::defaultTimeoutMs))
        return false;
    // Every event the server has handed the plug-in by now comes before the one that asks it to
    // paint the marker.
    return editor.waitUntilPainted();
}
} // namespace host
