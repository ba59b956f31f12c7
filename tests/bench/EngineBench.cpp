#include "Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

enum class StereoLook
{
    pulse,
    pulsePhase90,
    pan
};

EngineSettings settingsFor(StereoLook look)
{
    EngineSettings settings;
    settings.soundRevision = true;
    if (look == StereoLook::pulsePhase90)
        settings.stereoPhase = 90.0;
    if (look == StereoLook::pan)
    {
        settings.stereoMode = 1;
        settings.stereoPhase = 180.0;
    }
    return settings;
}

// Stereo at 48 kHz, the host playing at 120 beats per minute, 1/8 steps, Build off.
void processBlocks(benchmark::State& state, StereoLook look)
{
    const int blockSize = static_cast<int>(state.range(0));
    Engine engine;
    engine.prepare(sampleRate);
    const EngineSettings settings = settingsFor(look);
    TransportInfo transport;
    transport.isPlaying = true;
    transport.ppqValid = true;
    const double quartersPerBlock = blockSize * 120.0 / (sampleRate * 60.0);

    std::vector<float> left(static_cast<std::size_t>(blockSize), 0.5f);
    std::vector<float> right(static_cast<std::size_t>(blockSize), -0.5f);
    float* channels[] = {left.data(), right.data()};

    for (auto _ : state)
    {
        // Fresh input each block: the gains would otherwise shrink it into denormal numbers.
        std::fill(left.begin(), left.end(), 0.5f);
        std::fill(right.begin(), right.end(), -0.5f);
        engine.process(channels, 2, blockSize, settings, transport, false);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        transport.ppqPosition += quartersPerBlock;
    }

    const double samples = static_cast<double>(state.iterations()) * blockSize;
    // Printed with an SI prefix, e.g. "14.9ns".
    state.counters["time_per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of audio per second of processing, e.g. "1.4k/s" for 1400 times real time.
    state.counters["realtime_factor"] = benchmark::Counter(samples / sampleRate, benchmark::Counter::kIsRate);
}

void pulse(benchmark::State& state)
{
    processBlocks(state, StereoLook::pulse);
}
void pulseStereoPhase90(benchmark::State& state)
{
    processBlocks(state, StereoLook::pulsePhase90);
}
void pan(benchmark::State& state)
{
    processBlocks(state, StereoLook::pan);
}
} // namespace

BENCHMARK(pulse)->Arg(64)->Arg(512);
BENCHMARK(pulseStereoPhase90)->Arg(64)->Arg(512);
BENCHMARK(pan)->Arg(64)->Arg(512);

BENCHMARK_MAIN();
