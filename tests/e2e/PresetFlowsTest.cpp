#include "EditorFlows.h"
#include "ScopedFifo.h"

namespace e2e
{
namespace
{
// Named Editor..., so that the display starts for it (E2eMain.cpp).
class EditorPresetFlows : public EditorFlows
{
protected:
    // Opens the preset menu with a click, moves through it with `direction` and takes the entry
    // with Return. With an entry selected (a new instance's editor selects Default) the list opens
    // on it; with none the first Down lands on Default and the first Up on the last entry.
    void chooseFromPresetMenu(Key direction, int steps)
    {
        ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
        ASSERT_TRUE(waitForPopup()) << "the preset menu did not open";
        ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(direction, steps));
    }

    void expectValuesOf(host::HostedPlugin& reference, const char* what)
    {
        EXPECT_TRUE(waitFor([&] { return sameValues(valuesOf(*plugin), valuesOf(reference)); }))
            << what << "\nhost sees: " << describe(*plugin) << "\nexpected: " << describe(reference);
    }

    // A tap on the Depth knob turns Depth off. Taps alternate between two points, so that two in
    // a row are never a double click.
    void tapDepthOff()
    {
        ASSERT_TRUE(input->click(nextTap ? canvas::nextTo(canvas::depthDial) : canvas::depthDial));
        nextTap = !nextTap;
        ASSERT_TRUE(waitFor([this] { return juce::exactlyEqual(parameter("depth_pct").getValue(), 0.0f); }))
            << "Depth is " << parameter("depth_pct").getCurrentValueAsText();
    }

    juce::File copyIntoUserFolder(const juce::String& factoryName, const juce::String& asName)
    {
        userPresetFolder().createDirectory();
        const auto copy = userPresetFolder().getChildFile(asName + ".lumetto");
        sourceFile("resources/presets/" + factoryName + ".lumetto").copyFileTo(copy);
        return copy;
    }

    // Deletes the current user preset through the menu: Delete is the fourth entry below it, and
    // Return answers the question with its first button, "Delete".
    void deleteCurrentUserPreset(const juce::File& file)
    {
        ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
        const auto menu = waitForPopup();
        ASSERT_TRUE(menu);
        ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::down, 4));
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForBoxAfter(menu)) << "no question box";
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitFor([&] { return !file.exists(); })) << "not deleted: " << file.getFullPathName();
        ASSERT_TRUE(waitForNoPopup());
    }

    // The box that says a preset was not loaded, answered with Return; the sound stays.
    void expectRefusal(const std::optional<juce::Rectangle<int>>& menu, const std::vector<float>& before,
                       const juce::String& picture)
    {
        ASSERT_TRUE(waitForBoxAfter(menu)) << picture << ": no warning";
        saveArtefact(picture);
        ASSERT_TRUE(input->press(Key::returnKey));
        ASSERT_TRUE(waitForNoPopup()) << picture << ": the warning stayed";
        EXPECT_TRUE(sameValues(valuesOf(*plugin), before)) << picture << ": " << describe(*plugin);
    }

    // The preset box's text as the screen shows it now: inside the outline that lights while the
    // pointer is over the box or the box has the keyboard focus, and left of the arrow, whose
    // edges come out a shade different when the box is drawn again in another state.
    static juce::Image presetBoxText(const juce::Image& editorPicture)
    {
        const auto scale = static_cast<float>(editorPicture.getWidth()) / host::InputDriver::designWidth;
        const auto text = canvas::presetMenu.reduced(4.0f).withTrimmedRight(24.0f);
        return editorPicture.getClippedImage((text * scale).toNearestInt());
    }

    juce::Image presetBoxTextWhenSettled() { return presetBoxText(editor->captureWhenSettled()); }

    bool presetBoxShows(const juce::Image& text)
    {
        return waitFor([&] { return host::samePixels(presetBoxText(editor->capture()), text); });
    }

    // Opens the preset list with a click, saves the picture and returns the list's own part: its
    // tick and the entry it opens on. Escape closes it again, and the pointer moves off the box,
    // where it would bring up the box's tooltip.
    juce::Image lookAtPresetList(const juce::String& artefact)
    {
        EXPECT_TRUE(input->click(canvas::presetMenu.getCentre()));
        const auto list = waitForPopup();
        if (!list)
        {
            ADD_FAILURE() << artefact << ": the preset list did not open";
            return {};
        }
        const auto picture = editor->captureWithPopupsWhenSettled();
        saveArtefact(artefact);
        EXPECT_TRUE(input->press(Key::escape));
        EXPECT_TRUE(waitForNoPopup()) << artefact << ": Escape left the list open";
        EXPECT_TRUE(input->moveTo(canvas::blankSpot));
        const auto origin = editor->screenBounds().getUnion(*list).getPosition();
        return picture.getClippedImage(*list - origin);
    }

    bool nextTap = false;
};

