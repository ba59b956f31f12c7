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
        window.setContentNonOwned(&openEditor(), true);
        window.addToDesktop(0);
        window.setVisible(true);
        // Everything but the status line at the bottom of the canvas.
        probe.setBounds(0, 0, ui::Editor::designWidth, 700);
        editor->getContent().addAndMakeVisible(probe);
        display::pumpMessagesFor(300);
    }
    void TearDown() override
    {
        editor->getContent().removeChildComponent(&probe);
        window.setContentNonOwned(nullptr, false);
    }

    juce::ResizableWindow window{"Lumetto", false};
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
    display::pumpMessagesFor(150);
    probe.paints = 0;
    processor.transportState.store(static_cast<int>(TransportState::stopped));
    display::pumpMessagesFor(150);
    EXPECT_EQ(statusText(), "Sync is stopped. Start playback or choose Hz.");
    EXPECT_EQ(probe.paints, 0);
}
