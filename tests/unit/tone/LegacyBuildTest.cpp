/*
 * Unit tests for LegacyBuild. Each test drives the class one sample at a time: runControlBlock
 * first, then processChannel for each channel. The tests cover the clipper curve, exact bypass at
 * zero Build mix, transparency at full Build with no drive, the shelf lift, resets of the Heavy
 * model, bounded output, the control-rate refresh and glide of the filter targets, re-preparing,
 * and a long modulated stream that must match PlainLegacyBuild bit for bit. The helpers in the
 * anonymous namespace turn a settings bundle into one mono sample on channel 0.
 */
#include "LegacyBuild.h"
#include "PlainLegacyBuild.h"
#include "SineProbe.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace
{
// Holds the control values that both runControlBlock and processChannel take, so one object can
// feed both calls. By default Build mix is full, Build and drive are 0, all character weight is on
// the third slot, all filter weight is on the first, and the model is on.
struct LegacySettings
{
    double buildMix = 1.0;
    double build = 0.0;
    double drive = 0.0; // the engine's applied drive, 0 whenever buildMix is 0
    std::array<double, 3> characters{0.0, 0.0, 1.0};
    std::array<double, 3> filters{1.0, 0.0, 0.0};
    bool driveModel = true;
};

// Makes one mono sample on channel 0. The control block runs before the channel on every call, in
// the same order the stereo comparison test uses.
double step(LegacyBuild& legacy, double x, const LegacySettings& s)
{
    legacy.runControlBlock(s.buildMix, s.build, s.drive, s.characters, s.filters, s.driveModel);
    return legacy.processChannel(0, x, s.buildMix, s.characters, s.filters, s.driveModel);
}

// Returns the stage by value, already prepared at the given rate, so each case starts from fresh
// state.
LegacyBuild preparedLegacy(double rate)
{
    LegacyBuild legacy;
    legacy.prepare(rate);
    return legacy;
}

// The expected clipper curve inside ±3. For example rational(3) = 3·36/108 = 1, which meets the ±1
// limit, and rational(1) = 28/36.
double rational(double u)
{
    return u * (u * u + 27.0) / (9.0 * u * u + 27.0);
}

// The one-pole coefficient 1 − e^(−2πf/sr) for a corner at f. The tests use it as the expected
// low-pass and high-pass targets.
double onePoleTarget(double frequency, double rate)
{
    return 1.0 - std::exp(-2.0 * std::numbers::pi * frequency / rate);
}
} // namespace

// clip is 0 at 0, equals rational between −3 and 3, and holds at exactly ±1 from ±3 outward, even
// at ±1e9.
TEST(LegacyBuild, ClipperCurve)
{
    EXPECT_EQ(LegacyBuild::clip(0.0), 0.0);
    EXPECT_EQ(LegacyBuild::clip(3.0), 1.0);
    EXPECT_EQ(LegacyBuild::clip(-3.0), -1.0);
    EXPECT_EQ(LegacyBuild::clip(1e9), 1.0);
    EXPECT_EQ(LegacyBuild::clip(-1e9), -1.0);
    EXPECT_DOUBLE_EQ(LegacyBuild::clip(1.0), 28.0 / 36.0);
    EXPECT_DOUBLE_EQ(LegacyBuild::clip(0.5), rational(0.5));
}

