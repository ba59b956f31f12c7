// lumetto_render: renders audio through a VST3 bundle offline, with a scripted transport.

#include "CommandLine.h"
#include "HostedPlugin.h"
#include "Signals.h"
#include "WavFiles.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace
{
using namespace host::cli;

constexpr const char* usage = R"(usage: lumetto_render [BUNDLE.vst3] [options]

Renders audio through a VST3 plug-in (default: the Lumetto bundle built with this tool).

  --set ID=VALUE      set a parameter by its string id, repeatable. On a choice or switch a
                      number is the index (rate_dial=6, bypass=1) and a name is the choice
                      (stereo_mode=Pan); on a float it is a value in the parameter's own range
                      (attack_ms=20), parsed by the plug-in itself
  --state FILE        load a saved state: a host state, or a bare state document such as a
                      ".lumetto" preset; applied before any --set
  --bpm N             tempo (default 120)
  --timesig N/D       time signature (default 4/4)
  --play-from PPQ     play from this position in quarter notes (default: play from 0)
  --stopped           transport stopped at the --play-from position
  --no-transport      report no position at all
  --in FILE.wav       input file (its own sample rate; a mono file feeds every channel)
  --signal KIND       generated input instead: sine:HZ, noise, dc, dc:LEVEL, chord, drums
                      (default chord)
  --rate N            sample rate for a generated signal (default 48000)
  --block N           block size (default 512)
  --channels 1|2      mono or stereo in and out (default 2)
  --seconds S         length (default 4 for a signal, the whole file for --in)
  --out FILE.wav      output (default out/lumetto-render.wav)
  --bits 24|32        24-bit integer or 32-bit float output (default 32)
  --time S            after the render, time more renders of the same input for about S
                      seconds, each followed by one through a second, bypassed instance set
                      up alike, and print the realtime factor of both (the median round of each)
)";

struct Options
{
    juce::File bundle{juce::String(LUMETTO_DEFAULT_BUNDLE)};
    std::vector<std::pair<juce::String, juce::String>> parameters;
    std::optional<juce::File> stateFile;
    host::Transport transport;
    std::optional<juce::File> inputFile;
    juce::String signal = "chord";
    double sampleRate = 48000.0;
    bool sampleRateGiven = false;
    int blockSize = 512;
    int channels = 2;
    std::optional<double> seconds;
    juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile("out/lumetto-render.wav");
    int bits = 32;
    double timingSeconds = 0.0;
};

// Splits at the first "/"; both halves must be digits only and at least 1. "7/8" gives 7 and 8,
// "7/0" fails on the denominator, "7" fails for want of a "/", and "3/4/4" fails because its
// denominator "4/4" holds a non-digit.
void parseTimeSignature(const juce::String& text, host::Transport& transport)
{
    const auto numerator = text.upToFirstOccurrenceOf("/", false, false);
    const auto denominator = text.fromFirstOccurrenceOf("/", false, false);
    if (!text.contains("/") || !numerator.containsOnly("0123456789") ||
        !denominator.containsOnly("0123456789") || numerator.getIntValue() < 1 ||
        denominator.getIntValue() < 1)
        throw UsageError{"--timesig needs N/D, for example 7/8, not \"" + text + "\""};
    transport.numerator = numerator.getIntValue();
    transport.denominator = denominator.getIntValue();
}

