#include "EditorFixture.h"
#include "EditorLayout.h"
#include "SyntheticMouse.h"

#include <cstdlib>

// The grip in the editor's bottom-right corner resizes the canvas as the user sees it. A host that
// forces a size of another shape on the window leaves margins around the canvas; the grip takes
// no notice of them.
namespace
{
struct GripDrag
{
    const char* name;
    juce::Rectangle<int> windowAtPress;
    juce::Point<int> drag;
    // Worked out by hand: the canvas as drawn plus the drag, then the width follows the height
    // where the result is narrower than 1.6 (rounded), else the height follows the width,
    // within 760..1520 wide.
    juce::Rectangle<int> expected;
};

const GripDrag gripDrags[] = {
    // Letterboxed, taller than the canvas: 1000 x 625 drawn.
    {"taller, inward", {1000, 900}, {-30, -30}, {970, 606}},
    {"taller, outward", {1000, 900}, {30, 30}, {1048, 655}},
    // Letterboxed, wider than the canvas: 1120 x 700 drawn.
    {"wider, inward", {1400, 700}, {-30, -30}, {1090, 681}},
    {"wider, outward", {1400, 700}, {30, 30}, {1168, 730}},
    // Filled: JUCE's own grip gives the same.
    {"filled, inward", {960, 600}, {-30, -30}, {930, 581}},
    {"filled, outward and a little down", {960, 600}, {40, 10}, {1000, 625}},
    // Within the limits: never narrower than 760 nor wider than 1520.
    {"filled, far inward", {800, 500}, {-100, -100}, {760, 475}},
    {"filled, far outward", {1500, 938}, {100, 100}, {1520, 950}},
    {"larger than the widest canvas, inward", {1900, 1190}, {-30, -30}, {1490, 931}},
    {"smaller than the narrowest canvas, outward", {700, 400}, {10, 10}, {760, 475}},
};

class EditorGrip : public EditorFixture
{
protected:
    static ui::CornerGrip* gripOf(juce::Component& opened)
    {
        for (auto* child : opened.getChildren())
            if (auto* grip = dynamic_cast<ui::CornerGrip*>(child))
                return grip;
        return nullptr;
    }
};
} // namespace

TEST_F(EditorGrip, ADragResizesTheCanvasAsDrawn)
{
    auto& opened = openEditor();
    auto& constrainer = *opened.getConstrainer();
    for (const auto& c : gripDrags)
        EXPECT_EQ(ui::sizeAfterGripDrag(constrainer, c.windowAtPress, c.drag), c.expected) << c.name;
}

TEST_F(EditorGrip, EveryPixelOfADragMovesTheCornerByAFewPixelsAtMost)
{
    auto& opened = openEditor();
    auto& constrainer = *opened.getConstrainer();
    // Letterboxed both ways, filled, and at both ends of the range.
    const juce::Rectangle<int> windows[] = {{1000, 900}, {1400, 700}, {960, 600}, {760, 475}, {1520, 950}};
    for (const auto& shape : windows)
    {
        const auto canvas = ui::placeCanvas(shape.getWidth(), shape.getHeight()).area();
        ASSERT_EQ(ui::sizeAfterGripDrag(constrainer, shape, {}), canvas.withZeroOrigin())
            << shape.toString() << ": a press alone resized";
        for (const int direction : {-1, 1})
            for (int step = 1; step <= 300; ++step)
            {
                const auto drag = [&](int pixels) { return juce::Point<int>(pixels, pixels) * direction; };
                const auto before = ui::sizeAfterGripDrag(constrainer, shape, drag(step - 1));
                const auto after = ui::sizeAfterGripDrag(constrainer, shape, drag(step));
                // At 1.6 wide per pixel high, a pixel of drag moves the width by two at most.
                ASSERT_LE(std::abs(after.getWidth() - before.getWidth()), 2)
                    << shape.toString() << " dragged " << direction * step;
                // And the window it gives is filled by the canvas.
                ASSERT_EQ(ui::placeCanvas(after.getWidth(), after.getHeight()).area(), after)
                    << shape.toString() << " dragged " << direction * step;
            }
    }
}

TEST_F(EditorGrip, SitsInTheWindowsCornerAboveTheCanvas)
{
    auto& opened = openEditor();
    for (const auto& size : {juce::Rectangle<int>(960, 600), juce::Rectangle<int>(1000, 900)})
    {
        opened.setSize(size.getWidth(), size.getHeight());
        const auto* grip = gripOf(opened);
        ASSERT_NE(grip, nullptr);
        EXPECT_TRUE(grip->isVisible());
        EXPECT_TRUE(grip->isAlwaysOnTop());
        EXPECT_EQ(grip->getBounds(),
                  size.withTrimmedLeft(size.getWidth() - 18).withTrimmedTop(size.getHeight() - 18));
    }
}

TEST_F(EditorGrip, ADragOnTheGripOfALetterboxedWindowResizesItAndStoresTheWidth)
{
    auto& opened = openEditor();
    showInWindow();
    struct Case
    {
        const char* name;
        juce::Rectangle<int> window;
        float drag;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {"taller, inward", {1000, 900}, -30.0f, {970, 606}},
        {"taller, outward", {1000, 900}, 30.0f, {1048, 655}},
        {"wider, inward", {1400, 700}, -30.0f, {1090, 681}},
        {"filled, inward", {960, 600}, -30.0f, {930, 581}},
    };
    for (const auto& c : cases)
    {
        opened.setSize(c.window.getWidth(), c.window.getHeight());
        auto* grip = gripOf(opened);
        ASSERT_NE(grip, nullptr);
        // Diagonally in steps of a few pixels, as a hand drags.
        std::vector<juce::Point<float>> path;
        for (float moved = 3.0f; std::abs(moved) < std::abs(c.drag); moved += 3.0f)
            path.push_back(juce::Point<float>(1.0f, 1.0f) * std::copysign(moved, c.drag));
        path.push_back({c.drag, c.drag});
        mouse::press(*grip, {9.0f, 9.0f}, path);

        EXPECT_EQ(opened.getLocalBounds(), c.expected) << c.name;
        EXPECT_EQ(processor.editorWidth.load(), c.expected.getWidth()) << c.name;
    }
}
