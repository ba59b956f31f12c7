#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

// Writes state documents by hand, attribute by attribute, so tests control every byte that an
// older version or a damaged file could have produced.
struct StateDocumentBuilder
{
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    std::string rootName = "LumettoState";
    Pairs rootAttributes;
    Pairs params; // identifier, value text

    // A valid document as a build of the given schema would have written it.
    static StateDocumentBuilder forSchema(int schema);

    StateDocumentBuilder& setAttribute(const std::string& name, const std::string& value);
    StateDocumentBuilder& removeAttribute(const std::string& name);
    StateDocumentBuilder& setParam(const std::string& id, const std::string& value);
    StateDocumentBuilder& removeParam(const std::string& id);

    std::string xmlText() const;
    juce::MemoryBlock wrapped() const; // "VC2!", length, text, zero byte
};

juce::MemoryBlock wrapXmlText(const std::string& text);
