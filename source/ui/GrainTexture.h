#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ui
{
// A faint, slightly streaky noise at twice the canvas size, the same at every start; drawn at
// half size over the backplate it reads as the grain of a brushed chassis.
juce::Image makeGrainTexture();
} // namespace ui
