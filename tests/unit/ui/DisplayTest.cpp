/*
 * Checks VirtualDisplay and the X display the UI tests run on. With DISPLAY hidden, a
 * VirtualDisplay must start its own server off :0, export it in DISPLAY and predefine
 * window-manager atoms. On destruction it must stop that very server and clear DISPLAY again. Two
 * displays started in turn must get different servers, and with DISPLAY set the existing display
 * is reused. A JUCE window and an async popup menu are opened on the display, and dismissing the
 * menu must call back.
 */
#include "MessagePump.h"
#include "VirtualDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

#include <cstdlib>
#include <optional>
#include <string>

namespace
{
// An unset variable gives nullopt, so the tests can check that DISPLAY was removed and not just
// emptied.
std::optional<std::string> displayVariable()
{
    const char* value = std::getenv("DISPLAY");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

// Hides DISPLAY for its lifetime, so that a VirtualDisplay must start a server of its own.
class NoDisplayVariable
{
public:
    NoDisplayVariable() { ::unsetenv("DISPLAY"); }
    ~NoDisplayVariable()
    {
        if (saved)
            ::setenv("DISPLAY", saved->c_str(), 1);
    }
    NoDisplayVariable(const NoDisplayVariable&) = delete;
    NoDisplayVariable& operator=(const NoDisplayVariable&) = delete;

private:
    // This member initialiser runs before the constructor body, so it saves DISPLAY before the
    // unset. The destructor restores it only if there was a value.
    std::optional<std::string> saved = displayVariable();
};

// A successful XOpenDisplay is taken as proof that a server answers under the name. The connection
// is closed at once.
bool acceptsConnections(const std::string& name)
{
    auto* connection = ::XOpenDisplay(name.c_str());
    if (connection == nullptr)
        return false;
    ::XCloseDisplay(connection);
    return true;
}

// A property on the root window lives as long as its server: a display that shows it after a
// stop is still the same server, one without it is another process's that took the number.
constexpr const char* serverMark = "LUMETTO_TEST_SERVER_MARK";

void markServer(const std::string& displayName)
{
    auto* connection = ::XOpenDisplay(displayName.c_str());
    ASSERT_NE(connection, nullptr);
    // False creates the atom if it does not exist yet, so the mark can always be set.
    const auto mark = ::XInternAtom(connection, serverMark, False);
    // One byte of format 8 is put on the root window, replacing any earlier value.
    const unsigned char value = 1;
    ::XChangeProperty(connection, DefaultRootWindow(connection), mark, XA_CARDINAL, 8, PropModeReplace,
                      &value, 1);
    ::XCloseDisplay(connection);
}

bool isTheMarkedServer(const std::string& displayName)
{
    auto* connection = ::XOpenDisplay(displayName.c_str());
    if (connection == nullptr)
        return false;
    // True only looks the atom up. On a server that never saw the mark, the result is None and the
    // property listing is skipped, so the check itself never creates the atom.
    const auto mark = ::XInternAtom(connection, serverMark, True);
    int count = 0;
    Atom* properties =
        mark != None ? ::XListProperties(connection, DefaultRootWindow(connection), &count) : nullptr;
    const bool marked =
        properties != nullptr && std::find(properties, properties + count, mark) != properties + count;
    // XListProperties hands back a list the caller must release with XFree.
    if (properties != nullptr)
        ::XFree(properties);
    ::XCloseDisplay(connection);
    return marked;
}

bool atomExists(const std::string& displayName, const char* atom)
{
    auto* connection = ::XOpenDisplay(displayName.c_str());
    if (connection == nullptr)
        return false;
    // True again, so checking for an atom never creates it.
    const auto found = ::XInternAtom(connection, atom, True) != None;
    ::XCloseDisplay(connection);
    return found;
}

struct MenuResult
{
    // item starts at −1 so that a callback with 0 can be told apart from no callback.
    bool called = false;
    int item = -1;
};
} // namespace

TEST(VirtualDisplay, StartsItsOwnServerWhenThereIsNoDisplayAndStopsIt)
{
    const NoDisplayVariable noDisplay;
    // The name is kept outside the block so the server can be probed after the display is
    // destroyed.
    std::string name;
    {
        const display::VirtualDisplay display;
        name = display.name();

        EXPECT_TRUE(display.ownsServer());
        EXPECT_NE(name, ":0") << "where X clients without DISPLAY would find it";
        EXPECT_EQ(displayVariable(), name);
        EXPECT_TRUE(acceptsConnections(name));
        markServer(name);
        EXPECT_TRUE(isTheMarkedServer(name));
        // Created on the kept connection, so they outlive every other client.
        for (const auto* atom : {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE",
                                 "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS"})
            EXPECT_TRUE(atomExists(name, atom)) << atom;
    }
    EXPECT_EQ(displayVariable(), std::nullopt);
    // Another process may start a display under the freed number at once, so the name alone
    // cannot tell whether this one stopped.
    EXPECT_FALSE(isTheMarkedServer(name));
}

TEST(VirtualDisplay, ServersStartedSideBySideGetTheirOwnDisplays)
{
    const NoDisplayVariable noDisplay;
    const display::VirtualDisplay first;
    ::unsetenv("DISPLAY");
    const display::VirtualDisplay second;

    EXPECT_TRUE(first.ownsServer());
    EXPECT_TRUE(second.ownsServer());
    EXPECT_NE(first.name(), second.name());
    EXPECT_TRUE(acceptsConnections(first.name()));
    EXPECT_TRUE(acceptsConnections(second.name()));
}

TEST(VirtualDisplay, UsesTheDisplayThatIsAlreadyThere)
{
    const auto current = displayVariable();
    ASSERT_TRUE(current.has_value()) << "the test main provides a display";

    const display::VirtualDisplay display;

    EXPECT_FALSE(display.ownsServer());
    EXPECT_EQ(display.name(), *current);
}

TEST(DisplayForUiTests, JuceOpensWindowsAndPopupMenus)
{
    juce::Component window;
    window.setBounds(0, 0, 200, 120);
    window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible(true);
    // Messages are pumped until the window is actually showing before a menu is aimed at it.
    ASSERT_TRUE(display::pumpUntil([&] { return window.isShowing(); }, 5000));

    juce::PopupMenu menu;
    menu.addItem(1, "One");
    menu.addItem(2, "Two");
    MenuResult result;
    // The popup opens as a new desktop component, so a rise in the count shows it appeared.
    const auto windowsBefore = juce::Desktop::getInstance().getNumComponents();
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&window),
                       [&result](int item)
                       {
                           result.called = true;
                           result.item = item;
                       });
    EXPECT_TRUE(display::pumpUntil(
        [&] { return juce::Desktop::getInstance().getNumComponents() > windowsBefore; }, 5000));

    // Dismissing without a choice must still run the callback, with item 0.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE(display::pumpUntil([&] { return result.called; }, 5000));
    EXPECT_EQ(result.item, 0);
}
