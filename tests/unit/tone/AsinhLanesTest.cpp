/*
 * Tests the vectorised asinh routines in asinhLanes against std::asinh and a long double
 * reference. wholeRange builds one shared input set: every binade of both signs, a dense stretch,
 * and edge values. availableWidths always offers the routine in pairs and adds the one in fours
 * only when hasFourLanes says so; each test runs every width it returns. The checks cover accuracy
 * within 2 ulp, bit-identical results across widths and the scalar asinhOf, zeros, subnormals,
 * infinities and NaN, and being odd and increasing.
 */
#include "AsinhLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace
{
// How many doubles lie between a and b, counting across zero: 0 for the same value (and for +0
// and -0), 1 for neighbours.
std::uint64_t stepsBetween(double a, double b)
{
    const auto ordered = [](double x)
    {
        // Maps each double's bits to an integer that rises with the value: a negative's
        // sign-magnitude pattern becomes min - bits, so -0.0 (bits equal to min) maps to 0 like
        // +0.0, and -denorm_min maps to -1.
        const auto bits = std::bit_cast<std::int64_t>(x);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    // The distance between the two mapped integers is the count of doubles between a and b.
    const std::int64_t d = ordered(a) - ordered(b);
    return static_cast<std::uint64_t>(d < 0 ? -d : d);
}

// asinh to 64 bits, rounded once to a double: the correctly rounded value, but for inputs within
// a thousandth of an ulp of a rounding boundary.
double correctlyRounded(double x)
{
    // Computed in long double and rounded once back to double, the reference for the second bound.
    return static_cast<double>(std::asinh(static_cast<long double>(x)));
}

// Every binade from the smallest subnormal to the largest double, both signs, a few mantissas
// each; then a dense stretch where the Heavy model's features live (256 s for the high band s),
// and the edges.
std::vector<double> wholeRange()
{
    // A fixed seed of 12 gives the same inputs on every run, so a failure can be reproduced.
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    std::vector<double> x;
    for (int exponent = -1074; exponent <= 1023; ++exponent)
        for (int n = 0; n < 24; ++n)
        {
            // Below exponent -1022 the values are subnormal and only the exact power 2^exponent is
            // used, down to denorm_min at -1074.
            const double value = std::ldexp(exponent < -1022 ? 1.0 : mantissa(random), exponent);
            // Signs alternate, so each of the 2098 exponents gives 12 positive and 12 negative
            // values, 50352 in all.
            x.push_back(n % 2 == 0 ? value : -value);
        }
    std::uniform_real_distribution<double> features(-4096.0, 4096.0);
    for (int n = 0; n < 400000; ++n)
        x.push_back(features(random));
    // Each edge is pushed together with its negation; the value just below lanesLimit and
    // lanesLimit itself sit on either side of that limit.
    const double edges[] = {0.0,
                            -0.0,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            std::nextafter(std::numeric_limits<double>::min(), 0.0),
                            0x1p-26,
                            0x1p-28,
                            1.0,
                            std::nextafter(1.0, 0.0),
                            std::sqrt(3.0),
                            2.0,
                            std::nextafter(asinhLanes::lanesLimit, 0.0),
                            asinhLanes::lanesLimit,
                            std::numeric_limits<double>::max()};
    for (const double edge : edges)
    {
        x.push_back(edge);
        x.push_back(-edge);
    }
    return x;
}

struct Widths
{
    const char* name;
    // The shared signature lets each test run either width through the same loop.
    void (*asinhOfEach)(std::span<const double>, std::span<double>) noexcept;
};

std::vector<Widths> availableWidths()
{
    std::vector<Widths> widths{{"pairs", asinhLanes::asinhOfEachInPairs}};
    if (asinhLanes::hasFourLanes())
        widths.push_back({"fours", asinhLanes::asinhOfEachInFours});
    else
        std::printf(
            "no lanes of four in this build or on this processor: only the lanes of two are tested\n");
    return widths;
}
} // namespace

TEST(AsinhLanes, WithinTwoUlpOfTheLibraryAndOfTheCorrectlyRoundedValue)
{
    const auto x = wholeRange();
    std::vector<double> y(x.size());
    // One call fills y for the whole input; the structured binding names the width in failure
    // messages.
    for (const auto& [name, asinhOfEach] : availableWidths())
    {
        asinhOfEach(x, y);
        std::uint64_t worstFromLibrary = 0;
        std::uint64_t worstFromRounded = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const std::uint64_t fromLibrary = stepsBetween(y[i], std::asinh(x[i]));
            const std::uint64_t fromRounded = stepsBetween(y[i], correctlyRounded(x[i]));
            worstFromLibrary = std::max(worstFromLibrary, fromLibrary);
            worstFromRounded = std::max(worstFromRounded, fromRounded);
            // Both bounds are asserted, so the loop stops at the first input more than 2 ulp from
            // either reference.
            ASSERT_LE(fromLibrary, 2u) << name << ": asinh(" << x[i] << ") = " << y[i];
            ASSERT_LE(fromRounded, 2u) << name << ": asinh(" << x[i] << ") = " << y[i];
        }
        // The worst distances are printed even when the test passes.
        std::printf("%s: at most %llu ulp from the library, %llu from the correctly rounded value\n", name,
                    static_cast<unsigned long long>(worstFromLibrary),
                    static_cast<unsigned long long>(worstFromRounded));
    }
}

