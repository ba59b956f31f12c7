/*
 * End-to-end audio tests that host the plug-in through the HostedLumetto fixture's plugin, render
 * noise or DC through a scripted play head and check the output. Each test sets parameters first,
 * then calls prepare, then render. The dry-output and leaving-the-pulse tests compare output to
 * input bit for bit, from the first sample or from after the glide back to unity. The pulse tests
 * read the gain of a DC input at fixed points in each step across tempos, sample rates, block
 * sizes and meters. The run-while-stopped test checks that the gate still opens and closes with
 * the host stopped.
 */
#include "HostedLumetto.h"
#include "Signals.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace e2e
{
namespace
{
using Mode = host::Transport::Mode;

// The number of samples in one second at the fixture's sample rate.
constexpr int oneSecond = static_cast<int>(sampleRate);
// Leaving a pulse glides the gains back to unity over 1 ms; this is comfortably longer.
constexpr int glideSamples = 2048;

struct Difference
{
    int channel;
    int sample;
    float expected;
    float actual;
};

// The first sample from `from` on where the two differ in any bit.
std::optional<Difference> firstDifference(const juce::AudioBuffer<float>& expected,
                                          const juce::AudioBuffer<float>& actual, int from)
{
    // Scans channel by channel, so a difference in channel 0 is reported before an earlier one in
    // channel 1.
    for (int channel = 0; channel < expected.getNumChannels(); ++channel)
        for (int i = from; i < expected.getNumSamples(); ++i)
        {
            const auto e = expected.getSample(channel, i);
            const auto a = actual.getSample(channel, i);
            // memcmp compares bits, so -0.0 and 0.0 count as different and identical NaNs as
            // equal, unlike ==.
            if (std::memcmp(&e, &a, sizeof(float)) != 0)
                return Difference{channel, i, e, a};
        }
    return std::nullopt;
}

void expectBitExactFrom(const juce::AudioBuffer<float>& expected, const juce::AudioBuffer<float>& actual,
                        int from)
{
    // ASSERT returns at once on a size mismatch, before firstDifference could read past the end of
    // actual.
    ASSERT_EQ(actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ(actual.getNumSamples(), expected.getNumSamples());
    const auto difference = firstDifference(expected, actual, from);
    // Google Test evaluates the streamed message only when the check fails, so difference is
    // dereferenced only when it holds a value.
    EXPECT_FALSE(difference.has_value())
        << "channel " << difference->channel << ", sample " << difference->sample << ": "
        << difference->expected << " in, " << difference->actual << " out";
}

host::Transport transport(Mode mode, double startPpq = 0.0)
{
    host::Transport result;
    result.mode = mode;
    result.startPpq = startPpq;
    return result;
}

// Bypass and run while stopped are given as parameter text; compareFrom is the first sample that
// must match the input.
struct DryCase
{
    const char* name;
    int channels;
    Mode mode;
    const char* bypass;
    const char* runWhileStopped;
    int compareFrom;
};

// Makes Google Test print the case's name instead of its bytes.
void PrintTo(const DryCase& dry, std::ostream* out)
{
    *out << dry.name;
}

class LumettoDryOutput : public HostedLumetto, public ::testing::WithParamInterface<DryCase>
{
};

TEST_P(LumettoDryOutput, EqualsTheInputBitForBit)
{
    const auto& dry = GetParam();
    ASSERT_TRUE(plugin->setChannels(dry.channels));
    ASSERT_TRUE(plugin->setParameter("bypass", dry.bypass));
    ASSERT_TRUE(plugin->setParameter("run_while_stopped", dry.runWhileStopped));
    plugin->prepare(sampleRate, blockSize);

    const auto input = host::signals::noise(dry.channels, oneSecond);
    host::ScriptedPlayHead playHead(transport(dry.mode, 3.0), sampleRate);
    const auto output = plugin->render(input, playHead);

    expectBitExactFrom(input, output, dry.compareFrom);
}

// The bypassed cases must match from the first sample; the cases that are neither bypassed nor
// running may differ during the first glideSamples.
INSTANTIATE_TEST_SUITE_P(
    WhenBypassedOrNotRunning, LumettoDryOutput,
    ::testing::Values(DryCase{"BypassedWhilePlayingStereo", 2, Mode::playing, "1", "1", 0},
                      DryCase{"BypassedWhilePlayingMono", 1, Mode::playing, "1", "1", 0},
                      DryCase{"BypassedWhileRunningStopped", 2, Mode::stopped, "1", "1", 0},
                      DryCase{"StoppedWithoutRunWhileStoppedStereo", 2, Mode::stopped, "0", "0",
                              glideSamples},
                      DryCase{"StoppedWithoutRunWhileStoppedMono", 1, Mode::stopped, "0", "0", glideSamples},
                      DryCase{"NoTransportWithoutRunWhileStopped", 2, Mode::none, "0", "0", glideSamples}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

using LumettoLeavingThePulse = HostedLumetto;

// The second render goes on from the ppq where playing ended, with the plug-in's state carried
// over, so only the glide may differ.
TEST_F(LumettoLeavingThePulse, StoppingTheTransportGlidesBackToTheDryInput)
{
    ASSERT_TRUE(plugin->setParameter("run_while_stopped", "0"));
    plugin->prepare(sampleRate, blockSize);
    const auto input = host::signals::noise(2, oneSecond);

    host::ScriptedPlayHead playing(transport(Mode::playing, 0.0), sampleRate);
    plugin->render(input, playing);
    host::ScriptedPlayHead stopped(transport(Mode::stopped, playing.ppqPosition()), sampleRate);
    const auto output = plugin->render(input, stopped);

    expectBitExactFrom(input, output, glideSamples);
}

// The same play head serves both renders; only the bypass changes between them.
TEST_F(LumettoLeavingThePulse, BypassingWhilePlayingGlidesBackToTheDryInput)
{
    plugin->prepare(sampleRate, blockSize);
    const auto input = host::signals::noise(2, oneSecond);

    host::ScriptedPlayHead playHead(transport(Mode::playing, 0.0), sampleRate);
    plugin->render(input, playHead);
    ASSERT_TRUE(plugin->setParameter("bypass", "1"));
    const auto output = plugin->render(input, playHead);

    expectBitExactFrom(input, output, glideSamples);
}

// Where the default gate (Attack 5 ms, Release 40 ms, Length 65 %, Depth 100 %) must be in a
// step of `stepMs`: closed at the start, half open 2.5 ms in, open until the release, half
// closed 20 ms before the end of the open part, then closed until the next step.
struct GatePoint
{
    double msIntoStep;
    float gain;
    float tolerance;
};

// For 1/8 steps at 120 beats per minute, stepMs is 250 and openMs 162.5, giving points at 0, 2.5,
// 20, 120.5, 142.5, 165 and 249 ms.
std::vector<GatePoint> defaultGate(double stepMs)
{
    const auto openMs = stepMs * 0.65;
    return {
        {0.0, 0.0f, 0.02f},           {2.5, 0.5f, 0.06f},           {20.0, 1.0f, 0.01f},
        {openMs - 42.0, 1.0f, 0.02f}, {openMs - 20.0, 0.5f, 0.06f}, {openMs + 2.5, 0.0f, 0.01f},
        {stepMs - 1.0, 0.0f, 0.01f},
    };
}

// A grid setting and the host transport it plays under. The plug-in's defaults apply otherwise.
struct PulseCase
{
    const char* name;
    double bpm;
    double startPpq;
    const char* rateDial = "1/8";
    double quartersPerStep = 0.5;
    int numerator = 4;
    int denominator = 4;
    double rate = sampleRate;
    int block = blockSize;
};

void PrintTo(const PulseCase& pulse, std::ostream* out)
{
    *out << pulse.name;
}

bool passesThrough(const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output)
{
    return !firstDifference(input, output, 0).has_value();
}

class LumettoPulse : public HostedLumetto, public ::testing::WithParamInterface<PulseCase>
{
};

// A DC input of 1.0 makes the output the gain itself.
TEST_P(LumettoPulse, GatesADcInputInTimeWithThePlayingHost)
{
    const auto& pulse = GetParam();
    ASSERT_TRUE(plugin->setParameter("rate_dial", pulse.rateDial));
    plugin->prepare(pulse.rate, pulse.block);

    // For example, half a quarter at 120 beats per minute gives 250 ms; the render lasts at least
    // two seconds and at least four steps.
    const auto stepMs = pulse.quartersPerStep * 60000.0 / pulse.bpm;
    const auto renderMs = std::max(2000.0, 4.0 * stepMs);
    const auto input = host::signals::dc(2, static_cast<int>(renderMs * pulse.rate / 1000.0));
    auto script = transport(Mode::playing, pulse.startPpq);
    script.bpm = pulse.bpm;
    script.numerator = pulse.numerator;
    script.denominator = pulse.denominator;
    host::ScriptedPlayHead playHead(script, pulse.rate);

    const auto output = plugin->render(input, playHead);

    // Catches an unchanged pass-through, whose output would otherwise fail every gate point below.
    ASSERT_FALSE(passesThrough(input, output)) << "the engine passed the audio through unchanged";

    // From ppq 8.25 with half-quarter steps, 16.5 steps have passed, so the next step starts 0.5 ×
    // 250 = 125 ms into the render.
    const auto stepsBeforeStart = pulse.startPpq / pulse.quartersPerStep;
    const auto firstStepStartMs = (std::ceil(stepsBeforeStart) - stepsBeforeStart) * stepMs;
    // Starts at step 1, leaving out the first whole step, and stops while a further whole step
    // still fits in the render.
    for (int step = 1; firstStepStartMs + (step + 1) * stepMs < renderMs; ++step)
        for (const auto& point : defaultGate(stepMs))
        {
            const auto ms = firstStepStartMs + step * stepMs + point.msIntoStep;
            // Rounds to the nearest sample, because a step need not begin on a whole sample.
            const auto sample = static_cast<int>(std::lround(ms * pulse.rate / 1000.0));
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_NEAR(output.getSample(channel, sample), point.gain, point.tolerance)
                    << "step " << step << ", " << point.msIntoStep << " ms in, channel " << channel;
        }
}

// One bar of 7/8 is three and a half quarters long.
INSTANTIATE_TEST_SUITE_P(
    WithTheDefaultGate, LumettoPulse,
    ::testing::Values(PulseCase{"EighthsAt120BpmFromTheStart", 120.0, 0.0},
                      PulseCase{"EighthsAt120BpmFromTheMiddleOfAStep", 120.0, 8.25},
                      PulseCase{"EighthsAt90Bpm", 90.0, 0.0},
                      PulseCase{"EighthsIn97SampleBlocks", 120.0, 0.0, "1/8", 0.5, 4, 4, sampleRate, 97},
                      PulseCase{"EighthsAt44100Hz", 120.0, 0.0, "1/8", 0.5, 4, 4, 44100.0},
                      PulseCase{"QuartersAt120Bpm", 120.0, 0.0, "1/4", 1.0},
                      PulseCase{"OneBarOf7Over8", 120.0, 0.0, "1 bar", 3.5, 7, 8}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

using LumettoRunWhileStopped = HostedLumetto;

// Run while stopped is left at the plug-in's default here. After the glide, the left channel must
// both close below 0.01 and open above 0.99.
TEST_F(LumettoRunWhileStopped, KeepsPulsingWhenTheHostStops)
{
    plugin->prepare(sampleRate, blockSize);
    const auto input = host::signals::dc(2, oneSecond);
    host::ScriptedPlayHead playHead(transport(Mode::stopped, 4.0), sampleRate);

    const auto output = plugin->render(input, playHead);

    ASSERT_FALSE(passesThrough(input, output)) << "the engine passed the audio through unchanged";
    const auto* left = output.getReadPointer(0);
    const auto quietest = *std::min_element(left + glideSamples, left + output.getNumSamples());
    const auto loudest = *std::max_element(left + glideSamples, left + output.getNumSamples());
    EXPECT_LT(quietest, 0.01f);
    EXPECT_GT(loudest, 0.99f);
}
} // namespace
} // namespace e2e