// The play mode is kept in a local and written into the transport only once every argument is
// read, so whichever of --stopped and --no-transport comes last wins.
Options parseArguments(const juce::StringArray& args)
{
    Options options;
    auto playMode = host::Transport::Mode::playing;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // Takes the argument after the option by advancing i, so the loop then skips it; when the
        // option is the last argument there is nothing to take and it is a usage error.
        const auto next = [&]
        {
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };

        // A UsageError with no message stands for help: main prints the usage to standard output
        // and returns 0 instead of 2.
        if (arg == "--help" || arg == "-h")
            throw UsageError{};
        else if (arg == "--set")
            options.parameters.push_back(parameterAssignment(next()));
        else if (arg == "--state")
            options.stateFile = fileArgument(next());
        else if (arg == "--bpm")
            options.transport.bpm = positiveNumber(arg, next());
        else if (arg == "--timesig")
            parseTimeSignature(next(), options.transport);
        else if (arg == "--play-from")
            options.transport.startPpq = number(arg, next());
        else if (arg == "--stopped")
            playMode = host::Transport::Mode::stopped;
        else if (arg == "--no-transport")
            playMode = host::Transport::Mode::none;
        else if (arg == "--in")
            options.inputFile = fileArgument(next());
        else if (arg == "--signal")
            options.signal = next();
        else if (arg == "--rate")
        {
            options.sampleRate = positiveNumber(arg, next());
            options.sampleRateGiven = true;
        }
        else if (arg == "--block")
            options.blockSize = static_cast<int>(positiveNumber(arg, next()));
        else if (arg == "--channels")
        {
            // Any value that does not read as exactly 1 or 2 is refused here, before a plug-in is
            // loaded.
            options.channels = next().getIntValue();
            if (options.channels != 1 && options.channels != 2)
                throw UsageError{"--channels is 1 or 2"};
        }
        else if (arg == "--seconds")
            options.seconds = positiveNumber(arg, next());
        else if (arg == "--out")
            options.output = fileArgument(next());
        else if (arg == "--bits")
        {
            options.bits = next().getIntValue();
            if (options.bits != 24 && options.bits != 32)
                throw UsageError{"--bits is 24 or 32"};
        }
        else if (arg == "--time")
            options.timingSeconds = positiveNumber(arg, next());
        else if (!arg.startsWith("--") && i == 0)
            options.bundle = fileArgument(arg);
        else
            throw UsageError{"unknown argument \"" + arg + "\""};
    }

    options.transport.mode = playMode;
    return options;
}

juce::AudioBuffer<float> generatedSignal(const Options& options)
{
    // Length in samples at the chosen rate, truncated; without --seconds it is 4 s, so 192000
    // samples at 48000 Hz.
    const auto numSamples = static_cast<int>(options.seconds.value_or(4.0) * options.sampleRate);
    const auto& kind = options.signal;
    const auto channels = options.channels;

    if (kind.startsWith("sine:"))
        return host::signals::sine(
            channels, numSamples, options.sampleRate,
            positiveNumber("--signal sine:", kind.fromFirstOccurrenceOf(":", false, false)));
    if (kind == "noise")
        return host::signals::noise(channels, numSamples);
    // The exact "dc" is tested before the "dc:" prefix, so a plain "dc" takes the generator's own
    // level and only "dc:LEVEL" passes a number, which may be any value, negative included.
    if (kind == "dc")
        return host::signals::dc(channels, numSamples);
    if (kind.startsWith("dc:"))
        return host::signals::dc(
            channels, numSamples,
            static_cast<float>(number("--signal dc:", kind.fromFirstOccurrenceOf(":", false, false))));
    if (kind == "chord")
        return host::signals::chord(channels, numSamples, options.sampleRate);
    // The drum pattern follows the --bpm tempo, so it lines up with the transport the plug-in is
    // told about.
    if (kind == "drums")
        return host::signals::drums(channels, numSamples, options.sampleRate, options.transport.bpm);
    throw UsageError{"unknown signal \"" + kind + "\""};
}

