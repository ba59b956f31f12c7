#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// A slider that, besides dragging, typing and double-click reset, reports a plain click as a
// tap: a left click without modifiers that moved no more than a few pixels. The first click of a
// double-click is a tap as well, so that a single click acts at once; the double-click then takes
// that tap back before it resets the value. With the keyboard focus on the slider, a typed digit,
// minus or point opens the value box with that character, so a value can be typed straight away.
class TapSlider : public juce::Slider
{
public:
    TapSlider();
    ~TapSlider() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    std::function<void()> onTap;

    // Undoes what onTap did, when the click that ran it turns out to begin a double-click. Runs
    // before the double-click's reset, so the reset acts on what the tap had changed away from.
    // A tap whose effect the reset makes no difference to needs none.
    std::function<void()> onTapTakenBack;

    // Runs on Tab (forward) or Shift+Tab in the open value box: the owner takes what was typed
    // and moves typing on to a neighbouring knob's box. Without it, Tab moves the focus as usual.
    std::function<void(bool forward)> onTabInValueBox;

    // Runs whenever the slider has placed its value box. JUCE throws the box away and builds a new
    // one from the look and feel on every change of the slider's colours, style or look and feel,
    // and places it after every such build; this lets the owner give each new box its own look.
    std::function<void(juce::Label&)> onValueBoxPlaced;

private:
    juce::Label* valueBox() const;
    bool isValueBoxOpen() const;
    void openValueBoxWith(juce::juce_wchar firstCharacter);

    bool dragged = false;
    bool pressRanTap = false;
    bool tapToTakeBack = false;
};
} // namespace ui
