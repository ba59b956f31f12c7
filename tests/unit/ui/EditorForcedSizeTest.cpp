#include "Artefacts.h"
#include "EditorFixture.h"
#include "EditorLayout.h"
#include "ForcedSizePictures.h"

#include <cstdlib>
#include <utility>

// Hosts that ask the editor's size check first only ever give sizes at its aspect ratio, from 760
// to 1520 wide. Some hosts set whatever size their window has; the editor then shows the whole
// canvas as large as fits, no larger than in the widest window, centred, with the backplate's edge
// colour around it.
namespace
{
using namespace testsupport;

struct ForcedSize
{
    int width, height;
    // Worked out by hand: the widest canvas whose height fits, capped at 1520, centred.
    int canvasWidth;
    juce::Point<int> offset;
    int storedWidth;
};

// Wider than the aspect ratio, above the widest window on both sides, taller, below the
// narrowest window on both sides, far above the widest, exactly the canvas, and a pixel over the
// widest window on each side.
const ForcedSize forcedSizes[] = {
    {1400, 700, 1120, {140, 0}, 1120},    {1600, 966, 1520, {40, 8}, 1520},
    {1000, 1100, 1000, {0, 237}, 1000},   {700, 400, 640, {30, 0}, 760},
    {2000, 2000, 1520, {240, 525}, 1520}, {1200, 750, 1200, {0, 0}, 1200},
    {759, 474, 759, {0, 0}, 760},         {1521, 951, 1520, {0, 0}, 1520},
};

juce::String nameOf(int width, int height)
{
    return juce::String(width) + "x" + juce::String(height);
}
} // namespace

TEST(CanvasPlacement, FillsEverySizeAHostThatAsksFirstGives)
{
    for (int width = ui::layout::minEditorWidth; width <= ui::layout::maxEditorWidth; ++width)
    {
        // The editor's own opening size, and the height JUCE's VST3 size check answers.
        for (const int height : {ui::initialEditorBounds(width).getHeight(), juce::roundToInt(width / 1.6f)})
        {
            const auto placement = ui::placeCanvas(width, height);
            ASSERT_EQ(placement.width, width) << nameOf(width, height);
            ASSERT_EQ(placement.offset, juce::Point<int>()) << nameOf(width, height);
            ASSERT_EQ(placement.storedWidth(), width) << nameOf(width, height);
            ASSERT_TRUE(placement.transform() ==
                        juce::AffineTransform::scale(static_cast<float>(width) / 1200.0f))
                << nameOf(width, height);
        }
    }
}

TEST(CanvasPlacement, AForcedSizeShowsTheWholeCanvasCentred)
{
    for (const auto& size : forcedSizes)
    {
        const auto placement = ui::placeCanvas(size.width, size.height);
        const auto name = nameOf(size.width, size.height);
        EXPECT_EQ(placement.width, size.canvasWidth) << name;
        EXPECT_EQ(placement.offset, size.offset) << name;
        EXPECT_EQ(placement.storedWidth(), size.storedWidth) << name;
        EXPECT_FLOAT_EQ(placement.scale(), static_cast<float>(size.canvasWidth) / 1200.0f) << name;
    }
}

TEST(CanvasPlacement, AnySizeShowsTheWholeCanvasAsLargeAsFitsAndCentred)
{
    constexpr float largestScale = 1520.0f / 1200.0f;
    for (int width = 1; width <= 2600; width += 7)
        for (int height = 1; height <= 2000; height += 11)
        {
            const auto placement = ui::placeCanvas(width, height);
            const auto name = nameOf(width, height);
            // Whole: inside the window, its height to the half pixel the rounding of heights allows.
            ASSERT_GE(placement.offset.x, 0) << name;
            ASSERT_GE(placement.offset.y, 0) << name;
            ASSERT_LE(placement.offset.x + placement.width, width) << name;
            ASSERT_LE(placement.offset.y + placement.width * 750.0 / 1200.0, height + 0.5) << name;
            ASSERT_LE(placement.scale(), largestScale) << name;
            // As large as fits: one pixel wider would be too wide, too tall or above the widest.
            const int wider = placement.width + 1;
            ASSERT_TRUE(wider > width || heightFor(wider) > height || wider > 1520) << name;
            // Centred, to the pixel.
            const int right = width - placement.offset.x - placement.width;
            const int bottom = height - placement.offset.y - heightFor(placement.width);
            ASSERT_LE(std::abs(placement.offset.x - right), 1) << name;
            ASSERT_LE(std::abs(placement.offset.y - bottom), 1) << name;
            ASSERT_EQ(placement.storedWidth(), juce::jlimit(760, 1520, placement.width)) << name;
        }
}

