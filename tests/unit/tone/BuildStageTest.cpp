#include "BuildStage.h"
#include "DriveShapers.h"
#include "PlainBuildStage.h"
#include "SineProbe.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace
{
BuildStage preparedStage(double rate)
{
    BuildStage stage;
    stage.prepare(rate);
    return stage;
}

// Response of the final tone on an unfiltered signal, from its two one-poles:
// a one-pole low-pass with coefficient a is a / (1 - (1 - a) z^-1).
std::complex<double> toneResponse(double frequency, double rate, double amount,
                                  const std::array<double, 3>& filters)
{
    const auto onePole = [&](double corner)
    {
        const double a = 1.0 - std::exp(-2.0 * std::numbers::pi * std::min(0.4 * rate, corner) / rate);
        const auto zInverse = std::polar(1.0, -2.0 * std::numbers::pi * frequency / rate);
        return a / (1.0 - (1.0 - a) * zInverse);
    };
    const auto lo = onePole(150.0);
    const auto hi = 1.0 - onePole(2500.0);
    const double plus10 = std::pow(10.0, 0.5) - 1.0;
    const double plus6 = std::pow(10.0, 0.3) - 1.0;
    const double plus4 = std::pow(10.0, 0.2) - 1.0;
    const auto shelf =
        filters[0] * plus10 * hi + filters[1] * (plus6 * lo + plus4 * hi) + filters[2] * plus4 * hi;
    return 1.0 + amount * shelf;
}

double measuredGain(double rate, const StageSettings& settings, double frequency, double amplitude = 0.1)
{
    auto stage = preparedStage(rate);
    return std::abs(measureResponse([&](double x) { return processMono(stage, x, settings); }, frequency,
                                    rate, amplitude));
}
} // namespace

TEST(BuildStage, NoDriveLeavesTheDrivenSignalDry)
{
    // With D = 0 the characters cannot matter, the gain has nothing to match, and Heavy rests.
    const auto input = gaussianNoise(5000, 0.3, 5);
    std::vector<std::vector<double>> outputs;
    for (const auto& characters : {warmOnly, gritOnly, heavyOnly, std::array<double, 3>{0.2, 0.3, 0.5}})
    {
        auto stage = preparedStage(48000.0);
        StageSettings settings{.characters = characters, .filters = lowPass, .build = 0.3, .drive = 0.0};
        std::vector<double> out;
        for (const double x : input)
        {
            out.push_back(processMono(stage, x, settings));
            ASSERT_EQ(stage.getAutoGain(), 1.0);
            ASSERT_FALSE(stage.isHeavyActive());
        }
        outputs.push_back(out);
    }
    for (std::size_t i = 1; i < outputs.size(); ++i)
        EXPECT_EQ(outputs[i], outputs[0]);
}

TEST(BuildStage, HeavyRunsOnlyWithDriveAndWeight)
{
    auto stage = preparedStage(48000.0);
    StageSettings settings{.characters = heavyOnly, .drive = 0.5};
    processMono(stage, 0.1, settings);
    EXPECT_TRUE(stage.isHeavyActive());
    settings.drive = 0.0;
    processMono(stage, 0.1, settings);
    EXPECT_FALSE(stage.isHeavyActive());
    settings = {.characters = warmOnly, .drive = 0.5};
    processMono(stage, 0.1, settings);
    EXPECT_FALSE(stage.isHeavyActive());
    settings.characters = {0.9, 0.0, 0.1};
    processMono(stage, 0.1, settings);
    EXPECT_TRUE(stage.isHeavyActive());
}

