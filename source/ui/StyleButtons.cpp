// The Style's buttons, combo boxes, popup menus and call-out. Every button of the window is a
// plain text button; its look comes from keys in its property set and from its title.
#include "Style.h"

#include "BinaryData.h"
#include "ControlShapes.h"
#include "PropertyKeys.h"

#include <algorithm>

namespace ui
{
namespace
{
// Parsed once, on the first call, and kept for the program's life. A null result leaves the dice
// button drawing nothing at all, since its background is skipped too.
const juce::Drawable* die()
{
    static const std::unique_ptr<juce::Drawable> drawable =
        juce::Drawable::createFromImageData(BinaryData::randomizedie_svg, BinaryData::randomizedie_svgSize);
    return drawable.get();
}

bool isLinkButton(const juce::Component& button)
{
    // The link button is recognised by its accessibility title alone, which must equal
    // linkButtonTitle exactly.
    return button.getTitle() == linkButtonTitle;
}

void strokeOutline(juce::Graphics& g, juce::Rectangle<float> frame, juce::Colour colour, float thickness)
{
    g.setColour(colour);
    g.drawRoundedRectangle(frame, 3.0f, thickness);
}

void drawRocker(juce::Graphics& g, juce::Rectangle<float> frame, bool on)
{
    // rockerShape places the track and the knob. When on, the track outline and the knob take the
    // accent colour; when off, they take the label colour, the outline at 40 % alpha.
    const auto shape = rockerShape(frame, on);
    const auto accent = juce::Colour(Style::accentColour);
    const auto label = juce::Colour(Style::labelColour);

    g.setColour(juce::Colour(0xff15232b));
    g.fillRoundedRectangle(shape.track, rockerCorner);
    g.setColour(on ? accent.withAlpha(0.7f) : label.withAlpha(0.4f));
    g.drawRoundedRectangle(shape.track, rockerCorner, 0.7f);
    g.setColour(on ? accent : label);
    g.fillEllipse(shape.knob);
}

void drawButtonWell(juce::Graphics& g, juce::Button& button, juce::Rectangle<float> frame, bool highlighted,
                    bool down)
{
    const auto on = button.getToggleState();
    const auto accent = juce::Colour(Style::accentColour);

    // buttonWellFill picks the fill from the toggle state, the link role and hover. A thin outline
    // follows, and a thicker accent outline goes on top while the button or a child has focus or
    // the button is held down.
    Style::drawInsetWell(g, frame, juce::Colour(buttonWellFill(on, isLinkButton(button), highlighted)), 3.0f);
    strokeOutline(g, frame, on ? accent.withAlpha(0.7f) : juce::Colour(Style::labelColour).withAlpha(0.25f),
                  0.7f);
    if (button.hasKeyboardFocus(true) || down)
        strokeOutline(g, frame, accent, 1.2f);
}

juce::Font buttonTextFont(const Style& style, const juce::Button& button)
{
    // Selector buttons and the bypass button (matched by title) get their own sizes and spacing.
    // Bypass uses the display face at 9 px, which displayScale draws at 12.42 px when that face
    // loaded.
    if (hasFlag(button, PropertyKeys::selector))
        return style.bodyFont(13.5f).withExtraKerningFactor(0.025f);
    if (button.getTitle() == bypassButtonTitle)
        return style.displayFont(9.0f).withExtraKerningFactor(0.16f);
    return style.bodyFont(13.0f).withExtraKerningFactor(0.025f);
}

void drawLabelledText(juce::Graphics& g, const Style& style, juce::TextButton& button, juce::Colour colour)
{
    g.setColour(colour);
    g.setFont(buttonTextFont(style, button));

    auto area = button.getLocalBounds().toFloat();
    // A chevron button strokes its arrow, in the text colour set above, over the full button size.
    // The text then goes into chevronTextArea's part of the bounds.
    if (hasFlag(button, PropertyKeys::chevron))
    {
        area = chevronTextArea(area);
        g.strokePath(
            dropDownChevron(static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight())),
            juce::PathStrokeType(1.2f));
    }

    auto justification = juce::Justification::centred;
    // Selector text is placed in selectorTextArea of the area already chosen and is left-aligned.
    // A button that is both chevron and selector gets both reductions.
    if (hasFlag(button, PropertyKeys::selector))
    {
        area = selectorTextArea(area);
        justification = juce::Justification::centredLeft;
    }
    g.drawText(button.getButtonText(), area, justification, true);
}

juce::Font comboTextFont(const Style& style)
{
    return style.bodyFont(13.5f).withExtraKerningFactor(0.03f);
}
} // namespace

