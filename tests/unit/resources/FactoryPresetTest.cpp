/*
 * Checks the embedded factory presets byte for byte and as loaded state. Each file is found
 * through BinaryData's list of original filenames. Its wrapper must hold a four-byte tag, a
 * little-endian length, the XML and a closing zero. The XML's root attributes and PARAM children
 * must match the table in stored order, and copyXmlToBinary must rebuild exactly the same bytes.
 * Loading into a Processor must then set the stored values and give the parameters that later
 * schemas added their expected values. ExpectedPreset::storedTexts merges each preset's column
 * values with the values every preset shares, and both the XML check and the load check read from
 * it.
 */
#include "BinaryData.h"
#include "ParameterIds.h"
#include "Processor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// The order of each preset's values array. These are 14 of the 18 stored identifiers; bypass,
// output_db, snap_rate and timing come from storedTexts instead.
constexpr std::array<const char*, 14> presetColumns{
    "attack_ms",  "build_enabled", "build_pct",   "depth_pct",     "drive_character",
    "drive_link", "drive_pct",     "filter_type", "harmonic_mode", "length_pct",
    "rate_dial",  "release_ms",    "stereo_mode", "stereo_phase",
};

// The parameter tree's identifier order as it was at schema 8, before rate_mode, rate_hz and
// run_while_stopped existed.
constexpr std::array<const char*, 18> storedParameterOrder{
    "attack_ms",  "build_enabled", "build_pct",   "bypass",        "depth_pct",    "drive_character",
    "drive_link", "drive_pct",     "filter_type", "harmonic_mode", "length_pct",   "output_db",
    "rate_dial",  "release_ms",    "snap_rate",   "stereo_mode",   "stereo_phase", "timing",
};

// The table's values are indexed the same way as presetColumns, column for column.
struct ExpectedPreset
{
    const char* fileName;
    const char* lastActiveDepth;
    const char* snapRate;
    std::array<const char*, presetColumns.size()> values;

    // Every stored value text by identifier, the shared ones included.
    std::map<std::string, std::string> storedTexts() const
    {
        // bypass, timing and output_db are the same in every preset, and snap_rate comes from the
        // row. The table's column identifiers do not include these four, so the loop below adds
        // entries without overwriting any.
        std::map<std::string, std::string> texts{{"bypass", "0.0"},
                                                 {"timing", "0.0"},
                                                 {"output_db", "3.576278686523438e-7"},
                                                 {"snap_rate", snapRate}};
        for (size_t column = 0; column < presetColumns.size(); ++column)
            texts[presetColumns[column]] = values[column];
        return texts;
    }
};

// clang-format off
const std::array<ExpectedPreset, 10> expectedPresets {{
    // file name, lastActiveDepth, snap_rate, then the values in presetColumns order
    { "Frantic Pulse.lumetto",      "100.0",             "0.0", { "5.0",               "1.0", "22.00303649902344", "100.0",             "0.0", "1.0", "100.0",             "0.0", "0.0", "65.0",              "6.0", "50.43877029418945", "0.0", "4.962218284606934" } },
    { "Get To Da Choppa.lumetto",   "100.0",             "0.0", { "0.5",               "0.0", "0.0",               "100.0",             "0.0", "0.0", "0.0",               "0.0", "0.0", "29.98730278015137", "7.0", "0.5",               "0.0", "0.0" } },
    { "Heated Bar Accents.lumetto", "100.0",             "1.0", { "5.0",               "1.0", "75.04557037353516", "100.0",             "1.0", "1.0", "100.0",             "0.0", "0.0", "65.0",              "2.0", "50.43877029418945", "0.0", "4.962218284606934" } },
    { "Heavy Quarters.lumetto",     "100.0",             "0.0", { "10.08907318115234", "1.0", "100.0",             "100.0",             "1.0", "0.0", "50.01519393920898", "1.0", "0.0", "50.16037368774414", "4.0", "125.8736267089844", "0.0", "0.0" } },
    { "Just Distortion.lumetto",    "100.0",             "0.0", { "5.0",               "1.0", "74.96961975097656", "0.0",               "2.0", "0.0", "100.0",             "0.0", "0.0", "65.0",              "5.0", "40.0",              "0.0", "0.0" } },
    { "Mini Riser.lumetto",         "100.0",             "0.0", { "5.0",               "1.0", "0.0",               "100.0",             "1.0", "1.0", "100.0",             "2.0", "1.0", "65.0",              "5.0", "40.0",              "0.0", "0.0" } },
    { "Pan Pulse.lumetto",          "100.0",             "0.0", { "5.0",               "0.0", "0.0",               "100.0",             "2.0", "1.0", "35.0",              "0.0", "0.0", "65.0",              "5.0", "40.0",              "1.0", "180.0" } },
    { "Utter Annihilation.lumetto", "100.0",             "0.0", { "0.5",               "1.0", "100.0",             "100.0",             "2.0", "1.0", "100.0",             "0.0", "0.0", "51.7869987487793",  "5.0", "0.5",               "1.0", "90.44377899169922" } },
    { "Warm Tremolo.lumetto",       "55.95485687255859", "0.0", { "0.5",               "1.0", "74.96527862548828", "55.95485687255859", "0.0", "0.0", "35.03689193725586", "0.0", "0.0", "46.56900787353516", "6.0", "0.5",               "0.0", "0.0" } },
    { "Wide Movement.lumetto",      "36.63158798217773", "0.0", { "186.0238494873047", "1.0", "74.91536712646484", "36.63158798217773", "0.0", "1.0", "29.79751205444336", "0.0", "0.0", "67.138427734375",   "4.0", "41.5859489440918",  "1.0", "139.2318267822266" } },
}};
// clang-format on

