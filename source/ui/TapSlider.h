#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ui
{
// A slider that, besides dragging, typing and double-click reset, reports a plain click as a
// tap: a left click without modifiers that moved no more than a few pixels.
class TapSlider : public juce::Slider
{
public:
    TapSlider();
    ~TapSlider() override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void resized() override;

    std::function<void()> onTap;

    // Runs whenever the slider has placed its value box. JUCE throws the box away and builds a new
    // one from the look and feel on every change of the slider's colours, style or look and feel,
    // and places it after every such build; this lets the owner give each new box its own look.
    std::function<void(juce::Label&)> onValueBoxPlaced;

private:
    bool dragged = false;
};
} // namespace ui
