#include "EditorFlows.h"
#include "EditorWindowChecks.h"

namespace e2e
{
namespace
{
TEST_F(EditorFlows, AFactoryPresetChosenFromTheMenuReachesTheHost)
{
    const auto panPulse = instanceWithPreset("Pan Pulse");
    ASSERT_NE(panPulse, nullptr);
    ASSERT_FALSE(sameValues(valuesOf(*plugin), valuesOf(*panPulse))) << "the preset would change nothing";

    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    const auto menu = waitForPopup();
    ASSERT_TRUE(menu) << "the preset menu did not open";
    expectBeside(*menu, canvas::presetMenu);
    saveArtefact("preset-menu-open");

    // A new instance's editor ticks Default, the first entry, and the list opens on it; Pan Pulse
    // is the seventh factory preset after it.
    ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::down, 7));

    EXPECT_TRUE(waitFor([&] { return sameValues(valuesOf(*plugin), valuesOf(*panPulse)); }))
        << "host sees: " << describe(*plugin) << "\npreset: " << describe(*panPulse);
    saveArtefact("preset-pan-pulse-loaded");
}

TEST_F(EditorFlows, EachPopupOpensAtItsButtonAndWritesTheChosenEntry)
{
    ASSERT_TRUE(input->click(canvas::buildPower.getCentre()));
    ASSERT_TRUE(waitFor([this] { return choiceOf("build_enabled") == 1; })) << "Build did not switch on";

    const auto openPopup = [this](const canvas::Area& button, const juce::String& name)
    {
        EXPECT_TRUE(input->click(button.getCentre()));
        const auto popup = waitForPopup();
        if (popup)
        {
            expectBeside(*popup, button);
            saveArtefact("popup-" + name);
        }
        return popup;
    };

    ASSERT_TRUE(openPopup(canvas::timingButton, "timing")) << "no timing popup";
    ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::down, 3));
    EXPECT_TRUE(waitFor([this] { return choiceOf("timing") == 2; })) << "timing is not Triplet";

    ASSERT_TRUE(openPopup(canvas::filterSelector, "filter")) << "no filter popup";
    ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::down, 2));
    EXPECT_TRUE(waitFor([this] { return choiceOf("filter_type") == 1; })) << "the filter is not High-pass";
    EXPECT_EQ(choiceOf("harmonic_mode"), 0);

    // The last one by mouse: Heavy, the third of three entries of equal height.
    const auto menu = openPopup(canvas::characterSelector, "character");
    ASSERT_TRUE(menu) << "no character popup";
    const auto heavy = juce::Point<int>(menu->getCentreX(), menu->getY() + menu->getHeight() * 5 / 6);
    ASSERT_TRUE(clickMenuEntry(heavy));
    ASSERT_TRUE(waitForNoPopup());
    EXPECT_TRUE(waitFor([this] { return choiceOf("drive_character") == 2; })) << "the character is not Heavy";
    saveArtefact("popups-chosen");
}

TEST_F(EditorFlows, APopupDismissedWithEscapeOrAClickElsewhereChangesNothing)
{
    // The character popup opens only while Build is on.
    ASSERT_NO_FATAL_FAILURE(setFromHost("build_enabled", "1"));
    const auto before = valuesOf(*plugin);

    ASSERT_TRUE(input->click(canvas::timingButton.getCentre()));
    ASSERT_TRUE(waitForPopup());
    ASSERT_TRUE(input->press(Key::down)); // an entry highlighted, but not chosen
    ASSERT_TRUE(input->press(Key::escape));
    EXPECT_TRUE(waitForNoPopup()) << "Escape left the popup open";

    ASSERT_TRUE(input->click(canvas::characterSelector.getCentre()));
    ASSERT_TRUE(waitForPopup());
    ASSERT_TRUE(input->click(canvas::blankSpot));
    EXPECT_TRUE(waitForNoPopup()) << "a click elsewhere left the popup open";

    // Anything a dismissal wrongly wrote would have reached the host by the time the window
    // settles again.
    ASSERT_TRUE(editor->captureWithPopupsWhenSettled().isValid());
    EXPECT_TRUE(sameValues(valuesOf(*plugin), before)) << describe(*plugin);
}

