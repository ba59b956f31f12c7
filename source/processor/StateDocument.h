#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

// The XML state document shared by host state and ".lumetto" preset files.
namespace StateDocument
{
inline constexpr int currentSchema = 10;
inline constexpr const char* rootType = "LumettoState";

// Parses the binary-wrapped XML into a value tree; nothing when the data is not a document.
std::optional<juce::ValueTree> unwrap(const void* data, int sizeInBytes);

// The schema number 1..currentSchema, matched as exact text; 0 for anything else.
int schemaOf(const juce::ValueTree& document);

// strtod over the whole text: no trailing characters, finite. Leading white space is
// accepted because strtod skips it.
std::optional<double> parseWholeNumber(const juce::String& text);
} // namespace StateDocument
