// A host may hand over NaN, infinities or absurd samples (a broken plug-in before this one, a
// damaged file). The tone stages must not keep them: after such a burst the engine's output is
// finite again from the next block on, and it soon sounds as if the burst had never been.

#include "Engine.h"
#include "HeavyModel.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int blockSize = 512;
// Late enough for every glide and smoothing to have settled, so that a synchronised pulse with
// Build in runs the steady path through the burst.
constexpr std::size_t burstStart = 20000;
constexpr std::size_t burstLength = 10;
// The first sample of the block after the one that holds the burst's last sample.
constexpr std::size_t nextBlockStart = (burstStart + burstLength + blockSize - 1) / blockSize * blockSize;

struct BadValue
{
    const char* name;
    float value;
};

const BadValue badValues[]{
    {"NaN", std::numeric_limits<float>::quiet_NaN()},
    {"PlusInfinity", std::numeric_limits<float>::infinity()},
    {"MinusInfinity", -std::numeric_limits<float>::infinity()},
    {"Huge", 1e30f},
};

void PrintTo(const BadValue& bad, std::ostream* out)
{
    *out << bad.name;
}

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

enum class Clock
{
    hz,       // free-running: every sample takes the engine's general path
    hostTempo // synchronised to a playing host: the current sound takes the steady path
};

void PrintTo(Clock clock, std::ostream* out)
{
    *out << (clock == Clock::hz ? "Hz" : "host tempo");
}

// Build on with everything that keeps state running: the drive, the automatic gain, the peak
// filter with its harmonic resonators, the final tone.
EngineSettings buildOn(bool currentSound, int character, Clock clock = Clock::hz)
{
    EngineSettings s;
    s.rateModeHz = clock == Clock::hz;
    s.depthPct = 50.0;
    s.buildEnabled = true;
    s.buildPct = 80.0;
    s.drivePct = 70.0;
    s.driveCharacter = character;
    s.filterType = 2;
    s.harmonicMode = true;
    s.driveModel = true;
    s.soundRevision = currentSound;
    return s;
}

Stereo render(double rate, const EngineSettings& settings, Stereo signal, int block = blockSize)
{
    Engine engine;
    engine.prepare(rate);
    TransportInfo transport;
    transport.isPlaying = true;
    transport.ppqValid = true;
    for (std::size_t start = 0; start < signal.left.size(); start += static_cast<std::size_t>(block))
    {
        const auto n = std::min<std::size_t>(static_cast<std::size_t>(block), signal.left.size() - start);
        float* channels[2] = {signal.left.data() + start, signal.right.data() + start};
        transport.ppqPosition = static_cast<double>(start) / rate * transport.bpm / 60.0;
        engine.process(channels, 2, static_cast<int>(n), settings, transport, false);
    }
    return signal;
}

Stereo noise(std::size_t length, double level)
{
    const auto left = gaussianNoise(length, level, 71);
    const auto right = gaussianNoise(length, level, 72);
    return {{left.begin(), left.end()}, {right.begin(), right.end()}};
}

double largestDifference(const std::vector<float>& a, const std::vector<float>& b, std::size_t from)
{
    double largest = 0.0;
    for (std::size_t n = from; n < a.size(); ++n)
        largest = std::max(largest, std::abs(static_cast<double>(a[n]) - b[n]));
    return largest;
}

// value, current sound, rate, character, clock
using BurstCase = std::tuple<BadValue, bool, double, int, Clock>;

class BadInputBurst : public ::testing::TestWithParam<BurstCase>
{
};

