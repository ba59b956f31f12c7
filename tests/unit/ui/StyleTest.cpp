/*
 * Checks ui::Style's fonts, palette, inset-well geometry and popup item sizing. The Style receives
 * typeface data as byte spans taken from the embedded BinaryData arrays, and an empty span stands
 * for a font that is missing. The font tests compare the family each font resolves to with either
 * an embedded name or whatever JUCE gives by default. The other tests compare exact colours, layer
 * rectangles and measured item sizes against values listed in tables.
 */
#include "Style.h"
#include "BinaryData.h"

#include <gtest/gtest.h>

#include <span>

namespace
{
// Views the embedded char array as bytes without copying; the int size is converted to size_t.
std::span<const std::byte> bytesOf(const char* data, int size)
{
    return {reinterpret_cast<const std::byte*>(data), static_cast<size_t>(size)};
}

const auto manrope = bytesOf(BinaryData::ManropeMedium_ttf, BinaryData::ManropeMedium_ttfSize);
const auto figtree = bytesOf(BinaryData::FigtreeRegular_ttf, BinaryData::FigtreeRegular_ttfSize);
// An empty span, used wherever a typeface should count as not supplied.
const std::span<const std::byte> missing;

juce::String familyOf(const juce::Font& font)
{
    // The name of the typeface that the font actually resolves to.
    return font.getTypefacePtr()->getName();
}

void expectNear(juce::Rectangle<float> actual, juce::Rectangle<float> expected)
{
    // Allows for float error in the computed insets, such as 1.2 or 2.4.
    constexpr float tolerance = 1e-4f;
    EXPECT_NEAR(actual.getX(), expected.getX(), tolerance);
    EXPECT_NEAR(actual.getY(), expected.getY(), tolerance);
    EXPECT_NEAR(actual.getWidth(), expected.getWidth(), tolerance);
    EXPECT_NEAR(actual.getHeight(), expected.getHeight(), tolerance);
}

// Taken at run time from a font with no family, so the tests never hard-code a platform's family
// name.
juce::String defaultFamily()
{
    return familyOf(juce::Font(juce::FontOptions(10.0f)));
}
} // namespace

TEST(StyleFonts, FallBackFromBodyToDisplayToTheDefaultTypeface)
{
    struct Case
    {
        const char* what;
        std::span<const std::byte> display, body;
        const char* displayFamily; // nullptr: JUCE's default typeface
        float displayHeight;
        const char* bodyFamily;
        float bodyHeight;
    };
    // When the body font is missing, body text uses the display face at the display height. When
    // the display font is missing, only the body is embedded. displayFont(10) comes out at 13.8
    // whenever Manrope loads, and at the fallback stays at 10.
    const Case cases[] = {
        {"both embedded", manrope, figtree, "Manrope", 13.8f, "Figtree", 10.0f},
        {"body missing", manrope, missing, "Manrope", 13.8f, "Manrope", 13.8f},
        {"both missing", missing, missing, nullptr, 10.0f, nullptr, 10.0f},
        {"display missing", missing, figtree, nullptr, 10.0f, "Figtree", 10.0f},
    };
    for (const auto& c : cases)
    {
        const ui::Style style(c.display, c.body);
        const auto display = style.displayFont(10.0f);
        const auto body = style.bodyFont(10.0f);
        EXPECT_EQ(familyOf(display), c.displayFamily ? juce::String(c.displayFamily) : defaultFamily())
            << c.what;
        EXPECT_FLOAT_EQ(display.getHeight(), c.displayHeight) << c.what;
        EXPECT_EQ(familyOf(body), c.bodyFamily ? juce::String(c.bodyFamily) : defaultFamily()) << c.what;
        EXPECT_FLOAT_EQ(body.getHeight(), c.bodyHeight) << c.what;
    }
}

TEST(StyleFonts, GarbageFontDataLoadsNothingAndFallsBack)
{
    // Zero-filled bytes that do not load as a font, so the body falls back to the default family.
    const std::byte garbage[64]{};
    const ui::Style style(garbage, garbage);
    EXPECT_EQ(familyOf(style.bodyFont(10.0f)), defaultFamily());
}

TEST(StyleFonts, EveryFontAskedForGetsTheDisplayTypefaceWhileItIsLoaded)
{
    ui::Style style;
    // The list includes an unrelated family and an empty name; each one must map to Manrope.
    for (const auto* name : {"Figtree", "DejaVu Sans", "Courier", ""})
    {
        const juce::Font asked(juce::FontOptions(name, 12.0f, juce::Font::plain));
        ASSERT_NE(style.getTypefaceForFont(asked), nullptr);
        EXPECT_EQ(style.getTypefaceForFont(asked)->getName(), "Manrope") << name;
    }

    ui::Style withoutDisplay(missing, figtree);
    const juce::Font asked(juce::FontOptions("Figtree", 12.0f, juce::Font::plain));
    // With no display face, the answer must be the same typeface the stock LookAndFeel_V4 chooses.
    EXPECT_EQ(withoutDisplay.getTypefaceForFont(asked)->getName(),
              juce::LookAndFeel_V4().getTypefaceForFont(asked)->getName());
}

