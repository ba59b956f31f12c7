#include "HeavyModel.h"
#include "Biquad.h"
#include "HeavyWeights.h"
#include "SineProbe.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr double networkLimit = HeavyModel::outputScale;

// The model's low band rebuilt from the Butterworth formulas, to separate the network's
// contribution from what the model adds back.
struct LowBandReference
{
    explicit LowBandReference(double rate)
    {
        const double w = 2.0 * std::numbers::pi * 100.0 / rate;
        const double c = std::cos(w);
        const double alpha = std::sin(w) / std::sqrt(2.0);
        const double a0 = 1.0 + alpha;
        for (auto& s : sections)
        {
            s.b0 = (1.0 - c) / (2.0 * a0);
            s.b1 = (1.0 - c) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * c / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
    }

    double operator()(double x) { return sections[1].process(sections[0].process(x)); }

    Biquad sections[2];
};

// The delays of the 38 taps in samples at 48 kHz: every delay from 0 to 31, then six longer ones.
constexpr std::array<int, HeavyModel::numTaps> tapsAt48k = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  17,  18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 48, 64, 96, 128, 256, 512};

// tanh at the points i / 512 (i = 0..4096) and its slope 1 - tanh^2 there. Built as the model
// builds its own, a constant initialised once from std::tanh: GCC evaluates such an initialiser
// at compile time, where tanh comes out correctly rounded, while glibc's run-time tanh is 1 or 2 ulps
// off at a few hundred of the points. Built alike, the two tables hold the same bits whichever
// way the compiler goes.
struct PlainTanhTable
{
    std::array<double, 4097> Y;
    std::array<double, 4097> S;
};

const PlainTanhTable& plainTanhTable()
{
    static const PlainTanhTable table = []
    {
        PlainTanhTable t{};
        for (std::size_t i = 0; i < t.Y.size(); ++i)
        {
            t.Y[i] = std::tanh(static_cast<double>(i) / 512);
            t.S[i] = 1.0 - t.Y[i] * t.Y[i];
        }
        return t;
    }();
    return table;
}

// tanh by cubic Hermite interpolation between the table's points, with their exact slopes.
double plainTableTanh(double x)
{
    if (std::abs(x) >= 8.0)
        return std::tanh(x);
    const auto& [Y, S] = plainTanhTable();
    const double u = 512.0 * std::abs(x);
    const auto i = static_cast<std::size_t>(std::floor(u));
    const double t = u - static_cast<double>(i);
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    const double h10 = t3 - 2.0 * t2 + t;
    const double h01 = 3.0 * t2 - 2.0 * t3;
    const double h11 = t3 - t2;
    const double y = h00 * Y[i] + h10 * S[i] / 512 + h01 * Y[i + 1] + h11 * S[i + 1] / 512;
    return std::copysign(y, x);
}

// The model written out plainly, one step after another, to check the fast one against.
class PlainHeavyModel
{
public:
    explicit PlainHeavyModel(double sampleRate)
        : rate(std::clamp(sampleRate, 32000.0, 192000.0)), lowBand(rate)
    {
        const double w = 2.0 * std::numbers::pi * 100.0 / rate;
        const double c = std::cos(w);
        const double alpha = std::sin(w) / std::sqrt(2.0);
        const double a0 = 1.0 + alpha;
        for (auto& s : high)
        {
            s.b0 = (1.0 + c) / (2.0 * a0);
            s.b1 = -(1.0 + c) / a0;
            s.b2 = s.b0;
            s.a1 = -2.0 * c / a0;
            s.a2 = (1.0 - alpha) / a0;
        }
        warmup = static_cast<int>(std::ceil(512.0 * rate / 48000.0));
    }

