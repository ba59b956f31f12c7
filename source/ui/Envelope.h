#pragma once

#include "EngineSettings.h"
#include "EnvelopeCurves.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

namespace ui
{
// The picture of the pulse: the gain the engine applies over seven steps of the current rate,
// with a second curve for the other channel when the stereo phase or Pan makes it differ.
// Draws from the state it is given; reads nothing by itself.
class Envelope : public juce::Component
{
public:
    Envelope();
    ~Envelope() override;

    void setState(const EngineSettings& newSettings, bool isBypassed, std::int32_t numerator,
                  std::int32_t denominator, double newTempo);

    void paint(juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    void refreshFonts();
    void drawGrid(juce::Graphics& g) const;
    void drawCaptions(juce::Graphics& g) const;
    void traceCurves(const EnvelopeCurves& curves);
    void drawCurves(juce::Graphics& g, int numCurves) const;

    EngineSettings settings;
    double tempo = 120.0;
    bool bypassed = false;
    std::int32_t metreNumerator = 4;
    std::int32_t metreDenominator = 4;

    // Kept between paints so that a paint reuses their storage.
    std::array<juce::Path, 2> curvePaths;
    juce::Path areaPath;
    const juce::LookAndFeel* fontSource = nullptr;
    bool fontsCurrent = false;
    juce::Font valueFont{juce::FontOptions{}};
    juce::Font captionFont{juce::FontOptions{}};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Envelope)
};
} // namespace ui
