#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ui
{
// Where a knob's face image, face circle, ticks and pointer go. It follows from the knob's name
// and its slider's width alone: the dial is laid out from the slider's top-left corner.
struct KnobGeometry
{
    bool machined = false;
    float faceSize = 0.0f; // side of the face image's square
    float offset = 0.0f;   // x and y of that square
    juce::Point<float> centre;
    float faceScale = 0.0f;  // share of the image's half-side that is the face itself
    float faceRadius = 0.0f; // radius of the face circle
    float tickRadius = 0.0f; // ticks start a little outside this radius

    juce::Rectangle<float> imageSquare() const { return {offset, offset, faceSize, faceSize}; }
    juce::Rectangle<float> faceCircle() const { return circleAround(faceRadius); }
    juce::Rectangle<float> circleAround(float radius) const;

    // Angles run clockwise from twelve o'clock, as JUCE's rotary angles do.
    juce::Point<float> pointAt(float angle, float radius) const;
    juce::Line<float> radialLine(float angle, float innerRadius, float outerRadius) const;
    juce::Line<float> tickLine(float angle, bool major) const;
    juce::Line<float> pointerLine(float angle) const;
};

// The four pulse-shape knobs share the large machined dial.
bool isMachinedKnob(const juce::String& name);
KnobGeometry knobGeometry(const juce::String& name, float width);

// What the slider's properties say about how its knob is drawn.
struct KnobLook
{
    juce::String name;
    bool inactive = false;
    bool pulseOff = false;
    bool hzMode = false;
    std::optional<double> appliedDrive; // only while the knob shows applied drive
};
KnobLook knobLookOf(const juce::Slider& slider);

// Output spends half its arc on -24..0 dB and half on 0..+6 dB, whatever the parameter's skew.
double outputPointerPosition(double decibels);
// The default 1/8 sits at the same place as before the two fastest rates were added.
double syncRatePointerPosition(double rateIndex);
// Where on its arc (0..1) the pointer of a knob with this look and value points.
float pointerPosition(const KnobLook& look, float proportionalPosition, double value);

// Where a knob component puts its dial, its name and its value box (the box in the slider's
// coordinates), by the knob's name.
struct KnobLayout
{
    juce::Rectangle<int> slider;
    juce::Rectangle<int> nameLabel;
    bool nameShown = true;
    juce::Rectangle<int> valueBox;
    float valueFontHeight = 14.0f;
};
KnobLayout knobLayout(const juce::String& name, int width, int height);

inline constexpr int tickCount = 29;
inline constexpr int ticksPerMajor = 7;
} // namespace ui
