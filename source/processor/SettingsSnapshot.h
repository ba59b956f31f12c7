#pragma once

// The rate dial's index split into the two codes the engine's grid reads.
struct RateCodes
{
    int rateIndex = 1;
    int extraRate = 0;
};

RateCodes rateCodesForDial(float rawRateDial);
