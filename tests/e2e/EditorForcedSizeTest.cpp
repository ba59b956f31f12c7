#include "EditorWindowChecks.h"
#include "ForcedSizePictures.h"
#include "HostedLumetto.h"
#include "MessagePump.h"
#include "TemporaryHome.h"
#include "UncheckedEditor.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <memory>

// The editor of the built bundle shown by a host that hands the view whatever size its window has,
// without asking the view's size check first (host::UncheckedEditor). Pictures land in the build
// tree's artefacts/e2e folder, named forced-*.png.
namespace e2e
{
namespace
{
using namespace testsupport;

// A canvas of this width centred in a window of this size.
juce::Rectangle<int> centredCanvas(int canvasWidth, juce::Rectangle<int> window)
{
    const auto canvasHeight = heightFor(canvasWidth);
    return {(window.getWidth() - canvasWidth) / 2, (window.getHeight() - canvasHeight) / 2, canvasWidth,
            canvasHeight};
}

// A hand on the mouse through the X server's test extension, as host::InputDriver moves it (which
// drives only the editors of JUCE's hosting): pressed at `from`, carried to `to` a few pixels at a
// time, released there.
bool dragOnScreen(juce::Point<int> from, juce::Point<int> to)
{
    const std::unique_ptr<::Display, decltype(&::XCloseDisplay)> connection(::XOpenDisplay(nullptr),
                                                                            &::XCloseDisplay);
    if (connection == nullptr)
        return false;
    const auto move = [&](juce::Point<int> p)
    {
        ::XTestFakeMotionEvent(connection.get(), -1, p.x, p.y, CurrentTime);
        ::XSync(connection.get(), False);
        display::pumpMessagesFor(10);
    };
    move(from);
    ::XTestFakeButtonEvent(connection.get(), 1, True, CurrentTime);
    constexpr int steps = 10;
    for (int step = 1; step <= steps; ++step)
        move(from + (to - from) * step / steps);
    ::XTestFakeButtonEvent(connection.get(), 1, False, CurrentTime);
    ::XSync(connection.get(), False);
    return true;
}

class EditorForcedSize : public HostedLumetto
{
protected:
    void SetUp() override
    {
        HostedLumetto::SetUp();
        if (HasFatalFailure())
            return;
        auto [opened, error] =
            host::UncheckedEditor::open(plugin->instance(), juce::File(LUMETTO_BUNDLE_PATH));
        ASSERT_NE(opened, nullptr) << error;
        editor = std::move(opened);
    }

    juce::Image forcedPicture(int width, int height)
    {
        EXPECT_TRUE(editor->forceSize(width, height)) << "the editor did not settle";
        EXPECT_EQ(editor->viewBounds(), editor->size()) << "the plug-in's view does not cover the window";
        return editor->captureWhenSettled();
    }

