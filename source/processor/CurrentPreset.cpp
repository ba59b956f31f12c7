/*
 * Each read compares the host-load count with the count last seen and, when they differ, renames
 * the record Custom with no file.
 */
#include "CurrentPreset.h"

bool CurrentPreset::catchUpWithHost()
{
    const auto loads = hostStateLoads.load();
    if (loads == hostStateLoadsSeen)
        return false;
    set(customName, {});
    return true;
}

const juce::String& CurrentPreset::name()
{
    catchUpWithHost();
    return presetName;
}

const juce::File& CurrentPreset::file()
{
    catchUpWithHost();
    return presetFile;
}

void CurrentPreset::set(const juce::String& newName, const juce::File& newFile)
{
    // Taking the count here makes every earlier load count as seen.
    hostStateLoadsSeen = hostStateLoads.load();
    presetName = newName;
    presetFile = newFile;
}