    double process(double x)
    {
        const double low = lowBand(x);
        const double h = high[1].process(high[0].process(x));
        ring[index] = h;
        features[index] = std::asinh(256.0 * h) / 6.0;
        double n = 0.0;
        if (count < warmup)
            ++count;
        else
            n = network();
        index = (index + 1) % 2050;
        return n + low;
    }

private:
    double network() const
    {
        float in[76];
        for (int i = 0; i < 38; ++i)
        {
            const double d = tapsAt48k[static_cast<std::size_t>(i)] * rate / 48000.0;
            const int whole = static_cast<int>(d);
            const double fraction = d - whole;
            const int j0 = (index - whole + 2050) % 2050;
            const int j1 = (j0 + 2049) % 2050;
            const double s = ring[j0] + (ring[j1] - ring[j0]) * fraction;
            in[i] = static_cast<float>(s);
            in[38 + i] = static_cast<float>(fraction == 0.0 ? features[j0] : std::asinh(256.0 * s) / 6.0);
        }
        float h1[24];
        for (int k = 0; k < 24; ++k)
        {
            float sum = 0.0f;
            for (int j = 0; j < 76; ++j)
                sum += in[j] * heavyWeights::W1[j][k];
            h1[k] = static_cast<float>(plainTableTanh(sum));
        }
        float h2[12];
        for (int m = 0; m < 12; ++m)
        {
            float sum = 0.0f;
            for (int k = 0; k < 24; ++k)
                sum += h1[k] * heavyWeights::W2[k][m];
            h2[m] = static_cast<float>(plainTableTanh(sum));
        }
        float o = 0.0f;
        for (int m = 0; m < 12; ++m)
            o += h2[m] * heavyWeights::w3[m];
        return 0.0632455532 * plainTableTanh(15.962098519751036 * static_cast<double>(o));
    }

    double rate;
    LowBandReference lowBand;
    Biquad high[2];
    int warmup = 0;
    int count = 0;
    int index = 0;
    double ring[2050] = {};
    double features[2050] = {};
};

} // namespace

// Loud and quiet stretches, so that the table's far end and its library fallback are used.
std::vector<double> loudAndQuietNoise()
{
    auto input = gaussianNoise(12000, 0.4, 31);
    for (std::size_t n = 6000; n < 9000; ++n)
        input[n] *= 0.001;
    for (std::size_t n = 9000; n < input.size(); ++n)
        input[n] *= 60.0;
    return input;
}

TEST(HeavyModel, MatchesThePlainStepByStepModelWhereTapsFallOnSamples)
{
    // Every feature comes from the library's asinh, so the two agree bit for bit.
    const auto input = loudAndQuietNoise();
    for (const double rate : {48000.0, 96000.0, 192000.0})
    {
        HeavyModel model;
        model.prepare(rate);
        PlainHeavyModel plain(rate);
        for (std::size_t n = 0; n < input.size(); ++n)
            ASSERT_EQ(model.process(input[n]), plain.process(input[n])) << rate << " Hz, sample " << n;
    }
}

TEST(HeavyModel, MatchesThePlainStepByStepModelClosely)
{
    // Between samples the features come from the model's own asinh, within 2 ulp of the
    // library's; rounded to the network's single precision they seldom differ at all, and where
    // one lies on a rounding boundary it moves by one float step. That moves the output, whose
    // network part spans +-0.063, by far less than this.
    constexpr double tolerance = 1e-6;
    const auto input = loudAndQuietNoise();
    for (const double rate : {22050.0, 44100.0, 88200.0})
    {
        HeavyModel model;
        model.prepare(rate);
        PlainHeavyModel plain(rate);
        double largest = 0.0;
        int differing = 0;
        for (std::size_t n = 0; n < input.size(); ++n)
        {
            const double fast = model.process(input[n]);
            const double reference = plain.process(input[n]);
            ASSERT_NEAR(fast, reference, tolerance) << rate << " Hz, sample " << n;
            largest = std::max(largest, std::abs(fast - reference));
            differing += fast != reference ? 1 : 0;
        }
        std::printf("%.0f Hz: %d of %zu samples differ, by at most %.3g\n", rate, differing, input.size(),
                    largest);
    }
}

TEST(HeavyModel, TapTableHoldsTheGivenDelays)
{
    for (int tap = 0; tap < HeavyModel::numTaps; ++tap)
    {
        const auto i = static_cast<std::size_t>(tap);
        EXPECT_EQ(HeavyModel::tapTable[i], tapsAt48k[i]) << "tap " << tap;
        EXPECT_EQ(HeavyModel().getTapDelay(tap), tapsAt48k[i]) << "tap " << tap; // prepared at 48 kHz
    }
}

