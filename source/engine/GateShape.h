#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

// How far the gate is open (0 closed .. 1 open) at `phase` (0 <= phase < 1) of one step lasting
// `stepMs`. The gate rises over the attack from the step start, falls over the release so that
// it closes exactly at the end of the open part (`lengthPct` of the step), and stays closed for
// the rest of the step. Depth is applied by the caller. Pure and thread-safe: the engine and
// the envelope display share it so that what is drawn is exactly what is heard. Inline because
// the engine calls it for every sample.
inline double gateShape(double phase, double stepMs, double attackMs, double releaseMs, double lengthPct);

namespace gateShapeDetail
{
using std::numbers::pi;

// Ramps shorter than this would divide by zero; a nanosecond is a step as far as the ear goes.
constexpr double shortestRampMs = 1e-6;

// Keeps the floor even for a ramp that is not a number.
inline double atLeastShortestRamp(double ms)
{
    return ms >= shortestRampMs ? ms : shortestRampMs;
}

// Half a cosine from 0 to 1, flat outside, so it clamps its position itself. The ends are exact
// without the cosine (cos(pi) rounds to -1), so the plateau and the closed part cost nothing.
inline double raisedCosine(double x)
{
    if (x <= 0.0)
        return 0.0;
    if (x >= 1.0)
        return 1.0;
    return 0.5 - 0.5 * std::cos(pi * x);
}
} // namespace gateShapeDetail

// The gate of one step for fixed settings. Everything but the position in the step is worked
// out once, so that a caller whose settings have come to rest pays only for the phase.
class GateRamps
{
public:
    GateRamps(double stepMs, double attackMs, double releaseMs, double lengthPct)
        : durationMs(stepMs), openMs((stepMs * lengthPct) * 0.01)
    {
        using namespace gateShapeDetail;
        // When attack and release do not fit into the open part, both shrink by the same factor
        // so that together they fill it; they never lengthen it.
        const double quotient = openMs / (attackMs + releaseMs);
        const double shortening = quotient < 1.0 ? quotient : 1.0; // not a number counts as 1
        riseMs = atLeastShortestRamp(shortening * attackMs);
        fallMs = atLeastShortestRamp(shortening * releaseMs);
    }

    double at(double phase) const
    {
        using namespace gateShapeDetail;
        const double t = phase * durationMs;
        if (!(t < openMs))
            return 0.0; // also when any of them is not a number
        return std::min(raisedCosine(t / riseMs), raisedCosine((openMs - t) / fallMs));
    }

private:
    double durationMs;
    double openMs; // from the step start to where the gate has closed
    double riseMs = 0.0;
    double fallMs = 0.0;
};

inline double gateShape(double phase, double stepMs, double attackMs, double releaseMs, double lengthPct)
{
    return GateRamps(stepMs, attackMs, releaseMs, lengthPct).at(phase);
}
