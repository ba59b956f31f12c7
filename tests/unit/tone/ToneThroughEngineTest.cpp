/*
 * Runs the whole Engine on seeded noise, with Build set for a heavy, peaked, driven tone, and
 * checks three things in each sound revision. Cutting the stream into different block sizes must
 * change no sample. Build must change the output by more than a tenth of its energy, while Build
 * off must leave the input untouched. Ten seconds of loud noise at three rates must stay finite
 * and under 16.
 */
#include "Engine.h"
#include "ToneFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// Output of both channels, kept as float like the engine's buffers.
struct Render
{
    std::vector<float> left;
    std::vector<float> right;
};

// Hz mode runs without a host transport; Depth 0 leaves only Build to change the signal.
EngineSettings buildSettings(bool currentSound)
{
    EngineSettings s;
    s.rateModeHz = true;
    s.depthPct = 0.0;
    s.buildEnabled = true;
    s.buildPct = 85.0;
    s.drivePct = 80.0;
    s.driveLink = false;
    s.driveCharacter = 2; // Heavy
    s.filterType = 2;     // Peak
    s.harmonicMode = true;
    s.driveModel = true;
    s.soundRevision = currentSound;
    return s;
}

Render render(double rate, const EngineSettings& settings, const std::vector<float>& left,
              const std::vector<float>& right, int blockSize)
{
    // A new Engine for each render means every render starts from the same state, so two renders
    // can be compared sample for sample.
    Engine engine;
    engine.prepare(rate);
    // out starts as copies of the input because the engine processes the channel pointers in
    // place.
    Render out{left, right};
    const TransportInfo transport;
    // The last block is cut to what remains: 6000 samples in blocks of 7 make 857 full blocks
    // (5999 samples) and a final block of 1.
    for (std::size_t start = 0; start < left.size(); start += static_cast<std::size_t>(blockSize))
    {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), left.size() - start));
        float* channels[2] = {out.left.data() + start, out.right.data() + start};
        engine.process(channels, 2, n, settings, transport, false);
    }
    return out;
}

// The noise is drawn in double and then narrowed to float for the engine.
std::vector<float> floatNoise(std::size_t length, double level, unsigned seed)
{
    const auto noise = gaussianNoise(length, level, seed);
    return {noise.begin(), noise.end()};
}
} // namespace

TEST(ToneThroughEngine, BlockSizeDoesNotChangeTheSound)
{
    // Build glides in from 0 over the first 10 ms, so the coefficients step every 32 samples
    // while it moves; hosts that cut the stream differently must hear the same.
    for (const bool currentSound : {true, false})
    {
        const auto settings = buildSettings(currentSound);
        const auto left = floatNoise(6000, 0.3, 1);
        const auto right = floatNoise(6000, 0.3, 2);
        const Render whole = render(48000.0, settings, left, right, 6000);
        // Sizes 31, 32 and 33 end blocks just before, on and just after the 32-sample coefficient
        // refresh. Sizes 1 and 7 cut the stream at every sample or at odd places.
        for (const int blockSize : {1, 7, 31, 32, 33, 480})
        {
            const Render cut = render(48000.0, settings, left, right, blockSize);
            EXPECT_EQ(cut.left, whole.left)
                << "block " << blockSize << (currentSound ? " current" : " legacy");
            EXPECT_EQ(cut.right, whole.right)
                << "block " << blockSize << (currentSound ? " current" : " legacy");
        }
    }
}

TEST(ToneThroughEngine, BuildIsAudibleInBothSoundRevisions)
{
    for (const bool currentSound : {true, false})
    {
        auto settings = buildSettings(currentSound);
        const auto left = floatNoise(24000, 0.2, 3);
        const auto right = floatNoise(24000, 0.2, 4);
        const Render on = render(48000.0, settings, left, right, 256);
        settings.buildEnabled = false;
        const Render off = render(48000.0, settings, left, right, 256);
        double difference = 0.0;
        double level = 0.0;
        // The first 12000 samples, a quarter second at 48 kHz, are skipped so that only the
        // settled sound is compared.
        for (std::size_t n = 12000; n < left.size(); ++n)
        {
            difference += std::pow(on.left[n] - off.left[n], 2);
            level += std::pow(off.left[n], 2);
            ASSERT_EQ(off.left[n], left[n]); // Build off and Depth 0: the input, untouched
        }
        // The energy of the difference must exceed 10 % of the dry energy.
        EXPECT_GT(difference, 0.1 * level) << (currentSound ? "current" : "legacy");
    }
}

TEST(ToneThroughEngine, LongNoiseStaysFiniteAndBounded)
{
    for (const double rate : {44100.0, 48000.0, 96000.0})
    {
        for (const bool currentSound : {true, false})
        {
            // Ten seconds of samples at each rate.
            const auto length = static_cast<std::size_t>(rate * 10);
            const auto left = floatNoise(length, 0.5, 5);
            const auto right = floatNoise(length, 0.5, 6);
            const Render out = render(rate, buildSettings(currentSound), left, right, 512);
            float largest = 0.0f;
            for (std::size_t n = 0; n < length; ++n)
            {
                ASSERT_TRUE(std::isfinite(out.left[n]) && std::isfinite(out.right[n]));
                largest = std::max({largest, std::abs(out.left[n]), std::abs(out.right[n])});
            }
            // The peak over the whole run must stay below 16, with input noise of standard
            // deviation 0.5.
            EXPECT_LT(largest, 16.0f) << rate << (currentSound ? " current" : " legacy");
        }
    }
}