TEST(HeavyModel, TanhTableHoldsTanhAtItsPoints)
{
    // At a table point the interpolation gives the point's value itself.
    const auto& Y = plainTanhTable().Y;
    for (int i = 0; i < 4096; ++i)
    {
        const double x = i / 512.0;
        ASSERT_EQ(HeavyModel::tableTanh(x), Y[static_cast<std::size_t>(i)]) << "point " << i;
        ASSERT_EQ(HeavyModel::tableTanh(-x), -Y[static_cast<std::size_t>(i)]) << "point " << i;
        // However it was evaluated, the table holds tanh: within 2 ulps of glibc's run-time tanh,
        // which is that far off at one of the points.
        const double library = std::tanh(x);
        ASSERT_LE(std::abs(Y[static_cast<std::size_t>(i)] - library),
                  2.0 * std::abs(std::nextafter(library, 2.0) - library))
            << "point " << i;
    }
}

TEST(HeavyModel, TableTanhInterpolatesWithTheExactSlopes)
{
    // Between the points the values depend on both neighbours' values and slopes; beyond 8 the
    // library takes over.
    for (int n = -1900000; n <= 1900000; n += 7)
    {
        const double x = n * 5e-6 + 1.3e-9;
        ASSERT_EQ(HeavyModel::tableTanh(x), plainTableTanh(x)) << x;
    }
    const double lastInterval = std::nextafter(8.0, 0.0);
    EXPECT_EQ(HeavyModel::tableTanh(lastInterval), plainTableTanh(lastInterval));
}

TEST(HeavyModel, TrainedWeightsKeepTheGivenEntriesAndRanges)
{
    const float w3[12] = {-0.19741936f, -0.1546134f, -0.10877659f, -0.041437868f, -0.39962855f, -0.21455221f,
                          0.13831851f,  0.21364054f, -0.10593143f, 0.0962738f,    0.55217427f,  0.19795182f};
    for (int m = 0; m < 12; ++m)
        EXPECT_EQ(heavyWeights::w3[m], w3[m]);
    EXPECT_EQ(heavyWeights::W1[0][0], -0.07723464f);
    EXPECT_EQ(heavyWeights::W1[0][1], 0.35862276f);
    EXPECT_EQ(heavyWeights::W1[0][2], -0.12882484f);
    EXPECT_EQ(heavyWeights::W2[0][0], 0.16435517f);
    EXPECT_EQ(heavyWeights::W2[0][1], 0.4107664f);
    EXPECT_EQ(heavyWeights::W2[0][2], 0.9635152f);
    for (const auto& row : heavyWeights::W1)
        for (const float w : row)
            ASSERT_TRUE(w >= -0.8305f && w <= 0.5285f) << w;
    for (const auto& row : heavyWeights::W2)
        for (const float w : row)
            ASSERT_TRUE(w >= -0.6355f && w <= 0.9645f) << w;
}

TEST(HeavyModel, SilenceGivesExactlyZeroAtEveryRate)
{
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
    {
        HeavyModel model;
        model.prepare(rate);
        for (int n = 0; n < 6000; ++n)
            ASSERT_EQ(model.process(0.0), 0.0) << rate << " Hz, sample " << n;
    }
}

TEST(HeavyModel, WarmupLengthFollowsTheClampedRate)
{
    struct Case
    {
        double rate;
        std::uint64_t warmup;
    };
    // ceil(512 * r / 48000) with r limited to 32..192 kHz.
    for (const auto [rate, warmup] :
         {Case{48000.0, 512}, Case{44100.0, 471}, Case{96000.0, 1024}, Case{32000.0, 342}, Case{22050.0, 342},
          Case{8000.0, 342}, Case{88200.0, 941}, Case{192000.0, 2048}, Case{384000.0, 2048}})
    {
        HeavyModel model;
        model.prepare(rate);
        EXPECT_EQ(model.getWarmupLength(), warmup) << rate << " Hz";
    }
}

TEST(HeavyModel, WarmupGivesTheLowBandAloneThenTheNetworkJoins)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        HeavyModel model;
        model.prepare(rate);
        LowBandReference lowBand(rate);
        const auto input = gaussianNoise(4000, 0.5, 7);
        const auto warmup = model.getWarmupLength();
        std::size_t firstDifferent = input.size();
        for (std::size_t n = 0; n < input.size(); ++n)
        {
            const double y = model.process(input[n]);
            const double low = lowBand(input[n]);
            if (y != low && firstDifferent == input.size())
                firstDifferent = n;
        }
        // Loud noise: the network speaks on the very first sample after the warm-up.
        EXPECT_EQ(firstDifferent, warmup) << rate << " Hz";
    }
}

