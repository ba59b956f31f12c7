#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// The grain's size and the seed of its noise: any constant will do, as long as every start
// draws the same texture.
inline constexpr int grainTextureWidth = 2400;
inline constexpr int grainTextureHeight = 1500;
inline constexpr juce::int64 grainTextureSeed = 0x4c756d6574746fLL;

// A faint, slightly streaky noise at twice the canvas size, the same at every start; drawn at
// half size over the backplate it reads as the grain of a brushed chassis.
juce::Image makeGrainTexture();
} // namespace ui
