/*
 * Pins down the processor as hosts see it. A table lists the 21 parameters in order with id, name,
 * kind, range, default and label, and each row is compared with the live parameter, including
 * version hint, skew and boolean text handling. Further tests check the choice lists, the
 * normalised defaults and the rate_hz skew curve. The VST3 id hash is recomputed independently and
 * compared with JUCE's String hash, and bypass, programs, name, MIDI, latency and the accepted bus
 * layouts are checked.
 */
#include "ParameterIds.h"
#include "ProcessorFixture.h"

#include <cstdint>
#include <string_view>

namespace
{
// Chooses which JUCE parameter class, and which extra checks, each row expects.
enum class Kind
{
    choice,
    floating,
    boolean
};

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float start; // for choices: 0; for bools: 0
    float end;   // for choices: number of choices - 1; for bools: 1
    // A plain value, compared with the normalised default after conversion.
    float defaultValue;
    const char* label;
};

// Order matters: row i must be parameter i with version hint i + 1, so a new parameter has to be
// appended here with the next hint.
const ParameterRow parameterTable[]{
    {"rate_dial", "Rate", Kind::choice, 0, 7, 5, ""},
    {"timing", "Timing", Kind::choice, 0, 2, 0, ""},
    {"snap_rate", "Rate snap", Kind::boolean, 0, 1, 0, ""},
    {"attack_ms", "Attack", Kind::floating, 0.5f, 250, 5, "ms"},
    {"release_ms", "Release", Kind::floating, 0.5f, 500, 40, "ms"},
    {"length_pct", "Length", Kind::floating, 5, 100, 65, "%"},
    {"depth_pct", "Depth", Kind::floating, 0, 100, 100, "%"},
    {"stereo_mode", "Stereo mode", Kind::choice, 0, 1, 0, ""},
    {"stereo_phase", "Stereo phase", Kind::floating, 0, 180, 0, "degrees"},
    {"build_enabled", "Build on", Kind::boolean, 0, 1, 0, ""},
    {"build_pct", "Build", Kind::floating, 0, 100, 75, "%"},
    {"filter_type", "Filter type", Kind::choice, 0, 2, 0, ""},
    {"harmonic_mode", "Harmonic mode", Kind::boolean, 0, 1, 0, ""},
    {"drive_pct", "Drive", Kind::floating, 0, 100, 35, "%"},
    {"drive_character", "Drive character", Kind::choice, 0, 2, 0, ""},
    {"drive_link", "Drive link", Kind::boolean, 0, 1, 1, ""},
    {"output_db", "Output", Kind::floating, -24, 6, 0, "dB"},
    {"bypass", "Bypass", Kind::boolean, 0, 1, 0, ""},
    {"rate_mode", "Rate mode", Kind::choice, 0, 1, 0, ""},
    {"rate_hz", "Rate Hz", Kind::floating, 0.01f, 40, 2, "Hz"},
    {"run_while_stopped", "Run while stopped", Kind::boolean, 0, 1, 1, ""},
};

// The VST3 client's identifier rule, written out independently of JUCE.
std::uint32_t hostParameterId(const char* identifier)
{
    // Folds in each byte as h = 31 * h + byte, wrapping at 32 bits, then clears bit 31 so the
    // result is non-negative as a signed 32-bit value; for example "ab" gives 31 * 97 + 98 = 3105.
    std::uint32_t h = 0;
    for (const char* c = identifier; *c != 0; ++c)
        h = 31u * h + static_cast<std::uint32_t>(static_cast<unsigned char>(*c));
    return h & 0x7fffffffu;
}
} // namespace

using ParameterLayout = ProcessorFixture;

