#include "GrainTexture.h"

namespace ui
{
juce::Image makeGrainTexture()
{
    juce::Image image(juce::Image::ARGB, grainTextureWidth, grainTextureHeight, true);
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    juce::Random random(grainTextureSeed);
    const auto white = juce::Colours::white;
    const auto black = juce::Colours::black;

    // One draw per row for its bias, then one per pixel from left to right.
    for (int y = 0; y < grainTextureHeight; ++y)
    {
        const float rowOffset = (random.nextFloat() - 0.5f) * 0.45f;
        for (int x = 0; x < grainTextureWidth; ++x)
        {
            const float v = (random.nextFloat() - 0.5f) * 0.8f + rowOffset;
            pixels.setPixelColour(x, y, v > 0.0f ? white.withAlpha(v * 0.055f) : black.withAlpha(-v * 0.22f));
        }
    }
    return image;
}
} // namespace ui
