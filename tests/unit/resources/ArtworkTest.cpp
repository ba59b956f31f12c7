/*
 * Checks the embedded artwork and the manual against fixed expectations. Each PNG in a table of
 * names, sizes and colour formats is checked twice: once by reading its header bytes directly, and
 * once by decoding it with JUCE. SetUp looks each resource up by name before every test. Each SVG
 * is parsed into a drawable, whose view box and drawn content are then checked. The machined dial
 * must contain the face clip rectangle, and the manual PDF must start with its version header and
 * end with its end-of-file marker.
 */
#include "BinaryData.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
// Reads four bytes most significant first, the order in which a PNG stores IHDR width and height;
// for example, 00 00 04 00 gives 1024.
int bigEndian32(const unsigned char* bytes)
{
    return (bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

enum class PixelFormat
{
    rgb,
    rgba
};

struct ExpectedImage
{
    const char* resourceName;
    int width;
    int height;
    PixelFormat format;
};

class EmbeddedImage : public testing::TestWithParam<ExpectedImage>
{
protected:
    // Reading the bytes as unsigned keeps values above 127 from turning negative in comparisons
    // and shifts.
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(data); }

    // getNamedResource writes the size and returns nullptr for an unknown name, which each test
    // then asserts against.
    void SetUp() override { data = BinaryData::getNamedResource(GetParam().resourceName, size); }

    const char* data = nullptr;
    int size = 0;
};

// The PNG header itself, read before any decoder gets a say: 8 bits per channel, and colour
// type 2 (RGB) or 6 (RGB with alpha).
TEST_P(EmbeddedImage, IsAnEightBitPngOfItsSizeAndColourType)
{
    constexpr unsigned char pngSignature[]{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 29 covers the 8-byte signature, the 4-byte chunk length, the 4-byte chunk type and the 13
    // bytes of IHDR data. That range holds every offset read below: 16, 20, 24 and 25.
    constexpr int headerEnd = 29;
    ASSERT_NE(data, nullptr);
    ASSERT_GE(size, headerEnd);
    ASSERT_TRUE(std::equal(std::begin(pngSignature), std::end(pngSignature), bytes()));
    // Bytes 12 to 15 hold the first chunk's type, and a PNG must begin with IHDR.
    ASSERT_EQ(std::string(data + 12, 4), "IHDR");

    const auto& expected = GetParam();
    EXPECT_EQ(bigEndian32(bytes() + 16), expected.width);
    EXPECT_EQ(bigEndian32(bytes() + 20), expected.height);
    EXPECT_EQ(bytes()[24], 8) << "bit depth";
    EXPECT_EQ(bytes()[25], expected.format == PixelFormat::rgba ? 6 : 2) << "colour type";
}

TEST_P(EmbeddedImage, DecodesWithJuceToItsSizeAndFormat)
{
    ASSERT_NE(data, nullptr);
    // loadFrom picks a decoder from the data itself and returns an invalid image if none accepts
    // it.
    const auto image = juce::ImageFileFormat::loadFrom(data, static_cast<size_t>(size));
    ASSERT_TRUE(image.isValid());

    const auto& expected = GetParam();
    EXPECT_EQ(image.getWidth(), expected.width);
    EXPECT_EQ(image.getHeight(), expected.height);
    // JUCE is expected to decode a PNG with alpha as ARGB and one without as RGB.
    EXPECT_EQ(image.getFormat(), expected.format == PixelFormat::rgba ? juce::Image::ARGB : juce::Image::RGB);
}

INSTANTIATE_TEST_SUITE_P(
    Artwork, EmbeddedImage,
    testing::Values(ExpectedImage{"referencetitaniumdial_png", 1024, 1024, PixelFormat::rgba},
                    ExpectedImage{"approvedratematerial_png", 271, 271, PixelFormat::rgba},
                    ExpectedImage{"approvedattackmaterial_png", 135, 135, PixelFormat::rgba},
                    ExpectedImage{"approvedreleasematerial_png", 135, 135, PixelFormat::rgba},
                    ExpectedImage{"approvedlengthmaterial_png", 135, 135, PixelFormat::rgba},
                    ExpectedImage{"approveddepthmaterial_png", 135, 135, PixelFormat::rgba},
                    ExpectedImage{"approvedbuildmaterial_png", 137, 137, PixelFormat::rgba},
                    ExpectedImage{"approveddrivematerial_png", 137, 137, PixelFormat::rgba},
                    ExpectedImage{"approvedoutputmaterial_png", 129, 129, PixelFormat::rgba},
                    ExpectedImage{"approveddisplaybezel_png", 1495, 312, PixelFormat::rgba},
                    ExpectedImage{"approvedchassisgrain_png", 32, 32, PixelFormat::rgba},
                    ExpectedImage{"premiumchassisbackplatev1_png", 1585, 992, PixelFormat::rgb},
                    ExpectedImage{"premiummachineddialv1_png", 1254, 1254, PixelFormat::rgba}),
    [](const testing::TestParamInfo<ExpectedImage>& testInfo)
    { return std::string(testInfo.param.resourceName); });

TEST(Artwork, MachinedDialLeavesRoomForTheFaceClip)
{
    // The knob lookup cuts the dial face out of this image at x 45, y 22, 1160 x 1160.
    const auto dial =
        juce::ImageFileFormat::loadFrom(BinaryData::premiummachineddialv1_png,
                                        static_cast<size_t>(BinaryData::premiummachineddialv1_pngSize));
    // The clip ends at x 1205 and y 1182, inside the 1254 x 1254 image with 49 and 72 pixels to
    // spare.
    const juce::Rectangle<int> faceClip{45, 22, 1160, 1160};
    ASSERT_TRUE(dial.isValid());
    EXPECT_TRUE(dial.getBounds().contains(faceClip));
    // The clipped image must keep the full 1160 x 1160, so the clip is not cut short at an edge.
    EXPECT_EQ(dial.getClippedImage(faceClip).getBounds(), faceClip.withZeroOrigin());
}

struct ExpectedDrawing
{
    const char* resourceName;
    juce::Rectangle<float> viewBox;
};

class EmbeddedDrawing : public testing::TestWithParam<ExpectedDrawing>
{
};

TEST_P(EmbeddedDrawing, ParsesIntoADrawableWithItsViewBox)
{
    const auto& expected = GetParam();
    int size = 0;
    const char* data = BinaryData::getNamedResource(expected.resourceName, size);
    ASSERT_NE(data, nullptr);

    // createFromImageData returns null when the data does not parse.
    const auto drawable = juce::Drawable::createFromImageData(data, static_cast<size_t>(size));
    ASSERT_NE(drawable, nullptr);
    const auto* composite = dynamic_cast<const juce::DrawableComposite*>(drawable.get());
    ASSERT_NE(composite, nullptr) << "an SVG document parses into a composite";
    // The content area is expected to equal the view box given in the table.
    EXPECT_EQ(composite->getContentArea(), expected.viewBox);

    // Something must be drawn, and some of it inside the view box, or the editor shows a blank.
    EXPECT_GT(composite->getNumChildComponents(), 0);
    EXPECT_TRUE(composite->getDrawableBounds().intersects(expected.viewBox));
}

INSTANTIATE_TEST_SUITE_P(
    Artwork, EmbeddedDrawing,
    testing::Values(ExpectedDrawing{"tessivarwordmarkwhite_svg", {0.0f, 0.0f, 2192.0f, 478.0f}},
                    ExpectedDrawing{"lumettocoollight_svg", {-6.0f, -6.0f, 424.0f, 43.0f}},
                    ExpectedDrawing{"randomizedie_svg", {0.0f, 0.0f, 100.0f, 112.0f}}),
    [](const testing::TestParamInfo<ExpectedDrawing>& testInfo)
    { return std::string(testInfo.param.resourceName); });

TEST(Manual, IsACompletePdfOneFourDocument)
{
    const std::string manual(BinaryData::LumettoManual_pdf,
                             static_cast<size_t>(BinaryData::LumettoManual_pdfSize));
    EXPECT_EQ(manual.substr(0, 8), "%PDF-1.4");
    // A PDF ends with its end-of-file marker (a line end may follow); anything cut short lacks it.
    const auto tail = manual.substr(manual.size() - std::min<size_t>(manual.size(), 16));
    EXPECT_NE(tail.find("%%EOF"), std::string::npos);
}
} // namespace
