/*
 * Drives the plugin editor as a user would: button clicks, taps, clicks, double-clicks and drags
 * on the Rate and Depth knobs, and Randomize. The recording host shows which parameters are
 * written and that each write sits in its own gesture; the processor shows the values that result.
 * Before each test, SetUp opens the editor and starts host recording. DepthDrags adds real pointer
 * drags on Depth and pins down what a tap restores after a drag to zero, including through saved
 * and reloaded state.
 */
#include "EditorFixture.h"
#include "SyntheticMouse.h"

class EditorActions : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        listenAsHost();
    }

    // Calls the button's onClick handler directly, with no pointer events, so only the button's
    // own action is exercised.
    void click(const char* title) { control<juce::Button>(title).onClick(); }
};

TEST_F(EditorActions, EachButtonWritesItsParametersAsOneGestureEach)
{
    // Each case sets the start values from the host, clicks one button, and then compares the
    // exact ordered list of gestured writes and the resulting plain values.
    struct Case
    {
        const char* button;
        std::vector<std::pair<const char*, float>> start;
        std::vector<juce::String> written;
        std::vector<std::pair<const char*, float>> after;
    };
    // Pan from stereo phase 0 also writes the phase and sets it to 180, even when Pan is already
    // selected. A phase of 0.001 is left alone, and only the mode is written. Pulse never touches
    // the phase.
    const Case cases[] = {
        {"Snap rate changes",
         {{ParameterIds::snapRate, 0.0f}},
         {"snap_rate"},
         {{ParameterIds::snapRate, 1.0f}}},
        {"Snap rate changes",
         {{ParameterIds::snapRate, 1.0f}},
         {"snap_rate"},
         {{ParameterIds::snapRate, 0.0f}}},
        {"Build and Drive linked",
         {{ParameterIds::driveLink, 1.0f}},
         {"drive_link"},
         {{ParameterIds::driveLink, 0.0f}}},
        {"Build and Drive linked",
         {{ParameterIds::driveLink, 0.0f}},
         {"drive_link"},
         {{ParameterIds::driveLink, 1.0f}}},
        {"Hz rate mode", {{ParameterIds::rateMode, 0.0f}}, {"rate_mode"}, {{ParameterIds::rateMode, 1.0f}}},
        {"Sync rate mode", {{ParameterIds::rateMode, 1.0f}}, {"rate_mode"}, {{ParameterIds::rateMode, 0.0f}}},
        {"Pulse stereo mode",
         {{ParameterIds::stereoMode, 1.0f}, {ParameterIds::stereoPhase, 0.0f}},
         {"stereo_mode"},
         {{ParameterIds::stereoMode, 0.0f}, {ParameterIds::stereoPhase, 0.0f}}},
        {"Pan stereo mode",
         {{ParameterIds::stereoMode, 0.0f}, {ParameterIds::stereoPhase, 0.0f}},
         {"stereo_mode", "stereo_phase"},
         {{ParameterIds::stereoMode, 1.0f}, {ParameterIds::stereoPhase, 180.0f}}},
        {"Pan stereo mode",
         {{ParameterIds::stereoMode, 0.0f}, {ParameterIds::stereoPhase, 0.001f}},
         {"stereo_mode"},
         {{ParameterIds::stereoMode, 1.0f}, {ParameterIds::stereoPhase, 0.001f}}},
        {"Pan stereo mode",
         {{ParameterIds::stereoMode, 1.0f}, {ParameterIds::stereoPhase, 0.0f}},
         {"stereo_mode", "stereo_phase"},
         {{ParameterIds::stereoMode, 1.0f}, {ParameterIds::stereoPhase, 180.0f}}},
    };
    for (const auto& c : cases)
    {
        for (const auto& [id, value] : c.start)
            setFromHost(id, value);
        // Events are cleared after the host setup, so only the click's own writes are compared.
        host.events.clear();
        click(c.button);
        EXPECT_EQ(host.gesturedWrites(), c.written) << c.button;
        for (const auto& [id, value] : c.after)
            EXPECT_NEAR(plain(id), value, 1e-4) << c.button << " " << id;
    }
}

