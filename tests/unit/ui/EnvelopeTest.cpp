/*
 * Tests of the envelope display. ui::envelopeTiming turns EngineSettings, a metre and a tempo into
 * step and bar durations and a gate length that may be capped. ui::envelopeCurves samples one or
 * two channel curves over seven steps, and ui::Envelope paints them. Expected curves are rebuilt
 * point by point from gateShape and the stereo formulas in these tests, which holds the display to
 * the engine gate. Picture tests render the component at scales 1 and 2 over a fixed background,
 * save artefacts, and probe pixel columns for the second curve, the bypass grey and the style
 * fonts.
 */
#include "Envelope.h"
#include "Artefacts.h"
#include "EnvelopeCurves.h"
#include "GateShape.h"
#include "Style.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace
{
constexpr int pointsPerStep = 80; // 560 intervals over seven steps
// With pan 0, the panned formula gives this value times sqrt(1), which is each channel's level at
// centre.
constexpr double sqrtHalf = 0.70710678118654752;

// Settings with soundRevision set, which the tests call the current sound. Legacy cases clear it
// again.
EngineSettings currentSound()
{
    EngineSettings settings;
    settings.soundRevision = true;
    return settings;
}

double stepsAt(int l)
{
    // Maps point l of the 560 intervals onto the seven steps. For example, l = 100 gives 1.25
    // steps.
    return 7.0 * l / 560.0;
}

double phaseAt(int l)
{
    // The fractional part is the phase within a step, so 1.25 steps gives 0.25.
    return stepsAt(l) - std::floor(stepsAt(l));
}

double shiftedPhase(double phase, double degrees)
{
    // A phase shift in degrees is a fraction of a step, wrapped into [0, 1). For example, 0.8
    // shifted by 90 degrees gives 1.05, which wraps to 0.05.
    const double shifted = degrees / 360.0 + phase;
    return shifted - std::floor(shifted);
}

using Expected = std::function<double(int l)>;

void expectCurve(const std::array<double, ui::envelopePointCount>& values, const Expected& expected,
                 const char* what)
{
    // ASSERT_NEAR stops the curve at the first point off by more than 1e-12, so one fault reports
    // once rather than for every point.
    for (int l = 0; l < ui::envelopePointCount; ++l)
        ASSERT_NEAR(values[static_cast<std::size_t>(l)], expected(l), 1e-12) << what << ", point " << l;
}
} // namespace

