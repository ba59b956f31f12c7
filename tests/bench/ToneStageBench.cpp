// Cost of the Build tone stage per stereo sample at 48 kHz, for each drive character and for
// Heavy with the harmonic resonators, and of the legacy path with its neural Heavy.
//
// Instructions per stereo sample: tests/bench/tone_instructions.sh (callgrind).
#include "BuildStage.h"
#include "LegacyBuild.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t blockSize = 512;

struct ToneCase
{
    std::array<double, 3> characters;
    std::array<double, 3> filters;
    bool harmonic;
    double rate = sampleRate;
};

const std::vector<double>& noiseBlock()
{
    static const std::vector<double> block = []
    {
        std::mt19937 rng(1);
        std::normal_distribution<double> normal(0.0, 0.25);
        std::vector<double> samples(2 * blockSize);
        for (auto& s : samples)
            s = normal(rng);
        return samples;
    }();
    return block;
}

void reportPerSample(benchmark::State& state, double rate = sampleRate)
{
    const auto samples = static_cast<double>(state.iterations()) * blockSize;
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Seconds of stereo audio rendered per second of processing.
    state.counters["realtime_factor"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
}

void buildStage(benchmark::State& state, ToneCase tone)
{
    auto stage = std::make_unique<BuildStage>();
    stage->prepare(tone.rate);
    const auto& noise = noiseBlock();
    constexpr double build = 0.6;
    constexpr double drive = 0.6;
    const auto render = [&]
    {
        for (std::size_t n = 0; n < blockSize; ++n)
        {
            const std::array<double, 2> dry{noise[2 * n], noise[2 * n + 1]};
            std::array<double, 2> wet = dry;
            stage->process(dry, wet, 2, tone.characters, tone.filters, tone.harmonic, build, drive);
            benchmark::DoNotOptimize(wet);
        }
    };
    // Past the Heavy model's warm-up, so that the network runs on every timed sample.
    for (int block = 0; block < 4; ++block)
        render();
    for (auto _ : state)
        render();
    reportPerSample(state, tone.rate);
}

void legacyBuild(benchmark::State& state, std::array<double, 3> characters, bool driveModel)
{
    auto legacy = std::make_unique<LegacyBuild>();
    legacy->prepare(sampleRate);
    const auto& noise = noiseBlock();
    constexpr std::array<double, 3> peak{0.0, 0.0, 1.0};
    const auto render = [&]
    {
        for (std::size_t n = 0; n < blockSize; ++n)
        {
            legacy->runControlBlock(1.0, 0.6, 0.6, characters, peak, driveModel);
            for (int c = 0; c < 2; ++c)
                benchmark::DoNotOptimize(legacy->processChannel(c, noise[2 * n + static_cast<std::size_t>(c)],
                                                                1.0, characters, peak, driveModel));
        }
    };
    for (int block = 0; block < 4; ++block)
        render();
    for (auto _ : state)
        render();
    reportPerSample(state);
}

constexpr std::array<double, 3> warm{1.0, 0.0, 0.0};
constexpr std::array<double, 3> grit{0.0, 1.0, 0.0};
constexpr std::array<double, 3> heavy{0.0, 0.0, 1.0};
constexpr std::array<double, 3> lowPass{1.0, 0.0, 0.0};
constexpr std::array<double, 3> peakFilter{0.0, 0.0, 1.0};
} // namespace

// Fixed iteration counts, so that one run makes a known number of calls for callgrind.
BENCHMARK_CAPTURE(buildStage, Warm, ToneCase{warm, lowPass, false})->Iterations(2000);
BENCHMARK_CAPTURE(buildStage, Grit, ToneCase{grit, lowPass, false})->Iterations(2000);
BENCHMARK_CAPTURE(buildStage, Heavy, ToneCase{heavy, lowPass, false})->Iterations(200);
BENCHMARK_CAPTURE(buildStage, HeavyHarmonic, ToneCase{heavy, peakFilter, true})->Iterations(200);
// At 44.1 kHz the taps fall between samples: interpolation and a feature per tap.
BENCHMARK_CAPTURE(buildStage, Heavy44k, ToneCase{heavy, lowPass, false, 44100.0})->Iterations(200);
BENCHMARK_CAPTURE(legacyBuild, Warm, warm, false)->Iterations(2000);
BENCHMARK_CAPTURE(legacyBuild, HeavyModel, heavy, true)->Iterations(200);

BENCHMARK_MAIN();
