/*
 * Runs processBlock and processBlockBypassed on 50 blocks of constant input in each of six
 * parameter settings, with a play head that always reports a playing 4/4 transport at 120 bpm. It
 * fails if the allocation counter moves while the two calls run.
 */
#include "AllocationCounter.h"
#include "ProcessorFixture.h"

namespace
{
struct PlayingHost : juce::AudioPlayHead
{
    double ppq = 0.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(120.0);
        info.setPpqPosition(ppq);
        info.setTimeSignature(TimeSignature{4, 4});
        info.setIsPlaying(true);
        return info;
    }
};
} // namespace

using AudioThread = ProcessorFixture;

TEST_F(AudioThread, ProcessBlockAllocatesNothingInAnyMode)
{
    PlayingHost host;
    processor.setPlayHead(&host);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;

    const std::vector<std::pair<const char*, float>> modes{
        {"build_enabled", 1.0f}, {"drive_character", 2.0f}, {"harmonic_mode", 1.0f},
        {"stereo_mode", 1.0f},   {"rate_mode", 1.0f},       {"bypass", 1.0f},
    };
    for (const auto& [id, value] : modes)
    {
        // Settings are not reset between entries, so each later mode runs with the earlier ones
        // still set, and the last pass has bypass on as well.
        setPlain(id, value);
        for (int block = 0; block < 50; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.25f, 512);
            const long before = AllocationCounter::allocationsSoFar();
            {
                const AllocationCounter::WatchAllocations watch;
                processor.processBlock(buffer, midi);
                processor.processBlockBypassed(buffer, midi);
            }
            EXPECT_EQ(AllocationCounter::allocationsSoFar(), before) << id;
            // Moves the reported position on by one block: 512 samples at 24000 samples per
            // quarter note, which is what 120 bpm gives at 48 kHz.
            host.ppq += 512.0 / 24000.0;
        }
    }
}
