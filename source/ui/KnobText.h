#pragma once

#include "EngineSettings.h"

#include <juce_core/juce_core.h>

namespace ui
{
// The factor by which Build scales the Drive knob's amount while the two are linked (1 when not):
// the drive that actually acts is the knob's value times this.
double driveLinkFactor(const EngineSettings& settings);

// A knob's value as its box shows it, before the unit: one decimal, with trailing zeros dropped
// except on a non-zero decibel value (so -3.5 dB, 6.0 dB, 0 dB; 5 ms, 12.5 %).
juce::String valueToText(double value, bool isDecibel);

// The Drive knob shows and takes the drive that acts at the present Build setting.
juce::String driveValueToText(double value, const EngineSettings& settings);
double driveTextToValue(const juce::String& text, const EngineSettings& settings);

// The Rate knob in Sync mode shows rate names; typing one (any case, blanks around it) selects
// it, and anything else selects 1/8.
juce::String rateNameForIndex(double value);
double rateIndexForName(const juce::String& text);

// The Rate knob in Hz mode.
juce::String hzValueToText(double value);
double hzTextToValue(const juce::String& text);
} // namespace ui
