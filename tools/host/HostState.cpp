/*
 * Reads and writes the two byte layouts the offline host handles: the trailer JUCE's VST3 client
 * appends to a processor's state, and the XML wrapper in which JUCE's hosted VST3 instance saves
 * its state. stripJuceTrailer reads the trailer backwards from the magic to find where the
 * processor's own bytes end. endsWithJuceTrailer is just that check. componentStateOf and
 * hostStateFor unwrap component bytes from the host wrapper and wrap them into it.
 */
#include "HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>

namespace host
{
namespace
{
constexpr size_t sizeFieldBytes = sizeof(juce::uint64);
constexpr const char* hostStateTag = "VST3PluginState";
constexpr const char* componentTag = "IComponent";

bool endsWithMagic(const juce::MemoryBlock& data)
{
    // A block shorter than the magic is refused before the tail pointer could start before the
    // data.
    if (data.getSize() < juceTrailerMagic.size())
        return false;
    const auto* tail = static_cast<const char*>(data.getData()) + data.getSize() - juceTrailerMagic.size();
    return std::memcmp(tail, juceTrailerMagic.data(), juceTrailerMagic.size()) == 0;
}
} // namespace

juce::MemoryBlock emptyJuceTrailer()
{
    juce::MemoryOutputStream out;
    out.writeInt64(0);
    // The zero marker and a zero private-data size; with the 15-byte magic the trailer is 31
    // bytes.
    out.writeInt64(0);
    out.write(juceTrailerMagic.data(), juceTrailerMagic.size());
    return out.getMemoryBlock();
}

std::optional<juce::MemoryBlock> stripJuceTrailer(const juce::MemoryBlock& componentState)
{
    // For a 100-byte state with 4 bytes of private data, fixedBytes is 8 + 8 + 15 = 31, the size
    // is read at 100 - 15 - 8 = 77, and the document is 100 - 31 - 4 = 65 bytes.
    const auto fixedBytes = 2 * sizeFieldBytes + juceTrailerMagic.size();
    if (componentState.getSize() < fixedBytes || !endsWithMagic(componentState))
        return std::nullopt;

    const auto sizeOffset = componentState.getSize() - juceTrailerMagic.size() - sizeFieldBytes;
    juce::uint64 privateDataSize = 0;
    std::memcpy(&privateDataSize, static_cast<const char*>(componentState.getData()) + sizeOffset,
                sizeFieldBytes);
    // The size is stored little-endian, so it is swapped only on big-endian machines.
    privateDataSize = juce::ByteOrder::swapIfBigEndian(privateDataSize);

    // A size larger than what lies before the fixed fields cannot be a real trailer; refusing it
    // keeps documentSize from wrapping around.
    if (privateDataSize > componentState.getSize() - fixedBytes)
        return std::nullopt;

    const auto documentSize = componentState.getSize() - fixedBytes - static_cast<size_t>(privateDataSize);
    return juce::MemoryBlock(componentState.getData(), documentSize);
}

bool endsWithJuceTrailer(const juce::MemoryBlock& componentState)
{
    return stripJuceTrailer(componentState).has_value();
}

std::optional<juce::MemoryBlock> componentStateOf(const juce::MemoryBlock& hostState)
{
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary(hostState.getData(), static_cast<int>(hostState.getSize()));
    // Bytes that are not JUCE's binary-wrapped XML, or whose root has another tag, are not a host
    // state.
    if (xml == nullptr || !xml->hasTagName(hostStateTag))
        return std::nullopt;

    const auto* component = xml->getChildByName(componentTag);
    if (component == nullptr)
        return std::nullopt;

    juce::MemoryBlock bytes;
    if (!bytes.fromBase64Encoding(component->getAllSubText()))
        return std::nullopt;
    return bytes;
}

juce::MemoryBlock hostStateFor(const juce::MemoryBlock& componentState)
{
    juce::XmlElement state(hostStateTag);
    // Only the component child is written; no controller state goes in.
    state.createNewChildElement(componentTag)->addTextElement(componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary(state, hostState);
    return hostState;
}
} // namespace host