TEST(EnvelopeTiming, StepsAndBarsAreMeasuredLikeTheGrid)
{
    struct Case
    {
        const char* what;
        std::function<void(EngineSettings&)> set;
        int numerator, denominator;
        double tempo;
        double stepQuarters; // from the rates' table: 1/4 = 1 quarter, bars = 4 x n / d quarters
        double barQuarters;
        double lengthPct;
    };
    // Each call returns a setter for one rate index. Out-of-range indices are in the table to show
    // that they clamp to the shortest rate.
    const auto rate = [](int index) { return [index](EngineSettings& s) { s.rateIndex = index; }; };
    const auto extra = [](int index) { return [index](EngineSettings& s) { s.extraRate = index; }; };
    // A bar lasts 4 x n / d quarters. The gate length is capped at one bar: for 4 bars of 4/4 it
    // falls to 100 x 4 / 16 = 25 %, and for 2 bars of 6/8 to 100 x 3 / 6 = 50 %. A 7/8 step of one
    // bar allows 100 %, so 65 stays. A metre of 0/0 counts as 1/1, and 100/4 counts as 64/4.
    const Case cases[] = {
        {"1/8 by default", [](EngineSettings&) {}, 4, 4, 120.0, 0.5, 4.0, 65.0},
        {"1/4", rate(0), 4, 4, 120.0, 1.0, 4.0, 65.0},
        {"1/16 at 90", rate(2), 4, 4, 90.0, 0.25, 4.0, 65.0},
        {"rate index beyond 1/16", rate(7), 4, 4, 120.0, 0.25, 4.0, 65.0},
        {"1/4 dotted", [](EngineSettings& s) { s.rateIndex = 0, s.timing = 1; }, 4, 4, 120.0, 1.5, 4.0, 65.0},
        {"1/8 triplet", [](EngineSettings& s) { s.timing = 2; }, 4, 4, 120.0, 0.5 * 0.6666666666666666, 4.0,
         65.0},
        {"4 bars, capped to one", extra(1), 4, 4, 120.0, 16.0, 4.0, 25.0},
        {"2 bars of 6/8", extra(2), 6, 8, 120.0, 6.0, 3.0, 50.0},
        {"1 bar of 7/8 is not longer than a bar", extra(3), 7, 8, 120.0, 3.5, 3.5, 65.0},
        {"1/2", extra(4), 4, 4, 120.0, 2.0, 4.0, 65.0},
        {"1/32", extra(5), 4, 4, 120.0, 0.125, 4.0, 65.0},
        {"extra rate beyond 1/32", extra(9), 4, 4, 120.0, 0.125, 4.0, 65.0},
        {"metre 0/0 counts as 1/1", extra(3), 0, 0, 120.0, 4.0, 4.0, 65.0},
        {"metre 100/4 counts as 64/4", extra(3), 100, 4, 120.0, 64.0, 64.0, 65.0},
        {"length below the cap stays", [](EngineSettings& s) { s.extraRate = 1, s.lengthPct = 20.0; }, 4, 4,
         120.0, 16.0, 4.0, 20.0},
    };
    for (const auto& c : cases)
    {
        auto settings = currentSound();
        c.set(settings);
        const auto timing = ui::envelopeTiming(settings, c.numerator, c.denominator, c.tempo);
        // At 120 BPM a quarter lasts 500 ms, so a 1/8 step lasts 250 ms.
        const double msPerQuarter = 60000.0 / c.tempo;
        EXPECT_DOUBLE_EQ(timing.stepQuarters, c.stepQuarters) << c.what;
        EXPECT_DOUBLE_EQ(timing.stepMs, c.stepQuarters * msPerQuarter) << c.what;
        EXPECT_DOUBLE_EQ(timing.barMs, c.barQuarters * msPerQuarter) << c.what;
        EXPECT_DOUBLE_EQ(timing.lengthPct, c.lengthPct) << c.what;
    }
}

TEST(EnvelopeTiming, OnlyTheCurrentSoundInSyncCapsTheLengthAtOneBar)
{
    auto settings = currentSound();
    settings.extraRate = 1; // 4 bars
    EXPECT_DOUBLE_EQ(ui::envelopeTiming(settings, 4, 4, 120.0).lengthPct, 25.0);

    settings.soundRevision = false;
    // Legacy sound keeps the full 65 % even though the step is four bars long.
    EXPECT_DOUBLE_EQ(ui::envelopeTiming(settings, 4, 4, 120.0).lengthPct, 65.0) << "legacy";

    settings.soundRevision = true;
    settings.rateModeHz = true;
    settings.rateHz = 0.1; // a 10 s step, five bars at 120
    const auto hz = ui::envelopeTiming(settings, 4, 4, 120.0);
    EXPECT_NEAR(hz.stepMs, 10000.0, 1e-9);
    // In Hz mode the cap is not applied, even though the 10 s step is longer than a bar.
    EXPECT_DOUBLE_EQ(hz.lengthPct, 65.0) << "Hz";
}

TEST(EnvelopeTiming, HzStepsLastTheirPeriodWhateverTheTempo)
{
    auto settings = currentSound();
    settings.rateModeHz = true;
    settings.rateHz = 2.0;
    for (const double tempo : {60.0, 120.0, 173.5})
    {
        const auto timing = ui::envelopeTiming(settings, 4, 4, tempo);
        EXPECT_NEAR(timing.stepMs, 500.0, 1e-9) << tempo;
        // A Hz step lasts 1000 / rateHz ms whatever the tempo, and the display shows seven of
        // them.
        EXPECT_NEAR(timing.stepMs * ui::envelopeStepsShown, 3500.0, 1e-9) << tempo;
    }
}

