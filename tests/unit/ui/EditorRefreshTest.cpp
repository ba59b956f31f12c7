#include "EditorFixture.h"

#include <cmath>

namespace
{
constexpr juce::uint32 red = 0xffec625c;
constexpr juce::uint32 labelGrey = 0xffb4c5ce;
} // namespace

class EditorRefresh : public EditorFixture
{
protected:
    void SetUp() override { openEditor(); }

    void tick() { editor->timerCallback(); }

    // Something every refresh rewrites: while it stays as set here, no refresh has happened.
    void markControls() { control<juce::TextButton>("Build enabled").setButtonText("marked"); }
    bool refreshedSinceMark()
    {
        return control<juce::TextButton>("Build enabled").getButtonText() != "marked";
    }
};

TEST_F(EditorRefresh, TheStatusLineFollowsBypassModeAndTransportOnEveryTick)
{
    processor.transportState.store(static_cast<int>(TransportState::stopped));
    setFromHost(ParameterIds::runWhileStopped, 0.0f);
    tick();
    EXPECT_EQ(statusText(), "Sync is stopped. Start playback or choose Hz.");

    processor.transportState.store(static_cast<int>(TransportState::playing));
    markControls();
    tick();
    EXPECT_EQ(statusText(), "") << "the status line is written also when nothing else changed";
    EXPECT_FALSE(refreshedSinceMark());

    setFromHost(ParameterIds::bypass, 1.0f);
    tick();
    EXPECT_EQ(statusText(), "Bypassed. Turn off Bypass to enable processing.");
    EXPECT_EQ(control<juce::Label>("Processing status").findColour(juce::Label::textColourId).getARGB(),
              labelGrey);

    setFromHost(ParameterIds::bypass, 0.0f);
    setFromHost(ParameterIds::runWhileStopped, 1.0f);
    processor.transportState.store(static_cast<int>(TransportState::noPosition));
    processor.hostBpm.store(87.5);
    tick();
    EXPECT_EQ(statusText(), "Sync running at 87.5 BPM (transport stopped).");
}

TEST_F(EditorRefresh, ATickThatSeesNoChangeRefreshesNothing)
{
    tick();
    markControls();
    for (int i = 0; i < 30; ++i)
        tick();
    EXPECT_FALSE(refreshedSinceMark());
}

TEST_F(EditorRefresh, AnyPolledValueAloneCausesAFullRefresh)
{
    struct Case
    {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"tempo", [this] { processor.hostBpm.store(133.0); }},
        {"numerator", [this] { processor.timeSigNumerator.store(7); }},
        {"denominator", [this] { processor.timeSigDenominator.store(8); }},
        {"independent pan", [this] { processor.independentPan.store(!processor.independentPan.load()); }},
        {"a parameter", [this] { setFromHost(ParameterIds::releaseMs, 123.0f); }},
        {"run while stopped", [this] { setFromHost(ParameterIds::runWhileStopped, 0.0f); }},
    };
    for (const auto& c : cases)
    {
        tick();
        markControls();
        c.change();
        tick();
        EXPECT_TRUE(refreshedSinceMark()) << c.what;
    }
}

TEST_F(EditorRefresh, KnobsFollowTheHostWithinOneTick)
{
    const std::pair<const char*, float> changes[] = {
        {ParameterIds::attackMs, 33.0f}, {ParameterIds::releaseMs, 250.0f}, {ParameterIds::lengthPct, 12.5f},
        {ParameterIds::depthPct, 40.0f}, {ParameterIds::outputDb, -6.0f},   {ParameterIds::buildPct, 20.0f},
    };
    const char* names[] = {"Attack", "Release", "Length", "Depth", "Output", "Build"};
    for (size_t i = 0; i < std::size(changes); ++i)
    {
        setFromHost(changes[i].first, changes[i].second);
        tick();
        EXPECT_NEAR(knob(names[i]).slider.getValue(), changes[i].second, 1e-3) << names[i];
    }
}

TEST_F(EditorRefresh, ButtonsAndSelectorsShowTheSettings)
{
    setFromHost(ParameterIds::buildEnabled, 1.0f);
    setFromHost(ParameterIds::filterType, 2.0f);
    setFromHost(ParameterIds::harmonicMode, 1.0f);
    setFromHost(ParameterIds::driveCharacter, 1.0f);
    setFromHost(ParameterIds::timing, 2.0f);
    setFromHost(ParameterIds::snapRate, 1.0f);
    setFromHost(ParameterIds::stereoMode, 1.0f);
    tick();
    EXPECT_EQ(control<juce::TextButton>("Build enabled").getButtonText(), "ON");
    EXPECT_EQ(control<juce::TextButton>("Filter selector").getButtonText(), "Harmonic");
    EXPECT_EQ(control<juce::TextButton>("Character selector").getButtonText(), "Grit");
    EXPECT_EQ(control<juce::TextButton>("Timing modifier").getButtonText(), "Triplet");
    EXPECT_EQ(control<juce::TextButton>("Snap rate changes").getButtonText(), "Snap");
    EXPECT_TRUE(control<juce::TextButton>("Snap rate changes").getToggleState());
    EXPECT_TRUE(control<juce::TextButton>("Pan stereo mode").getToggleState());
    EXPECT_FALSE(control<juce::TextButton>("Pulse stereo mode").getToggleState());
    EXPECT_EQ(control<juce::Slider>("Stereo phase").getTooltip(),
              "Pan width: 0 degrees centers Pan, 180 sweeps fully left and right.");
    for (const auto* title : {"Filter selector", "Character selector", "Build and Drive linked"})
    {
        EXPECT_TRUE(control(title).isEnabled()) << title;
        EXPECT_FLOAT_EQ(control(title).getAlpha(), 1.0f) << title;
    }

    setFromHost(ParameterIds::harmonicMode, 0.0f);
    setFromHost(ParameterIds::filterType, 0.0f);
    setFromHost(ParameterIds::buildEnabled, 0.0f);
    setFromHost(ParameterIds::stereoMode, 0.0f);
    setFromHost(ParameterIds::driveLink, 0.0f);
    tick();
    EXPECT_EQ(control<juce::TextButton>("Build enabled").getButtonText(), "OFF");
    EXPECT_EQ(control<juce::TextButton>("Filter selector").getButtonText(), "Low Pass");
    EXPECT_TRUE(control<juce::TextButton>("Pulse stereo mode").getToggleState());
    EXPECT_EQ(control<juce::Slider>("Stereo phase").getTooltip(),
              "Stereo phase: offset the right pulse envelope from the left.");
    for (const auto* title : {"Filter selector", "Character selector", "Build and Drive linked"})
    {
        EXPECT_FALSE(control(title).isEnabled()) << title;
        EXPECT_NEAR(control(title).getAlpha(), 0.4f, 0.005f) << title;
    }
    auto& link = control<juce::TextButton>("Build and Drive linked");
    EXPECT_FALSE(link.getToggleState());
    EXPECT_EQ(link.getTooltip(), "Unlinked: Drive stays at the knob setting. Click to make it follow Build.");
    EXPECT_TRUE(link.getProperties()["icon"].toString().startsWith("M8 16l-1 1"));
}

