/*
 * Finds the factory presets among the module's embedded resources by the ".lumetto" ending of
 * their file names, and lists the user's preset files in a folder. It also maps Previous and Next
 * to menu ids. factoryPresetData finds a name from factoryPresetNames again by adding the same
 * extension back.
 */
#include "PresetLibrary.h"

#include "BinaryData.h"
#include "PresetFiles.h"

namespace ui
{
namespace
{
juce::String embeddedFileName(int index)
{
    return juce::String::fromUTF8(BinaryData::originalFilenames[index]);
}

struct NaturalFileNameOrder
{
    static int compareElements(const juce::File& a, const juce::File& b)
    {
        // Natural order puts "Take 2" before "Take 10"; the false makes the comparison ignore
        // case.
        return a.getFileName().compareNatural(b.getFileName(), false);
    }
};
} // namespace

juce::StringArray factoryPresetNames()
{
    juce::StringArray names;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto fileName = embeddedFileName(i);
        // endsWith is case-sensitive, so a resource ending in ".LUMETTO" is not listed.
        if (fileName.endsWith(presetFileExtension))
            names.add(fileName.upToLastOccurrenceOf(presetFileExtension, false, false));
    }
    names.sort(true);
    return names;
}

std::optional<std::span<const std::byte>> factoryPresetData(const juce::String& name)
{
    const auto wanted = name + presetFileExtension;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (embeddedFileName(i) != wanted)
            continue;
        int size = 0;
        const auto* data = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        if (data == nullptr)
            return std::nullopt;
        return std::span<const std::byte>(reinterpret_cast<const std::byte*>(data),
                                          static_cast<std::size_t>(size));
    }
    return std::nullopt;
}

juce::Array<juce::File> listUserPresetFiles(const juce::File& folder)
{
    auto files = folder.findChildFiles(juce::File::findFiles, false, juce::String("*") + presetFileExtension,
                                       juce::File::FollowSymlinks::yes);
    // A list of zero or one file needs no sorting.
    if (files.size() >= 2)
    {
        NaturalFileNameOrder order;
        files.sort(order);
    }
    return files;
}

int steppedPresetId(int selectedId, int direction, int numFactoryPresets, int numUserPresets)
{
    // Menu order: Default, the factory presets, the user presets.
    const int count = 1 + numFactoryPresets + numUserPresets;
    int position = 0;
    // Position 0 is Default; it is also the position of any id outside both ranges.
    if (selectedId >= factoryPresetIdBase && selectedId < factoryPresetIdBase + numFactoryPresets)
        position = 1 + selectedId - factoryPresetIdBase;
    else if (selectedId >= userPresetIdBase && selectedId < userPresetIdBase + numUserPresets)
        position = 1 + numFactoryPresets + selectedId - userPresetIdBase;

    // Adding count after the first % keeps the result non-negative. With 2 factory and 2 user
    // presets, count is 5, and Previous from Default gives (-1 % 5 + 5) % 5 = 4. That maps to 1000
    // + 4 - 1 - 2 = 1001, the second user preset.
    const int next = ((position + direction) % count + count) % count;
    if (next == 0)
        return defaultPresetId;
    // Positions 1 to numFactoryPresets are the factory ids, from factoryPresetIdBase on.
    if (next <= numFactoryPresets)
        return factoryPresetIdBase + next - 1;
    return userPresetIdBase + next - 1 - numFactoryPresets;
}
} // namespace ui
