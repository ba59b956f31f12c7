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

// "Tessivar/Lumetto/Presets/User" in the user's application-data folder. Not created here.
juce::File userPresetFolder();

// The whole file, or nothing when it is larger than maxPresetFileBytes (then it is not read at
// all) or cannot be read.
std::optional<juce::MemoryBlock> readPresetFile(const juce::File& file);

// Writes the processor's state as a new preset file named after `name` in `folder` (created
// when missing). Never replaces a file: a taken name gets a number in brackets. Writes through
// a temporary file, so a failure leaves nothing behind. Returns the file written, or the empty
// File on failure.
juce::File writeUserPresetFile(Processor& processor, const juce::String& name, const juce::File& folder);
} // namespace ui