struct ResourceBytes
{
    const char* data = nullptr;
    int size = 0;
};

// Found the way the preset menu finds it: the file name's index gives the resource name.
ResourceBytes presetBytes(std::string_view fileName)
{
    // A linear scan that takes the first matching filename. When nothing matches, the empty result
    // lets SetUp report the file as not embedded.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (fileName == BinaryData::originalFilenames[i])
        {
            ResourceBytes bytes;
            // namedResourceList and originalFilenames share an index, so the matching position
            // gives the resource name.
            bytes.data = BinaryData::getNamedResource(BinaryData::namedResourceList[i], bytes.size);
            return bytes;
        }
    return {};
}

// Keeps the letters and digits before the first dot, so "Get To Da Choppa.lumetto" becomes
// "GetToDaChoppa". With no dot, find returns npos and the whole name is used.
std::string testNameFor(std::string_view fileName)
{
    std::string name;
    for (const char c : fileName.substr(0, fileName.find('.')))
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            name += c;
    return name;
}

class FactoryPreset : public testing::TestWithParam<ExpectedPreset>
{
protected:
    void SetUp() override
    {
        bytes = presetBytes(GetParam().fileName);
        // A fatal failure in SetUp skips the test body, so the tests never read a null bytes.data.
        ASSERT_NE(bytes.data, nullptr) << GetParam().fileName << " is not embedded";
    }

    // The length sits in bytes 4 to 7, little-endian, right after the four-byte tag.
    juce::uint32 storedLength() const { return juce::ByteOrder::littleEndianInt(bytes.data + 4); }

    juce::String xmlText() const
    {
        // The XML starts at offset 8 and runs for exactly the stored length, so the closing zero
        // is left out.
        return juce::String::fromUTF8(bytes.data + 8, static_cast<int>(storedLength()));
    }

    ResourceBytes bytes;
};

TEST_P(FactoryPreset, IsWrappedWithItsLengthAndAClosingZero)
{
    // More than 9 bytes means there is at least one byte of XML beyond the 8-byte header and the
    // closing zero.
    ASSERT_GT(bytes.size, 9);
    EXPECT_EQ(std::string(bytes.data, 4), "VC2!");
    // The total is the 8-byte header, plus the stored length, plus one zero; a length of 1000
    // gives 1009 bytes.
    EXPECT_EQ(static_cast<juce::int64>(bytes.size), 8 + static_cast<juce::int64>(storedLength()) + 1);
    EXPECT_EQ(bytes.data[bytes.size - 1], 0);
    // Index bytes.size lies past the counted bytes and reads the extra terminator byte that the
    // resource data carries.
    EXPECT_EQ(bytes.data[bytes.size], 0) << "the resource's own terminator";
}

TEST_P(FactoryPreset, IsTheSchemaEightDocumentInJucesSingleLineForm)
{
    const auto& expected = GetParam();
    const auto text = xmlText();
    // No carriage returns, line feeds or tabs may appear, so the whole document sits on one line.
    EXPECT_FALSE(text.containsAnyOf("\r\n\t"));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LumettoState "));

    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    ASSERT_TRUE(xml->hasTagName("LumettoState"));

    const std::array<std::pair<const char*, const char*>, 6> rootAttributes{{
        {"lastActiveDepth", expected.lastActiveDepth},
        {"schemaVersion", "8"},
        {"unifiedRate", "1"},
        {"soundRevision", "1"},
        {"driveModel", "1"},
        {"editorWidth", "960"},
    }};
    // The count is checked first; names and values are then compared by position, so attribute
    // order matters too.
    ASSERT_EQ(xml->getNumAttributes(), static_cast<int>(rootAttributes.size()));
    for (size_t i = 0; i < rootAttributes.size(); ++i)
    {
        EXPECT_EQ(xml->getAttributeName(static_cast<int>(i)), rootAttributes[i].first);
        EXPECT_EQ(xml->getAttributeValue(static_cast<int>(i)), rootAttributes[i].second);
    }

    const auto storedTexts = expected.storedTexts();
    // Exactly 18 PARAM children are expected, in storedParameterOrder and not sorted by the map.
    ASSERT_EQ(xml->getNumChildElements(), static_cast<int>(storedParameterOrder.size()));
    for (size_t i = 0; i < storedParameterOrder.size(); ++i)
    {
        const auto* parameter = xml->getChildElement(static_cast<int>(i));
        const std::string id = storedParameterOrder[i];
        SCOPED_TRACE(id);
        ASSERT_TRUE(parameter->hasTagName("PARAM"));
        ASSERT_EQ(parameter->getNumAttributes(), 2);
        EXPECT_EQ(parameter->getAttributeName(0), "id");
        EXPECT_EQ(parameter->getAttributeValue(0), juce::String(id));
        EXPECT_EQ(parameter->getAttributeName(1), "value");
        // Values are compared as exact text, not as numbers, because the rewrite below must match
        // byte for byte.
        EXPECT_EQ(parameter->getAttributeValue(1), juce::String(storedTexts.at(id)));
    }

    // The plug-in's own writer, given the same document, must produce exactly these bytes.
    juce::MemoryBlock rewritten;
    // Equality covers the tag, the length, every XML byte and the closing zero at once.
    juce::AudioProcessor::copyXmlToBinary(*xml, rewritten);
    EXPECT_EQ(rewritten, juce::MemoryBlock(bytes.data, static_cast<size_t>(bytes.size)));
}

