/*
 * Checks the table of embedded resources against the source folder: how many files it holds and in
 * what order, the identifier each file name turns into, that looking up each identifier returns
 * that file's bytes followed by a zero, that no two identifiers share data, that unknown or
 * near-miss names give null and size zero, and that both fonts are TrueType and load.
 * resourceNameFor rebuilds the naming rule so the table's identifiers can be checked against it.
 * sourceFileFor finds each file under LUMETTO_RESOURCE_FOLDER so the embedded bytes can be
 * compared with the ones on disk.
 */
#include "BinaryData.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>

namespace
{
// The embedded files in table order. The preset menu lists the ".lumetto" entries in this order.
constexpr std::array<std::string_view, 29> expectedFileNames{
    "Frantic Pulse.lumetto",
    "Get To Da Choppa.lumetto",
    "Heated Bar Accents.lumetto",
    "Heavy Quarters.lumetto",
    "Just Distortion.lumetto",
    "Mini Riser.lumetto",
    "Pan Pulse.lumetto",
    "Utter Annihilation.lumetto",
    "Warm Tremolo.lumetto",
    "Wide Movement.lumetto",
    "tessivar-wordmark-white.svg",
    "lumetto-cool-light.svg",
    "reference-titanium-dial.png",
    "approved-rate-material.png",
    "approved-attack-material.png",
    "approved-release-material.png",
    "approved-length-material.png",
    "approved-depth-material.png",
    "approved-build-material.png",
    "approved-drive-material.png",
    "approved-output-material.png",
    "approved-display-bezel.png",
    "approved-chassis-grain.png",
    "premium-chassis-backplate-v1.png",
    "premium-machined-dial-v1.png",
    "Figtree-Regular.ttf",
    "Manrope-Medium.ttf",
    "randomize-die.svg",
    "LumettoManual.pdf",
};

// Spaces and full stops become underscores, hyphens go, letters, digits and underscores stay.
std::string resourceNameFor(std::string_view fileName)
{
    std::string name;
    for (const char c : fileName)
    {
        // Traced on "Frantic Pulse.lumetto": the space and the full stop each become '_', giving
        // "Frantic_Pulse_lumetto"; a hyphen, as in "Figtree-Regular", matches neither branch and
        // is dropped.
        if (c == ' ' || c == '.')
            name += '_';
        else if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_')
            name += c;
    }
    return name;
}

// The source folder of each kind of file, by extension.
juce::File sourceFileFor(std::string_view fileName)
{
    const juce::String name(fileName.data(), fileName.size());
    const juce::File resources(LUMETTO_RESOURCE_FOLDER);
    if (name.endsWith(".lumetto"))
        return resources.getChildFile("presets").getChildFile(name);
    if (name.endsWith(".ttf"))
        return resources.getChildFile("fonts").getChildFile(name);
    if (name.endsWith(".png"))
        return resources.getChildFile("images").getChildFile(name);
    if (name.endsWith(".svg"))
        return resources.getChildFile("drawings").getChildFile(name);
    // Any extension not matched above, here only the PDF, is looked for in the manual folder.
    return resources.getChildFile("manual").getChildFile(name);
}

// Fixes resourceNameFor to known outputs, so the later comparison of the table with it cannot pass
// against a wrong rule.
TEST(ResourceNameRule, MatchesTheExamplesGivenForFontsAndPresets)
{
    EXPECT_EQ(resourceNameFor("Figtree-Regular.ttf"), "FigtreeRegular_ttf");
    EXPECT_EQ(resourceNameFor("Frantic Pulse.lumetto"), "Frantic_Pulse_lumetto");
    EXPECT_EQ(resourceNameFor("premium-chassis-backplate-v1.png"), "premiumchassisbackplatev1_png");
}

TEST(ResourceTable, ListsTheTwentyNineFilesInOrder)
{
    // ASSERT rather than EXPECT, because with a shorter table the loop below would index
    // originalFilenames past its end.
    ASSERT_EQ(BinaryData::namedResourceListSize, static_cast<int>(expectedFileNames.size()));
    for (size_t i = 0; i < expectedFileNames.size(); ++i)
        EXPECT_EQ(std::string_view(BinaryData::originalFilenames[i]), expectedFileNames[i]) << "index " << i;
}

TEST(ResourceTable, NamesEachResourceAfterItsFile)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        EXPECT_EQ(std::string(BinaryData::namedResourceList[i]),
                  resourceNameFor(BinaryData::originalFilenames[i]))
            << "index " << i;
}