TEST(LegacyBuild, NoBuildMixGivesTheInputAndSettlesTheFilters)
{
    // A steady input at fade-in finds every filter settled: the low-pass passes it whole, the
    // high-pass and the band between the low-pass stages give nothing, and nothing jumps.
    struct Case
    {
        std::array<double, 3> filters;
        double settled;
    };
    // Runs every filter type on a new stage, pairing each with the value a steady 0.3 input must
    // settle at.
    for (const auto& [filters, settled] : {Case{lowPass, 0.3}, Case{highPass, 0.0}, Case{peak, 0.0}})
    {
        auto legacy = preparedLegacy(48000.0);
        const LegacySettings off{.buildMix = 0.0,
                                 .build = 0.3,
                                 .drive = 0.0,
                                 .characters = {0.3, 0.3, 0.4},
                                 .filters = filters,
                                 .driveModel = false};
        // With Build mix 0 the output is the input, compared with exact equality, even though
        // Build and the character weights are not zero.
        for (const double x : gaussianNoise(2000, 0.5, 3))
            ASSERT_EQ(step(legacy, x, off), x);
        for (int n = 0; n < 100; ++n)
            ASSERT_EQ(step(legacy, 0.3, off), 0.3);
        // The refresh counter stays at 0 for the whole time Build mix is 0.
        EXPECT_EQ(legacy.getRefreshCounter(), 0);
        // From the first faded-in sample onward, the steady 0.3 must already sit at its settled
        // value within 1e-12, so no transient is allowed.
        const LegacySettings on{
            .buildMix = 0.2, .build = 0.0, .drive = 0.0, .filters = filters, .driveModel = false};
        for (int n = 0; n < 2000; ++n)
            ASSERT_NEAR(step(legacy, 0.3, on), settled, 1e-12) << n;
    }
}

TEST(LegacyBuild, FullBuildOpensEveryPath)
{
    for (const auto& filters : {lowPass, highPass, peak, std::array<double, 3>{0.2, 0.5, 0.3}})
    {
        auto legacy = preparedLegacy(48000.0);
        const LegacySettings settings{.build = 1.0, .filters = filters, .driveModel = true};
        // At Build 1 with zero drive the output must equal the input within 1e-12 for each filter
        // mix, including the blended one.
        for (const double x : gaussianNoise(3000, 0.5, 8))
            ASSERT_NEAR(step(legacy, x, settings), x, 1e-12);
    }
}

TEST(LegacyBuild, FullBuildWithoutTheModelLiftsTheTopOfTheLowPass)
{
    // The shelf's one-pole is trapezoidal: g (1 + z^-1) / ((1 + g) - (1 - g) z^-1) at 2500 Hz.
    const double rate = 48000.0;
    // The prewarped gain of the 2500 Hz one-pole: tan(π·2500/48000) ≈ 0.165.
    const double g = std::tan(std::numbers::pi * 2500.0 / rate);
    const auto expected = [&](double f)
    {
        const auto zInverse = std::polar(1.0, -2.0 * std::numbers::pi * f / rate);
        const auto low = g * (1.0 + zInverse) / ((1.0 + g) - (1.0 - g) * zInverse);
        // The expected gain is 1 + (√10 − 1)(1 − low). At DC, z⁻¹ = 1 makes low = 1 and the gain 1
        // (0 dB). Toward Nyquist, z⁻¹ → −1 makes low → 0 and the gain → √10 (+10 dB).
        return std::abs(1.0 + (std::pow(10.0, 0.5) - 1.0) * (1.0 - low));
    };
    for (const double f : {100.0, 2500.0, 15000.0})
    {
        auto legacy = preparedLegacy(rate);
        const LegacySettings settings{.build = 1.0, .filters = lowPass, .driveModel = false};
        const double measured =
            std::abs(measureResponse([&](double x) { return step(legacy, x, settings); }, f, rate));
        EXPECT_NEAR(decibels(measured), decibels(expected(f)), 0.01) << f << " Hz";
    }
    // Checks that the reference itself reaches about +10 dB at 15 kHz and stays near 0 dB at 100
    // Hz.
    EXPECT_NEAR(decibels(expected(15000.0)), 10.0, 0.3);
    EXPECT_NEAR(decibels(expected(100.0)), 0.0, 0.1);
}

