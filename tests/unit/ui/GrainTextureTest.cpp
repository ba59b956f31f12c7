/*
 * Tests of ui::makeGrainTexture, which makes a 2400x1500 ARGB image from a juce::Random seeded
 * with ui::grainTextureSeed. The tests replay the same sequence of draws: one draw per row for an
 * offset, then one draw per pixel in that row. Each pixel is compared with grainPixel's rule.
 */
#include "GrainTexture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The pixel the rule gives for a draw: white for v > 0, else black, with its alpha.
juce::Colour grainPixel(float rowOffset, float draw)
{
    // The draw adds ±0.4 to a row offset of at most ±0.225. For example, a draw of 0.9 with an
    // offset of 0.1 gives v = 0.42, which is white at alpha 0.0231.
    const float v = (draw - 0.5f) * 0.8f + rowOffset;
    return v > 0.0f ? juce::Colours::white.withAlpha(v * 0.055f) : juce::Colours::black.withAlpha(-v * 0.22f);
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    // Compares raw rows at 4 bytes per ARGB pixel, using a's size for both images.
    const juce::Image::BitmapData pa(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(pa.getLinePointer(y), pb.getLinePointer(y),
                        static_cast<std::size_t>(a.getWidth() * 4)) != 0)
            return false;
    return true;
}
} // namespace

TEST(GrainTexture, IsTwiceTheCanvasAndTheSameEveryTime)
{
    const auto first = ui::makeGrainTexture();
    ASSERT_EQ(first.getFormat(), juce::Image::ARGB);
    ASSERT_EQ(first.getWidth(), 2400);
    ASSERT_EQ(first.getHeight(), 1500);
    // A second call must give the same pixels, so the texture is fully determined by the seed.
    EXPECT_TRUE(samePixels(first, ui::makeGrainTexture()));
}

TEST(GrainTexture, FollowsItsDrawsRowByRow)
{
    const auto image = ui::makeGrainTexture();
    juce::Random random(ui::grainTextureSeed);
    // Only the first three rows are replayed, and the draws must be consumed in the texture's own
    // order to stay in step.
    for (int y = 0; y < 3; ++y)
    {
        const float rowOffset = (random.nextFloat() - 0.5f) * 0.45f;
        for (int x = 0; x < 2400; ++x)
        {
            const auto expected = grainPixel(rowOffset, random.nextFloat());
            const auto actual = image.getPixelAt(x, y);
            // A fully transparent pixel has no colour of its own.
            if (expected.getAlpha() == 0)
                ASSERT_EQ(actual.getAlpha(), 0) << x << ", " << y;
            else
                ASSERT_EQ(actual.getARGB(), expected.getARGB()) << x << ", " << y;
        }
    }
}

TEST(GrainTexture, StaysFaint)
{
    // v lies within -0.625..0.625: white at most 0.625 x 0.055, black at most 0.625 x 0.22.
    const auto maxWhite = juce::Colours::white.withAlpha(0.625f * 0.055f).getAlpha();
    const auto maxBlack = juce::Colours::black.withAlpha(0.625f * 0.22f).getAlpha();
    const auto image = ui::makeGrainTexture();

    int whitest = 0, blackest = 0, whites = 0, blacks = 0;
    // Samples every 7th row and every 3rd column instead of scanning every pixel.
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 3)
        {
            const auto pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() == 0)
                continue;
            // Grains are only white or black, so brightness tells the two apart.
            const bool white = pixel.getBrightness() > 0.5f;
            (white ? whites : blacks)++;
            auto& extreme = white ? whitest : blackest;
            extreme = std::max(extreme, static_cast<int>(pixel.getAlpha()));
        }
    EXPECT_LE(whitest, maxWhite);
    EXPECT_LE(blackest, maxBlack);
    // The sampled extremes must come within one or two alpha steps of the bounds, which shows the
    // range is used and not just respected.
    EXPECT_GE(whitest, maxWhite - 1) << "the lightest grain comes near its bound";
    EXPECT_GE(blackest, maxBlack - 2) << "the darkest grain comes near its bound";
    EXPECT_GT(whites, 0);
    EXPECT_GT(blacks, 0);
}
