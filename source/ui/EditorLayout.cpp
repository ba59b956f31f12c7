#include "EditorLayout.h"

#include <algorithm>
#include <cmath>

namespace ui
{
int layout::pulseKnobX(int index)
{
    const float backplateX = static_cast<float>(index) * 172.3f + 371.0f;
    return static_cast<int>(std::nearbyint(backplateX * 1200.0f / 1586.0f)) - 4;
}

namespace
{
constexpr int canvasWidth = 1200;
constexpr int canvasHeight = 750;

int heightForWidth(int width)
{
    return static_cast<int>(std::nearbyint(static_cast<double>(width) * canvasHeight / canvasWidth));
}

// The widest canvas whose height, rounded as heights are, fits: (height + 0.5) x 1.6 rounded
// down, and one less where that width's height lands on a tie that rounds up.
int widestCanvasFor(int windowHeight)
{
    const int width = (2 * windowHeight + 1) * canvasWidth / (2 * canvasHeight);
    return heightForWidth(width) > windowHeight ? width - 1 : width;
}
} // namespace

juce::Rectangle<int> initialEditorBounds(int storedWidth)
{
    const int width = juce::jlimit(layout::minEditorWidth, layout::maxEditorWidth, storedWidth);
    return {0, 0, width, heightForWidth(width)};
}

float CanvasPlacement::scale() const
{
    return static_cast<float>(width) / static_cast<float>(canvasWidth);
}

juce::AffineTransform CanvasPlacement::transform() const
{
    return juce::AffineTransform::scale(scale()).translated(offset);
}

juce::Rectangle<int> CanvasPlacement::area() const
{
    return {offset.x, offset.y, width, heightForWidth(width)};
}

int CanvasPlacement::storedWidth() const
{
    return juce::jlimit(layout::minEditorWidth, layout::maxEditorWidth, width);
}

CanvasPlacement placeCanvas(int windowWidth, int windowHeight)
{
    // A window too small for even one pixel of canvas still gets an invertible transform.
    const int width =
        std::max(1, std::min({windowWidth, layout::maxEditorWidth, widestCanvasFor(windowHeight)}));
    const int height = heightForWidth(width);
    return {width, {std::max(0, (windowWidth - width) / 2), std::max(0, (windowHeight - height) / 2)}};
}
} // namespace ui
