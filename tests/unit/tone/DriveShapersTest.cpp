/*
 * Tests the warm and grit drive curves, their antiderivatives, and antialiased, which returns the
 * mean of a curve between the previous and current input as the antiderivative's difference over
 * the step. The tests check the antiderivatives numerically, the curves' zero crossing and
 * saturation, and how antialiased updates previous. They also check that nearly equal inputs fall
 * back to the curve at their midpoint.
 */
#include "DriveShapers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace driveShapers;

namespace
{
double derivative(double (*F)(double), double x)
{
    // Central difference: its error shrinks with h squared, small enough for the 1e-8 tolerance at
    // these points.
    const double h = 1e-6;
    return (F(x + h) - F(x - h)) / (2.0 * h);
}
} // namespace

TEST(DriveShapers, AntiderivativesDifferentiateToTheirCurves)
{
    for (const double x : {-7.0, -1.5, -0.9, -0.2, 0.0, 0.3, 0.7, 0.999, 1.2, 6.0})
    {
        EXPECT_NEAR(derivative(warmAntiderivative, x), warm(x), 1e-8) << x;
        EXPECT_NEAR(derivative(gritAntiderivative, x), grit(x), 1e-8) << x;
    }
}

TEST(DriveShapers, CurvesPassThroughZeroAndSaturate)
{
    EXPECT_NEAR(warm(0.0), 0.0, 1e-16);
    EXPECT_EQ(grit(0.0), 0.0);
    // Warm saturates at plus or minus one, shifted down by warmOffset.
    EXPECT_NEAR(warm(1e6), 1.0 - warmOffset, 1e-9);
    EXPECT_NEAR(warm(-1e6), -1.0 - warmOffset, 1e-9);
    EXPECT_EQ(grit(5.0), 2.0 / 3.0);
    EXPECT_EQ(grit(-5.0), -2.0 / 3.0);
    // The two pieces of Grit's antiderivative meet at |v| = 1.
    EXPECT_NEAR(gritAntiderivative(std::nextafter(1.0, 0.0)), 5.0 / 12.0, 1e-12);
    EXPECT_DOUBLE_EQ(gritAntiderivative(1.0), 5.0 / 12.0);
    EXPECT_DOUBLE_EQ(gritAntiderivative(-1.0), 5.0 / 12.0);
}

TEST(DriveShapers, AntialiasedValueIsTheMeanOfTheCurve)
{
    struct Case
    {
        double previous;
        double input;
    };
    // A step of 2e-5 is still large enough to take the difference quotient.
    for (const auto [p, u] : {Case{0.0, 0.5}, Case{-2.0, 3.0}, Case{0.9, 1.1}, Case{0.2, 0.2 + 2e-5}})
    {
        double previous = p;
        const double viaWarm = antialiased(u, previous, warm, warmAntiderivative);
        // antialiased leaves the current input in previous, so the test restores p before the grit
        // call.
        EXPECT_EQ(previous, u);
        EXPECT_NEAR(viaWarm, (warmAntiderivative(u) - warmAntiderivative(p)) / (u - p), 1e-15);
        previous = p;
        const double viaGrit = antialiased(u, previous, grit, gritAntiderivative);
        EXPECT_NEAR(viaGrit, (gritAntiderivative(u) - gritAntiderivative(p)) / (u - p), 1e-15);
    }
}

TEST(DriveShapers, NearlyEqualInputsTakeTheMidpoint)
{
    for (const double u : {0.0, 0.4, -0.95, 1.0, 2.5})
    {
        double previous = u;
        EXPECT_EQ(antialiased(u, previous, warm, warmAntiderivative), warm(u));
        previous = u;
        EXPECT_EQ(antialiased(u, previous, grit, gritAntiderivative), grit(u));
        const double close = u - 5e-6;
        previous = close;
        // A step of 5e-6 counts as nearly equal, so the result is grit at the midpoint, u -
        // 2.5e-6.
        EXPECT_EQ(antialiased(u, previous, grit, gritAntiderivative), grit((u + close) / 2.0));
    }
}
