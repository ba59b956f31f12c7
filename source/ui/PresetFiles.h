#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class Processor;

namespace ui
{
// Preset files are never read beyond this size: no document of ours comes near it.
inline constexpr juce::int64 maxPresetFileBytes = 1048576;
inline constexpr int maxPresetNameLength = 80;
inline constexpr const char* presetFileExtension = ".lumetto";
// What the usual file systems hold in one file name: 255 bytes of UTF-8 (on Windows 255 UTF-16
// units, which never take more room than the UTF-8 bytes).
inline constexpr int maxPresetFileNameBytes = 255;

// The typed name as a preset file is named: trimmed, made legal, cut to maxPresetNameLength
// characters and trimmed again, without a ".lumetto" of its own, and cut further, in whole
// characters, so that with the extension it fits maxPresetFileNameBytes. Empty when nothing
// usable is left.
juce::String presetFileStem(const juce::String& typedName);

// What an imported file is added to the user folder as: its own name, or a plain fallback when
// no usable file name is left of it (a name of question marks only, say).
juce::String importedPresetName(const juce::File& chosen);

// "Tessivar/Lumetto/Presets/User" in the user's application-data folder. Not created here.
juce::File userPresetFolder();

// The whole file, or nothing when it is larger than maxPresetFileBytes (then it is not read at
// all) or cannot be read.
std::optional<juce::MemoryBlock> readPresetFile(const juce::File& file);

// Writes the processor's state as a new preset file named after `name` in `folder` (created
// when missing). Never replaces a file: a taken name gets a number in brackets. Writes through
// a temporary file, so a failure leaves nothing behind. Returns the file written, or the empty
// File on failure, also for a name with an empty presetFileStem.
juce::File writeUserPresetFile(Processor& processor, const juce::String& name, const juce::File& folder);
} // namespace ui
