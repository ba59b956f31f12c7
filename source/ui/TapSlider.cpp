#include "TapSlider.h"

#include <utility>

namespace ui
{
namespace
{
// A press that travels further than this is a drag, not a tap.
constexpr int tapSlopPixels = 3;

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
    // The host's transport usually listens for the space bar.
    if (key == juce::KeyPress(juce::KeyPress::spaceKey))
        return false;
    return juce::Slider::keyPressed(key);
}

void TapSlider::resized()
{
    juce::Slider::resized();
    if (!onValueBoxPlaced)
        return;
    for (auto* child : getChildren())
        if (auto* box = dynamic_cast<juce::Label*>(child))
            onValueBoxPlaced(*box);
}
} // namespace ui