class EditorForcedSize : public EditorFixture
{
protected:
    // Sets the size the way a host that does not ask does: straight past the size check.
    void force(int width, int height) { editor->setBounds(0, 0, width, height); }

    juce::Image render() { return editor->createComponentSnapshot(editor->getLocalBounds(), true); }
};

TEST_F(EditorForcedSize, EveryControlIsDrawnAndClickedWithinTheWindow)
{
    openEditor();
    // Only a showing component takes clicks.
    editor->setVisible(true);
    auto& content = editor->getContent();
    auto& bypass = control("Bypass");
    for (const auto& size : forcedSizes)
    {
        const auto name = nameOf(size.width, size.height);
        force(size.width, size.height);
        ASSERT_EQ(editor->getBounds(), juce::Rectangle<int>(size.width, size.height)) << name;

        const auto scale = static_cast<float>(size.canvasWidth) / 1200.0f;
        const auto transform = content.getTransform();
        EXPECT_FLOAT_EQ(transform.mat00, scale) << name;
        EXPECT_FLOAT_EQ(transform.mat11, scale) << name;
        EXPECT_EQ(transform.mat01, 0.0f) << name;
        EXPECT_EQ(transform.mat10, 0.0f) << name;
        EXPECT_EQ(transform.mat02, static_cast<float>(size.offset.x)) << name;
        EXPECT_EQ(transform.mat12, static_cast<float>(size.offset.y)) << name;
        EXPECT_EQ(content.getBounds(), juce::Rectangle<int>(0, 0, 1200, 750)) << name;
        EXPECT_EQ(processor.editorWidth.load(), size.storedWidth) << name;

        const auto windowArea = editor->getLocalBounds().toFloat().withTrimmedBottom(-0.501f);
        for (auto* child : content.getChildren())
            EXPECT_TRUE(windowArea.contains(editor->getLocalArea(child, child->getLocalBounds().toFloat())))
                << name << ": " << child->getTitle() << child->getName() << " is cut";

        // Where the Bypass button is drawn, the window's clicks reach it.
        const juce::Point<float> bypassCentre{1110.5f, 51.0f};
        const auto drawnAt = (bypassCentre * scale + size.offset.toFloat()).roundToInt();
        EXPECT_EQ(editor->getComponentAt(drawnAt), &bypass) << name;
    }
}

TEST_F(EditorForcedSize, PicturesShowTheCanvasWholeWithTheBackplatesEdgeAround)
{
    openEditor();
    for (const auto& size : forcedSizes)
    {
        const auto name = nameOf(size.width, size.height);
        force(size.width, size.height);
        const auto forced = render();
        saveArtefact(forced, "editor-forced-" + name);

        const juce::Rectangle<int> canvas(size.offset.x, size.offset.y, size.canvasWidth,
                                          heightFor(size.canvasWidth));
        EXPECT_EQ(marginPixelsNotEdgeColoured(forced, canvas), 0) << name;

        // The canvas as a window of its own shape shows it. Glyph edges may land a sub-pixel step
        // apart at another offset (a few hundred pixels); a canvas cut, scaled otherwise or off
        // centre by one pixel differs almost everywhere, over the grain.
        force(canvas.getWidth(), canvas.getHeight());
        const auto filled = render();
        const auto shown = withoutGrip(forced, canvas);
        EXPECT_LT(differingPixels(shown, withoutGrip(filled, filled.getBounds())),
                  shown.getWidth() * shown.getHeight() / 200)
            << name;
    }
}

TEST_F(EditorForcedSize, TheMarginsContinueTheBackplatesFrame)
{
    openEditor();
    force(1400, 700);
    const auto picture = render();
    saveArtefact(editor->createComponentSnapshot(editor->getLocalBounds(), true, 2.0f),
                 "editor-forced-1400x700@2x");
    // The canvas spans x 140 to 1260: its frame half way down each side, and the margin beside it.
    for (const auto& [frameX, marginX] : {std::pair{140, 139}, std::pair{1259, 1260}})
    {
        const auto frame = picture.getPixelAt(frameX, 350);
        EXPECT_LE(std::abs(frame.getRed() - backplateEdge.getRed()), 2) << frameX;
        EXPECT_LE(std::abs(frame.getGreen() - backplateEdge.getGreen()), 2) << frameX;
        EXPECT_LE(std::abs(frame.getBlue() - backplateEdge.getBlue()), 2) << frameX;
        EXPECT_EQ(picture.getPixelAt(marginX, 350), backplateEdge) << marginX;
    }
}
