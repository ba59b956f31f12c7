#include "HeavyModel.h"

#include "AsinhLanes.h"
#include "HeavyWeights.h"
#include "StateLimits.h"
#include "VectorVersions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// The network and the interpolated taps run in a version for AVX2 beside the baseline
// (VectorVersions.h).
#if LUMETTO_AVX2_VERSION
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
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

// The weights again, aligned for whole-vector loads, so that the products take them straight
// from memory.
struct AlignedWeights
{
    alignas(32) float W1[HeavyModel::numInputs][HeavyModel::numHidden1];
    alignas(32) float W2[HeavyModel::numHidden1][HeavyModel::numHidden2];
    alignas(32) float w3[HeavyModel::numHidden2];
};

const AlignedWeights& alignedWeights()
{
    static const AlignedWeights weights = []
    {
        AlignedWeights w{};
        std::copy_n(&heavyWeights::W1[0][0], HeavyModel::numInputs * HeavyModel::numHidden1, &w.W1[0][0]);
        std::copy_n(&heavyWeights::W2[0][0], HeavyModel::numHidden1 * HeavyModel::numHidden2, &w.W2[0][0]);
        std::copy_n(&heavyWeights::w3[0], HeavyModel::numHidden2, &w.w3[0]);
        return w;
    }();
    return weights;
}

[[maybe_unused]] const AlignedWeights& alignedWeightsAtStartUp = alignedWeights();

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