TEST(LegacyBuild, NoDriveLeavesTheShapedSignalOut)
{
    const auto input = gaussianNoise(4000, 0.6, 12);
    for (const bool driveModel : {false, true})
    {
        std::vector<std::vector<double>> outputs;
        for (const auto& characters : {warmOnly, gritOnly, heavyOnly, std::array<double, 3>{0.5, 0.2, 0.3}})
        {
            auto legacy = preparedLegacy(48000.0);
            const LegacySettings settings{.build = 0.5,
                                          .drive = 0.0,
                                          .characters = characters,
                                          .filters = {0.2, 0.3, 0.5},
                                          .driveModel = driveModel};
            std::vector<double> out;
            for (const double x : input)
                out.push_back(step(legacy, x, settings));
            // Zero drive must never switch the Heavy model on, whatever the character mix.
            EXPECT_FALSE(legacy.isHeavyActive());
            outputs.push_back(out);
        }
        // Every character mix must give exactly the same output as the first one, because zero
        // drive leaves only the dry path.
        for (std::size_t i = 1; i < outputs.size(); ++i)
            EXPECT_EQ(outputs[i], outputs[0]);
    }
}

TEST(LegacyBuild, HeavyWithoutTheModelIsTheClipper)
{
    // A steady input through the fully opened chain settles at s itself.
    struct Case
    {
        double x;
        double drive;
    };
    for (const auto [x, drive] : {Case{0.05, 0.5}, Case{0.2, 0.5}, Case{-0.3, 1.0}, Case{0.01, 0.1}})
    {
        // For example drive 0.5 gives gain 16.5. Then x = 0.05 → 0.825 stays inside the clamp,
        // while x = 0.2 → 3.3 is clamped to 3 and clips to 1.
        const double gain = 1.0 + 31.0 * drive;
        const double clipped = rational(std::clamp(gain * x, -3.0, 3.0));
        // Tracing x = 0.2, drive 0.5: 1 / 16.5^0.25 ≈ 1/2.0155 ≈ 0.496, so the expected value is
        // 0.2 + (0.496 − 0.2)·0.5 ≈ 0.348.
        const double expected = x + (clipped / std::pow(gain, 0.25) - x) * drive;
        auto legacy = preparedLegacy(48000.0);
        const LegacySettings settings{
            .build = 1.0, .drive = drive, .characters = heavyOnly, .filters = lowPass, .driveModel = false};
        double y = 0.0;
        // 4000 samples give the filters time to settle, so only the last output is checked.
        for (int n = 0; n < 4000; ++n)
            y = step(legacy, x, settings);
        EXPECT_NEAR(y, expected, 1e-9) << x << ", drive " << drive;
        // With the model off, the Heavy model stays inactive even at full Heavy weight and nonzero
        // drive.
        EXPECT_FALSE(legacy.isHeavyActive());
    }
}

TEST(LegacyBuild, HeavyWithTheModelRestartsItsWarmupAfterEachStop)
{
    // Fully opened, full drive, Heavy only: the wet sample is the model's output at +9 dB, so a
    // model that restarts must match a fresh one sample for sample.
    auto legacy = preparedLegacy(44100.0);
    LegacySettings settings{.build = 1.0, .drive = 1.0, .characters = heavyOnly, .driveModel = true};
    const auto input = gaussianNoise(3000, 0.4, 5);
    for (const double x : input)
        step(legacy, x, settings);
    // After 3000 samples at full drive with Heavy weight, the model is running.
    EXPECT_TRUE(legacy.isHeavyActive());

    // Four different ways to stop the model: Build mix 0, drive 0, model off, and no Heavy weight.
    // One sample of each must be enough to switch it off.
    for (const auto stop :
         {LegacySettings{.buildMix = 0.0, .build = 1.0, .characters = heavyOnly},
          LegacySettings{.build = 1.0, .drive = 0.0, .characters = heavyOnly},
          LegacySettings{.build = 1.0, .drive = 1.0, .characters = heavyOnly, .driveModel = false},
          LegacySettings{.build = 1.0, .drive = 1.0, .characters = warmOnly}})
    {
        step(legacy, 0.1, stop);
        EXPECT_FALSE(legacy.isHeavyActive());
        // A freshly prepared model is the reference. Matching it sample for sample shows the
        // stopped model had its state cleared, not just paused.
        HeavyModel fresh;
        fresh.prepare(44100.0);
        for (const double x : input)
            ASSERT_NEAR(step(legacy, x, settings), 2.8183829312644537 * fresh.process(x), 1e-12);
    }
}

