/*
 * Runs the hosted plug-in with its Build stage at a heavy setting, at each sample rate the suite
 * is instantiated with. One test feeds ten seconds of full-scale noise and checks that the output
 * stays finite, bounded and audible. The other renders the same chord through two freshly loaded
 * instances, one with and one without the heavy settings, and requires their outputs to differ.
 */
#include "HostedLumetto.h"
#include "Signals.h"

#include <cmath>

namespace e2e
{
namespace
{
struct Peak
{
    float magnitude = 0.0f;
    bool allFinite = true;
};

Peak peakOf(const juce::AudioBuffer<float>& buffer)
{
    Peak peak;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float sample = buffer.getSample(channel, i);
            // Once a NaN or infinity is seen, the flag stays false for the rest of the buffer.
            peak.allFinite = peak.allFinite && std::isfinite(sample);
            peak.magnitude = std::max(peak.magnitude, std::abs(sample));
        }
    return peak;
}

double rmsDifference(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d = a.getSample(channel, i) - b.getSample(channel, i);
            sum += d * d;
        }
    // The mean of squared differences over every channel and sample of a; b must have at least as
    // many of each. If every sample differs by 0.1, the result is 0.1.
    return std::sqrt(sum / (a.getNumChannels() * a.getNumSamples()));
}

// The heaviest factory-like setting: Build fully on, Heavy drive, the peak filter with its
// harmonic resonators, a fast 1/16 pulse.
void setHeavyBuild(host::HostedPlugin& plugin)
{
    const std::pair<const char*, const char*> settings[]{
        {"build_enabled", "1"}, {"build_pct", "100"},   {"drive_pct", "100"}, {"drive_character", "2"},
        {"filter_type", "2"},   {"harmonic_mode", "1"}, {"rate_dial", "6"},   {"stereo_mode", "1"},
    };
    for (const auto& [id, value] : settings)
        ASSERT_TRUE(plugin.setParameter(id, value)) << id;
}
} // namespace

class LumettoBuildStage : public ::testing::TestWithParam<double>
{
};

TEST_P(LumettoBuildStage, StaysFiniteAndBoundedOnLongLoudNoise)
{
    const double rate = GetParam();
    auto [plugin, error] = host::HostedPlugin::load(juce::File(LUMETTO_BUNDLE_PATH), rate, blockSize);
    ASSERT_NE(plugin, nullptr) << error;
    setHeavyBuild(*plugin);
    plugin->prepare(rate, blockSize);

    constexpr int seconds = 10;
    // At 48000 Hz this is 480000 samples per channel at amplitude 1.0.
    const auto input = host::signals::noise(2, static_cast<int>(rate) * seconds, 1.0f);
    host::Transport playing;
    host::ScriptedPlayHead playHead(playing, rate);
    const auto output = plugin->render(input, playHead);

    const auto peak = peakOf(output);
    EXPECT_TRUE(peak.allFinite);
    // Automatic gain matches the driven level to the input, at most doubling it; resonances and
    // the tone shelf may add a few dB on top, never runaway.
    EXPECT_LT(peak.magnitude, 4.0f);
    // The lower bound catches a stage that silences the signal.
    EXPECT_GT(peak.magnitude, 0.05f);
}

TEST_P(LumettoBuildStage, ChangesTheSoundWhenSwitchedOn)
{
    const double rate = GetParam();
    const auto input = host::signals::chord(2, static_cast<int>(rate) * 2, rate);
    const auto renderWith = [&](bool build)
    {
        // A fresh instance per render, so the first render leaves no state in the second.
        auto [plugin, error] = host::HostedPlugin::load(juce::File(LUMETTO_BUNDLE_PATH), rate, blockSize);
        EXPECT_NE(plugin, nullptr) << error;
        // The dry render keeps the same pulse rate and stereo mode, so the two renders differ by
        // the Build, drive and filter settings alone.
        if (build)
            setHeavyBuild(*plugin);
        else
            EXPECT_TRUE(plugin->setParameter("rate_dial", "6") && plugin->setParameter("stereo_mode", "1"));
        plugin->prepare(rate, blockSize);
        host::Transport playing;
        host::ScriptedPlayHead playHead(playing, rate);
        return plugin->render(input, playHead);
    };
    const auto dryPulse = renderWith(false);
    const auto builtPulse = renderWith(true);
    EXPECT_GT(rmsDifference(dryPulse, builtPulse), 0.01);
}

// Names come out as At44100, At48000 and At96000.
INSTANTIATE_TEST_SUITE_P(SampleRates, LumettoBuildStage, ::testing::Values(44100.0, 48000.0, 96000.0),
                         [](const auto& testInfo)
                         { return "At" + std::to_string(static_cast<int>(testInfo.param)); });
} // namespace e2e
