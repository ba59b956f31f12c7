#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace host
{
// The id a VST3 host knows a parameter by: JUCE's VST3 client hashes the string identifier
// (h = 31 * h + c from 0, 32-bit wrap-around) and clears the top bit so no id is negative.
// JUCE's hosting side shows that number, in decimal, as the parameter's getParameterID().
constexpr std::uint32_t vst3ParameterId(std::string_view identifier)
{
    std::uint32_t hash = 0;
    for (const char c : identifier)
        hash = 31u * hash + static_cast<unsigned char>(c);
    return hash & 0x7fffffffu;
}

// JUCE's VST3 client appends a private-data trailer to the processor's own state: 8 zero
// bytes, the private data, its size as a little-endian 64-bit integer, then this magic.
inline constexpr std::string_view juceTrailerMagic = "JUCEPrivateData";

// The trailer of a processor with its own bypass parameter, whose private data is empty.
juce::MemoryBlock emptyJuceTrailer();

bool endsWithJuceTrailer(const juce::MemoryBlock& componentState);

// The processor's bytes without the trailer, or std::nullopt when there is no well-formed one.
std::optional<juce::MemoryBlock> stripJuceTrailer(const juce::MemoryBlock& componentState);

// JUCE's hosted VST3 instance saves its state as a binary-wrapped XML element
// "VST3PluginState" holding the component's (and the controller's) state in base64. These
// unwrap the component's bytes from it, and wrap component bytes into it.
std::optional<juce::MemoryBlock> componentStateOf(const juce::MemoryBlock& hostState);
juce::MemoryBlock hostStateFor(const juce::MemoryBlock& componentState);
} // namespace host
