#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>

namespace ui
{
// Where the layers of an inset well go, from the bottom up.
struct InsetWellLayers
{
    juce::Rectangle<float> shadow;
    float shadowCorner;
    juce::Rectangle<float> rim;
    float rimCorner;
    juce::Rectangle<float> face; // also the inner edge's outline
    float faceCorner;
    float innerEdgeCorner;
    juce::Rectangle<float> highlight;
    float highlightCorner;
};

InsetWellLayers insetWellLayers(juce::Rectangle<float> area, float cornerSize);

// The editor's look and feel: one per editor, built before every control that uses it and
// destroyed after them. It carries the two embedded typefaces, the palette, and every drawing
// override of the window's controls, which pick their look from keys in a control's
// properties (or its name or title).
class Style : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 textColour = 0xffe9f1fc;
    static constexpr juce::uint32 labelColour = 0xffb4c5ce;
    static constexpr juce::uint32 accentColour = 0xffa6dcf7;
    static constexpr juce::uint32 warningColour = 0xffec625c;
    static constexpr juce::uint32 selectedTextColour = 0xffc5e6ff;
    static constexpr juce::uint32 versionColour = 0xff8c9fb6;
    static constexpr juce::uint32 panelColour = 0xff171a1c;
    static constexpr juce::uint32 fieldColour = 0xff1c2226;

    // The display typeface is set 38 % larger than its nominal height so that its capitals
    // match the body face's at the same nominal size.
    static constexpr float displayScale = 1.38f;

    // Uses the two fonts embedded in the module.
    Style();
    // Any font data, so that a font that cannot be loaded (an empty span) can be tried.
    Style(std::span<const std::byte> displayFontData, std::span<const std::byte> bodyFontData);
    ~Style() override;

    juce::Font displayFont(float height) const;
    juce::Font bodyFont(float height) const;

    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // A recessed rounded panel: shadow, rim, a face lit from below, an inner edge and a highlight.
    static void drawInsetWell(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill,
                              float cornerSize);

private:
    void setPaletteColours();

    juce::Typeface::Ptr displayTypeface;
    juce::Typeface::Ptr bodyTypeface;
};
} // namespace ui