TEST_F(EditorActions, PanAlwaysAsksForIndependentPanAndTellsTheHostPulseNever)
{
    // independentPan is processor state outside the parameters, and the host learns of it through
    // a non-parameter state change. Pan sets it and notifies once. The count still being 1
    // afterwards shows that Pulse cleared it without a second notification.
    processor.independentPan.store(false);
    setFromHost(ParameterIds::stereoMode, 1.0f);
    click("Pan stereo mode");
    EXPECT_TRUE(processor.independentPan.load());
    EXPECT_EQ(host.nonParameterStateChanges, 1) << "also when Pan was already selected";

    processor.independentPan.store(false);
    click("Pulse stereo mode");
    EXPECT_FALSE(processor.independentPan.load());
    EXPECT_EQ(host.nonParameterStateChanges, 1);
}

TEST_F(EditorActions, RateTapSwitchesModeAndRebindsAtOnce)
{
    // A tap toggles between Sync and Hz with a single gestured rate_mode write. It rebinds the
    // knob through its hzMode property and disables Snap and Timing while in Hz.
    auto& rate = knob("Rate").slider;
    ASSERT_TRUE(rate.onTap);
    rate.onTap();
    EXPECT_EQ(plain(ParameterIds::rateMode), 1.0f);
    EXPECT_TRUE(static_cast<bool>(rate.getProperties()["hzMode"]));
    EXPECT_FALSE(control("Snap rate changes").isEnabled());
    EXPECT_FALSE(control("Timing modifier").isEnabled());
    EXPECT_EQ(host.gesturedWrites(), std::vector<juce::String>{"rate_mode"});

    rate.onTap();
    EXPECT_EQ(plain(ParameterIds::rateMode), 0.0f);
    EXPECT_FALSE(static_cast<bool>(rate.getProperties()["hzMode"]));
    EXPECT_TRUE(control("Snap rate changes").isEnabled());
    EXPECT_TRUE(control("Timing modifier").isEnabled());
}

TEST_F(EditorActions, ADoubleClickOnRateKeepsTheModeAndResetsOnlyThatModesRate)
{
    struct Case
    {
        bool hz;
        const char* reset;
        float resetTo;
        const char* other;
    };
    // Both modes away from their defaults: 1/16 in Sync, 10 Hz in Hz.
    const Case cases[] = {
        {false, ParameterIds::rateDial, 5.0f, ParameterIds::rateHz},
        {true, ParameterIds::rateHz, 2.0f, ParameterIds::rateDial},
    };
    for (const auto& c : cases)
    {
        const auto mode = c.hz ? "Hz" : "Sync";
        setFromHost(ParameterIds::rateDial, 6.0f);
        setFromHost(ParameterIds::rateHz, 10.0f);
        setFromHost(ParameterIds::rateMode, c.hz ? 1.0f : 0.0f);
        // The timer is run by hand so the editor takes up the host's mode and rebinds the knob
        // before the double-click.
        editor->timerCallback();
        auto& rate = knob("Rate").slider;
        ASSERT_EQ(static_cast<bool>(rate.getProperties()["hzMode"]), c.hz) << mode;
        // The other mode's rate is read first, to show afterwards that the double-click left it
        // alone.
        const auto otherBefore = plain(c.other);
        host.events.clear();

        mouse::doubleClick(rate, {100.0f, 90.0f});

        EXPECT_EQ(plain(ParameterIds::rateMode), c.hz ? 1.0f : 0.0f) << mode;
        EXPECT_NEAR(plain(c.reset), c.resetTo, 1e-4f) << mode;
        EXPECT_EQ(plain(c.other), otherBefore) << mode;
        // The first click's switch and its taking back, then the reset, each in a gesture; the
        // other mode's rate is never written.
        const std::vector<std::pair<juce::String, bool>> expected{
            {"rate_mode", true}, {"rate_mode", true}, {c.reset, true}};
        EXPECT_EQ(host.valueChanges(), expected) << mode;

        // The knob is bound to its mode again, and Snap and Timing follow it.
        EXPECT_EQ(static_cast<bool>(rate.getProperties()["hzMode"]), c.hz) << mode;
        // Moving the knob after the reset must write the reset mode's parameter, 3 in Hz or 1 on
        // the Sync dial.
        rate.setValue(c.hz ? 3.0 : 1.0, juce::sendNotificationSync);
        EXPECT_NEAR(plain(c.reset), c.hz ? 3.0f : 1.0f, 1e-4f) << mode;
        EXPECT_EQ(control("Snap rate changes").isEnabled(), !c.hz) << mode;
        EXPECT_EQ(control("Timing modifier").isEnabled(), !c.hz) << mode;
    }
}

