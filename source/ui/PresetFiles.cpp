#include "PresetFiles.h"

#include "FileWriting.h"
#include "Processor.h"

namespace ui
{
namespace
{
// The typed name as it will be stored: legal, at most maxPresetNameLength characters, trimmed,
// and without a ".lumetto" of its own. Empty when nothing usable is left.
juce::String presetFileStem(const juce::String& typedName)
{
    auto stem = juce::File::createLegalFileName(typedName.trim()).substring(0, maxPresetNameLength).trim();
    if (stem.endsWithIgnoreCase(presetFileExtension))
        stem = stem.dropLastCharacters(juce::String(presetFileExtension).length());
    return stem;
}

// getChildFile reads a name that starts with '~' as a home folder ("~name" is a user's home, and
// one that names no user is left relative to the working directory). "./" keeps it a child.
juce::String asChildName(const juce::String& name)
{
    return name.startsWithChar('~') ? "./" + name : name;
}

bool liesDirectlyIn(const juce::File& file, const juce::File& folder)
{
    return file.getParentDirectory() == folder;
}

// Beside the target, with a short name of its own: the typed name may already be as long as
// the file system allows, and a name that starts with '~' must not be read as a home folder.
juce::File temporaryFileFor(const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    const auto hex = juce::String::toHexString(juce::Random::getSystemRandom().nextInt());
    return folder.getNonexistentChildFile(".preset_temp" + hex, ".tmp", false);
}
} // namespace

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Tessivar/Lumetto/Presets/User");
}

std::optional<juce::MemoryBlock> readPresetFile(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxPresetFileBytes)
        return std::nullopt;

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;
    // Bounded as well, for a file that grows while it is read or reports no size (a device).
    juce::MemoryBlock data;
    const auto bytesRead = in.readIntoMemoryBlock(data, static_cast<::ssize_t>(maxPresetFileBytes + 1));
    if (in.getStatus().failed() || bytesRead > static_cast<std::size_t>(maxPresetFileBytes))
        return std::nullopt;
    return data;
}

juce::File writeUserPresetFile(Processor& processor, const juce::String& name, const juce::File& folder)
{
    const auto stem = presetFileStem(name);
    if (stem.isEmpty() || !folder.createDirectory())
        return {};

    const auto target = folder.getNonexistentChildFile(asChildName(stem), presetFileExtension, true);
    const auto temporary = temporaryFileFor(target);
    if (!liesDirectlyIn(target, folder) || !liesDirectlyIn(temporary, folder))
        return {};

    juce::MemoryBlock state;
    processor.getStateInformation(state);

    const juce::TemporaryFile writer(target, temporary);
    const std::span bytes(static_cast<const std::byte*>(state.getData()), state.getSize());
    return writeThroughTemporaryFile(writer, bytes) ? target : juce::File();
}
} // namespace ui