// Inputs of ±1e6, with signs taken from noise, at full drive with the model off.
TEST(LegacyBuild, LargeInputsStayBounded)
{
    const auto noise = gaussianNoise(6000, 1.0, 17);
    for (const auto& characters : {warmOnly, gritOnly, heavyOnly})
    {
        for (const double build : {0.0, 0.5, 0.9, 1.0})
        {
            auto legacy = preparedLegacy(48000.0);
            const LegacySettings settings{.build = build,
                                          .drive = 1.0,
                                          .characters = characters,
                                          .filters = {0.3, 0.3, 0.4},
                                          .driveModel = false};
            for (const double n : noise)
            {
                // For each character and each Build value, every output must be finite and below
                // 10 in magnitude.
                const double y = step(legacy, n > 0.0 ? 1e6 : -1e6, settings);
                ASSERT_TRUE(std::isfinite(y));
                ASSERT_LT(std::abs(y), 10.0);
            }
        }
    }
}

TEST(LegacyBuild, FirstFadeInRefreshesTheTargetsAndGlidesFromTheDefaults)
{
    const double rate = 48000.0;
    auto legacy = preparedLegacy(rate);
    const double build = 0.5;
    // A single control block with a small Build mix is enough to set the targets.
    legacy.runControlBlock(0.01, build, 0.0, heavyOnly, highPass, true);
    // For Build 0.5 the low-pass corner is 180·√(16000/180) ≈ 1697 Hz, and the high-pass corner is
    // 8000·√0.0025 = 400 Hz.
    const double lpTarget = onePoleTarget(180.0 * std::pow(16000.0 / 180.0, build), rate);
    const double hpTarget = onePoleTarget(8000.0 * std::pow(0.0025, build), rate);
    EXPECT_NEAR(legacy.getLpTarget(), lpTarget, 1e-15);
    EXPECT_NEAR(legacy.getHpTarget(), hpTarget, 1e-15);
    // Both coefficients start at 0.05 and move 1/480 of the way to their targets in one block,
    // which is 100/sr at 48 kHz.
    EXPECT_NEAR(legacy.getLpCoefficient(), 0.05 + (lpTarget - 0.05) / 480.0, 1e-15);
    EXPECT_NEAR(legacy.getHpCoefficient(), 0.05 + (hpTarget - 0.05) / 480.0, 1e-15);
    // One block has advanced the counter from 0 to 1.
    EXPECT_EQ(legacy.getRefreshCounter(), 1);
}

