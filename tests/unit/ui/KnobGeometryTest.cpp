/*
 * Checks the pure rules behind the window's knobs, away from any component. knobGeometry gives a
 * dial's face, offset, radii and centre from its name and width. pointerPosition turns a value
 * into a fraction of the arc, knobLookOf reads a slider's flags into a KnobLook for it, and
 * knobLayout places the dial, name label and value box. Each test runs a table through one
 * function with tolerances set by how its figures were written down, so no test depends on
 * another.
 */
#include "KnobGeometry.h"
#include "PropertyKeys.h"

#include <gtest/gtest.h>

#include <numbers>

namespace
{
// Float pi, so the angles handed to pointAt stay in the float the geometry works in.
constexpr float pi = std::numbers::pi_v<float>;
} // namespace

// A table of names, widths and expected figures for face, offset and radii, run through
// knobGeometry.
TEST(KnobGeometry, FaceSizeOffsetAndRadiusFollowTheNameAndWidth)
{
    struct Case
    {
        // Matched exactly, so the same width gives other figures under another name.
        const char* name;
        float width;
        // Only Attack and Depth expect it set, and with it a face of width × 67/76 and a tick
        // radius of 0.465 × width × 67/76.
        bool machined;
        // Tick radii are written as exact expressions: Attack's is 0.465 × 124 × 67/76 ≈ 50.83,
        // Build's 0.435 × 103 ≈ 44.81.
        float faceSize, offset, faceRadius, tickRadius;
    };
    // Sizes of the window's knobs; the expected figures are the rule's, rounded to 0.1 px.
    const Case cases[] = {
        {"Attack", 124.0f, true, 109.3f, 7.3f, 40.4f, 0.465f * 124.0f * 67.0f / 76.0f},
        {"Depth", 124.0f, true, 109.3f, 7.3f, 40.4f, 0.465f * 124.0f * 67.0f / 76.0f},
        {"Build", 117.0f, false, 103.0f, 7.0f, 38.6f, 0.435f * 103.0f},
        {"Drive", 117.0f, false, 103.0f, 7.0f, 38.6f, 0.435f * 103.0f},
        {"Output", 111.0f, false, 97.0f, 7.0f, 97.0f / 2.0f * 0.71875f, 0.435f * 97.0f},
        {"Rate", 204.0f, false, 204.0f, 0.0f, 81.6f, 0.435f * 204.0f},
        // Names are compared exactly: a lower-case name is some other knob.
        {"attack", 124.0f, false, 110.0f, 7.0f, 55.0f * 50.0f / 67.0f, 0.435f * 110.0f},
    };
    // For Attack at 124 px the face is 124 × 67/76 ≈ 109.3, so (124 − 109.3)/2 ≈ 7.3 px of offset
    // on each side. Build, Drive and Output lose 14 px to a 7 px offset (117 gives 103), and Rate
    // keeps its full 204 px with no offset.
    for (const auto& c : cases)
    {
        const auto g = ui::knobGeometry(c.name, c.width);
        EXPECT_EQ(g.machined, c.machined) << c.name;
        // 0.05 is half of the 0.1 px the table's figures were rounded to.
        EXPECT_NEAR(g.faceSize, c.faceSize, 0.05f) << c.name;
        EXPECT_NEAR(g.offset, c.offset, 0.05f) << c.name;
        EXPECT_NEAR(g.faceRadius, c.faceRadius, 0.05f) << c.name;
        // A tenfold tighter tolerance, as these expectations are computed rather than rounded.
        EXPECT_NEAR(g.tickRadius, c.tickRadius, 0.001f) << c.name;
        // Both coordinates are half the width, not the height: the dial sits in a square of the
        // knob's width at its top-left.
        EXPECT_FLOAT_EQ(g.centre.x, c.width / 2.0f) << c.name;
        EXPECT_FLOAT_EQ(g.centre.y, c.width / 2.0f) << c.name;
        // The image square is centred on the dial's centre.
        EXPECT_NEAR(g.imageSquare().getCentreX(), c.width / 2.0f, 1e-4f) << c.name;
    }
}

