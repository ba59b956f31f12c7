/*
 * Turns engine state into the texts and icon data the editor shows: the status line, the captions
 * of the mode buttons and selectors, the Link icon and a whole-degree caption. Each function reads
 * only its arguments.
 */
#include "EditorTexts.h"

#include <cmath>

namespace ui
{
// The checks run in a fixed priority: bypass hides every other message, and Hz mode then shows
// nothing. With runWhileStopped set, playingWithoutPosition still falls through to the host-timing
// message. An empty result means the effect is running as asked.
juce::String statusText(bool bypassed, bool rateModeHz, bool runWhileStopped, TransportState transport,
                        double lastKnownBpm)
{
    const bool stopped = transport == TransportState::stopped;
    const bool noPosition =
        transport == TransportState::noPosition || transport == TransportState::playingWithoutPosition;

    if (bypassed)
        return "Bypassed. Turn off Bypass to enable processing.";
    if (rateModeHz)
        return {};
    if (runWhileStopped && (stopped || transport == TransportState::noPosition))
        return "Sync running at " + juce::String(lastKnownBpm, 1) + " BPM (transport stopped).";
    if (stopped)
        return "Sync is stopped. Start playback or choose Hz.";
    if (noPosition)
        return "Sync needs host timing. Choose Hz to run freely.";
    return {};
}

juce::String timingText(int timing)
{
    // A JUCE StringArray gives an empty string for an index outside it, so an unknown timing shows
    // no text.
    return juce::StringArray{"Straight", "Dotted", "Triplet"}[timing];
}

juce::String filterText(int filterType, bool harmonicMode)
{
    // Harmonic replaces only the third entry (Peak). With filter types 0 and 1, harmonicMode has
    // no effect on the text.
    if (filterType == 2 && harmonicMode)
        return "Harmonic";
    return juce::StringArray{"Low Pass", "High Pass", "Peak"}[filterType];
}

juce::String characterText(int driveCharacter)
{
    return juce::StringArray{"Warm", "Grit", "Heavy"}[driveCharacter];
}

juce::String linkIconPath(bool linked)
{
    return linked ? "M9 15l6-6M8 16l-1 1a4 4 0 0 1-6-6l4-4a4 4 0 0 1 6 0M16 8l1-1a4 4 0 0 1 6 6l-4 4a4 4 0 0 "
                    "1-6 0"
                  : "M8 16l-1 1a4 4 0 0 1-6-6l4-4M16 8l1-1a4 4 0 0 1 6 6l-4 4M8 5l-2-2M16 19l2 2";
}

juce::String degreesText(double degrees)
{
    // nearbyint follows the current rounding mode, which defaults to ties-to-even, so 90.4 gives
    // 90 and 2.5 gives 2.
    return juce::String(static_cast<long long>(std::nearbyint(degrees))) + juce::String::fromUTF8("\xc2\xb0");
}
} // namespace ui
