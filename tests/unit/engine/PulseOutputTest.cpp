/*
 * Runs the engine through EngineRig on a constant 1.0 input, so each output sample is an applied
 * gain, and compares it with gains worked out here from gateShape and defaultGate. The expected
 * curves assume 250 ms steps of half a quarter note at 120 bpm. Most checks skip settleSamples
 * first, so smoothed settings and slewed gains have arrived. The tests cover depth and trim,
 * stereo phase, both sound revisions' pan laws, the one-bar cap on long steps, mono, the glide to
 * unity and bit-exact pass-through when dry, and the clock running on through bypass. They also
 * cover the first sample after prepare and prepare discarding earlier state.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

namespace
{
using std::numbers::pi;
constexpr double sqrt2 = 1.4142135623730951;
constexpr int settleSamples = 24000; // half a second: every one-pole and slew has arrived

double decibelsToFactor(double db)
{
    // The Output trim as a factor: -6 dB gives about 0.501, and +6 dB about 1.995.
    return std::pow(10.0, db / 20.0);
}

TEST(PulseOutput, IsTheDepthScaledGateTimesTheTrim)
{
    struct
    {
        double depthPct, attackMs, releaseMs, lengthPct, outputDb;
    } const cases[] = {
        {60.0, 20.0, 80.0, 40.0, -6.0},
        {100.0, 250.0, 500.0, 100.0, 0.0}, // ramps shortened to fit the step
        {0.0, 5.0, 40.0, 65.0, 4.5},       // no pulse, only the trim
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.depthPct = c.depthPct;
        rig.settings.attackMs = c.attackMs;
        rig.settings.releaseMs = c.releaseMs;
        rig.settings.lengthPct = c.lengthPct;
        rig.settings.outputDb = c.outputDb;
        // samplesFor(2.0) is 48000 samples at 120 bpm, so four steps are compared after the 24000
        // settle samples.
        const auto trace = rig.play(0.0, settleSamples + EngineRig::samplesFor(2.0));

        const double depth = c.depthPct * 0.01;
        const double trim = decibelsToFactor(c.outputDb);
        const auto expected = [&](double q)
        {
            const double phase = q / 0.5 - std::floor(q / 0.5);
            const double gate = gateShape(phase, 250.0, c.attackMs, c.releaseMs, c.lengthPct);
            // Depth lowers only the closed part: at depth 60 % with the gate shut the level is
            // 0.4, then times the trim.
            return trim * (1.0 - (1.0 - gate) * depth);
        };
        EXPECT_LT(worstDeviation(trace.left, trace.position, expected, settleSamples), gainTolerance)
            << c.depthPct << " " << c.outputDb;
        EXPECT_LT(worstDeviation(trace.right, trace.position, expected, settleSamples), gainTolerance);
    }
}

TEST(PulseOutput, StereoPhaseShiftsTheSecondChannelsPulseWithinTheStep)
{
    for (const double degrees : {180.0, 90.0, 45.0})
    {
        EngineRig rig;
        rig.settings.stereoPhase = degrees;
        const auto trace = rig.play(0.0, settleSamples + EngineRig::samplesFor(2.0));
        // At 90 degrees the offset is 0.25 step, so the right channel shows the left's gate 62.5
        // ms further on.
        const double offset = degrees / 360.0;
        EXPECT_LT(worstDeviation(
                      trace.left, trace.position, [](double q) { return defaultGate(q / 0.5, 250.0); },
                      settleSamples),
                  gainTolerance);
        EXPECT_LT(worstDeviation(
                      trace.right, trace.position,
                      [&](double q) { return defaultGate(q / 0.5 + offset, 250.0); }, settleSamples),
                  gainTolerance)
            << degrees;
    }
}

// The pan law of each sound revision, with and without independent pan, at stereo phase 180.
struct PanCase
{
    const char* what;
    bool currentRevision;
    bool independentPan;
    double depthPct;
    bool freeRate; // at 4 Hz, the same steps as eighths at 120; the swing must still take two
};

TEST(PulseOutput, PanSwingsOnceEveryTwoSteps)
{
    const PanCase cases[] = {
        {"current", true, false, 100.0, false},
        {"current, Depth scales the width", true, false, 40.0, false},
        {"current, independent pan keeps its width", true, true, 40.0, false},
        {"legacy, independent pan", false, true, 40.0, false},
        {"legacy follows the gates", false, false, 100.0, false},
        {"current, free rate", true, false, 100.0, true},
        {"legacy, independent pan, free rate", false, true, 40.0, true},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.soundRevision = c.currentRevision;
        rig.settings.independentPan = c.independentPan;
        rig.settings.depthPct = c.depthPct;
        rig.settings.stereoMode = 1;
        rig.settings.stereoPhase = 180.0;
        rig.settings.lengthPct = 100.0;
        // At 4 Hz the free rate also gives 250 ms steps, so one expected curve serves both rate
        // modes.
        rig.settings.rateModeHz = c.freeRate;
        rig.settings.rateHz = 4.0;
        const auto trace = rig.play(0.0, settleSamples + EngineRig::samplesFor(2.0));

        const double d = c.depthPct * 0.01;
        const auto gains = [&](double q)
        {
            const double x = q / 0.5;
            const double gateA = gateShape(x - std::floor(x), 250.0, 5.0, 40.0, 100.0);
            const double shifted = x + 0.5;
            const double gateB = gateShape(shifted - std::floor(shifted), 250.0, 5.0, 40.0, 100.0);
            const double levelA = 1.0 - (1.0 - gateA) * d;
            // cos(pi x) is +1 (right) at an even step's start, -1 at an odd one's, and 0 mid-step;
            // the current sound without independent pan scales it by depth.
            double pan = std::cos(pi * x) * (c.currentRevision && !c.independentPan ? d : 1.0);
            double scale = levelA;
            if (!c.currentRevision && !c.independentPan)
            {
                // Legacy pan without independent pan is the difference of the two gates times
                // depth, with the level held at 1.
                pan = (gateB - gateA) * d;
                scale = 1.0;
            }
            // Constant power with unity at the centre: pan 0 gives 1 on both sides; pan 1 gives 0
            // left and sqrt 2 right.
            return std::pair{scale * std::sqrt(std::max(1.0 - pan, 0.0)),
                             scale * std::sqrt(std::max(1.0 + pan, 0.0))};
        };
        EXPECT_LT(worstDeviation(
                      trace.left, trace.position, [&](double q) { return gains(q).first; }, settleSamples),
                  gainTolerance)
            << c.what;
        EXPECT_LT(worstDeviation(
                      trace.right, trace.position, [&](double q) { return gains(q).second; }, settleSamples),
                  gainTolerance)
            << c.what;
    }
}

TEST(PulseOutput, PanAtTheStartMiddleAndOddStep)
{
    EngineRig rig;
    rig.settings.stereoMode = 1;
    rig.settings.stereoPhase = 180.0;
    rig.settings.lengthPct = 100.0;
    const auto trace = rig.play(0.0, settleSamples + EngineRig::samplesFor(2.0));
    // Quarter notes to a sample index, since the trace starts at position 0: 2.25 quarters is
    // sample 54000.
    const auto at = [&](double q) { return static_cast<std::size_t>(EngineRig::samplesFor(q)); };

    // Middle of a step: centred, both channels at the level.
    EXPECT_NEAR(trace.left[at(2.25)], 1.0, gainTolerance);
    EXPECT_NEAR(trace.right[at(2.25)], 1.0, gainTolerance);
    // 12.5 ms into an even step (the gate is open): nearly all right, up to sqrt 2.
    const double nearStart = std::cos(pi * 0.05);
    EXPECT_NEAR(trace.left[at(2.025)], std::sqrt(1.0 - nearStart), gainTolerance);
    EXPECT_NEAR(trace.right[at(2.025)], std::sqrt(1.0 + nearStart), gainTolerance);
    EXPECT_GT(trace.right[at(2.025)], 0.99 * sqrt2);
    // The same point of the next (odd) step: swapped.
    EXPECT_NEAR(trace.left[at(2.525)], std::sqrt(1.0 + nearStart), gainTolerance);
    EXPECT_NEAR(trace.right[at(2.525)], std::sqrt(1.0 - nearStart), gainTolerance);
}

TEST(PulseOutput, AStepLongerThanABarOpensForOneBarAtMost)
{
    struct
    {
        const char* what;
        bool currentRevision;
        bool hz;
        double lengthUsed;
    } const cases[] = {
        {"4 bars: 25 % of 8 s is one bar", true, false, 25.0},
        {"free rate of the same step: no cap", true, true, 65.0},
        {"legacy: no cap", false, false, 65.0},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.soundRevision = c.currentRevision;
        // extraRate 1 asks for four bars, 16 quarters in 4/4, or 8 s at 120 bpm; 0.125 Hz gives
        // the same 8 s step at the free rate.
        rig.settings.extraRate = 1;
        rig.settings.rateModeHz = c.hz;
        rig.settings.rateHz = 0.125;
        const auto trace = rig.play(0.0, EngineRig::samplesFor(16.0), 512);
        // One bar is 2000 of the step's 8000 ms, so the cap leaves 25 % where 65 % was set.
        const auto expected = [&](double q) { return defaultGate(q / 16.0, 8000.0, c.lengthUsed); };
        EXPECT_LT(worstDeviation(trace.left, trace.position, expected), gainTolerance) << c.what;
    }
}

TEST(PulseOutput, MonoGetsTheFirstChannelsLevelOnly)
{
    for (const int stereoMode : {0, 1})
    {
        // The engine is given one channel, so pan mode 1 at 180 degrees must not alter the left
        // gate.
        EngineRig rig(1);
        rig.settings.stereoMode = stereoMode;
        rig.settings.stereoPhase = 180.0;
        const auto trace = rig.play(0.0, settleSamples + EngineRig::samplesFor(2.0));
        EXPECT_LT(worstDeviation(
                      trace.left, trace.position, [](double q) { return defaultGate(q / 0.5, 250.0); },
                      settleSamples),
                  gainTolerance)
            << stereoMode;
    }
}

// Pulsing hard with Build on, then bypass or a stopped host.
struct DryCase
{
    const char* what;
    bool bypass;
    bool hostStops;
};

const DryCase dryCases[] = {
    {"bypass", true, false},
    {"host stops", false, true},
};

EngineRig pulsingHard(int numChannels = 2)
{
    EngineRig rig(numChannels);
    rig.settings.stereoMode = 1;
    rig.settings.stereoPhase = 180.0;
    rig.settings.outputDb = 6.0;
    rig.settings.lengthPct = 100.0;
    return rig;
}

void goDry(EngineRig& rig, const DryCase& c)
{
    rig.bypass = c.bypass;
    // Stopping clears only isPlaying; the host position stays valid unless the caller also clears
    // ppqValid.
    if (c.hostStops)
        rig.transport.isPlaying = false;
}

TEST(PulseOutput, BypassAndStopGlideTheGainsToUnity)
{
    for (const auto& c : dryCases)
    {
        auto rig = pulsingHard();
        // Stop right after an even step starts, where the right gain is near its largest.
        rig.play(0.0, EngineRig::samplesFor(12.02));
        goDry(rig, c);
        const auto trace = c.hostStops ? rig.stop(12.02, true, 0.0, 480) : rig.play(12.02, 480);

        // Full range in 1 ms at 48 kHz is 1/48 per sample; the 1e-6 allows for float rounding.
        const double maxStep = 1.0 / 48.0 + 1e-6;
        // The right gain just before going dry: trim times sqrt(1 + cos(0.04 pi)), the pan 0.04
        // step in.
        float previous = static_cast<float>(decibelsToFactor(6.0) * std::sqrt(1.0 + std::cos(pi * 0.04)));
        for (std::size_t i = 0; i < trace.size(); ++i)
        {
            EXPECT_LE(std::abs(trace.right[i] - previous), maxStep) << c.what << " " << i;
            previous = trace.right[i];
        }
        // Largest gain 1.995 x 1.414: at 1/48 per sample it arrives within 88 samples.
        for (std::size_t i = 88; i < trace.size(); ++i)
        {
            ASSERT_EQ(trace.left[i], 1.0f) << c.what << " " << i;
            ASSERT_EQ(trace.right[i], 1.0f) << c.what << " " << i;
        }
    }
}

TEST(PulseOutput, BypassAndStopThenPassTheInputBitForBit)
{
    for (const auto& c : dryCases)
    {
        for (const auto [numChannels, currentRevision] :
             {std::pair{1, true}, {2, true}, {1, false}, {2, false}})
        {
            auto rig = pulsingHard(numChannels);
            rig.settings.soundRevision = currentRevision;
            rig.settings.buildEnabled = true;
            rig.settings.buildPct = 80.0;
            rig.settings.drivePct = 70.0;
            // 12000 samples is one 250 ms step with Build and drive running.
            rig.play(0.0, 12000);
            goDry(rig, c);
            if (c.hostStops)
                rig.transport.ppqValid = false;

            // Build fades out within 10 ms; from then on every sample is the input's.
            const int blockSize = 128;
            std::vector<float> left(blockSize), right(blockSize);
            for (int block = 0; block < 40; ++block)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const int n = block * blockSize + i;
                    // Input a gain or crossfade would change: a sine, values near zero, and -0.0
                    // on every seventh right sample, whose sign bit memcmp sees.
                    left[static_cast<std::size_t>(i)] = static_cast<float>(0.8 * std::sin(0.031 * n));
                    right[static_cast<std::size_t>(i)] =
                        (n % 7 == 0) ? -0.0f : static_cast<float>(1e-3 * std::cos(0.2 * n));
                }
                const std::vector<float> leftIn = left, rightIn = right;
                float* channels[] = {left.data(), right.data()};
                rig.engine.process(channels, numChannels, blockSize, rig.settings, rig.transport, rig.bypass);
                // Blocks 0 to 3, 512 samples, cover the 10 ms Build fade and the gain glide; from
                // block 4 on, output must equal input.
                if (block * blockSize < 480)
                    continue;
                EXPECT_EQ(std::memcmp(left.data(), leftIn.data(), sizeof(float) * blockSize), 0)
                    << c.what << block << " current " << currentRevision;
                // In mono the right buffer is not given to the engine, so it is not compared.
                if (numChannels == 2)
                {
                    EXPECT_EQ(std::memcmp(right.data(), rightIn.data(), sizeof(float) * blockSize), 0)
                        << c.what << block << " current " << currentRevision;
                }
            }
        }
    }
}

// While bypassed the clock runs on, so that the pulse returns where it would have been.
TEST(PulseOutput, TheClockRunsOnWhileBypassed)
{
    struct
    {
        const char* what;
        bool freeRate;
    } const cases[] = {{"free rate", true}, {"own clock while the host is stopped", false}};
    for (const auto& c : cases)
    {
        EngineRig steady;
        EngineRig bypassed;
        // Both rigs get the same settings and report the same stopped host at quarter 5.0; only
        // one is ever bypassed.
        for (EngineRig* rig : {&steady, &bypassed})
        {
            rig->settings.rateModeHz = c.freeRate;
            rig->settings.rateHz = 3.0;
            rig->settings.runWhileStopped = true;
            rig->settings.stereoPhase = 90.0;
            rig->transport.ppqValid = true;
            rig->transport.ppqPosition = 5.0;
        }
        constexpr int blockSize = 256;
        constexpr int bypassFrom = 10;
        constexpr int bypassUntil = 60; // 0.27 s, not a whole number of steps
        for (int block = 0; block < 80; ++block)
        {
            bypassed.bypass = block >= bypassFrom && block < bypassUntil;
            const auto expected = steady.renderBlock(blockSize);
            const auto afterBypass = bypassed.renderBlock(blockSize);
            // The applied gains need up to a millisecond to meet the pulse again.
            if (block <= bypassUntil)
                continue;
            EXPECT_EQ(afterBypass.left, expected.left) << c.what << " block " << block;
            EXPECT_EQ(afterBypass.right, expected.right) << c.what << " block " << block;
        }
    }
}

TEST(PulseOutput, FirstSampleAfterPrepareUsesTheSelectedWeightsInTheCurrentSound)
{
    for (const bool currentRevision : {true, false})
    {
        EngineRig rig;
        rig.settings.soundRevision = currentRevision;
        rig.settings.driveModel = true;
        rig.settings.buildEnabled = true;
        rig.settings.buildPct = 100.0;
        rig.settings.drivePct = 35.0;
        rig.settings.driveCharacter = 0; // Warm, default Heavy
        rig.settings.filterType = 1;     // High-pass, default Low-pass
        rig.transport.isPlaying = true;
        rig.transport.ppqValid = true;

        const double x = 0.5;
        float samples[] = {static_cast<float>(x), static_cast<float>(x)};
        float* channels[] = {&samples[0], &samples[1]};
        rig.engine.process(channels, 2, 1, rig.settings, rig.transport, false);

        // After one 10 ms slew step from the defaults.
        const double step = 1.0 / 480.0;
        const double mix = step;
        const double build = step;
        const double drive = build * (35.0 * 0.01) * build;
        // The current sound starts straight on Warm and High-pass; the legacy one moves one slew
        // step away from Heavy and Low-pass.
        const std::array<double, 3> characters =
            currentRevision ? std::array{1.0, 0.0, 0.0} : std::array{step, 0.0, 1.0 - step};
        const std::array<double, 3> filters =
            currentRevision ? std::array{0.0, 1.0, 0.0} : std::array{1.0 - step, step, 0.0};

        const std::array<double, 2> dry{x, x};
        std::array<double, 2> wet = dry;
        if (currentRevision)
        {
            BuildStage reference;
            reference.prepare(EngineRig::sampleRate);
            reference.process(dry, wet, 2, characters, filters, false, build, drive);
        }
        else
        {
            LegacyBuild reference;
            reference.prepare(EngineRig::sampleRate);
            // Control values first, then each channel, the order ReferenceEngine uses on every
            // sample.
            reference.runControlBlock(mix, build, drive, characters, filters, true);
            for (int c = 0; c < 2; ++c)
                wet[static_cast<std::size_t>(c)] =
                    reference.processChannel(c, x, mix, characters, filters, true);
        }
        // The gate is closed at the step start: the gains take their first 1 ms slew step down.
        const double gain = 1.0 - 1.0 / (EngineRig::sampleRate * 0.001);
        for (int c = 0; c < 2; ++c)
        {
            // Build is crossfaded in by its mix, then the gain applied; the float comparison is
            // exact.
            const double expected = (x + (wet[static_cast<std::size_t>(c)] - x) * mix) * gain;
            EXPECT_EQ(samples[c], static_cast<float>(expected)) << currentRevision << " channel " << c;
        }
    }
}
} // namespace

namespace
{
TEST(PulseOutput, PrepareForgetsEverythingThatCameBefore)
{
    for (const bool currentRevision : {true, false})
    {
        // One engine with a history: pan, Build with the Heavy drive, a free rate, Run while stopped.
        EngineRig used;
        used.settings.soundRevision = currentRevision;
        used.settings.stereoMode = 1;
        used.settings.stereoPhase = 120.0;
        used.settings.buildEnabled = true;
        used.settings.buildPct = 90.0;
        used.settings.driveModel = true;
        used.settings.runWhileStopped = true;
        used.play(7.3, 9000);
        used.settings.rateModeHz = true;
        // Stopping at host position 3.0 with Run while stopped and a free rate leaves further
        // clock state before prepare.
        used.stop(3.0, true, 0.0, 9000);
        used.engine.prepare(EngineRig::sampleRate);

        EngineRig fresh;
        for (EngineRig* rig : {&used, &fresh})
        {
            // Both rigs start from default settings, so any difference can only come from engine
            // state kept across prepare.
            rig->settings = EngineSettings{};
            rig->settings.soundRevision = currentRevision;
            rig->settings.buildEnabled = true;
            rig->settings.buildPct = 60.0;
            rig->settings.stereoPhase = 45.0;
            rig->settings.rateModeHz = true; // entering Hz mode reads the clock's state
            rig->settings.rateHz = 3.0;
        }
        const auto afterPrepare = used.play(2.0, 12000);
        const auto fromNew = fresh.play(2.0, 12000);
        // Exact equality over 12000 samples: no smoothed value, phase or filter state may survive
        // prepare.
        EXPECT_EQ(afterPrepare.left, fromNew.left) << currentRevision;
        EXPECT_EQ(afterPrepare.right, fromNew.right) << currentRevision;
    }
}
} // namespace