#if defined(__SSE2__)
// The table tanh of a whole layer, two units at a time in double lanes: the same operations in
// the same order as tableTanhInRange, only the table reads go lane by lane.
template <int n>
inline void tanhLanes(const float (&sums)[n], float (&out)[n], const TanhTable& table) noexcept
{
    static_assert(n % 2 == 0);
    const __m128d signBit = _mm_set1_pd(-0.0);
    const __m128d limit = _mm_set1_pd(tanhTableLimit);
    const __m128d pointsPerUnit = _mm_set1_pd(tanhPointsPerUnit);
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d three = _mm_set1_pd(3.0);
    __m128d allInTable = _mm_castsi128_pd(_mm_set1_epi64x(-1));
    for (int k = 0; k < n; k += 2)
    {
        const __m128d x =
            _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&sums[k]))));
        const __m128d magnitude = _mm_andnot_pd(signBit, x);
        const __m128d inTable = _mm_cmplt_pd(magnitude, limit);
        allInTable = _mm_and_pd(allInTable, inTable);
        const __m128d u = _mm_mul_pd(_mm_and_pd(inTable, magnitude), pointsPerUnit);
        const __m128i i = _mm_cvttpd_epi32(u);
        const __m128d t = _mm_sub_pd(u, _mm_cvtepi32_pd(i));
        const auto i0 = static_cast<std::size_t>(_mm_cvtsi128_si32(i));
        const auto i1 = static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(i, 1)));
        const __m128d v0 = _mm_loadh_pd(_mm_load_sd(&table.value[i0]), &table.value[i1]);
        const __m128d s0 = _mm_loadh_pd(_mm_load_sd(&table.scaledSlope[i0]), &table.scaledSlope[i1]);
        const __m128d v1 = _mm_loadh_pd(_mm_load_sd(&table.value[i0 + 1]), &table.value[i1 + 1]);
        const __m128d s1 = _mm_loadh_pd(_mm_load_sd(&table.scaledSlope[i0 + 1]), &table.scaledSlope[i1 + 1]);
        const __m128d t2 = _mm_mul_pd(t, t);
        const __m128d t3 = _mm_mul_pd(t2, t);
        const __m128d twoT3 = _mm_add_pd(t3, t3); // 2 x is x + x exactly
        const __m128d threeT2 = _mm_mul_pd(three, t2);
        const __m128d h00 = _mm_add_pd(_mm_sub_pd(twoT3, threeT2), one);
        const __m128d h10 = _mm_add_pd(_mm_sub_pd(t3, _mm_add_pd(t2, t2)), t);
        const __m128d h01 = _mm_sub_pd(threeT2, twoT3);
        const __m128d h11 = _mm_sub_pd(t3, t2);
        __m128d y = _mm_mul_pd(h00, v0);
        y = _mm_add_pd(y, _mm_mul_pd(h10, s0));
        y = _mm_add_pd(y, _mm_mul_pd(h01, v1));
        y = _mm_add_pd(y, _mm_mul_pd(h11, s1));
        // y >= 0 over the table, so the sign of x goes straight into its sign bit.
        const __m128d signedY = _mm_or_pd(y, _mm_and_pd(signBit, x));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[k]), _mm_castps_si128(_mm_cvtpd_ps(signedY)));
    }
    // The rare large sums go through the library.
    if (_mm_movemask_pd(allInTable) != 3)
        for (int k = 0; k < n; ++k)
            if (beyondTable(sums[k]))
                out[k] = static_cast<float>(std::tanh(static_cast<double>(sums[k])));
}
#else
// Where there are no two-double vectors: three passes, so that the compiler may still run the
// index and the polynomial in lanes.
template <int n>
inline void tanhLanes(const float (&sums)[n], float (&out)[n], const TanhTable& table) noexcept
{
    std::int32_t index[n];
    double t[n];
    std::int64_t numBeyond = 0; // as wide as a double, so that it counts in the same lanes
    for (int k = 0; k < n; ++k)
    {
        const double magnitude = std::abs(static_cast<double>(sums[k]));
        const bool inTable = magnitude < tanhTableLimit;
        numBeyond += inTable ? 0 : 1;
        const double u = (inTable ? magnitude : 0.0) * tanhPointsPerUnit;
        index[k] = static_cast<std::int32_t>(u);
        t[k] = u - static_cast<double>(index[k]);
    }
    double v0[n], s0[n], v1[n], s1[n];
    for (int k = 0; k < n; ++k)
    {
        const auto i = static_cast<std::size_t>(index[k]);
        v0[k] = table.value[i];
        s0[k] = table.scaledSlope[i];
        v1[k] = table.value[i + 1];
        s1[k] = table.scaledSlope[i + 1];
    }
    for (int k = 0; k < n; ++k)
    {
        const double t1 = t[k];
        const double t2 = t1 * t1;
        const double t3 = t2 * t1;
        const double h00 = 2.0 * t3 - 3.0 * t2 + 1.0;
        const double h10 = t3 - 2.0 * t2 + t1;
        const double h01 = 3.0 * t2 - 2.0 * t3;
        const double h11 = t3 - t2;
        const double y = h00 * v0[k] + h10 * s0[k] + h01 * v1[k] + h11 * s1[k];
        const double x = static_cast<double>(sums[k]);
        out[k] = static_cast<float>(std::copysign(y, x));
    }
    // The rare large sums go through the library.
    if (numBeyond > 0)
        for (int k = 0; k < n; ++k)
            if (beyondTable(sums[k]))
                out[k] = static_cast<float>(std::tanh(static_cast<double>(sums[k])));
}

#endif