TEST(HeavyModel, ResetRestartsTheWarmupFromAClearedState)
{
    const auto first = gaussianNoise(3000, 0.3, 1);
    const auto second = gaussianNoise(3000, 0.3, 2);
    HeavyModel used;
    used.prepare(44100.0);
    for (const double x : first)
        used.process(x);
    used.reset();
    HeavyModel fresh;
    fresh.prepare(44100.0);
    for (const double x : second)
        ASSERT_EQ(used.process(x), fresh.process(x));
}

TEST(HeavyModel, RateBelow32kHzRunsAsAt32kHz)
{
    HeavyModel slow;
    slow.prepare(22050.0);
    HeavyModel reference;
    reference.prepare(32000.0);
    for (int tap = 0; tap < HeavyModel::numTaps; ++tap)
    {
        EXPECT_EQ(slow.getTapDelay(tap), reference.getTapDelay(tap));
        EXPECT_EQ(slow.getTapFraction(tap), reference.getTapFraction(tap));
    }
    // The 48-sample tap lands on a whole 32 samples at 32 kHz.
    EXPECT_EQ(reference.getTapDelay(32), 32);
    EXPECT_EQ(reference.getTapFraction(32), 0.0);
    for (const double x : gaussianNoise(3000, 0.3, 3))
        ASSERT_EQ(slow.process(x), reference.process(x));

    // Its crossover sits at 100 Hz of 32 kHz, about 68.9 Hz of the real 22.05 kHz: -6 dB there
    // for the Linkwitz-Riley low band.
    HeavyModel model;
    model.prepare(22050.0);
    LowBandReference lowBand(32000.0);
    const double corner = 100.0 * 22050.0 / 32000.0;
    const auto gain = std::abs(measureResponse([&](double x) { return lowBand(x); }, corner, 22050.0));
    EXPECT_NEAR(decibels(gain), -6.02, 0.05);
}

TEST(HeavyModel, TapFractionsAt44100)
{
    HeavyModel model;
    model.prepare(44100.0);
    for (int tap = 0; tap < HeavyModel::numTaps; ++tap)
    {
        const double delay = tapsAt48k[static_cast<std::size_t>(tap)] * 0.91875;
        EXPECT_EQ(model.getTapDelay(tap), static_cast<int>(std::floor(delay))) << "tap " << tap;
        EXPECT_NEAR(model.getTapFraction(tap), delay - std::floor(delay), 1e-12) << "tap " << tap;
    }
    EXPECT_EQ(model.getTapDelay(32), 44); // 48 samples at 48 kHz
    EXPECT_NEAR(model.getTapFraction(32), 0.1, 1e-12);
    EXPECT_EQ(model.getTapDelay(37), 470); // 512 samples
    EXPECT_NEAR(model.getTapFraction(37), 0.4, 1e-12);
}

TEST(HeavyModel, WholeMultiplesOf48kHzHaveNoFractions)
{
    for (const double rate : {48000.0, 96000.0, 144000.0, 192000.0})
    {
        HeavyModel model;
        model.prepare(rate);
        for (int tap = 0; tap < HeavyModel::numTaps; ++tap)
        {
            EXPECT_EQ(model.getTapFraction(tap), 0.0);
            EXPECT_EQ(model.getTapDelay(tap),
                      tapsAt48k[static_cast<std::size_t>(tap)] * static_cast<int>(rate / 48000.0));
        }
    }
}

TEST(HeavyModel, TheNewestTapReadsTheSampleJustWritten)
{
    // After the warm-up in silence every tap but the newest holds zero, so a click is heard on
    // its own sample only if the delay-0 tap reads the slot just written.
    HeavyModel model;
    for (std::uint64_t n = 0; n < model.getWarmupLength() + 600; ++n)
        model.process(0.0);
    LowBandReference lowBand(48000.0);
    const double click = 0.5;
    EXPECT_NE(model.process(click), lowBand(click));
}

