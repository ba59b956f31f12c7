#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>

// The preset the instance's sound was last named after. The instance keeps it for as long as it
// lives, so that every editor opened on it shows the same; it is not part of the saved state. A
// state the host loads (a reopened project, the host's own preset) names no preset of ours: the
// sound is then "Custom". The host may load on any thread, so that side only counts, and the
// message thread renames the record the next time it reads it.
class CurrentPreset
{
public:
    static constexpr const char* defaultName = "Default";
    static constexpr const char* customName = "Custom";

    // Any thread.
    void noteHostStateLoaded() noexcept { hostStateLoads.fetch_add(1); }

    // The rest on the message thread only.

    // True when the record has just become "Custom" for a host state loaded since it was last read.
    bool catchUpWithHost();

    const juce::String& name();
    // The user preset file the sound came from; the empty File for every other preset.
    const juce::File& file();

    // Names the sound; a host state loaded before this no longer counts.
    void set(const juce::String& newName, const juce::File& newFile);

private:
    juce::String presetName{defaultName};
    juce::File presetFile;
    std::atomic<std::uint32_t> hostStateLoads{0};
    std::uint32_t hostStateLoadsSeen = 0;
};
