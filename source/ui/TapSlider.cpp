#include "TapSlider.h"

#include <utility>

namespace ui
{
namespace
{
// A press that travels further than this is a drag, not a tap.
constexpr int tapSlopPixels = 3;

// The characters a typed value can begin with.
bool beginsAValue(const juce::KeyPress& key)
{
    const auto& mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    const auto character = key.getTextCharacter();
    return juce::CharacterFunctions::isDigit(character) || character == '-' || character == '.';
}

bool isPlainLeftClick(const juce::MouseEvent& event)
{
    const auto& mods = event.mods;
    return event.getNumberOfClicks() == 1 && mods.isLeftButtonDown() && !mods.isShiftDown() &&
           !mods.isCtrlDown() && !mods.isAltDown();
}
} // namespace

TapSlider::TapSlider() = default;
TapSlider::~TapSlider() = default;

void TapSlider::mouseDown(const juce::MouseEvent& event)
{
    dragged = false;
    tapToTakeBack = pressRanTap && event.getNumberOfClicks() > 1;
    pressRanTap = false;
    juce::Slider::mouseDown(event);
}

void TapSlider::mouseDrag(const juce::MouseEvent& event)
{
    if (event.getDistanceFromDragStart() > tapSlopPixels)
        dragged = true;
    // A knob that can be tapped holds still until the press has clearly become a drag.
    if (!onTap || dragged)
        juce::Slider::mouseDrag(event);
}

void TapSlider::mouseUp(const juce::MouseEvent& event)
{
    juce::Slider::mouseUp(event);
    if (onTap && !dragged && isPlainLeftClick(event))
    {
        pressRanTap = true;
        onTap();
    }
}

void TapSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    // JUCE reports the double-click after the second press's release, which itself ran no tap.
    if (std::exchange(tapToTakeBack, false) && onTapTakenBack)
        onTapTakenBack();
    juce::Slider::mouseDoubleClick(event);
}

bool TapSlider::keyPressed(const juce::KeyPress& key)
{
    // Tab in the value box reaches the slider because the box's field has no use for it.
    if (key.isKeyCode(juce::KeyPress::tabKey) && onTabInValueBox && isValueBoxOpen())
    {
        onTabInValueBox(!key.getModifiers().isShiftDown());
        return true;
    }
    // The host's transport usually listens for the space bar.
    if (key == juce::KeyPress(juce::KeyPress::spaceKey))
        return false;
    if (beginsAValue(key) && isTextBoxEditable() && !isValueBoxOpen())
    {
        openValueBoxWith(key.getTextCharacter());
        return true;
    }
    return juce::Slider::keyPressed(key);
}

juce::Label* TapSlider::valueBox() const
{
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*>(child))
            return box;
    return nullptr;
}

bool TapSlider::isValueBoxOpen() const
{
    const auto* box = valueBox();
    return box != nullptr && box->isBeingEdited();
}

void TapSlider::openValueBoxWith(juce::juce_wchar firstCharacter)
{
    showTextBox();
    // The box opens with its text selected: the character replaces it.
    if (auto* box = valueBox(); box != nullptr && box->getCurrentTextEditor() != nullptr)
        box->getCurrentTextEditor()->insertTextAtCaret(juce::String::charToString(firstCharacter));
}

void TapSlider::resized()
{
    juce::Slider::resized();
    if (auto* box = valueBox(); box != nullptr && onValueBoxPlaced)
        onValueBoxPlaced(*box);
}
} // namespace ui
