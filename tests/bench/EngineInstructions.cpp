// Runs Engine::process over ten seconds of stereo audio at 48 kHz, for counting instructions:
//   tests/bench/engine_instructions.sh (callgrind, collecting inside Engine::process only)
//   [pulse|phase90|pan]
// then divide the collected instructions by the 480000 samples printed at the end
// (tests/bench/engine_instructions.sh does so for all three).

#include "Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char** argv)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numSamples = 480000;

    const char* look = argc > 1 ? argv[1] : "pulse";
    EngineSettings settings;
    settings.soundRevision = true;
    if (std::strcmp(look, "phase90") == 0)
        settings.stereoPhase = 90.0;
    else if (std::strcmp(look, "pan") == 0)
    {
        settings.stereoMode = 1;
        settings.stereoPhase = 180.0;
    }

    TransportInfo transport;
    transport.isPlaying = true;
    transport.ppqValid = true;

    Engine engine;
    engine.prepare(sampleRate);
    std::vector<float> left(blockSize, 0.5f), right(blockSize, -0.5f);
    float* channels[] = {left.data(), right.data()};
    for (int done = 0; done < numSamples; done += blockSize)
    {
        std::fill(left.begin(), left.end(), 0.5f);
        std::fill(right.begin(), right.end(), -0.5f);
        engine.process(channels, 2, blockSize, settings, transport, false);
        transport.ppqPosition += blockSize * 120.0 / (sampleRate * 60.0);
    }
    std::printf("%s: %d stereo samples in blocks of %d, last output %g\n", look, numSamples, blockSize,
                static_cast<double>(left[0]));
    return 0;
}
