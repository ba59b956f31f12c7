/*
 * Loads a VST3 bundle through JUCE's hosting, finds its parameters by hashed identifier, and
 * renders audio offline block by block. load creates the instance and wraps it, and the
 * constructor indexes the parameters once so the setters can look them up. The `prepared` flag is
 * shared state: render prepares lazily, setLayout releases and prepares again around a layout
 * change, and the destructor releases only if prepared. The state calls convert between host state
 * and component state through the HostState helpers.
 */
#include "HostedPlugin.h"

#include "HostState.h"

#include <algorithm>

namespace host
{
namespace
{
// Copies the first description JUCE finds in the bundle, with no check of its category; nullopt
// when the bundle yields none.
std::optional<juce::PluginDescription> firstAudioClass(juce::VST3PluginFormat& format,
                                                       const juce::File& bundle)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile(found, bundle.getFullPathName());
    if (found.isEmpty())
        return std::nullopt;
    return *found.getFirst();
}

juce::AudioChannelSet channelSetFor(int channels)
{
    // Any count other than 1 gives stereo; setChannels lets only 1 or 2 through.
    return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
}

bool isStepped(const juce::AudioProcessorParameter& parameter)
{
    // Stepped means more than one step and a count other than JUCE's default, which continuous
    // parameters report; a three-way choice gives 3 and counts.
    return parameter.getNumSteps() != juce::AudioProcessor::getDefaultNumParameterSteps() &&
           parameter.getNumSteps() > 1;
}

bool startsWithNumber(const juce::String& text)
{
    // Signs are trimmed first, so "-3" and "+.5" pass, while "-" or "dB" do not.
    const auto digits = text.trimCharactersAtStart("+-");
    return digits.isNotEmpty() && (juce::CharacterFunctions::isDigit(digits[0]) || digits.startsWith("."));
}

bool isIndex(const juce::String& text)
{
    // Under nine digits keeps getIntValue inside int range; "12" is an index, while "-1" and "1.5"
    // are not.
    return text.isNotEmpty() && text.containsOnly("0123456789") && text.length() < 9;
}
} // namespace

HostedPlugin::LoadResult HostedPlugin::load(const juce::File& bundle, double rate, int block)
{
    if (!bundle.exists())
        return {nullptr, "no plug-in bundle at " + bundle.getFullPathName()};

    juce::VST3PluginFormat format;
    const auto description = firstAudioClass(format, bundle);
    if (!description)
        return {nullptr, "no VST3 audio class found in " + bundle.getFullPathName()};

    juce::String error;
    auto instance = format.createInstanceFromDescription(*description, rate, block, error);
    if (instance == nullptr)
        return {nullptr, "could not create " + description->name + ": " + error};

    return {std::make_unique<HostedPlugin>(std::move(instance), *description, rate, block), {}};
}

HostedPlugin::HostedPlugin(std::unique_ptr<juce::AudioPluginInstance> instance,
                           const juce::PluginDescription& description, double rate, int block)
    : plugin(std::move(instance)), pluginDescription(description), sampleRate(rate), blockSize(block)
{
    // Only JUCE's hosted parameters enter the map; any other parameter can never be found by
    // identifier.
    for (auto* parameter : plugin->getParameters())
        if (const auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(parameter))
            parametersByHostId[hosted->getParameterID()] = parameter;
}

HostedPlugin::~HostedPlugin()
{
    // Releases only what prepare acquired, and clears the play head so the plug-in keeps no
    // pointer to the one render was given.
    if (prepared)
        plugin->releaseResources();
    plugin->setPlayHead(nullptr);
}

bool HostedPlugin::setLayout(const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    auto layout = plugin->getBusesLayout();
    layout.getChannelSet(true, 0) = input;
    layout.getChannelSet(false, 0) = output;

    // The plug-in is released before its layout changes, then prepared again at the stored rate
    // and block whether or not the layout was accepted.
    const auto wasPrepared = prepared;
    if (wasPrepared)
    {
        plugin->releaseResources();
        prepared = false;
    }
    const auto accepted = plugin->setBusesLayout(layout);
    if (wasPrepared)
        prepare(sampleRate, blockSize);
    return accepted;
}

bool HostedPlugin::setChannels(int channels)
{
    if (channels != 1 && channels != 2)
        return false;
    return setLayout(channelSetFor(channels), channelSetFor(channels));
}

int HostedPlugin::inputChannels() const
{
    return plugin->getMainBusNumInputChannels();
}

int HostedPlugin::outputChannels() const
{
    return plugin->getMainBusNumOutputChannels();
}

