#pragma once

#include "CurrentPreset.h"
#include "Engine.h"
#include "EngineSettings.h"
#include "HostTransport.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// The plug-in instance the host talks to: buses, the parameter tree, the per-block routine
// and the state document. The engine does the sound; this class only translates.
class Processor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    Processor();
    ~Processor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // The double-precision versions stay JUCE's: the plug-in does not ask for double processing.
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void parameterChanged(const juce::String& parameterID, float newValue) override;

    EngineSettings getEngineSettings() const;
    void toggleDepth();
    // Makes `depth` the one the toggle brings back, as long as it is above 0.
    void setDepthToRestore(float depth);
    void randomizeParameters(juce::Random& random);

    // Applies a state document in full and returns true, or refuses it and changes nothing.
    // Presets leave the current bypass and editor width alone.
    bool loadState(const void* data, int sizeInBytes, bool isPreset);

    void processAudio(juce::AudioBuffer<float>& buffer, bool forceBypass);

    static constexpr int defaultEditorWidth = 960;
    static constexpr int minEditorWidth = 760;
    static constexpr int maxEditorWidth = 1520;

    juce::AudioProcessorValueTreeState parameters;
    std::atomic<int> editorWidth{defaultEditorWidth};
    std::atomic<double> hostBpm{120.0};
    std::atomic<int> timeSigNumerator{4};
    std::atomic<int> timeSigDenominator{4};
    std::atomic<int> transportState{static_cast<int>(TransportState::noPosition)};
    std::atomic<bool> driveModel{true};
    std::atomic<bool> soundRevision{true};
    std::atomic<bool> independentPan{true};
    std::atomic<float> lastActiveDepth{100.0f};
    CurrentPreset currentPreset;

private:
    Engine engine;

    // Raw values read on every block, in a fixed order so the snapshot is one pass of loads.
    enum RawIndex
    {
        rawAttack,
        rawRelease,
        rawLength,
        rawDepth,
        rawOutput,
        rawBuildEnabled,
        rawBuild,
        rawDrive,
        rawBypass,
        rawTiming,
        rawStereoPhase,
        rawStereoMode,
        rawFilterType,
        rawDriveCharacter,
        rawDriveLink,
        rawHarmonicMode,
        rawSnapRate,
        rawRateDial,
        rawRateMode,
        rawRateHz,
        rawRunWhileStopped,
        rawCount
    };
    std::array<std::atomic<float>*, rawCount> rawParameters{};

    float raw(RawIndex index) const
    {
        return rawParameters[static_cast<size_t>(index)]->load(std::memory_order_acquire);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Processor)
};