#if LUMETTO_AVX2_VERSION
// tanhLanes four units at a time, with the table reads gathered.
template <int n>
[[gnu::target("avx2")]] void tanhLanesAvx2(const float (&sums)[n], float (&out)[n],
                                           const TanhTable& table) noexcept
{
    static_assert(n % 4 == 0);
    const __m256d signBit = _mm256_set1_pd(-0.0);
    const __m256d limit = _mm256_set1_pd(tanhTableLimit);
    const __m256d pointsPerUnit = _mm256_set1_pd(tanhPointsPerUnit);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d three = _mm256_set1_pd(3.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d allLanes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    __m256d allInTable = allLanes;
    for (int k = 0; k < n; k += 4)
    {
        const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(&sums[k]));
        const __m256d magnitude = _mm256_andnot_pd(signBit, x);
        const __m256d inTable = _mm256_cmp_pd(magnitude, limit, _CMP_LT_OQ);
        allInTable = _mm256_and_pd(allInTable, inTable);
        const __m256d u = _mm256_mul_pd(_mm256_and_pd(inTable, magnitude), pointsPerUnit);
        const __m128i i = _mm256_cvttpd_epi32(u);
        const __m256d t = _mm256_sub_pd(u, _mm256_cvtepi32_pd(i));
        const __m256d v0 = _mm256_mask_i32gather_pd(zero, table.value.data(), i, allLanes, 8);
        const __m256d s0 = _mm256_mask_i32gather_pd(zero, table.scaledSlope.data(), i, allLanes, 8);
        const __m256d v1 = _mm256_mask_i32gather_pd(zero, table.value.data() + 1, i, allLanes, 8);
        const __m256d s1 = _mm256_mask_i32gather_pd(zero, table.scaledSlope.data() + 1, i, allLanes, 8);
        const __m256d t2 = _mm256_mul_pd(t, t);
        const __m256d t3 = _mm256_mul_pd(t2, t);
        const __m256d twoT3 = _mm256_add_pd(t3, t3); // 2 x is x + x exactly
        const __m256d threeT2 = _mm256_mul_pd(three, t2);
        const __m256d h00 = _mm256_add_pd(_mm256_sub_pd(twoT3, threeT2), one);
        const __m256d h10 = _mm256_add_pd(_mm256_sub_pd(t3, _mm256_add_pd(t2, t2)), t);
        const __m256d h01 = _mm256_sub_pd(threeT2, twoT3);
        const __m256d h11 = _mm256_sub_pd(t3, t2);
        __m256d y = _mm256_mul_pd(h00, v0);
        y = _mm256_add_pd(y, _mm256_mul_pd(h10, s0));
        y = _mm256_add_pd(y, _mm256_mul_pd(h01, v1));
        y = _mm256_add_pd(y, _mm256_mul_pd(h11, s1));
        const __m256d signedY = _mm256_or_pd(y, _mm256_and_pd(signBit, x)); // y >= 0, as above
        _mm_storeu_ps(&out[k], _mm256_cvtpd_ps(signedY));
    }
    if (_mm256_movemask_pd(allInTable) != 15)
        for (int k = 0; k < n; ++k)
            if (beyondTable(sums[k]))
                out[k] = static_cast<float>(std::tanh(static_cast<double>(sums[k])));
}
#endif

// Eight inputs per loop turn: fewer loop steps around a short body.
#if defined(__GNUC__)
#define LUMETTO_UNROLL_INPUTS _Pragma("GCC unroll 8")
#else
#define LUMETTO_UNROLL_INPUTS
#endif

// A run of a layer's inputs that are read alike: `count` of them from input `first` on, input
// first + j being read(j). A layer reads its runs in order.
template <int first, int count, typename Read> struct InputRun
{
    Read read;
};

template <int first, int count, typename Read> InputRun<first, count, Read> inputRun(Read read)
{
    return {read};
}

// The weighted sums of a dense layer, input-major weights: every unit sums its inputs in
// order, while the units fill the vector lanes.
#if defined(__SSE2__)
template <int first, int count, typename Read, int numIn, int numOut, int numBlocks>
[[gnu::always_inline]] inline void accumulate(const InputRun<first, count, Read>& run,
                                              const float (&weights)[numIn][numOut],
                                              __m128 (&running)[numBlocks]) noexcept
{
    LUMETTO_UNROLL_INPUTS
    for (int j = 0; j < count; ++j)
    {
        const __m128 x = _mm_set1_ps(run.read(j));
        for (int b = 0; b < numBlocks; ++b)
            running[b] = _mm_add_ps(running[b], _mm_mul_ps(x, _mm_load_ps(&weights[first + j][4 * b])));
    }
}

