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

// Hands a file or folder to the desktop's default application: on Linux through xdg-open,
// without a shell in between; elsewhere through JUCE, which shows a folder in the system's file
// browser. False when it could not be started. Whether the application then manages to open
// the file is not known here: finding out would mean waiting for it.
bool openWithDefaultApplication(const juce::File& file);

// What openEmbeddedManual says when it fails.
inline constexpr const char* manualWarningTitle = "Manual could not open";
inline constexpr const char* manualWarningMessage =
    "The bundled PDF could not be opened. Check that a PDF reader is installed and that your user "
    "documents folder is writable.";

using ManualWarning = std::function<void(const juce::String& title, const juce::String& message)>;

// Writes the copy when needed and opens it; any failure shows one warning box.
void openEmbeddedManual();
// The same, with the warning shown by `warn` instead of a box.
void openEmbeddedManual(const ManualWarning& warn);
} // namespace ui
