// GoogleTest first: X11's headers define macros (None, Bool) that its names would meet.
#include <gtest/gtest.h>

// JUCE's X11 part, for its connection to the display and its window tree walks.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostWindow.h"
#include "MessagePump.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include "WindowHints.h"

#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <vector>

// The plug-in's window lives inside windows of the host's, which the host may destroy at any
// moment. The process's X error handler is the host's, and may end the program (GTK's does):
// requests about such windows must keep their errors to themselves, and leave every other error
// to that handler.
namespace
{
std::vector<XErrorEvent> errorsSeen;

int noteError(::Display*, XErrorEvent* event)
{
    errorsSeen.push_back(*event);
    return 0;
}

// A handler as a host installs one, for the test's lifetime.
class HostErrorHandler
{
public:
    HostErrorHandler() { errorsSeen.clear(); }
    ~HostErrorHandler() { ::XSetErrorHandler(previous); }
    HostErrorHandler(const HostErrorHandler&) = delete;
    HostErrorHandler& operator=(const HostErrorHandler&) = delete;

private:
    XErrorHandler previous = ::XSetErrorHandler(noteError);
};

// A connection of the test's own, standing for the host's.
class HostConnection
{
public:
    HostConnection() : display(::XOpenDisplay(nullptr)) {}
    ~HostConnection()
    {
        if (display != nullptr)
            ::XCloseDisplay(display);
    }
    HostConnection(const HostConnection&) = delete;
    HostConnection& operator=(const HostConnection&) = delete;

    ::Window createWindow(int width, int height) const
    {
        const auto window =
            ::XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 0, 0);
        ::XSelectInput(display, window, StructureNotifyMask);
        ::XMapWindow(display, window);
        ::XSync(display, False);
        return window;
    }

    ::Window createChildWindow(::Window parent, int width, int height) const
    {
        const auto window = ::XCreateSimpleWindow(display, parent, 0, 0, static_cast<unsigned>(width),
                                                  static_cast<unsigned>(height), 0, 0, 0);
        ::XMapWindow(display, window);
        ::XSync(display, False);
        return window;
    }

    // The id of a window that existed a moment ago.
    ::Window goneWindow() const
    {
        const auto window = createWindow(10, 10);
        destroy(window);
        return window;
    }

    void destroy(::Window window) const
    {
        ::XDestroyWindow(display, window);
        ::XSync(display, False);
    }

    // The key events the host's window has been sent, oldest first.
    std::vector<XKeyEvent> keyEventsFor(::Window window) const
    {
        std::vector<XKeyEvent> keys;
        // The plug-in's connection sent them: once the server has handled all it sent, they are
        // queued for this connection, and a round trip here reads them in.
        if (auto* sender = juce::XWindowSystem::getInstance()->getDisplay())
            ::XSync(sender, False);
        ::XSync(display, False);
        XEvent event;
        while (::XCheckTypedWindowEvent(display, window, 2 /* KeyPress */, &event) ||
               ::XCheckTypedWindowEvent(display, window, 3 /* KeyRelease */, &event))
            keys.push_back(event.xkey);
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.serial < b.serial; });
        return keys;
    }

    ::Display* const display;
};

juce::XWindowSystem& windowSystem()
{
    return *juce::XWindowSystem::getInstance();
}

TEST(DisplayGoneWindows, AWalkUpTheTreeFromAWindowThatIsGoneReportsNoError)
{
    const HostConnection host;
    ASSERT_NE(host.display, nullptr);
    ui::keepGoneWindowErrorsFromTheHost();
    const HostErrorHandler handler;
    const auto gone = host.goneWindow();
    const auto root = DefaultRootWindow(host.display);

    EXPECT_FALSE(windowSystem().isParentWindowOf(root, gone));
    EXPECT_TRUE(errorsSeen.empty()) << "request " << static_cast<int>(errorsSeen.front().request_code)
                                    << " reported an error to the process's handler";
}

