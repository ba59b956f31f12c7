/*
 * Exercises ui::Knob as KnobFixture builds it, against a live processor. The tests cover
 * construction settings, how value boxes format and parse text, Drive's linked display, Rate's
 * Sync and Hz modes, tap, drag and double-click gestures sent through synthetic mouse events, the
 * Space key, the inactive state's repaints and colours, and a value box look that survives JUCE
 * rebuilding the box. Each test makes fresh knobs and reads or writes parameters in plain units
 * through plain and setPlain, so a slider's value and the parameter behind it can be compared.
 */
#include "KnobFixture.h"
#include "KnobGeometry.h"
#include "PropertyKeys.h"
#include "SyntheticMouse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
using mouse::left;

// Presses are made here, in the slider's own coordinates, near the dial centre of the knobs these
// tests press.
constexpr juce::Point<float> dialCentre{60.0f, 60.0f};

// A press at the knob's centre, a move by the given offset, and a release there.
void click(juce::Slider& slider, juce::Point<float> move, juce::ModifierKeys mods)
{
    // A move of zero sends no move events at all, so a still click stays a pure press and release.
    mouse::press(slider, dialCentre, move.isOrigin() ? std::vector<juce::Point<float>>{} : std::vector{move},
                 mods);
}

// Counts whole-component repaints: a component with a cached image hands it every invalidation.
struct RepaintCounter : juce::CachedComponentImage
{
    // Nothing is drawn; the counter only stands in for the component's image.
    void paint(juce::Graphics&) override {}
    // While this image is installed, JUCE hands a whole-component repaint here; returning true
    // reports it handled.
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    // Partial invalidations are accepted but not counted, so only whole repaints show in count.
    bool invalidate(const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}
    int count = 0;
};

// A fixture of its own over KnobFixture, which KnobValueBox extends.
class KnobTest : public KnobFixture
{
};
} // namespace

