/*
 * Checks what a host reads from the loaded bundle: its name, maker, version, categories and MIDI
 * flags, its buses, latency and tail, and which main input and output layouts it accepts. The
 * layout cases run as one parameterised suite, one instance per case.
 */
#include "HostedLumetto.h"

namespace e2e
{
namespace
{
using LumettoAsAHostSeesIt = HostedLumetto;

TEST_F(LumettoAsAHostSeesIt, IsTessivarsLumettoVersion130)
{
    const auto& description = plugin->description();
    EXPECT_EQ(description.pluginFormatName, "VST3");
    EXPECT_EQ(description.name, "Lumetto");
    EXPECT_EQ(description.manufacturerName, "Tessivar");
    EXPECT_EQ(description.version, "1.3.0");
    EXPECT_EQ(plugin->instance().getName(), "Lumetto");
}

TEST_F(LumettoAsAHostSeesIt, IsAModulationEffectNotAnInstrument)
{
    const auto& description = plugin->description();
    // The category is one string of "|"-separated tokens, so only membership is checked and the
    // tokens' order does not matter.
    const auto categories = juce::StringArray::fromTokens(description.category, "|", "");
    EXPECT_TRUE(categories.contains("Fx")) << description.category;
    EXPECT_TRUE(categories.contains("Modulation")) << description.category;
    EXPECT_FALSE(description.isInstrument);
    EXPECT_FALSE(plugin->instance().acceptsMidi());
    EXPECT_FALSE(plugin->instance().producesMidi());
}

TEST_F(LumettoAsAHostSeesIt, HasOneStereoInputBusAndOneStereoOutputBus)
{
    auto& instance = plugin->instance();
    // ASSERT here, because getBus with index 0 below would return null if a bus were missing.
    ASSERT_EQ(instance.getBusCount(true), 1);
    ASSERT_EQ(instance.getBusCount(false), 1);
    EXPECT_EQ(instance.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(instance.getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(instance.getBus(true, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(instance.getBus(false, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());
}

TEST_F(LumettoAsAHostSeesIt, HasNoLatencyAndNoTail)
{
    EXPECT_EQ(plugin->instance().getLatencySamples(), 0);
    EXPECT_DOUBLE_EQ(plugin->instance().getTailLengthSeconds(), 0.0);
}

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet input;
    juce::AudioChannelSet output;
    bool accepted;
};

// Lets the test framework print a case by its name in failure messages instead of dumping its
// bytes.
void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << layout.name;
}

class LumettoBusLayouts : public HostedLumetto, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(LumettoBusLayouts, AcceptsOnlyMatchingMonoOrStereo)
{
    const auto& layout = GetParam();
    // Kept so a rejected layout can be shown to leave the instance's layout as it was.
    const auto before = plugin->instance().getBusesLayout();

    // setLayout must report exactly the expected verdict; after a refusal both sides must still
    // match the layout from before the request.
    ASSERT_EQ(plugin->setLayout(layout.input, layout.output), layout.accepted);

    const auto after = plugin->instance().getBusesLayout();
    EXPECT_EQ(after.getMainInputChannelSet(),
              layout.accepted ? layout.input : before.getMainInputChannelSet());
    EXPECT_EQ(after.getMainOutputChannelSet(),
              layout.accepted ? layout.output : before.getMainOutputChannelSet());
}

// The name generator turns each case's name into the test's suffix, so a failing layout shows up
// as, for example, Layouts/LumettoBusLayouts.AcceptsOnlyMatchingMonoOrStereo/QuadToQuad.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LumettoBusLayouts,
    ::testing::Values(
        LayoutCase{"MonoToMono", juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono(), true},
        LayoutCase{"StereoToStereo", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo(), true},
        LayoutCase{"MonoToStereo", juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), false},
        LayoutCase{"StereoToMono", juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), false},
        LayoutCase{"QuadToQuad", juce::AudioChannelSet::quadraphonic(), juce::AudioChannelSet::quadraphonic(),
                   false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });
} // namespace
} // namespace e2e