template <int numIn, int numOut, typename... Runs>
inline void layerSums(const float (&weights)[numIn][numOut], float (&sums)[numOut],
                      const Runs&... runs) noexcept
{
    static_assert(numOut % 4 == 0);
    constexpr int numBlocks = numOut / 4;
    __m128 running[numBlocks];
    for (auto& block : running)
        block = _mm_setzero_ps();
    (accumulate(runs, weights, running), ...);
    for (int b = 0; b < numBlocks; ++b)
        _mm_storeu_ps(&sums[4 * b], running[b]);
}
#else
template <int first, int count, typename Read, int numIn, int numOut>
inline void accumulate(const InputRun<first, count, Read>& run, const float (&weights)[numIn][numOut],
                       float (&sums)[numOut]) noexcept
{
    for (int j = 0; j < count; ++j)
    {
        const float x = run.read(j);
        for (int k = 0; k < numOut; ++k)
            sums[k] += x * weights[first + j][k];
    }
}

template <int numIn, int numOut, typename... Runs>
inline void layerSums(const float (&weights)[numIn][numOut], float (&sums)[numOut],
                      const Runs&... runs) noexcept
{
    for (int k = 0; k < numOut; ++k)
        sums[k] = 0.0f;
    (accumulate(runs, weights, sums), ...);
}
#endif

#if LUMETTO_AVX2_VERSION
// accumulate and layerSums eight units at a time, and four for a remainder of four.
template <int first, int count, typename Read, int numIn, int numOut, int numBlocks>
[[gnu::target("avx2"), gnu::always_inline]] inline void
accumulateAvx2(const InputRun<first, count, Read>& run, const float (&weights)[numIn][numOut],
               __m256 (&running)[numBlocks], __m128& remainder) noexcept
{
    constexpr bool hasRemainder = numOut % 8 != 0;
    LUMETTO_UNROLL_INPUTS
    for (int j = 0; j < count; ++j)
    {
        const __m256 x = _mm256_set1_ps(run.read(j));
        const float* const row = weights[first + j];
        for (int b = 0; b < numBlocks; ++b)
            running[b] = _mm256_add_ps(running[b], _mm256_mul_ps(x, _mm256_loadu_ps(row + 8 * b)));
        if constexpr (hasRemainder)
            remainder = _mm_add_ps(remainder,
                                   _mm_mul_ps(_mm256_castps256_ps128(x), _mm_loadu_ps(row + 8 * numBlocks)));
    }
}

template <int numIn, int numOut, typename... Runs>
[[gnu::target("avx2")]] void layerSumsAvx2(const float (&weights)[numIn][numOut], float (&sums)[numOut],
                                           const Runs&... runs) noexcept
{
    static_assert(numOut % 4 == 0 && numOut >= 8);
    constexpr int numBlocks = numOut / 8;
    __m256 running[numBlocks];
    for (auto& block : running)
        block = _mm256_setzero_ps();
    __m128 remainder = _mm_setzero_ps();
    (accumulateAvx2(runs, weights, running, remainder), ...);
    for (int b = 0; b < numBlocks; ++b)
        _mm256_storeu_ps(&sums[8 * b], running[b]);
    if constexpr (numOut % 8 != 0)
        _mm_storeu_ps(&sums[8 * numBlocks], remainder);
}
#endif

// One dense tanh layer.
template <bool avx2, int numIn, int numOut, typename... Runs>
inline void denseTanhLayer(const float (&weights)[numIn][numOut], float (&out)[numOut],
                           const TanhTable& table, const Runs&... runs) noexcept
{
    float sums[numOut];
#if LUMETTO_AVX2_VERSION
    if constexpr (avx2)
    {
        layerSumsAvx2(weights, sums, runs...);
        tanhLanesAvx2(sums, out, table);
        return;
    }
#endif
    layerSums(weights, sums, runs...);
    tanhLanes(sums, out, table);
}

// The network's inputs where every tap falls on a sample and the short taps on consecutive
// ones: straight from the rings, the high band and the features alike, the long taps by their
// delays.
struct RingTaps
{
    const float* high; // the newest sample; older ones follow
    const float* feature;
    const std::int32_t* longDelay;
};

