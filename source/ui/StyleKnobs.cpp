// The Style's knobs and sliders: face images, the tick ring, the pointer, the stereo phase
// slider and the value boxes.
#include "Style.h"

#include "BinaryData.h"
#include "KnobGeometry.h"
#include "PropertyKeys.h"
#include "ScaledImageCache.h"

namespace ui
{
namespace
{
// Decodes embedded image data; a failed decode gives an invalid image, which drawKnobFace checks
// with isValid before drawing.
juce::Image decoded(const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
}

// Only knobMaterial creates this, as a function-local static, so all four faces are decoded
// together the first time any knob that is not machined is drawn, and they live until the program
// ends.
struct KnobMaterials
{
    juce::Image rate =
        decoded(BinaryData::approvedratematerial_png, BinaryData::approvedratematerial_pngSize);
    juce::Image build =
        decoded(BinaryData::approvedbuildmaterial_png, BinaryData::approvedbuildmaterial_pngSize);
    juce::Image drive =
        decoded(BinaryData::approveddrivematerial_png, BinaryData::approveddrivematerial_pngSize);
    juce::Image output =
        decoded(BinaryData::approvedoutputmaterial_png, BinaryData::approvedoutputmaterial_pngSize);
};

// The dial is decoded and clipped on the first call only; every later call returns a reference to
// the same static image.
const juce::Image& machinedDial()
{
    // The artwork has a margin around the dial; only the dial itself is drawn.
    static const juce::Image dial =
        decoded(BinaryData::premiummachineddialv1_png, BinaryData::premiummachineddialv1_pngSize)
            .getClippedImage({45, 22, 1160, 1160});
    return dial;
}

// The face image as large as it is drawn on the device, made once per size.
juce::Image faceImageForDevice(const juce::Image& face, float faceSize, const juce::Graphics& g)
{
    static ScaledImageCache cache(8);
    // The physical scale makes a display with more pixels get a larger image: a face 60 units
    // across at scale 2 asks the cache for 120 by 120 pixels.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The floor of one pixel keeps a zero-sized or tiny face from asking the cache for an empty
    // image.
    const auto pixels = std::max(1, juce::roundToInt(faceSize * scale));
    return cache.get(face, pixels, pixels);
}

constexpr juce::uint32 tickColour = 0xff9badb7;
constexpr juce::uint32 pointerColour = 0xffb6e6ff;

void drawKnobFace(juce::Graphics& g, const KnobGeometry& geometry, const KnobLook& look)
{
    // High quality matters because the device-sized image is still stretched to fit imageSquare.
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    const auto& face = Style::knobMaterial(look.name);
    if (face.isValid())
        g.drawImage(faceImageForDevice(face, geometry.faceSize, g), geometry.imageSquare(),
                    juce::RectanglePlacement::stretchToFit);

    // Pulse off wins over inactive: a knob that is both gets the warning tint and ring, not the
    // plain darkening, matching the dim rule in the ticks and pointer.
    if (look.pulseOff)
    {
        g.setColour(juce::Colour(0xff9c2930).withAlpha(0.16f));
        g.fillEllipse(geometry.faceCircle());
        // The ring's gap grows with the face: a face 80 across puts the ring 6 outside faceRadius.
        const auto ringGap = geometry.faceSize * 0.075f;
        g.setColour(juce::Colour(Style::warningColour).withAlpha(0.7f));
        g.drawEllipse(geometry.circleAround(geometry.faceRadius + ringGap), 1.2f);
    }
    else if (look.inactive)
    {
        g.setColour(juce::Colours::black.withAlpha(0.25f));
        g.fillEllipse(geometry.faceCircle());
    }
}

void drawKnobTicks(juce::Graphics& g, const KnobGeometry& geometry, const KnobLook& look, float start,
                   float end)
{
    // Dimmed only when inactive and not pulse off, since the warning look must stay bright.
    const auto dim = look.inactive && !look.pulseOff;
    const auto colour = juce::Colour(look.pulseOff ? Style::warningColour : tickColour);
    // Minor ticks first, then major, so each kind is one path with one alpha and the major ticks
    // lie over the minor ones.
    for (const auto major : {false, true})
    {
        juce::Path ticks;
        for (int i = 0; i < tickCount; ++i)
        {
            // Every ticksPerMajor-th tick, counted from the first, is major: with 5 per major,
            // ticks 0, 5, 10 and so on.
            if ((i % ticksPerMajor == 0) != major)
                continue;
            // Dividing by tickCount - 1 puts the first tick at start and the last at end;
            // tickCount must be above one.
            const auto angle =
                start + (end - start) * static_cast<float>(i) / static_cast<float>(tickCount - 1);
            ticks.addLineSegment(geometry.tickLine(angle, major), major ? 0.9f : 0.65f);
        }
        g.setColour(colour.withAlpha(dim ? 0.22f : (major ? 0.72f : 0.46f)));
        g.fillPath(ticks);
    }
}

void drawKnobPointer(juce::Graphics& g, const KnobGeometry& geometry, const KnobLook& look, float angle)
{
    const auto line = geometry.pointerLine(angle);
    const auto width = look.name == "Rate" ? 3.4f : 2.2f;
    const auto dim = look.inactive && !look.pulseOff;
    const auto core = look.pulseOff   ? juce::Colour(Style::warningColour)
                      : look.inactive ? juce::Colour(Style::labelColour).withAlpha(0.4f)
                                      : juce::Colour(pointerColour);
    const auto glow = juce::Colour(look.pulseOff ? 0xffff4e49 : 0xff6abbf2);
    const auto halo = juce::Colour(look.pulseOff ? 0xffff8c84 : 0xff8dd4ff);

    // Widest first: a faint haze, a glow, a halo, the core and, when lit, a bright centre.
    const std::pair<juce::Colour, float> strokes[] = {
        {core.withAlpha(dim ? 0.025f : 0.065f), width + 7.0f},
        {glow.withAlpha(dim ? 0.04f : 0.16f), width + 3.8f},
        {halo.withAlpha(dim ? 0.12f : 0.48f), width + 1.2f},
        {core, width},
    };
    // Strokes are drawn in array order, so each narrower one lies over the wider one before it.
    for (const auto& [colour, thickness] : strokes)
    {
        g.setColour(colour);
        g.drawLine(line, thickness);
    }
    // The bright centre is drawn only on a knob that is neither inactive nor pulse off.
    if (!look.inactive && !look.pulseOff)
    {
        g.setColour(juce::Colour(0xffe4f6ff).withAlpha(0.42f));
        g.drawLine(line, width * 0.36f);
    }
}
} // namespace

// Machined knobs all share one dial; the others are chosen by name, and any name that is not
// Build, Drive or Output gets the Rate face. The returned reference stays valid for the program's
// life.
const juce::Image& Style::knobMaterial(const juce::String& knobName)
{
    if (isMachinedKnob(knobName))
        return machinedDial();

    static const KnobMaterials materials;
    if (knobName == "Build")
        return materials.build;
    if (knobName == "Drive")
        return materials.drive;
    if (knobName == "Output")
        return materials.output;
    return materials.rate;
}

// The bounds given are ignored: the geometry comes from the slider's width, and the pointer angle
// comes from pointerPosition rather than straight from sliderPosProportional. For example, a
// position of 0.5 between -2.4 and 2.4 radians points at 0.
void Style::drawRotarySlider(juce::Graphics& g, int, int, int, int, float sliderPosProportional,
                             float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto look = knobLookOf(slider);
    const auto geometry = knobGeometry(look.name, static_cast<float>(slider.getWidth()));

    drawKnobFace(g, geometry, look);
    if (look.name != "Rate")
        drawKnobTicks(g, geometry, look, rotaryStartAngle, rotaryEndAngle);

    const auto position = pointerPosition(look, sliderPosProportional, slider.getValue());
    drawKnobPointer(g, geometry, look, rotaryStartAngle + position * (rotaryEndAngle - rotaryStartAngle));

    // Passing true also counts focus held by a child, such as the value box while it is being
    // edited.
    if (slider.hasKeyboardFocus(true))
    {
        g.setColour(juce::Colour(accentColour).withAlpha(0.6f));
        g.drawEllipse(geometry.circleAround(geometry.faceRadius + 2.0f), 1.0f);
    }
}

// Draws a horizontal track only; the lit part runs from the left edge to sliderPos, and std::max
// keeps its width from going negative when sliderPos lies left of x.
void Style::drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                             float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto left = static_cast<float>(x);
    const auto cy = static_cast<float>(y) + static_cast<float>(height) / 2.0f;
    const auto accent = juce::Colour(accentColour);