TEST(EnvelopeCurves, DefaultsShowSevenIdenticalPulsesOfTheEngineGate)
{
    // Plain default settings give a 1/8 step, which is 250 ms at 120 BPM.
    const auto curves = ui::envelopeCurves(EngineSettings{}, false, 4, 4, 120.0);
    ASSERT_EQ(curves.numCurves, 1);
    ASSERT_DOUBLE_EQ(curves.timing.stepMs, 250.0);
    expectCurve(
        curves.values[0], [](int l) { return gateShape(phaseAt(l), 250.0, 5.0, 40.0, 65.0); }, "gate");

    const auto& values = curves.values[0];
    // Each point equals the point one step later, so all seven pulses are identical.
    for (int l = 0; l + pointsPerStep < ui::envelopePointCount; ++l)
        EXPECT_NEAR(values[static_cast<std::size_t>(l)], values[static_cast<std::size_t>(l + pointsPerStep)],
                    1e-9)
            << "point " << l;

    // Point m of a step lies m x 3.125 ms into it.
    for (int step = 0; step < 7; ++step)
    {
        const auto at = [&](int m) { return values[static_cast<std::size_t>(step * pointsPerStep + m)]; };
        EXPECT_EQ(at(0), 0.0) << "step start";
        EXPECT_GT(at(1), 0.0) << "rising at 3.125 ms";
        EXPECT_LT(at(1), 1.0) << "rising at 3.125 ms";
        for (int m = 2; m <= 39; ++m) // 6.25 ms .. 121.875 ms
            EXPECT_EQ(at(m), 1.0) << "open at point " << m;
        EXPECT_LT(at(40), 1.0) << "falling at 125 ms";
        // 162.5 ms is 65 % of the 250 ms step, where the gate length ends.
        for (int m = 52; m < pointsPerStep; ++m) // 162.5 ms .. the step end
            EXPECT_EQ(at(m), 0.0) << "closed at point " << m;
    }
}