TEST_P(FactoryPreset, LoadsAsAPresetWithTheValuesLaterSchemasAdded)
{
    Processor processor;
    // Converts a plain value to its normalised form through the parameter's own range before
    // setting it.
    const auto setPlain = [&processor](const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter(id);
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    };
    const auto plain = [&processor](const char* id)
    { return processor.parameters.getRawParameterValue(id)->load(); };

    // Everything the preset must set starts elsewhere, and what it must leave alone is not at
    // its default, so that neither result can come about by accident.
    setPlain(ParameterIds::bypass, 1.0f);
    setPlain(ParameterIds::rateMode, 1.0f);
    setPlain(ParameterIds::rateHz, 13.0f);
    setPlain(ParameterIds::runWhileStopped, 1.0f);
    setPlain(ParameterIds::timing, 2.0f);
    setPlain(ParameterIds::outputDb, -12.0f);
    processor.editorWidth = 1234;
    processor.independentPan = true;
    processor.soundRevision = false;
    processor.driveModel = false;
    processor.lastActiveDepth = 42.0f;

    ASSERT_TRUE(processor.loadState(bytes.data, bytes.size, true));

    struct Expected
    {
        std::string id;
        float value;
    };
    // bypass is expected to stay at 1 even though the file stores 0.0. rate_mode, rate_hz and
    // run_while_stopped, absent from schema 8 files, are expected to take 0, 2 and 0.
    std::vector<Expected> expectedValues{{ParameterIds::bypass, 1.0f},
                                         {ParameterIds::rateMode, 0.0f},
                                         {ParameterIds::rateHz, 2.0f},
                                         {ParameterIds::runWhileStopped, 0.0f}};
    // Every other stored text is parsed into its expected plain value; bypass is skipped because
    // it was already listed with its kept value.
    for (const auto& [id, text] : GetParam().storedTexts())
        if (id != ParameterIds::bypass)
            expectedValues.push_back({id, static_cast<float>(std::strtod(text.c_str(), nullptr))});

    for (const auto& [id, value] : expectedValues)
        EXPECT_NEAR(plain(id.c_str()), value, 1.0e-4f * std::max(1.0f, std::abs(value))) << id;

    // Loading sets independentPan, soundRevision and driveModel, but editorWidth keeps 1234 rather
    // than taking the file's 960.
    EXPECT_FALSE(processor.independentPan.load());
    EXPECT_TRUE(processor.soundRevision.load());
    EXPECT_TRUE(processor.driveModel.load());
    EXPECT_EQ(processor.editorWidth.load(), 1234);
    EXPECT_NEAR(processor.lastActiveDepth.load(), std::strtod(GetParam().lastActiveDepth, nullptr), 1.0e-4);
}

INSTANTIATE_TEST_SUITE_P(Resources, FactoryPreset, testing::ValuesIn(expectedPresets),
                         [](const testing::TestParamInfo<ExpectedPreset>& testInfo)
                         { return testNameFor(testInfo.param.fileName); });

// Vector equality also checks order, so the .lumetto files in BinaryData's list must come in the
// same order as the table.
TEST(FactoryPresets, AreExactlyTheTenLumettoFilesOfTheTable)
{
    std::vector<std::string> embedded;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (juce::String(BinaryData::originalFilenames[i]).endsWith(".lumetto"))
            embedded.emplace_back(BinaryData::originalFilenames[i]);

    std::vector<std::string> expected;
    for (const auto& preset : expectedPresets)
        expected.emplace_back(preset.fileName);
    EXPECT_EQ(embedded, expected);
}
} // namespace
