/*
 * Checks how one block's transport is read from the host play head, both in isolation and through
 * the processor. A table of host reports goes through readBlockTransport, starting each time from
 * remembered values of 97 BPM in 5/4. The processor fixture then runs silent blocks one after
 * another, to show tempo and metre carried across blocks that omit them. ScriptedPlayHead answers
 * with whatever position the test last stored. positionFrom builds that position, setting only the
 * fields a HostReport holds, so an empty field reaches the reader as omitted rather than as zero.
 */
#include "HostTransport.h"
#include "ProcessorFixture.h"

#include <cmath>
#include <limits>
#include <optional>

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Its answer is set directly by the test; an empty position makes getPosition return nullopt,
// which is the "no position" case in the table and in runBlock.
struct ScriptedPlayHead : juce::AudioPlayHead
{
    std::optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override
    {
        return position ? juce::Optional<PositionInfo>(*position) : juce::nullopt;
    }
};

struct HostReport
{
    std::optional<double> bpm;
    std::optional<double> ppq;
    std::optional<std::pair<int, int>> timeSig;
    bool playing = false;
};

juce::AudioPlayHead::PositionInfo positionFrom(const HostReport& report)
{
    juce::AudioPlayHead::PositionInfo info;
    if (report.bpm)
        info.setBpm(*report.bpm);
    if (report.ppq)
        info.setPpqPosition(*report.ppq);
    if (report.timeSig)
        info.setTimeSignature(
            juce::AudioPlayHead::TimeSignature{report.timeSig->first, report.timeSig->second});
    // The playing flag is always set, because a report has no way to leave it out; the other three
    // fields may be absent.
    info.setIsPlaying(report.playing);
    return info;
}

// In every row whose expectedPpqValid is false, expectedPpq is 0.0, so an invalid position reads
// as zero rather than as the host's value.
struct TransportCase
{
    const char* description;
    std::optional<HostReport> report; // nothing: the play head has no position
    double expectedBpm;
    double expectedPpq;
    bool expectedPlaying;
    bool expectedPpqValid;
    int expectedNumerator;
    int expectedDenominator;
    TransportState expectedState;
};

// Remembered values before each case: 97 BPM in 5/4, so a case can show what it keeps.
const RememberedTransport remembered{97.0, 5, 4};

// Example rows: tempo 0 with ppq 8 while playing keeps the remembered 97 BPM, reports ppq 0 as
// invalid and gives playingWithoutPosition, while a NaN tempo while stopped gives noPosition.
// Metres clamp into 1..64 on each side, so 0/0 becomes 1/1 and 99/128 becomes 64/64.
const TransportCase transportCases[]{
    {"no position keeps tempo and metre", std::nullopt, 97.0, 0.0, false, false, 5, 4,
     TransportState::noPosition},
    {"playing with tempo and position", HostReport{128.0, 17.25, std::pair{3, 4}, true}, 128.0, 17.25, true,
     true, 3, 4, TransportState::playing},
    {"stopped with tempo and position", HostReport{90.0, 4.0, std::nullopt, false}, 90.0, 4.0, false, true, 5,
     4, TransportState::stopped},
    {"zero tempo invalidates position, keeps tempo", HostReport{0.0, 8.0, std::nullopt, true}, 97.0, 0.0,
     true, false, 5, 4, TransportState::playingWithoutPosition},
    {"NaN tempo while stopped", HostReport{notANumber, 8.0, std::nullopt, false}, 97.0, 0.0, false, false, 5,
     4, TransportState::noPosition},
    {"negative tempo", HostReport{-120.0, 8.0, std::nullopt, true}, 97.0, 0.0, true, false, 5, 4,
     TransportState::playingWithoutPosition},
    {"tempo without position still updates tempo", HostReport{140.0, std::nullopt, std::nullopt, false},
     140.0, 0.0, false, false, 5, 4, TransportState::noPosition},
    {"infinite position keeps the tempo", HostReport{110.0, INFINITY, std::nullopt, true}, 110.0, 0.0, true,
     false, 5, 4, TransportState::playingWithoutPosition},
    {"metre 0/0 clamps to 1/1", HostReport{120.0, 0.0, std::pair{0, 0}, false}, 120.0, 0.0, false, true, 1, 1,
     TransportState::stopped},
    {"metre 99/128 clamps to 64/64", HostReport{120.0, 0.0, std::pair{99, 128}, false}, 120.0, 0.0, false,
     true, 64, 64, TransportState::stopped},
    {"metre 7/8 unchanged", HostReport{120.0, 2.0, std::pair{7, 8}, true}, 120.0, 2.0, true, true, 7, 8,
     TransportState::playing},
};
} // namespace

class TransportReading : public ::testing::TestWithParam<TransportCase>
{
};

