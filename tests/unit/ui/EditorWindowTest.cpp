/*
 * Tests of the editor window built on EditorFixture. openEditor builds an editor over the
 * fixture's processor, and a case resets `editor` before the next one opens. The size tests check
 * that the width stored in processor.editorWidth is clamped to 760..1520, that the height follows
 * a 1.6 aspect ratio, and that the 1200x750 content canvas is scaled rather than laid out again.
 * Layout cases look each control and knob up by title and pin it to fixed bounds on that canvas.
 * Other tests check that opening has no effect on the host, the state or the user folder, and test
 * the layout and text helpers directly.
 */
#include "EditorFixture.h"
#include "EditorLayout.h"
#include "EditorTexts.h"
#include "PresetLibrary.h"

#include <cmath>

namespace
{
// Captures the processor's serialized state so that two moments can be compared by their contents.
juce::MemoryBlock stateOf(Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation(block);
    return block;
}
} // namespace

using EditorWindow = EditorFixture;

TEST_F(EditorWindow, OpensAtTheStoredWidthClampedAndAtTheFixedAspectRatio)
{
    struct Case
    {
        int stored, width, height;
    };
    // 961 x 0.625 = 600.625 rounds up; 764 x 0.625 = 477.5 rounds to the even 478.
    const Case cases[] = {{500, 760, 475}, {760, 760, 475},   {960, 960, 600},   {961, 961, 601},
                          {764, 764, 478}, {1520, 1520, 950}, {2000, 1520, 950}, {-3, 760, 475}};
    // Out-of-range widths are clamped: 500 and -3 go up to 760, and 2000 comes down to 1520. The
    // height is the width divided by 1.6, then rounded.
    for (const auto& c : cases)
    {
        processor.editorWidth.store(c.stored);
        auto& opened = openEditor();
        EXPECT_EQ(opened.getWidth(), c.width) << c.stored;
        EXPECT_EQ(opened.getHeight(), c.height) << c.stored;
        EXPECT_EQ(processor.editorWidth.load(), c.width) << "the clamped width is written back";
        // The editor is destroyed so that the next case opens a new one from its own stored width.
        editor.reset();
    }
}

TEST_F(EditorWindow, EveryResizeScalesTheCanvasAndStoresTheWidth)
{
    auto& opened = openEditor();
    for (const int width : {800, 1200, 1519, 777})
    {
        // Each size keeps the 1.6 ratio. For example, 777 / 1.6 = 485.625, which rounds to 486.
        opened.setSize(width, juce::roundToInt(width / 1.6));
        EXPECT_EQ(processor.editorWidth.load(), width);
        const auto transform = opened.getContent().getTransform();
        // The canvas is scaled uniformly by width / 1200. For example, 1519 gives about 1.2658 on
        // both axes.
        EXPECT_FLOAT_EQ(transform.mat00, static_cast<float>(width) / 1200.0f);
        EXPECT_FLOAT_EQ(transform.mat11, static_cast<float>(width) / 1200.0f);
        // Only the transform changes. The content's own bounds stay at the 1200x750 design size.
        EXPECT_EQ(opened.getContent().getBounds(), juce::Rectangle<int>(0, 0, 1200, 750));
    }
}

TEST_F(EditorWindow, HostResizesAreHeldToTheLimitsAndTheAspectRatio)
{
    auto& opened = openEditor();
    // The constrainer holds host-driven sizes to the same limits that are applied to the stored
    // width.
    auto* constrainer = opened.getConstrainer();
    ASSERT_NE(constrainer, nullptr);
    EXPECT_EQ(constrainer->getMinimumWidth(), 760);
    EXPECT_EQ(constrainer->getMaximumWidth(), 1520);
    EXPECT_DOUBLE_EQ(constrainer->getFixedAspectRatio(), 1.6);
    EXPECT_TRUE(opened.isResizable());
}

