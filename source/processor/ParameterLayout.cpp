#include "ParameterIds.h"
#include "Processor.h"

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
    {
        layout.add(
            std::make_unique<juce::AudioParameterChoice>(nextId(identifier), name, choices, defaultIndex));
    };
    const auto addFloatParameter = [&](const char* identifier, const char* name, const char* label,
                                       float start, float end, float defaultValue)
    {
        layout.add(std::make_unique<juce::AudioParameterFloat>(
            nextId(identifier), name, juce::NormalisableRange<float>{start, end, 0.0f, 1.0f}, defaultValue,
            juce::AudioParameterFloatAttributes().withLabel(label)));
    };
    const auto addBoolParameter = [&](const char* identifier, const char* name, bool defaultValue)
    { layout.add(std::make_unique<juce::AudioParameterBool>(nextId(identifier), name, defaultValue)); };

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
    layout.add(std::make_unique<juce::AudioParameterFloat>(
        nextId(rateHz), "Rate Hz", juce::NormalisableRange<float>{0.01f, 40.0f, 0.0f, rateHzSkew}, 2.0f,
        juce::AudioParameterFloatAttributes().withLabel("Hz")));

    addBoolParameter(runWhileStopped, "Run while stopped", true);
    return layout;
}