// Each case gets a fresh play head, and its position stays unset when the row has no report.
TEST_P(TransportReading, FollowsTheHostAndFallsBackOnWhatItOmits)
{
    const auto& c = GetParam();
    ScriptedPlayHead playHead;
    if (c.report)
        playHead.position = positionFrom(*c.report);

    const auto block = readBlockTransport(&playHead, remembered);
    EXPECT_DOUBLE_EQ(block.info.bpm, c.expectedBpm);
    EXPECT_DOUBLE_EQ(block.info.ppqPosition, c.expectedPpq);
    EXPECT_EQ(block.info.isPlaying, c.expectedPlaying);
    EXPECT_EQ(block.info.ppqValid, c.expectedPpqValid);
    EXPECT_EQ(block.info.timeSigNumerator, c.expectedNumerator);
    EXPECT_EQ(block.info.timeSigDenominator, c.expectedDenominator);
    EXPECT_EQ(block.state, c.expectedState);
}

// Test names may hold only letters, digits and underscores, so every other character is dropped;
// "metre 7/8 unchanged" becomes "metre78unchanged".
INSTANTIATE_TEST_SUITE_P(HostReports, TransportReading, ::testing::ValuesIn(transportCases),
                         [](const auto& testInfo)
                         {
                             return juce::String(testInfo.param.description)
                                 .retainCharacters(
                                     "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                 .toStdString();
                         });

// A null play head with default remembered values is expected to give 120 BPM in 4/4, never
// playing, with no valid position.
TEST(TransportReadingWithoutPlayHead, RunsAtTheRememberedTempoAndNeverPlays)
{
    const auto block = readBlockTransport(nullptr, RememberedTransport{});
    EXPECT_DOUBLE_EQ(block.info.bpm, 120.0);
    EXPECT_FALSE(block.info.isPlaying);
    EXPECT_FALSE(block.info.ppqValid);
    EXPECT_EQ(block.info.timeSigNumerator, 4);
    EXPECT_EQ(block.info.timeSigDenominator, 4);
    EXPECT_EQ(block.state, TransportState::noPosition);
}

// SetUp points the fixture's processor at a ScriptedPlayHead that lives as long as the test, so
// each runBlock call changes what the next processBlock sees.
class ProcessorTransport : public ProcessorFixture
{
protected:
    void runBlock(const std::optional<HostReport>& report)
    {
        // The play head keeps its position between calls, so a block without a report must clear
        // it; otherwise it would repeat the previous block's position.
        if (report)
            playHead.position = positionFrom(*report);
        else
            playHead.position.reset();
        // Two channels of 64 silent samples are enough to make processBlock read the transport.
        juce::AudioBuffer<float> buffer(2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock(buffer, midi);
    }

    ScriptedPlayHead playHead;
    void SetUp() override { processor.setPlayHead(&playHead); }
};

TEST_F(ProcessorTransport, StartsAt120InFourFourWithNoPosition)
{
    EXPECT_DOUBLE_EQ(processor.hostBpm.load(), 120.0);
    EXPECT_EQ(processor.timeSigNumerator.load(), 4);
    EXPECT_EQ(processor.timeSigDenominator.load(), 4);
    runBlock(std::nullopt);
    EXPECT_EQ(processor.transportState.load(), static_cast<int>(TransportState::noPosition));
    EXPECT_DOUBLE_EQ(processor.hostBpm.load(), 120.0);
}

// In the second block, tempo and metre are missing, so 133 BPM and 7/8 stay stored. Without a
// tempo, the state is playingWithoutPosition even though ppq 2.0 was reported.
TEST_F(ProcessorTransport, RemembersTempoAndMetreAcrossBlocksThatOmitThem)
{
    runBlock(HostReport{133.0, 1.0, std::pair{7, 8}, true});
    EXPECT_EQ(processor.transportState.load(), static_cast<int>(TransportState::playing));

    runBlock(HostReport{std::nullopt, 2.0, std::nullopt, true});
    EXPECT_DOUBLE_EQ(processor.hostBpm.load(), 133.0);
    EXPECT_EQ(processor.timeSigNumerator.load(), 7);
    EXPECT_EQ(processor.timeSigDenominator.load(), 8);
    EXPECT_EQ(processor.transportState.load(), static_cast<int>(TransportState::playingWithoutPosition));
}

TEST_F(ProcessorTransport, TempoChangeWhileStoppedIsTakenAtOnce)
{
    runBlock(HostReport{100.0, 0.0, std::nullopt, false});
    runBlock(HostReport{150.0, 0.0, std::nullopt, false});
    EXPECT_DOUBLE_EQ(processor.hostBpm.load(), 150.0);
    EXPECT_EQ(processor.transportState.load(), static_cast<int>(TransportState::stopped));
}

// A NaN tempo while stopped leaves the stored 100 BPM and gives noPosition, which matches the NaN
// row of the table.
TEST_F(ProcessorTransport, InvalidTempoLeavesTheStoredTempo)
{
    runBlock(HostReport{100.0, 0.0, std::nullopt, false});
    runBlock(HostReport{notANumber, 4.0, std::nullopt, false});
    EXPECT_DOUBLE_EQ(processor.hostBpm.load(), 100.0);
    EXPECT_EQ(processor.transportState.load(), static_cast<int>(TransportState::noPosition));
}