// The file's audio fitted to the plug-in's channel count and the requested length.
juce::AudioBuffer<float> fittedInput(const host::AudioFile& file, const Options& options)
{
    // Counted at the file's own rate: --seconds 2 on a 44100 Hz file gives 88200 samples. Without
    // --seconds the whole file is used.
    const auto numSamples =
        options.seconds ? static_cast<int>(*options.seconds * file.sampleRate) : file.audio.getNumSamples();
    juce::AudioBuffer<float> input(options.channels, numSamples);
    input.clear();
    // Only what both the file and the requested length hold is copied; when --seconds asks for
    // more than the file has, the rest stays silent because the buffer was cleared first.
    const auto copied = std::min(numSamples, file.audio.getNumSamples());
    for (int channel = 0; channel < options.channels; ++channel)
        input.copyFrom(channel, 0, file.audio, std::min(channel, file.audio.getNumChannels() - 1), 0, copied);
    return input;
}

juce::String describe(const host::Transport& transport)
{
    const auto metre = juce::String(transport.bpm) + " BPM " + juce::String(transport.numerator) + "/" +
                       juce::String(transport.denominator);
    switch (transport.mode)
    {
    case host::Transport::Mode::playing:
        return "playing from " + juce::String(transport.startPpq) + " at " + metre;
    case host::Transport::Mode::stopped:
        return "stopped at " + juce::String(transport.startPpq) + ", " + metre;
    case host::Transport::Mode::none:
        // A transport with no position leaves the switch and reports "no transport".
        break;
    }
    return "no transport";
}

int fail(const juce::String& message)
{
    std::cerr << "lumetto_render: " << message << "\n";
    return 1;
}

// A null plugin means loading failed, and error then says why.
struct Loaded
{
    std::unique_ptr<host::HostedPlugin> plugin;
    juce::String error;
};

// One prepared instance with the channels, the state and the parameters of the options.
Loaded loadConfigured(const Options& options)
{
    auto [plugin, loadError] =
        host::HostedPlugin::load(options.bundle, options.sampleRate, options.blockSize);
    if (plugin == nullptr)
        return {nullptr, loadError};
    std::cout << "loaded " << plugin->description().name << " " << plugin->description().version << " from "
              << options.bundle.getFullPathName() << "\n";

    // Channels are set first. The state goes in before the parameters, so any --set overrides what
    // the state file holds. The instance is prepared only once all of these are in place.
    if (!plugin->setChannels(options.channels))
        return {nullptr, "the plug-in refuses " + juce::String(options.channels) + " channels in and out"};

    if (options.stateFile && !loadState("lumetto_render", *plugin, *options.stateFile))
        return {nullptr, "cannot read " + options.stateFile->getFullPathName()};

    for (const auto& [id, value] : options.parameters)
        if (!setParameter(*plugin, id, value))
            return {nullptr,
                    "cannot set " + id + " to \"" + value + "\": unknown id, or a value it cannot take"};

    plugin->prepare(options.sampleRate, options.blockSize);
    return {std::move(plugin), {}};
}

// Seconds of audio per second of processing for one render of `input`, the transport starting
// again from its beginning.
double realtimeFactor(host::HostedPlugin& plugin, const juce::AudioBuffer<float>& input,
                      const Options& options)
{
    // A new play head for each round makes the transport start again from --play-from. For
    // example, 192000 samples at 48000 Hz is 4 s of audio; rendered in 0.05 s it gives a factor of
    // 80.
    host::ScriptedPlayHead playHead(options.transport, options.sampleRate);
    const auto start = std::chrono::steady_clock::now();
    plugin.render(input, playHead);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return input.getNumSamples() / options.sampleRate / elapsed.count();
}

