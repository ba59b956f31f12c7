#pragma once

#include <array>

// String identifiers of the 21 parameters: the host hashes them into its parameter ids and the
// state document stores them, so they must never change.
namespace ParameterIds
{
inline constexpr const char* rateDial = "rate_dial";
inline constexpr const char* timing = "timing";
inline constexpr const char* snapRate = "snap_rate";
inline constexpr const char* attackMs = "attack_ms";
inline constexpr const char* releaseMs = "release_ms";
inline constexpr const char* lengthPct = "length_pct";
inline constexpr const char* depthPct = "depth_pct";
inline constexpr const char* stereoMode = "stereo_mode";
inline constexpr const char* stereoPhase = "stereo_phase";
inline constexpr const char* buildEnabled = "build_enabled";
inline constexpr const char* buildPct = "build_pct";
inline constexpr const char* filterType = "filter_type";
inline constexpr const char* harmonicMode = "harmonic_mode";
inline constexpr const char* drivePct = "drive_pct";
inline constexpr const char* driveCharacter = "drive_character";
inline constexpr const char* driveLink = "drive_link";
inline constexpr const char* outputDb = "output_db";
inline constexpr const char* bypass = "bypass";
inline constexpr const char* rateMode = "rate_mode";
inline constexpr const char* rateHz = "rate_hz";
inline constexpr const char* runWhileStopped = "run_while_stopped";
} // namespace ParameterIds

// The synchronised rates, slowest first; "rate_dial" is an index into this table.
inline constexpr std::array<const char*, 8> rateNames{"4 bars", "2 bars", "1 bar", "1/2",
                                                      "1/4",    "1/8",    "1/16",  "1/32"};
inline constexpr int defaultRateIndex = 5;
