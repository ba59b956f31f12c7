#pragma once

#include "TapSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class Processor;

namespace ui
{
class Style;

// One rotary control bound to one parameter: the dial, its name above or below it and its
// value box. The Rate knob is re-bound between its Sync and Hz parameters by configureRate.
class Knob : public juce::Component
{
public:
    Knob(Processor& processor, Style& style, const char* parameterId, const char* name, const char* suffix,
         const char* tooltip, double defaultValue);
    ~Knob() override;

    void setInactive(bool shouldBeInactive);
    void configureRate(Processor& processor, bool hzMode);

    void paint(juce::Graphics& g) override;
    void resized() override;

    // Public so that the editor can give it a tap action and set the looks its refresh computes.
    TapSlider slider;

private:
    using TextToValue = std::function<std::optional<double>(const juce::String&)>;
    void takeTypedTextWith(TextToValue conversion);
    void takeTypedNumbers();
    void styleValueBox(juce::Label& box);

    juce::Label nameLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;
    bool inactive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};
} // namespace ui