TEST(AsinhLanes, EveryWidthGivesTheSameBits)
{
    const auto x = wholeRange();
    std::vector<double> single(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        std::uint64_t beyond = 0;
        // Where asinhOf leaves beyond non-zero, the expected value becomes std::asinh, so for
        // those inputs the lanes must give the library's bits.
        single[i] = asinhLanes::asinhOf(x[i], beyond);
        if (beyond != 0)
            single[i] = std::asinh(x[i]);
    }
    std::vector<double> y(x.size());
    for (const auto& [name, asinhOfEach] : availableWidths())
    {
        asinhOfEach(x, y);
        // Comparing bit patterns also tells -0 from +0, which == would not.
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint64_t>(y[i]), std::bit_cast<std::uint64_t>(single[i]))
                << name << ": asinh(" << x[i] << ")";
    }
}

TEST(AsinhLanes, ZerosSubnormalsInfinitiesAndNaN)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const std::vector<double> x{0.0,      -0.0,      tiny,         -tiny,        3 * tiny,
                                infinity, -infinity, std::nan(""), -std::nan("")};
    std::vector<double> y(x.size());
    for (const auto& [name, asinhOfEach] : availableWidths())
    {
        asinhOfEach(x, y);
        // Zeros keep their sign, subnormal numbers come back as themselves (asinh x = x there).
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(y[i]), std::bit_cast<std::uint64_t>(x[i]))
                << name << " " << x[i];
        EXPECT_EQ(y[5], infinity) << name;
        EXPECT_EQ(y[6], -infinity) << name;
        // Only NaN-ness is checked; the sign of a NaN result is left open.
        EXPECT_TRUE(std::isnan(y[7])) << name;
        EXPECT_TRUE(std::isnan(y[8])) << name;
    }
}

TEST(AsinhLanes, OddAndIncreasing)
{
    std::vector<double> x;
    // About 276000 points growing by 0.01 % each, from 1e-6 to 1e6.
    for (double v = 1e-6; v < 1e6; v *= 1.0001)
        x.push_back(v);
    std::vector<double> negated(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        negated[i] = -x[i];
    std::vector<double> y(x.size());
    std::vector<double> yNegated(x.size());
    for (const auto& [name, asinhOfEach] : availableWidths())
    {
        asinhOfEach(x, y);
        asinhOfEach(negated, yNegated);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            // Exact equality: negating the input must negate the result bit for bit.
            ASSERT_EQ(yNegated[i], -y[i]) << name << " " << x[i];
            // ASSERT_GE lets equal neighbours pass, so the result only needs to be non-decreasing.
            if (i > 0)
                ASSERT_GE(y[i], y[i - 1]) << name << " " << x[i];
        }
    }
}