// A fresh Depth knob, checked against every setting the constructor makes.
TEST_F(KnobTest, ConstructionConfiguresARotaryBoundToItsParameter)
{
    const auto knob = makeKnob(depthKnob);
    auto& slider = knob->slider;
    // The label shows the name in capitals; the slider keeps it as given.
    EXPECT_EQ(nameLabel(*knob)->getText(), "DEPTH");
    EXPECT_EQ(slider.getName(), "Depth");
    EXPECT_EQ(slider.getTitle(), "Depth");
    EXPECT_EQ(slider.getDescription(), "What this knob does.");
    EXPECT_EQ(slider.getTooltip(), "What this knob does.");
    EXPECT_EQ(slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    // JUCE measures rotary angles clockwise from twelve o'clock, so 1.25π to 2.75π sweeps 270°,
    // from about half past seven round to half past four.
    EXPECT_FLOAT_EQ(slider.getRotaryParameters().startAngleRadians, 1.25f * std::numbers::pi_v<float>);
    EXPECT_FLOAT_EQ(slider.getRotaryParameters().endAngleRadians, 2.75f * std::numbers::pi_v<float>);
    EXPECT_TRUE(slider.getRotaryParameters().stopAtEnd);
    EXPECT_EQ(slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE(slider.isTextBoxEditable());
    // 180 px of vertical drag spans the whole range, which the drag tests below rely on.
    EXPECT_EQ(slider.getMouseDragSensitivity(), 180);
    EXPECT_FALSE(slider.getVelocityBasedMode());
    EXPECT_DOUBLE_EQ(slider.getVelocitySensitivity(), 0.35);
    EXPECT_TRUE(slider.getVelocityModeIsSwappable());
    EXPECT_FALSE(slider.isScrollWheelEnabled());
    EXPECT_TRUE(slider.getWantsKeyboardFocus());
    EXPECT_TRUE(slider.isDoubleClickReturnEnabled());
    // Depth's default of 100, which a double-click restores.
    EXPECT_DOUBLE_EQ(slider.getDoubleClickReturnValue(), 100.0);
    // The suffix carries its own leading space, which the shown texts rely on.
    EXPECT_EQ(slider.getTextValueSuffix(), " %");
    // Only Drive sets driveVisual, which is checked below.
    EXPECT_FALSE(static_cast<bool>(slider.getProperties()[ui::PropertyKeys::driveVisual]));

    // Moving the slider moves the parameter.
    slider.setValue(42.0, juce::sendNotificationSync);
    // The slider is bound to depth_pct, so a synchronous change reaches the parameter at once.
    EXPECT_FLOAT_EQ(plain("depth_pct"), 42.0f);

    EXPECT_TRUE(
        static_cast<bool>(makeKnob(driveKnob)->slider.getProperties()[ui::PropertyKeys::driveVisual]));
}

// Each knob's box formats its parameter with its unit. Values with a fraction keep one decimal,
// and the table fixes every exact string, including Output's "6.0 dB".
TEST_F(KnobTest, ValueBoxesShowTheirUnitsWithoutNeedlessZeros)
{
    struct Case
    {
        const KnobKind& kind;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {outputKnob, 0.0f, "0 dB"},    {outputKnob, -3.5f, "-3.5 dB"}, {outputKnob, 6.0f, "6.0 dB"},
        {attackKnob, 5.0f, "5 ms"},    {releaseKnob, 0.5f, "0.5 ms"},  {depthKnob, 100.0f, "100 %"},
        {lengthKnob, 12.5f, "12.5 %"}, {buildKnob, 75.0f, "75 %"},
    };
    for (const auto& c : cases)
    {
        const auto knob = makeKnob(c.kind);
        // Set through the parameter, not the slider, so the text must follow the parameter.
        setPlain(c.kind.id, c.value);
        EXPECT_EQ(shown(*knob), c.expected) << c.kind.name << " " << c.value;
    }
}

// Typed text is read with or without its unit and clamped to the range.
TEST_F(KnobTest, PlainKnobsTakeTypedTextThroughTheirParameter)
{
    const auto knob = makeKnob(attackKnob);
    type(*knob, "120 ms");
    EXPECT_FLOAT_EQ(plain("attack_ms"), 120.0f);
    type(*knob, "900");
    // 900 lies above Attack's 250 ms top, so it clamps to 250.
    EXPECT_FLOAT_EQ(plain("attack_ms"), 250.0f);
}

// Every kind of knob is fed the same texts; those that name no finite number must change nothing,
// and infinities clamp to an end.
TEST_F(KnobTest, TextThatIsNoFiniteNumberLeavesEveryKindOfKnobAsItWas)
{
    // Drive is linked at Build 50, so its box shows and takes a quarter of its own value.
    setPlain("build_pct", 50.0f);
    // Drive linked at Build 50 shows a quarter: a start of 40 shows "10 %".
    setPlain("drive_link", 1.0f);
    struct Kind
    {
        const KnobKind& kind;
        const char* id;
        bool hz;
        float start;
        const char* startText;
        float lowest;
        float highest;
    };
    const Kind kinds[] = {
        {attackKnob, "attack_ms", false, 12.0f, "12 ms", 0.5f, 250.0f},
        {outputKnob, "output_db", false, -3.5f, "-3.5 dB", -24.0f, 6.0f},
        {driveKnob, "drive_pct", false, 40.0f, "10 %", 0.0f, 100.0f},
        {rateKnob, "rate_hz", true, 3.0f, "3.00 Hz", 0.01f, 40.0f},
    };
    // NaN marks the texts that must leave the value unchanged, since no real expected value is
    // NaN.
    constexpr auto unchanged = std::numeric_limits<float>::quiet_NaN();
    const std::pair<const char*, float> typed[] = {
        {"nan", unchanged}, {"-nan", unchanged}, {"NAN %", unchanged}, {"abc", unchanged},
        {"", unchanged},    {"  ", unchanged},   {"inf", 1.0f},        {"-inf", 0.0f},
        {"1e999", 1.0f},    {"-1e999", 0.0f},    {"+inf", 1.0f},
    };
    for (const auto& k : kinds)
    {
        const auto knob = makeKnob(k.kind);
        // Rate is switched to Hz so its box edits rate_hz, with two decimals shown.
        if (k.hz)
            knob->configureRate(processor, true);
        for (const auto& [text, end] : typed)
        {
            // Reset before each text, so one case cannot carry into the next.
            setPlain(k.id, k.start);
            type(*knob, text);
            // 1 stands for the top of the range, 0 for the bottom.
            const auto expected = std::isnan(end) ? k.start : (end > 0.5f ? k.highest : k.lowest);
            EXPECT_FLOAT_EQ(plain(k.id), expected) << k.kind.name << " \"" << text << '"';
            if (std::isnan(end))
            {
                // A rejected text must also put back what the box showed before, not leave the
                // typed text.
                EXPECT_EQ(shown(*knob), k.startText) << k.kind.name << " \"" << text << '"';
            }
        }
        // A number with its unit still works.
        setPlain(k.id, k.start);
        // The knob's own shown text, typed back, must round-trip to the same value.
        type(*knob, k.startText);
        EXPECT_FLOAT_EQ(plain(k.id), k.start) << k.kind.name;
    }
}

// Drive's box shows and takes the drive that acts once Build and the link apply, not the raw
// setting.
TEST_F(KnobTest, DriveShowsAndTakesTheDriveThatActsAtTheBuildSetting)
{
    const auto knob = makeKnob(driveKnob);
    struct Shown
    {
        float build;
        bool linked;
        const char* expected;
    };
    // Linked at Build 75, a setting of 35 acts as 35 × 0.5625 ≈ 19.7. Unlinked it shows 35, and
    // linked at Build 0 it shows 0.
    for (const auto& c :
         {Shown{75.0f, true, "19.7 %"}, Shown{75.0f, false, "35 %"}, Shown{0.0f, true, "0 %"}})
    {
        setPlain("build_pct", c.build);
        setPlain("drive_link", c.linked ? 1.0f : 0.0f);
        setPlain("drive_pct", 35.0f);
        // drive_pct is the same 35 in each case, so nothing else would refresh the text after
        // Build or the link changes.
        knob->slider.updateText();
        EXPECT_EQ(shown(*knob), c.expected) << c.build << " " << c.linked;
    }

    struct Typed
    {
        float build;
        const char* text;
        float expected;
    };
    setPlain("drive_link", 1.0f);
    // At Build 50 the shown figure is a quarter of the setting, so "20" sets 80, and "50 %" asks
    // for 200 and clamps to 100. At Build 0, "20" sets 20 as typed.
    for (const auto& c : {Typed{50.0f, "20", 80.0f}, Typed{50.0f, "50 %", 100.0f}, Typed{0.0f, "20", 20.0f}})
    {
        setPlain("build_pct", c.build);
        setPlain("drive_pct", 35.0f);
        type(*knob, c.text);
        EXPECT_NEAR(plain("drive_pct"), c.expected, 1e-4f) << c.build << " " << c.text;
    }
}

// Sync names map to indices: 2 bars is 1, 1 bar 2, 1/8 5, 1/16 6 and 1/32 7.
TEST_F(KnobTest, SyncRateTakesNamesInAnyCaseAndKeepsItsRateForTextThatNamesNone)
{
    const auto knob = makeKnob(rateKnob);
    // A fresh Rate knob sits at its default index 5.
    EXPECT_EQ(shown(*knob), "1/8");
    struct Case
    {
        const char* text;
        float index;
        const char* shownAfter;
    };
    // From 1/16, so that neither the first rate nor the default can pass for "unchanged".
    const Case cases[] = {
        {"1/32", 7.0f, "1/32"}, {"  2 BARS  ", 1.0f, "2 bars"}, {"3/8", 6.0f, "1/16"}, {"abc", 6.0f, "1/16"},
        {"nan", 6.0f, "1/16"},  {"1/7", 6.0f, "1/16"},          {"", 6.0f, "1/16"},
    };
    for (const auto& c : cases)
    {
        // Every case starts at index 6.
        setPlain("rate_dial", 6.0f);
        // Case and surrounding spaces are ignored, while "3/8" and "1/7" name no rate and leave
        // index 6 in place.
        type(*knob, c.text);
        EXPECT_FLOAT_EQ(plain("rate_dial"), c.index) << c.text;
        EXPECT_EQ(shown(*knob), c.shownAfter) << c.text;
    }
    setPlain("rate_dial", 7.0f);
    // A value set through the parameter also updates the box.
    EXPECT_EQ(shown(*knob), "1/32");
}

// configureRate rebinds the one slider between rate_dial and rate_hz and changes its suffix, reset
// value and text.
TEST_F(KnobTest, RateSwitchesToHzAndBackToSync)
{
    const auto knob = makeKnob(rateKnob);
    auto& slider = knob->slider;

    knob->configureRate(processor, true);
    EXPECT_EQ(slider.getTextValueSuffix(), " Hz");
    EXPECT_TRUE(static_cast<bool>(slider.getProperties()[ui::PropertyKeys::hzMode]));
    // Hz mode's double-click value is 2 Hz; Sync's, below, is index 5.
    EXPECT_DOUBLE_EQ(slider.getDoubleClickReturnValue(), 2.0);
    EXPECT_EQ(shown(*knob), "2.00 Hz");
    slider.setValue(7.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(plain("rate_hz"), 7.25f);
    // rate_dial stays at its default while the slider drives rate_hz.
    EXPECT_FLOAT_EQ(plain("rate_dial"), 5.0f);
    type(*knob, "0.5 Hz");
    EXPECT_FLOAT_EQ(plain("rate_hz"), 0.5f);

    knob->configureRate(processor, false);
    EXPECT_EQ(slider.getTextValueSuffix(), "");
    EXPECT_FALSE(static_cast<bool>(slider.getProperties()[ui::PropertyKeys::hzMode]));
    EXPECT_DOUBLE_EQ(slider.getDoubleClickReturnValue(), 5.0);
    EXPECT_EQ(nameLabel(*knob)->getText(), "RATE");
    EXPECT_EQ(shown(*knob), "1/8");
    // Back in Sync mode, the tooltip begins with how to switch modes.
    EXPECT_TRUE(slider.getTooltip().startsWith("Click Rate to switch Sync / Hz."));

    // Bound to the Sync parameter again, and no longer to the Hz one.
    slider.setValue(2.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(plain("rate_dial"), 2.0f);
    EXPECT_FLOAT_EQ(plain("rate_hz"), 0.5f);
    EXPECT_EQ(shown(*knob), "1 bar");
    setPlain("rate_hz", 9.0f);
    // The slider no longer follows rate_hz, so setting 9 Hz leaves it at index 2.
    EXPECT_DOUBLE_EQ(slider.getValue(), 2.0);

    // Each mode shows its own parameter's last value.
    knob->configureRate(processor, true);
    // Switching back shows the Hz parameter's own last value, 9.00 Hz.
    EXPECT_EQ(shown(*knob), "9.00 Hz");
}

// A tap is a plain left click that moves no more than 3 px; any other button or a modifier makes
// it something else.
TEST_F(KnobTest, APlainLeftClickThatBarelyMovesIsATap)
{
    struct Case
    {
        const char* what;
        juce::Point<float> move;
        juce::ModifierKeys mods;
        bool tap;
    };
    const Case cases[] = {
        {"still", {0, 0}, left, true},
        {"2 px", {0, 2}, left, true},
        {"3 px", {0, 3}, left, true},
        {"3 px sideways", {-3, 0}, left, true},
        {"4 px", {0, 4}, left, false},
        {"3 px diagonally", {3, 3}, left, false},
        {"right button", {0, 0}, juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier), false},
        {"shift", {0, 0}, left.withFlags(juce::ModifierKeys::shiftModifier), false},
        {"ctrl", {0, 0}, left.withFlags(juce::ModifierKeys::ctrlModifier), false},
        {"alt", {0, 0}, left.withFlags(juce::ModifierKeys::altModifier), false},
    };
    for (const auto& c : cases)
    {
        // A fresh knob for each case, as its tap state could otherwise carry over.
        const auto knob = makeKnob(depthKnob);
        int taps = 0;
        // Setting onTap is what makes a knob tappable.
        knob->slider.onTap = [&taps] { ++taps; };
        setPlain("depth_pct", 50.0f);

        click(knob->slider, c.move, c.mods);
        EXPECT_EQ(taps, c.tap ? 1 : 0) << c.what;
        if (c.tap)
        {
            // A tap leaves the value where it was, with no drag applied.
            EXPECT_FLOAT_EQ(plain("depth_pct"), 50.0f) << c.what;
        }
    }
}

// At 4 px the press becomes a drag.
TEST_F(KnobTest, ADragOfFourPixelsMovesTheValueAndIsNoTap)
{
    // A fresh Depth knob starts at its default, 100.
    const auto knob = makeKnob(depthKnob);
    int taps = 0;
    knob->slider.onTap = [&taps] { ++taps; };

    // Dragging 4 px down lowers the value by 4 × 100/180 ≈ 2.22, to about 97.78.
    click(knob->slider, {0, 4}, left);
    EXPECT_EQ(taps, 0);
    // Dragging down lowers the value by 4 of the 180 pixels that span the whole range.
    EXPECT_NEAR(plain("depth_pct"), 100.0f - 4.0f * 100.0f / 180.0f, 1e-3f);
}

// With no onTap set there is no tap to wait for, so even a 2 px move drags.
TEST_F(KnobTest, AKnobWithoutATapDragsFromTheFirstPixel)
{
    const auto knob = makeKnob(buildKnob);
    // A move 2 px up raises Build from 75 to about 76.11.
    click(knob->slider, {0, -2}, left);
    EXPECT_NEAR(plain("build_pct"), 75.0f + 2.0f * 100.0f / 180.0f, 1e-3f);
}

// Here the tap itself toggles Depth, so the reset shows up in the parameter.
TEST_F(KnobTest, ADoubleClickTapsOnceAndThenResetsDepth)
{
    const auto knob = makeKnob(depthKnob);
    int taps = 0;
    knob->slider.onTap = [&]
    {
        ++taps;
        processor.toggleDepth();
    };

    // The first click taps and toggles Depth from 100 to 0.
    mouse::press(knob->slider, dialCentre, {}, left, 1);
    EXPECT_FLOAT_EQ(plain("depth_pct"), 0.0f);
    // The second click of the pair returns Depth to 100 and does not tap again.
    mouse::press(knob->slider, dialCentre, {}, left, 2);

    EXPECT_EQ(taps, 1);
    EXPECT_FLOAT_EQ(plain("depth_pct"), 100.0f);
}

// Cases of press sequences, each counting taps and how many were taken back.
TEST_F(KnobTest, ADoubleClickTakesBackTheTapOfItsFirstClickBeforeItResets)
{
    struct Press
    {
        std::vector<juce::Point<float>> path;
        juce::ModifierKeys mods;
        int clicks;
    };
    // clicks is the click count each press reports, so 2 marks the second press of a double-click.
    const Press still{{}, left, 1};
    const Press second{{}, left, 2};
    struct Case
    {
        const char* what;
        std::vector<Press> presses;
        int taps;
        int takenBack;
    };
    // A triple-click takes back only once, and a drag or a Shift-click never tapped, so there is
    // nothing to take back. A tap followed by a double-click keeps its first tap and takes back
    // the second.
    const Case cases[] = {
        {"a single click", {still}, 1, 0},
        {"a double-click", {still, second}, 1, 1},
        {"a triple-click", {still, second, {{}, left, 3}}, 1, 1},
        {"a drag, then a click on its spot", {{{{0, 10}}, left, 1}, second}, 0, 0},
        {"a Shift-click, then a click",
         {{{}, left.withFlags(juce::ModifierKeys::shiftModifier), 1}, second},
         0,
         0},
        {"a tap, then a double-click", {still, still, second}, 2, 1},
    };
    for (const auto& c : cases)
    {
        const auto knob = makeKnob(attackKnob);
        setPlain("attack_ms", 120.0f);
        int taps = 0;
        int takenBack = 0;
        // What the knob held when the tap was taken back: the reset has not come yet.
        std::vector<float> atTakeBack;
        knob->slider.onTap = [&taps] { ++taps; };
        // Called before the reset, so the value recorded here must still be 120.
        knob->slider.onTapTakenBack = [&]
        {
            ++takenBack;
            atTakeBack.push_back(plain("attack_ms"));
        };

        for (const auto& p : c.presses)
            mouse::press(knob->slider, dialCentre, p.path, p.mods, p.clicks);

        EXPECT_EQ(taps, c.taps) << c.what;
        EXPECT_EQ(takenBack, c.takenBack) << c.what;
        for (const auto value : atTakeBack)
            EXPECT_FLOAT_EQ(value, 120.0f) << c.what;
        // A press reporting more than one click resets Attack to its default of 5 ms.
        const auto resets =
            std::any_of(c.presses.begin(), c.presses.end(), [](const Press& p) { return p.clicks > 1; });
        if (resets)
        {
            EXPECT_FLOAT_EQ(plain("attack_ms"), 5.0f) << c.what;
        }
    }
}

// Alt with a left click resets the knob to its default.
TEST_F(KnobTest, AltClickResetsToTheDefault)
{
    const auto knob = makeKnob(attackKnob);
    setPlain("attack_ms", 120.0f);
    click(knob->slider, {}, left.withFlags(juce::ModifierKeys::altModifier));
    EXPECT_FLOAT_EQ(plain("attack_ms"), 5.0f);
}

// The slider refuses Space and reports it unhandled, so it can go on to the host.
TEST_F(KnobTest, TheSpaceKeyIsLeftToTheHost)
{
    const auto knob = makeKnob(depthKnob);
    setPlain("depth_pct", 50.0f);
    EXPECT_FALSE(knob->slider.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FLOAT_EQ(plain("depth_pct"), 50.0f);
    // Other keys still reach the slider.
    EXPECT_TRUE(knob->slider.keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_GT(plain("depth_pct"), 50.0f);
}

TEST_F(KnobTest, SetInactiveRepaintsOnlyOnAChange)
{
    const auto knob = makeKnob(depthKnob);
    knob->slider.onTap = [] {};
    // Raw new, as each component owns the cached image installed on it.
    auto* sliderRepaints = new RepaintCounter;
    auto* knobRepaints = new RepaintCounter;
    knob->slider.setCachedComponentImage(sliderRepaints);
    knob->setCachedComponentImage(knobRepaints);
    // Installing a cached image repaints once.
    sliderRepaints->count = 0;
    knobRepaints->count = 0;

    knob->setInactive(true);
    // The second call changes nothing and must not repaint.
    knob->setInactive(true);
    // A change repaints the slider and the knob once each.
    EXPECT_EQ(sliderRepaints->count, 1);
    EXPECT_EQ(knobRepaints->count, 1);
    EXPECT_TRUE(static_cast<bool>(knob->slider.getProperties()[ui::PropertyKeys::inactive]));

    knob->setInactive(false);
    EXPECT_EQ(sliderRepaints->count, 2);
    EXPECT_FALSE(static_cast<bool>(knob->slider.getProperties()[ui::PropertyKeys::inactive]));
}

// Only a knob with onTap turns its texts to 0xffec625c while inactive; Build and Drive keep their
// colours but still carry the inactive flag.
TEST_F(KnobTest, OnlyTappableKnobsTurnTheirTextsRed)
{
    const auto depth = makeKnob(depthKnob);
    depth->slider.onTap = [] {};
    depth->setInactive(true);
    EXPECT_EQ(nameLabel(*depth)->findColour(juce::Label::textColourId).getARGB(), 0xffec625cu);
    EXPECT_EQ(valueBox(*depth)->findColour(juce::Label::textColourId).getARGB(), 0xffec625cu);
    depth->setInactive(false);
    // Active again, the label returns to 0xffb4c5ce.
    EXPECT_EQ(nameLabel(*depth)->findColour(juce::Label::textColourId).getARGB(), 0xffb4c5ceu);
    // Back in the value colour of every other knob.
    EXPECT_EQ(valueBox(*depth)->findColour(juce::Label::textColourId).getARGB(), ui::Style::accentColour);

    for (const auto* kind : {&buildKnob, &driveKnob})
    {
        const auto knob = makeKnob(*kind);
        const auto labelBefore = nameLabel(*knob)->findColour(juce::Label::textColourId);
        const auto valueBefore = valueBox(*knob)->findColour(juce::Label::textColourId);
        knob->setInactive(true);
        EXPECT_TRUE(static_cast<bool>(knob->slider.getProperties()[ui::PropertyKeys::inactive]))
            << kind->name;
        EXPECT_EQ(nameLabel(*knob)->findColour(juce::Label::textColourId), labelBefore) << kind->name;
        EXPECT_EQ(valueBox(*knob)->findColour(juce::Label::textColourId), valueBefore) << kind->name;
    }
}

// The built knob matches knobLayout's bounds, with the value font scaled by the display scale.
TEST_F(KnobTest, LayoutPlacesTheValueBoxInTheDisplayTypeface)
{
    for (const auto* kind : {&attackKnob, &buildKnob, &outputKnob, &rateKnob})
    {
        const auto knob = makeKnob(*kind);
        const auto layout = ui::knobLayout(kind->name, kind->width, kind->height);
        EXPECT_EQ(knob->slider.getBounds(), layout.slider) << kind->name;
        EXPECT_EQ(nameLabel(*knob)->getBounds(), layout.nameLabel) << kind->name;
        EXPECT_EQ(nameLabel(*knob)->isVisible(), layout.nameShown) << kind->name;
        EXPECT_EQ(valueBox(*knob)->getBounds(), layout.valueBox) << kind->name;
        const auto font = valueBox(*knob)->getFont();
        EXPECT_EQ(font.getTypefacePtr()->getName(), "Manrope") << kind->name;
        EXPECT_FLOAT_EQ(font.getHeight(), layout.valueFontHeight * ui::Style::displayScale) << kind->name;
    }
}

namespace
{
// What a value box must keep across rebuilds: bounds, typeface, font height and colour.
struct ValueBoxLook
{
    juce::Rectangle<int> bounds;
    juce::String typeface;
    float fontHeight;
    juce::uint32 colour;

    // A defaulted == lets EXPECT_EQ compare two looks field by field.
    bool operator==(const ValueBoxLook&) const = default;
};

// Prints a look readably when an expectation fails.
std::ostream& operator<<(std::ostream& out, const ValueBoxLook& look)
{
    return out << look.bounds.toString() << " " << look.typeface << " " << look.fontHeight << " "
               << juce::String::toHexString(look.colour);
}
} // namespace

class KnobValueBox : public KnobTest
{
protected:
    // The value box is looked up again on each call, as it may have been replaced.
    static ValueBoxLook lookOf(ui::Knob& knob)
    {
        const auto* box = valueBox(knob);
        return {box->getBounds(), box->getFont().getTypefacePtr()->getName(), box->getFont().getHeight(),
                box->findColour(juce::Label::textColourId).getARGB()};
    }

    // JUCE throws the value box away and builds a new one on any change of the slider's colours.
    static void rebuildValueBox(ui::Knob& knob, juce::uint32 colour)
    {
        // SafePointer turns null once the old label is deleted, which proves a new one was built.
        const juce::Component::SafePointer<juce::Label> old(valueBox(knob));
        knob.slider.setColour(juce::Slider::textBoxHighlightColourId, juce::Colour(colour));
        // An ASSERT in a void helper returns only from the helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(old.getComponent(), nullptr) << "the value box was not rebuilt";
    }
};

TEST_F(KnobValueBox, KeepsTheKnobsLookWhenTheSliderRebuildsIt)
{
    for (const auto* kind : {&attackKnob, &depthKnob, &buildKnob, &outputKnob, &rateKnob})
    {
        const auto knob = makeKnob(*kind);
        const auto before = lookOf(*knob);
        const auto layout = ui::knobLayout(kind->name, kind->width, kind->height);
        // Before any rebuild the box already has the layout's bounds, Manrope, the scaled font and
        // the accent colour.
        EXPECT_EQ(before,
                  (ValueBoxLook{layout.valueBox, "Manrope", layout.valueFontHeight * ui::Style::displayScale,
                                ui::Style::accentColour}))
            << kind->name;
        // Two different colours, so each call is a real change and rebuilds the box.
        for (const auto colour : {0xff102030u, 0xff405060u})
        {
            ASSERT_NO_FATAL_FAILURE(rebuildValueBox(*knob, colour));
            EXPECT_EQ(lookOf(*knob), before) << kind->name;
        }
        // A new look and feel builds a new box too.
        knob->slider.sendLookAndFeelChange();
        EXPECT_EQ(lookOf(*knob), before) << kind->name;
    }
}

// Depth's inactive colour survives a rebuild, and once active it takes the other knobs' colour and
// keeps it through a rebuild.
TEST_F(KnobValueBox, DepthTappedOffStaysRedAndComesBackInTheColourOfTheOthers)
{
    const auto attack = makeKnob(attackKnob);
    const auto depth = makeKnob(depthKnob);
    depth->slider.onTap = [] {};
    const auto others = lookOf(*attack).colour;

    depth->setInactive(true);
    ASSERT_NO_FATAL_FAILURE(rebuildValueBox(*depth, 0xff102030u));
    // The rebuilt box keeps the inactive colour.
    EXPECT_EQ(lookOf(*depth).colour, 0xffec625cu);

    // The editor's refresh sets the slider's text colour as well, which rebuilds the box.
    depth->slider.setColour(juce::Slider::textBoxTextColourId, juce::Colour(ui::Style::accentColour));
    depth->setInactive(false);
    // Active again, it matches Attack's value colour.
    EXPECT_EQ(lookOf(*depth).colour, others);
    ASSERT_NO_FATAL_FAILURE(rebuildValueBox(*depth, 0xff405060u));
    EXPECT_EQ(lookOf(*depth).colour, others);
}
