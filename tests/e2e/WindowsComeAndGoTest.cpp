#include "EditorFlows.h"

// Windows that appear and vanish around the editor: its own message boxes, a viewer or a file
// dialog that another program shows, and the editor's window itself, closed by the host. Under a
// window manager each of them moves the keyboard focus and leaves a frame behind that is destroyed
// a moment later; a plug-in that asks about such a window too late gets an X error, which ends a
// GTK host. The test program treats every X error as fatal, so each flow here is repeated until
// any such race would have shown, and each round ends by typing, as a person goes on working.
namespace e2e
{
namespace
{
constexpr int rounds = 8;
// How long JUCE keeps a window's paint image once nothing has been painted.
constexpr int paintImageLifetimeMs = 3000;

class EditorWindowsComeAndGo : public EditorFlows
{
public:
    // Save preset..., the third entry from the end, then the name and Return.
    juce::File saveKeptPreset()
    {
        choosePresetMenuEntryFromTheEnd(3);
        EXPECT_TRUE(input->type("Kept"));
        EXPECT_TRUE(input->press(Key::returnKey));
        const auto saved = userPresetFolder().getChildFile("Kept.lumetto");
        EXPECT_TRUE(waitFor([&] { return saved.existsAsFile(); })) << "nothing saved";
        return saved;
    }

    // With the saved preset current, the list opens at it; Delete is four entries below it.
    void askToDeleteCurrentPreset()
    {
        ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
        const auto menu = waitForPopup();
        ASSERT_TRUE(menu) << "the preset menu did not open";
        ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::down, 4));
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForBoxAfter(menu)) << "no question";
    }

    // A file where the manual's folder belongs: the copy cannot be written, and the warning shows.
    void openManualThatCannotBeWritten()
    {
        ASSERT_TRUE(home.folder().getChildFile(".config/Tessivar/Lumetto/Manuals").create());
        ASSERT_TRUE(input->click(canvas::manualLink.getCentre()));
        ASSERT_TRUE(input->click(calloutButtonCentre()));
        ASSERT_TRUE(waitForWindows(1)) << "no warning";
    }

protected:
    void typeIntoDepth(int round)
    {
        ASSERT_NO_FATAL_FAILURE(editValueBox(valueBoxes::depth, "depth_pct", juce::String(20 + round)))
            << "round " << round;
    }

    // Waits until only `count` windows besides the editor's are showing.
    bool waitForWindows(size_t count)
    {
        return waitFor([&] { return editor->popupWindows().size() == count; });
    }

    // Until `count` windows of the stand-ins have been shown and closed, and none is left.
    bool waitForStandInWindows(int count)
    {
        return waitFor([&] { return home.standInWindowsClosed() == count; }) && waitForWindows(0);
    }

    // From Default, which a new instance ticks, Up wraps round to the menu's last entry.
    void choosePresetMenuEntryFromTheEnd(int stepsUp)
    {
        ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
        ASSERT_TRUE(waitForPopup()) << "the preset menu did not open";
        ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::up, stepsUp));
    }
};

TEST_F(EditorWindowsComeAndGo, TheHostClosesTheEditorRightAfterAClickInIt)
{
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
        ASSERT_TRUE(input->click(canvas::nextTo(canvas::rateDial)));
        ASSERT_NO_FATAL_FAILURE(openEditor());
    }
    ASSERT_NO_FATAL_FAILURE(typeIntoDepth(rounds));
}

TEST_F(EditorWindowsComeAndGo, TheHostDestroysItsWindowBeforeItRemovesTheView)
{
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
        // Every other round the editor first idles until JUCE lets go of its paint image, so that
        // the next paint makes a new one for the window that has gone.
        if (round % 2 == 1)
            display::pumpMessagesFor(paintImageLifetimeMs + 500);
        ASSERT_TRUE(editor->destroyViewWindow()) << "round " << round;
        // The editor goes on refreshing what the host changes, with its window gone.
        for (const auto* value : {"10", "60", "35"})
        {
            ASSERT_TRUE(plugin->setParameter("attack_ms", value));
            display::pumpMessagesFor(60);
        }
        ASSERT_NO_FATAL_FAILURE(openEditor());
    }
    ASSERT_NO_FATAL_FAILURE(typeIntoDepth(rounds));
}

TEST_F(EditorWindowsComeAndGo, TheManualsWarningIsDismissedWithItsButton)
{
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_NO_FATAL_FAILURE(openManualThatCannotBeWritten()) << "round " << round;
        if (round == 0)
            saveArtefact("manual-warning");
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForWindows(0)) << "round " << round << ": the warning stayed";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
    }
}

