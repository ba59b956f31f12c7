#pragma once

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

    // False when a NaN, an infinity or an absurd value has got into the model (see
    // StateLimits.h); reset it then.
    bool hasUsableState() const noexcept;

    std::uint64_t getWarmupLength() const noexcept { return warmupLength; }
    std::int32_t getTapDelay(int tap) const noexcept { return tapDelay[static_cast<std::size_t>(tap)]; }
    double getTapFraction(int tap) const noexcept { return tapFraction[static_cast<std::size_t>(tap)]; }

    // tanh by cubic Hermite interpolation of a table with 512 points per unit, library tanh
    // from |x| = 8 on.
    static double tableTanh(double x) noexcept;

    // The delays of the taps in samples at 48 kHz.
    static const std::array<std::int32_t, numTaps> tapTable;

private:
    // The taps in lanes for their interpolation and features, four at a time, the last two
    // lanes idle.
    static constexpr int numTapLanes = 40;

    // Where the taps fall at the prepared rate.
    enum class TapLayout
    {
        consecutive,  // 48 kHz: the short taps read consecutive samples
        wholeSamples, // its multiples: every tap on a sample
        interpolated  // elsewhere: taps between samples
    };

    void writeRings(double high) noexcept;
    double runNetwork() const noexcept;
    void copyWholeTaps(const float* newest, float* inputs) const noexcept;
    static double outputOf(float networkSum) noexcept;

    // Both crossovers a section at a time, the low-pass in lane 0 and the high-pass in lane 1,
    // so that the two run side by side in one vector.
    struct CrossoverStage
    {
        alignas(16) double b0[2];
        alignas(16) double b1[2];
        alignas(16) double b2[2];
        alignas(16) double a1[2];
        alignas(16) double a2[2];
        alignas(16) double z1[2];
        alignas(16) double z2[2];
    };
    struct Bands
    {
        double low;
        double high;
    };
    Bands splitBands(double x) noexcept;

    std::array<CrossoverStage, 2> crossover{};
    // The most recent high-band samples, newest first from writeIndex on and written twice,
    // ringSize apart, so that the sample d samples old is at writeIndex + d for every delay;
    // kept where the taps fall between samples.
    std::array<double, 2 * ringSize> highBandRing{};
    // Where every tap falls on a sample: the same in single precision for the network, and
    // their features asinh(256 s) / 6 from 2 * ringSize on, laid out alike.
    std::array<float, 4 * ringSize> inputRing{};
    std::array<std::int32_t, numTaps> tapDelay{};
    std::array<double, numTaps> tapFraction{};
    alignas(32) std::array<std::int32_t, numTapLanes> laneDelay{};
    alignas(32) std::array<double, numTapLanes> laneFraction{};
    std::uint64_t warmupLength = 512;
    std::int32_t writeIndex = 0;
    std::uint64_t samplesSinceReset = 0;
    TapLayout layout = TapLayout::consecutive;
};
