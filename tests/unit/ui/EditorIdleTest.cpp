#include "EditorFixture.h"
#include "MessagePump.h"

namespace
{
// Stands in for the canvas's drawing and records every repaint that the canvas or any control
// on it asks for. Only the editor's own requests arrive here: the window system's exposes of a
// new window go to the window directly.
struct RepaintRecorder : juce::CachedComponentImage
{
    juce::RectangleList<int> requested;
    int requests = 0;

    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++requests;
        requested.add({0, 0, ui::Editor::designWidth, ui::Editor::designHeight});
        return true;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        ++requests;
        requested.add(area);
        return true;
    }
    void releaseResources() override {}

    void clear()
    {
        requests = 0;
        requested.clear();
    }
};
} // namespace

class EditorIdle : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        showInWindow();
        recorder = new RepaintRecorder; // the canvas owns it
        editor->getContent().setCachedComponentImage(recorder);
        display::pumpMessagesFor(100);
        recorder->clear();
    }
    void TearDown() override { editor->getContent().setCachedComponentImage(nullptr); }

    RepaintRecorder* recorder = nullptr;
};

TEST_F(EditorIdle, ASecondOfTicksWithoutChangesRepaintsNothing)
{
    display::pumpMessagesFor(1000); // 30 ticks of the editor's own timer
    EXPECT_EQ(recorder->requests, 0) << recorder->requested.getBounds().toString();

    // The recorder does see a real change, so the silence above means something.
    setFromHost(ParameterIds::attackMs, 77.0f);
    display::pumpUntil([this] { return recorder->requests > 0; }, 5000);
    EXPECT_GT(recorder->requests, 0);
}

TEST_F(EditorIdle, AStatusChangeAloneRepaintsOnlyTheStatusLine)
{
    setFromHost(ParameterIds::runWhileStopped, 0.0f);
    editor->timerCallback();
    recorder->clear();

    processor.transportState.store(static_cast<int>(TransportState::stopped));
    const juce::String stopped = "Sync is stopped. Start playback or choose Hz.";
    display::pumpUntil([&] { return statusText() == stopped; }, 5000);
    display::pumpMessagesFor(100);
    EXPECT_EQ(statusText(), stopped);
    EXPECT_GT(recorder->requests, 0);
    EXPECT_TRUE(control("Processing status").getBounds().contains(recorder->requested.getBounds()))
        << recorder->requested.getBounds().toString();
}