TEST(BuildStage, AutoGainSnapsToItsFirstMeasurement)
{
    // First sample of Grit at full drive, worked out from its formulas: the emphasis state
    // starts at 0, the shaper's previous input is 0, so the shaped value is F(v) / v.
    const double rate = 48000.0;
    const double x = 0.01;
    const double emphasis = x * (1.0 - std::exp(-2.0 * std::numbers::pi * 1600.0 / rate));
    const double v = (x + 0.5 * (x - emphasis)) * 41.0;
    const double driven = driveShapers::gritAntiderivative(v) / v;
    const double expected = x / driven; // sqrt of the two tracked powers after one sample

    StageSettings settings{.characters = gritOnly, .drive = 1.0};
    auto stage = preparedStage(rate);
    processMono(stage, x, settings);
    EXPECT_NEAR(stage.getAutoGain(), expected, 1e-12);
    EXPECT_LT(expected, 0.5); // a real jump, not the resting 1

    // After a reset, silence keeps the resting gain and the first sound snaps again.
    for (int n = 0; n < 3000; ++n)
        processMono(stage, 0.2 * std::sin(n * 0.05), settings);
    stage.resetRunningState();
    EXPECT_EQ(stage.getAutoGain(), 1.0);
    for (int n = 0; n < 500; ++n)
    {
        processMono(stage, 0.0, settings);
        ASSERT_EQ(stage.getAutoGain(), 1.0);
    }
    auto fresh = preparedStage(rate);
    for (int n = 0; n < 500; ++n)
        processMono(fresh, 0.0, settings);
    processMono(stage, x, settings);
    processMono(fresh, x, settings);
    EXPECT_EQ(stage.getAutoGain(), fresh.getAutoGain());
    EXPECT_NEAR(stage.getAutoGain(), expected, 1e-12);

    // The next measurement glides instead of jumping.
    const double before = stage.getAutoGain();
    processMono(stage, -0.3, settings);
    const double step = 1.0 - std::exp(-1.0 / (0.008 * rate));
    EXPECT_LE(std::abs(stage.getAutoGain() - before), step * (2.0 - 1.0 / 128.0) + 1e-12);
}

TEST(BuildStage, AutoGainStaysWithinItsLimits)
{
    struct Case
    {
        std::array<double, 3> characters;
        double level;
        double frequency;
    };
    double highest = 0.0;
    double lowest = 10.0;
    for (const auto& c :
         {Case{warmOnly, 100.0, 440.0}, Case{heavyOnly, 100.0, 1000.0}, Case{gritOnly, 1e-4, 9000.0},
          Case{heavyOnly, 1e-5, 3000.0}, Case{warmOnly, 1e-4, 60.0}, Case{gritOnly, 1e4, 100.0}})
    {
        auto stage = preparedStage(48000.0);
        StageSettings settings{.characters = c.characters, .filters = peak, .build = 0.5, .drive = 1.0};
        for (int n = 0; n < 20000; ++n)
        {
            processMono(stage, c.level * std::sin(2.0 * std::numbers::pi * c.frequency * n / 48000.0),
                        settings);
            ASSERT_GE(stage.getAutoGain(), 1.0 / 128.0);
            ASSERT_LE(stage.getAutoGain(), 2.0);
        }
        highest = std::max(highest, stage.getAutoGain());
        lowest = std::min(lowest, stage.getAutoGain());
    }
    // Signals far louder than full scale clip to a driven level far below the input.
    EXPECT_EQ(highest, 2.0);
    EXPECT_LT(lowest, 0.05);
}

TEST(BuildStage, FilterCornersWithBuildAtZero)
{
    // The trapezoidal state-variable filter is the bilinear image of the analogue prototype with
    // its corner pre-warped, so s = j tan(pi f / sr) / tan(pi fc / sr) gives the exact response.
    const auto warped = [](double f, double corner)
    {
        return std::complex<double>(0.0, std::tan(std::numbers::pi * f / 48000.0) /
                                             std::tan(std::numbers::pi * corner / 48000.0));
    };
    const auto lowPassAt180 = [&](double f)
    {
        const auto s = warped(f, 180.0);
        return std::abs(1.0 / (s * s + std::sqrt(2.0) * s + 1.0));
    };
    const auto highPassAt12k = [&](double f)
    {
        const auto s = warped(f, 12000.0);
        return std::abs(s * s / (s * s + std::sqrt(2.0) * s + 1.0));
    };
    const auto peakAt100 = [&](double f)
    {
        const auto s = warped(f, 100.0);
        return std::abs(1.0 + (std::pow(10.0, 0.4) - 1.0) * 1.1 * s / (s * s + 1.1 * s + 1.0));
    };
    EXPECT_NEAR(decibels(lowPassAt180(180.0)), -3.0103, 1e-3);
    EXPECT_NEAR(decibels(highPassAt12k(12000.0)), -3.0103, 1e-3);
    EXPECT_NEAR(decibels(peakAt100(100.0)), 8.0, 1e-9);

    struct Case
    {
        std::array<double, 3> filters;
        double frequency;
        double expected;
    };
    for (const auto& c :
         {Case{lowPass, 180.0, lowPassAt180(180.0)}, Case{lowPass, 90.0, lowPassAt180(90.0)},
          Case{lowPass, 5000.0, lowPassAt180(5000.0)}, Case{highPass, 12000.0, highPassAt12k(12000.0)},
          Case{highPass, 1000.0, highPassAt12k(1000.0)}, Case{peak, 100.0, peakAt100(100.0)},
          Case{peak, 5000.0, peakAt100(5000.0)}})
    {
        const StageSettings settings{.filters = c.filters, .build = 0.0};
        EXPECT_NEAR(decibels(measuredGain(48000.0, settings, c.frequency)), decibels(c.expected), 0.01)
            << c.frequency << " Hz";
    }
}