TEST_F(EditorActions, ASingleClickOnRateSwitchesTheModeAtOnce)
{
    setFromHost(ParameterIds::rateHz, 10.0f);
    const auto hzBefore = plain(ParameterIds::rateHz);
    auto& rate = knob("Rate").slider;
    host.events.clear();

    // A press with no movement counts as a click and switches the mode at once, without waiting to
    // see whether a second click follows.
    mouse::press(rate, {100.0f, 90.0f}, {});
    EXPECT_EQ(plain(ParameterIds::rateMode), 1.0f);
    EXPECT_TRUE(static_cast<bool>(rate.getProperties()["hzMode"]));
    // Back again, with the pointer a few pixels away so it is no double-click; the press on the
    // free rate leaves it exactly as it was.
    mouse::press(rate, {110.0f, 90.0f}, {});
    EXPECT_EQ(plain(ParameterIds::rateMode), 0.0f);
    EXPECT_EQ(plain(ParameterIds::rateHz), hzBefore);
    const std::vector<std::pair<juce::String, bool>> expected{{"rate_mode", true}, {"rate_mode", true}};
    EXPECT_EQ(host.valueChanges(), expected);
}

TEST_F(EditorActions, ADoubleClickOnDepthEndsAtFullDepthWithThePulseOn)
{
    // From 60 and from 0 alike, a double-click must end at 100. From 0 this also means the
    // pulseOff flag is cleared.
    for (const auto start : {60.0f, 0.0f})
    {
        setFromHost(ParameterIds::depthPct, start);
        editor->timerCallback();
        auto& depth = knob("Depth").slider;
        mouse::doubleClick(depth, {62.0f, 60.0f});
        EXPECT_EQ(plain(ParameterIds::depthPct), 100.0f) << start;
        // A second timer run refreshes the knob's pulseOff property from the new depth.
        editor->timerCallback();
        EXPECT_FALSE(static_cast<bool>(depth.getProperties()["pulseOff"])) << start;
    }
}

TEST_F(EditorActions, DepthTapMutesAndRestores)
{
    // Tapping from 64 writes 0, and the next tap restores 64. Each write is a separate gesture.
    setFromHost(ParameterIds::depthPct, 64.0f);
    auto& depth = knob("Depth").slider;
    ASSERT_TRUE(depth.onTap);
    host.events.clear();
    depth.onTap();
    EXPECT_EQ(plain(ParameterIds::depthPct), 0.0f);
    depth.onTap();
    EXPECT_NEAR(plain(ParameterIds::depthPct), 64.0f, 1e-4);
    EXPECT_EQ(host.gesturedWrites(), (std::vector<juce::String>{"depth_pct", "depth_pct"}));
}

