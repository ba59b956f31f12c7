/*
 * Checks that Processor::getEngineSettings turns the parameter tree and the processor's own flags
 * into one settings value, and that the free function rateCodesForDial splits the single rate dial
 * into the rateIndex and extraRate pair the snapshot carries. Parameters are written through the
 * fixture in plain units, so each expectation is the plain value itself rather than a normalised
 * one. The three flags driveModel, soundRevision and independentPan are processor members set
 * directly, not parameters.
 */
#include "SettingsSnapshot.h"
#include "ParameterIds.h"
#include "ProcessorFixture.h"

using SettingsSnapshot = ProcessorFixture;

// A freshly prepared processor must already give these values, so a changed default or decoding
// shows up here. rateIndex 1 with extraRate 0 is the pair that the table below gives for dial 5.
TEST_F(SettingsSnapshot, DefaultsDecodeToTheEngineDefaults)
{
    const auto s = processor.getEngineSettings();
    EXPECT_EQ(s.rateIndex, 1);
    EXPECT_EQ(s.extraRate, 0);
    EXPECT_DOUBLE_EQ(s.attackMs, 5.0);
    EXPECT_DOUBLE_EQ(s.releaseMs, 40.0);
    EXPECT_DOUBLE_EQ(s.lengthPct, 65.0);
    EXPECT_DOUBLE_EQ(s.depthPct, 100.0);
    EXPECT_DOUBLE_EQ(s.outputDb, 0.0);
    EXPECT_FALSE(s.buildEnabled);
    EXPECT_DOUBLE_EQ(s.buildPct, 75.0);
    EXPECT_DOUBLE_EQ(s.drivePct, 35.0);
    EXPECT_EQ(s.timing, 0);
    EXPECT_EQ(s.stereoMode, 0);
    EXPECT_EQ(s.filterType, 0);
    EXPECT_EQ(s.driveCharacter, 0);
    EXPECT_DOUBLE_EQ(s.stereoPhase, 0.0);
    EXPECT_TRUE(s.driveLink);
    EXPECT_FALSE(s.harmonicMode);
    EXPECT_FALSE(s.snapRate);
    EXPECT_FALSE(s.rateModeHz);
    EXPECT_TRUE(s.runWhileStopped);
    EXPECT_NEAR(s.rateHz, 2.0, 1e-5); // the skewed range stores 2 Hz to within float rounding
    EXPECT_TRUE(s.driveModel);
    EXPECT_TRUE(s.soundRevision);
    EXPECT_TRUE(s.independentPan);
}

TEST_F(SettingsSnapshot, CarriesEveryParameterAndFlag)
{
    // Every value differs from its default above, so a field the snapshot failed to copy would
    // keep its default and fail.
    setPlain("attack_ms", 12.5f);
    setPlain("release_ms", 300.0f);
    setPlain("length_pct", 20.0f);
    setPlain("depth_pct", 33.0f);
    setPlain("output_db", -6.0f);
    setPlain("build_enabled", 1.0f);
    setPlain("build_pct", 10.0f);
    setPlain("drive_pct", 90.0f);
    setPlain("timing", 2.0f);
    setPlain("stereo_mode", 1.0f);
    setPlain("filter_type", 2.0f);
    setPlain("drive_character", 1.0f);
    setPlain("stereo_phase", 45.0f);
    setPlain("drive_link", 0.0f);
    setPlain("harmonic_mode", 1.0f);
    setPlain("snap_rate", 1.0f);
    setPlain("rate_mode", 1.0f);
    setPlain("run_while_stopped", 0.0f);
    setPlain("rate_hz", 7.0f);
    // All three default to true, so setting them false shows that each one is copied rather than
    // fixed.
    processor.driveModel = false;
    processor.soundRevision = false;
    processor.independentPan = false;

    const auto s = processor.getEngineSettings();
    EXPECT_DOUBLE_EQ(s.attackMs, 12.5);
    EXPECT_DOUBLE_EQ(s.releaseMs, 300.0);
    EXPECT_DOUBLE_EQ(s.lengthPct, 20.0);
    EXPECT_DOUBLE_EQ(s.depthPct, 33.0);
    EXPECT_DOUBLE_EQ(s.outputDb, -6.0);
    EXPECT_TRUE(s.buildEnabled);
    EXPECT_DOUBLE_EQ(s.buildPct, 10.0);
    EXPECT_DOUBLE_EQ(s.drivePct, 90.0);
    EXPECT_EQ(s.timing, 2);
    EXPECT_EQ(s.stereoMode, 1);
    EXPECT_EQ(s.filterType, 2);
    EXPECT_EQ(s.driveCharacter, 1);
    EXPECT_DOUBLE_EQ(s.stereoPhase, 45.0);
    EXPECT_FALSE(s.driveLink);
    EXPECT_TRUE(s.harmonicMode);
    EXPECT_TRUE(s.snapRate);
    EXPECT_TRUE(s.rateModeHz);
    EXPECT_FALSE(s.runWhileStopped);
    EXPECT_NEAR(s.rateHz, 7.0, 1e-5);
    EXPECT_FALSE(s.driveModel);
    EXPECT_FALSE(s.soundRevision);
    EXPECT_FALSE(s.independentPan);
}

TEST(RateDialMapping, SplitsTheDialIntoGridCodes)
{
    struct Row
    {
        float dial;
        int rateIndex;
        int extraRate;
    };
    // Each row is a dial position, then the expected rateIndex and extraRate. Positions 0 to 3 and
    // 7 give rateIndex 1 with extraRate 1 to 5, while 4, 5 and 6 give extraRate 0 with rateIndex
    // 0, 1 and 2.
    const Row rows[]{
        {0, 1, 1},     {1, 1, 2}, {2, 1, 3}, {3, 1, 4},    {4, 0, 0},
        {5, 1, 0},     {6, 2, 0}, {7, 1, 5}, {6.9f, 2, 0}, // truncated, not rounded
        {-3.0f, 1, 1},                                     // clamped to the slowest rate
        {12.0f, 1, 5},                                     // clamped to the fastest rate
    };
    for (const auto& row : rows)
    {
        const auto codes = rateCodesForDial(row.dial);
        EXPECT_EQ(codes.rateIndex, row.rateIndex) << row.dial;
        EXPECT_EQ(codes.extraRate, row.extraRate) << row.dial;
    }
}

TEST_F(SettingsSnapshot, RateDialReachesTheSnapshot)
{
    // Goes through the real parameter: dial 7 must reach the snapshot as 1 and 5, and moving back
    // to 4 must reset extraRate to 0, so no earlier code is left behind.
    setPlain("rate_dial", 7.0f);
    EXPECT_EQ(processor.getEngineSettings().rateIndex, 1);
    EXPECT_EQ(processor.getEngineSettings().extraRate, 5);
    setPlain("rate_dial", 4.0f);
    EXPECT_EQ(processor.getEngineSettings().rateIndex, 0);
    EXPECT_EQ(processor.getEngineSettings().extraRate, 0);
}
