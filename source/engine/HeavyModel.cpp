#include "HeavyModel.h"

#include "HeavyWeights.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The layers run through a clone for AVX2 where the loader can pick one at run time; both
// clones do the same single-precision operations in the same order, so they give the same bits.
// LUMETTO_NO_LAYER_CLONES builds the baseline alone, to measure it.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__) &&                   \
    !defined(LUMETTO_NO_LAYER_CLONES)
#define LUMETTO_LAYER_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define LUMETTO_LAYER_CLONES
#endif

namespace
{
constexpr int tanhPointsPerUnit = 512;
constexpr int tanhIntervals = 4096; // covers |x| < 8
constexpr double tanhTableLimit = 8.0;

// tanh at the table points and its slope there divided by the point spacing; the division by
// 512 is exact, so storing it divided changes no result. Kept as two arrays so that lanes can
// gather from them.
struct TanhTable
{
    std::array<double, tanhIntervals + 1> value;
    std::array<double, tanhIntervals + 1> scaledSlope;
};

const TanhTable& tanhTable()
{
    static const TanhTable table = []
    {
        TanhTable t{};
        for (std::size_t i = 0; i < t.value.size(); ++i)
        {
            const double y = std::tanh(static_cast<double>(i) / tanhPointsPerUnit);
            t.value[i] = y;
            t.scaledSlope[i] = (1.0 - y * y) / tanhPointsPerUnit;
        }
        return t;
    }();
    return table;
}

// Built before any model runs, so the audio thread never constructs it.
[[maybe_unused]] const TanhTable& tanhTableAtStartUp = tanhTable();

// Cubic Hermite between the table points around |x| < 8, with the sign of x. Anything else
// (including NaN) reads the first interval harmlessly; callers replace it with the library tanh.
inline double tableTanhInRange(const TanhTable& table, double x) noexcept
{
    const double magnitude = std::abs(x);
    const double u = (magnitude < tanhTableLimit ? magnitude : 0.0) * tanhPointsPerUnit;
    const auto i = static_cast<std::int32_t>(u);
    const double t = u - static_cast<double>(i);
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
    const double h10 = t3 - 2.0 * t2 + t;
    const double h01 = 3.0 * t2 - 2.0 * t3;
    const double h11 = t3 - t2;
    const double y = h00 * table.value[i] + h10 * table.scaledSlope[i] + h01 * table.value[i + 1] +
                     h11 * table.scaledSlope[i + 1];
    return std::copysign(y, x);
}

inline bool beyondTable(double x) noexcept
{
    return !(std::abs(x) < tanhTableLimit);
}

inline double tableTanh(const TanhTable& table, double x) noexcept
{
    return beyondTable(x) ? std::tanh(x) : tableTanhInRange(table, x);
}

// One dense tanh layer, input-major weights: every unit sums its inputs in order, while the
// units fill the vector lanes.
template <int numIn, int numOut>
inline void denseTanhLayer(const float (&in)[numIn], const float (&weights)[numIn][numOut],
                           float (&out)[numOut], const TanhTable& table) noexcept
{
    float sums[numOut] = {};
    for (int j = 0; j < numIn; ++j)
    {
        const float x = in[j];
        for (int k = 0; k < numOut; ++k)
            sums[k] += x * weights[j][k];
    }
    // All lanes through the table first, then the rare large sums through the library.
    for (int k = 0; k < numOut; ++k)
        out[k] = static_cast<float>(tableTanhInRange(table, sums[k]));
    for (int k = 0; k < numOut; ++k)
        if (beyondTable(sums[k]))
            out[k] = static_cast<float>(std::tanh(static_cast<double>(sums[k])));
}

LUMETTO_LAYER_CLONES
float networkSum(const float (&inputs)[HeavyModel::numInputs], const TanhTable& table) noexcept
{
    float hidden1[HeavyModel::numHidden1];
    denseTanhLayer(inputs, heavyWeights::W1, hidden1, table);
    float hidden2[HeavyModel::numHidden2];
    denseTanhLayer(hidden1, heavyWeights::W2, hidden2, table);
    float output = 0.0f;
    for (int m = 0; m < HeavyModel::numHidden2; ++m)
        output += hidden2[m] * heavyWeights::w3[m];
    return output;
}

double feature(double s) noexcept
{
    return std::asinh(256.0 * s) / 6.0;
}

void setCrossover(Biquad& low, Biquad& high, double rate) noexcept
{
    const double w = 2.0 * std::numbers::pi * 100.0 / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double a0 = 1.0 + alpha;
    low = {};
    low.b0 = (1.0 - c) / (2.0 * a0);
    low.b1 = (1.0 - c) / a0;
    low.b2 = low.b0;
    low.a1 = -2.0 * c / a0;
    low.a2 = (1.0 - alpha) / a0;
    high = {};
    high.b0 = (1.0 + c) / (2.0 * a0);
    high.b1 = -(1.0 + c) / a0;
    high.b2 = high.b0;
    high.a1 = low.a1;
    high.a2 = low.a2;
}
} // namespace

