#include "ScaledImageCache.h"

#include <gtest/gtest.h>

namespace
{
// One-pixel black and white stripes: a plain resample that skips pixels sees only one colour,
// an averaging one sees grey.
juce::Image stripes(int size)
{
    juce::Image image(juce::Image::ARGB, size, size, true);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image.setPixelAt(x, y, x % 2 == 0 ? juce::Colours::black : juce::Colours::white);
    return image;
}

float meanBrightness(const juce::Image& image)
{
    float sum = 0.0f;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt(x, y).getBrightness();
    return sum / static_cast<float>(image.getWidth() * image.getHeight());
}
} // namespace

TEST(ScaledImageCache, ShrinkingAveragesFineDetail)
{
    const auto small = ui::resampled(stripes(1160), 109, 109);
    ASSERT_EQ(small.getWidth(), 109);
    ASSERT_EQ(small.getHeight(), 109);
    for (const auto& [x, y] : {std::pair{10, 10}, {54, 54}, {100, 30}})
        EXPECT_NEAR(small.getPixelAt(x, y).getBrightness(), 0.5f, 0.1f) << x << "," << y;
    EXPECT_NEAR(meanBrightness(small), 0.5f, 0.05f);
}

TEST(ScaledImageCache, KeepsOneCopyPerSourceAndSize)
{
    ui::ScaledImageCache cache(3);
    const auto big = stripes(64);
    const auto other = stripes(32);

    const auto first = cache.get(big, 20, 20);
    EXPECT_EQ(first.getWidth(), 20);
    // The same request hands back the very same pixels: nothing is scaled again.
    EXPECT_EQ(cache.get(big, 20, 20).getPixelData(), first.getPixelData());
    EXPECT_EQ(cache.size(), 1u);

    const auto big40 = cache.get(big, 40, 40).getPixelData();
    EXPECT_NE(big40, first.getPixelData());
    EXPECT_NE(cache.get(other, 20, 20).getPixelData(), first.getPixelData());
    EXPECT_EQ(cache.size(), 3u);

    // Touch the first copy, then add a fourth: the least recently used one (big at 40) goes,
    // and asking for it again scales it anew.
    EXPECT_EQ(cache.get(big, 20, 20).getPixelData(), first.getPixelData());
    cache.get(big, 10, 10);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.get(big, 20, 20).getPixelData(), first.getPixelData());
    EXPECT_NE(cache.get(big, 40, 40).getPixelData(), big40);
}

TEST(ScaledImageCache, AnInvalidSourceStaysInvalid)
{
    ui::ScaledImageCache cache(2);
    EXPECT_FALSE(cache.get(juce::Image(), 10, 10).isValid());
    EXPECT_FALSE(ui::resampled(stripes(8), 0, 0).isValid());
}