// Angles run clockwise from straight up, in screen coordinates where y grows downward.
TEST(KnobGeometry, AnglesRunClockwiseFromTwelveOClock)
{
    // Build at 117 px puts the centre at (58.5, 58.5).
    const auto g = ui::knobGeometry("Build", 117.0f);
    // Angle 0 at radius 10 lands 10 px above the centre: (58.5, 48.5).
    const auto top = g.pointAt(0.0f, 10.0f);
    // A quarter turn lands 10 px to the right, (68.5, 58.5), which shows the direction is
    // clockwise.
    const auto right = g.pointAt(pi / 2.0f, 10.0f);
    EXPECT_NEAR(top.x, 58.5f, 1e-4f);
    EXPECT_NEAR(top.y, 48.5f, 1e-4f);
    EXPECT_NEAR(right.x, 68.5f, 1e-4f);
    EXPECT_NEAR(right.y, 58.5f, 1e-4f);

    // The pointer runs along its angle from 0.34 to 0.8 of the face radius; at angle 0 both ends
    // lie straight above the centre.
    const auto pointer = g.pointerLine(0.0f);
    EXPECT_NEAR(pointer.getStart().y, 58.5f - g.faceRadius * 0.34f, 1e-4f);
    EXPECT_NEAR(pointer.getEnd().y, 58.5f - g.faceRadius * 0.8f, 1e-4f);
    // A long tick measures 8 − 2.7 = 5.3 px and a short one 5.3 − 2.7 = 2.6 px.
    EXPECT_NEAR(g.tickLine(0.0f, true).getLength(), 8.0f - 2.7f, 1e-4f);
    EXPECT_NEAR(g.tickLine(0.0f, false).getLength(), 5.3f - 2.7f, 1e-4f);
}

// Output's arc is split unevenly: its lower half covers 24 dB and its upper half only 6 dB.
TEST(KnobPointer, OutputSplitsItsArcAtZeroDecibels)
{
    // So −12 dB falls halfway up the lower half (0.25), and 3 dB halfway up the upper half (0.75).
    const std::pair<double, float> cases[] = {
        {-24.0, 0.0f}, {-12.0, 0.25f}, {0.0, 0.5f}, {3.0, 0.75f}, {6.0, 1.0f}};
    // A KnobLook built by hand, with only the name set.
    ui::KnobLook look;
    look.name = "Output";
    // The third argument is the value in decibels; the proportional one is varied to show it is
    // ignored.
    for (const auto& [decibels, expected] : cases)
        // The proportional position JUCE passes (here deliberately wrong) plays no part.
        for (const auto proportional : {0.0f, 0.3f, 0.9f})
            EXPECT_NEAR(ui::pointerPosition(look, proportional, decibels), expected, 1e-6f) << decibels;
}

// Rate in Sync mode places each of its eight indices on the arc by index, and ignores the
// proportional 0.5.
TEST(KnobPointer, SyncRatesGiveTheDefaultEighthMostOfTheArc)
{
    // Indices 0 to 5 step by about 0.1148 each, reaching 0.574 at the default index 5. The last
    // two steps are about 0.213 each.
    const float expected[] = {0.0f, 0.114815f, 0.22963f, 0.344444f, 0.459259f, 0.574074f, 0.787037f, 1.0f};
    ui::KnobLook look;
    look.name = "Rate";
    for (int index = 0; index < 8; ++index)
        EXPECT_NEAR(ui::pointerPosition(look, 0.5f, index), expected[index], 1e-6f) << index;
}

// In Hz mode, and for any knob other than Output and Rate, the pointer is the proportional
// position exactly.
TEST(KnobPointer, HzModeAndOtherKnobsFollowTheProportionalPosition)
{
    ui::KnobLook rateHz;
    rateHz.name = "Rate";
    rateHz.hzMode = true;
    ui::KnobLook attack;
    attack.name = "Attack";
    for (const auto proportional : {0.0f, 0.37f, 1.0f})
    {
        // 7.0 sits within Sync's index range, so Hz mode has to be what stops it being used as an
        // index.
        EXPECT_FLOAT_EQ(ui::pointerPosition(rateHz, proportional, 7.0), proportional);
        EXPECT_FLOAT_EQ(ui::pointerPosition(attack, proportional, -24.0), proportional);
    }
}

