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
    // A file where the manual's folder belongs: the copy cannot be written, and the warning shows.
    ASSERT_TRUE(home.folder().getChildFile(".config/Tessivar/Lumetto/Manuals").create());
    for (int round = 0; round < rounds; ++round)
    {
        ASSERT_TRUE(input->click(canvas::manualLink.getCentre()));
        ASSERT_TRUE(input->click(calloutButtonCentre()));
        ASSERT_TRUE(waitForWindows(1)) << "round " << round << ": no warning";
        if (round == 0)
            saveArtefact("manual-warning");
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForWindows(0)) << "round " << round << ": the warning stayed";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
    }
}

TEST_F(EditorWindowsComeAndGo, TheDeleteQuestionIsCancelled)
{
    // Save preset..., the third entry from the end, then a name and Return.
    ASSERT_NO_FATAL_FAILURE(choosePresetMenuEntryFromTheEnd(3));
    ASSERT_TRUE(input->type("Kept"));
    ASSERT_TRUE(input->press(Key::returnKey));
    const auto saved = userPresetFolder().getChildFile("Kept.lumetto");
    ASSERT_TRUE(waitFor([&] { return saved.existsAsFile(); })) << "nothing saved";

    for (int round = 0; round < rounds; ++round)
    {
        // The list opens at the saved preset, the current one; Delete is four entries below it.
        ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
        const auto menu = waitForPopup();
        ASSERT_TRUE(menu) << "the preset menu did not open";
        ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::down, 4));
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForBoxAfter(menu)) << "round " << round << ": no question";
        ASSERT_TRUE(input->press(Key::escape));
        ASSERT_TRUE(waitForWindows(0)) << "round " << round << ": the question stayed";
        ASSERT_NO_FATAL_FAILURE(typeIntoDepth(round));
    }
    EXPECT_TRUE(saved.existsAsFile()) << "Cancel deleted the preset";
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
} // namespace
} // namespace e2e