TEST_F(EditorActions, RandomizeLeavesTheSessionSettingsAloneAndShowsCustom)
{
    // Session settings are set to distinct values, so that any write by Randomize would show up as
    // a changed value or a gestured write.
    const std::pair<const char*, float> protectedValues[] = {
        {ParameterIds::outputDb, -7.5f},       {ParameterIds::bypass, 1.0f},
        {ParameterIds::rateMode, 1.0f},        {ParameterIds::rateHz, 13.0f},
        {ParameterIds::runWhileStopped, 0.0f},
    };
    for (const auto& [id, value] : protectedValues)
        setFromHost(id, value);

    // A snapshot of every ranged parameter's plain value, taken before the first roll and compared
    // against after each of the five rolls.
    std::map<juce::String, float> before;
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            before[withId->paramID] = plain(withId->paramID.toRawUTF8());

    int changed = 0;
    for (int roll = 0; roll < 5; ++roll)
    {
        host.events.clear();
        click("Randomize");
        const auto writes = host.gesturedWrites();
        // Exactly 16 gestured writes per click, none of them to the protected parameters.
        EXPECT_EQ(writes.size(), 16u) << "one gesture per randomised parameter";
        for (const auto& [id, value] : protectedValues)
        {
            EXPECT_FLOAT_EQ(plain(id), value) << id;
            EXPECT_EQ(std::count(writes.begin(), writes.end(), juce::String(id)), 0) << id;
        }
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
            const float value = plain(ranged->paramID.toRawUTF8());
            const auto range = ranged->getNormalisableRange();
            EXPECT_GE(value, range.start) << ranged->paramID;
            EXPECT_LE(value, range.end) << ranged->paramID;
            // A parameter that differs from the snapshot counts once per roll. Over five rolls,
            // more than 10 such differences are required.
            changed += juce::exactlyEqual(value, before[ranged->paramID]) ? 0 : 1;
        }
        // After a roll the preset menu must have no selection (id 0) and show Custom.
        auto& menu = control<ui::PresetMenu>("Preset");
        EXPECT_EQ(menu.getSelectedId(), 0);
        EXPECT_EQ(menu.getText(), "Custom");
    }
    EXPECT_GT(changed, 10) << "the dice changed next to nothing";
}

TEST_F(EditorActions, RandomizeShowsTheNewValuesAtOnce)
{
    // The Attack knob and the Build button must show the new values right away, with no timer run
    // between.
    click("Randomize");
    EXPECT_NEAR(knob("Attack").slider.getValue(), plain(ParameterIds::attackMs), 1e-3);
    EXPECT_EQ(control<juce::TextButton>("Build enabled").getButtonText(),
              plain(ParameterIds::buildEnabled) >= 0.5f ? "ON" : "OFF");
}

class DepthDrags : public EditorActions
{
protected:
    static constexpr juce::Point<float> dial{62.0f, 60.0f};

    // A drag on the Depth knob through real pointer steps: 180 pixels span the whole range.
    void drag(float distance)
    {
        // Positive distances move the pointer down and lower Depth.
        mouse::press(knob("Depth").slider, dial, mouse::verticalPath(distance, 5.0f));
    }

    // The tap lands 8 pixels right of where drags press, so a tap that follows a drag is not taken
    // as a double-click.
    void tap() { mouse::press(knob("Depth").slider, dial.translated(8.0f, 0.0f), {}); }

    // Whether the host saw Depth below 1 % but above 0 on the way.
    bool passedThroughATinyDepth() const
    {
        // Looks for value-change events on depth_pct strictly between 0 and 0.01.
        return std::any_of(host.events.begin(), host.events.end(),
                           [](const HostRecorder::Event& e) {
                               return e.kind == 'v' && e.parameterId == "depth_pct" && e.value > 0.0f &&
                                      e.value < 0.01f;
                           });
    }
};