// An applied drive moves the pointer to that drive over 100, and only when driveVisual is set.
TEST(KnobPointer, AppliedDriveOverridesThePositionOnlyWhenTheKnobShowsIt)
{
    struct Case
    {
        bool driveVisual;
        std::optional<double> appliedDrive;
        float expected;
    };
    // 19.6875 is 35 × 0.5625, a drive of 35 as it acts; it places the pointer at 0.196875.
    const Case cases[] = {
        {true, 19.6875, 0.196875f},
        {true, std::nullopt, 0.35f},
        {false, 19.6875, 0.35f},
    };
    for (const auto& c : cases)
    {
        // A bare slider, since knobLookOf reads only its name and properties.
        juce::Slider slider;
        slider.setName("Drive");
        slider.getProperties().set(ui::PropertyKeys::driveVisual, c.driveVisual);
        if (c.appliedDrive)
            slider.getProperties().set(ui::PropertyKeys::appliedDrive, *c.appliedDrive);
        // The look is taken from the slider, so the properties set above are all it sees.
        const auto look = ui::knobLookOf(slider);
        EXPECT_NEAR(ui::pointerPosition(look, 0.35f, 35.0), c.expected, 1e-6f) << c.driveVisual;
    }
}

// Properties absent from the slider come back false, or as an empty appliedDrive.
TEST(KnobLook, ReadsItsFlagsFromTheSliderAndMissingKeysAreFalse)
{
    juce::Slider slider;
    slider.setName("Depth");
    auto look = ui::knobLookOf(slider);
    EXPECT_EQ(look.name, "Depth");
    // A slider with only a name carries no flags, so all four must read as unset.
    EXPECT_FALSE(look.inactive || look.pulseOff || look.hzMode || look.appliedDrive.has_value());

    slider.getProperties().set(ui::PropertyKeys::inactive, true);
    slider.getProperties().set(ui::PropertyKeys::pulseOff, true);
    slider.getProperties().set(ui::PropertyKeys::hzMode, true);
    look = ui::knobLookOf(slider);
    EXPECT_TRUE(look.inactive && look.pulseOff && look.hzMode);
}

// Each name gets its own arrangement; the label is 17 px tall and the value box 22 px in all five
// cases.
TEST(KnobLayout, NamePlacesDialLabelAndValueBox)
{
    struct Case
    {
        const char* name;
        int width, height;
        juce::Rectangle<int> slider, label;
        bool shown;
        juce::Rectangle<int> valueBox;
        float fontHeight;
    };
    // Build puts its label above the dial, moving the dial down to y 24. Output hides its label,
    // and Rate uses a 20 px value font where the others use 14.
    const Case cases[] = {
        {"Attack", 124, 185, {0, 0, 124, 185}, {0, 117, 124, 17}, true, {0, 154, 124, 22}, 14.0f},
        {"Build", 117, 169, {0, 24, 117, 145}, {0, 7, 117, 17}, true, {0, 107, 117, 22}, 14.0f},
        {"Output", 111, 129, {0, 0, 111, 129}, {0, 113, 111, 17}, false, {0, 93, 111, 22}, 14.0f},
        {"Rate", 204, 234, {0, 0, 204, 234}, {0, 218, 204, 17}, true, {0, 188, 204, 22}, 20.0f},
        {"Other", 100, 170, {0, 0, 100, 170}, {0, 106, 100, 17}, true, {0, 143, 100, 22}, 14.0f},
    };
    for (const auto& c : cases)
    {
        // knobLayout takes only a name and size, so these expectations need no component.
        const auto layout = ui::knobLayout(c.name, c.width, c.height);
        EXPECT_EQ(layout.slider, c.slider) << c.name;
        EXPECT_EQ(layout.nameLabel, c.label) << c.name;
        EXPECT_EQ(layout.nameShown, c.shown) << c.name;
        EXPECT_EQ(layout.valueBox, c.valueBox) << c.name;
        EXPECT_FLOAT_EQ(layout.valueFontHeight, c.fontHeight) << c.name;
    }
}
