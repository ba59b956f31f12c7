/*
 * Checks the editor-facing services on the processor. The depth toggle swaps depth between zero
 * and a remembered last non-zero value. randomizeParameters draws new values for a fixed list of
 * parameters. A listener records host notifications so the test can require one begin and end
 * gesture per listed parameter, in list order. A seeded generator replayed alongside predicts each
 * drawn value, and repeated runs check that untouched parameters stay put and that choices come
 * out about evenly.
 */
#include "ProcessorFixture.h"

#include <map>

using EditorServices = ProcessorFixture;

TEST_F(EditorServices, DepthToggleMutesAndRestoresTheLastActiveDepth)
{
    setPlain("depth_pct", 60.0f);
    processor.toggleDepth();
    EXPECT_FLOAT_EQ(plain("depth_pct"), 0.0f);
    EXPECT_FLOAT_EQ(processor.lastActiveDepth.load(), 60.0f);
    processor.toggleDepth();
    EXPECT_FLOAT_EQ(plain("depth_pct"), 60.0f);
}

// With no non-zero depth set yet, the remembered depth starts at 100, so toggling up from zero
// goes to full depth.
TEST_F(EditorServices, DepthToggleFromZeroOnAFreshInstanceGoesToFull)
{
    setPlain("depth_pct", 0.0f);
    EXPECT_FLOAT_EQ(processor.lastActiveDepth.load(), 100.0f);
    processor.toggleDepth();
    EXPECT_FLOAT_EQ(plain("depth_pct"), 100.0f);
}

namespace
{
// Records the gestures and values the host would see.
struct GestureRecorder : juce::AudioProcessorListener
{
    std::vector<int> begun, ended, changed;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
    {
        changed.push_back(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        begun.push_back(index);
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        ended.push_back(index);
    }
};

const std::vector<const char*> randomisedIds{
    "attack_ms",  "release_ms",    "length_pct",   "depth_pct",   "build_enabled", "build_pct",
    "drive_pct",  "timing",        "stereo_phase", "stereo_mode", "filter_type",   "drive_character",
    "drive_link", "harmonic_mode", "snap_rate",    "rate_dial"};
} // namespace

TEST_F(EditorServices, RandomiseDrawsOncePerParameterInOrderInsideOneGestureEach)
{
    GestureRecorder recorder;
    processor.addListener(&recorder);
    juce::Random random(1234);
    processor.randomizeParameters(random);
    processor.removeListener(&recorder);

    // The same generator, drawn in the same order, predicts every value.
    juce::Random replay(1234);
    std::vector<int> expectedIndices;
    for (const auto* id : randomisedIds)
    {
        auto* parameter = processor.parameters.getParameter(id);
        const int steps = parameter->getNumSteps();
        // Discrete parameters are expected to take nextInt(steps) spread over 0 .. 1, for example
        // a three-choice list drawing 2 gives 2 / 2 = 1. Continuous ones take one nextFloat. The
        // replay only lines up if the processor draws exactly once per id, in this order.
        const float expected = parameter->isDiscrete()
                                   ? static_cast<float>(replay.nextInt(steps)) / static_cast<float>(steps - 1)
                                   : replay.nextFloat();
        // Converting to plain and back snaps the prediction the way the parameter snaps a stored
        // value, so the stored value is compared with the snapped prediction.
        EXPECT_FLOAT_EQ(parameter->getValue(), parameter->convertTo0to1(parameter->convertFrom0to1(expected)))
            << id;
        expectedIndices.push_back(parameter->getParameterIndex());
    }
    // Only listed parameters may open gestures, and only in this order; any other randomised
    // parameter would add an index and fail.
    EXPECT_EQ(recorder.begun, expectedIndices);
    EXPECT_EQ(recorder.ended, expectedIndices);
}

TEST_F(EditorServices, RandomiseLeavesLevelBypassAndFreeRateAlone)
{
    setPlain("output_db", -7.0f);
    setPlain("bypass", 1.0f);
    setPlain("rate_mode", 1.0f);
    setPlain("rate_hz", 13.0f);
    setPlain("run_while_stopped", 0.0f);
    juce::Random random(99);
    for (int i = 0; i < 20; ++i)
        processor.randomizeParameters(random);
    EXPECT_FLOAT_EQ(plain("output_db"), -7.0f);
    EXPECT_FLOAT_EQ(plain("bypass"), 1.0f);
    EXPECT_FLOAT_EQ(plain("rate_mode"), 1.0f);
    EXPECT_FLOAT_EQ(plain("rate_hz"), 13.0f);
    EXPECT_FLOAT_EQ(plain("run_while_stopped"), 0.0f);
}

TEST_F(EditorServices, RandomiseReachesEveryChoiceWithRoughlyEqualChance)
{
    juce::Random random(7);
    std::map<int, int> rateCounts, boolCounts;
    constexpr int rolls = 1600;
    for (int i = 0; i < rolls; ++i)
    {
        processor.randomizeParameters(random);
        // The plain value of rate_dial is the choice index 0 .. 7 and that of harmonic_mode is 0
        // or 1, so the casts count hits per choice.
        ++rateCounts[static_cast<int>(plain("rate_dial"))];
        ++boolCounts[static_cast<int>(plain("harmonic_mode"))];
    }
    ASSERT_EQ(rateCounts.size(), 8u);
    for (const auto& [index, count] : rateCounts)
        EXPECT_NEAR(count, rolls / 8, rolls / 8 / 3) << "rate index " << index;
    ASSERT_EQ(boolCounts.size(), 2u);
    // The on count must fall within 800 plus or minus 200.
    EXPECT_NEAR(boolCounts[1], rolls / 2, rolls / 8);
}

TEST_F(EditorServices, LastActiveDepthFollowsEveryNonZeroDepth)
{
    setPlain("depth_pct", 42.0f);
    EXPECT_FLOAT_EQ(processor.lastActiveDepth.load(), 42.0f);
    // Setting depth to zero leaves the remembered value alone, which is what lets the toggle
    // restore it later.
    setPlain("depth_pct", 0.0f);
    EXPECT_FLOAT_EQ(processor.lastActiveDepth.load(), 42.0f);
}