TEST(DisplayGoneWindows, EveryOtherErrorStillReachesTheProcesssHandler)
{
    const HostConnection host;
    ASSERT_NE(host.display, nullptr);
    // Twice, as every editor calls it: the filter is installed once, and each error is seen once.
    ui::keepGoneWindowErrorsFromTheHost();
    ui::keepGoneWindowErrorsFromTheHost();
    const HostErrorHandler handler;

    // On the plug-in's connection, an error that says nothing of a window that has gone.
    auto* const pluginDisplay = windowSystem().getDisplay();
    constexpr Atom noSuchAtom = 0x7ffffff0;
    if (auto* name = juce::X11Symbols::getInstance()->xGetAtomName(pluginDisplay, noSuchAtom))
        ::XFree(name);
    // On the host's own connection, even an error about a window that has gone.
    const auto gone = host.goneWindow();
    ::XDestroyWindow(host.display, gone);
    ::XSync(host.display, False);

    ASSERT_EQ(errorsSeen.size(), 2u);
    EXPECT_EQ(errorsSeen[0].display, pluginDisplay);
    EXPECT_EQ(errorsSeen[0].error_code, BadAtom);
    EXPECT_EQ(errorsSeen[1].display, host.display);
    EXPECT_EQ(errorsSeen[1].error_code, BadWindow);
}

// The editor's window put inside the host's: a top-level window of the host's in a frame, as a
// window manager reparents it, with a child, as a toolkit nests its widgets, and the editor
// inside that, as a VST3 host attaches a view.
class DisplayHostKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(host.display, nullptr);
        ui::keepGoneWindowErrorsFromTheHost();
        frame = host.createWindow(400, 300);
        topLevel = host.createChildWindow(frame, 400, 300);
        widget = host.createChildWindow(topLevel, 400, 300);
        editor.setSize(400, 300);
        editor.addToDesktop(0, reinterpret_cast<void*>(widget));
        editor.setVisible(true);
        ASSERT_TRUE(display::pumpUntil([this] { return editor.isShowing(); }, 5000));
    }

    void TearDown() override { editor.removeFromDesktop(); }

    // What a window manager sets on the top-level windows it manages.
    void markAsManaged(::Window window) const
    {
        const auto wmState = ::XInternAtom(host.display, "WM_STATE", False);
        const std::array<long, 2> normalState{1, 0};
        ::XChangeProperty(host.display, window, wmState, wmState, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(normalState.data()), 2);
        ::XSync(host.display, False);
    }

    HostConnection host;
    ::Window frame = 0;
    ::Window topLevel = 0;
    ::Window widget = 0;
    juce::Component editor;
};

TEST_F(DisplayHostKeys, AKeyIsSentToTheHostsTopLevelWindowAsIfTypedThere)
{
    for (const bool managed : {false, true})
    {
        // Without a window manager the host's top-level window is the one just below the root;
        // with one, the window it manages, which carries WM_STATE, inside the manager's frame.
        if (managed)
            markAsManaged(topLevel);
        const auto target = managed ? topLevel : frame;
        const auto key = juce::KeyPress(juce::KeyPress::spaceKey, juce::ModifierKeys::shiftModifier, ' ');
        ASSERT_TRUE(ui::passKeyToHost(editor, key));

        for (const auto other : {frame, topLevel, widget})
        {
            if (other == target)
                continue;
            EXPECT_TRUE(host.keyEventsFor(other).empty()) << "managed: " << managed;
        }
        const auto events = host.keyEventsFor(target);
        ASSERT_EQ(events.size(), 2u) << "managed: " << managed;
        EXPECT_EQ(events[0].type, 2);
        EXPECT_EQ(events[1].type, 3);
        for (const auto& event : events)
        {
            EXPECT_EQ(event.keycode, ::XKeysymToKeycode(host.display, XK_space));
            EXPECT_EQ(event.state & (ShiftMask | ControlMask | Mod1Mask),
                      static_cast<unsigned int>(ShiftMask));
            EXPECT_TRUE(event.send_event);
        }
    }
}