TEST_F(EditorRefresh, HzModeGreysSnapAndTimingAndRebindsRate)
{
    setFromHost(ParameterIds::rateMode, 1.0f);
    tick();
    for (const auto* title : {"Snap rate changes", "Timing modifier"})
    {
        EXPECT_FALSE(control(title).isEnabled()) << title;
        EXPECT_NEAR(control(title).getAlpha(), 0.35f, 0.005f) << title;
    }
    EXPECT_TRUE(control<juce::TextButton>("Hz rate mode").getToggleState());
    EXPECT_FALSE(control<juce::TextButton>("Sync rate mode").getToggleState());
    auto& rate = knob("Rate").slider;
    EXPECT_TRUE(static_cast<bool>(rate.getProperties()["hzMode"]));
    setFromHost(ParameterIds::rateHz, 7.5f);
    tick();
    EXPECT_NEAR(rate.getValue(), 7.5, 1e-3) << "bound to the free rate";
    EXPECT_EQ(statusText(), "");

    setFromHost(ParameterIds::rateMode, 0.0f);
    tick();
    EXPECT_TRUE(control("Snap rate changes").isEnabled());
    EXPECT_FLOAT_EQ(control("Timing modifier").getAlpha(), 1.0f);
    EXPECT_FALSE(static_cast<bool>(rate.getProperties()["hzMode"]));
}

TEST_F(EditorRefresh, DepthAtZeroTurnsTheDepthKnobRed)
{
    auto& depth = knob("Depth");
    setFromHost(ParameterIds::depthPct, 0.0f);
    tick();
    EXPECT_TRUE(static_cast<bool>(depth.slider.getProperties()["pulseOff"]));
    EXPECT_TRUE(static_cast<bool>(depth.slider.getProperties()["inactive"]));
    EXPECT_EQ(depth.slider.findColour(juce::Slider::textBoxTextColourId).getARGB(), red);

    setFromHost(ParameterIds::depthPct, 0.5f);
    tick();
    EXPECT_FALSE(static_cast<bool>(depth.slider.getProperties()["pulseOff"]));
    EXPECT_FALSE(static_cast<bool>(depth.slider.getProperties()["inactive"]));
    EXPECT_EQ(depth.slider.findColour(juce::Slider::textBoxTextColourId).getARGB(), 0xffa6dcf7);
}

TEST_F(EditorRefresh, DriveShowsTheAppliedDriveWhileLinked)
{
    auto& drive = knob("Drive").slider;
    struct Case
    {
        bool link;
        float build, drive;
        double applied;
        const char* tooltip;
    };
    const Case cases[] = {
        {true, 75.0f, 35.0f, 19.6875,
         "Linked: dial follows applied Drive as Build rises. Drag sets the maximum at full Build."},
        {false, 75.0f, 35.0f, 35.0, "Independent Drive amount."},
        {true, 0.0f, 80.0f, 0.0,
         "Linked: dial follows applied Drive as Build rises. Drag sets the maximum at full Build."},
    };
    for (const auto& c : cases)
    {
        setFromHost(ParameterIds::driveLink, c.link ? 1.0f : 0.0f);
        setFromHost(ParameterIds::buildPct, c.build);
        setFromHost(ParameterIds::drivePct, c.drive);
        tick();
        EXPECT_NEAR(static_cast<double>(drive.getProperties()["appliedDrive"]), c.applied, 1e-4);
        EXPECT_EQ(drive.getTooltip(), c.tooltip);
    }
}

TEST_F(EditorRefresh, BuildOffMakesBuildAndDriveInactiveWithoutRedLabels)
{
    setFromHost(ParameterIds::buildEnabled, 0.0f);
    tick();
    for (const auto* name : {"Build", "Drive"})
        EXPECT_TRUE(static_cast<bool>(knob(name).slider.getProperties()["inactive"])) << name;
    setFromHost(ParameterIds::buildEnabled, 1.0f);
    tick();
    for (const auto* name : {"Build", "Drive"})
        EXPECT_FALSE(static_cast<bool>(knob(name).slider.getProperties()["inactive"])) << name;
}