const std::array<std::int32_t, HeavyModel::numTaps> HeavyModel::tapTable = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,  17,  18,
    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 48, 64, 96, 128, 256, 512};

HeavyModel::HeavyModel()
{
    prepare(48000.0);
}

void HeavyModel::prepare(double sampleRate)
{
    reset();
    // The taps and the crossover were laid out for this range; outside it the model runs
    // as at the nearest limit rather than reading past its ring.
    const double rate = std::clamp(sampleRate, 32000.0, 192000.0);
    warmupLength = static_cast<std::uint64_t>(std::ceil(512.0 * rate / 48000.0));
    for (std::size_t i = 0; i < tapTable.size(); ++i)
    {
        const double delay = tapTable[i] * rate / 48000.0;
        tapDelay[i] = static_cast<std::int32_t>(delay);
        tapFraction[i] = delay - tapDelay[i];
    }
    wholeTapDelays = std::all_of(tapFraction.begin(), tapFraction.end(), [](double f) { return f == 0.0; });
    for (std::size_t i = 0; i < lowCrossover.size(); ++i)
        setCrossover(lowCrossover[i], highCrossover[i], rate);
}

void HeavyModel::reset() noexcept
{
    for (auto& section : lowCrossover)
        section.clearState();
    for (auto& section : highCrossover)
        section.clearState();
    highBandRing.fill(0.0);
    featureRing.fill(0.0);
    ringIndex = 0;
    samplesSinceReset = 0;
}

double HeavyModel::tableTanh(double x) noexcept
{
    return ::tableTanh(tanhTable(), x);
}

double HeavyModel::process(double x) noexcept
{
    const double low = lowCrossover[1].process(lowCrossover[0].process(x));
    const double high = highCrossover[1].process(highCrossover[0].process(x));
    highBandRing[ringIndex] = high;
    featureRing[ringIndex] = feature(high);

    double network = 0.0;
    if (samplesSinceReset < warmupLength)
        ++samplesSinceReset;
    else
        network = runNetwork();

    ringIndex = (ringIndex + 1) % ringSize;
    return network + low;
}

double HeavyModel::runNetwork() const noexcept
{
    float inputs[numInputs];
    const auto newest = static_cast<std::int32_t>(ringIndex);
    if (wholeTapDelays)
    {
        gatherWholeTaps(inputs, newest);
        return runLayers(inputs);
    }
    for (std::size_t i = 0; i < numTaps; ++i)
    {
        std::int32_t j0 = newest - tapDelay[i];
        if (j0 < 0)
            j0 += ringSize;
        const std::int32_t j1 = j0 == 0 ? ringSize - 1 : j0 - 1; // the slot one sample older
        const double s0 = highBandRing[static_cast<std::size_t>(j0)];
        const double s = s0 + (highBandRing[static_cast<std::size_t>(j1)] - s0) * tapFraction[i];
        inputs[i] = static_cast<float>(s);
        inputs[numTaps + i] = static_cast<float>(
            tapFraction[i] == 0.0 ? featureRing[static_cast<std::size_t>(j0)] : feature(s));
    }
    return runLayers(inputs);
}

// At 48 kHz and its multiples every delay is whole: no interpolation, and every feature was
// computed when its sample was written.
void HeavyModel::gatherWholeTaps(float (&inputs)[numInputs], std::int32_t newest) const noexcept
{
    for (std::size_t i = 0; i < numTaps; ++i)
    {
        std::int32_t j0 = newest - tapDelay[i];
        if (j0 < 0)
            j0 += ringSize;
        inputs[i] = static_cast<float>(highBandRing[static_cast<std::size_t>(j0)]);
        inputs[numTaps + i] = static_cast<float>(featureRing[static_cast<std::size_t>(j0)]);
    }
}

double HeavyModel::runLayers(const float (&inputs)[numInputs]) noexcept
{
    const auto& table = tanhTable();
    const float output = networkSum(inputs, table);
    return outputScale * ::tableTanh(table, outputSlope * static_cast<double>(output));
}
