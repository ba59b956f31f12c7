#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ui
{
// The shapes and areas of the Style's buttons, combo boxes and menus, apart from any drawing.

// Local bounds shrunk to pixel centres, so that one-pixel outlines land on whole pixels.
juce::Rectangle<float> pixelCentredFrame(juce::Rectangle<int> bounds);

// A box of the given size centred on an area (it may overhang it).
juce::Rectangle<float> centredBox(juce::Rectangle<float> area, float width, float height);

// The on/off switch: a fixed track centred on the button and a knob at its left or right end.
struct RockerShape
{
    juce::Rectangle<float> track;
    juce::Rectangle<float> knob;
};
RockerShape rockerShape(juce::Rectangle<float> frame, bool on);
inline constexpr float rockerCorner = 11.0f;

// The fill of a plain button's well. The link button stays unlit when on; its outline and icon
// show the state instead.
juce::uint32 buttonWellFill(bool toggledOn, bool isLinkButton, bool highlighted);

// The preset step's chevron: points left for -1, right for +1, a vertical stroke for 0.
juce::Path presetStepChevron(juce::Rectangle<float> bounds, double direction);

// The small down chevron at the right of a chevron button, and the text area that leaves.
juce::Path dropDownChevron(float buttonWidth, float buttonHeight);
juce::Rectangle<float> chevronTextArea(juce::Rectangle<float> bounds);
juce::Rectangle<float> selectorTextArea(juce::Rectangle<float> area);

// The icon of an "icon" button: one round-capped stroke of path data on a 24 x 24 view box.
juce::String iconStrokeColour(bool isLinkButton, bool toggledOn);
juce::String iconSvgDocument(const juce::String& pathData, const juce::String& strokeColour);
float iconSize(bool isLinkButton);

// Combo box text inset: room at the left for air, at the right for the arrow.
juce::Rectangle<int> comboBoxTextArea(int boxWidth, int boxHeight);
juce::Path comboBoxArrow(float width, float height);

// Popup menus: item areas within an item's rectangle, and the size of an item.
juce::Rectangle<float> popupHighlightArea(juce::Rectangle<int> item);
juce::Rectangle<float> popupTickDot(juce::Rectangle<int> item);
juce::Rectangle<int> popupTextArea(juce::Rectangle<int> item);
juce::Rectangle<int> popupSideTextArea(juce::Rectangle<int> item);
juce::Rectangle<int> popupSectionHeaderArea(juce::Rectangle<int> area);
int idealPopupItemWidth(float textWidth);
int idealPopupItemHeight(bool isSeparator);
} // namespace ui
