#pragma once

#include "Biquad.h"

#include <array>
#include <cstdint>

// The Heavy drive: a small tanh network that maps the recent history of the signal above
// 100 Hz to one sample, with the band below 100 Hz added back untouched.
class HeavyModel
{
public:
    static constexpr int ringSize = 2050;
    static constexpr int numTaps = 38;
    static constexpr int numInputs = 2 * numTaps;
    static constexpr int numHidden1 = 24;
    static constexpr int numHidden2 = 12;

    // Scale and slope of the output unit; the network part stays within +-outputScale.
    static constexpr double outputScale = 0.0632455532;
    static constexpr double outputSlope = 15.962098519751036;

    HeavyModel();

    void prepare(double sampleRate);
    void reset() noexcept;
    double process(double x) noexcept;

    std::uint64_t getWarmupLength() const noexcept { return warmupLength; }
    std::int32_t getTapDelay(int tap) const noexcept { return tapDelay[static_cast<std::size_t>(tap)]; }
    double getTapFraction(int tap) const noexcept { return tapFraction[static_cast<std::size_t>(tap)]; }

    // tanh by cubic Hermite interpolation of a table with 512 points per unit, library tanh
    // from |x| = 8 on.
    static double tableTanh(double x) noexcept;

    // The delays of the taps in samples at 48 kHz.
    static const std::array<std::int32_t, numTaps> tapTable;

private:
    double runNetwork() const noexcept;
    static double runLayers(const float* inputs, const std::int32_t* offsets) noexcept;

    std::array<Biquad, 2> lowCrossover{};
    std::array<Biquad, 2> highCrossover{};
    std::array<double, ringSize> highBandRing{};
    std::array<double, ringSize> featureRing{};
    // The network's inputs in single precision, high band then feature, each ring written
    // twice ringSize apart so that a tap never wraps; input j of the newest sample is at
    // inputRing[ringIndex + inputOffset[j]].
    std::array<float, 4 * ringSize> inputRing{};
    std::array<std::int32_t, numInputs> inputOffset{};
    std::array<std::int32_t, numTaps> tapDelay{};
    std::array<double, numTaps> tapFraction{};
    std::uint64_t warmupLength = 512;
    std::uint64_t ringIndex = 0;
    std::uint64_t samplesSinceReset = 0;
    bool wholeTapDelays = true; // every tapFraction is 0: taps need no interpolation
};