// Takes the vector by value, so sorting leaves the caller's copy alone. With an even count it
// picks the upper of the two middle values: for six values, index 3.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Rounds alternate between the two instances, so that both see the same load on a busy machine.
int timeAgainstBypass(host::HostedPlugin& plugin, const juce::AudioBuffer<float>& input, Options options)
{
    std::cout << "for timing, a second instance set up alike and bypassed:\n";
    // Options came in by value, so the added bypass only reaches the second instance. Being
    // appended last, it overrides any --set bypass given on the command line.
    options.parameters.emplace_back("bypass", "1");
    auto [bypassed, error] = loadConfigured(options);
    if (bypassed == nullptr)
        return fail(error);

    // At least five rounds run however short --time is, and rounds go on while time is left; each
    // round times the plug-in once and the bypassed instance once, always in that order.
    constexpr std::size_t leastRounds = 5;
    const auto start = std::chrono::steady_clock::now();
    const std::chrono::duration<double> duration(options.timingSeconds);
    std::vector<double> factors, bypassedFactors;
    while (factors.size() < leastRounds || std::chrono::steady_clock::now() - start < duration)
    {
        factors.push_back(realtimeFactor(plugin, input, options));
        bypassedFactors.push_back(realtimeFactor(*bypassed, input, options));
    }
    // juce::String(value, 1) prints one decimal place.
    std::cout << "realtime factor " << juce::String(median(factors), 1) << " (median of " << factors.size()
              << " rounds), bypassed instance " << juce::String(median(bypassedFactors), 1) << "\n";
    return 0;
}

// Options is a copy here, so the sample rate can be replaced by the input file's own rate.
int render(Options options)
{
    std::optional<host::AudioFile> inputFile;
    if (options.inputFile)
    {
        juce::String error;
        inputFile = host::readWav(*options.inputFile, error);
        if (!inputFile)
            return fail(error);
        // The rates must match exactly, because the input is never resampled; a --rate left out
        // takes the file's rate.
        if (options.sampleRateGiven && !juce::exactlyEqual(options.sampleRate, inputFile->sampleRate))
            return fail("the input is at " + juce::String(inputFile->sampleRate) +
                        " Hz and is not resampled: leave out --rate");
        // From here the file's rate drives the plug-in's preparation, the play head and the output
        // file alike.
        options.sampleRate = inputFile->sampleRate;
    }
    // The input is built before the plug-in is loaded; a bad --signal therefore throws a
    // UsageError before any bundle is opened.
    const auto input = inputFile ? fittedInput(*inputFile, options) : generatedSignal(options);

    auto [plugin, error] = loadConfigured(options);
    if (plugin == nullptr)
        return fail(error);
    host::ScriptedPlayHead playHead(options.transport, options.sampleRate);
    const auto output = plugin->render(input, playHead);

    // getMagnitude is the peak absolute sample over every channel; above 1.0, a 24-bit integer
    // file clips. This is only a warning, and the file is still written.
    if (options.bits == 24 && output.getMagnitude(0, output.getNumSamples()) > 1.0f)
        std::cerr << "lumetto_render: warning: the output goes beyond full scale and is clipped in a "
                     "24-bit file; --bits 32 keeps it\n";

    juce::String writeError;
    if (!host::writeWav(options.output, output, options.sampleRate, options.bits, writeError))
        return fail(writeError);

    std::cout << "rendered " << juce::String(output.getNumSamples() / options.sampleRate, 2) << " s, "
              << output.getNumChannels() << " channel(s) at " << options.sampleRate << " Hz, block "
              << options.blockSize << ", " << describe(options.transport) << "\n"
              << "wrote " << options.output.getFullPathName() << "\n";
    // Timing reuses the instance that has just rendered, together with the same input buffer.
    if (options.timingSeconds > 0.0)
        return timeAgainstBypass(*plugin, input, options);
    return 0;
}
} // namespace

int main(int argc, char* argv[])
{
    // Lives for the whole of main, so JUCE's GUI and message support exist for as long as any
    // plug-in is loaded.
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    try
    {
        // UsageErrors thrown while rendering, such as an unknown --signal, land in the same catch
        // as parsing errors.
        return render(parseArguments(args));
    }
    catch (const UsageError& error)
    {
        if (error.message.isEmpty())
        {
            std::cout << usage;
            return 0;
        }
        // Usage errors exit with 2, while the failures reported through fail exit with 1.
        std::cerr << "lumetto_render: " << error.message << "\n\n" << usage;
        return 2;
    }
}
