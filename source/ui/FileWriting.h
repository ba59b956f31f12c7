#pragma once

#include <juce_core/juce_core.h>

#include <span>

namespace ui
{
// Writes `bytes` into the temporary file and, only when all of them reached the disk, moves it
// over its target. The temporary file is removed when `temporary` goes, so a failure leaves
// the target as it was and nothing beside it. (File::replaceWithData would move a partly
// written file into place: it does not check its own write.)
bool writeThroughTemporaryFile(const juce::TemporaryFile& temporary, std::span<const std::byte> bytes);
} // namespace ui
