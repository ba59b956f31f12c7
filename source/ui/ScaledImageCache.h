#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace ui
{
// A large image scaled in steps of one half and then to the final size, so that fine detail is
// averaged rather than skipped.
juce::Image resampled(const juce::Image& source, int width, int height);

// Scaled copies of images, kept for the sizes they were last drawn at, so that a paint draws
// an image at (nearly) one image pixel per device pixel instead of shrinking it from full size.
// The least recently used copy goes once the cache is full.
class ScaledImageCache
{
public:
    explicit ScaledImageCache(size_t maximumEntries) : capacity(maximumEntries) {}

    juce::Image get(const juce::Image& source, int width, int height);
    size_t size() const { return entries.size(); }

private:
    struct Entry
    {
        juce::Image source; // held so that its pixel data, the key, stays the same object
        int width;
        int height;
        juce::Image scaled;
    };

    size_t capacity;
    std::vector<Entry> entries; // most recently used first
};
} // namespace ui
