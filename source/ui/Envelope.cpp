/*
 * Draws the pulse envelope component. setState stores the settings, bypass, metre and tempo and
 * asks for a repaint. paint refreshes the fonts if the look-and-feel changed, draws the grid and
 * captions, computes the curves from the stored state, traces them into reused paths, then fills
 * and strokes them.
 */
#include "Envelope.h"

#include "Style.h"

namespace ui
{
namespace
{
// From the shared plot constants: the right edge is 49 + 1026 = 1075 and the height is 191 − 48 =
// 143.
constexpr float plotRight = envelopePlotLeft + envelopePlotWidth;
constexpr float plotHeight = envelopePlotBottom - envelopePlotTop;

const juce::Colour gridColour = juce::Colour(0xff3b464b).withAlpha(0.32f);
const juce::Colour labelColour{Style::labelColour};
const juce::Colour accentColour{Style::accentColour};

// The fallback font, used when the look-and-feel is not a Style.
juce::Font plainFont(float height)
{
    return juce::Font(juce::FontOptions(height));
}
} // namespace

Envelope::Envelope()
{
    // Room for three entries per point, plus ten for the area path's closing corners, so tracing
    // 561 points does not have to grow the storage during paint.
    for (auto& path : curvePaths)
        path.preallocateSpace(3 * envelopePointCount);
    areaPath.preallocateSpace(3 * envelopePointCount + 10);
}

Envelope::~Envelope() = default;

void Envelope::setState(const EngineSettings& newSettings, bool isBypassed, std::int32_t numerator,
                        std::int32_t denominator, double newTempo)
{
    settings = newSettings;
    bypassed = isBypassed;
    metreNumerator = numerator;
    metreDenominator = denominator;
    tempo = newTempo;
    repaint();
}

// The fonts are only marked stale here; the next paint rebuilds them.
void Envelope::lookAndFeelChanged()
{
    fontsCurrent = false;
}

// Skips the rebuild only when the fonts are current and the look-and-feel is the same object. A
// swap that this component was not told about is still caught by the pointer comparison.
void Envelope::refreshFonts()
{
    const auto& current = getLookAndFeel();
    if (fontsCurrent && fontSource == &current)
        return;
    fontSource = &current;
    fontsCurrent = true;

    const auto* style = dynamic_cast<const Style*>(&current);
    valueFont = style != nullptr ? style->displayFont(10.0f) : plainFont(10.0f);
    captionFont =
        (style != nullptr ? style->displayFont(8.0f) : plainFont(8.0f)).withExtraKerningFactor(0.3f);
}

void Envelope::paint(juce::Graphics& g)
{
    refreshFonts();
    drawGrid(g);
    drawCaptions(g);
    // The curves are computed on every paint from the state last given to setState, not inside
    // setState.
    const auto curves = envelopeCurves(settings, bypassed, metreNumerator, metreDenominator, tempo);
    traceCurves(curves);
    drawCurves(g, curves.numCurves);
}

void Envelope::drawGrid(juce::Graphics& g) const
{
    g.setColour(gridColour);
    for (int i = 0; i < 3; ++i)
    {
        // Lines at the values 1, 0.5 and 0: y = 48, 119 (119.5 truncated) and 191.
        const auto y = static_cast<int>(envelopePlotTop + static_cast<float>(i) * plotHeight * 0.5f);
        g.drawHorizontalLine(y, envelopePlotLeft, plotRight);
    }
    // Six equal parts of the plot, not the steps.
    for (int j = 0; j < 7; ++j)
    {
        // Seven lines, 171 px apart from x = 49 to 1075. They run over a fixed span of 30 to 203
        // rather than the plot's own top and bottom.
        const auto x = static_cast<int>(envelopePlotLeft + static_cast<float>(j) * envelopePlotWidth / 6.0f);
        g.drawVerticalLine(x, 30.0f, 203.0f);
    }
}

void Envelope::drawCaptions(juce::Graphics& g) const
{
    // Built once and shared. Row k sits on grid line k, with its 14 px box centred 7 px above it.
    static const juce::String valueTexts[] = {juce::String(1.0, 1), juce::String(0.5, 1),
                                              juce::String(0.0, 1)};
    static const juce::String amplitude{"AMPLITUDE"};
    static const juce::String time{"TIME"};

    g.setColour(labelColour);
    g.setFont(valueFont);
    for (int k = 0; k < 3; ++k)
    {
        const auto y = static_cast<int>(envelopePlotTop + static_cast<float>(k) * plotHeight * 0.5f - 7.0f);
        g.drawText(valueTexts[k], juce::Rectangle<int>(12, y, 28, 14), juce::Justification::centredRight,
                   true);
    }

    const int w = getWidth();
    const int h = getHeight();
    g.setFont(captionFont);
    // The captions and the arrow are placed from the right and bottom edges, so they follow the
    // component's size.
    g.drawText(amplitude, juce::Rectangle<int>(w - 140, 19, 112, 14), juce::Justification::centredRight,
               true);
    g.drawText(time, juce::Rectangle<int>(w - 125, h - 26, 80, 14), juce::Justification::centredRight, true);

    const auto arrowY = static_cast<float>(h - 19);
    g.drawArrow({static_cast<float>(w - 37), arrowY, static_cast<float>(w - 22), arrowY}, 0.6f, 3.0f, 3.0f);
}

void Envelope::traceCurves(const EnvelopeCurves& curves)
{
    // Starts at point 0 and draws a line through every later point in index order.
    const auto trace = [](juce::Path& path, const auto& values)
    {
        path.clear();
        path.startNewSubPath(envelopePlotPoint(0, values[0]));
        for (int l = 1; l < envelopePointCount; ++l)
            path.lineTo(envelopePlotPoint(l, values[static_cast<std::size_t>(l)]));
    };

    trace(curvePaths[0], curves.values[0]);
    // Cleared even when unused, so the path never carries the previous paint's second curve.
    curvePaths[1].clear();
    if (curves.numCurves > 1)
        trace(curvePaths[1], curves.values[1]);

    // The first curve closed along the bottom, for the fill beneath it.
    trace(areaPath, curves.values[0]);
    // Goes from the last point down to the bottom right corner, along to the bottom left, then
    // closes back up to the first point.
    areaPath.lineTo(plotRight, envelopePlotBottom);
    areaPath.lineTo(envelopePlotLeft, envelopePlotBottom);
    areaPath.closeSubPath();
}

// Drawing order from bottom to top: the second curve, the gradient fill, a wide faint halo, then
// the first curve as a thin line. Bypass replaces both accent strokes with the label colour.
void Envelope::drawCurves(juce::Graphics& g, int numCurves) const
{
    const auto& first = curvePaths[0];
    const auto& second = curvePaths[1];

    if (numCurves > 1)
    {
        g.setColour(bypassed ? labelColour : accentColour.withAlpha(0.3f));
        g.strokePath(second, juce::PathStrokeType(1.0f));
    }

    // Built once from constant colours. It fades from the plot top to the plot bottom.
    static const juce::ColourGradient areaFill(accentColour.withAlpha(0.24f), 0.0f, envelopePlotTop,
                                               accentColour.withAlpha(0.015f), 0.0f, envelopePlotBottom,
                                               false);
    g.setGradientFill(areaFill);
    g.fillPath(areaPath);
    g.setColour(accentColour.withAlpha(0.08f));
    g.strokePath(first, juce::PathStrokeType(6.0f));

    g.setColour(bypassed ? labelColour : accentColour);
    g.strokePath(first, juce::PathStrokeType(1.4f));
}
} // namespace ui