TEST_F(DepthDrags, AfterADragDownToZeroATapBringsBackTheDepthTheDragStartedFrom)
{
    setFromHost(ParameterIds::depthPct, 70.0f);
    host.events.clear();
    // 200 pixels is more than the 180 that span the range. From 70 the drag therefore ends pinned
    // at 0.
    drag(200.0f);
    ASSERT_EQ(plain(ParameterIds::depthPct), 0.0f);
    // This makes sure the drag crossed the tiny depths that the restore must not pick up.
    ASSERT_TRUE(passedThroughATinyDepth()) << "the drag did not pass the depths a tap used to bring back";

    // Repeated taps keep alternating between 0 and the 70 the drag started from.
    tap();
    EXPECT_NEAR(plain(ParameterIds::depthPct), 70.0f, 1e-3f);
    tap();
    EXPECT_EQ(plain(ParameterIds::depthPct), 0.0f);
    tap();
    EXPECT_NEAR(plain(ParameterIds::depthPct), 70.0f, 1e-3f);
}

TEST_F(DepthDrags, OnlyADragThatEndsAtZeroFromAboveItChangesWhatATapBringsBack)
{
    struct Case
    {
        const char* what;
        std::vector<float> hostDepths; // set before the drag, in order
        float dragDistance;
        std::vector<float> hostDepthsAfter;
        float restored; // by a tap once Depth is 0
    };
    // 81 pixels is 45 % of the 180-pixel range, so the drag from 70 ends at 25. A downward drag
    // from 0 cannot go lower and stays at 0.
    const Case cases[] = {
        // Nothing to take from a drag that starts at 0: the last depth above 0 stays.
        {"a drag from 0", {40.0f, 0.0f}, 60.0f, {}, 40.0f},
        // Host automation after the drag keeps its meaning.
        {"automation after the drag", {70.0f}, 200.0f, {30.0f, 0.0f}, 30.0f},
        // A drag that ends above 0 leaves that depth to come back, as any change does.
        {"a drag to 25 %", {70.0f}, 81.0f, {}, 25.0f},
    };
    for (const auto& c : cases)
    {
        for (const auto depth : c.hostDepths)
            setFromHost(ParameterIds::depthPct, depth);
        drag(c.dragDistance);
        for (const auto depth : c.hostDepthsAfter)
            setFromHost(ParameterIds::depthPct, depth);
        // If Depth is above 0 here, one tap mutes it first. This way every case reaches 0 before
        // the tap whose restore is checked.
        if (plain(ParameterIds::depthPct) > 0.0f)
            tap();
        ASSERT_EQ(plain(ParameterIds::depthPct), 0.0f) << c.what;
        tap();
        EXPECT_NEAR(plain(ParameterIds::depthPct), c.restored, 1e-3f) << c.what;
    }
}

TEST_F(DepthDrags, ADragFromZeroUpAndBackDownKeepsTheDepthATapBroughtBackBeforeIt)
{
    setFromHost(ParameterIds::depthPct, 40.0f);
    setFromHost(ParameterIds::depthPct, 0.0f);
    host.events.clear();
    // Up to half way, then down past 0 in steps that pass 0.56 % on the way.
    auto path = mouse::verticalPath(-91.0f, 5.0f);
    for (const auto& step : mouse::verticalPath(291.0f, 5.0f))
        path.push_back(step.translated(0.0f, -91.0f));
    mouse::press(knob("Depth").slider, dial, path);
    ASSERT_EQ(plain(ParameterIds::depthPct), 0.0f);
    ASSERT_TRUE(passedThroughATinyDepth()) << "the drag did not pass the depths a tap used to bring back";

    tap();
    EXPECT_NEAR(plain(ParameterIds::depthPct), 40.0f, 1e-3f);
}

TEST_F(DepthDrags, TheSavedStateKeepsTheDepthATapBringsBack)
{
    setFromHost(ParameterIds::depthPct, 70.0f);
    drag(200.0f);
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);

    // A new Processor loads the saved block. Depth must come back as 0, and toggling must bring
    // back 70, so the remembered depth is part of the saved state.
    Processor reopened;
    ASSERT_TRUE(reopened.loadState(saved.getData(), static_cast<int>(saved.getSize()), false));
    ASSERT_EQ(reopened.getEngineSettings().depthPct, 0.0);
    reopened.toggleDepth();
    EXPECT_NEAR(reopened.getEngineSettings().depthPct, 70.0, 1e-3);
}
