#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// What the pictures of an editor in a window of a forced size are checked with: the canvas
// (1200 by 750 at its own scale) shown whole, centred, in the backplate's edge colour.
namespace testsupport
{
// The colour of the backplate's outer frame, and of the margins around the canvas.
inline const juce::Colour backplateEdge(0xff0b0e10);
// JUCE's resize grip in the editor's bottom-right corner, drawn over whatever lies there.
inline constexpr int gripSize = 18;

// The window height at which a canvas of this width fills it, as the editor opens at it.
inline int heightFor(int canvasWidth)
{
    return static_cast<int>(std::nearbyint(canvasWidth * 750.0 / 1200.0));
}

inline juce::Rectangle<int> gripOf(juce::Rectangle<int> area)
{
    return area.removeFromBottom(gripSize).removeFromRight(gripSize);
}

// How many pixels of two pictures differ; all of them if the sizes do.
inline int differingPixels(const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();
    const juce::Image::BitmapData first(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second(b, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += first.getPixelColour(x, y) != second.getPixelColour(x, y) ? 1 : 0;
    return count;
}

// A copy of `area` of the picture with its bottom-right grip corner blanked.
inline juce::Image withoutGrip(const juce::Image& picture, juce::Rectangle<int> area)
{
    auto copy = picture.getClippedImage(area).createCopy();
    juce::Graphics(copy).fillRect(gripOf(copy.getBounds()));
    return copy;
}

// The pixels outside `canvas` (and the grip) that are not the backplate's edge colour.
inline int marginPixelsNotEdgeColoured(const juce::Image& picture, juce::Rectangle<int> canvas)
{
    const auto grip = gripOf(picture.getBounds());
    const juce::Image::BitmapData pixels(picture, juce::Image::BitmapData::readOnly);
    int count = 0;
    for (int y = 0; y < picture.getHeight(); ++y)
        for (int x = 0; x < picture.getWidth(); ++x)
            if (!canvas.contains(x, y) && !grip.contains(x, y) &&
                pixels.getPixelColour(x, y) != backplateEdge)
                ++count;
    return count;
}
} // namespace testsupport
