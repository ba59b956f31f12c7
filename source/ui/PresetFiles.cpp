#include "PresetFiles.h"

#include "FileWriting.h"
#include "Processor.h"

#include <cstring>

#if !JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace ui
{
namespace
{
// The longest start of `text` whose UTF-8 takes at most `maxBytes`, in whole characters.
juce::String leadingCharactersWithin(const juce::String& text, int maxBytes)
{
    int bytes = 0;
    int characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p, ++characters)
    {
        bytes += static_cast<int>(juce::CharPointer_UTF8::getBytesRequiredFor(*p));
        if (bytes > maxBytes)
            break;
    }
    return text.substring(0, characters);
}

// getChildFile reads a name that starts with '~' as a home folder ("~name" is a user's home, and
// one that names no user is left relative to the working directory). "./" keeps it a child.
juce::String asChildName(const juce::String& name)
{
    return name.startsWithChar('~') ? "./" + name : name;
}

// The free file for `stem` in `folder`. A taken name gets a number in brackets, which may push
// the file name past the file system's limit; the name then gives up characters at its end.
juce::File freeTargetIn(const juce::File& folder, const juce::String& stem)
{
    for (auto name = stem; name.isNotEmpty(); name = name.dropLastCharacters(1).trimEnd())
    {
        const auto target = folder.getNonexistentChildFile(asChildName(name), presetFileExtension, true);
        if (target.getFileName().getNumBytesAsUTF8() <= static_cast<std::size_t>(maxPresetFileNameBytes))
            return target;
    }
    return {};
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

#if !JUCE_WINDOWS
using FileStatus = struct stat;

class ScopedDescriptor
{
public:
    explicit ScopedDescriptor(int openedFd) : fd(openedFd) {}
    ~ScopedDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;

    const int fd;
};
#endif
} // namespace

juce::String presetFileStem(const juce::String& typedName)
{
    auto stem = juce::File::createLegalFileName(typedName.trim()).substring(0, maxPresetNameLength).trim();
    if (stem.endsWithIgnoreCase(presetFileExtension))
        stem = stem.dropLastCharacters(juce::String(presetFileExtension).length());
    // Only a name that had to be cut is trimmed again: "Take .lumetto" stays "Take ".
    const auto extensionBytes = static_cast<int>(std::strlen(presetFileExtension));
    const auto fitting = leadingCharactersWithin(stem, maxPresetFileNameBytes - extensionBytes);
    return fitting.length() < stem.length() ? fitting.trimEnd() : fitting;
}

juce::String importedPresetName(const juce::File& chosen)
{
    const auto ownName = chosen.getFileNameWithoutExtension();
    return presetFileStem(ownName).isNotEmpty() ? ownName : "Imported preset";
}

juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
        .getChildFile("Tessivar/Lumetto/Presets/User");
}

#if JUCE_WINDOWS
std::optional<juce::MemoryBlock> readPresetFile(const juce::File& file)
{
    if (!file.existsAsFile() || file.getSize() > maxPresetFileBytes)
        return std::nullopt;

    juce::FileInputStream in(file);
    if (!in.openedOk())
        return std::nullopt;
    // Bounded as well, for a file that grows while it is read.
    juce::MemoryBlock data;
    const auto bytesRead = in.readIntoMemoryBlock(data, maxPresetFileBytes + 1);
    if (in.getStatus().failed() || bytesRead > static_cast<std::size_t>(maxPresetFileBytes))
        return std::nullopt;
    return data;
}
#else
std::optional<juce::MemoryBlock> readPresetFile(const juce::File& file)
{
    // Only regular files: opening a FIFO waits for a writer, and a device may never end or may
    // act on being opened. Checked before opening, and again on what was opened, in case the
    // file was swapped in between; O_NONBLOCK keeps that open from waiting.
    const auto path = file.getFullPathName();
    FileStatus info{};
    if (path.isEmpty() || ::stat(path.toRawUTF8(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > maxPresetFileBytes)
        return std::nullopt;

    const ScopedDescriptor descriptor{::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (descriptor.fd < 0 || ::fstat(descriptor.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > maxPresetFileBytes)
        return std::nullopt;

    // Bounded as well, for a file that grows while it is read.
    juce::MemoryBlock data(static_cast<std::size_t>(maxPresetFileBytes + 1));
    std::size_t bytesRead = 0;
    while (bytesRead < data.getSize())
    {
        const auto got =
            ::read(descriptor.fd, static_cast<char*>(data.getData()) + bytesRead, data.getSize() - bytesRead);
        if (got == 0)
            break;
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        bytesRead += static_cast<std::size_t>(got);
    }
    if (bytesRead > static_cast<std::size_t>(maxPresetFileBytes))
        return std::nullopt;
    data.setSize(bytesRead);
    return data;
}
#endif

juce::File writeUserPresetFile(Processor& processor, const juce::String& name, const juce::File& folder)
{
    const auto stem = presetFileStem(name);
    if (stem.isEmpty() || !folder.createDirectory())
        return {};

    const auto target = freeTargetIn(folder, stem);
    if (target == juce::File())
        return {};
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