TEST(EnvelopeCurves, CurvesFollowTheEngineGateForEveryMode)
{
    struct Case
    {
        const char* what;
        std::function<void(EngineSettings&)> set;
        bool bypassed;
        int numCurves;
        Expected first, second;
    };
    // The engine gate for the default 250 ms step and 65 % length.
    const auto gate = [](double phase) { return gateShape(phase, 250.0, 5.0, 40.0, 65.0); };
    const auto gateA = [gate](int l) { return gate(phaseAt(l)); };
    const auto gateB = [gate](int l) { return gate(shiftedPhase(phaseAt(l), 90.0)); };
    const auto constant = [](double value) { return [value](int) { return value; }; };
    const auto pulse = [](Expected g, double depth)
    { return [g, depth](int l) { return 1.0 - (1.0 - g(l)) * depth; }; };
    const auto swing = [](double factor)
    { return [factor](int l) { return std::cos(std::numbers::pi * stepsAt(l)) * factor; }; };
    const auto panned = [gateA](Expected pan, double sign, double depth)
    {
        return [=](int l)
        {
            const double level = 1.0 - depth * (1.0 - gateA(l));
            // The first channel takes sign -1 and the second +1. The gain is clamped at 0 before
            // the square root, so a full opposite pan gives silence rather than NaN.
            return std::sqrt(std::max(1.0 + sign * pan(l), 0.0)) * level * sqrtHalf;
        };
    };
    const auto legacyPanned = [gateA, gateB](double sign, double depth)
    {
        return [=](int l)
        { return std::sqrt(std::max(1.0 + sign * (gateB(l) - gateA(l)) * depth, 0.0)) * sqrtHalf; };
    };

    // Depth 0 and bypassed Pulse without phase give one curve. A phase offset or Pan mode gives
    // two. With independentPan the swing stays at 0.5, but otherwise it is scaled by depth (0.5 x
    // 0.6 = 0.3). Bypass flattens the curves to 1 in Pulse mode and to the centre level in Pan
    // mode.
    const Case cases[] = {
        {"phase 90 in Pulse", [](EngineSettings& s) { s.stereoPhase = 90.0; }, false, 2, gateA, gateB},
        {"Depth 0", [](EngineSettings& s) { s.depthPct = 0.0; }, false, 1, constant(1.0), constant(1.0)},
        {"Depth 40, phase 90", [](EngineSettings& s) { s.depthPct = 40.0, s.stereoPhase = 90.0; }, false, 2,
         pulse(gateA, 0.4), pulse(gateB, 0.4)},
        {"Pan with phase 0", [](EngineSettings& s) { s.stereoMode = 1; }, false, 2,
         panned(constant(0.0), -1, 1.0), panned(constant(0.0), 1, 1.0)},
        {"Pan with phase 90, Depth 60",
         [](EngineSettings& s) { s.stereoMode = 1, s.stereoPhase = 90.0, s.depthPct = 60.0; }, false, 2,
         panned(swing(0.5 * 0.6), -1, 0.6), panned(swing(0.5 * 0.6), 1, 0.6)},
        {"Pan, independent of Depth",
         [](EngineSettings& s)
         { s.stereoMode = 1, s.stereoPhase = 90.0, s.depthPct = 60.0, s.independentPan = true; },
         false, 2, panned(swing(0.5), -1, 0.6), panned(swing(0.5), 1, 0.6)},
        {"legacy Pan follows the gates",
         [](EngineSettings& s)
         { s.soundRevision = false, s.stereoMode = 1, s.stereoPhase = 90.0, s.depthPct = 80.0; },
         false, 2, legacyPanned(-1, 0.8), legacyPanned(1, 0.8)},
        {"legacy Pan, independent",
         [](EngineSettings& s)
         {
             s.soundRevision = false, s.stereoMode = 1, s.stereoPhase = 90.0, s.depthPct = 80.0,
             s.independentPan = true;
         },
         false, 2, panned(swing(0.5), -1, 0.8), panned(swing(0.5), 1, 0.8)},
        {"bypassed Pulse", [](EngineSettings&) {}, true, 1, constant(1.0), constant(1.0)},
        {"bypassed Pulse, phase 90", [](EngineSettings& s) { s.stereoPhase = 90.0; }, true, 2, constant(1.0),
         constant(1.0)},
        {"bypassed Pan", [](EngineSettings& s) { s.stereoMode = 1, s.stereoPhase = 90.0; }, true, 2,
         constant(sqrtHalf), constant(sqrtHalf)},
    };
    for (const auto& c : cases)
    {
        auto settings = currentSound();
        c.set(settings);
        const auto curves = ui::envelopeCurves(settings, c.bypassed, 4, 4, 120.0);
        EXPECT_EQ(curves.numCurves, c.numCurves) << c.what;
        expectCurve(curves.values[0], c.first, c.what);
        // The second curve is compared only where one exists.
        if (c.numCurves == 2)
            expectCurve(curves.values[1], c.second, c.what);
    }
}

TEST(EnvelopeCurves, PhaseNinetyStartsTheSecondPulseAQuarterStepEarlier)
{
    auto settings = currentSound();
    settings.stereoPhase = 90.0;
    const auto curves = ui::envelopeCurves(settings, false, 4, 4, 120.0);
    // 90 degrees is a quarter of a step, which is 20 of the 80 points per step.
    constexpr int quarterStep = pointsPerStep / 4;
    for (int l = 0; l + quarterStep < ui::envelopePointCount; ++l)
        EXPECT_NEAR(curves.values[1][static_cast<std::size_t>(l)],
                    curves.values[0][static_cast<std::size_t>(l + quarterStep)], 1e-9)
            << "point " << l;
}

TEST(EnvelopeCurves, FourBarsOpenForOneBarOnlyInTheCurrentSoundInSync)
{
    struct Case
    {
        const char* what;
        bool currentSound, hz;
        double stepMs, lengthPct;
    };
    const Case cases[] = {
        {"current sound", true, false, 8000.0, 25.0},
        {"legacy sound", false, false, 8000.0, 65.0},
        {"Hz", true, true, 500.0, 65.0},
    };
    for (const auto& c : cases)
    {
        // Starts from plain settings rather than currentSound, so soundRevision comes from the
        // case alone.
        EngineSettings settings;
        settings.soundRevision = c.currentSound;
        settings.extraRate = 1;
        settings.rateModeHz = c.hz;
        const auto curves = ui::envelopeCurves(settings, false, 4, 4, 120.0);
        // Four bars at 120 BPM is 16 quarters x 500 ms = 8000 ms. The Hz case uses the default
        // rate, whose step the case gives as 500 ms.
        expectCurve(
            curves.values[0], [&](int l) { return gateShape(phaseAt(l), c.stepMs, 5.0, 40.0, c.lengthPct); },
            c.what);
    }
}

