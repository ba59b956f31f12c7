/*
 * Turns knob values into the text their value boxes show and turns typed text back into values.
 * typedNumber is the one parser: typedValue clips its number to a range, and driveTextToValue
 * divides it by the Build link factor that driveValueToText multiplies by, so the two invert each
 * other. Sync rates go through the rateNames list by index and by name.
 */
#include "KnobText.h"

#include "ParameterIds.h"

#include <cmath>

namespace ui
{
double driveLinkFactor(const EngineSettings& settings)
{
    // Build is squared: buildPct 50 gives 50 * 50 * 0.0001 = 0.25, buildPct 100 gives 1, buildPct
    // 0 gives 0.
    return settings.driveLink ? settings.buildPct * settings.buildPct * 0.0001 : 1.0;
}

juce::String valueToText(double value, bool isDecibel)
{
    const juce::String text(value, 1);
    if (isDecibel && std::abs(value) > 0.0001)
        return text;
    // Trailing zeros go first, then a bare point: "5.0" becomes "5", "0.0" becomes "0", and "12.5"
    // stays as it is.
    return text.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
}

juce::String driveValueToText(double value, const EngineSettings& settings)
{
    // With Build 50 linked, a knob value of 40 shows "10".
    return valueToText(value * driveLinkFactor(settings), false);
}

std::optional<double> typedNumber(const juce::String& text)
{
    auto cursor = text.getCharPointer();
    const auto start = cursor.findEndOfWhitespace();
    // readDoubleValue moves the cursor past what it read, and that is how "no number" is detected.
    const auto number = juce::CharacterFunctions::readDoubleValue(cursor);
    // The reader leaves the cursor at the first non-blank character when it found no number.
    if (cursor == start || std::isnan(number))
        return std::nullopt;
    return number;
}

std::optional<double> typedValue(const juce::String& text, juce::Range<double> range)
{
    const auto number = typedNumber(text);
    if (!number)
        return std::nullopt;
    return range.clipValue(*number);
}

std::optional<double> driveTextToValue(const juce::String& text, const EngineSettings& settings)
{
    const auto typed = typedNumber(text);
    if (!typed)
        return std::nullopt;
    const auto factor = driveLinkFactor(settings);
    // With Build at 0 a linked drive has no effect; the typed amount is taken as it is.
    const auto value = factor > 0.000001 ? *typed / factor : *typed;
    return juce::jlimit(0.0, 100.0, value);
}

juce::String rateNameForIndex(double value)
{
    // Rounds to the nearest index and clamps it, so 2.6 names entry 3 and -1 names entry 0.
    const auto index = juce::jlimit(0, static_cast<int>(rateNames.size()) - 1, juce::roundToInt(value));
    return rateNames[static_cast<size_t>(index)];
}

std::optional<double> rateIndexForName(const juce::String& text)
{
    const auto name = text.trim();
    for (size_t i = 0; i < rateNames.size(); ++i)
        if (name.equalsIgnoreCase(rateNames[i]))
            return static_cast<double>(i);
    return std::nullopt;
}

juce::String hzValueToText(double value)
{
    // Always two decimals: 2.5 shows "2.50".
    return juce::String(value, 2);
}
} // namespace ui