TEST(HeavyModel, TableTanhMatchesTheLibraryAcrossItsRange)
{
    double worst = 0.0;
    for (int n = -800000; n <= 800000; ++n)
    {
        const double x = n * 1e-5 + 3.3e-7; // off the grid of table points
        worst = std::max(worst, std::abs(HeavyModel::tableTanh(x) - std::tanh(x)));
    }
    // Cubic Hermite with exact slopes at 1/512 spacing: the error is of order h^4 / 384.
    std::printf("table tanh: largest error %.3g over -8..8\n", worst);
    EXPECT_LT(worst, 1e-12);
}

TEST(HeavyModel, TableTanhSwitchesToTheLibraryAtEight)
{
    EXPECT_EQ(HeavyModel::tableTanh(8.0), std::tanh(8.0));
    EXPECT_EQ(HeavyModel::tableTanh(-8.0), std::tanh(-8.0));
    EXPECT_EQ(HeavyModel::tableTanh(20.0), std::tanh(20.0));
    const double justBelow = std::nextafter(8.0, 0.0); // the table's last interval
    EXPECT_NEAR(HeavyModel::tableTanh(justBelow), std::tanh(justBelow), 1e-15);
    EXPECT_NEAR(HeavyModel::tableTanh(-justBelow), std::tanh(-justBelow), 1e-15);
    EXPECT_EQ(HeavyModel::tableTanh(0.0), 0.0);
    EXPECT_EQ(HeavyModel::tableTanh(1.0 / 512.0), std::tanh(1.0 / 512.0)); // a table point itself
    EXPECT_TRUE(std::isnan(HeavyModel::tableTanh(std::nan(""))));
}

TEST(HeavyModel, TableTanhIsOdd)
{
    for (const double x : {1e-9, 0.001, 0.3, 1.7, 5.5, 7.99})
        EXPECT_EQ(HeavyModel::tableTanh(-x), -HeavyModel::tableTanh(x));
}

// The trained network must be a real drive: a pure 1 kHz sine leaves it rich in harmonics, at
// quiet and loud levels alike, while the network part never leaves its output limit.
TEST(HeavyModel, TrainedNetworkDistortsASineAndStaysBounded)
{
    constexpr double rate = 48000.0;
    constexpr std::size_t window = 4800; // 100 cycles
    for (const double level : {0.01, 0.1, 0.5, 1.0, 4.0})
    {
        HeavyModel model;
        LowBandReference lowBand(rate);
        std::vector<double> in, network;
        for (std::size_t n = 0; n < 4000 + window; ++n)
        {
            const double x = level * std::sin(2.0 * std::numbers::pi * 1000.0 * n / rate);
            const double part = model.process(x) - lowBand(x);
            ASSERT_LE(std::abs(part), networkLimit + 1e-12);
            if (n >= 4000)
            {
                in.push_back(x);
                network.push_back(part);
            }
        }
        auto harmonicRatio = [&](const std::vector<double>& s)
        {
            double power = 0.0;
            for (int h = 2; h <= 15; ++h)
                power += std::pow(amplitudeAt(s, 1000.0 * h, rate), 2);
            return std::sqrt(power) / amplitudeAt(s, 1000.0, rate);
        };
        const double before = harmonicRatio(in);
        const double after = harmonicRatio(network);
        std::printf("1 kHz sine at %.2f: harmonics/fundamental %.2g in, %.3f out\n", level, before, after);
        EXPECT_LT(before, 1e-6);
        // A square wave has 0.43; a clean sine has none.
        EXPECT_GT(after, level < 0.05 ? 0.05 : 0.25) << "level " << level;
        // Without biases the network is odd, so the even harmonics stay out of a pure sine.
        EXPECT_LT(amplitudeAt(network, 2000.0, rate), 1e-6);
        EXPECT_GT(amplitudeAt(network, 1000.0, rate), 0.01);
    }
}

TEST(HeavyModel, ExtremeInputsKeepTheNetworkWithinItsLimit)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        HeavyModel model;
        model.prepare(rate);
        LowBandReference lowBand(rate);
        for (const double x : gaussianNoise(20000, 50.0, 11))
        {
            const double part = model.process(x) - lowBand(x);
            ASSERT_TRUE(std::isfinite(part));
            ASSERT_LE(std::abs(part), networkLimit * (1.0 + 1e-9));
        }
    }
}