TEST(LegacyBuild, HeldLowPassFreezesTheHighPassUntilItIsChosen)
{
    const double rate = 48000.0;
    auto legacy = preparedLegacy(rate);
    for (int n = 0; n < 2000; ++n)
        legacy.runControlBlock(1.0, n / 2000.0, 0.0, heavyOnly, lowPass, true);
    // With only the low-pass chosen, the high-pass target and coefficient stay at exactly their
    // 0.05 defaults through 2000 blocks.
    EXPECT_EQ(legacy.getHpTarget(), 0.05);
    EXPECT_EQ(legacy.getHpCoefficient(), 0.05);

    // Counter at 2000 % 32 = 16: the new target arrives with the next refresh, 16 samples on.
    const std::array<double, 3> leavingLowPass{0.9, 0.1, 0.0};
    // The high-pass corner for Build 0.2 is 8000·0.0025^0.2 ≈ 2414 Hz.
    const double target = onePoleTarget(8000.0 * std::pow(0.0025, 0.2), rate);
    for (int n = 0; n < 16; ++n)
        legacy.runControlBlock(1.0, 0.2, 0.0, heavyOnly, leavingLowPass, true);
    EXPECT_EQ(legacy.getHpTarget(), 0.05);
    legacy.runControlBlock(1.0, 0.2, 0.0, heavyOnly, leavingLowPass, true);
    EXPECT_NEAR(legacy.getHpTarget(), target, 1e-15);
    // A one-pole glide of 100 / sr per sample covers 1 - 1/e of the way in about 10 ms.
    for (int n = 1; n < 480; ++n)
        legacy.runControlBlock(1.0, 0.2, 0.0, heavyOnly, leavingLowPass, true);
    // The refresh block plus 479 more make 480 steps of 1/480 each. That leaves (1 − 1/480)^480 ≈
    // e⁻¹ of the distance, so about 1 − 1/e has been covered.
    const double covered = (legacy.getHpCoefficient() - 0.05) / (target - 0.05);
    EXPECT_NEAR(covered, 1.0 - std::exp(-1.0), 0.01);
}

TEST(LegacyBuild, PrepareReturnsToAFreshPath)
{
    const LegacySettings everything{.build = 0.7,
                                    .drive = 0.9,
                                    .characters = {0.2, 0.3, 0.5},
                                    .filters = {0.2, 0.3, 0.5},
                                    .driveModel = true};
    LegacyBuild used;
    used.prepare(96000.0);
    for (const double x : gaussianNoise(3000, 0.4, 1))
        step(used, x, everything);
    EXPECT_TRUE(used.isHeavyActive());
    // Preparing again at a new rate must stop a running Heavy model and put both coefficients back
    // to 0.05.
    used.prepare(44100.0);
    EXPECT_FALSE(used.isHeavyActive());
    EXPECT_EQ(used.getLpCoefficient(), 0.05);
    EXPECT_EQ(used.getHpCoefficient(), 0.05);
    auto fresh = preparedLegacy(44100.0);
    // After re-preparing, the used stage must match a fresh one exactly on new noise.
    for (const double x : gaussianNoise(3000, 0.4, 2))
        ASSERT_EQ(step(used, x, everything), step(fresh, x, everything));
}

TEST(LegacyBuild, CounterRestsWhileBuildIsOut)
{
    auto legacy = preparedLegacy(48000.0);
    for (int n = 0; n < 10; ++n)
        legacy.runControlBlock(1.0, 0.0, 0.0, heavyOnly, lowPass, true);
    // Ten blocks with Build mix on advance the counter to 10.
    EXPECT_EQ(legacy.getRefreshCounter(), 10);
    legacy.runControlBlock(0.0, 0.9, 0.0, heavyOnly, lowPass, true);
    // A single block at Build mix 0 puts the counter back to 0.
    EXPECT_EQ(legacy.getRefreshCounter(), 0);
    // The next faded-in block refreshes at once, so the low-pass target already reflects Build
    // 0.9.
    legacy.runControlBlock(0.5, 0.9, 0.0, heavyOnly, lowPass, true);
    EXPECT_NEAR(legacy.getLpTarget(), onePoleTarget(180.0 * std::pow(16000.0 / 180.0, 0.9), 48000.0), 1e-15);
}

