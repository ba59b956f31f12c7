#pragma once

#include "EngineSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace ui
{
// The envelope plots seven steps as 561 points, into a fixed area of its component.
inline constexpr int envelopePointCount = 561;
inline constexpr double envelopeStepsShown = 7.0;
inline constexpr float envelopePlotLeft = 49.0f;
inline constexpr float envelopePlotWidth = 1026.0f;
inline constexpr float envelopePlotTop = 48.0f;     // where the value 1 is drawn
inline constexpr float envelopePlotBottom = 191.0f; // where the value 0 is drawn

// How long the plotted steps are, measured as the engine measures them.
struct EnvelopeTiming
{
    double stepQuarters = 0.5;
    double stepMs = 250.0;
    double barMs = 2000.0;
    double lengthPct = 65.0; // Length as the gate uses it: at most one bar where the engine caps it
};

EnvelopeTiming envelopeTiming(const EngineSettings& settings, std::int32_t numerator,
                              std::int32_t denominator, double tempo);

// The gain of each channel over the plotted steps, clamped to 0..1 as drawn. The first curve is
// the left (or only) channel; the second is shown only when the stereo phase or Pan makes the
// channels differ.
struct EnvelopeCurves
{
    EnvelopeTiming timing;
    int numCurves = 1;
    std::array<std::array<double, envelopePointCount>, 2> values{};
};

// From the settings as they stand (raw values, not the engine's glides), through the engine's
// own gate shape, so that the picture is the sound.
EnvelopeCurves envelopeCurves(const EngineSettings& settings, bool bypassed, std::int32_t numerator,
                              std::int32_t denominator, double tempo);

// Where the value at point `index` lands in the component's pixels.
juce::Point<float> envelopePlotPoint(int index, double value);
} // namespace ui