TEST_F(ParameterLayout, HasTheTwentyOneParametersInOrderWithTheirIdentity)
{
    const auto& all = processor.getParameters();
    ASSERT_EQ(static_cast<size_t>(all.size()), std::size(parameterTable));

    for (size_t i = 0; i < std::size(parameterTable); ++i)
    {
        const auto& row = parameterTable[i];
        SCOPED_TRACE(row.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*>(all[static_cast<int>(i)]);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->getParameterID(), row.id);
        EXPECT_EQ(parameter->getName(100), row.name);
        EXPECT_EQ(parameter->getVersionHint(), static_cast<int>(i) + 1);
        EXPECT_EQ(parameter->getLabel(), row.label);
        EXPECT_TRUE(parameter->isAutomatable());
        EXPECT_FALSE(parameter->isMetaParameter());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ(range.start, row.start);
        EXPECT_FLOAT_EQ(range.end, row.end);
        EXPECT_FALSE(range.symmetricSkew);
        if (row.kind == Kind::floating)
        {
            EXPECT_EQ(range.interval, 0.0f);
            // Floating ranges must be continuous (interval 0) and linear, except rate_hz, whose
            // skew is 0.35.
            EXPECT_EQ(range.skew, std::string_view(row.id) == "rate_hz" ? 0.35f : 1.0f);
        }
        // The default is checked twice: as the normalised default converted to plain, and as the
        // plain value the fixture currently reads.
        EXPECT_FLOAT_EQ(parameter->convertFrom0to1(parameter->getDefaultValue()), row.defaultValue);
        EXPECT_FLOAT_EQ(plain(row.id), row.defaultValue);

        switch (row.kind)
        {
        case Kind::choice:
            EXPECT_NE(dynamic_cast<juce::AudioParameterChoice*>(parameter), nullptr);
            break;
        case Kind::boolean:
            // Shown and read by hosts as JUCE's own switches are.
            EXPECT_TRUE(parameter->isBoolean());
            EXPECT_TRUE(parameter->isDiscrete());
            EXPECT_EQ(parameter->getNumSteps(), 2);
            EXPECT_EQ(parameter->getText(1.0f, 0), "On");
            EXPECT_EQ(parameter->getText(0.0f, 0), "Off");
            // These spellings must parse to on or off as shown, so hosts that send text get the
            // expected value.
            for (const auto& [text, normalised] : std::initializer_list<std::pair<const char*, float>>{
                     {"on", 1.0f}, {"Yes", 1.0f}, {"1", 1.0f}, {"off", 0.0f}, {"false", 0.0f}, {"0", 0.0f}})
                EXPECT_EQ(parameter->getValueForText(text), normalised) << text;
            break;
        case Kind::floating:
            EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(parameter), nullptr);
            break;
        }
    }
}

TEST_F(ParameterLayout, ChoiceListsAndRateNames)
{
    const auto choicesOf = [this](const char* id)
    { return dynamic_cast<juce::AudioParameterChoice*>(processor.parameters.getParameter(id))->choices; };
    EXPECT_EQ(choicesOf("rate_dial"),
              juce::StringArray({"4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"}));
    EXPECT_EQ(choicesOf("timing"), juce::StringArray({"Straight", "Dotted", "Triplet"}));
    EXPECT_EQ(choicesOf("stereo_mode"), juce::StringArray({"Pulse", "Pan"}));
    EXPECT_EQ(choicesOf("filter_type"), juce::StringArray({"Low-pass", "High-pass", "Peak"}));
    EXPECT_EQ(choicesOf("drive_character"), juce::StringArray({"Warm", "Grit", "Heavy"}));
    EXPECT_EQ(choicesOf("rate_mode"), juce::StringArray({"Sync", "Hz"}));
}