TEST_F(EditorPresetFlows, TheBoxNamesThePresetInEveryEditorAndCustomAfterTheDiceOrAHostLoad)
{
    const auto panPulse = instanceWithPreset("Pan Pulse");
    ASSERT_NE(panPulse, nullptr);
    const auto defaultText = presetBoxTextWhenSettled();
    const auto defaultList = lookAtPresetList("identity-new-instance-list");

    ASSERT_NO_FATAL_FAILURE(chooseFromPresetMenu(Key::down, 7));
    expectValuesOf(*panPulse, "Pan Pulse chosen");
    ASSERT_TRUE(input->moveTo(canvas::blankSpot));
    const auto panPulseText = presetBoxTextWhenSettled();
    const auto panPulseList = lookAtPresetList("identity-pan-pulse-list");
    EXPECT_FALSE(host::samePixels(panPulseText, defaultText)) << "the box still reads Default";
    EXPECT_FALSE(host::samePixels(panPulseList, defaultList)) << "the list still ticks Default";

    ASSERT_NO_FATAL_FAILURE(openEditor());
    saveArtefact("identity-pan-pulse-reopened");
    EXPECT_TRUE(presetBoxShows(panPulseText)) << "the new editor's box does not read Pan Pulse";
    EXPECT_TRUE(host::samePixels(lookAtPresetList("identity-pan-pulse-reopened-list"), panPulseList))
        << "the new editor's list does not tick Pan Pulse";

    // The dice: Custom, also once the list was opened and closed with Escape, and in a new editor.
    const auto panPulseValues = valuesOf(*plugin);
    ASSERT_TRUE(input->click(canvas::randomize.getCentre()));
    ASSERT_TRUE(waitFor([&] { return !sameValues(valuesOf(*plugin), panPulseValues); }))
        << "the dice did nothing";
    ASSERT_TRUE(input->moveTo(canvas::blankSpot));
    const auto customText = presetBoxTextWhenSettled();
    saveArtefact("identity-dice");
    EXPECT_FALSE(host::samePixels(customText, panPulseText)) << "the box still reads Pan Pulse";
    EXPECT_FALSE(host::samePixels(customText, defaultText)) << "the box reads Default";
    lookAtPresetList("identity-dice-list");
    EXPECT_TRUE(presetBoxShows(customText)) << "the list changed the box";
    saveArtefact("identity-dice-list-closed");
    ASSERT_NO_FATAL_FAILURE(openEditor());
    EXPECT_TRUE(presetBoxShows(customText)) << "the new editor's box does not read Custom";
    saveArtefact("identity-dice-reopened");

    // A state the host loads names no preset, even when it holds Pan Pulse's very sound. With
    // nothing selected, Pan Pulse is the eighth entry.
    ASSERT_NO_FATAL_FAILURE(chooseFromPresetMenu(Key::down, 8));
    expectValuesOf(*panPulse, "Pan Pulse chosen again");
    ASSERT_TRUE(presetBoxShows(panPulseText));
    plugin->loadStateOrPreset(panPulse->getHostState());
    EXPECT_TRUE(presetBoxShows(customText)) << "the box does not read Custom after the host's load";
    saveArtefact("identity-host-load");
}

TEST_F(EditorPresetFlows, ChoosingTheShownPresetOrDefaultAgainThrowsAwayTweaks)
{
    const auto panPulse = instanceWithPreset("Pan Pulse");
    ASSERT_NE(panPulse, nullptr);
    // The list opens on Default: Pan Pulse is the seventh entry after it.
    ASSERT_NO_FATAL_FAILURE(chooseFromPresetMenu(Key::down, 7));
    expectValuesOf(*panPulse, "Pan Pulse chosen");

    ASSERT_NO_FATAL_FAILURE(tapDepthOff());
    saveArtefact("rechoose-pan-pulse-tweaked");

    // The list opens on the selected entry; Return takes it again.
    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    ASSERT_TRUE(waitForPopup());
    saveArtefact("rechoose-pan-pulse-menu");
    ASSERT_TRUE(input->press(Key::returnKey));
    ASSERT_TRUE(waitForNoPopup());
    expectValuesOf(*panPulse, "Pan Pulse chosen again");
    saveArtefact("rechoose-pan-pulse-restored");

    // Default is seven entries above Pan Pulse.
    ASSERT_NO_FATAL_FAILURE(chooseFromPresetMenu(Key::up, 7));
    ASSERT_TRUE(waitFor([&] { return !sameValues(valuesOf(*plugin), valuesOf(*panPulse)); }))
        << "Default changed nothing";
    ASSERT_TRUE(editor->captureWhenSettled().isValid());
    const auto defaults = valuesOf(*plugin);

    ASSERT_NO_FATAL_FAILURE(tapDepthOff());
    ASSERT_FALSE(sameValues(valuesOf(*plugin), defaults));
    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    ASSERT_TRUE(waitForPopup());
    saveArtefact("rechoose-default-menu");
    ASSERT_TRUE(input->press(Key::returnKey));
    ASSERT_TRUE(waitForNoPopup());
    EXPECT_TRUE(waitFor([&] { return sameValues(valuesOf(*plugin), defaults); }))
        << "Default chosen again left " << describe(*plugin);
    saveArtefact("rechoose-default-restored");
}