TEST_F(EditorWindow, ControlsSitAtTheirPlacesOnTheCanvas)
{
    openEditor();
    struct Case
    {
        const char* title;
        juce::Rectangle<int> bounds;
    };
    // Bounds are in the content's unscaled coordinates, so they do not depend on the window width
    // at which the editor opened.
    const Case cases[] = {
        {"Build enabled", {967, 438, 44, 24}},     {"Snap rate changes", {224, 665, 50, 24}},
        {"Timing modifier", {48, 660, 144, 37}},   {"Build and Drive linked", {965, 404, 48, 30}},
        {"Bypass", {1060, 36, 101, 30}},           {"Randomize", {748, 33, 39, 34}},
        {"Open manual", {908, 32, 128, 33}},       {"Previous preset", {664, 28, 34, 43}},
        {"Next preset", {698, 28, 34, 43}},        {"Preset", {419, 28, 245, 43}},
        {"Filter selector", {820, 537, 157, 37}},  {"Character selector", {1015, 537, 145, 37}},
        {"Sync rate mode", {73, 576, 70, 24}},     {"Hz rate mode", {146, 576, 70, 24}},
        {"Pulse stereo mode", {340, 660, 85, 37}}, {"Pan stereo mode", {425, 660, 85, 37}},
        {"Stereo phase", {544, 666, 287, 22}},     {"Processing status", {275, 718, 620, 24}},
        {"Plugin version", {28, 721, 100, 17}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control(c.title).getBounds(), c.bounds) << c.title;

    const std::pair<const char*, juce::Rectangle<int>> knobs[] = {
        {"Rate", {45, 339, 204, 234}},     {"Attack", {277, 389, 124, 185}},
        {"Release", {407, 389, 124, 185}}, {"Length", {537, 389, 124, 185}},
        {"Depth", {668, 389, 124, 185}},   {"Build", {826, 336, 117, 169}},
        {"Drive", {1035, 336, 117, 169}},  {"Output", {1020, 620, 111, 129}},
    };
    for (const auto& [name, bounds] : knobs)
        EXPECT_EQ(knob(name).getBounds(), bounds) << name;
}

TEST_F(EditorWindow, OpeningChangesNoParameterAndStartsNoPresetAction)
{
    // Listening starts before the snapshot, so any parameter change or gesture made while opening
    // lands in host.events.
    listenAsHost();
    const auto before = stateOf(processor);
    openEditor();
    EXPECT_TRUE(host.events.empty()) << "the host saw a parameter change or gesture";
    EXPECT_EQ(stateOf(processor), before);

    // A new instance's sound is Default's.
    auto& menu = control<ui::PresetMenu>("Preset");
    EXPECT_EQ(menu.getSelectedId(), ui::defaultPresetId);
    EXPECT_EQ(menu.getText(), "Default");
    // The text and tooltip shown with nothing selected also read Default, so no state shows a
    // blank name.
    EXPECT_EQ(menu.getTextWhenNothingSelected(), "Default");
    EXPECT_EQ(menu.getTooltip(), "Default");
    // Opening must not create the .config folder in the fixture's home folder.
    EXPECT_FALSE(home.folder().getChildFile(".config").exists()) << "opening touched the user folder";
}

TEST_F(EditorWindow, ShowsTheVersion)
{
    openEditor();
    EXPECT_EQ(control<juce::Label>("Plugin version").getText(), "v1.3.0");
}

TEST(EditorLayoutRules, PulseKnobsFollowTheBackplateGrid)
{
    // These x positions match the Attack, Release, Length and Depth knob bounds above. The first
    // two gaps are 130 and the last is 131, so the grid is not strictly even.
    EXPECT_EQ(ui::layout::pulseKnobX(0), 277);
    EXPECT_EQ(ui::layout::pulseKnobX(1), 407);
    EXPECT_EQ(ui::layout::pulseKnobX(2), 537);
    EXPECT_EQ(ui::layout::pulseKnobX(3), 668);
}

TEST(EditorTexts, StatusLineSaysWhyTheEffectIsNotRunning)
{
    using T = TransportState;
    struct Case
    {
        bool bypassed, hz, runWhileStopped;
        TransportState transport;
        double bpm;
        const char* expected;
    };
    const char* bypassed = "Bypassed. Turn off Bypass to enable processing.";
    const char* stopped = "Sync is stopped. Start playback or choose Hz.";
    const char* needsTiming = "Sync needs host timing. Choose Hz to run freely.";
    // Bypass takes precedence over everything. Otherwise Hz mode, or sync while playing, shows
    // nothing. When sync is stopped without run-while-stopped, the status asks for playback.
    // Missing position asks for Hz, except that run-while-stopped reports the tempo to one decimal
    // (97.26 shows as 97.3). Playing without a position always asks for Hz.
    const Case cases[] = {
        {true, false, false, T::playing, 120.0, bypassed},
        {true, true, true, T::stopped, 120.0, bypassed},
        {true, false, true, T::noPosition, 120.0, bypassed},
        {false, true, false, T::stopped, 120.0, ""},
        {false, true, true, T::noPosition, 120.0, ""},
        {false, false, false, T::stopped, 120.0, stopped},
        {false, false, false, T::noPosition, 120.0, needsTiming},
        {false, false, false, T::playingWithoutPosition, 120.0, needsTiming},
        {false, false, false, T::playing, 120.0, ""},
        {false, false, true, T::stopped, 128.0, "Sync running at 128.0 BPM (transport stopped)."},
        {false, false, true, T::noPosition, 120.0, "Sync running at 120.0 BPM (transport stopped)."},
        {false, false, true, T::stopped, 97.26, "Sync running at 97.3 BPM (transport stopped)."},
        {false, false, true, T::playingWithoutPosition, 120.0, needsTiming},
        {false, false, true, T::playing, 140.0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::statusText(c.bypassed, c.hz, c.runWhileStopped, c.transport, c.bpm), c.expected)
            << c.bypassed << c.hz << c.runWhileStopped << static_cast<int>(c.transport);
}

TEST(EditorTexts, SelectorsAndModesNameTheirChoice)
{
    // Indices outside a selector's choices give an empty text rather than failing.
    EXPECT_EQ(ui::timingText(0), "Straight");
    EXPECT_EQ(ui::timingText(1), "Dotted");
    EXPECT_EQ(ui::timingText(2), "Triplet");
    EXPECT_EQ(ui::timingText(3), "");
    EXPECT_EQ(ui::filterText(0, false), "Low Pass");
    EXPECT_EQ(ui::filterText(1, false), "High Pass");
    EXPECT_EQ(ui::filterText(2, false), "Peak");
    // The flag renames only index 2, as the Low Pass check with the flag set shows.
    EXPECT_EQ(ui::filterText(2, true), "Harmonic");
    EXPECT_EQ(ui::filterText(0, true), "Low Pass");
    EXPECT_EQ(ui::filterText(-1, false), "");
    EXPECT_EQ(ui::characterText(0), "Warm");
    EXPECT_EQ(ui::characterText(1), "Grit");
    EXPECT_EQ(ui::characterText(2), "Heavy");
    EXPECT_EQ(ui::characterText(7), "");
}

TEST(EditorTexts, StereoPhaseRoundsToWholeDegreesTiesToEven)
{
    const auto degree = juce::String::fromUTF8("\xc2\xb0");
    // Ties go to the even neighbour: 90.5 gives 90 but 91.5 gives 92. Other values round normally,
    // so 179.6 gives 180.
    EXPECT_EQ(ui::degreesText(90.5), "90" + degree);
    EXPECT_EQ(ui::degreesText(91.5), "92" + degree);
    EXPECT_EQ(ui::degreesText(0.0), "0" + degree);
    EXPECT_EQ(ui::degreesText(179.6), "180" + degree);
}