namespace
{
// A wave that rests at 0 and at 1 for part of each period and glides between them, so that the
// weights spend time both one-hot and blended.
double heldWave(double phase, double cycles)
{
    // 0.5 + 0.8·sin is above 1 or below 0 wherever |sin| > 0.625. That holds for about 28.5% of
    // each period at each end, which leaves about 43% gliding.
    return std::clamp(0.5 + 0.8 * std::sin(2.0 * std::numbers::pi * cycles * phase), 0.0, 1.0);
}

// Build mix as the engine glides it: on, a 10 ms fade to 0, a rest at 0, a 10 ms fade back in.
double buildMixAt(std::size_t n, double rate)
{
    // The fade length in samples, for example 480 at 48 kHz or 441 at 44.1 kHz.
    const auto fade = static_cast<std::size_t>(0.01 * rate);
    // In each 10000-sample period: on for 0–5999, fading down from 6000, at 0 from 6000 + fade to
    // 7999, fading up from 8000, then on again.
    const std::size_t position = n % 10000;
    if (position < 6000)
        return 1.0;
    if (position < 6000 + fade)
        return 1.0 - static_cast<double>(position - 6000) / static_cast<double>(fade);
    if (position < 8000)
        return 0.0;
    if (position < 8000 + fade)
        return static_cast<double>(position - 8000) / static_cast<double>(fade);
    return 1.0;
}
} // namespace

TEST(LegacyBuild, MatchesThePlainStepByStepPath)
{
    // Characters and filter types glide and rest one-hot, Build sweeps its whole range and
    // through the opening above 0.85, the drive follows Build (Link) and then stands alone, the
    // Build mix fades out and back in, a loud stretch drives every clipper into its limit, and
    // the stream is stereo for a while and mono for a while.
    constexpr std::size_t length = 30000;
    auto left = gaussianNoise(length, 0.3, 51);
    auto right = gaussianNoise(length, 0.3, 52);
    for (std::size_t n = 12000; n < 15000; ++n)
    {
        left[n] *= 8.0;
        right[n] *= 8.0;
    }
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const bool driveModel : {false, true})
        {
            LegacyBuild legacy;
            legacy.prepare(rate);
            PlainLegacyBuild plain(rate);
            for (std::size_t n = 0; n < length; ++n)
            {
                const double phase = static_cast<double>(n) / static_cast<double>(length);
                const double a = heldWave(phase, 3.0);
                const double c = heldWave(phase + 0.1, 2.0);
                // The three character weights always sum to 1: a(1 − c) + (1 − a)(1 − c) + c = 1.
                const std::array<double, 3> characters{a * (1.0 - c), (1.0 - a) * (1.0 - c), c};
                // The filter weights also sum to 1: (1 − a) + a(1 − c) + ac = 1.
                const std::array<double, 3> filters{1.0 - a, a * (1.0 - c), a * c};
                const double build = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 5.0 * phase);
                const double buildMix = buildMixAt(n, rate);
                const double knob = phase < 0.05 ? 0.0 : 0.9;
                // Drive is 0 whenever Build mix is 0, as the engine applies it. Over the first
                // half it is knob·build², and after that it is the knob alone. The knob is 0 for
                // the first 5%.
                const double drive = buildMix > 0.0 ? (phase < 0.5 ? knob * build * build : knob) : 0.0;
                // n/7000 equals 2 only for samples 14000–20999 within the 30000 samples, so that
                // stretch is mono.
                const int channels = (n / 7000) % 3 == 2 ? 1 : 2;

                const double dry[2] = {left[n], right[n]};
                double wet[2] = {};
                // The control block runs once per frame, before any channel, as in the step
                // helper.
                legacy.runControlBlock(buildMix, build, drive, characters, filters, driveModel);
                for (int ch = 0; ch < channels; ++ch)
                    wet[ch] = legacy.processChannel(ch, dry[ch], buildMix, characters, filters, driveModel);
                double plainWet[2] = {};
                plain.process(dry, plainWet, channels, buildMix, build, drive, characters, filters,
                              driveModel);
                // The left channel must match bit for bit at every sample, for each rate and for
                // both model settings.
                ASSERT_EQ(wet[0], plainWet[0]) << rate << " Hz, model " << driveModel << ", sample " << n;
                // The right channel is compared only in stereo, because in mono neither path
                // writes it.
                if (channels == 2)
                    ASSERT_EQ(wet[1], plainWet[1]) << rate << " Hz, model " << driveModel << ", sample " << n;
            }
        }
    }
}
