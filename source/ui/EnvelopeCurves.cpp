/*
 * Computes the gain curves the envelope plots. envelopeTiming turns the settings, metre and tempo
 * into step and bar lengths. envelopeCurves then samples CurveShape at 561 evenly spaced points
 * over seven steps, clamping each channel's gain to 0..1. envelopePlotPoint maps a point's index
 * and value to pixels.
 */
#include "EnvelopeCurves.h"

#include "GateShape.h"
#include "StepClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui
{
namespace
{
// One over the square root of two: each channel's gain when a constant-power pan sits at centre.
constexpr double sqrtHalf = 1.0 / 1.4142135623730951;

struct PointGains
{
    double first;
    double second;
};

struct CurveShape
{
    const EngineSettings& settings;
    EnvelopeTiming timing;
    bool bypassed;
    bool panMode;

    double gate(double phase) const
    {
        return gateShape(phase, timing.stepMs, settings.attackMs, settings.releaseMs, timing.lengthPct);
    }

    PointGains at(int index) const
    {
        // The position in steps: 7 × index / 560. Index 40 is 0.5 of a step and index 80 is
        // exactly one step, with phase 0.
        const double steps = envelopeStepsShown * index / (envelopePointCount - 1);
        const double phase = fractionalPart(steps);
        const double gateA = gate(phase);
        // The second gate runs ahead by stereoPhase/360 of a step; at 90° it leads by a quarter
        // step.
        const double gateB = gate(fractionalPart(settings.stereoPhase / 360.0 + phase));
        const double depth = settings.depthPct * 0.01;

        if (bypassed)
        {
            // When bypassed, the curve is flat: 1, or about 0.707 per channel in Pan mode.
            const double flat = panMode ? sqrtHalf : 1.0;
            return {flat, flat};
        }
        if (!panMode)
            return {1.0 - (1.0 - gateA) * depth, 1.0 - (1.0 - gateB) * depth};

        // The engine's constant-power pan, halved in power so that a full swing fits the plot.
        double pan = (gateB - gateA) * depth; // the legacy sound follows the gates
        double level = 1.0;
        if (settings.soundRevision || settings.independentPan)
        {
            // The cosine completes a full left–right cycle every two steps, scaled by
            // stereoPhase/180. At 180° with independentPan, pan moves from 1 at step 0 to −1 at
            // step 1.
            pan = std::cos(std::numbers::pi * steps) * (settings.stereoPhase / 180.0) *
                  (settings.independentPan ? 1.0 : depth);
            level = 1.0 - depth * (1.0 - gateA);
        }
        // Pan 0 gives both channels about 0.707. Pan 1 gives the first channel 0 and the second 1.
        // The max guards against a pan beyond ±1.
        return {std::sqrt(std::max(1.0 - pan, 0.0)) * level * sqrtHalf,
                std::sqrt(std::max(1.0 + pan, 0.0)) * level * sqrtHalf};
    }
};
} // namespace

EnvelopeTiming envelopeTiming(const EngineSettings& settings, std::int32_t numerator,
                              std::int32_t denominator, double tempo)
{
    // These clamped copies only feed barMs. barLengthQuarters receives the unclamped metre.
    const double beats = std::clamp(numerator, 1, 64);
    const double beatUnit = std::clamp(denominator, 1, 64);
    // At 120 BPM a quarter note lasts 500 ms.
    const double msPerQuarter = 60000.0 / tempo;

    EnvelopeTiming timing;
    // In Hz mode, 120 BPM at 4 Hz gives 120 / 240 = 0.5 quarter, which is 250 ms.
    timing.stepQuarters = settings.rateModeHz
                              ? tempo / (settings.rateHz * 60.0)
                              : stepLengthQuarters(settings, barLengthQuarters(numerator, denominator));
    timing.stepMs = msPerQuarter * timing.stepQuarters;
    // A 4/4 bar at 120 BPM: 500 × 4 × 4 / 4 = 2000 ms.
    timing.barMs = msPerQuarter * beats * 4.0 / beatUnit;

    // A step longer than a bar still opens for at most one bar, as in the engine.
    timing.lengthPct = settings.lengthPct;
    // Example: a 4000 ms step with a 2000 ms bar limits Length 65 to min(65, 50) = 50.
    if (settings.soundRevision && !settings.rateModeHz && timing.stepMs > timing.barMs)
        timing.lengthPct = std::min(settings.lengthPct, timing.barMs * 100.0 / timing.stepMs);
    return timing;
}

EnvelopeCurves envelopeCurves(const EngineSettings& settings, bool bypassed, std::int32_t numerator,
                              std::int32_t denominator, double tempo)
{
    EnvelopeCurves curves;
    curves.timing = envelopeTiming(settings, numerator, denominator, tempo);
    const bool panMode = settings.stereoMode != 0;
    // A second curve is shown only when the stereo phase is above zero or Pan mode is on.
    curves.numCurves = settings.stereoPhase > 0.0 || panMode ? 2 : 1;

    const CurveShape shape{settings, curves.timing, bypassed, panMode};
    for (int index = 0; index < envelopePointCount; ++index)
    {
        const auto gains = shape.at(index);
        const auto i = static_cast<std::size_t>(index);
        curves.values[0][i] = std::clamp(gains.first, 0.0, 1.0);
        curves.values[1][i] = std::clamp(gains.second, 0.0, 1.0);
    }
    return curves;
}

juce::Point<float> envelopePlotPoint(int index, double value)
{
    // x runs from 49 at index 0 to 1075 at index 560, so index 280 lands at 562. y puts the value
    // 1 at 48 and 0 at 191.
    const float x = envelopePlotLeft + static_cast<float>(index) /
                                           static_cast<float>(envelopePointCount - 1) * envelopePlotWidth;
    const float y = envelopePlotBottom - static_cast<float>(value) * (envelopePlotBottom - envelopePlotTop);
    return {x, y};
}
} // namespace ui