TEST_F(DisplayHostKeys, AKeyIsNotSentBackWhenTheHostsOwnFocusWindowHadIt)
{
    // A toolkit's focus window beside the editor: the host saw the key there and passed it on.
    markAsManaged(topLevel);
    const auto focusWindow = host.createChildWindow(topLevel, 1, 1);
    ::XSetInputFocus(host.display, focusWindow, RevertToParent, CurrentTime);
    ::XSync(host.display, False);

    EXPECT_FALSE(ui::passKeyToHost(editor, juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_TRUE(host.keyEventsFor(topLevel).empty());

    // With the focus on the top-level window itself, X gave the key to the editor under the
    // pointer, and the host has not seen it.
    ::XSetInputFocus(host.display, topLevel, RevertToParent, CurrentTime);
    ::XSync(host.display, False);
    EXPECT_TRUE(ui::passKeyToHost(editor, juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(host.keyEventsFor(topLevel).size(), 2u);
    ::XSetInputFocus(host.display, PointerRoot, RevertToPointerRoot, CurrentTime);
    ::XSync(host.display, False);
}

TEST_F(DisplayHostKeys, AHostWindowThatIsGoneTakesNoKeyAndItsViewGoesWithoutAnError)
{
    const HostErrorHandler handler;
    host.destroy(frame);

    EXPECT_FALSE(ui::passKeyToHost(editor, juce::KeyPress(juce::KeyPress::spaceKey)));
    // The host removes the view only after its window has gone, as some hosts do.
    editor.removeFromDesktop();
    EXPECT_TRUE(errorsSeen.empty()) << "request " << static_cast<int>(errorsSeen.front().request_code)
                                    << " reported an error to the process's handler";
}

TEST_F(DisplayHostKeys, AViewThatPaintsAfterItsHostWindowWentGoesWithoutAnError)
{
    const HostErrorHandler handler;
    host.destroy(frame);

    // A size the view has not painted yet makes a new image, and with it a graphics context for
    // the window that has gone, which its removal then frees.
    editor.setSize(800, 600);
    editor.repaint();
    display::pumpMessagesFor(200);
    editor.removeFromDesktop();
    display::pumpMessagesFor(50);
    EXPECT_TRUE(errorsSeen.empty()) << "request " << static_cast<int>(errorsSeen.front().request_code)
                                    << " reported error " << static_cast<int>(errorsSeen.front().error_code)
                                    << " to the process's handler";
}

// Stands for the editor: every key reaches it through the window system, and it passes on what
// it has no use for.
class PassingKeysOn : public juce::Component
{
public:
    bool keyPressed(const juce::KeyPress& key) override
    {
        received.push_back(key.getTextCharacter());
        return ui::passKeyToHost(*this, key);
    }

    std::vector<juce::juce_wchar> received;
};

class DisplayReturnedKeys : public DisplayHostKeys
{
protected:
    void SetUp() override
    {
        DisplayHostKeys::SetUp();
        editor.addAndMakeVisible(view);
        view.setBounds(editor.getLocalBounds());
        view.setWantsKeyboardFocus(true);
        view.grabKeyboardFocus();
        markAsManaged(topLevel);
    }

    // What a GTK socket does with a key its window has no binding for: the same event, sent on
    // to the window it embeds.
    void sendBack(const std::vector<XKeyEvent>& keys) const
    {
        const auto own = reinterpret_cast<::Window>(editor.getPeer()->getNativeHandle());
        for (auto key : keys)
        {
            XEvent event{};
            key.window = own;
            event.xkey = key;
            ::XSendEvent(host.display, own, False, NoEventMask, &event);
        }
        ::XSync(host.display, False);
        display::pumpMessagesFor(100);
    }

    void type(KeySym symbol) const
    {
        XKeyEvent key{};
        key.display = host.display;
        key.root = DefaultRootWindow(host.display);
        key.keycode = ::XKeysymToKeycode(host.display, symbol);
        key.same_screen = True;
        key.type = 2;
        XKeyEvent release = key;
        release.type = 3;
        sendBack({key, release});
    }

    PassingKeysOn view;
};

TEST_F(DisplayReturnedKeys, AKeyPassedOnThatTheHostSendsBackActsNoMore)
{
    ASSERT_TRUE(ui::passKeyToHost(view, juce::KeyPress('x', {}, 'x')));
    auto passed = host.keyEventsFor(topLevel);
    ASSERT_EQ(passed.size(), 2u);

    sendBack(passed);
    EXPECT_TRUE(view.received.empty()) << "the key came back to the editor";
    EXPECT_TRUE(host.keyEventsFor(topLevel).empty()) << "the key went to the host again";

    // A key the host forwards of its own accord still arrives, and only the one key passed on was
    // dropped: the same key sent back again arrives too.
    type(XK_y);
    sendBack(passed);
    EXPECT_EQ(view.received, (std::vector<juce::juce_wchar>{'y', 'x'}));
}

// The editor's boxes are windows of their own on the desktop: dialogs of the host's top-level
// window that holds the editor.
class DisplayHostDialogs : public DisplayHostKeys
{
protected:
    void SetUp() override
    {
        DisplayHostKeys::SetUp();
        box.setSize(200, 100);
        box.addToDesktop(0);
    }

    void TearDown() override
    {
        box.removeFromDesktop();
        DisplayHostKeys::TearDown();
    }

    void setType(::Window window, const char* type) const
    {
        const auto property = ::XInternAtom(host.display, "_NET_WM_WINDOW_TYPE", False);
        const auto value = ::XInternAtom(host.display, type, False);
        ::XChangeProperty(host.display, window, property, XA_ATOM, 32, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(&value), 1);
        ::XSync(host.display, False);
    }

    ::Window boxWindow() const { return reinterpret_cast<::Window>(box.getPeer()->getNativeHandle()); }

    juce::Component box;
};

TEST_F(DisplayHostDialogs, ABoxIsADialogOfTheHostsTopLevelWindowAfterTheTypesJUCEGaveIt)
{
    struct Case
    {
        bool managed;
        const char* typeJUCEGave;
        juce::StringArray types;
    };
    // JUCE's "normal" names no type of its own; the KDE type keeps KDE's frame off a window that
    // draws its own, and stays first.
    const Case cases[] = {
        {false, "_NET_WM_WINDOW_TYPE_NORMAL", {"_NET_WM_WINDOW_TYPE_DIALOG"}},
        {true,
         "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
         {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_DIALOG"}},
    };
    for (const auto& c : cases)
    {
        if (c.managed)
            markAsManaged(topLevel);
        setType(boxWindow(), c.typeJUCEGave);
        ASSERT_TRUE(ui::makeDialogOfHostWindow(editor, box));
        ::XSync(host.display, False);
        // Without a window manager the host's top-level window is the one just below the root.
        EXPECT_EQ(transientOf(host.display, boxWindow()), c.managed ? topLevel : frame)
            << "managed: " << c.managed;
        EXPECT_EQ(windowTypesOf(host.display, boxWindow()), c.types) << "managed: " << c.managed;
    }
}

TEST_F(DisplayHostDialogs, TheHostsWindowIsOffTheScreenOnceWithdrawnNotWhileOnlyOutOfSight)
{
    markAsManaged(topLevel);
    EXPECT_FALSE(ui::isTakenOffScreenByHost(editor)) << "shown";

    // A window manager unmaps a window it hides on another desktop and keeps it in the normal state.
    ::XUnmapWindow(host.display, frame);
    ::XSync(host.display, False);
    EXPECT_FALSE(ui::isTakenOffScreenByHost(editor)) << "on another desktop";

    // Withdrawn: the window manager takes its record away.
    ::XDeleteProperty(host.display, topLevel, ::XInternAtom(host.display, "WM_STATE", False));
    ::XSync(host.display, False);
    EXPECT_TRUE(ui::isTakenOffScreenByHost(editor)) << "withdrawn";

    const HostErrorHandler handler;
    host.destroy(frame);
    EXPECT_TRUE(ui::isTakenOffScreenByHost(editor)) << "destroyed";
    editor.removeFromDesktop();
    EXPECT_TRUE(errorsSeen.empty()) << "request " << static_cast<int>(errorsSeen.front().request_code)
                                    << " reported an error to the process's handler";
}

TEST(HostKeySymbols, AreTheSymbolsTheKeysWereTypedAs)
{
    struct Case
    {
        juce::KeyPress key;
        unsigned long symbol;
    };
    const Case cases[] = {
        {juce::KeyPress(juce::KeyPress::spaceKey), XK_space},
        {juce::KeyPress('a'), XK_a},
        {juce::KeyPress('A', juce::ModifierKeys::shiftModifier, 'A'), XK_A},
        {juce::KeyPress('7'), XK_7},
        {juce::KeyPress(juce::KeyPress::returnKey), XK_Return},
        {juce::KeyPress(juce::KeyPress::escapeKey), XK_Escape},
        {juce::KeyPress(juce::KeyPress::tabKey), XK_Tab},
        {juce::KeyPress(juce::KeyPress::backspaceKey), XK_BackSpace},
        {juce::KeyPress(juce::KeyPress::upKey), XK_Up},
        {juce::KeyPress(juce::KeyPress::homeKey), XK_Home},
        {juce::KeyPress(juce::KeyPress::deleteKey), XK_Delete},
        {juce::KeyPress(juce::KeyPress::F5Key), XK_F5},
        {juce::KeyPress(0xe9), XK_eacute},
    };
    for (const auto& [key, symbol] : cases)
        EXPECT_EQ(ui::xKeySymFor(key), symbol) << key.getTextDescription();
}
} // namespace
