#pragma once

#include <cstdint>

// The host's position for one block, as the processor read it.
struct TransportInfo
{
    double ppqPosition = 0.0; // quarter notes at the block's first sample; 0 unless ppqValid
    double bpm = 120.0;
    bool isPlaying = false;
    bool ppqValid = false;
    std::int32_t timeSigNumerator = 4;
    std::int32_t timeSigDenominator = 4;
};