void Style::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                 bool highlighted, bool down)
{
    // Every branch shares the pixel-centred frame. lit counts focus as well as hover, so keyboard
    // focus shows the same hint as the mouse.
    const auto frame = pixelCentredFrame(button.getLocalBounds());
    const auto lit = highlighted || button.hasKeyboardFocus(true);

    // The keys are checked in a fixed order and the first match wins. Dice draws no background,
    // manual link and preset step draw only a faint hint while lit, rocker draws its switch, and
    // anything else gets the inset well.
    if (hasFlag(button, PropertyKeys::dice))
        return;
    if (hasFlag(button, PropertyKeys::manualLink))
    {
        if (lit)
            strokeOutline(g, frame, juce::Colour(accentColour).withAlpha(0.5f), 1.0f);
        return;
    }
    // presetStep is tested with contains, not hasFlag, because its value is a number passed to
    // presetStepChevron, and a value such as 0 would read as false.
    if (button.getProperties().contains(PropertyKeys::presetStep))
    {
        if (lit)
        {
            g.setColour(juce::Colour(accentColour).withAlpha(0.08f));
            g.fillRoundedRectangle(frame, 3.0f);
        }
        return;
    }
    if (hasFlag(button, PropertyKeys::rocker))
    {
        drawRocker(g, frame, button.getToggleState());
        return;
    }
    drawButtonWell(g, button, frame, highlighted, down);
}

juce::Font Style::getTextButtonFont(juce::TextButton&, int)
{
    // drawLabelledText sets its own font through buttonTextFont, whose default case matches this
    // one.
    return bodyFont(13.0f).withExtraKerningFactor(0.025f);
}

void Style::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto& properties = button.getProperties();
    // The keys are checked in the same order as in the background. Preset step draws only its
    // chevron, in the label colour; manual link and rocker buttons draw no text at all.
    if (properties.contains(PropertyKeys::presetStep))
    {
        g.setColour(juce::Colour(labelColour));
        g.strokePath(presetStepChevron(button.getLocalBounds().toFloat(),
                                       static_cast<double>(properties[PropertyKeys::presetStep])),
                     juce::PathStrokeType(1.5f));
        return;
    }
    if (hasFlag(button, PropertyKeys::manualLink) || hasFlag(button, PropertyKeys::rocker))
        return;

    // Toggled-on buttons use the lighter selected text colour. This colour only reaches labelled
    // text, since the die and icons carry their own colours.
    const auto colour = juce::Colour(button.getToggleState() ? selectedTextColour : textColour);
    if (hasFlag(button, PropertyKeys::dice))
    {
        // The die is fitted into a 21.2 x 24.2 box centred on the button and drawn at 62 %
        // opacity.
        if (const auto* drawable = die())
            drawable->drawWithin(g, centredBox(button.getLocalBounds().toFloat(), 21.2f, 24.2f),
                                 juce::RectanglePlacement::centred, 0.62f);
        return;
    }
    // A non-empty icon property holds path data for iconSvgDocument and takes the place of the
    // button text.
    if (const auto pathData = properties[PropertyKeys::icon].toString(); pathData.isNotEmpty())
    {
        drawIcon(g, button, pathData);
        return;
    }
    drawLabelledText(g, *this, button, colour);
}

void Style::drawIcon(juce::Graphics& g, const juce::TextButton& button, const juce::String& pathData)
{
    const auto linked = isLinkButton(button);
    // The cache key is the path data together with the stroke colour. Each toggle state, and the
    // link button's colours, therefore gets its own parsed drawable.
    const auto strokeColour = iconStrokeColour(linked, button.getToggleState());

    auto cached = std::find_if(iconCache.begin(), iconCache.end(),
                               [&](const CachedIcon& icon)
                               { return icon.pathData == pathData && icon.strokeColour == strokeColour; });
    if (cached == iconCache.end())
    {
        // A handful of distinct icons are ever shown; the oldest is dropped should more appear.
        constexpr size_t capacity = 8;
        // Once eight entries exist, the first one inserted goes, however recently it was drawn,
        // because lookups never reorder the list.
        if (iconCache.size() >= capacity)
            iconCache.erase(iconCache.begin());
        std::unique_ptr<juce::Drawable> drawable;
        // A document that fails to parse or convert is still cached, with a null drawable. It is
        // not parsed again on each paint, and the button draws no icon.
        if (const auto svg = juce::parseXML(iconSvgDocument(pathData, strokeColour)))
            drawable = juce::Drawable::createFromSVG(*svg);
        iconCache.push_back({pathData, strokeColour, std::move(drawable)});
        // Points at the entry just appended. It is taken after push_back because erase and
        // push_back can move the vector's elements.
        cached = iconCache.end() - 1;
    }

    if (cached->drawable != nullptr)
    {
        // iconSize gives the link icon its own size; the icon is centred in a square of that side.
        const auto size = iconSize(linked);
        cached->drawable->drawWithin(g, centredBox(button.getLocalBounds().toFloat(), size, size),
                                     juce::RectanglePlacement::centred, 1.0f);
    }
}

void Style::drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                         juce::ComboBox& box)
{
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    // Inset by half a pixel so that thin strokes land on pixel centres; the width and height each
    // lose one for the two half-pixel insets.
    const juce::Rectangle<float> frame(0.5f, 0.5f, w - 1.0f, h - 1.0f);

    // A preset-well combo box draws no well of its own, though it still gets the hover outline and
    // the arrow.
    if (!hasFlag(box, PropertyKeys::presetWell))
        drawInsetWell(g, frame, juce::Colour(0xff1c2429), 5.0f);

    // A mouse press, hover or keyboard focus anywhere in the box adds the faint accent outline.
    if (isButtonDown || box.isMouseOver() || box.hasKeyboardFocus(true))
    {
        g.setColour(juce::Colour(accentColour).withAlpha(0.4f));
        g.drawRoundedRectangle(frame, 5.0f, 0.75f);
    }

    g.setColour(juce::Colour(labelColour));
    g.strokePath(comboBoxArrow(w, h), juce::PathStrokeType(1.2f));
}

