#include "ParameterIds.h"
#include "Processor.h"

#include <atomic>
#include <cmath>

namespace
{
// A host or an automation lane can hand a parameter a normalised value that is not a number, and
// JUCE hands that very value on to every listener, the editor's attachments among them, which
// convert it from normalised themselves. So each parameter's range snaps a value that is not a
// number to the parameter's current one: the parameter stays as it was, an attachment shows it
// unchanged, and no such value is ever stored, not even for a moment. An infinite value takes the
// nearer end of the range, as any value beyond the range does.
//
// A range keeps its remap functions to itself, so the one given is kept whole and asked for
// everything but that one case.
template <typename Current>
juce::NormalisableRange<float> keepingCurrentForNaN(const juce::NormalisableRange<float>& range,
                                                    Current current)
{
    juce::NormalisableRange<float> finite{
        range.start, range.end,
        [range](float, float, float normalised) { return range.convertFrom0to1(normalised); },
        [range](float, float, float plain) { return range.convertTo0to1(plain); },
        [range, current](float, float, float plain)
        { return std::isnan(plain) ? current() : range.snapToLegalValue(plain); }};
    finite.interval = range.interval;
    finite.skew = range.skew;
    finite.symmetricSkew = range.symmetricSkew;
    return finite;
}

class FloatParameter final : public juce::AudioParameterFloat
{
public:
    FloatParameter(const juce::ParameterID& identifier, const juce::String& displayName,
                   const juce::NormalisableRange<float>& plainRange, float defaultValue,
                   const juce::String& unit)
        : AudioParameterFloat(identifier, displayName,
                              keepingCurrentForNaN(plainRange, [this] { return get(); }), defaultValue,
                              juce::AudioParameterFloatAttributes().withLabel(unit))
    {
    }
};

// A choice's own range rounds a value that is not a number to some index, which looks legal.
class ChoiceParameter final : public juce::AudioParameterChoice
{
public:
    ChoiceParameter(const juce::ParameterID& identifier, const juce::String& displayName,
                    const juce::StringArray& choiceNames, int defaultIndex)
        : AudioParameterChoice(identifier, displayName, choiceNames, defaultIndex),
          range(keepingCurrentForNaN(AudioParameterChoice::getNormalisableRange(),
                                     [this] { return static_cast<float>(getIndex()); }))
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

private:
    const juce::NormalisableRange<float> range;
};

// JUCE's bool parameter stores whatever value it is handed, without asking its range, in storage a
// subclass cannot reach; so the switches are built on the ranged base, with JUCE's steps and texts.
class BoolParameter final : public juce::RangedAudioParameter
{
public:
    BoolParameter(const juce::ParameterID& identifier, const juce::String& displayName, bool defaultOn)
        : RangedAudioParameter(identifier, displayName), defaultValue(defaultOn ? 1.0f : 0.0f),
          value(defaultValue)
    {
    }

    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }
    float getValue() const override { return value.load(); }
    void setValue(float newValue) override
    {
        if (!std::isnan(newValue))
            value.store(juce::jlimit(0.0f, 1.0f, newValue));
    }
    float getDefaultValue() const override { return defaultValue; }
    int getNumSteps() const override { return 2; }
    bool isDiscrete() const override { return true; }
    bool isBoolean() const override { return true; }
    juce::String getText(float normalised, int) const override
    {
        return normalised >= 0.5f ? TRANS("On") : TRANS("Off");
    }
    float getValueForText(const juce::String& text) const override
    {
        const auto word = text.toLowerCase();
        if (juce::StringArray{TRANS("on"), TRANS("yes"), TRANS("true")}.contains(word))
            return 1.0f;
        if (juce::StringArray{TRANS("off"), TRANS("no"), TRANS("false")}.contains(word))
            return 0.0f;
        return text.getIntValue() != 0 ? 1.0f : 0.0f;
    }

private:
    const float defaultValue;
    std::atomic<float> value;
    const juce::NormalisableRange<float> range =
        keepingCurrentForNaN({0.0f, 1.0f, 1.0f}, [this] { return std::round(value.load()); });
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
        layout.add(std::make_unique<FloatParameter>(nextId(identifier), name,
                                                    juce::NormalisableRange<float>{start, end, 0.0f, 1.0f},
                                                    defaultValue, label));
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
        "Hz"));

    addBoolParameter(runWhileStopped, "Run while stopped", true);
    return layout;
}