TEST(BuildStage, LowAndHighPassOpenFullyFromBuild078)
{
    // Above 0.78 only the final tone colours these two types.
    for (const double build : {0.78, 0.9})
    {
        for (const auto& [filters, frequency] : {std::pair{lowPass, 12000.0}, std::pair{lowPass, 180.0},
                                                 std::pair{highPass, 60.0}, std::pair{highPass, 12000.0}})
        {
            const double amount = [&]
            {
                const double t = std::clamp(4.0 * (build - 0.75), 0.0, 1.0);
                return t * t * (3.0 - 2.0 * t);
            }();
            const StageSettings settings{.filters = filters, .build = build};
            const double expected = std::abs(toneResponse(frequency, 48000.0, amount, filters));
            EXPECT_NEAR(decibels(measuredGain(48000.0, settings, frequency)), decibels(expected), 0.01)
                << "build " << build << ", " << frequency << " Hz";
        }
    }
}

TEST(BuildStage, FinalToneAtFullAmount)
{
    struct Case
    {
        std::array<double, 3> filters;
        double frequency;
        double nominalDb;
    };
    for (const auto& c : {Case{lowPass, 15000.0, 10.0}, Case{lowPass, 100.0, 0.0}, Case{highPass, 30.0, 6.0},
                          Case{highPass, 15000.0, 4.0}, Case{highPass, 800.0, 1.0}})
    {
        const StageSettings settings{.filters = c.filters, .build = 1.0};
        const double measured = decibels(measuredGain(48000.0, settings, c.frequency));
        // The one-poles are not pre-warped, so at 48 kHz the top shelf stays about 1 dB short
        // of its nominal lift even at 15 kHz.
        EXPECT_NEAR(measured, c.nominalDb, 1.2) << c.frequency << " Hz";
        EXPECT_NEAR(measured, decibels(std::abs(toneResponse(c.frequency, 48000.0, 1.0, c.filters))), 0.01);
    }
}

TEST(BuildStage, ResonatorFadesNearNyquist)
{
    struct Case
    {
        double rate;
        double build;
        std::array<double, 6> fades;
    };
    // Harmonic n of 60 * 150^b Hz: full below 0.32 of the rate, gone from 0.4 of it; the
    // second harmonic of 9 kHz at 48 kHz lies at t = 0.6875 of the fade, 1 - t^2 (3 - 2t).
    const double second = 1.0 - 0.6875 * 0.6875 * (3.0 - 2.0 * 0.6875);
    for (const auto& c : {Case{48000.0, 1.0, {1.0, second, 0.0, 0.0, 0.0, 0.0}},
                          Case{96000.0, 1.0, {1.0, 1.0, 1.0, second, 0.0, 0.0}},
                          Case{48000.0, 0.0, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}}})
    {
        auto stage = preparedStage(c.rate);
        processMono(stage, 0.0, {.filters = peak, .harmonic = true, .build = c.build});
        for (int n = 0; n < 6; ++n)
            EXPECT_NEAR(stage.getResonatorFade(n), c.fades[static_cast<std::size_t>(n)], 1e-12)
                << c.rate << " Hz, harmonic " << n + 1;
    }
    EXPECT_NEAR(second, 0.23, 0.005);
}

TEST(BuildStage, HarmonicResonatorsReplaceThePeak)
{
    // At b = 0 the fundamental is 60 Hz: its resonator adds 2.8 times a unity band-pass.
    const StageSettings harmonic{.filters = peak, .harmonic = true, .build = 0.0};
    EXPECT_NEAR(measuredGain(48000.0, harmonic, 60.0), 3.8, 0.05);
    EXPECT_NEAR(measuredGain(48000.0, harmonic, 120.0), 1.0 + 2.8 / std::pow(2.0, 1.3), 0.08);
    // The +8 dB peak at 100 Hz has faded out, leaving only the resonators' skirts.
    EXPECT_LT(decibels(measuredGain(48000.0, harmonic, 100.0)), 2.0);
}

TEST(BuildStage, HarmonicMixGlidesOver20Milliseconds)
{
    auto stage = preparedStage(48000.0);
    StageSettings settings{.filters = peak, .harmonic = true};
    for (int n = 0; n < 959; ++n)
        processMono(stage, 0.0, settings);
    EXPECT_LT(stage.getHarmonicMix(), 1.0);
    EXPECT_GT(stage.getHarmonicMix(), 0.99);
    processMono(stage, 0.0, settings);
    processMono(stage, 0.0, settings);
    EXPECT_EQ(stage.getHarmonicMix(), 1.0);
}