juce::Font Style::getComboBoxFont(juce::ComboBox&)
{
    // Same body size as comboTextFont, with slightly less kerning (0.025 against 0.03).
    return bodyFont(13.5f).withExtraKerningFactor(0.025f);
}

void Style::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // The label's bounds and font are set together, and the nothing-selected text below uses the
    // same area and font, so the two line up.
    label.setBounds(comboBoxTextArea(box.getWidth(), box.getHeight()));
    label.setFont(comboTextFont(*this));
}

void Style::drawComboBoxTextWhenNothingSelected(juce::Graphics& g, juce::ComboBox& box, juce::Label&)
{
    // Text shown with nothing selected is drawn in the dimmer label colour rather than the label's
    // text colour.
    g.setColour(juce::Colour(labelColour));
    g.setFont(comboTextFont(*this));
    g.drawText(box.getTextWhenNothingSelected(), comboBoxTextArea(box.getWidth(), box.getHeight()),
               juce::Justification::centredLeft, true);
}

void Style::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(juce::Colour(0xff0b0f12));
    // The whole menu window is filled dark first, then a well is drawn one pixel inside. The max
    // calls keep the inner size from going negative on a window narrower than 2 px.
    const juce::Rectangle<int> inner(1, 1, std::max(width - 2, 0), std::max(height - 2, 0));
    drawInsetWell(g, inner.toFloat(), juce::Colour(0xff20282d), 6.0f);
}

void Style::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                              const juce::String& text, const juce::String& shortcutKeyText,
                              const juce::Drawable*, const juce::Colour*)
{
    // A separator draws only a line across its middle, 16 px short of each side.
    if (isSeparator)
    {
        g.setColour(juce::Colour(0xff304258));
        g.drawHorizontalLine(area.getY() + area.getHeight() / 2, static_cast<float>(area.getX() + 16),
                             static_cast<float>(area.getRight() - 16));
        return;
    }
    // Only enabled items show the hover highlight. A ticked item gets an accent dot instead of a
    // check mark.
    if (isHighlighted && isActive)
    {
        g.setColour(juce::Colour(0xff2d414c));
        g.fillRoundedRectangle(popupHighlightArea(area), 4.0f);
    }
    if (isTicked)
    {
        g.setColour(juce::Colour(accentColour));
        g.fillEllipse(popupTickDot(area));
    }

    // Disabled items draw their text in a muted grey-blue.
    g.setColour(juce::Colour(isActive ? 0xffe8f1fc : 0xff7c8fa5));
    g.setFont(bodyFont(14.0f).withExtraKerningFactor(0.025f));
    g.drawText(text, popupTextArea(area), juce::Justification::centredLeft, true);

    if (hasSubMenu || shortcutKeyText.isNotEmpty())
    {
        g.setColour(juce::Colour(labelColour));
        g.setFont(displayFont(11.0f));
        // A submenu gets a one-character marker built from UTF-8 bytes, shown in place of any
        // shortcut text.
        g.drawText(hasSubMenu ? juce::String(juce::CharPointer_UTF8("\xe2\x80\xba")) : shortcutKeyText,
                   popupSideTextArea(area), juce::Justification::centredRight, true);
    }
}

void Style::drawPopupMenuSectionHeader(juce::Graphics& g, const juce::Rectangle<int>& area,
                                       const juce::String& sectionName)
{
    g.setColour(juce::Colour(accentColour).withAlpha(0.75f));
    g.setFont(bodyFont(9.5f).withExtraKerningFactor(0.13f));
    g.drawText(sectionName, popupSectionHeaderArea(area), juce::Justification::centredLeft, true);
}

juce::Font Style::getPopupMenuFont()
{
    // Same size as the item font, without the extra kerning that drawPopupMenuItem adds.
    return bodyFont(14.0f);
}

void Style::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                      int& idealHeight)
{
    juce::GlyphArrangement glyphs;
    // Measured with the same 14 px body font that drawPopupMenuItem draws with, so each item is
    // sized for its own text. The height depends only on whether the item is a separator.
    glyphs.addLineOfText(bodyFont(14.0f), text, 0.0f, 0.0f);
    idealWidth = idealPopupItemWidth(glyphs.getBoundingBox(0, -1, true).getWidth());
    idealHeight = idealPopupItemHeight(isSeparator);
}

void Style::drawCallOutBoxBackground(juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                     juce::Image&)
{
    // The call-out's path is filled and then outlined in fixed colours.
    g.setColour(juce::Colour(0xff171c1f));
    g.fillPath(path);
    g.setColour(juce::Colour(0xff46565d));
    g.strokePath(path, juce::PathStrokeType(1.0f));
}
} // namespace ui