TEST_F(EditorPresetFlows, AfterADeletionAUserPresetCalledCustomIsNotTakenForTheShownName)
{
    const auto heavyQuarters = instanceWithPreset("Heavy Quarters");
    const auto miniRiser = instanceWithPreset("Mini Riser");
    const auto franticPulse = instanceWithPreset("Frantic Pulse");
    ASSERT_TRUE(heavyQuarters && miniRiser && franticPulse);
    copyIntoUserFolder("Heavy Quarters", "Custom");
    auto doomed = copyIntoUserFolder("Mini Riser", "Doomed");

    // User presets follow Default and the ten factory presets: Custom, then Doomed, twelve entries
    // after Default, where the list opens.
    ASSERT_NO_FATAL_FAILURE(chooseFromPresetMenu(Key::down, 12));
    expectValuesOf(*miniRiser, "Doomed chosen");
    ASSERT_NO_FATAL_FAILURE(deleteCurrentUserPreset(doomed));
    saveArtefact("custom-shown-after-deletion");

    // Nothing is selected, so Next takes the first factory preset.
    ASSERT_TRUE(input->click(canvas::nextPreset.getCentre()));
    expectValuesOf(*franticPulse, "Next after the deletion");

    // Doomed again, eleven entries below Frantic Pulse, and deleted again.
    doomed = copyIntoUserFolder("Mini Riser", "Doomed");
    ASSERT_NO_FATAL_FAILURE(chooseFromPresetMenu(Key::down, 11));
    expectValuesOf(*miniRiser, "Doomed chosen again");
    ASSERT_NO_FATAL_FAILURE(deleteCurrentUserPreset(doomed));

    // "Custom" is not ticked, and choosing it loads it.
    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    ASSERT_TRUE(waitForPopup());
    saveArtefact("custom-menu-after-deletion");
    ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::down, 12));
    expectValuesOf(*heavyQuarters, "the user preset Custom chosen");
    saveArtefact("custom-chosen-after-deletion");
}

TEST_F(EditorPresetFlows, AFifoInThePresetFolderIsRefusedAtOnceWhereverItIsReached)
{
    ASSERT_TRUE(userPresetFolder().createDirectory());
    const auto pipe = userPresetFolder().getChildFile("x.lumetto");
    const ScopedFifo fifo(pipe);
    ASSERT_TRUE(fifo.created());
    const auto before = valuesOf(*plugin);

    // Chosen: the entry after the ten factory presets, eleven below Default, where the list opens.
    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    auto menu = waitForPopup();
    ASSERT_TRUE(menu);
    ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::down, 11));
    ASSERT_TRUE(input->press(Key::returnKey));
    ASSERT_NO_FATAL_FAILURE(expectRefusal(menu, before, "fifo-chosen"));

    // Stepped onto: Previous from Default, which stays selected, wraps to the last entry.
    ASSERT_TRUE(input->click(canvas::previousPreset.getCentre()));
    ASSERT_NO_FATAL_FAILURE(expectRefusal(std::nullopt, before, "fifo-stepped-onto"));

    // Imported: from Default, Up wraps to Open user folder and then lands on Import.
    home.answerFileDialogsWith(pipe);
    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    menu = waitForPopup();
    ASSERT_TRUE(menu);
    ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::up, 2));
    ASSERT_TRUE(input->press(Key::returnKey));
    ASSERT_NO_FATAL_FAILURE(expectRefusal(menu, before, "fifo-imported"));

    EXPECT_FALSE(fifo.releasedAWaitingReader()) << "the FIFO was opened for reading and waited on";
    EXPECT_EQ(userPresetFolder().findChildFiles(juce::File::findFilesAndDirectories, false).size(), 1);
}
} // namespace
} // namespace e2e