TEST(BuildStage, ResonatorsStartClearedAfterTheyFadedOut)
{
    // On, off until the share is back at 0, on again: the second start must sound exactly like a
    // first start, so the resonators were cleared.
    const auto input = gaussianNoise(6400, 0.2, 9);
    StageSettings on{.filters = peak, .harmonic = true, .build = 0.4};
    StageSettings off = on;
    off.harmonic = false;
    auto toggled = preparedStage(48000.0);
    auto plain = preparedStage(48000.0);
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        const bool firstPhase = n < 2048;
        const bool lastPhase = n >= 4096;
        const double a = processMono(toggled, input[n], firstPhase || lastPhase ? on : off);
        const double b = processMono(plain, input[n], lastPhase ? on : off);
        if (n >= 3200)
            ASSERT_EQ(a, b) << n;
    }
}

TEST(BuildStage, MonoTouchesOnlyChannelZero)
{
    const auto input = gaussianNoise(3000, 0.3, 4);
    StageSettings settings{.characters = {0.3, 0.3, 0.4},
                           .filters = {0.2, 0.3, 0.5},
                           .harmonic = true,
                           .build = 0.6,
                           .drive = 0.7};
    auto mono = preparedStage(48000.0);
    auto reference = preparedStage(48000.0);
    for (const double x : input)
    {
        // A NaN on channel 1 would reach the shared automatic gain if it were read.
        const std::array<double, 2> dry{x, std::nan("")};
        std::array<double, 2> wet{0.0, 12345.0};
        mono.process(dry, wet, 1, settings.characters, settings.filters, settings.harmonic, settings.build,
                     settings.drive);
        ASSERT_EQ(wet[1], 12345.0);
        ASSERT_EQ(wet[0], processMono(reference, x, settings));
    }
}

TEST(BuildStage, CoefficientsRefreshOnEvery32ndCall)
{
    auto stage = preparedStage(48000.0);
    StageSettings settings{.filters = peak};
    double previous = -1.0;
    for (int n = 0; n < 200; ++n)
    {
        settings.build = n / 200.0; // gliding every call; the peak sweeps over the whole range
        processMono(stage, 0.0, settings);
        const double g = stage.getFilterG(2);
        EXPECT_EQ(g != previous, n % 32 == 0) << "call " << n;
        previous = g;
    }
    stage.resetRunningState();
    EXPECT_EQ(stage.getRefreshCounter(), 0);
    settings.build = 0.2;
    processMono(stage, 0.0, settings);
    EXPECT_NE(stage.getFilterG(2), previous);
}

TEST(BuildStage, ResetRunningStateStartsClean)
{
    StageSettings settings{
        .characters = {0.2, 0.3, 0.5}, .filters = {0.3, 0.3, 0.4}, .build = 0.7, .drive = 0.8};
    auto used = preparedStage(44100.0);
    for (const double x : gaussianNoise(5000, 0.4, 1))
        processStereo(used, x, -x, settings);
    used.resetRunningState();
    EXPECT_FALSE(used.isActive());
    auto fresh = preparedStage(44100.0);
    for (const double x : gaussianNoise(5000, 0.4, 2))
        ASSERT_EQ(processStereo(used, x, 0.5 * x, settings), processStereo(fresh, x, 0.5 * x, settings));
    EXPECT_TRUE(used.isActive());
}

TEST(BuildStage, PrepareReturnsToAFreshStage)
{
    const StageSettings everything{.characters = {0.2, 0.3, 0.5},
                                   .filters = {0.2, 0.3, 0.5},
                                   .harmonic = true,
                                   .build = 0.9,
                                   .drive = 0.8};
    BuildStage used;
    used.prepare(96000.0);
    for (const double x : gaussianNoise(4000, 0.4, 1))
        processStereo(used, x, -x, everything);
    used.prepare(44100.0);
    auto fresh = preparedStage(44100.0);
    EXPECT_FALSE(used.isActive());
    EXPECT_EQ(used.getHarmonicMix(), 0.0);
    const StageSettings later{.characters = heavyOnly, .filters = peak, .build = 0.3, .drive = 0.5};
    for (const double x : gaussianNoise(3000, 0.4, 2))
        ASSERT_EQ(processStereo(used, x, 0.5 * x, later), processStereo(fresh, x, 0.5 * x, later));
}

