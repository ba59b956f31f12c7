// NaN, infinities and absurd samples from the host, as a broken plug-in before this one or a
// damaged file would pass them: with Build on, the output must be finite again from the block
// after the burst, and soon sound as if the burst had never been.

#include "HostState.h"
#include "HostedLumetto.h"
#include "Signals.h"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace e2e
{
namespace
{
constexpr int burstStart = 1000;
constexpr int burstLength = 10;
// The first sample of the block after the one that holds the burst's last sample.
constexpr int nextBlockStart = (burstStart + burstLength + blockSize - 1) / blockSize * blockSize;

struct BadValue
{
    const char* name;
    float value;
};

void PrintTo(const BadValue& bad, std::ostream* out)
{
    *out << bad.name;
}

const BadValue badValues[]{
    {"NaN", std::numeric_limits<float>::quiet_NaN()},
    {"PlusInfinity", std::numeric_limits<float>::infinity()},
    {"MinusInfinity", -std::numeric_limits<float>::infinity()},
    {"Huge", 1e30f},
};

// The older sound is chosen by the state document, not by a parameter.
void useLegacySound(host::HostedPlugin& plugin)
{
    const auto document = host::stripJuceTrailer(plugin.getComponentState());
    ASSERT_TRUE(document.has_value());
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(document->getData(), static_cast<int>(document->getSize()));
    ASSERT_NE(xml, nullptr);
    xml->setAttribute("soundRevision", "0");
    juce::MemoryBlock legacy;
    juce::AudioProcessor::copyXmlToBinary(*xml, legacy);
    plugin.loadStateOrPreset(legacy);
}

juce::AudioBuffer<float> renderWithBuild(double rate, bool currentSound, const char* character,
                                         const juce::AudioBuffer<float>& input)
{
    auto [plugin, error] = host::HostedPlugin::load(juce::File(LUMETTO_BUNDLE_PATH), rate, blockSize);
    EXPECT_NE(plugin, nullptr) << error;
    if (plugin == nullptr)
        return {};
    if (!currentSound)
        useLegacySound(*plugin);
    EXPECT_TRUE(plugin->setParameter("build_enabled", "1"));
    EXPECT_TRUE(plugin->setParameter("drive_character", character));
    plugin->prepare(rate, blockSize);
    host::Transport playing;
    host::ScriptedPlayHead playHead(playing, rate);
    return plugin->render(input, playHead);
}

float largestDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from)
{
    float largest = 0.0f;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = from; i < a.getNumSamples(); ++i)
            largest = std::max(largest, std::abs(a.getSample(channel, i) - b.getSample(channel, i)));
    return largest;
}

using BurstCase = std::tuple<BadValue, bool, double, const char*>; // value, current sound, rate, character

class LumettoBadInput : public ::testing::TestWithParam<BurstCase>
{
};

TEST_P(LumettoBadInput, OutputIsFiniteFromTheNextBlockAndSoonAsIfNothingHappened)
{
    const auto& [bad, currentSound, rate, character] = GetParam();
    const auto clean = host::signals::noise(2, static_cast<int>(rate));
    auto damaged = clean;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = burstStart; i < burstStart + burstLength; ++i)
            damaged.setSample(channel, i, bad.value);

    const auto expected = renderWithBuild(rate, currentSound, character, clean);
    const auto actual = renderWithBuild(rate, currentSound, character, damaged);
    ASSERT_EQ(actual.getNumSamples(), clean.getNumSamples());

    for (int channel = 0; channel < 2; ++channel)
        for (int i = nextBlockStart; i < actual.getNumSamples(); ++i)
        {
            const auto sample = actual.getSample(channel, i);
            ASSERT_TRUE(std::isfinite(sample)) << "channel " << channel << ", sample " << i;
            // The noise stays within 0.25; Build may add a few dB, never a leftover of the burst.
            ASSERT_LT(std::abs(sample), 4.0f) << "channel " << channel << ", sample " << i;
        }
    EXPECT_LT(largestDifference(actual, expected, actual.getNumSamples() / 2), 1e-5f);
}

std::string burstName(const ::testing::TestParamInfo<BurstCase>& info)
{
    const auto& [bad, currentSound, rate, character] = info.param;
    return std::string(bad.name) + (currentSound ? "Current" : "Legacy") +
           std::to_string(static_cast<int>(rate)) + character;
}

INSTANTIATE_TEST_SUITE_P(WithBuildOn, LumettoBadInput,
                         ::testing::Combine(::testing::ValuesIn(badValues), ::testing::Bool(),
                                            ::testing::Values(48000.0, 44100.0),
                                            ::testing::Values("Warm", "Heavy")),
                         burstName);
} // namespace
} // namespace e2e