constexpr int numShortTaps = 32;
constexpr int numLongTaps = HeavyModel::numTaps - numShortTaps;

// The network's output unit before its tanh, from the first layer's input runs.
template <bool avx2, typename... Runs>
[[gnu::always_inline]] inline float networkSumWith(const TanhTable& table, const AlignedWeights& weights,
                                                   const Runs&... firstLayerInputs) noexcept
{
    float hidden1[HeavyModel::numHidden1];
    denseTanhLayer<avx2>(weights.W1, hidden1, table, firstLayerInputs...);
    float hidden2[HeavyModel::numHidden2];
    denseTanhLayer<avx2>(weights.W2, hidden2, table,
                         inputRun<0, HeavyModel::numHidden1>([&hidden1](int j) { return hidden1[j]; }));
    float output = 0.0f;
    for (int m = 0; m < HeavyModel::numHidden2; ++m)
        output += hidden2[m] * weights.w3[m];
    return output;
}

// Inputs in order, the high band of the 38 taps, then their features.
template <bool avx2>
[[gnu::always_inline]] inline float networkSumOf(const float* inputs, const TanhTable& table,
                                                 const AlignedWeights& weights) noexcept
{
    return networkSumWith<avx2>(table, weights,
                                inputRun<0, HeavyModel::numInputs>([inputs](int j) { return inputs[j]; }));
}

template <bool avx2>
[[gnu::always_inline]] inline float networkSumOf(const RingTaps& taps, const TanhTable& table,
                                                 const AlignedWeights& weights) noexcept
{
    constexpr int features = HeavyModel::numTaps;
    return networkSumWith<avx2>(
        table, weights, inputRun<0, numShortTaps>([&taps](int j) { return taps.high[j]; }),
        inputRun<numShortTaps, numLongTaps>([&taps](int j) { return taps.high[taps.longDelay[j]]; }),
        inputRun<features, numShortTaps>([&taps](int j) { return taps.feature[j]; }),
        inputRun<features + numShortTaps, numLongTaps>([&taps](int j)
                                                       { return taps.feature[taps.longDelay[j]]; }));
}

#if LUMETTO_AVX2_VERSION
[[gnu::target("avx2")]] float networkSum(const float* inputs, const TanhTable& table,
                                         const AlignedWeights& weights) noexcept
{
    return networkSumOf<true>(inputs, table, weights);
}

[[gnu::target("default")]] float networkSum(const float* inputs, const TanhTable& table,
                                            const AlignedWeights& weights) noexcept
{
    return networkSumOf<false>(inputs, table, weights);
}

[[gnu::target("avx2")]] float networkSum(const RingTaps& taps, const TanhTable& table,
                                         const AlignedWeights& weights) noexcept
{
    return networkSumOf<true>(taps, table, weights);
}

[[gnu::target("default")]] float networkSum(const RingTaps& taps, const TanhTable& table,
                                            const AlignedWeights& weights) noexcept
{
    return networkSumOf<false>(taps, table, weights);
}
#else
float networkSum(const float* inputs, const TanhTable& table, const AlignedWeights& weights) noexcept
{
    return networkSumOf<false>(inputs, table, weights);
}

float networkSum(const RingTaps& taps, const TanhTable& table, const AlignedWeights& weights) noexcept
{
    return networkSumOf<false>(taps, table, weights);
}
#endif

double feature(double s) noexcept
{
    return std::asinh(256.0 * s) / 6.0;
}

// The taps of the interpolated layout, in lanes: s = s0 + (s1 - s0) x fraction between the
// sample at the tap's whole delay and the one before it, and its feature by the asinh of the
// lanes. A tap that falls on a sample interpolates to that sample (up to the sign of a zero),
// so its feature is the one the sample had when it was written.
struct TapLanes
{
    const double* ring; // the newest high-band sample; older ones follow
    const std::int32_t* delay;
    const double* fraction;
};

