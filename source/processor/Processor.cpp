/*
 * Wires the plugin to the host. The constructor builds the parameter tree and caches raw value
 * pointers. Each audio block, bypassed or not, goes through processAudio, which reads the
 * transport, stores what the editor shows and hands the buffer, settings and transport to the
 * engine. Host bypass reaches the engine as a flag instead of skipping it.
 */
#include "Processor.h"

#include "Editor.h"
#include "ParameterIds.h"

Processor::Processor()
    : juce::AudioProcessor(BusesProperties()
                               .withInput("Input", juce::AudioChannelSet::stereo(), true)
                               .withOutput("Output", juce::AudioChannelSet::stereo(), true)),
      parameters(*this, nullptr, "LumettoState", createParameterLayout())
{
    using namespace ParameterIds;
    // Element i's value pointer lands in rawParameters[i], so this order decides which slot each
    // id occupies.
    constexpr std::array<const char*, rawCount> rawIds{
        attackMs,  releaseMs,    lengthPct, depthPct,    outputDb,   buildEnabled, buildPct,
        drivePct,  bypass,       timing,    stereoPhase, stereoMode, filterType,   driveCharacter,
        driveLink, harmonicMode, snapRate,  rateDial,    rateMode,   rateHz,       runWhileStopped};
    for (size_t i = 0; i < rawIds.size(); ++i)
        rawParameters[i] = parameters.getRawParameterValue(rawIds[i]);

    // The listener keeps the last nonzero depth for toggleDepth, and the destructor removes it so
    // the tree never calls a destroyed processor.
    parameters.addParameterListener(depthPct, this);
}

Processor::~Processor()
{
    parameters.removeParameterListener(ParameterIds::depthPct, this);
}

const juce::String Processor::getName() const
{
    return "Lumetto";
}

void Processor::prepareToPlay(double sampleRate, int)
{
    engine.prepare(sampleRate);
}

void Processor::releaseResources() {}

void Processor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio(buffer, false);
}

void Processor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    processAudio(buffer, true);
}

void Processor::processAudio(juce::AudioBuffer<float>& buffer, bool forceBypass)
{
    const juce::ScopedNoDenormals noDenormals;

    // Tempo and metre the host leaves out carry over from earlier blocks, and only values reported
    // in this block overwrite the stored ones.
    const RememberedTransport remembered{hostBpm.load(std::memory_order_relaxed), timeSigNumerator.load(),
                                         timeSigDenominator.load()};
    const auto block = readBlockTransport(getPlayHead(), remembered);
    if (block.timeSigReported)
    {
        timeSigNumerator.store(block.info.timeSigNumerator);
        timeSigDenominator.store(block.info.timeSigDenominator);
    }
    if (block.tempoReported)
        hostBpm.store(block.info.bpm, std::memory_order_relaxed);
    // Stored as its int value for the editor's status line.
    transportState.store(static_cast<int>(block.state), std::memory_order_relaxed);

    // The host's bypass call and a bypass parameter at 0.5 or above both mean bypassed, but the
    // engine still runs and is told to bypass.
    const bool bypassed = forceBypass || raw(rawBypass) >= 0.5f;
    const auto settings = getEngineSettings();

    engine.process(buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples(),
                   settings, block.info, bypassed);
}

double Processor::getTailLengthSeconds() const
{
    return 0.0;
}
bool Processor::acceptsMidi() const
{
    return false;
}
bool Processor::producesMidi() const
{
    return false;
}

juce::AudioProcessorParameter* Processor::getBypassParameter() const
{
    return parameters.getParameter(ParameterIds::bypass);
}

juce::AudioProcessorEditor* Processor::createEditor()
{
    return new ui::Editor(*this);
}

bool Processor::hasEditor() const
{
    return true;
}
int Processor::getNumPrograms()
{
    return 1;
}
int Processor::getCurrentProgram()
{
    return 0;
}
void Processor::setCurrentProgram(int) {}
const juce::String Processor::getProgramName(int)
{
    return "Default";
}
void Processor::changeProgramName(int, const juce::String&) {}

// Only mono to mono and stereo to stereo pass, so stereo in with mono out is refused.
bool Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();
    return input == output &&
           (output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Processor();
}
