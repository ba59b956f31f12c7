#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// Documents the loader must refuse, for its tests and for the fuzzer's seed corpus.
namespace StateDocumentCases
{
struct Case
{
    const char* description;
    juce::MemoryBlock document;
};

// Damaged and invalid documents of every kind the loader checks for.
std::vector<Case> refusedDocuments();

// Each of these would exhaust the stack of JUCE's recursive XML reader (when `depth` elements
// deep), keep it looping for ever or make it read past the end of the text, if it were parsed
// at all.
std::vector<Case> hostileDocuments(int depth);

// `piece` written `times` times in a row.
std::string repeated(const std::string& piece, int times);
} // namespace StateDocumentCases
