#pragma once

#include "Knob.h"
#include "ProcessorFixture.h"
#include "Style.h"

#include <memory>

// The window's knobs as the editor builds them: id, name, unit, default and size.
struct KnobKind
{
    const char* id;
    const char* name;
    const char* suffix;
    double defaultValue;
    int width;
    int height;
};

inline constexpr KnobKind attackKnob{"attack_ms", "Attack", "ms", 5.0, 124, 185};
inline constexpr KnobKind releaseKnob{"release_ms", "Release", "ms", 40.0, 124, 185};
inline constexpr KnobKind lengthKnob{"length_pct", "Length", "%", 65.0, 124, 185};
inline constexpr KnobKind depthKnob{"depth_pct", "Depth", "%", 100.0, 124, 185};
inline constexpr KnobKind outputKnob{"output_db", "Output", "dB", 0.0, 111, 129};
inline constexpr KnobKind buildKnob{"build_pct", "Build", "%", 75.0, 117, 169};
inline constexpr KnobKind driveKnob{"drive_pct", "Drive", "%", 35.0, 117, 169};
inline constexpr KnobKind rateKnob{"rate_dial", "Rate", "", 5.0, 204, 234};

// A prepared processor and the Style, with knobs made the way the window makes them. Knobs are
// made by the test and so go before the Style they draw with.
class KnobFixture : public ProcessorFixture
{
protected:
    std::unique_ptr<ui::Knob> makeKnob(const KnobKind& kind)
    {
        auto knob = std::make_unique<ui::Knob>(processor, style, kind.id, kind.name, kind.suffix,
                                               "What this knob does.", kind.defaultValue);
        knob->setLookAndFeel(&style);
        knob->slider.setLookAndFeel(&style);
        if (juce::String(kind.name) == "Rate")
            knob->configureRate(processor, false);
        knob->setBounds(0, 0, kind.width, kind.height);
        knob->setVisible(true);
        knob->resized();
        return knob;
    }

    static juce::Label* valueBox(ui::Knob& knob)
    {
        for (auto* child : knob.slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*>(child))
                return label;
        return nullptr;
    }

    static juce::Label* nameLabel(ui::Knob& knob)
    {
        return dynamic_cast<juce::Label*>(knob.getChildComponent(0));
    }

    // What the value box shows, as the user sees it.
    static juce::String shown(ui::Knob& knob) { return valueBox(knob)->getText(); }

    // Types into the value box and commits, as pressing return would.
    static void type(ui::Knob& knob, const juce::String& text)
    {
        valueBox(knob)->setText(text, juce::sendNotificationSync);
    }

    ui::Style style;
};