TEST(EnvelopeCurves, PointsSpanThePlotArea)
{
    // x runs from 49 at point 0 to 1075 at point 560, and y runs from 48 at value 1 down to 191 at
    // value 0. The midpoint is therefore (562, 119.5).
    EXPECT_EQ(ui::envelopePlotPoint(0, 1.0), juce::Point<float>(49.0f, 48.0f));
    EXPECT_EQ(ui::envelopePlotPoint(560, 0.0), juce::Point<float>(1075.0f, 191.0f));
    EXPECT_EQ(ui::envelopePlotPoint(280, 0.5), juce::Point<float>(562.0f, 119.5f));
}

namespace
{
// The background that render fills before painting, and that blueIn subtracts as its baseline.
const juce::Colour background{0xff101417};

struct EnvelopePicture
{
    ui::Style style;
    ui::Envelope envelope;

    EnvelopePicture()
    {
        // The envelope is sized to the 1129x234 area that the picture tests and pixel checks
        // assume.
        envelope.setLookAndFeel(&style);
        envelope.setBounds(0, 0, 1129, 234);
    }
    // Clears the look and feel so the envelope no longer refers to the style once the picture is
    // destroyed.
    ~EnvelopePicture() { envelope.setLookAndFeel(nullptr); }

    juce::Image render(float scale)
    {
        // The image is the component size times the scale. The scale transform then lets the
        // component paint in its own coordinates.
        juce::Image image(juce::Image::ARGB, juce::roundToInt(1129 * scale), juce::roundToInt(234 * scale),
                          true);
        juce::Graphics g(image);
        g.fillAll(background);
        g.addTransform(juce::AffineTransform::scale(scale));
        envelope.paintEntireComponent(g, true);
        return image;
    }
};

struct PictureCase
{
    const char* name;
    std::function<void(EngineSettings&)> set;
    bool bypassed = false;
};

EngineSettings settingsFor(const PictureCase& c)
{
    auto settings = currentSound();
    c.set(settings);
    return settings;
}

// Each name becomes part of an artefact file name. The third field marks the bypassed cases.
const PictureCase pictureCases[] = {
    {"pulse_defaults", [](EngineSettings&) {}},
    {"pulse_phase90", [](EngineSettings& s) { s.stereoPhase = 90.0; }},
    {"pan_phase0", [](EngineSettings& s) { s.stereoMode = 1; }},
    {"pan_phase120_depth70",
     [](EngineSettings& s) { s.stereoMode = 1, s.stereoPhase = 120.0, s.depthPct = 70.0; }},
    {"bypass_pulse", [](EngineSettings&) {}, true},
    {"bypass_pan", [](EngineSettings& s) { s.stereoMode = 1; }, true},
    {"depth0", [](EngineSettings& s) { s.depthPct = 0.0; }},
    {"four_bars", [](EngineSettings& s) { s.extraRate = 1; }},
    {"hz_2", [](EngineSettings& s) { s.rateModeHz = true, s.rateHz = 2.0; }},
};

// The blue above the background's in a column between two rows, in pixels at scale 1: a line
// at a row boundary spreads over the two rows it touches.
int blueIn(const juce::Image& image, int x, int top, int bottom)
{
    // Sums each row's blue above the background, so a faint line spread over two rows still counts
    // in full.
    int blue = 0;
    for (int y = top; y <= bottom; ++y)
        blue += image.getPixelAt(x, y).getBlue() - background.getBlue();
    return blue;
}
} // namespace

