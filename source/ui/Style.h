#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <span>
#include <vector>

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

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                           const juce::String& text, const juce::String& shortcutKeyText,
                           const juce::Drawable* icon, const juce::Colour* textColour) override;
    void drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                    const juce::String& sectionName) override;
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;
    void drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box,
                                             juce::Label& label) override;

    void drawLinearSlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                          float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                          juce::Slider& slider) override;
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                          float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox(juce::Slider& slider) override;

    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;

    // Question boxes that belong to the editor are drawn in its colours and typefaces too.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    // A recessed rounded panel: shadow, rim, a face lit from below, an inner edge and a highlight.
    static void drawInsetWell(juce::Graphics& g, juce::Rectangle<float> area, juce::Colour fill,
                              float cornerSize);

    // The face image of the knob with this name, decoded on first use and kept for the module's life.
    static const juce::Image& knobMaterial(const juce::String& knobName);

private:
    void setPaletteColours();
    void drawIcon(juce::Graphics& g, const juce::TextButton& button, const juce::String& pathData);

    juce::Typeface::Ptr displayTypeface;
    juce::Typeface::Ptr bodyTypeface;

    // Icon drawings by path and colour, so that a paint does not parse SVG again.
    struct CachedIcon
    {
        juce::String pathData;
        juce::String strokeColour;
        std::unique_ptr<juce::Drawable> drawable;
    };
    std::vector<CachedIcon> iconCache;
};
} // namespace ui