TEST(StylePalette, ControlsTakeTheEditorColours)
{
    const ui::Style style;
    // Exact ARGB values; the entries of 0 are fully transparent.
    const std::pair<int, juce::uint32> expected[] = {
        {juce::Slider::textBoxTextColourId, 0xffa6dcf7},
        {juce::Slider::textBoxBackgroundColourId, 0},
        {juce::Slider::textBoxOutlineColourId, 0},
        {juce::Label::textColourId, 0xffb4c5ce},
        {juce::ComboBox::backgroundColourId, 0xff1c2226},
        {juce::ComboBox::outlineColourId, 0xff465258},
        {juce::ComboBox::textColourId, 0xffe9f1fc},
        {juce::PopupMenu::backgroundColourId, 0xff171a1c},
        {juce::PopupMenu::textColourId, 0xffe9f1fc},
        {juce::AlertWindow::backgroundColourId, 0xff171a1c},
        {juce::AlertWindow::textColourId, 0xffe9f1fc},
        {juce::AlertWindow::outlineColourId, 0xff3b526d},
        {juce::TextEditor::backgroundColourId, 0xff1c2226},
        {juce::TextEditor::textColourId, 0xffe9f1fc},
        {juce::TextEditor::focusedOutlineColourId, 0xffa6dcf7},
        {juce::TooltipWindow::backgroundColourId, 0xffe3edfa},
        {juce::TooltipWindow::textColourId, 0xff171a1c},
    };
    for (const auto& [id, argb] : expected)
        EXPECT_EQ(style.findColour(id).getARGB(), argb) << "colour id 0x" << std::hex << id;
}

TEST(StyleInsetWell, LayersAndCornersFollowTheArea)
{
    struct Case
    {
        juce::Rectangle<float> area;
        float corner;
        float faceCorner, innerEdgeCorner, highlightCorner;
    };
    // The last case is a 1×1 area. Its face width clamps to 0, since 1 − 2.2 < 0, and its
    // inner-edge corner is expected to be −0.5.
    const Case cases[] = {
        {{419.0f, 28.0f, 313.0f, 43.0f}, 6.0f, 5.0f, 5.0f, 4.2f},
        {{10.0f, 10.0f, 40.0f, 20.0f}, 1.5f, 1.0f, 0.5f, 1.0f},
        {{0.0f, 0.0f, 100.0f, 30.0f}, 3.0f, 2.0f, 2.0f, 1.2f},
        {{0.0f, 0.0f, 1.0f, 1.0f}, 0.5f, 1.0f, -0.5f, 1.0f},
    };
    for (const auto& c : cases)
    {
        const auto layers = ui::insetWellLayers(c.area, c.corner);
        // The shadow extends 1.2 to each side and is shifted down by 0.2, so it grows by 2.4 in
        // both width and height.
        expectNear(layers.shadow, {c.area.getX() - 1.2f, c.area.getY() + 0.2f, c.area.getWidth() + 2.4f,
                                   c.area.getHeight() + 2.4f});
        EXPECT_FLOAT_EQ(layers.shadowCorner, c.corner + 1.2f);
        EXPECT_EQ(layers.rim, c.area);
        EXPECT_FLOAT_EQ(layers.face.getX(), c.area.getX() + 1.1f);
        // The face is inset by 1.1 on each side and its width clamps at 0; the highlight is inset
        // by 2 at top and bottom.
        EXPECT_FLOAT_EQ(layers.face.getWidth(), std::max(c.area.getWidth() - 2.2f, 0.0f));
        EXPECT_FLOAT_EQ(layers.highlight.getY(), c.area.getY() + 2.0f);
        EXPECT_FLOAT_EQ(layers.highlight.getHeight(), std::max(c.area.getHeight() - 4.0f, 0.0f));
        EXPECT_FLOAT_EQ(layers.faceCorner, c.faceCorner);
        EXPECT_FLOAT_EQ(layers.innerEdgeCorner, c.innerEdgeCorner);
        EXPECT_FLOAT_EQ(layers.highlightCorner, c.highlightCorner);
    }
}

TEST(StylePopupMenu, IdealItemSizeMeasuresTheTextInTheBodyFont)
{
    ui::Style style;
    const auto widthOf = [](const juce::String& text)
    {
        // Builds its own Figtree typeface from the same embedded bytes, so the expected width
        // comes from the same font the Style should use.
        const juce::Font figtreeAt14(
            juce::FontOptions(juce::Typeface::createSystemTypefaceFor(figtree.data(), figtree.size()))
                .withHeight(14.0f));
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText(figtreeAt14, text, 0.0f, 0.0f);
        return glyphs.getBoundingBox(0, -1, true).getWidth();
    };
    for (const juce::String text :
         {"Straight", "A preset whose name is long enough to need more room than the rest"})
    {
        int width = 0, height = 0;
        style.getIdealPopupMenuItemSize(text, false, 17, width, height);
        // The ideal width is the text width truncated to int plus 64, but never below 260. A short
        // word such as "Straight" therefore gets 260, while the long name exceeds it.
        EXPECT_EQ(width, std::max(static_cast<int>(widthOf(text)) + 64, 260)) << text;
        // The height is 32 whatever standard height is passed in, and 17 here has no effect on it.
        EXPECT_EQ(height, 32);
    }
    int width = 0, height = 0;
    style.getIdealPopupMenuItemSize({}, true, 17, width, height);
    // A separator is 13 high.
    EXPECT_EQ(height, 13);
}