TEST_P(BadInputBurst, OutputIsFiniteFromTheNextBlockAndSoonAsIfNothingHappened)
{
    const auto& [bad, currentSound, rate, character, clock] = GetParam();
    const auto settings = buildOn(currentSound, character, clock);
    const auto clean = noise(static_cast<std::size_t>(rate * 1.5), 0.25);
    auto damaged = clean;
    for (std::size_t n = burstStart; n < burstStart + burstLength; ++n)
        damaged.left[n] = bad.value;

    const auto expected = render(rate, settings, clean);
    const auto actual = render(rate, settings, damaged);

    for (std::size_t n = nextBlockStart; n < actual.left.size(); ++n)
    {
        ASSERT_TRUE(std::isfinite(actual.left[n]) && std::isfinite(actual.right[n])) << "sample " << n;
        // The noise peaks near 1; Build may add a few dB, never a leftover of the burst.
        ASSERT_LT(std::max(std::abs(actual.left[n]), std::abs(actual.right[n])), 4.0f) << "sample " << n;
    }
    // The stages started clean where the burst was found; their filters, level trackers and the
    // Heavy model's warm-up have long settled half a second later.
    const auto settled = nextBlockStart + static_cast<std::size_t>(rate / 2);
    EXPECT_LT(largestDifference(actual.left, expected.left, settled), 1e-5);
    EXPECT_LT(largestDifference(actual.right, expected.right, settled), 1e-5);
    // The legacy path's channels share nothing, so the clean one never notices; the current
    // stage's automatic gain measures both channels together.
    if (!currentSound)
        EXPECT_EQ(actual.right, expected.right);
}

std::string burstName(const ::testing::TestParamInfo<BurstCase>& info)
{
    const auto& [bad, currentSound, rate, character, clock] = info.param;
    return std::string(bad.name) + (currentSound ? "Current" : "Legacy") +
           std::to_string(static_cast<int>(rate)) + (character == 0 ? "Warm" : "Heavy") +
           (clock == Clock::hz ? "" : "Steady");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, BadInputBurst,
                         ::testing::Combine(::testing::ValuesIn(badValues), ::testing::Bool(),
                                            ::testing::Values(48000.0, 44100.0), ::testing::Values(0, 2),
                                            ::testing::Values(Clock::hz)),
                         burstName);

// Only the current sound has a steady path.
INSTANTIATE_TEST_SUITE_P(SteadyRuns, BadInputBurst,
                         ::testing::Combine(::testing::ValuesIn(badValues), ::testing::Values(true),
                                            ::testing::Values(48000.0, 44100.0), ::testing::Values(0, 2),
                                            ::testing::Values(Clock::hostTempo)),
                         burstName);

TEST(BadInput, LoudButFiniteSignalsAreNeverReset)
{
    // A reset happens at a block's end, so it would make the sound depend on where the host
    // cuts the blocks; a signal 120 dB above full scale must not cause one.
    for (const bool currentSound : {true, false})
    {
        for (const int character : {0, 1, 2})
        {
            const auto loud = noise(24000, 1e6);
            const auto settings = buildOn(currentSound, character);
            const auto whole = render(48000.0, settings, loud, 24000);
            const auto cut = render(48000.0, settings, loud, 64);
            EXPECT_EQ(cut.left, whole.left) << currentSound << " " << character;
            EXPECT_EQ(cut.right, whole.right) << currentSound << " " << character;
        }
    }
}

TEST(BadInput, HeavyModelTellsWhetherItsStateIsUsable)
{
    struct Row
    {
        double sample;
        bool usable;
    };
    const Row rows[]{
        {0.5, true},
        {1e6, true},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
        {-std::numeric_limits<double>::infinity(), false},
        {1e30, false},
    };
    for (const double rate : {48000.0, 44100.0})
    {
        for (const auto& row : rows)
        {
            HeavyModel model;
            model.prepare(rate);
            for (const double x : gaussianNoise(1000, 0.3, 81))
                model.process(x);
            model.process(row.sample);
            // A NaN or an infinity stays for good; an absurd value for far longer than a block.
            for (const double x : gaussianNoise(blockSize, 0.3, 82))
                model.process(x);
            EXPECT_EQ(model.hasUsableState(), row.usable) << row.sample << " at " << rate;

            model.reset();
            EXPECT_TRUE(model.hasUsableState());
        }
    }
}
} // namespace
