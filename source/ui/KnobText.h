#pragma once

#include "EngineSettings.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace ui
{
// The factor by which Build scales the Drive knob's amount while the two are linked (1 when not):
// the drive that actually acts is the knob's value times this.
double driveLinkFactor(const EngineSettings& settings);

// A knob's value as its box shows it, before the unit: one decimal, with trailing zeros dropped
// except on a non-zero decibel value (so -3.5 dB, 6.0 dB, 0 dB; 5 ms, 12.5 %).
juce::String valueToText(double value, bool isDecibel);

// The number at the start of typed text, as JUCE reads numbers, so that a unit after it ("12 ms",
// "50 %") does no harm; beyond double's range it reads as an infinity, like "inf". Nothing when
// the text does not begin with a number or reads as not-a-number: such text must leave a value
// as it was, never become one.
std::optional<double> typedNumber(const juce::String& text);

// Typed text for a knob that takes a plain number (every knob but Drive and the Sync rate): the
// number limited to the range, so one beyond it (an infinity too) lands on the nearer end.
std::optional<double> typedValue(const juce::String& text, juce::Range<double> range);

// The Drive knob shows and takes the drive that acts at the present Build setting.
juce::String driveValueToText(double value, const EngineSettings& settings);
std::optional<double> driveTextToValue(const juce::String& text, const EngineSettings& settings);

// The Rate knob in Sync mode shows rate names; typing one (any case, blanks around it) selects
// it. Nothing for text that names no rate, which must leave the rate as it was.
juce::String rateNameForIndex(double value);
std::optional<double> rateIndexForName(const juce::String& text);

// The Rate knob in Hz mode; it takes typed text as any plain knob does (typedValue).
juce::String hzValueToText(double value);
} // namespace ui
