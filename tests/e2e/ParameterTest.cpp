/*
 * Checks the hosted plugin's parameters against a table of expected rows kept in the order the
 * host lists them, so the listing test can compare entry by entry by index. The helper normalised
 * turns a row's plain default into the 0..1 value the host reports, using the row's range and
 * skew. Other tests pin the hashed VST3 IDs, the names shown for choices, rate_hz's skew, the
 * bypass wiring, and setting values by identifier in plain units, including the inputs that must
 * be refused.
 */
#include "HostedLumetto.h"

#include <cmath>
#include <map>
#include <vector>

namespace e2e
{
namespace
{
// The kind picks the expected step count: numbers use JUCE's default step count, while choices and
// toggles have end + 1 steps.
enum class Kind
{
    choice,
    toggle,
    number
};

struct ParameterRow
{
    const char* id;
    const char* name;
    Kind kind;
    float start; // a choice's first index, a toggle's off, a number's range start
    float end;   // a choice's last index, a toggle's on, a number's range end
    // In plain units, like start and end, so it goes through normalised before being compared with
    // host values.
    float plainDefault;
    const char* label;
    // This is an exponent on the 0..1 proportion. It defaults to 1, which is linear, and only
    // rate_hz sets 0.35.
    float skew = 1.0f;
};

// Every parameter in the order the host lists them.
const std::vector<ParameterRow> parameterTable{
    {"rate_dial", "Rate", Kind::choice, 0, 7, 5, ""},
    {"timing", "Timing", Kind::choice, 0, 2, 0, ""},
    {"snap_rate", "Rate snap", Kind::toggle, 0, 1, 0, ""},
    {"attack_ms", "Attack", Kind::number, 0.5f, 250, 5, "ms"},
    {"release_ms", "Release", Kind::number, 0.5f, 500, 40, "ms"},
    {"length_pct", "Length", Kind::number, 5, 100, 65, "%"},
    {"depth_pct", "Depth", Kind::number, 0, 100, 100, "%"},
    {"stereo_mode", "Stereo mode", Kind::choice, 0, 1, 0, ""},
    {"stereo_phase", "Stereo phase", Kind::number, 0, 180, 0, "degrees"},
    {"build_enabled", "Build on", Kind::toggle, 0, 1, 0, ""},
    {"build_pct", "Build", Kind::number, 0, 100, 75, "%"},
    {"filter_type", "Filter type", Kind::choice, 0, 2, 0, ""},
    {"harmonic_mode", "Harmonic mode", Kind::toggle, 0, 1, 0, ""},
    {"drive_pct", "Drive", Kind::number, 0, 100, 35, "%"},
    {"drive_character", "Drive character", Kind::choice, 0, 2, 0, ""},
    {"drive_link", "Drive link", Kind::toggle, 0, 1, 1, ""},
    {"output_db", "Output", Kind::number, -24, 6, 0, "dB"},
    {"bypass", "Bypass", Kind::toggle, 0, 1, 0, ""},
    {"rate_mode", "Rate mode", Kind::choice, 0, 1, 0, ""},
    {"rate_hz", "Rate Hz", Kind::number, 0.01f, 40, 2, "Hz", 0.35f},
    {"run_while_stopped", "Run while stopped", Kind::toggle, 0, 1, 1, ""},
};

// Takes the proportion through the range and raises it to skew. For rate_hz's default of 2 Hz, (2
// - 0.01) / 39.99 ≈ 0.0498, and that to the power 0.35 is about 0.35. For rate_dial's default of 5
// in 0..7, the result is 5/7 ≈ 0.714.
double normalised(const ParameterRow& row, double plain)
{
    const auto proportion = (plain - row.start) / (row.end - row.start);
    return std::pow(proportion, static_cast<double>(row.skew));
}

using LumettoParameters = HostedLumetto;

TEST_F(LumettoParameters, HostKnowsBypassAndAttackByTheirHashedIds)
{
    const auto hostIds = [this]
    {
        // Keyed by the parameter ID string the host reports, which is a decimal hash and not the
        // identifier.
        std::map<juce::String, juce::String> names;
        for (const auto* p : plugin->instance().getParameters())
            names[dynamic_cast<const juce::HostedAudioProcessorParameter*>(p)->getParameterID()] =
                p->getName(64);
        return names;
    }();

    // at() throws when a hash is absent, which fails the test instead of comparing against an
    // empty name.
    EXPECT_EQ(hostIds.at("773352680"), "Bypass");
    EXPECT_EQ(hostIds.at("1668579069"), "Attack");
    EXPECT_EQ(host::vst3ParameterId("bypass"), 773352680u);
    EXPECT_EQ(host::vst3ParameterId("attack_ms"), 1668579069u);
}

TEST_F(LumettoParameters, ListsTheTwentyOneParametersWithIdsNamesLabelsAndDefaults)
{
    const auto& parameters = plugin->instance().getParameters();
    ASSERT_EQ(parameters.size(), static_cast<int>(parameterTable.size()));

    for (size_t index = 0; index < parameterTable.size(); ++index)
    {
        const auto& row = parameterTable[index];
        SCOPED_TRACE(row.id);
        const auto* hosted =
            dynamic_cast<const juce::HostedAudioProcessorParameter*>(parameters[static_cast<int>(index)]);
        ASSERT_NE(hosted, nullptr);

        EXPECT_EQ(hosted->getParameterID(), juce::String(host::vst3ParameterId(row.id)));
        EXPECT_EQ(hosted->getName(128), row.name);
        EXPECT_EQ(hosted->getLabel(), row.label);
        EXPECT_TRUE(hosted->isAutomatable());
        // A fresh instance must report the default both as its default value and as its current
        // value.
        EXPECT_NEAR(hosted->getDefaultValue(), normalised(row, row.plainDefault), 1e-6);
        EXPECT_NEAR(hosted->getValue(), normalised(row, row.plainDefault), 1e-6);

        // For example, rate_dial spans 0..7, giving 8 steps, and every toggle spans 0..1, giving
        // 2.
        const auto steps = row.kind == Kind::number ? juce::AudioProcessor::getDefaultNumParameterSteps()
                                                    : static_cast<int>(row.end) + 1;
        EXPECT_EQ(hosted->getNumSteps(), steps);
    }
}

TEST_F(LumettoParameters, ChoicesShowTheirNames)
{
    const std::vector<std::pair<const char*, juce::StringArray>> choices{
        {"rate_dial", {"4 bars", "2 bars", "1 bar", "1/2", "1/4", "1/8", "1/16", "1/32"}},
        {"timing", {"Straight", "Dotted", "Triplet"}},
        {"stereo_mode", {"Pulse", "Pan"}},
        {"filter_type", {"Low-pass", "High-pass", "Peak"}},
        {"drive_character", {"Warm", "Grit", "Heavy"}},
        {"rate_mode", {"Sync", "Hz"}},
    };

    for (const auto& [id, names] : choices)
    {
        SCOPED_TRACE(id);
        const auto& choice = parameter(id);
        // Each choice name is asked for at index / (count - 1). Timing's three names sit at 0, 0.5
        // and 1.
        for (int index = 0; index < names.size(); ++index)
            EXPECT_EQ(choice.getText(static_cast<float>(index) / static_cast<float>(names.size() - 1), 128),
                      names[index]);
    }
}

TEST_F(LumettoParameters, RateHzIsSkewedSoTheMiddleOfTheHostRangeIsAboutFiveAndAHalfHertz)
{
    const auto& rateHz = parameter("rate_hz");
    // This inverts the skew: plain = 0.01 + 39.99 · 0.5^(1/0.35). 0.5^2.857 ≈ 0.138, which gives
    // about 5.53 Hz.
    EXPECT_NEAR(rateHz.getText(0.5f, 128).getDoubleValue(), 0.01 + 39.99 * std::pow(0.5, 1.0 / 0.35), 0.01);
    EXPECT_NEAR(rateHz.getText(0.0f, 128).getDoubleValue(), 0.01, 1e-4);
    EXPECT_NEAR(rateHz.getText(1.0f, 128).getDoubleValue(), 40.0, 1e-4);
}

TEST_F(LumettoParameters, BypassIsTheHostsBypassSwitch)
{
    auto* bypass = plugin->instance().getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    // The host's bypass must be the very object registered as "bypass", not a separate parameter.
    EXPECT_EQ(bypass, &parameter("bypass"));
    EXPECT_EQ(bypass->getName(128), "Bypass");
}

TEST_F(LumettoParameters, HostSetsParametersByIdentifierInTheirOwnUnits)
{
    // Values are plain: rate_dial takes an index ("6" is "1/16"), while stereo_mode takes a
    // choice's name.
    const std::vector<std::pair<const char*, const char*>> settings{
        {"attack_ms", "20"}, {"output_db", "-6"}, {"rate_dial", "6"}, {"stereo_mode", "Pan"}, {"bypass", "1"},
    };
    for (const auto& [id, value] : settings)
        ASSERT_TRUE(plugin->setParameter(id, value)) << id;

    // An attack of 20 ms gives (20 - 0.5) / 249.5 ≈ 0.078. An output of -6 dB gives (-6 + 24) / 30
    // = 0.6.
    EXPECT_NEAR(parameter("attack_ms").getValue(), (20.0 - 0.5) / 249.5, 1e-6);
    EXPECT_NEAR(parameter("output_db").getValue(), 18.0 / 30.0, 1e-6);
    EXPECT_EQ(parameter("rate_dial").getCurrentValueAsText(), "1/16");
    EXPECT_EQ(parameter("stereo_mode").getCurrentValueAsText(), "Pan");
    EXPECT_GE(parameter("bypass").getValue(), 0.5f);

    // These are refused: index 8 is past rate_dial's last index of 7, then an unknown choice name,
    // a non-number, and an unknown identifier.
    EXPECT_FALSE(plugin->setParameter("rate_dial", "8"));
    EXPECT_FALSE(plugin->setParameter("stereo_mode", "Sideways"));
    EXPECT_FALSE(plugin->setParameter("attack_ms", "fast"));
    EXPECT_FALSE(plugin->setParameter("no_such_parameter", "1"));
}
} // namespace
} // namespace e2e