    // The editor may look into the user's folders (presets); it finds a fresh one.
    TemporaryHome home;
    std::unique_ptr<host::UncheckedEditor> editor;
};

TEST_F(EditorForcedSize, ShowsTheWholeCanvasCentredInTheBackplatesEdgeColour)
{
    struct Case
    {
        int width, height;
        // The widest canvas that fits, never wider than the widest window.
        int canvasWidth;
    };
    // Wider than the aspect ratio, above the widest window (both sides), taller, below the
    // narrowest window, and far above it.
    const Case cases[] = {
        {1400, 700, 1120}, {1600, 966, 1520}, {1000, 1100, 1000}, {700, 400, 640}, {1900, 1190, 1520},
    };
    for (const auto& c : cases)
    {
        const auto name = juce::String(c.width) + "x" + juce::String(c.height);
        SCOPED_TRACE(name);
        const auto forced = forcedPicture(c.width, c.height);
        ASSERT_TRUE(forced.isValid());
        saveArtefact(forced, "forced-" + name);
        EXPECT_EQ(savedEditorWidth(*plugin), juce::jlimit(760, 1520, c.canvasWidth));

        const auto canvas = centredCanvas(c.canvasWidth, forced.getBounds());
        EXPECT_EQ(marginPixelsNotEdgeColoured(forced, canvas), 0) << "a margin is not the backplate's edge";

        // The canvas shows exactly what a window of its own shape shows, where the canvas fills it.
        const auto filled = forcedPicture(c.canvasWidth, heightFor(c.canvasWidth));
        ASSERT_TRUE(filled.isValid());
        saveArtefact(filled, "forced-" + name + "-filled");
        // Glyph edges may land a sub-pixel step apart at another offset (a few hundred pixels); a
        // canvas cut, scaled otherwise or off centre by one pixel differs almost everywhere, over
        // the grain.
        const auto shown = withoutGrip(forced, canvas);
        EXPECT_LT(differingPixels(shown, withoutGrip(filled, filled.getBounds())),
                  shown.getWidth() * shown.getHeight() / 200)
            << "the canvas is not shown whole, or not centred";
    }
}

// The grip sits in the window's corner, over the margin; a drag resizes the canvas as drawn, and
// the host takes the size the view asks for.
TEST_F(EditorForcedSize, TheGripOfALetterboxedWindowResizesTheCanvasAsDrawn)
{
    struct Case
    {
        int width, height;
        // Screen pixels, diagonally, from the grip's centre 9 pixels in from the corner.
        int drag;
        // Worked out by hand: the canvas as drawn plus the drag; the height follows the width where
        // that is wider than 1.6, else the width follows the height.
        int expectedWidth, expectedHeight;
    };
    // Taller than the canvas (1000 x 625 drawn) in and out; wider (1120 x 700 drawn) in.
    const Case cases[] = {
        {1000, 900, -30, 970, 606}, {1000, 900, 30, 1048, 655}, {1400, 700, -30, 1090, 681}};
    for (const auto& c : cases)
    {
        const auto name =
            juce::String(c.width) + "x" + juce::String(c.height) + " dragged " + juce::String(c.drag);
        SCOPED_TRACE(name);
        const auto letterboxed = forcedPicture(c.width, c.height);
        ASSERT_TRUE(letterboxed.isValid());
        saveArtefact(letterboxed, "forced-grip-" + juce::String(c.width) + "x" + juce::String(c.height));

        const auto grip = editor->screenBounds().getBottomRight() - juce::Point<int>(9, 9);
        ASSERT_TRUE(dragOnScreen(grip, grip + juce::Point<int>(c.drag, c.drag)));
        const juce::Rectangle<int> expected(c.expectedWidth, c.expectedHeight);
        EXPECT_TRUE(display::pumpUntil([&] { return editor->size() == expected; }, 10000))
            << "the window is " << editor->size().toString();
        const auto resized = editor->captureWhenSettled();
        ASSERT_TRUE(resized.isValid());
        EXPECT_EQ(savedEditorWidth(*plugin), c.expectedWidth);
        saveArtefact(resized, "forced-grip-" + name.replaceCharacter(' ', '-'));
    }
}

TEST_F(EditorForcedSize, TheMarginsContinueTheBackplatesFrame)
{
    const auto picture = forcedPicture(1400, 700);
    ASSERT_TRUE(picture.isValid());
    const auto canvas = centredCanvas(1120, picture.getBounds());
    // The backplate's own frame, half way down its left and right edges, against the margins.
    for (const auto x : {canvas.getX(), canvas.getRight() - 1})
    {
        const auto frame = picture.getPixelAt(x, canvas.getCentreY());
        EXPECT_LE(std::abs(frame.getRed() - backplateEdge.getRed()), 2) << x;
        EXPECT_LE(std::abs(frame.getGreen() - backplateEdge.getGreen()), 2) << x;
        EXPECT_LE(std::abs(frame.getBlue() - backplateEdge.getBlue()), 2) << x;
    }
}
} // namespace
} // namespace e2e
