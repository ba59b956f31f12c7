#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace ui
{
// Where the copy of the embedded manual goes: "Tessivar/Lumetto/Manuals/<version>/
// Lumetto - User Manual.pdf" in the user's application-data folder.
juce::File manualCopyFile();

// Makes `target` hold exactly the embedded manual: creates its folders, leaves an identical copy
// untouched, and otherwise writes through a temporary file so that the target is only ever
// replaced by a complete copy. False when any step failed.
bool writeManualCopy(const juce::File& target);

// Hands a file or folder to the desktop's default application (xdg-open), without a shell in
// between. False when it could not be started.
bool openWithDefaultApplication(const juce::File& file);

// Writes the copy when needed and opens it; any failure shows one warning box.
void openEmbeddedManual();
} // namespace ui