TEST_F(EditorFlows, APresetSavedUnderATypedNameIsListedSteppedThroughAndDeleted)
{
    // A sound of its own, away from Default, which Next reaches from the last preset.
    ASSERT_NO_FATAL_FAILURE(setFromHost("attack_ms", "23.5"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("timing", "Dotted"));

    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    ASSERT_TRUE(waitForPopup());
    // From Default, the first entry, Up wraps to the last: Open user folder, Import, Save.
    ASSERT_NO_FATAL_FAILURE(choosePopupEntryWithKeys(Key::up, 3));
    saveArtefact("save-panel");

    // The proposed name is selected in the focused field, so typing replaces it.
    ASSERT_TRUE(input->type("Flow Check 7"));
    saveArtefact("save-panel-typed");
    ASSERT_TRUE(input->press(Key::returnKey));

    const auto saved = userPresetFolder().getChildFile("Flow Check 7.lumetto");
    ASSERT_TRUE(waitFor([&] { return saved.existsAsFile(); })) << "no " << saved.getFullPathName();
    juce::MemoryBlock contents;
    ASSERT_TRUE(saved.loadFileAsData(contents));
    const auto state = host::stripJuceTrailer(plugin->getComponentState());
    ASSERT_TRUE(state);
    EXPECT_TRUE(contents == *state) << "the file holds " << contents.getSize() << " bytes, not the state's "
                                    << state->getSize();
    const auto savedValues = valuesOf(*plugin);

    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    ASSERT_TRUE(waitForPopup());
    saveArtefact("preset-menu-with-user-preset");
    ASSERT_TRUE(input->press(Key::escape));
    ASSERT_TRUE(waitForNoPopup());

    // The new preset is the last one, so Next wraps round to Default, and Previous comes back.
    ASSERT_TRUE(input->click(canvas::nextPreset.getCentre()));
    EXPECT_TRUE(waitFor([&] { return !sameValues(valuesOf(*plugin), savedValues); }));
    EXPECT_EQ(parameter("attack_ms").getValue(), parameter("attack_ms").getDefaultValue());
    EXPECT_EQ(choiceOf("timing"), 0);
    saveArtefact("stepped-to-default");

    ASSERT_TRUE(input->click(canvas::previousPreset.getCentre()));
    EXPECT_TRUE(waitFor([&] { return sameValues(valuesOf(*plugin), savedValues); })) << describe(*plugin);
    saveArtefact("stepped-back-to-user-preset");

    // With the user preset selected, Delete is the fourth entry below it.
    ASSERT_TRUE(input->click(canvas::presetMenu.getCentre()));
    const auto menu = waitForPopup();
    ASSERT_TRUE(menu);
    ASSERT_NO_FATAL_FAILURE(pressRepeatedly(Key::down, 4));
    ASSERT_TRUE(input->press(Key::returnKey));
    ASSERT_TRUE(waitForBoxAfter(menu)) << "no question box";
    saveArtefact("delete-question");
    EXPECT_TRUE(saved.existsAsFile()) << "deleted before the answer";

    // Return answers with the box's first button, "Delete".
    ASSERT_TRUE(input->press(Key::returnKey));
    EXPECT_TRUE(waitFor([&] { return !saved.exists(); })) << "the preset file is still there";
    EXPECT_TRUE(waitForNoPopup());
    EXPECT_TRUE(sameValues(valuesOf(*plugin), savedValues)) << "deleting changed the sound";
    saveArtefact("deleted");
}

TEST_F(EditorFlows, TheManualLinkOpensTheEmbeddedManualThroughItsCallout)
{
    const auto before = editor->captureWhenSettled();
    ASSERT_TRUE(input->click(canvas::manualLink.getCentre()));
    const auto shown = editor->captureWhenSettled();
    saveArtefact("manual-callout");
    const auto button = input->screenPointFor(calloutButtonCentre()) - editor->screenBounds().getPosition();
    ASSERT_TRUE(host::differingArea(before, shown).contains(button))
        << "no call-out around " << button.toString();

    ASSERT_TRUE(input->click(calloutButtonCentre()));

    const auto copy =
        home.folder().getChildFile(".config/Tessivar/Lumetto/Manuals/1.3.0/Lumetto - User Manual.pdf");
    EXPECT_EQ(home.openedPaths(), juce::StringArray(copy.getFullPathName()));
    juce::MemoryBlock copied, embedded;
    ASSERT_TRUE(copy.loadFileAsData(copied)) << "no copy at " << copy.getFullPathName();
    ASSERT_TRUE(sourceFile("resources/manual/LumettoManual.pdf").loadFileAsData(embedded));
    EXPECT_TRUE(copied == embedded) << "the copy has " << copied.getSize() << " bytes, the manual "
                                    << embedded.getSize();
    saveArtefact("manual-opened");
}

TEST_F(EditorFlows, TheCornerGripMakesTheWindowSmallerAndLarger)
{
    struct Case
    {
        // Screen pixels, diagonally, from the grip's centre 9 pixels in from the corner.
        int drag;
        // Worked out by hand: the height follows the width where the drag leaves the window wider
        // than 1.6, else the width follows the height.
        juce::Rectangle<int> expected;
    };
    // From 960 x 600 in by 30: 930 x 570, whose height follows the width; then out by 40 from
    // there: 970 x 621, whose width follows the height.
    const Case cases[] = {{-30, {930, 581}}, {40, {994, 621}}};
    for (const auto& c : cases)
    {
        const auto scale = static_cast<float>(editor->size().getWidth()) / host::InputDriver::designWidth;
        const auto grip = (editor->size().getBottomRight() - juce::Point<int>(9, 9)).toFloat() / scale;
        const auto to = grip + juce::Point<float>(1.0f, 1.0f) * (static_cast<float>(c.drag) / scale);
        ASSERT_TRUE(input->drag(grip, to));
        EXPECT_TRUE(waitFor([&] { return editor->size() == c.expected; }))
            << "dragged " << c.drag << " to " << editor->size().toString();
        EXPECT_EQ(savedEditorWidth(*plugin), c.expected.getWidth());
    }
    saveArtefact("grip-dragged");
}

TEST_F(EditorFlows, TappingTheDepthAndRateKnobsTogglesDepthAndTheRateMode)
{
    ASSERT_NO_FATAL_FAILURE(setFromHost("depth_pct", "60"));
    const auto sixtyPercent = parameter("depth_pct").getValue();

    // The second tap restores 60 %: a double click would have reset Depth to 100 % instead.
    ASSERT_TRUE(input->click(canvas::depthDial));
    EXPECT_TRUE(waitFor([this] { return juce::exactlyEqual(parameter("depth_pct").getValue(), 0.0f); }))
        << "Depth is not 0";
    saveArtefact("depth-tapped-off");
    ASSERT_TRUE(input->click(canvas::nextTo(canvas::depthDial)));
    EXPECT_TRUE(waitFor([&] { return juce::exactlyEqual(parameter("depth_pct").getValue(), sixtyPercent); }))
        << "Depth is " << parameter("depth_pct").getCurrentValueAsText();

    ASSERT_EQ(choiceOf("rate_mode"), 0);
    ASSERT_TRUE(input->click(canvas::rateDial));
    EXPECT_TRUE(waitFor([this] { return choiceOf("rate_mode") == 1; })) << "the rate did not switch to Hz";
    saveArtefact("rate-tapped-to-hz");
    ASSERT_TRUE(input->click(canvas::nextTo(canvas::rateDial)));
    EXPECT_TRUE(waitFor([this] { return choiceOf("rate_mode") == 0; }))
        << "the rate did not switch back to Sync";
}
} // namespace
} // namespace e2e
