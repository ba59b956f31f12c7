#pragma once

#include "ScriptedPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <string_view>

namespace host
{
// One instance of a VST3 plug-in loaded through JUCE's VST3 hosting, driven offline on the
// calling (message) thread.
class HostedPlugin
{
public:
    struct LoadResult
    {
        std::unique_ptr<HostedPlugin> plugin;
        juce::String error;
    };

    // Loads the first audio class of a .vst3 bundle, stereo in and out until told otherwise.
    static LoadResult load(const juce::File& bundle, double sampleRate, int blockSize);

    // Wraps an instance already created from `description`.
    HostedPlugin(std::unique_ptr<juce::AudioPluginInstance> instance,
                 const juce::PluginDescription& description, double sampleRate, int blockSize);
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    juce::AudioPluginInstance& instance() { return *plugin; }
    const juce::PluginDescription& description() const { return pluginDescription; }

    // Asks the plug-in for this main-bus layout; false (and the old layout kept) if it refuses.
    bool setLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);
    // The same channel count, 1 or 2, in and out.
    bool setChannels(int channels);
    int inputChannels() const;
    int outputChannels() const;

    // The hosted parameter whose VST3 id is the hash of this string identifier.
    juce::AudioProcessorParameter* findParameter(std::string_view identifier) const;

    // A plain value as the plug-in shows it. On a stepped parameter (choice or switch) a
    // number is the step index, normalised by the step count; anything else goes through the
    // plug-in's own text parsing, so a float takes a value in its own range and a choice its
    // name. False for an unknown identifier, a step index out of range, an unknown name, or a
    // float given no number.
    bool setParameter(std::string_view identifier, const juce::String& plainValue);
    bool setNormalisedValue(std::string_view identifier, float value);

    // The hosted instance's state: JUCE's "VST3PluginState" wrapper.
    juce::MemoryBlock getHostState();
    void setHostState(const juce::MemoryBlock& hostState);

    // The plug-in's own bytes as its VST3 component saves them, ending in JUCE's trailer.
    juce::MemoryBlock getComponentState();

    // Accepts a saved host state, component state with the trailer, or a bare state document
    // such as a preset file (given the empty trailer a host would have stored with it).
    void loadStateOrPreset(const juce::MemoryBlock& data);

    void prepare(double sampleRate, int blockSize);

    // Processes `input` (inputChannels() channels) in blocks of the prepared size, the play
    // head advancing after each block, and returns outputChannels() channels of the same length.
    juce::AudioBuffer<float> render(const juce::AudioBuffer<float>& input, ScriptedPlayHead& playHead);

private:
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::PluginDescription pluginDescription;
    std::map<juce::String, juce::AudioProcessorParameter*> parametersByHostId;
    double sampleRate;
    int blockSize;
    bool prepared = false;
};
} // namespace host
