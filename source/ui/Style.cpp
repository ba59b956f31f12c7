/*
 * Builds the look and feel: it loads the display and body typefaces from font bytes (the embedded
 * ones by default) and applies the colour palette. It also supplies the font getters and the
 * inset-well drawing that the rest of the Style uses. A typeface that cannot be loaded stays null,
 * and each getter falls back: display to JUCE's default font at the nominal height, body to the
 * display font. insetWellLayers works out the geometry, and drawInsetWell paints it in five passes
 * from shadow to highlight.
 */
#include "Style.h"

#include "BinaryData.h"

namespace ui
{
namespace
{
std::span<const std::byte> embedded(const char* data, int size)
{
    // Views the embedded bytes in place; nothing is copied here.
    return {reinterpret_cast<const std::byte*>(data), static_cast<size_t>(size)};
}

juce::Typeface::Ptr loadTypeface(std::span<const std::byte> fontData)
{
    // An empty span yields a null typeface without asking JUCE to parse anything, and the font
    // getters then fall back.
    if (fontData.empty())
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(fontData.data(), fontData.size());
}

juce::ColourGradient verticalGradient(juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
{
    // false: a linear gradient, not a radial one, from the top edge's colour to the bottom edge's.
    return {top, area.getTopLeft(), bottom, area.getBottomLeft(), false};
}
} // namespace

Style::Style()
    : Style(embedded(BinaryData::ManropeMedium_ttf, BinaryData::ManropeMedium_ttfSize),
            embedded(BinaryData::FigtreeRegular_ttf, BinaryData::FigtreeRegular_ttfSize))
{
}

Style::Style(std::span<const std::byte> displayFontData, std::span<const std::byte> bodyFontData)
{
    displayTypeface = loadTypeface(displayFontData);
    bodyTypeface = loadTypeface(bodyFontData);
    setPaletteColours();
}

Style::~Style()
{
    bodyTypeface = nullptr;
    displayTypeface = nullptr;
}

void Style::setPaletteColours()
{
    // Unsigned ARGB values. 0x00000000 is fully transparent, so slider text boxes draw no
    // background and no outline.
    const std::pair<int, juce::uint32> palette[] = {
        {juce::Slider::textBoxTextColourId, accentColour},
        {juce::Slider::textBoxBackgroundColourId, 0x00000000},
        {juce::Slider::textBoxOutlineColourId, 0x00000000},
        {juce::Label::textColourId, labelColour},
        {juce::ComboBox::backgroundColourId, fieldColour},
        {juce::ComboBox::outlineColourId, 0xff465258},
        {juce::ComboBox::textColourId, textColour},
        {juce::PopupMenu::backgroundColourId, panelColour},
        {juce::PopupMenu::textColourId, textColour},
        {juce::AlertWindow::backgroundColourId, panelColour},
        {juce::AlertWindow::textColourId, textColour},
        {juce::AlertWindow::outlineColourId, 0xff3b526d},
        {juce::TextEditor::backgroundColourId, fieldColour},
        {juce::TextEditor::textColourId, textColour},
        {juce::TextEditor::focusedOutlineColourId, accentColour},
        {juce::TooltipWindow::backgroundColourId, 0xffe3edfa},
        {juce::TooltipWindow::textColourId, panelColour},
    };
    for (const auto& [id, argb] : palette)
        setColour(id, juce::Colour(argb));
}

juce::Font Style::displayFont(float height) const
{
    // displayScale applies only to the loaded display face. For example, displayFont(24) is 33.12
    // px tall with that face and 24 px without it.
    if (displayTypeface == nullptr)
        return juce::Font(juce::FontOptions(height));
    return juce::Font(juce::FontOptions(displayTypeface).withHeight(height * displayScale));
}

juce::Font Style::bodyFont(float height) const
{
    // A missing body face falls back to displayFont. Body text then gets the display face scaled
    // by 1.38, or the default face if that is missing too.
    if (bodyTypeface == nullptr)
        return displayFont(height);
    return juce::Font(juce::FontOptions(bodyTypeface).withHeight(height));
}

juce::Typeface::Ptr Style::getTypefaceForFont(const juce::Font& font)
{
    // Every font that JUCE resolves through this look and feel gets the display face once it has
    // loaded, whatever typeface name the font asks for. Only without that face does the base class
    // choose.
    if (displayTypeface != nullptr)
        return displayTypeface;
    return juce::LookAndFeel::getTypefaceForFont(font);
}

InsetWellLayers insetWellLayers(juce::Rectangle<float> area, float cornerSize)
{
    // Example for area 0,0,40,20 with cornerSize 3: the shadow is -1.2,0.2,42.4,22.4 with corner
    // 4.2. The face is 1.1,1.1,37.8,17.8 with corner 2, and the highlight is 2,2,36,16 with corner
    // 1.2.
    const auto face = area.reduced(1.1f);
    return {.shadow = area.expanded(1.2f).translated(0.0f, 1.4f),
            .shadowCorner = cornerSize + 1.2f,
            .rim = area,
            .rimCorner = cornerSize,
            .face = face,
            .faceCorner = std::max(cornerSize - 1.0f, 1.0f),
            .innerEdgeCorner = cornerSize - 1.0f,
            .highlight = face.reduced(0.9f),
            .highlightCorner = std::max(cornerSize - 1.8f, 1.0f)};
}

void Style::drawInsetWell(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill, float cornerSize)
{
    const auto layers = insetWellLayers(area, cornerSize);

    // The shadow is offset 1.4 px down, so most of it shows below the well. The rim gradient, grey
    // to near black, then fills the full area and remains visible as a 1.1 px ring around the
    // face.
    g.setColour(juce::Colours::black.withAlpha(0.34f));
    g.fillRoundedRectangle(layers.shadow, layers.shadowCorner);

    g.setGradientFill(verticalGradient(juce::Colour(0xff667178), juce::Colour(0xff080b0d), layers.rim));
    g.fillRoundedRectangle(layers.rim, layers.rimCorner);

    // Darker at the top and lighter at the bottom, so the panel reads as recessed.
    g.setGradientFill(verticalGradient(fill.darker(0.45f), fill.brighter(0.1f), layers.face));
    g.fillRoundedRectangle(layers.face, layers.faceCorner);

    // The inner edge strokes the face's outline. The highlight stroke runs from nearly clear at
    // the top to a pale grey at the bottom, lighting the lower inner rim.
    g.setColour(juce::Colours::black.withAlpha(0.8f));
    g.drawRoundedRectangle(layers.face, layers.innerEdgeCorner, 0.75f);

    g.setGradientFill(verticalGradient(juce::Colour(0xff11181c).withAlpha(0.15f),
                                       juce::Colour(0xff83939d).withAlpha(0.27f), layers.face));
    g.drawRoundedRectangle(layers.highlight, layers.highlightCorner, 0.65f);
}
} // namespace ui