TEST_F(ParameterLayout, NormalisedValuesAsTheHostSeesThem)
{
    const auto normalisedDefault = [this](const char* id)
    { return processor.parameters.getParameter(id)->getValue(); };
    // rate_dial defaults to choice 5 of 0 .. 7, giving 5 / 7. output_db 0 on -24 .. 6 gives 24 /
    // 30 = 0.8. rate_hz 2 Hz maps back through the skew as ((2 - 0.01) / 39.99)^0.35, about
    // 0.3499.
    EXPECT_NEAR(normalisedDefault("rate_dial"), 5.0f / 7.0f, 1e-6f);
    EXPECT_NEAR(normalisedDefault("output_db"), 0.8f, 1e-6f);
    EXPECT_NEAR(normalisedDefault("rate_hz"), 0.3499f, 1e-4f);

    auto* rateHz = processor.parameters.getParameter("rate_hz");
    // With skew 0.35, JUCE maps normalised x to start + (end - start) * x^(1 / 0.35). At 0.5 that
    // is 0.01 + 39.99 * 0.5^2.857, about 0.01 + 39.99 * 0.138, about 5.53.
    EXPECT_NEAR(rateHz->convertFrom0to1(0.5f), 0.01 + 39.99 * std::pow(0.5, 1.0 / 0.35), 1e-4);
    EXPECT_NEAR(rateHz->convertFrom0to1(0.5f), 5.53f, 0.01f);
    EXPECT_FLOAT_EQ(rateHz->convertFrom0to1(0.0f), 0.01f);
    EXPECT_FLOAT_EQ(rateHz->convertFrom0to1(1.0f), 40.0f);
}

TEST_F(ParameterLayout, HostIdentifiersAreTheIdentifierHashWithTheTopBitCleared)
{
    // Fixed expected values keep the rule pinned, so the helper and JUCE cannot drift together
    // unnoticed; any change to the rule would change the ids hosts see.
    EXPECT_EQ(hostParameterId("bypass"), 773352680u);
    EXPECT_EQ(hostParameterId("attack_ms"), 1668579069u);
    for (const auto& row : parameterTable)
    {
        // JUCE's VST3 client derives the id from String::hashCode; the two must agree.
        const auto juceHash = static_cast<std::uint32_t>(juce::String(row.id).hashCode()) & 0x7fffffffu;
        EXPECT_EQ(juceHash, hostParameterId(row.id)) << row.id;
    }
}

TEST_F(ParameterLayout, BypassIsTheHostBypassAndThereIsOneProgram)
{
    EXPECT_EQ(processor.getBypassParameter(), processor.parameters.getParameter("bypass"));
    EXPECT_EQ(processor.getNumPrograms(), 1);
    EXPECT_EQ(processor.getCurrentProgram(), 0);
    // There is only one program, and the name asked for with index 3 still comes back as Default.
    EXPECT_EQ(processor.getProgramName(3), "Default");
    EXPECT_EQ(processor.getName(), "Lumetto");
    EXPECT_EQ(processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(processor.acceptsMidi());
    EXPECT_FALSE(processor.producesMidi());
    EXPECT_EQ(processor.getLatencySamples(), 0);
}

namespace
{
using Set = juce::AudioChannelSet;
struct LayoutCase
{
    Set input;
    Set output;
    bool supported;
};
} // namespace

TEST_F(ParameterLayout, AcceptsMatchingMonoOrStereoOnly)
{
    // Only matching mono or stereo in and out pass. Mismatched widths, 5.1, quad and a disabled
    // bus on either side are refused.
    const LayoutCase cases[]{
        {Set::mono(), Set::mono(), true},
        {Set::stereo(), Set::stereo(), true},
        {Set::mono(), Set::stereo(), false},
        {Set::stereo(), Set::mono(), false},
        {Set::create5point1(), Set::create5point1(), false},
        {Set::quadraphonic(), Set::quadraphonic(), false},
        {Set::disabled(), Set::stereo(), false},
        {Set::stereo(), Set::disabled(), false},
        {Set::disabled(), Set::disabled(), false},
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.input);
        layout.outputBuses.add(c.output);
        EXPECT_EQ(processor.checkBusesLayoutSupported(layout), c.supported)
            << c.input.getDescription() << " -> " << c.output.getDescription();
    }
    EXPECT_EQ(processor.getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(processor.getBus(false, 0)->getName(), "Output");
    // The default main input bus has two channels.
    EXPECT_EQ(processor.getMainBusNumInputChannels(), 2);
}