    g.setColour(juce::Colour(0xff46565d));
    g.fillRoundedRectangle(left, cy - 1.5f, static_cast<float>(width), 3.0f, 1.5f);
    g.setColour(accent.withAlpha(0.75f));
    g.fillRoundedRectangle(left, cy - 1.5f, std::max(sliderPos - left, 0.0f), 3.0f, 1.5f);

    g.setColour(juce::Colour(0xff17242d));
    // A dark 14-unit disc under a 10-unit accent disc forms the thumb; the focus ring below is
    // drawn in the accent colour still set here.
    g.fillEllipse(sliderPos - 7.0f, cy - 7.0f, 14.0f, 14.0f);
    g.setColour(accent);
    g.fillEllipse(sliderPos - 5.0f, cy - 5.0f, 10.0f, 10.0f);

    if (slider.hasKeyboardFocus(true))
        g.drawEllipse(sliderPos - 8.0f, cy - 8.0f, 16.0f, 16.0f, 1.0f);
}

// Restyles the base box; the stereo phase slider gets the smaller 12-point font, and the slider
// takes the returned label.
juce::Label* Style::createSliderTextBox(juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox(slider);
    label->setFont(displayFont(slider.getName() == stereoPhaseSliderName ? 12.0f : 14.0f));
    label->setColour(juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour(juce::Label::textColourId, juce::Colour(accentColour));
    return label;
}
} // namespace ui
