#pragma once

#include <algorithm>
#include <cmath>

// How far the gate is open (0 closed .. 1 open) at `phase` (0 <= phase < 1) of one step lasting
// `stepMs`. The gate rises over the attack from the step start, falls over the release so that
// it closes exactly at the end of the open part (`lengthPct` of the step), and stays closed for
// the rest of the step. Depth is applied by the caller. Pure and thread-safe: the engine and
// the envelope display share it so that what is drawn is exactly what is heard. Inline because
// the engine calls it for every sample.
inline double gateShape(double phase, double stepMs, double attackMs, double releaseMs, double lengthPct);

namespace gateShapeDetail
{
constexpr double pi = 3.141592653589793;

// Ramps shorter than this would divide by zero; a nanosecond is a step as far as the ear goes.
constexpr double shortestRampMs = 1e-6;

// Keeps the floor even for a ramp that is not a number.
inline double atLeastShortestRamp(double ms)
{
    return ms >= shortestRampMs ? ms : shortestRampMs;
}

inline double clampToUnit(double x)
{
    if (x < 0.0)
        return 0.0;
    return x > 1.0 ? 1.0 : x;
}

// Half a cosine from 0 to 1. The ends are exact without the cosine (cos(pi) rounds to -1), so
// the plateau and the closed part cost nothing.
inline double raisedCosine(double x)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return 0.5 - 0.5 * std::cos(pi * x);
}
} // namespace gateShapeDetail

inline double gateShape(double phase, double stepMs, double attackMs, double releaseMs, double lengthPct)
{
    using namespace gateShapeDetail;
    const double t = phase * stepMs;
    const double open = (stepMs * lengthPct) * 0.01;
    if (!(t < open))
        return 0.0; // also when any of them is not a number

    // When attack and release do not fit into the open part, both shrink by the same factor so
    // that together they fill it; they never lengthen it.
    const double quotient = open / (attackMs + releaseMs);
    const double shortening = quotient < 1.0 ? quotient : 1.0; // not a number counts as 1

    const double rise = atLeastShortestRamp(shortening * attackMs);
    const double fall = atLeastShortestRamp(shortening * releaseMs);

    const double risePosition = clampToUnit(t / rise);
    const double fallPosition = clampToUnit((open - t) / fall);
    return std::min(raisedCosine(risePosition), raisedCosine(fallPosition));
}