#if LUMETTO_ASINH_VECTOR_LANES
using Float2 = float __attribute__((vector_size(8)));
using Float4 = float __attribute__((vector_size(16)));

// The network's two inputs of the taps in the lanes of s.
template <class Lanes, class Floats>
[[gnu::always_inline]] inline void tapInputsOfLanes(Lanes s, float* high, float* feature,
                                                    asinhLanes::Bits<Lanes>& beyond) noexcept
{
    const Lanes f = asinhLanes::asinhOf(256.0 * s, beyond) / 6.0;
    const Floats sAsFloat = __builtin_convertvector(s, Floats);
    const Floats fAsFloat = __builtin_convertvector(f, Floats);
    std::memcpy(high, &sAsFloat, sizeof sAsFloat);
    std::memcpy(feature, &fAsFloat, sizeof fAsFloat);
}
#endif

// The rare lanes beyond the asinh lanes' range go through the library.
void replaceFeaturesBeyondLanes(const TapLanes& taps, int numLanes, float* feature) noexcept
{
    for (int lane = 0; lane < numLanes; ++lane)
    {
        const double* s0 = taps.ring + taps.delay[lane];
        const double s = s0[0] + (s0[1] - s0[0]) * taps.fraction[lane];
        if (std::abs(256.0 * s) >= asinhLanes::lanesLimit)
            feature[lane] = static_cast<float>(std::asinh(256.0 * s) / 6.0);
    }
}

template <class Bits> [[gnu::always_inline]] inline bool anyBitSet(Bits bits) noexcept
{
    std::uint64_t any = 0;
    for (int i = 0; i < static_cast<int>(sizeof(Bits) / sizeof(std::uint64_t)); ++i)
        any |= bits[i];
    return any != 0;
}

// The network's inputs of all taps: their high band from inputs[0] on, their features from
// inputs[numTaps] on. The lanes go from the last down, so that the features overwrite what the
// idle lanes leave beyond the high band.
#if LUMETTO_AVX2_VERSION
[[gnu::target("avx2")]] void tapInputs(const TapLanes& taps, int numLanes, float* inputs) noexcept
{
    float* const feature = inputs + HeavyModel::numTaps;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d allLanes = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const double* const ring = taps.ring; // in locals: the stores below cannot change them
    const std::int32_t* const delays = taps.delay;
    const double* const fractions = taps.fraction;
    asinhLanes::Bits4 beyond{};
    for (int lane = numLanes - 4; lane >= 0; lane -= 4)
    {
        const __m128i delay = _mm_load_si128(reinterpret_cast<const __m128i*>(delays + lane));
        const __m256d s0 = _mm256_mask_i32gather_pd(zero, ring, delay, allLanes, 8);
        const __m256d s1 = _mm256_mask_i32gather_pd(zero, ring + 1, delay, allLanes, 8);
        const __m256d s =
            _mm256_add_pd(s0, _mm256_mul_pd(_mm256_sub_pd(s1, s0), _mm256_load_pd(fractions + lane)));
        tapInputsOfLanes<asinhLanes::Double4, Float4>(s, inputs + lane, feature + lane, beyond);
    }
    if (anyBitSet(beyond))
        replaceFeaturesBeyondLanes(taps, numLanes, feature);
}

