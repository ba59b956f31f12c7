#include "ProcessorFixture.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
constexpr int blockSize = 480;

// Runs blocks of a constant input; returns the last block's first channel.
std::vector<float> renderConstant(Processor& processor, float input, int blocks, bool viaBypassedCall)
{
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), input, blockSize);
        if (viaBypassedCall)
            processor.processBlockBypassed(buffer, midi);
        else
            processor.processBlock(buffer, midi);
    }
    return {buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize};
}

// Dry means bit for bit, so the comparison is exact.
bool allEqual(const std::vector<float>& samples, float value)
{
    return std::all_of(samples.begin(), samples.end(),
                       [value](float s) { return std::equal_to<float>{}(s, value); });
}
} // namespace

// Hz mode runs without any transport, so these blocks pulse unless bypass reaches the engine.
class ProcessorBypass : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        setPlain("rate_mode", 1.0f);
        setPlain("rate_hz", 10.0f);
        setPlain("output_db", -6.0f);
    }
};

TEST_F(ProcessorBypass, RunningInHzModePulsesTheSignal)
{
    EXPECT_FALSE(allEqual(renderConstant(processor, 0.5f, 20, false), 0.5f));
}

TEST_F(ProcessorBypass, BypassParameterGivesTheDryInputExactly)
{
    setPlain("bypass", 1.0f);
    EXPECT_TRUE(allEqual(renderConstant(processor, 0.5f, 20, false), 0.5f));
}

TEST_F(ProcessorBypass, BypassedCallForcesBypassWhateverTheParameterSays)
{
    ASSERT_FLOAT_EQ(plain("bypass"), 0.0f);
    EXPECT_TRUE(allEqual(renderConstant(processor, 0.5f, 20, true), 0.5f));
}
