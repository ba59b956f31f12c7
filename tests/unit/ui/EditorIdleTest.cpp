#include "EditorFixture.h"
#include "MessagePump.h"

namespace
{
// A transparent layer over the window that counts how often anything beneath it is repainted.
struct PaintProbe : juce::Component
{
    int paints = 0;
    PaintProbe() { setInterceptsMouseClicks(false, false); }
    void paint(juce::Graphics&) override { ++paints; }
};
} // namespace

class EditorIdle : public EditorFixture
{
protected:
    void SetUp() override
    {
        openEditor();
        showInWindow();
        // Everything but the status line at the bottom of the canvas.
        probe.setBounds(0, 0, ui::Editor::designWidth, 700);
        editor->getContent().addAndMakeVisible(probe);
        ASSERT_TRUE(display::pumpUntil([this] { return probe.paints > 0; }, 5000)) << "the window never showed";
        settle();
    }
    void TearDown() override
    {
        editor->getContent().removeChildComponent(&probe);
        closeWindow();
    }

    // Runs the message loop until a while has passed without the probe being painted, so that
    // what a change asked for has been drawn, however slow the machine.
    void settle()
    {
        for (int rounds = 0; rounds < 20; ++rounds)
        {
            const int before = probe.paints;
            display::pumpMessagesFor(150);
            if (probe.paints == before)
                return;
        }
    }

    PaintProbe probe;
};

TEST_F(EditorIdle, ASecondOfTicksWithoutChangesRepaintsNothing)
{
    probe.paints = 0;
    display::pumpMessagesFor(1000);
    EXPECT_EQ(probe.paints, 0);

    // The probe does see a real change, so the silence above means something.
    setFromHost(ParameterIds::attackMs, 77.0f);
    display::pumpMessagesFor(150);
    EXPECT_GT(probe.paints, 0);
}

TEST_F(EditorIdle, AStatusChangeAloneRepaintsOnlyTheStatusLine)
{
    setFromHost(ParameterIds::runWhileStopped, 0.0f);
    settle();
    probe.paints = 0;
    processor.transportState.store(static_cast<int>(TransportState::stopped));
    display::pumpMessagesFor(150);
    EXPECT_EQ(statusText(), "Sync is stopped. Start playback or choose Hz.");
    EXPECT_EQ(probe.paints, 0);
}
