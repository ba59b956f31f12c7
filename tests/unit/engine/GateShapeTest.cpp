/*
 * Checks gateShape against hand-worked values, against not-a-number arguments, and for staying
 * between 0 and 1. Each table row gives a time into the step in milliseconds, which the first test
 * divides by the step to get the phase gateShape takes. Expected ramp values come from halfCosine,
 * which is 0.5 halfway up, so every halfway row expects exactly 0.5.
 */
#include "GateShape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
using std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

double halfCosine(double x)
{
    return 0.5 - 0.5 * std::cos(pi * x);
}

struct GateCase
{
    const char* what;
    double timeMs; // into the step; the phase is timeMs / stepMs
    double stepMs;
    double attackMs;
    double releaseMs;
    double lengthPct;
    double expected;
};

// Step 250 ms, attack 5, release 40, length 65 %: open for 162.5 ms, no shortening.
// Step 250 ms, attack 100, release 100, length 50 %: open 125 ms, ramps shortened to 62.5 ms.
const GateCase gateCases[] = {
    {"closed at the step start", 0.0, 250.0, 5.0, 40.0, 65.0, 0.0},
    {"closed at the step start even with the shortest attack", 0.0, 250.0, 0.5, 0.5, 100.0, 0.0},
    {"length 0 never opens", 1.0, 250.0, 5.0, 40.0, 0.0, 0.0},
    {"length 0 never opens, mid-step", 125.0, 250.0, 5.0, 40.0, 0.0, 0.0},
    {"halfway up the attack", 2.5, 250.0, 5.0, 40.0, 65.0, 0.5},
    {"attack complete", 5.0, 250.0, 5.0, 40.0, 65.0, 1.0},
    {"plateau", 60.0, 250.0, 5.0, 40.0, 65.0, 1.0},
    {"release begins", 122.5, 250.0, 5.0, 40.0, 65.0, 1.0},
    {"halfway down the release", 142.5, 250.0, 5.0, 40.0, 65.0, 0.5},
    {"just before the end of the open part", 162.4, 250.0, 5.0, 40.0, 65.0, halfCosine(0.1 / 40.0)},
    {"closed at the end of the open part", 162.5, 250.0, 5.0, 40.0, 65.0, 0.0},
    {"closed for the rest of the step", 200.0, 250.0, 5.0, 40.0, 65.0, 0.0},
    {"shortened attack halfway", 31.25, 250.0, 100.0, 100.0, 50.0, 0.5},
    {"shortened attack", 50.0, 250.0, 100.0, 100.0, 50.0, halfCosine(50.0 / 62.5)},
    {"shortened attack is complete at 62.5 ms", 62.5, 250.0, 100.0, 100.0, 50.0, 1.0},
    {"shortened release halfway", 93.75, 250.0, 100.0, 100.0, 50.0, 0.5},
    {"shortened release ends with the open part", 125.0, 250.0, 100.0, 100.0, 50.0, 0.0},
    {"no ramps: closed at the start", 0.0, 250.0, 0.0, 0.0, 50.0, 0.0},
    {"no ramps: open right after the start", 1e-3, 250.0, 0.0, 0.0, 50.0, 1.0},
    {"no ramps: open until the end", 124.99, 250.0, 0.0, 0.0, 50.0, 1.0},
    {"no ramps: closed at the end of the open part", 125.0, 250.0, 0.0, 0.0, 50.0, 0.0},
};

TEST(GateShape, FollowsTheRisePlateauAndFall)
{
    for (const auto& c : gateCases)
    {
        // Row "just before the end": 162.4 / 250 gives phase 0.6496, which is 0.1 ms before the
        // 162.5 ms close, so the release is 0.1 / 40 from closed.
        const double phase = c.timeMs / c.stepMs;
        EXPECT_NEAR(gateShape(phase, c.stepMs, c.attackMs, c.releaseMs, c.lengthPct), c.expected, 1e-12)
            << c.what;
    }
}

TEST(GateShape, NotANumberClosesTheGate)
{
    // EXPECT_EQ asks for exactly 0.0: a not-a-number phase, step or length must close the gate,
    // not pass the NaN on.
    EXPECT_EQ(gateShape(nan, 250.0, 5.0, 40.0, 65.0), 0.0);
    EXPECT_EQ(gateShape(0.3, nan, 5.0, 40.0, 65.0), 0.0);
    EXPECT_EQ(gateShape(0.3, 250.0, 5.0, 40.0, nan), 0.0);
}

TEST(GateShape, StaysBetweenClosedAndOpenForAnyTimes)
{
    // 500 ms and 1e6 ms cannot fit into the 162.5 ms open part, and 0 asks for no ramp at all.
    const double times[] = {0.0, 0.5, 5.0, 250.0, 500.0, 1e6, nan};
    for (const double attack : times)
        for (const double release : times)
            for (const double phase : {0.001, 0.3, 0.64, 0.99})
            {
                const double g = gateShape(phase, 250.0, attack, release, 65.0);
                // Written as one condition because every comparison with NaN is false, so a NaN
                // result also fails.
                EXPECT_TRUE(g >= 0.0 && g <= 1.0) << attack << " " << release << " " << phase << " -> " << g;
            }
}
} // namespace