TEST(BuildStage, LongNoiseStaysFiniteAndBounded)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        auto stage = preparedStage(rate);
        const auto left = gaussianNoise(static_cast<std::size_t>(rate * 4), 0.5, 21);
        const auto right = gaussianNoise(left.size(), 0.5, 22);
        double largest = 0.0;
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            const double b = 0.5 + 0.5 * std::sin(static_cast<double>(n) / rate * 3.0);
            StageSettings settings{
                .characters = heavyOnly, .filters = peak, .harmonic = true, .build = b, .drive = b * b};
            const auto wet = processStereo(stage, left[n], right[n], settings);
            ASSERT_TRUE(std::isfinite(wet[0]) && std::isfinite(wet[1]));
            largest = std::max({largest, std::abs(wet[0]), std::abs(wet[1])});
        }
        EXPECT_LT(largest, 16.0) << rate << " Hz";
    }
}

TEST(BuildStage, MatchesThePlainStepByStepStage)
{
    // Every argument glides or switches somewhere in the run: characters and filter types
    // crossfade, Build and Drive sweep, harmonic mode goes on and off, and the stream is stereo
    // for a while and mono for a while.
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        auto stage = preparedStage(rate);
        PlainBuildStage plain(rate);
        const auto left = gaussianNoise(30000, 0.3, 41);
        const auto right = gaussianNoise(left.size(), 0.3, 42);
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            const double phase = static_cast<double>(n) / static_cast<double>(left.size());
            const double a = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 3.0 * phase);
            const double c = 0.5 + 0.5 * std::cos(2.0 * std::numbers::pi * 2.0 * phase);
            const std::array<double, 3> characters{a * (1.0 - c), (1.0 - a) * (1.0 - c), c};
            const std::array<double, 3> filters{1.0 - a, a * (1.0 - c), a * c};
            const bool harmonic = (n / 3000) % 2 == 1;
            const double build = 0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 5.0 * phase);
            const double drive = phase < 0.1 ? 0.0 : build * build;
            const int channels = (n / 7000) % 3 == 2 ? 1 : 2;

            const std::array<double, 2> dry{left[n], right[n]};
            std::array<double, 2> wet = dry;
            stage.process(dry, wet, channels, characters, filters, harmonic, build, drive);
            double plainWet[2] = {dry[0], dry[1]};
            plain.process(dry.data(), plainWet, channels, characters, filters, harmonic, build, drive);
            ASSERT_EQ(wet[0], plainWet[0]) << rate << " Hz, sample " << n;
            if (channels == 2)
                ASSERT_EQ(wet[1], plainWet[1]) << rate << " Hz, sample " << n;
        }
    }
}

TEST(BuildStage, ResetKeepsTheResonatorShareAndTheToneAmount)
{
    // The reset clears what the signal left behind, not how far the harmonic glide has come. A
    // stage that reaches the full resonator share in silence holds no running state, so a stage
    // reset from the same share must sound exactly like it, whether harmonic mode then stays on
    // or glides off. Build above 0.75 gives the tone amount a value to keep. Whether the flag
    // that the share was above 0 survives cannot be heard: its one use, clearing the resonators
    // when the share comes back to 0, acts on states that the reset has already cleared.
    const double rate = 48000.0;
    const StageSettings harmonicOn{
        .characters = {0.2, 0.3, 0.5}, .filters = peak, .harmonic = true, .build = 0.9};
    StageSettings harmonicOff = harmonicOn;
    harmonicOff.harmonic = false;
    for (const auto& after : {harmonicOn, harmonicOff})
    {
        auto reset = preparedStage(rate);
        StageSettings driven = harmonicOn;
        driven.drive = 0.6;
        for (const double x : gaussianNoise(3000, 0.3, 61))
            processStereo(reset, x, -x, driven);
        ASSERT_EQ(reset.getHarmonicMix(), 1.0);
        const double toneAmount = reset.getToneAmount();
        ASSERT_GT(toneAmount, 0.0);
        reset.resetRunningState();
        EXPECT_EQ(reset.getHarmonicMix(), 1.0);
        EXPECT_EQ(reset.getToneAmount(), toneAmount);

        // 2048 silent calls without drive: the counter is back at 0 and no state has moved.
        auto silent = preparedStage(rate);
        for (int n = 0; n < 2048; ++n)
            processStereo(silent, 0.0, 0.0, harmonicOn);
        ASSERT_EQ(silent.getHarmonicMix(), 1.0);

        StageSettings later = after;
        later.drive = 0.4;
        for (const double x : gaussianNoise(3000, 0.3, 62))
            ASSERT_EQ(processStereo(reset, x, 0.5 * x, later), processStereo(silent, x, 0.5 * x, later));
    }
}