[[gnu::target("default")]] void tapInputs(const TapLanes& taps, int numLanes, float* inputs) noexcept
#else
void tapInputs(const TapLanes& taps, int numLanes, float* inputs) noexcept
#endif
{
    float* const feature = inputs + HeavyModel::numTaps;
#if LUMETTO_ASINH_VECTOR_LANES
    const double* const ring = taps.ring;
    const std::int32_t* const delays = taps.delay;
    const double* const fractions = taps.fraction;
    asinhLanes::Bits2 beyond{};
    for (int lane = numLanes - 2; lane >= 0; lane -= 2)
    {
        const double* first = ring + delays[lane];
        const double* second = ring + delays[lane + 1];
        const asinhLanes::Double2 s0{first[0], second[0]};
        const asinhLanes::Double2 s1{first[1], second[1]};
        asinhLanes::Double2 fraction;
        std::memcpy(&fraction, fractions + lane, sizeof fraction);
        tapInputsOfLanes<asinhLanes::Double2, Float2>(s0 + (s1 - s0) * fraction, inputs + lane,
                                                      feature + lane, beyond);
    }
    if (anyBitSet(beyond))
        replaceFeaturesBeyondLanes(taps, numLanes, feature);
#else
    for (int lane = numLanes - 1; lane >= 0; --lane)
    {
        const double* s0 = taps.ring + taps.delay[lane];
        const double s = s0[0] + (s0[1] - s0[0]) * taps.fraction[lane];
        std::uint64_t beyond = 0;
        inputs[lane] = static_cast<float>(s);
        feature[lane] = static_cast<float>(asinhLanes::asinhOf(256.0 * s, beyond) / 6.0);
    }
    replaceFeaturesBeyondLanes(taps, numLanes, feature);
#endif
}

void setCrossover(double (&b0)[2], double (&b1)[2], double (&b2)[2], double (&a1)[2], double (&a2)[2],
                  double rate) noexcept
{
    const double w = 2.0 * std::numbers::pi * 100.0 / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double a0 = 1.0 + alpha;
    // Lane 0 the low-pass, lane 1 the high-pass.
    b0[0] = (1.0 - c) / (2.0 * a0);
    b1[0] = (1.0 - c) / a0;
    b2[0] = b0[0];
    b0[1] = (1.0 + c) / (2.0 * a0);
    b1[1] = -(1.0 + c) / a0;
    b2[1] = b0[1];
    a1[0] = a1[1] = -2.0 * c / a0;
    a2[0] = a2[1] = (1.0 - alpha) / a0;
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
        laneDelay[i] = tapDelay[i];
        laneFraction[i] = tapFraction[i];
    }
    const bool onSamples =
        std::all_of(tapFraction.begin(), tapFraction.end(), [](double f) { return f == 0.0; });
    const bool consecutive = std::equal(tapDelay.begin(), tapDelay.begin() + numShortTaps, tapTable.begin());
    layout = !onSamples    ? TapLayout::interpolated
             : consecutive ? TapLayout::consecutive
                           : TapLayout::wholeSamples;
    for (auto& stage : crossover)
        setCrossover(stage.b0, stage.b1, stage.b2, stage.a1, stage.a2, rate);
}

void HeavyModel::reset() noexcept
{
    for (auto& stage : crossover)
    {
        std::fill(std::begin(stage.z1), std::end(stage.z1), 0.0);
        std::fill(std::begin(stage.z2), std::end(stage.z2), 0.0);
    }
    highBandRing.fill(0.0);
    inputRing.fill(0.0f);
    writeIndex = 0;
    samplesSinceReset = 0;
}

double HeavyModel::tableTanh(double x) noexcept
{
    return ::tableTanh(tanhTable(), x);
}

// Each stage: y = b0 x + z1; z1 = b1 x - a1 y + z2; z2 = b2 x - a2 y (transposed direct form II),
// in both lanes alike.
HeavyModel::Bands HeavyModel::splitBands(double x) noexcept
{
#if defined(__SSE2__)
    __m128d v = _mm_set1_pd(x);
    for (auto& stage : crossover)
    {
        const __m128d y = _mm_add_pd(_mm_mul_pd(_mm_load_pd(stage.b0), v), _mm_load_pd(stage.z1));
        const __m128d z1 =
            _mm_add_pd(_mm_sub_pd(_mm_mul_pd(_mm_load_pd(stage.b1), v), _mm_mul_pd(_mm_load_pd(stage.a1), y)),
                       _mm_load_pd(stage.z2));
        const __m128d z2 =
            _mm_sub_pd(_mm_mul_pd(_mm_load_pd(stage.b2), v), _mm_mul_pd(_mm_load_pd(stage.a2), y));
        _mm_store_pd(stage.z1, z1);
        _mm_store_pd(stage.z2, z2);
        v = y;
    }
    alignas(16) double bands[2];
    _mm_store_pd(bands, v);
    return {bands[0], bands[1]};
#else
    double v[2] = {x, x};
    for (auto& stage : crossover)
        for (int lane = 0; lane < 2; ++lane)
        {
            const double y = stage.b0[lane] * v[lane] + stage.z1[lane];
            stage.z1[lane] = stage.b1[lane] * v[lane] - stage.a1[lane] * y + stage.z2[lane];
            stage.z2[lane] = stage.b2[lane] * v[lane] - stage.a2[lane] * y;
            v[lane] = y;
        }
    return {v[0], v[1]};
#endif
}

