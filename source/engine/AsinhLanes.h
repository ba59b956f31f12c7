#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <type_traits>

// asinh of several doubles at once, for the features of the Heavy model's interpolated taps:
// within about 1.1 ulp of the exact value (so never more than one step from the correctly
// rounded one) for every |x| below 2^510, including 0 and subnormal numbers, and NaN for NaN.
// Larger values and infinities are flagged for the library. Written once for lanes of any width: a plain
// double, or GCC's and clang's vector types of two or four doubles, whose arithmetic is done
// lane by lane in the same order, so every width gives the same bits for the same input.
namespace asinhLanes
{
// The largest |x| the lanes handle: beyond it x^2 could overflow.
inline constexpr double lanesLimit = 0x1p510;

#if defined(__GNUC__)
#define LUMETTO_ASINH_VECTOR_LANES 1
using Double2 = double __attribute__((vector_size(16)));
using Double4 = double __attribute__((vector_size(32)));
using Bits2 = std::uint64_t __attribute__((vector_size(16)));
using Bits4 = std::uint64_t __attribute__((vector_size(32)));
#endif

template <class Lanes> struct BitsOf
{
    using type = std::uint64_t;
};
#if LUMETTO_ASINH_VECTOR_LANES
template <> struct BitsOf<Double2>
{
    using type = Bits2;
};
template <> struct BitsOf<Double4>
{
    using type = Bits4;
};
#endif
template <class Lanes> using Bits = typename BitsOf<Lanes>::type;

namespace detail
{
#if defined(__GNUC__)
#define LUMETTO_LANES_INLINE [[gnu::always_inline]] inline
#else
#define LUMETTO_LANES_INLINE inline
#endif

inline constexpr std::uint64_t signBit = 0x8000'0000'0000'0000;
inline constexpr std::uint64_t mantissaBits = 0x000F'FFFF'FFFF'FFFF;
inline constexpr std::uint64_t bitsOfHalfSqrt2 = 0x3FE6'A09E'667F'3BCD; // sqrt(2) / 2
inline constexpr std::uint64_t bitsOf2p52 = 0x4330'0000'0000'0000;

// ln 2 in two parts, the first with 41 significant bits so that k ln2Hi is exact for every
// exponent k; and the series of log(m) / 2s - 1 in z = s^2 for s = (m - 1) / (m + 1), fitted on
// m in [sqrt(2)/2, sqrt(2)) to within 2^-57.6 of log(m). Both from tools/asinh/log_series.py.
inline constexpr double ln2Hi = 0.693147180559663;
inline constexpr double ln2Lo = 2.8235290563031577e-13;
inline constexpr double series[] = {0.666666666666667,  0.39999999999899505, 0.28571428625975487,
                                    0.2222221113479508, 0.18182889125261723, 0.15331721600556042,
                                    0.14616449685043406};

template <class Lanes> LUMETTO_LANES_INLINE Bits<Lanes> bitsOf(Lanes x) noexcept
{
    if constexpr (std::is_same_v<Lanes, double>)
        return std::bit_cast<std::uint64_t>(x);
    else
        return reinterpret_cast<Bits<Lanes>>(x);
}

template <class Lanes> LUMETTO_LANES_INLINE Lanes lanesOf(Bits<Lanes> bits) noexcept
{
    if constexpr (std::is_same_v<Lanes, double>)
        return std::bit_cast<double>(bits);
    else
        return reinterpret_cast<Lanes>(bits);
}

template <class Lanes> LUMETTO_LANES_INLINE Lanes squareRoot(Lanes x) noexcept
{
    if constexpr (std::is_same_v<Lanes, double>)
        return std::sqrt(x);
    else
    {
        Lanes root;
        for (int i = 0; i < static_cast<int>(sizeof(Lanes) / sizeof(double)); ++i)
            root[i] = __builtin_sqrt(x[i]);
        return root;
    }
}

// All bits set in the lanes where x is at least the limit.
template <class Lanes> LUMETTO_LANES_INLINE Bits<Lanes> atLeast(Lanes x, double limit) noexcept
{
    if constexpr (std::is_same_v<Lanes, double>)
        return x >= limit ? ~std::uint64_t{0} : 0;
    else
        return reinterpret_cast<Bits<Lanes>>(x >= limit);
}

// log(u) + c for 1 <= u < 2^512 and a small correction c: the argument reduced to
// u = 2^k m with m in [sqrt(2)/2, sqrt(2)), then log(m) = f - f^2/2 + s (f^2/2 + R) with
// f = m - 1, computed so that the exact f carries the result and only the small terms round.
template <class Lanes> LUMETTO_LANES_INLINE Lanes logWithCorrection(Lanes u, Lanes c) noexcept
{
    const Bits<Lanes> offset = bitsOf(u) - bitsOfHalfSqrt2;
    const Bits<Lanes> k = offset >> 52;
    const Lanes m = lanesOf<Lanes>((offset & mantissaBits) + bitsOfHalfSqrt2);
    const Lanes kAsDouble = lanesOf<Lanes>(k | bitsOf2p52) - 0x1p52;
    const Lanes f = m - 1.0;
    const Lanes s = f / (2.0 + f);
    const Lanes z = s * s;
    Lanes r = z * series[6] + series[5];
    r = r * z + series[4];
    r = r * z + series[3];
    r = r * z + series[2];
    r = r * z + series[1];
    r = r * z + series[0];
    r = r * z;
    const Lanes halfF2 = 0.5 * f * f;
    return kAsDouble * ln2Hi + (f - (halfF2 - (s * (halfF2 + r) + (kAsDouble * ln2Lo + c))));
}
} // namespace detail

// asinh of every lane; the lanes of x with |x| >= lanesLimit, infinities included, get their
// bits set in `beyond`, and their results are to be replaced. NaN gives NaN.
template <class Lanes> LUMETTO_LANES_INLINE Lanes asinhOf(Lanes x, Bits<Lanes>& beyond) noexcept
{
    using namespace detail;
    const Bits<Lanes> xBits = bitsOf(x);
    const Lanes a = lanesOf<Lanes>(xBits & ~signBit);
    beyond |= atLeast(a, lanesLimit);
    // asinh|x| = log(a + r) with r = sqrt(1 + a^2) = 1 + t. t, worked out without the rounding
    // of 1 + a^2, gives the rounding error of r, and a + r is split into u and its error.
    const Lanes a2 = a * a;
    const Lanes r = squareRoot(1.0 + a2);
    const Lanes t = a2 / (1.0 + r);
    const Lanes rError = (1.0 - r) + t;
    const Lanes u = r + a;
    const Lanes uError = ((r - u) + a) + rError;
    const Lanes magnitude = logWithCorrection(u, uError / u);
    return lanesOf<Lanes>(bitsOf(magnitude) | (xBits & signBit));
}

// asinh of each value: the widest lanes this processor has, the rest through the library.
// For tests and measurements; the model works its lanes into its own loops.
void asinhOfEach(std::span<const double> x, std::span<double> result) noexcept;
// The same with lanes of two doubles (SSE2), and, where the processor has AVX2, of four.
void asinhOfEachInPairs(std::span<const double> x, std::span<double> result) noexcept;
bool hasFourLanes() noexcept;
void asinhOfEachInFours(std::span<const double> x, std::span<double> result) noexcept;
} // namespace asinhLanes