TEST(ResourceTable, EveryNameFindsTheBytesOfItsFileFollowedByAZero)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE(BinaryData::originalFilenames[i]);
        // Starts at -1 so that a lookup which never writes the size fails ASSERT_GT.
        int size = -1;
        const char* data = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        ASSERT_NE(data, nullptr);
        ASSERT_GT(size, 0);
        // Reads one element past the file's bytes, so the table must store a terminating zero
        // right after each resource.
        EXPECT_EQ(data[size], 0) << "text resources are read as zero-terminated strings";

        juce::MemoryBlock onDisk;
        ASSERT_TRUE(sourceFileFor(BinaryData::originalFilenames[i]).loadFileAsData(onDisk));
        // Byte-for-byte comparison with the file that sourceFileFor locates by extension.
        EXPECT_EQ(juce::MemoryBlock(data, static_cast<size_t>(size)), onDisk);
    }
}

TEST(ResourceTable, EveryNameFindsADifferentResource)
{
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        for (int j = i + 1; j < BinaryData::namedResourceListSize; ++j)
        {
            int sizeI = 0;
            int sizeJ = 0;
            // Compares the returned addresses, each pair once: 29 files give 406 pairs.
            EXPECT_NE(BinaryData::getNamedResource(BinaryData::namedResourceList[i], sizeI),
                      BinaryData::getNamedResource(BinaryData::namedResourceList[j], sizeJ))
                << BinaryData::namedResourceList[i] << " and " << BinaryData::namedResourceList[j];
        }
}

struct UnknownName
{
    const char* description;
    const char* name;
};

class LookupOfUnknownName : public testing::TestWithParam<UnknownName>
{
};

TEST_P(LookupOfUnknownName, GivesNullAndSizeZero)
{
    // Starts non-zero so the test shows that a failed lookup writes 0 rather than leaving the
    // value alone.
    int size = 12345;
    EXPECT_EQ(BinaryData::getNamedResource(GetParam().name, size), nullptr);
    EXPECT_EQ(size, 0);
}

// Each case must miss, so lookup is exact and case-sensitive, raw file names are not accepted, and
// the name of a size constant is not taken for a resource; the lambda turns each description into
// the test's name.
INSTANTIATE_TEST_SUITE_P(ResourceTable, LookupOfUnknownName,
                         testing::Values(UnknownName{"null", nullptr}, UnknownName{"empty", ""},
                                         UnknownName{"lowerCase", "figtreeregular_ttf"},
                                         UnknownName{"upperCase", "FIGTREEREGULAR_TTF"},
                                         UnknownName{"fontFileName", "Figtree-Regular.ttf"},
                                         UnknownName{"presetFileName", "Frantic Pulse.lumetto"},
                                         UnknownName{"presetNameWithoutExtension", "Frantic_Pulse"},
                                         UnknownName{"trailingSpace", "FigtreeRegular_ttf "},
                                         UnknownName{"sizeVariableName", "FigtreeRegular_ttfSize"}),
                         [](const testing::TestParamInfo<UnknownName>& testInfo)
                         { return std::string(testInfo.param.description); });

TEST(EmbeddedFonts, AreTrueTypeOutlines)
{
    // 00 01 00 00 marks TrueType glyphs; "OTTO" would be CFF, which the font loader treats differently.
    const std::array<unsigned char, 4> trueType{0x00, 0x01, 0x00, 0x00};
    const auto beginsWithTrueType = [&trueType](const char* data, int size)
    {
        // Requires more data than the four-byte tag before std::equal reads it.
        return size > 4 &&
               std::equal(trueType.begin(), trueType.end(), reinterpret_cast<const unsigned char*>(data));
    };
    EXPECT_TRUE(beginsWithTrueType(BinaryData::FigtreeRegular_ttf, BinaryData::FigtreeRegular_ttfSize));
    EXPECT_TRUE(beginsWithTrueType(BinaryData::ManropeMedium_ttf, BinaryData::ManropeMedium_ttfSize));
}

TEST(EmbeddedFonts, LoadAsTheirTypefaces)
{
    const auto figtree = juce::Typeface::createSystemTypefaceFor(
        BinaryData::FigtreeRegular_ttf, static_cast<size_t>(BinaryData::FigtreeRegular_ttfSize));
    const auto manrope = juce::Typeface::createSystemTypefaceFor(
        BinaryData::ManropeMedium_ttf, static_cast<size_t>(BinaryData::ManropeMedium_ttfSize));
    ASSERT_NE(figtree, nullptr);
    ASSERT_NE(manrope, nullptr);
    // getName gives the typeface name the loader read from the font data, which is checked here.
    EXPECT_EQ(figtree->getName(), "Figtree");
    EXPECT_EQ(manrope->getName(), "Manrope");
}
} // namespace
