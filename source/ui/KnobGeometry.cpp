/*
 * Turns a knob's name and width into the sizes of its face, and its name and size into the places
 * of its dial, name and value box. It also maps a value to a pointer position. knobGeometry
 * derives every radius from the face size about a centre on the component's top square, and its
 * methods turn angles and radii into points and lines. knobLookOf reads the slider's flags into a
 * KnobLook, and pointerPosition uses it to pick a mapping. A name outside the special cases gets
 * the default sizes.
 */
#include "KnobGeometry.h"

#include "PropertyKeys.h"

#include <cmath>

namespace ui
{
namespace
{
float faceSizeFor(const juce::String& name, float width)
{
    // For a width of 76 the machined face is 67 across; other names leave a 7-pixel margin each
    // side.
    if (isMachinedKnob(name))
        return width * 67.0f / 76.0f;
    if (name == "Rate")
        return width;
    return width - 14.0f;
}

float faceScaleFor(const juce::String& name)
{
    if (isMachinedKnob(name))
        return 0.74f;
    if (name == "Rate")
        return 0.8f;
    if (name == "Output")
        return 0.71875f;
    if (name == "Build" || name == "Drive")
        return 0.75f;
    return 50.0f / 67.0f;
}
} // namespace

bool isMachinedKnob(const juce::String& name)
{
    return name == "Attack" || name == "Release" || name == "Length" || name == "Depth";
}

KnobGeometry knobGeometry(const juce::String& name, float width)
{
    KnobGeometry g;
    g.machined = isMachinedKnob(name);
    g.faceSize = faceSizeFor(name, width);
    // Centres the face horizontally: width 76 with face 67 gives an offset of 4.5.
    g.offset = width / 2.0f - g.faceSize / 2.0f;
    g.centre = {width / 2.0f, width / 2.0f};
    g.faceScale = faceScaleFor(name);
    g.faceRadius = g.faceSize / 2.0f * g.faceScale;
    g.tickRadius = (g.machined ? 0.465f : 0.435f) * g.faceSize;
    return g;
}

juce::Rectangle<float> KnobGeometry::circleAround(float radius) const
{
    return {centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius};
}

juce::Point<float> KnobGeometry::pointAt(float angle, float radius) const
{
    // Angle 0 points straight up and grows clockwise, since screen y runs downward: pi/2 gives the
    // point to the right of the centre.
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

juce::Line<float> KnobGeometry::radialLine(float angle, float innerRadius, float outerRadius) const
{
    return {pointAt(angle, innerRadius), pointAt(angle, outerRadius)};
}

juce::Line<float> KnobGeometry::tickLine(float angle, bool major) const
{
    // Ticks start 2.7 outside tickRadius, so major and minor ticks share an inner end and differ
    // only in length.
    return radialLine(angle, tickRadius + 2.7f, tickRadius + (major ? 8.0f : 5.3f));
}

juce::Line<float> KnobGeometry::pointerLine(float angle) const
{
    return radialLine(angle, faceRadius * 0.34f, faceRadius * 0.8f);
}

KnobLook knobLookOf(const juce::Slider& slider)
{
    const auto& properties = slider.getProperties();
    KnobLook look;
    look.name = slider.getName();
    look.inactive = hasFlag(slider, PropertyKeys::inactive);
    look.pulseOff = hasFlag(slider, PropertyKeys::pulseOff);
    look.hzMode = hasFlag(slider, PropertyKeys::hzMode);
    // appliedDrive stays empty unless the slider is marked as the drive knob and the value has
    // been set.
    if (hasFlag(slider, PropertyKeys::driveVisual) && properties.contains(PropertyKeys::appliedDrive))
        look.appliedDrive = static_cast<double>(properties[PropertyKeys::appliedDrive]);
    return look;
}

KnobLayout knobLayout(const juce::String& name, int width, int height)
{
    const juce::Rectangle<int> whole(0, 0, width, height);
    const auto row = [width](int y, int rowHeight) { return juce::Rectangle<int>(0, y, width, rowHeight); };

    if (isMachinedKnob(name))
        return {whole, row(117, 17), true, row(154, 22), 14.0f};
    if (name == "Build" || name == "Drive")
        return {whole.withTrimmedTop(24), row(7, 17), true, row(107, 22), 14.0f};
    if (name == "Output")
        return {whole, row(113, 17), false, row(93, 22), 14.0f};
    if (name == "Rate")
        return {whole, row(218, 17), true, row(188, 22), 20.0f};
    return {whole, row(106, 17), true, row(143, 22), 14.0f};
}

double outputPointerPosition(double decibels)
{
    // Maps -24 dB to 0, 0 dB to 0.5 and +6 dB to 1, so -12 dB sits at 0.25 and +3 dB at 0.75.
    if (decibels <= 0.0)
        return (decibels + 24.0) * 0.5 / 24.0;
    return decibels * 0.5 / 6.0 + 0.5;
}

double syncRatePointerPosition(double rateIndex)
{
    constexpr double eighthPosition = 0.574074;
    if (rateIndex <= 5.0)
        return rateIndex * eighthPosition / 5.0;
    // Indices 0 to 5 share the first 0.574074 of the sweep; each index after that adds 0.212963,
    // so index 7 lands at 1.0.
    return (rateIndex - 5.0) * 0.425926 * 0.5 + eighthPosition;
}

float pointerPosition(const KnobLook& look, float proportionalPosition, double value)
{
    auto position = proportionalPosition;
    if (look.name == "Output")
        position = static_cast<float>(outputPointerPosition(value));
    else if (look.name == "Rate" && !look.hzMode)
        position = static_cast<float>(syncRatePointerPosition(value));

    if (look.appliedDrive.has_value())
        position = static_cast<float>(*look.appliedDrive * 0.01);
    return position;
}
} // namespace ui
