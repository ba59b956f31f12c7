/*
 * Shrinks images by repeated halving before a final rescale, and keeps the results in a small list
 * with the most recently used first. Entries are keyed on the source's pixel data and the target
 * size. get moves a hit to the front. On a miss it drops the back entry when the list is full,
 * then inserts the new copy at the front.
 */
#include "ScaledImageCache.h"

#include <algorithm>

namespace ui
{
juce::Image resampled(const juce::Image& source, int width, int height)
{
    // An invalid source or a non-positive size gives an empty image.
    if (!source.isValid() || width <= 0 || height <= 0)
        return {};
    auto image = source;
    // A half-size step with bilinear filtering averages each 2 x 2 block.
    while (image.getWidth() >= 2 * width && image.getHeight() >= 2 * height)
        image = image.rescaled(image.getWidth() / 2, image.getHeight() / 2,
                               juce::Graphics::highResamplingQuality);
    // Example: 1000 x 800 to 200 x 150 halves to 500 x 400, then to 250 x 200, and stops because
    // 250 < 400. That is then rescaled to 200 x 150.
    return image.rescaled(width, height, juce::Graphics::highResamplingQuality);
}

juce::Image ScaledImageCache::get(const juce::Image& source, int width, int height)
{
    const auto matches = [&](const Entry& entry)
    {
        return entry.source.getPixelData() == source.getPixelData() && entry.width == width &&
               entry.height == height;
    };
    if (const auto hit = std::find_if(entries.begin(), entries.end(), matches); hit != entries.end())
    {
        // Brings the hit to the front, and each entry before it moves back by one.
        std::rotate(entries.begin(), hit, hit + 1);
        return entries.front().scaled;
    }

    // A capacity of zero still holds one entry, since eviction only happens on a non-empty list.
    if (!entries.empty() && entries.size() >= capacity)
        entries.pop_back();
    entries.insert(entries.begin(), Entry{source, width, height, resampled(source, width, height)});
    return entries.front().scaled;
}
} // namespace ui