TEST_F(EditorWindowsComeAndGo, TheDeleteQuestionIsCancelled)
{
    const auto saved = saveKeptPreset();
    ASSERT_FALSE(HasFailure());

    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_NO_FATAL_FAILURE(askToDeleteCurrentPreset()) << "round " << round;
        ASSERT_TRUE(input->press(Key::escape));
        ASSERT_TRUE(waitForWindows(0)) << "round " << round << ": the question stayed";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
    }
    EXPECT_TRUE(saved.existsAsFile()) << "Cancel deleted the preset";
}

// The host closes the editor, or takes its window off the screen and keeps the editor as Ardour's
// close button does, while the delete question is open: the question goes with the window,
// answered as Cancel, and the editor takes input again.
TEST_F(EditorWindowsComeAndGo, ClosingTheEditorClosesTheDeleteQuestionAndDeletesNothing)
{
    const auto saved = saveKeptPreset();
    ASSERT_FALSE(HasFailure());
    for (const bool keepsTheEditor : {false, true})
    {
        const auto how = keepsTheEditor ? "the host hid its window" : "the host closed the editor";
        ASSERT_NO_FATAL_FAILURE(askToDeleteCurrentPreset()) << how;
        if (keepsTheEditor)
        {
            editor->hideWindow();
            EXPECT_TRUE(waitForWindows(0)) << how << ": the question stayed";
            ASSERT_TRUE(editor->showWindow()) << how;
        }
        else
        {
            ASSERT_NO_FATAL_FAILURE(openEditor());
            EXPECT_TRUE(editor->popupWindows().empty()) << how << ": the question stayed";
        }
        display::pumpMessagesFor(100);
        EXPECT_TRUE(saved.existsAsFile()) << how << ": the preset was deleted";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(keepsTheEditor ? 1 : 0)) << how;
    }
}

TEST_F(EditorWindowsComeAndGo, AFileDialogOfAnotherProgramComesAndGoes)
{
    home.showWindowsFromStandIns();
    for (int round = 0; round < rounds; ++round)
    {
        // Import preset..., the second entry from the end; the dialog answers with no file.
        ASSERT_NO_FATAL_FAILURE(choosePresetMenuEntryFromTheEnd(2));
        ASSERT_TRUE(waitForStandInWindows(round + 1)) << "round " << round << ": no dialog window";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
    }
}

TEST_F(EditorWindowsComeAndGo, TheUserFolderOpensInAWindowOfItsOwn)
{
    home.showWindowsFromStandIns();
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_NO_FATAL_FAILURE(choosePresetMenuEntryFromTheEnd(1));
        ASSERT_TRUE(waitForStandInWindows(round + 1)) << "round " << round << ": no folder window";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
    }
}

// The host's main window, a window of the test's own, which the plug-in's window stays above as a
// host keeps it (Ardour does). A click in the main window raises it with the plug-in's window;
// a box of the plug-in must come along, or it ends up behind both. Only a window manager raises
// windows, so this runs under one too.
struct BoxCase
{
    const char* name;
    bool needsASavedPreset;
    void (EditorWindowsComeAndGo::*open)();

    friend void PrintTo(const BoxCase& box, std::ostream* out) { *out << box.name; }
};

class EditorBoxesStayAboveThePluginsWindow : public EditorWindowsComeAndGo,
                                             public ::testing::WithParamInterface<BoxCase>
{
};

TEST_P(EditorBoxesStayAboveThePluginsWindow, AfterAClickInTheHostsMainWindow)
{
    // The host's main window is there first, and its plug-in window opens above it.
    const HostTextField hostsMainWindow;
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_TRUE(editor->stayAbove(hostsMainWindow.window()));
    if (GetParam().needsASavedPreset)
    {
        saveKeptPreset();
        ASSERT_FALSE(HasFailure());
    }
    ASSERT_NO_FATAL_FAILURE((this->*GetParam().open)());

    ASSERT_TRUE(input->clickOnScreen(hostsMainWindow.centreOnScreen()));
    EXPECT_TRUE(editor->popupWindowsBelow().empty()) << "the box fell behind the plug-in's window";
    saveArtefact(juce::String("box-above-after-host-click-") + GetParam().name);

    // It goes with the plug-in's window when the host takes that off the screen.
    editor->hideWindow();
    EXPECT_TRUE(waitForWindows(0)) << "the box stayed";
}

INSTANTIATE_TEST_SUITE_P(EditorBoxes, EditorBoxesStayAboveThePluginsWindow,
                         ::testing::Values(BoxCase{"DeleteQuestion", true,
                                                   &EditorWindowsComeAndGo::askToDeleteCurrentPreset},
                                           BoxCase{"ManualWarning", false,
                                                   &EditorWindowsComeAndGo::openManualThatCannotBeWritten}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });
} // namespace
} // namespace e2e
