// Double-clicks and drags on the Rate and Depth knobs, made with the X server's pointer on the
// built bundle's editor, and what the host then holds.
#include "EditorFlows.h"

namespace e2e
{
namespace
{
class EditorKnobGestures : public EditorFlows
{
protected:
    float valueOf(std::string_view identifier) const { return parameter(identifier).getValue(); }

    bool isAt(std::string_view identifier, float normalised) const
    {
        return std::abs(valueOf(identifier) - normalised) < 1e-6f;
    }

    bool isAtDefault(std::string_view identifier) const
    {
        return isAt(identifier, parameter(identifier).getDefaultValue());
    }

    // Double-clicks Rate, waits until the host holds `settled`, and then for the window to settle
    // too, so that anything later that would change the values has reached the host.
    void doubleClickRate(const std::function<bool()>& settled, const juce::String& artefact)
    {
        ASSERT_TRUE(input->doubleClick(canvas::rateDial));
        EXPECT_TRUE(waitFor(settled)) << describe(*plugin);
        ASSERT_TRUE(editor->captureWithPopupsWhenSettled().isValid());
        saveArtefact(artefact);
    }
};

TEST_F(EditorKnobGestures, ADoubleClickOnRateInSyncResetsTheSyncRateAndLeavesTheFreeRate)
{
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_mode", "Hz"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_hz", "10"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_mode", "Sync"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_dial", "1/16"));
    ASSERT_EQ(choiceOf("rate_dial"), 6);
    const auto tenHertz = valueOf("rate_hz");
    ASSERT_FALSE(isAtDefault("rate_hz"));
    saveArtefact("rate-sync-before-double-click");

    ASSERT_NO_FATAL_FAILURE(
        doubleClickRate([this] { return choiceOf("rate_dial") == 5; }, "rate-sync-after-double-click"));
    EXPECT_EQ(choiceOf("rate_mode"), 0) << "the mode left Sync";
    EXPECT_EQ(choiceOf("rate_dial"), 5) << "not 1/8";
    EXPECT_TRUE(isAt("rate_hz", tenHertz)) << "the free rate moved: " << describe(*plugin);
}

TEST_F(EditorKnobGestures, ADoubleClickOnRateInHzResetsTheFreeRateAndLeavesTheSyncRate)
{
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_dial", "1/16"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_mode", "Hz"));
    ASSERT_NO_FATAL_FAILURE(setFromHost("rate_hz", "10"));
    ASSERT_FALSE(isAtDefault("rate_hz"));
    saveArtefact("rate-hz-before-double-click");

    ASSERT_NO_FATAL_FAILURE(
        doubleClickRate([this] { return isAtDefault("rate_hz"); }, "rate-hz-after-double-click"));
    EXPECT_EQ(choiceOf("rate_mode"), 1) << "the mode left Hz";
    EXPECT_TRUE(isAtDefault("rate_hz")) << "not 2 Hz: " << parameter("rate_hz").getCurrentValueAsText();
    EXPECT_EQ(choiceOf("rate_dial"), 6) << "the Sync rate moved: " << describe(*plugin);
}

TEST_F(EditorKnobGestures, ADoubleClickOnDepthEndsAtFullDepthWithThePulseOn)
{
    // The second double-click lands beside the first, so that its presses cannot join them.
    for (const auto& [start, spot] :
         {std::pair{"60", canvas::depthDial}, std::pair{"0", canvas::nextTo(canvas::depthDial)}})
    {
        SCOPED_TRACE(juce::String("from ") + start + " %");
        ASSERT_NO_FATAL_FAILURE(setFromHost("depth_pct", start));
        ASSERT_TRUE(input->doubleClick(spot));
        EXPECT_TRUE(waitFor([this] { return isAt("depth_pct", 1.0f); }))
            << "Depth is " << parameter("depth_pct").getCurrentValueAsText();
        ASSERT_TRUE(editor->captureWithPopupsWhenSettled().isValid());
        EXPECT_TRUE(isAt("depth_pct", 1.0f)) << "Depth is " << parameter("depth_pct").getCurrentValueAsText();
        saveArtefact(juce::String("depth-double-click-from-") + start);
    }
}

TEST_F(EditorKnobGestures, AClickAfterDraggingDepthDownToZeroBringsBackTheDepthTheDragStartedFrom)
{
    ASSERT_NO_FATAL_FAILURE(setFromHost("depth_pct", "70"));
    const auto seventyPercent = valueOf("depth_pct");

    // 180 pixels of the canvas span Depth's whole range, so this goes well past 0.
    ASSERT_TRUE(input->drag(canvas::depthDial, canvas::depthDial.translated(0.0f, 200.0f)));
    EXPECT_TRUE(waitFor([this] { return isAt("depth_pct", 0.0f); }))
        << "Depth is " << parameter("depth_pct").getCurrentValueAsText();
    saveArtefact("depth-dragged-to-zero");

    // Beside the drag's press, so that the click cannot count as its second click.
    ASSERT_TRUE(input->click(canvas::nextTo(canvas::depthDial)));
    EXPECT_TRUE(waitFor([&] { return isAt("depth_pct", seventyPercent); }))
        << "Depth is " << parameter("depth_pct").getCurrentValueAsText();
    saveArtefact("depth-clicked-back-after-drag");
}
} // namespace
} // namespace e2e
