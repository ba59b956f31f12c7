#pragma once

#include <cstdint>

// One consistent-per-field snapshot of every parameter but bypass, plus the sound-version
// flags. Discrete parameters arrive decoded: flags and indices, never raw floats.
struct EngineSettings
{
    std::int32_t rateIndex = 1; // 0 = 1/4, 1 = 1/8, 2 = 1/16; ignored when extraRate != 0
    double attackMs = 5.0;
    double releaseMs = 40.0;
    double lengthPct = 65.0;
    double depthPct = 100.0;
    double outputDb = 0.0;
    bool buildEnabled = false;
    double buildPct = 0.0;
    double drivePct = 35.0;
    bool driveModel = false;
    std::int32_t extraRate = 0;      // 1 = 4 bars, 2 = 2 bars, 3 = 1 bar, 4 = 1/2, 5 = 1/32
    std::int32_t timing = 0;         // 0 straight, 1 dotted, 2 triplet
    std::int32_t stereoMode = 0;     // 0 Pulse, 1 Pan
    std::int32_t filterType = 0;     // 0 low-pass, 1 high-pass, 2 peak
    std::int32_t driveCharacter = 2; // 0 Warm, 1 Grit, 2 Heavy
    double stereoPhase = 0.0;        // degrees
    bool driveLink = true;
    bool soundRevision = false;
    bool harmonicMode = false;
    bool snapRate = false;
    bool independentPan = false;
    bool rateModeHz = false;
    bool runWhileStopped = false;
    double rateHz = 2.0;
};
