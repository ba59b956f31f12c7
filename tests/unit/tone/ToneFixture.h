/*
 * Lets the tone tests drive BuildStage one sample at a time. A StageSettings value bundles the
 * stage's arguments, and the constexpr arrays name single-slot weightings for characters and
 * filters. The mono and stereo helpers wrap samples into two-slot dry and wet buffers.
 * gaussianNoise makes seeded, repeatable test signals.
 */
#pragma once

#include "BuildStage.h"

#include <array>
#include <random>
#include <vector>

// One setting of the stage's arguments, as the engine would hand them over.
struct StageSettings
{
    std::array<double, 3> characters{0.0, 0.0, 1.0}; // Warm, Grit, Heavy
    std::array<double, 3> filters{1.0, 0.0, 0.0};    // Low-pass, High-pass, Peak
    bool harmonic = false;
    double build = 0.0;
    double drive = 0.0;
};

// Each array puts full weight on one slot. warmOnly and lowPass hold the same values but are named
// for the array they fill.
inline constexpr std::array<double, 3> warmOnly{1.0, 0.0, 0.0};
inline constexpr std::array<double, 3> gritOnly{0.0, 1.0, 0.0};
inline constexpr std::array<double, 3> heavyOnly{0.0, 0.0, 1.0};
inline constexpr std::array<double, 3> lowPass{1.0, 0.0, 0.0};
inline constexpr std::array<double, 3> highPass{0.0, 1.0, 0.0};
inline constexpr std::array<double, 3> peak{0.0, 0.0, 1.0};

inline double processMono(BuildStage& stage, double x, const StageSettings& s)
{
    // Channel count 1 is passed and only wet[0] is returned. The zero right slot just fills the
    // two-slot array, and wet starts equal to dry.
    const std::array<double, 2> dry{x, 0.0};
    std::array<double, 2> wet{x, 0.0};
    stage.process(dry, wet, 1, s.characters, s.filters, s.harmonic, s.build, s.drive);
    return wet[0];
}

inline std::array<double, 2> processStereo(BuildStage& stage, double left, double right,
                                           const StageSettings& s)
{
    const std::array<double, 2> dry{left, right};
    std::array<double, 2> wet{left, right};
    stage.process(dry, wet, 2, s.characters, s.filters, s.harmonic, s.build, s.drive);
    return wet;
}

inline std::vector<double> gaussianNoise(std::size_t length, double level, unsigned seed)
{
    // The fixed seed gives the same sequence on every run, so renders compare exactly. level is
    // the standard deviation, not a peak.
    std::mt19937 rng(seed);
    std::normal_distribution<double> normal(0.0, level);
    std::vector<double> samples(length);
    for (auto& s : samples)
        s = normal(rng);
    return samples;
}