juce::AudioProcessorParameter* HostedPlugin::findParameter(std::string_view identifier) const
{
    // The identifier is hashed to its VST3 id and wrapped as a juce::String to match the map's
    // keys.
    const auto found = parametersByHostId.find(juce::String(vst3ParameterId(identifier)));
    return found == parametersByHostId.end() ? nullptr : found->second;
}

bool HostedPlugin::setNormalisedValue(std::string_view identifier, float value)
{
    auto* parameter = findParameter(identifier);
    if (parameter == nullptr)
        return false;
    // Out-of-range values are clamped, so 1.3 is set as 1.
    parameter->setValueNotifyingHost(std::clamp(value, 0.0f, 1.0f));
    return true;
}

bool HostedPlugin::setParameter(std::string_view identifier, const juce::String& plainValue)
{
    auto* parameter = findParameter(identifier);
    if (parameter == nullptr)
        return false;

    const auto text = plainValue.trim();
    if (!isStepped(*parameter))
        return startsWithNumber(text) && setNormalisedValue(identifier, parameter->getValueForText(text));

    // With 5 steps lastStep is 4, so "2" sets 2/4 = 0.5 and "5" is refused; isStepped guarantees
    // lastStep is at least 1.
    const auto lastStep = parameter->getNumSteps() - 1;
    if (isIndex(text))
    {
        const auto step = text.getIntValue();
        return step <= lastStep &&
               setNormalisedValue(identifier, static_cast<float>(step) / static_cast<float>(lastStep));
    }

    // A stepped parameter's text parser falls back to its first step on an unknown name, so
    // only a name that reads back as itself is taken.
    const auto value = parameter->getValueForText(text);
    return parameter->getText(value, 128).equalsIgnoreCase(text) && setNormalisedValue(identifier, value);
}

juce::MemoryBlock HostedPlugin::getHostState()
{
    juce::MemoryBlock state;
    plugin->getStateInformation(state);
    return state;
}

void HostedPlugin::setHostState(const juce::MemoryBlock& hostState)
{
    plugin->setStateInformation(hostState.getData(), static_cast<int>(hostState.getSize()));
}

juce::MemoryBlock HostedPlugin::getComponentState()
{
    // An empty block when no component state can be read out of the host state.
    return componentStateOf(getHostState()).value_or(juce::MemoryBlock{});
}

void HostedPlugin::loadStateOrPreset(const juce::MemoryBlock& data)
{
    // Data that already parses as a host state goes in as it is; anything else is taken as
    // component state and wrapped.
    if (componentStateOf(data))
    {
        setHostState(data);
        return;
    }

    auto componentState = data;
    if (!endsWithJuceTrailer(componentState))
        componentState.append(emptyJuceTrailer().getData(), emptyJuceTrailer().getSize());
    setHostState(hostStateFor(componentState));
}

void HostedPlugin::prepare(double rate, int block)
{
    if (prepared)
        plugin->releaseResources();
    // Stored so render and setLayout prepare again with the same values.
    sampleRate = rate;
    blockSize = block;
    plugin->setRateAndBufferSizeDetails(rate, block);
    plugin->prepareToPlay(rate, block);
    prepared = true;
}

juce::AudioBuffer<float> HostedPlugin::render(const juce::AudioBuffer<float>& input,
                                              ScriptedPlayHead& playHead)
{
    if (!prepared)
        prepare(sampleRate, blockSize);

    const auto numIn = inputChannels();
    const auto numOut = outputChannels();
    const auto length = input.getNumSamples();

    juce::AudioBuffer<float> output(numOut, length);
    // One scratch buffer wide enough for both sides, because processBlock works in place.
    juce::AudioBuffer<float> block(std::max(numIn, numOut), blockSize);
    juce::MidiBuffer midi;
    plugin->setPlayHead(&playHead);

    for (int start = 0; start < length; start += blockSize)
    {
        const auto count = std::min(blockSize, length - start);
        // The last block is shortened: with blockSize 512 and 1200 samples the blocks run 512, 512
        // and 176, and the existing allocation is kept.
        block.setSize(block.getNumChannels(), count, false, false, true);
        // Cleared so that channels the input does not fill start silent.
        block.clear();
        for (int channel = 0; channel < std::min(numIn, input.getNumChannels()); ++channel)
            block.copyFrom(channel, 0, input, channel, start, count);

        plugin->processBlock(block, midi);
        // Whatever MIDI the plug-in produced is discarded, so each block starts with none.
        midi.clear();

        for (int channel = 0; channel < numOut; ++channel)
            output.copyFrom(channel, start, block, channel, 0, count);
        // The play head moves by the samples just processed, so the next block sees the position
        // that follows.
        playHead.advance(count);
    }
    return output;
}
} // namespace host
