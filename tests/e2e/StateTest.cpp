/*
 * Checks the component state the hosted plug-in saves and how it loads back. The fixture first
 * moves every parameter off its default, so a value lost on the way shows. Tests read the saved
 * bytes as magic, XML length, XML text and JUCE's trailer. They restore those bytes into a freshly
 * loaded instance, with and without the trailer, and feed damaged documents back to see that no
 * parameter moves.
 */
#include "HostState.h"
#include "HostedLumetto.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <vector>

namespace e2e
{
namespace
{
// What JUCE's VST3 client appends to a plug-in that has its own bypass parameter: 8 zero bytes,
// the private data's size (0) as a 64-bit integer, then the magic.
juce::MemoryBlock expectedTrailer()
{
    // The block is zero-filled, so the padding and the size of 0 come out as 16 zero bytes; the
    // magic follows without a terminating zero, 31 bytes in all.
    juce::MemoryBlock trailer(16, true);
    trailer.append("JUCEPrivateData", 15);
    return trailer;
}

juce::MemoryBlock tail(const juce::MemoryBlock& data, size_t size)
{
    // Copies the last size bytes; size must not exceed data's size.
    return {static_cast<const char*>(data.getData()) + data.getSize() - size, size};
}

// Normalised values in getParameters order, so two instances line up index by index.
std::vector<float> valuesOf(host::HostedPlugin& plugin)
{
    std::vector<float> values;
    for (const auto* parameter : plugin.instance().getParameters())
        values.push_back(parameter->getValue());
    return values;
}

void expectSameValues(host::HostedPlugin& actual, host::HostedPlugin& expected)
{
    const auto actualValues = valuesOf(actual);
    const auto expectedValues = valuesOf(expected);
    ASSERT_EQ(actualValues.size(), expectedValues.size());
    for (size_t i = 0; i < actualValues.size(); ++i)
        EXPECT_NEAR(actualValues[i], expectedValues[i], 1e-6)
            << expected.instance().getParameters()[static_cast<int>(i)]->getName(64);
}

// Settings away from every default, so a lost value shows.
const std::vector<std::pair<const char*, const char*>> nonDefaultSettings{
    {"rate_dial", "2"},         {"timing", "Triplet"},  {"snap_rate", "1"},           {"attack_ms", "12.5"},
    {"release_ms", "80"},       {"length_pct", "40"},   {"depth_pct", "55"},          {"stereo_mode", "Pan"},
    {"stereo_phase", "90"},     {"build_enabled", "1"}, {"build_pct", "20"},          {"filter_type", "Peak"},
    {"harmonic_mode", "1"},     {"drive_pct", "70"},    {"drive_character", "Heavy"}, {"drive_link", "0"},
    {"output_db", "-7.5"},      {"bypass", "1"},        {"rate_mode", "Hz"},          {"rate_hz", "3.25"},
    {"run_while_stopped", "0"},
};

class LumettoHostState : public HostedLumetto
{
protected:
    void SetUp() override
    {
        HostedLumetto::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto& [id, value] : nonDefaultSettings)
            ASSERT_TRUE(plugin->setParameter(id, value)) << id;
        // An exact comparison with each default: a parameter missing from nonDefaultSettings, or
        // listed at its default, fails setup here.
        for (const auto* parameter : plugin->instance().getParameters())
            ASSERT_NE(parameter->getValue(), parameter->getDefaultValue()) << parameter->getName(64);
    }
};

TEST_F(LumettoHostState, IsTheStateDocumentFollowedByJucesEmptyPrivateDataTrailer)
{
    const auto component = plugin->getComponentState();
    const auto trailer = expectedTrailer();
    // The 8-byte header plus the trailer is the least a state with a document can hold.
    ASSERT_GT(component.getSize(), 8 + trailer.getSize());
    EXPECT_EQ(tail(component, trailer.getSize()), trailer);

    // The document fills everything before the trailer: header, XML text and its zero byte.
    EXPECT_EQ(std::memcmp(component.getData(), "VC2!", 4), 0);
    juce::uint32 xmlLength = 0;
    std::memcpy(&xmlLength, static_cast<const char*>(component.getData()) + 4, 4);
    // The length is stored little-endian and counts the XML text alone; a length of 1000 gives 8 +
    // 1000 + 1 + 31 = 1040 bytes.
    EXPECT_EQ(8 + juce::ByteOrder::swapIfBigEndian(xmlLength) + 1 + trailer.getSize(), component.getSize());

    // Only the document part is passed, so the XML reader never sees the trailer.
    const auto xml = juce::AudioProcessor::getXmlFromBinary(
        component.getData(), static_cast<int>(component.getSize() - trailer.getSize()));
    ASSERT_NE(xml, nullptr);
    EXPECT_TRUE(xml->hasTagName("LumettoState"));
    EXPECT_EQ(xml->getNumChildElements(), 21);
    const auto* attack = xml->getChildByAttribute("id", "attack_ms");
    ASSERT_NE(attack, nullptr);
    EXPECT_DOUBLE_EQ(attack->getDoubleAttribute("value"), 12.5);
}

TEST_F(LumettoHostState, RestoresEveryParameterInAFreshInstance)
{
    const auto saved = plugin->getHostState();
    const auto fresh = loadLumetto();
    ASSERT_NE(fresh, nullptr);

    fresh->setHostState(saved);

    expectSameValues(*fresh, *plugin);
}

TEST_F(LumettoHostState, ADocumentWithoutTheTrailerAlsoRestoresEveryParameter)
{
    // The state minus its trailer, fed through loadStateOrPreset rather than setHostState.
    const auto document = host::stripJuceTrailer(plugin->getComponentState());
    ASSERT_TRUE(document.has_value());
    const auto fresh = loadLumetto();
    ASSERT_NE(fresh, nullptr);

    fresh->loadStateOrPreset(*document);

    expectSameValues(*fresh, *plugin);
}

TEST_F(LumettoHostState, ADamagedStateChangesNothing)
{
    const auto document = *host::stripJuceTrailer(plugin->getComponentState());
    const auto bytes = static_cast<const char*>(document.getData());

    juce::MemoryBlock wrongMagic(document);
    wrongMagic[0] = 'X';
    // Each case breaks only the document: half its bytes, its first magic byte, the header alone,
    // or a header whose length of 5 covers "hello", which is no XML and has no zero byte after it.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> damaged{
        {"truncated", juce::MemoryBlock(bytes, document.getSize() / 2)},
        {"wrong magic", wrongMagic},
        {"header only", juce::MemoryBlock(bytes, 8)},
        {"not XML", juce::MemoryBlock("VC2!\x05\0\0\0hello", 13)},
    };

    const auto before = valuesOf(*plugin);
    for (const auto& [name, data] : damaged)
    {
        SCOPED_TRACE(name);
        // The valid trailer goes back on, so the damage sits inside an otherwise well-framed
        // state.
        auto withTrailer = data;
        withTrailer.append(expectedTrailer().getData(), expectedTrailer().getSize());

        plugin->setHostState(host::hostStateFor(withTrailer));

        // Compared exactly, so any parameter a rejected load touched fails.
        EXPECT_EQ(valuesOf(*plugin), before);
    }
}
} // namespace
} // namespace e2e