void HeavyModel::writeRings(double high) noexcept
{
    const auto newest = static_cast<std::size_t>(writeIndex);
    // Taps between samples interpolate the high band and work out every feature themselves.
    if (layout == TapLayout::interpolated)
    {
        highBandRing[newest] = high;
        highBandRing[newest + ringSize] = high;
        return;
    }
    const auto highAsFloat = static_cast<float>(high);
    inputRing[newest] = highAsFloat;
    inputRing[newest + ringSize] = highAsFloat;
    const auto featureAsFloat = static_cast<float>(feature(high));
    inputRing[newest + 2 * ringSize] = featureAsFloat;
    inputRing[newest + 3 * ringSize] = featureAsFloat;
}

double HeavyModel::process(double x) noexcept
{
    const Bands bands = splitBands(x);
    writeRings(bands.high);

    double network = 0.0;
    if (samplesSinceReset < warmupLength)
        ++samplesSinceReset;
    else
        network = runNetwork();

    writeIndex = writeIndex == 0 ? ringSize - 1 : writeIndex - 1;
    return network + bands.low;
}

// The network's inputs straight from the ring where every tap falls on a sample.
void HeavyModel::copyWholeTaps(const float* newest, float* inputs) const noexcept
{
    const float* feature = newest + 2 * ringSize;
    for (int i = 0; i < numTaps; ++i)
    {
        const auto delay = static_cast<std::size_t>(tapDelay[static_cast<std::size_t>(i)]);
        inputs[i] = newest[delay];
        inputs[numTaps + i] = feature[delay];
    }
}

double HeavyModel::outputOf(float networkSum) noexcept
{
    return outputScale * ::tableTanh(tanhTable(), outputSlope * static_cast<double>(networkSum));
}

double HeavyModel::runNetwork() const noexcept
{
    const auto newest = static_cast<std::size_t>(writeIndex);
    if (layout == TapLayout::consecutive)
    {
        const RingTaps taps{&inputRing[newest], &inputRing[newest + 2 * ringSize], &tapDelay[numShortTaps]};
        return outputOf(networkSum(taps, tanhTable(), alignedWeights()));
    }

    alignas(32) float inputs[numTaps + numTapLanes];
    if (layout == TapLayout::interpolated)
        tapInputs({&highBandRing[newest], laneDelay.data(), laneFraction.data()}, numTapLanes, inputs);
    else
        copyWholeTaps(&inputRing[newest], inputs);
    return outputOf(networkSum(inputs, tanhTable(), alignedWeights()));
}

bool HeavyModel::hasUsableState() const noexcept
{
    // The rings hold what came out of the crossover, and a NaN or an infinity that passes a
    // section leaves NaN in its state for good, so the sections answer for the rings too. An
    // absurd value that has left the sections but not yet the rings reaches only the network,
    // whose output is bounded, or NaN that its owner's own states then show.
    const auto usable = [](const CrossoverStage& stage)
    {
        return stateLimits::isUsable(stage.z1[0]) && stateLimits::isUsable(stage.z1[1]) &&
               stateLimits::isUsable(stage.z2[0]) && stateLimits::isUsable(stage.z2[1]);
    };
    return std::all_of(crossover.begin(), crossover.end(), usable);
}
