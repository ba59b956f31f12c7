/*
 * Checks the engine's rhythmic clock by comparing rendered gain with expected gate curves. Each
 * test sets up an EngineRig's settings and transport, then renders a trace with play, stop or
 * renderBlock. It evaluates defaultGate or gateShape at each sample's step position and requires
 * worstDeviation to stay below gainTolerance. The rig keeps engine state, settings and transport
 * between calls, so the order of play and stop calls scripts a host session of playing, stopping,
 * looping and jumping. Cases cover host-synced steps, the own clock while stopped, snap, Hz mode
 * with glide, clamping, legacy timing, metres and unusable tempos.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace
{
// At 120 bpm a beat is 500 ms, so an eighth, half a beat, lasts 250 ms.
constexpr double eighthMs = 250.0; // at 120 beats per minute
constexpr int eighthIndex = 1;

// In the rate table below, every non-zero extraRate is paired with rateIndex 1, so this sets both
// and callers only name the extra rate.
void selectExtraRate(EngineSettings& settings, int extraRate)
{
    settings.extraRate = extraRate;
    settings.rateIndex = 1;
}

TEST(ClockGrid, HostPlayingFromZeroGivesEighthSteps)
{
    EngineRig rig;
    const auto trace = rig.play(0.0, EngineRig::samplesFor(3.0));

    // The step count is q / 0.5; for example, position 1.25 is step 2.5, half-way through the
    // third eighth.
    const auto eighths = [](double q) { return defaultGate(q / 0.5, eighthMs); };
    EXPECT_LT(worstDeviation(trace.left, trace.position, eighths), gainTolerance);
    EXPECT_LT(worstDeviation(trace.right, trace.position, eighths), gainTolerance);

    // Phase 0 (closed) exactly at 0.5 and 1.0; fully open 5 ms into each step.
    for (const double q : {0.5, 1.0, 2.5})
    {
        // samplesFor converts quarters to samples. The 240 samples below are the 5 ms of the
        // comment above, at 48 samples per millisecond.
        const auto i = static_cast<std::size_t>(EngineRig::samplesFor(q));
        EXPECT_NEAR(trace.left[i], 0.0, gainTolerance) << q;
        EXPECT_NEAR(trace.left[i + 240], 1.0, gainTolerance) << q;
    }
}

struct StoppedCase
{
    const char* what;
    bool playFirst;      // host played from 16 to 17.3 before stopping
    double hostPosition; // what the stopped host reports
    bool positionValid;
    double clockStart; // where the engine's own clock should begin
};

TEST(ClockGrid, RunWhileStoppedStartsTheOwnClockWhereTheMusicWas)
{
    // In the first case the clock starts at 17.3 although the host reports 16, because the own
    // clock continues from where playing ended. With no valid host position it starts at 0.
    const StoppedCase cases[] = {
        {"after playing to 17.3", true, 16.0, true, 17.3},
        {"fresh, host position valid", false, 5.25, true, 5.25},
        {"fresh, no host position", false, 5.25, false, 0.0},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.runWhileStopped = true;
        if (c.playFirst)
            rig.play(16.0, EngineRig::samplesFor(1.3), 48);

        // The own clock runs at the tempo of the transport record.
        rig.transport.bpm = 90.0;
        // An eighth at 90 bpm lasts 0.5 × 60000 / 90 ≈ 333.3 ms.
        const double stepMs = 0.5 * 60000.0 / 90.0;
        // The expected start goes to stop, and the eighths are checked against the positions it
        // returns, so a clock that begins elsewhere shows up as a phase error.
        const auto trace = rig.stop(c.hostPosition, c.positionValid, c.clockStart, 48000);
        const auto eighths = [&](double q) { return defaultGate(q / 0.5, stepMs); };
        EXPECT_LT(worstDeviation(trace.left, trace.position, eighths), gainTolerance) << c.what;
    }
}

TEST(ClockGrid, WithoutRunWhileStoppedAStoppedHostLeavesTheSignalDry)
{
    EngineRig rig;
    rig.play(16.0, 4800);
    const auto trace = rig.stop(16.0, true, 0.0, 4800);
    // The expected gain is 1 throughout, to within 1e-12, which is far tighter than gainTolerance:
    // the stopped signal must pass untouched.
    EXPECT_LT(worstDeviation(trace.left, trace.position, [](double) { return 1.0; }), 1e-12);
}

TEST(ClockGrid, PlayingAgainAfterTheOwnClockReanchorsOnTheHost)
{
    EngineRig rig;
    rig.settings.runWhileStopped = true;
    selectExtraRate(rig.settings, 2); // 2 bars: the grid starts where the clock (re)starts
    rig.play(16.0, EngineRig::samplesFor(1.3), 48);
    // The own clock runs on from 17.3 while the host reports 16. When the host plays from 16
    // again, the two-bar grid must restart at 16 rather than continue the own clock's grid.
    const auto stopped = rig.stop(16.0, true, 17.3, 24000, 48);
    const auto replay = rig.play(16.0, EngineRig::samplesFor(8.0), 48);

    // Two bars of 4/4 are 8 quarters, or 4000 ms at 120 bpm; 50 % keeps the open part to one bar.
    const auto twoBarsFrom = [](double anchor)
    { return [anchor](double q) { return defaultGate((q - anchor) / 8.0, 4000.0, 50.0); }; };
    EXPECT_LT(worstDeviation(stopped.left, stopped.position, twoBarsFrom(17.3)), gainTolerance);
    EXPECT_LT(worstDeviation(replay.left, replay.position, twoBarsFrom(16.0)), gainTolerance);
}

struct JumpCase
{
    const char* what;
    int extraRate;
    double continueFrom; // where the host goes after playing from 30 to 32
    double anchorAfter;
};

TEST(ClockGrid, AJumpOfTheHostRestartsTheGrid)
{
    // This is one sample's advance at 120 bpm, so the third case resumes just one sample ahead of
    // 32, where the first play ended.
    const double oneSample = EngineRig::advancePerSample(120.0);
    const JumpCase cases[] = {
        {"loop to 0.25, eighths stay on the host's grid", 0, 0.25, 0.0},
        {"loop to 0.25, two-bar steps start there", 2, 0.25, 0.25},
        {"a wobble of one sample is no jump", 2, 32.0 + oneSample, 30.0},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        selectExtraRate(rig.settings, c.extraRate);
        // Two-bar steps are 8 quarters long and open for 50 %, while eighths keep 65 %; the step
        // in milliseconds is the length in quarters × 500 at 120 bpm.
        const double stepQ = c.extraRate == 2 ? 8.0 : 0.5;
        const double stepMs = stepQ * 500.0;
        const double lengthPct = c.extraRate == 2 ? 50.0 : 65.0;
        rig.play(30.0, EngineRig::samplesFor(2.0));
        // Eighths stay aligned to multiples of 0.5 from 0 even after a loop, whereas a two-bar
        // grid re-anchors at the new position unless the move is within a sample.
        const auto after = rig.play(c.continueFrom, EngineRig::samplesFor(2.0));
        const auto expected = [&](double q)
        { return defaultGate((q - c.anchorAfter) / stepQ, stepMs, lengthPct); };
        EXPECT_LT(worstDeviation(after.left, after.position, expected), gainTolerance) << c.what;
    }
}

TEST(ClockGrid, StepsLongerThanABarStartWhereThePlayStarted)
{
    struct
    {
        const char* what;
        int extraRate;
        double stepQ;
        double anchor;
        double lengthPct; // the open part never exceeds one bar
    } const cases[] = {
        {"2 bars from 3: steps at 3, 11, 19", 2, 8.0, 3.0, 50.0},
        {"1 bar from 3: steps at 4, 8", 3, 4.0, 0.0, 65.0},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        selectExtraRate(rig.settings, c.extraRate);
        // Seventeen quarters from 3 cover two full two-bar steps and part of a third.
        const auto trace = rig.play(3.0, EngineRig::samplesFor(17.0));
        const auto expected = [&](double q)
        { return defaultGate((q - c.anchor) / c.stepQ, c.stepQ * 500.0, c.lengthPct); };
        EXPECT_LT(worstDeviation(trace.left, trace.position, expected), gainTolerance) << c.what;
    }
}

TEST(ClockGrid, SnapHoldsARateChangeUntilTheNextMultipleOfTheNewStep)
{
    struct
    {
        const char* what;
        bool snap;
        double backToEighthsAt; // beyond the trace when never
        double quarterAnchor;   // where the first 1/4 step begins; beyond the trace when never
    } const cases[] = {
        {"snap: 1/4 begins at 11", true, 99.0, 11.0},
        {"snap, changed back at 10.7: 1/8 continues", true, 10.7, 99.0},
        {"no snap: 1/4 begins at 10.3", false, 99.0, 10.3},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.snapRate = c.snap;
        double changedAt = 99.0;
        // This runs before each block with the block's start position. It asks for quarters from
        // 10.3 until backToEighthsAt and records the first block that asked in changedAt. The 1e-9
        // margins keep a block that starts a rounding error early from being missed.
        const auto script = [&](double blockStart, EngineSettings& s)
        {
            const bool quarterWanted = blockStart >= 10.3 - 1e-9 && blockStart < c.backToEighthsAt - 1e-9;
            if (quarterWanted && changedAt == 99.0)
                changedAt = blockStart;
            s.rateIndex = quarterWanted ? 0 : eighthIndex;
        };
        // The session starts at 10 and runs for three quarters in blocks of 48 samples.
        const auto trace = rig.play(10.0, EngineRig::samplesFor(3.0), 48, script);

        // With snap, the quarter grid starts at the next whole quarter after 10.3, which is 11.
        // When the rate changes back at 10.7, before 11, quarters never start. Without snap, the
        // grid starts at the block where the change was first seen.
        const double quarterAnchor = c.snap ? c.quarterAnchor : changedAt;
        const auto expected = [&](double q)
        {
            if (q + 1e-9 >= quarterAnchor)
                return defaultGate(q - quarterAnchor, 500.0);
            return defaultGate(q / 0.5, eighthMs);
        };
        // Skip the millisecond after an unsnapped change, where the applied gain glides.
        std::vector<float> left = trace.left;
        for (std::size_t i = 0; i < left.size(); ++i)
            if (trace.position[i] >= changedAt && trace.position[i] < changedAt + 0.03)
                left[i] = static_cast<float>(expected(trace.position[i]));
        EXPECT_LT(worstDeviation(left, trace.position, expected), gainTolerance) << c.what;
    }
}

TEST(ClockGrid, HzModeContinuesFromTheSyncedPhaseAndGlidesLaterChanges)
{
    // This play ends at 18.5 + 3000 samples; at 24000 samples per quarter that is 18.625, which is
    // where the next play continues without a jump.
    EngineRig rig;
    rig.settings.rateHz = 3.0;
    // Eighths: position 18.625 is 37.25 steps.
    rig.play(18.5, 3000, 60);
    rig.settings.rateModeHz = true;
    const int entrySamples = 24000;
    const auto entered = rig.play(18.625, entrySamples, 60);

    // The rate is 3 Hz at once, from phase 0.25.
    std::vector<double> steps(entered.size());
    for (std::size_t n = 0; n < steps.size(); ++n)
        steps[n] = 37.25 + static_cast<double>(n) * 3.0 / EngineRig::sampleRate;
    // The final argument skips no samples: the rate must be 3 Hz from the very first sample.
    EXPECT_LT(worstDeviation(
                  entered.left, steps, [](double s) { return defaultGate(s, 1000.0 / 3.0); }, 0),
              gainTolerance);

    // A later change glides with a 5 ms time constant.
    rig.settings.rateHz = 6.0;
    // Hz mode is expected to continue its own step count across this play from 30, so the model
    // carries on from the last entered step.
    const auto glided = rig.play(30.0, 4800, 60);
    // This is a one-pole coefficient for a 5 ms time constant, 1 − exp(−1 / (sampleRate · 0.005));
    // at 48 kHz it is about 0.00416 per sample.
    const double coefficient = 1.0 - std::exp(-1.0 / (EngineRig::sampleRate * 0.005));
    double hz = 3.0;
    double position = steps.back() + 3.0 / EngineRig::sampleRate;
    double worst = 0.0;
    for (std::size_t n = 0; n < glided.size(); ++n)
    {
        // The model glides the rate before evaluating each sample, then advances the step position
        // by the glided rate.
        hz += (6.0 - hz) * coefficient;
        worst = std::max(worst, std::abs(glided.left[n] - defaultGate(position, 1000.0 / hz)));
        position += hz / EngineRig::sampleRate;
    }
    EXPECT_LT(worst, gainTolerance);
}

TEST(ClockGrid, FreeRateIsClampedTo40HzAndAHundredthOfAHertz)
{
    struct
    {
        double asked;
        double used;
        double lengthPct;
        double releaseMs;
        int numSamples;
    } const cases[] = {
        {100.0, 40.0, 100.0, 40.0, 24000},
        // Length 5 % with a long release shows a 100 s step within five seconds.
        {0.0, 0.01, 5.0, 500.0, 5 * 48000 + 12000},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.rateModeHz = true;
        rig.settings.rateHz = c.asked;
        rig.settings.lengthPct = c.lengthPct;
        rig.settings.releaseMs = c.releaseMs;
        // With no valid host position and the host stopped, the free rate runs from phase 0 on the
        // own clock.
        const auto trace = rig.stop(0.0, false, 0.0, c.numSamples);

        std::vector<double> steps(trace.size());
        for (std::size_t n = 0; n < steps.size(); ++n)
            steps[n] = static_cast<double>(n) * c.used / EngineRig::sampleRate;
        const auto expected = [&](double s)
        { return gateShape(s - std::floor(s), 1000.0 / c.used, 5.0, c.releaseMs, c.lengthPct); };
        // Skip the glide of Length and Release from their defaults.
        EXPECT_LT(worstDeviation(trace.left, steps, expected, 9600), gainTolerance) << c.asked;
    }
}

TEST(ClockGrid, LegacyRateChangeWaitsForTheNextBeat)
{
    EngineRig rig;
    rig.settings.soundRevision = false;
    // From the block starting at 10.25 on, the script asks for sixteenths.
    const auto script = [](double blockStart, EngineSettings& s)
    { s.rateIndex = blockStart >= 10.25 ? 2 : 1; };
    const auto trace = rig.play(10.0, EngineRig::samplesFor(2.0), 48, script);

    // The legacy engine keeps eighths until 11, the next whole beat after the change. From there
    // it uses 125 ms sixteenths counted within each beat.
    const auto expected = [](double q)
    {
        const double beatFraction = q - std::floor(q);
        return q < 11.0 ? defaultGate(2.0 * beatFraction, 250.0) : defaultGate(4.0 * beatFraction, 125.0);
    };
    EXPECT_LT(worstDeviation(trace.left, trace.position, expected), gainTolerance);
}

TEST(ClockGrid, SevenEightMakesABarOfThreeAndAHalfQuarters)
{
    struct
    {
        const char* what;
        int extraRate;
        double stepQ;
    } const cases[] = {{"1 bar", 3, 3.5}, {"1/2", 4, 2.0}};
    for (const auto& c : cases)
    {
        EngineRig rig;
        // In 7/8 a bar is 4 × 7 / 8 = 3.5 quarters, while the half note stays 2 quarters.
        rig.transport.timeSigNumerator = 7;
        rig.transport.timeSigDenominator = 8;
        selectExtraRate(rig.settings, c.extraRate);
        const auto trace = rig.play(0.0, EngineRig::samplesFor(8.0));
        const auto expected = [&](double q) { return defaultGate(q / c.stepQ, c.stepQ * 500.0); };
        EXPECT_LT(worstDeviation(trace.left, trace.position, expected), gainTolerance) << c.what;
    }
}

TEST(ClockGrid, ABlockWithoutSamplesStillRecordsThePosition)
{
    EngineRig rig;
    rig.settings.runWhileStopped = true;
    rig.play(10.0, 4800);
    rig.transport.ppqPosition = 20.25;
    // A block of zero samples still hands position 20.25 to the engine.
    rig.renderBlock(0);

    // The own clock takes over from the empty block's position, not from 10.1.
    const auto trace = rig.stop(10.0, true, 20.25, 24000);
    EXPECT_LT(
        worstDeviation(trace.left, trace.position, [](double q) { return defaultGate(q / 0.5, eighthMs); }),
        gainTolerance);
}
} // namespace

namespace
{
// Without the host's clock or our own the position stands still, so any move of the host's
// position beyond rounding is a jump, however fast the tempo would have carried it.
TEST(ClockGrid, AMoveWhileNeitherClockRunsIsAJump)
{
    EngineRig rig;
    rig.settings.rateModeHz = true;   // runs without a clock
    selectExtraRate(rig.settings, 1); // 4 bars: the grid starts where it is (re)anchored
    rig.play(-5e-5, 1);               // ends at -5e-5 + one sample's advance
    rig.stop(0.0, false, 0.0, 480);   // stands at 0: a move of 8e-6 q, more than 1e-6
    rig.settings.rateModeHz = false;
    const auto trace = rig.play(0.0, EngineRig::samplesFor(1.0));

    // Re-anchored at 0: the first sixteen quarters are one step of 8 s, open for one bar.
    const auto fromZero = [](double q) { return defaultGate(q / 16.0, 8000.0, 25.0); };
    EXPECT_LT(worstDeviation(trace.left, trace.position, fromZero), gainTolerance);
}
} // namespace

namespace
{
// Sample indices at which the gate starts to open after being closed.
std::vector<double> openingIndices(const std::vector<float>& gain)
{
    // An opening is counted only when the previous sample is exactly 0, so a gate that dips
    // without closing adds none.
    std::vector<double> openings;
    for (std::size_t i = 1; i < gain.size(); ++i)
        if (gain[i] > 0.0f && gain[i - 1] == 0.0f)
            openings.push_back(static_cast<double>(i));
    return openings;
}

TEST(ClockGrid, StepLengthOfEveryRateTimingAndMetre)
{
    struct RateCode
    {
        const char* dial;
        int rateIndex;
        int extraRate;
        double bars; // the step is bars x bar + quarters
        double quarters;
    };
    const RateCode rates[] = {
        {"4 bars", 1, 1, 4.0, 0.0}, {"2 bars", 1, 2, 2.0, 0.0}, {"1 bar", 1, 3, 1.0, 0.0},
        {"1/2", 1, 4, 0.0, 2.0},    {"1/4", 0, 0, 0.0, 1.0},    {"1/8", 1, 0, 0.0, 0.5},
        {"1/16", 2, 0, 0.0, 0.25},  {"1/32", 1, 5, 0.0, 0.125},
    };
    // Timing codes 1 and 2 scale every step by 1.5 and by 2/3 respectively.
    const std::pair<int, double> timings[] = {{0, 1.0}, {1, 1.5}, {2, 0.6666666666666666}};
    const std::pair<int, int> metres[] = {{4, 4}, {7, 8}};

    for (const auto& [numerator, denominator] : metres)
        for (const auto& [timing, factor] : timings)
            for (const auto& rate : rates)
            {
                EngineRig rig;
                rig.transport.timeSigNumerator = numerator;
                rig.transport.timeSigDenominator = denominator;
                rig.settings.rateIndex = rate.rateIndex;
                rig.settings.extraRate = rate.extraRate;
                rig.settings.timing = timing;
                // A bar is 4 quarters in 4/4 and 3.5 in 7/8.
                const double bar = 4.0 * numerator / denominator;
                // For example, two bars in 7/8 with timing 1 is 2 × 3.5 × 1.5 = 10.5 quarters, or
                // 252000 samples.
                const double stepSamples =
                    (rate.bars * bar + rate.quarters) * factor * EngineRig::samplesFor(1.0);
                // A length of 3.1 steps leaves room for the openings at the ends of the first
                // three steps.
                const auto trace = rig.play(0.0, static_cast<int>(3.1 * stepSamples), 512);

                // From position 0 every grid begins at 0; a step opens on the first sample after it starts.
                const auto openings = openingIndices(trace.left);
                // This is an ASSERT so that the indexing of openings below cannot run past the
                // end.
                ASSERT_GE(openings.size(), 3u) << rate.dial << " timing " << timing << " in " << numerator;
                for (std::size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(openings[k], static_cast<double>(k + 1) * stepSamples + 1.0, 1.0)
                        << rate.dial << " timing " << timing << " in " << numerator << "/" << denominator;
            }
}

TEST(ClockGrid, WithoutAUsableTempoTheClocksTake120)
{
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    struct
    {
        const char* what;
        double bpm;
        bool hostPlays;
        bool freeRate; // at 4 Hz: the steps of eighths at 120
        bool pulses;
    } const cases[] = {
        {"own clock, tempo 0", 0.0, false, false, true},
        {"own clock, tempo not a number", notANumber, false, false, true},
        {"own clock, tempo -inf", -std::numeric_limits<double>::infinity(), false, false, true},
        {"free rate, tempo not a number", notANumber, true, true, true},
        {"host playing at tempo 0: no host clock, dry", 0.0, true, false, false},
    };
    for (const auto& c : cases)
    {
        EngineRig rig;
        rig.settings.runWhileStopped = true;
        rig.settings.rateModeHz = c.freeRate;
        rig.settings.rateHz = 4.0;
        rig.transport.bpm = c.bpm;
        rig.transport.isPlaying = c.hostPlays;
        rig.transport.ppqValid = c.hostPlays;
        rig.transport.ppqPosition = 0.0;
        EngineRig::Trace trace;
        for (int block = 0; block < 100; ++block)
            trace.append(rig.renderBlock(480));
        for (std::size_t n = 0; n < trace.size(); ++n)
            trace.position.push_back(static_cast<double>(n) / EngineRig::samplesFor(1.0));

        // Eighths at 120 bpm and the free rate at 4 Hz both give steps of 250 ms.
        const auto expected = [&](double q) { return c.pulses ? defaultGate(q / 0.5, 250.0) : 1.0; };
        EXPECT_LT(worstDeviation(trace.left, trace.position, expected), gainTolerance) << c.what;
    }
}
} // namespace
