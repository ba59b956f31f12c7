#pragma once

#include "HostTransport.h"

#include <juce_core/juce_core.h>

namespace ui
{
// The status line under the controls: why the effect is not running, if it is not.
juce::String statusText(bool bypassed, bool rateModeHz, bool runWhileStopped, TransportState transport,
                        double lastKnownBpm);

// Texts of the mode buttons and selectors; an index outside a list gives an empty text.
juce::String timingText(int timing);
juce::String filterText(int filterType, bool harmonicMode);
juce::String characterText(int driveCharacter);

// The Link button's icon, as SVG path data on a 24 x 24 view box.
juce::String linkIconPath(bool linked);

// Stereo phase in whole degrees (nearest, ties to even), as the caption over its slider shows it.
juce::String degreesText(double degrees);
} // namespace ui