TEST(EnvelopePictures, DrawnAtScaleOneAndTwo)
{
    for (const auto& c : pictureCases)
    {
        EnvelopePicture picture;
        picture.envelope.setState(settingsFor(c), c.bypassed, 4, 4, 120.0);
        for (const float scale : {1.0f, 2.0f})
        {
            const auto image = picture.render(scale);
            ASSERT_TRUE(image.isValid());
            // Files are named envelope_<name>_x1 and envelope_<name>_x2. Apart from saving them,
            // only the image's validity is checked.
            saveArtefact(image,
                         juce::String("envelope_") + c.name + "_x" + juce::String(static_cast<int>(scale)));
        }
    }
}

TEST(EnvelopePictures, TheSecondCurveIsDrawnOnlyWhenTheChannelsDiffer)
{
    // Point 72 of the first step: the first channel has closed (0.9 of the step), the second,
    // a quarter step ahead, is fully open.
    const int l = 72;
    // Probes the column of point 72 in a band of three rows either side of the plot top, where a
    // fully open curve is drawn.
    const auto x = juce::roundToInt(ui::envelopePlotPoint(l, 1.0).x);
    const auto top = juce::roundToInt(ui::envelopePlotTop);

    EnvelopePicture one;
    one.envelope.setState(currentSound(), false, 4, 4, 120.0);
    auto withPhase = currentSound();
    withPhase.stereoPhase = 90.0;
    EnvelopePicture two;
    two.envelope.setState(withPhase, false, 4, 4, 120.0);

    const int withoutSecond = blueIn(one.render(1.0f), x, top - 3, top + 3);
    const int withSecond = blueIn(two.render(1.0f), x, top - 3, top + 3);
    // The margin of 30 must come from the second curve at full height, not from antialiasing
    // noise.
    EXPECT_GT(withSecond, withoutSecond + 30) << "second curve at full height";
}

TEST(EnvelopePictures, BypassDrawsTheLinesGrey)
{
    // A point on the plateau of the first pulse: the line at full height.
    const auto x = juce::roundToInt(ui::envelopePlotPoint(20, 1.0).x);
    const auto y = juce::roundToInt(ui::envelopePlotTop);
    for (const bool bypassed : {false, true})
    {
        EnvelopePicture picture;
        picture.envelope.setState(currentSound(), bypassed, 4, 4, 120.0);
        const auto image = picture.render(1.0f);
        // The brightest of three rows finds the line's centre even when it falls between pixel
        // rows.
        juce::Colour line = image.getPixelAt(x, y);
        for (int row = y - 1; row <= y + 1; ++row)
            if (image.getPixelAt(x, row).getBrightness() > line.getBrightness())
                line = image.getPixelAt(x, row);
        const int blueOverRed = line.getBlue() - line.getRed();
        // Accent 0xa6dcf7 leans far to blue; the label grey 0xb4c5ce only a little.
        if (bypassed)
            EXPECT_LT(blueOverRed, 40) << line.toDisplayString(true).toStdString();
        else
            EXPECT_GT(blueOverRed, 55) << line.toDisplayString(true).toStdString();
    }
}

TEST(EnvelopePaint, TextTakesTheStyleFontsAndAPlainFontWithoutAStyle)
{
    // Reports whether any pixel in the area differs between the two images.
    const auto differs = [](const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                    return true;
        return false;
    };
    EnvelopePicture styled;
    EnvelopePicture plain;
    // The plain picture removes its style, so the envelope paints with no look and feel.
    plain.envelope.setLookAndFeel(nullptr);
    const auto withStyle = styled.render(1.0f);
    const auto withoutStyle = plain.render(1.0f);

    EXPECT_TRUE(differs(withStyle, withoutStyle, {12, 41, 28, 14})) << "the \"1.0\" label";
    EXPECT_TRUE(differs(withStyle, withoutStyle, {1129 - 140, 19, 112, 14})) << "AMPLITUDE";
    // Only the labels may change without a style. The plot area must match pixel for pixel.
    EXPECT_FALSE(differs(withStyle, withoutStyle, {49, 30, 1027, 174})) << "the plot";
    // Even without a style, the line on the first plateau is drawn blue around the plot top at row
    // 48.
    EXPECT_GT(blueIn(withoutStyle, juce::roundToInt(ui::envelopePlotPoint(20, 1.0).x), 45, 51), 100);
}
