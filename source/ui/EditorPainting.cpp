// The window's background on the design canvas: backplate, grain, the preset well, logo and
// wordmark, the guides between Build, Link and Drive, and the captions and live texts.
#include "BinaryData.h"
#include "Editor.h"
#include "EditorLayout.h"
#include "EditorTexts.h"
#include "GrainTexture.h"
#include "Processor.h"

#include <cmath>

namespace ui
{
namespace
{
const juce::Colour labelColour(Style::labelColour);
const juce::Colour accentColour(Style::accentColour);
// The backplate's outer frame, continued around the canvas when a window of another shape is
// forced on the editor.
const juce::Colour backplateEdgeColour(0xff0b0e10);

const juce::Image& backplateImage()
{
    // Decoded once, on first use, and then shared by every editor for the rest of the program.
    static const juce::Image image =
        juce::ImageFileFormat::loadFrom(BinaryData::premiumchassisbackplatev1_png,
                                        static_cast<size_t>(BinaryData::premiumchassisbackplatev1_pngSize));
    return image;
}

const juce::Image& grainTexture()
{
    // Generated once, like the backplate, and shared by every editor.
    static const juce::Image image = makeGrainTexture();
    return image;
}

struct Caption
{
    juce::String text;
    float height;
    float kerning; // 0: the font as it comes
    juce::Colour colour;
    juce::Rectangle<int> area;
    juce::Justification justification;
};

void drawCaption(juce::Graphics& g, const Style& style, const Caption& caption)
{
    auto font = style.displayFont(caption.height);
    // A kerning of exactly zero leaves the font untouched instead of applying a zero factor.
    if (!juce::exactlyEqual(caption.kerning, 0.0f))
        font = font.withExtraKerningFactor(caption.kerning);
    g.setFont(font);
    g.setColour(caption.colour);
    // With the last argument true, text too long for its area ends in an ellipsis instead of being
    // cut off.
    g.drawText(caption.text, caption.area, caption.justification, true);
}

// The backplate with its grain, resampled once for the window's pixel size: both images are
// far larger than any window, so drawing them afresh would resample millions of pixels on
// every paint.
juce::Image renderBackdrop(int pixelWidth, int pixelHeight)
{
    // RGB with no alpha, cleared first; the stretched backplate then covers every pixel.
    juce::Image backdrop(juce::Image::RGB, pixelWidth, pixelHeight, true);
    juce::Graphics g(backdrop);
    // Maps the design canvas onto the image's pixels. For example, an image twice the design size
    // in each direction gets a factor of 2 on both axes.
    g.addTransform(juce::AffineTransform::scale(static_cast<float>(pixelWidth) / Editor::designWidth,
                                                static_cast<float>(pixelHeight) / Editor::designHeight));
    const juce::Rectangle<float> canvas{0.0f, 0.0f, Editor::designWidth, Editor::designHeight};
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImage(backplateImage(), canvas, juce::RectanglePlacement::stretchToFit);

    // The grain leaves the envelope's glass and a thin border clean.
    g.reduceClipRegion(5, 5, 1190, 740);
    // With the envelope excluded, the grain falls only on the backplate around the envelope's
    // glass.
    g.excludeClipRegion(layout::envelope);
    g.drawImage(grainTexture(), canvas, juce::RectanglePlacement::stretchToFit);
    return backdrop;
}

// Fills the window around the canvas, and under the pixels the canvas covers only in part.
void fillAroundCanvas(juce::Graphics& g, juce::Rectangle<int> window, juce::Rectangle<float> canvas)
{
    // These are the pixels the canvas covers in full. Left and top round up and right and bottom
    // round down, so a pixel the canvas covers only in part counts as margin. For example, a
    // canvas from x 10.4 to 1190.6 covers columns 11 to 1189, and columns 10 and 1190 are filled.
    const auto covered =
        juce::Rectangle<int>::leftTopRightBottom(
            static_cast<int>(std::ceil(canvas.getX())), static_cast<int>(std::ceil(canvas.getY())),
            static_cast<int>(std::floor(canvas.getRight())), static_cast<int>(std::floor(canvas.getBottom())))
            .getIntersection(window);
    auto rest = window;
    // Each strip is cut from what the earlier ones left, in the braced list's left-to-right order.
    // The side strips therefore lie between the top and bottom strips, and no pixel is filled
    // twice. A side where the canvas reaches the window gives an empty strip.
    const juce::Rectangle<int> margins[] = {
        rest.removeFromTop(covered.getY() - window.getY()),
        rest.removeFromBottom(window.getBottom() - covered.getBottom()),
        rest.removeFromLeft(covered.getX() - window.getX()),
        rest.removeFromRight(window.getRight() - covered.getRight()),
    };
    g.setColour(backplateEdgeColour);
    for (const auto& margin : margins)
        if (!margin.isEmpty())
            g.fillRect(margin);
}

void drawPresetWell(juce::Graphics& g)
{
    Style::drawInsetWell(g, layout::presetWell, juce::Colour(0xff151a1d), 6.0f);
    g.setColour(labelColour.withAlpha(0.22f));
    // The dividers fall on the left edges of the Previous and Next buttons, at 664 and 698.
    for (const float x : {664.0f, 698.0f})
        g.drawLine(x, 34.0f, x, 65.0f);
}

void drawLinkGuides(juce::Graphics& g, const EngineSettings& settings)
{
    // Link sets the base strength and Build off dims it. Built and linked gives 0.65; Build off
    // and unlinked gives 0.45 × 0.2 = 0.09.
    const float alpha = (settings.buildEnabled ? 1.0f : 0.45f) * (settings.driveLink ? 0.65f : 0.2f);
    g.setColour(accentColour.withAlpha(alpha));
    // The first guide runs from Build's right side to the Link button at x 965. The second runs
    // from Link's right edge at 1013 toward Drive at 1035.
    g.drawLine(944.0f, 419.0f, 965.0f, 419.0f);
    g.drawLine(1013.0f, 419.0f, 1034.0f, 419.0f);
}

void drawSectionSeparators(juce::Graphics& g)
{
    g.setColour(labelColour.withAlpha(0.55f));
    g.drawLine(311.0f, 639.0f, 311.0f, 710.0f);
    g.drawLine(885.0f, 639.0f, 885.0f, 716.0f);
}
// Returns a reference, so both arguments must outlive its use; drawCaptions passes only function
// statics.
const juce::String& choose(bool condition, const juce::String& whenTrue, const juce::String& whenFalse)
{
    return condition ? whenTrue : whenFalse;
}

void drawCaptions(juce::Graphics& g, const Style& style, const EngineSettings& settings)
{
    using J = juce::Justification;
    // Static, so the reference that choose returns stays valid.
    static const juce::String linked = "LINKED", unlinked = "UNLINKED", buildOn = "BUILD ON",
                              buildOff = "BUILD OFF", panWidth = "PAN WIDTH", stereoPhase = "STEREO PHASE";
    // The fixed captions are built once, on the first paint.
    static const Caption fixedUpper[] = {
        {"FILTER", 10.0f, 0.18f, labelColour, {823, 518, 150, 16}, J::centredLeft},
        {"CHARACTER", 10.0f, 0.18f, labelColour, {1018, 518, 140, 16}, J::centredLeft},
    };
    static const Caption fixedLower[] = {
        {"TIMING", 9.0f, 0.18f, labelColour, {49, 639, 144, 15}, J::centredLeft},
        {"SNAP", 9.0f, 0.18f, labelColour, {220, 639, 70, 15}, J::centred},
        {"STEREO MODE", 9.0f, 0.18f, labelColour, {340, 639, 166, 15}, J::centredLeft},
        {juce::String::fromUTF8("0\xc2\xb0"), 8.0f, 0.0f, labelColour, {546, 694, 30, 14}, J::centredLeft},
        {juce::String::fromUTF8("180\xc2\xb0"), 8.0f, 0.0f, labelColour, {800, 694, 31, 14}, J::centredRight},
        {"OUTPUT", 10.0f, 0.18f, labelColour, {932, 665, 85, 20}, J::centred},
    };

    // Captions that follow the settings are rebuilt on every paint from the values read in paint.
    drawCaption(g, style,
                {choose(settings.driveLink, linked, unlinked),
                 8.0f,
                 0.0f,
                 labelColour,
                 {946, 386, 86, 14},
                 J::centred});
    drawCaption(g, style,
                {choose(settings.buildEnabled, buildOn, buildOff),
                 8.0f,
                 0.18f,
                 labelColour,
                 {947, 469, 84, 15},
                 J::centred});
    for (const auto& caption : fixedUpper)
        drawCaption(g, style, caption);

    drawSectionSeparators(g);

    for (const auto& caption : fixedLower)
        drawCaption(g, style, caption);
    // A non-zero stereo mode labels the slider PAN WIDTH; zero labels it STEREO PHASE.
    drawCaption(g, style,
                {choose(settings.stereoMode != 0, panWidth, stereoPhase),
                 9.0f,
                 0.18f,
                 labelColour,
                 {546, 639, 190, 15},
                 J::centredLeft});
    // The live phase value is right-aligned to x 831, the slider's right edge, in the accent
    // colour.
    drawCaption(
        g, style,
        {degreesText(settings.stereoPhase), 13.0f, 0.0f, accentColour, {790, 638, 41, 16}, J::centredRight});
}
} // namespace

void Editor::drawBackdrop(juce::Graphics& g)
{
    // This runs after paint has added the canvas transform, so the factor includes the canvas
    // scale as well as the display's. For example, a 1200-wide design drawn at 0.75 on a 2×
    // display gives 1800 pixels.
    const float pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int pixelWidth = juce::roundToInt(static_cast<float>(designWidth) * pixelScale);
    const int pixelHeight = juce::roundToInt(static_cast<float>(designHeight) * pixelScale);
    // The backdrop is rendered again only when its pixel size changes, such as on a resize or a
    // move to a display with another scale.
    if (backdrop.getWidth() != pixelWidth || backdrop.getHeight() != pixelHeight)
        backdrop = renderBackdrop(pixelWidth, pixelHeight);
    // Under the current transform this lands almost pixel for pixel, so each paint does no heavy
    // resampling.
    g.drawImage(backdrop, {0.0f, 0.0f, designWidth, designHeight}, juce::RectanglePlacement::stretchToFit);
}

void Editor::paint(juce::Graphics& g)
{
    // The background lies on the canvas exactly as the controls do.
    const auto canvas = content.getTransform();
    fillAroundCanvas(g, getLocalBounds(),
                     juce::Rectangle<float>(designWidth, designHeight).transformedBy(canvas));
    // From here on, all drawing is in design-canvas coordinates.
    g.addTransform(canvas);
    drawBackdrop(g);
    drawPresetWell(g);

    // Either drawable may be missing; a missing one is skipped.
    if (logoDrawable != nullptr)
        logoDrawable->drawWithin(g, layout::logo, juce::RectanglePlacement::centred, 1.0f);
    // The wordmark fills the manual link button's area, slightly translucent.
    if (wordmarkDrawable != nullptr)
        wordmarkDrawable->drawWithin(g, layout::manualLinkButton.toFloat(), juce::RectanglePlacement::centred,
                                     0.9f);

    // A copy of the settings as they are at this paint, used by the guides and the captions.
    const auto settings = processor.getEngineSettings();
    drawLinkGuides(g, settings);
    drawCaptions(g, style, settings);
}
} // namespace ui
