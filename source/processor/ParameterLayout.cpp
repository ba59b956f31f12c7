#include "ParameterIds.h"
#include "Processor.h"

#include <atomic>
#include <cmath>

namespace
{
// JUCE's parameters store whatever normalised value they are handed, and a host or an
// automation lane can hand over one that is not a number. Stored, it would reach the sound and
// the editor, and the state written next would be refused as a whole when the project is opened
// again. So such a value leaves the parameter as it was, and an infinite one takes the nearer end
// of the range, as JUCE's ranges already do for floats and choices.
template <typename Base, typename Changed> class FiniteParameter : public Base
{
public:
    using Base::Base;

private:
    // JUCE calls this from its setValue, right after storing the new value.
    void valueChanged(Changed) override
    {
        auto& parameter = static_cast<juce::AudioProcessorParameter&>(*this);
        const auto stored = parameter.getValue();
        if (std::isfinite(stored))
            lastFinite.store(stored);
        else // stores again, through the base's own setValue, and comes back here finite
            parameter.setValue(std::isnan(stored) ? lastFinite.load() : (stored > 0.0f ? 1.0f : 0.0f));
    }

    std::atomic<float> lastFinite{static_cast<juce::AudioProcessorParameter&>(*this).getDefaultValue()};
};

using FloatParameter = FiniteParameter<juce::AudioParameterFloat, float>;
using BoolParameter = FiniteParameter<juce::AudioParameterBool, bool>;

// A choice rounds the value it is handed to a whole index before storing it, and rounds one that
// is not a number to some index, which looks legal; its range keeps the current index instead.
class ChoiceParameter final : public FiniteParameter<juce::AudioParameterChoice, int>
{
public:
    ChoiceParameter(const juce::ParameterID& identifier, const juce::String& displayName,
                    const juce::StringArray& choiceNames, int defaultIndex)
        : FiniteParameter(identifier, displayName, choiceNames, defaultIndex),
          range(withCurrentIndexForNaN(juce::AudioParameterChoice::getNormalisableRange()))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    juce::NormalisableRange<float> withCurrentIndexForNaN(const juce::NormalisableRange<float>& choiceRange)
    {
        juce::NormalisableRange<float> finite{
            choiceRange.start, choiceRange.end,
            [choiceRange](float, float, float normalised) { return choiceRange.convertFrom0to1(normalised); },
            [choiceRange](float, float, float index) { return choiceRange.convertTo0to1(index); },
            [this, choiceRange](float, float, float index) {
                return std::isnan(index) ? static_cast<float>(getIndex())
                                         : choiceRange.snapToLegalValue(index);
            }};
        finite.interval = choiceRange.interval;
        return finite;
    }

    juce::NormalisableRange<float> range;
};
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout Processor::createParameterLayout()
{
    using namespace ParameterIds;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The version hint is each parameter's place in this list; hosts use it to tell which
    // parameters a newer build added, so new parameters may only ever be appended.
    int versionHint = 0;
    const auto nextId = [&versionHint](const char* identifier) {
        return juce::ParameterID{identifier, ++versionHint};
    };

    const auto addChoiceParameter =
        [&](const char* identifier, const char* name, const juce::StringArray& choices, int defaultIndex)
    { layout.add(std::make_unique<ChoiceParameter>(nextId(identifier), name, choices, defaultIndex)); };
    const auto addFloatParameter = [&](const char* identifier, const char* name, const char* label,
                                       float start, float end, float defaultValue)
    {
        layout.add(std::make_unique<FloatParameter>(
            nextId(identifier), name, juce::NormalisableRange<float>{start, end, 0.0f, 1.0f}, defaultValue,
            juce::AudioParameterFloatAttributes().withLabel(label)));
    };
    const auto addBoolParameter = [&](const char* identifier, const char* name, bool defaultValue)
    { layout.add(std::make_unique<BoolParameter>(nextId(identifier), name, defaultValue)); };

    juce::StringArray rates;
    for (const auto* rateName : rateNames)
        rates.add(rateName);

    addChoiceParameter(rateDial, "Rate", rates, defaultRateIndex);
    addChoiceParameter(timing, "Timing", {"Straight", "Dotted", "Triplet"}, 0);
    addBoolParameter(snapRate, "Rate snap", false);
    addFloatParameter(attackMs, "Attack", "ms", 0.5f, 250.0f, 5.0f);
    addFloatParameter(releaseMs, "Release", "ms", 0.5f, 500.0f, 40.0f);
    addFloatParameter(lengthPct, "Length", "%", 5.0f, 100.0f, 65.0f);
    addFloatParameter(depthPct, "Depth", "%", 0.0f, 100.0f, 100.0f);
    addChoiceParameter(stereoMode, "Stereo mode", {"Pulse", "Pan"}, 0);
    addFloatParameter(stereoPhase, "Stereo phase", "degrees", 0.0f, 180.0f, 0.0f);
    addBoolParameter(buildEnabled, "Build on", false);
    addFloatParameter(buildPct, "Build", "%", 0.0f, 100.0f, 75.0f);
    addChoiceParameter(filterType, "Filter type", {"Low-pass", "High-pass", "Peak"}, 0);
    addBoolParameter(harmonicMode, "Harmonic mode", false);
    addFloatParameter(drivePct, "Drive", "%", 0.0f, 100.0f, 35.0f);
    addChoiceParameter(driveCharacter, "Drive character", {"Warm", "Grit", "Heavy"}, 0);
    addBoolParameter(driveLink, "Drive link", true);
    addFloatParameter(outputDb, "Output", "dB", -24.0f, 6.0f, 0.0f);
    addBoolParameter(bypass, "Bypass", false);
    addChoiceParameter(rateMode, "Rate mode", {"Sync", "Hz"}, 0);

    // The free rate spans more than three decades, so the knob's travel is skewed towards
    // the slow end where musical rates live.
    constexpr float rateHzSkew = 0.35f;
    layout.add(std::make_unique<FloatParameter>(
        nextId(rateHz), "Rate Hz", juce::NormalisableRange<float>{0.01f, 40.0f, 0.0f, rateHzSkew}, 2.0f,
        juce::AudioParameterFloatAttributes().withLabel("Hz")));

    addBoolParameter(runWhileStopped, "Run while stopped", true);
    return layout;
}
