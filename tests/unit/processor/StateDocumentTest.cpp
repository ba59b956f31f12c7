/*
 * Exercises Processor::loadState and getStateInformation end to end on wrapped XML documents. It
 * covers the exact layout written, round trips between instances, migration from every older
 * schema, parsing and clamping of values, preset against host loads, and refusal of damaged,
 * hostile or non-UTF-8 input. Documents come from StateDocumentBuilder and StateDocumentCases. A
 * refusal is judged by saving the whole state before and after the load and comparing the bytes,
 * so a failed load must leave everything the saved state holds as it was. Two tests also run the
 * XmlDepthGuard scan on its own.
 */
#include "ParameterIds.h"
#include "ProcessorFixture.h"
#include "StateDocumentBuilder.h"
#include "StateDocumentCases.h"
#include "XmlDepthGuard.h"

#include <clocale>
#include <cstdlib>
#include <map>

namespace
{
// Reads the little-endian length from bytes 4 to 7 and returns that many bytes from offset 8,
// leaving out the trailing zero. The block must hold the header and the stated length.
std::string xmlTextOf(const juce::MemoryBlock& block)
{
    const auto* bytes = static_cast<const char*>(block.getData());
    const auto length = juce::ByteOrder::littleEndianInt(bytes + 4);
    return std::string(bytes + 8, length);
}
} // namespace

class StateDocument : public ProcessorFixture
{
protected:
    // Everything a load may change, as one comparable value.
    juce::MemoryBlock everything() { return state(); }

    void expectRefusedAndUnchanged(const juce::MemoryBlock& document, bool isPreset = false)
    {
        // Checks both the return value and the state, so a load that returns false after applying
        // part of the document still fails.
        const auto before = everything();
        EXPECT_FALSE(load(document, isPreset));
        EXPECT_EQ(everything(), before);
    }

    // A recognisable non-default state, so that "unchanged" means something.
    void setDistinctState()
    {
        // Each value differs from its default, and the rate dial, bypass and width cover the rate,
        // the host-only parameter and a member kept outside the tree.
        setPlain("attack_ms", 77.0f);
        setPlain("rate_dial", 2.0f);
        setPlain("depth_pct", 31.0f);
        setPlain("bypass", 1.0f);
        processor.editorWidth = 1111;
        processor.independentPan = false;
    }
};

TEST_F(StateDocument, IsWrappedSingleLineXmlWithTheRootAttributesInOrder)
{
    const auto block = state();
    const auto* bytes = static_cast<const unsigned char*>(block.getData());
    // The block needs at least the 8-byte header, one text byte and the zero byte; the length
    // field must then equal the size minus those 9 bytes.
    ASSERT_GT(block.getSize(), 9u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), 4), "VC2!");
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(bytes + 4), block.getSize() - 9);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);

    const auto text = xmlTextOf(block);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // rfind from position 0 can match only at the start, so this checks the prefix. A fresh
    // processor writes lastActiveDepth first, with its defaults of 100.0 and width 960.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LumettoState lastActiveDepth=\"100.0\" "
                         "schemaVersion=\"10\" independentPan=\"1\" unifiedRate=\"1\" soundRevision=\"1\" "
                         "driveModel=\"1\" editorWidth=\"960\">",
                         0),
              0u)
        << text;

    const auto xml = juce::parseXML(juce::String(text));
    ASSERT_NE(xml, nullptr);
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ(child->getTagName(), "PARAM");
        ids.add(child->getStringAttribute("id"));
    }
    auto sorted = ids;
    sorted.sort(false);
    // There must be 21 PARAM children, written in ascending case-sensitive order of identifier,
    // since sort(false) does not ignore case.
    EXPECT_EQ(ids.size(), 21);
    EXPECT_EQ(ids, sorted);
    // The default attack of 5 is expected as "5.0", with a decimal point.
    EXPECT_NE(text.find("<PARAM id=\"attack_ms\" value=\"5.0\"/>"), std::string::npos);
}

TEST_F(StateDocument, AfterALoadTheSchemaIsWrittenFirst)
{
    // After a successful load the processor must write schemaVersion ahead of lastActiveDepth,
    // unlike the fresh order checked above.
    ASSERT_TRUE(load(state()));
    EXPECT_EQ(xmlTextOf(state()).rfind(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <LumettoState schemaVersion=\"10\" "
                  "lastActiveDepth=",
                  0),
              0u);
}

TEST_F(StateDocument, RoundTripsEveryParameterFlagAndWidth)
{
    setDistinctState();
    // rate_hz and output_db take values off any round step. Setting depth to 0 after 31 leaves
    // lastActiveDepth different from the depth itself.
    setPlain("rate_hz", 0.37f);
    setPlain("output_db", -5.5f);
    processor.soundRevision = false;
    processor.driveModel = false;
    setPlain("depth_pct", 0.0f);
    const auto saved = state();

    Processor other;
    // Normalised values are compared for every parameter, so each one must survive a save and a
    // load into another instance.
    ASSERT_TRUE(other.loadState(saved.getData(), static_cast<int>(saved.getSize()), false));
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        EXPECT_FLOAT_EQ(other.parameters.getParameter(ranged->getParameterID())->getValue(),
                        ranged->getValue())
            << ranged->getParameterID();
    }
    EXPECT_EQ(other.editorWidth.load(), 1111);
    EXPECT_FALSE(other.independentPan.load());
    EXPECT_FALSE(other.soundRevision.load());
    EXPECT_FALSE(other.driveModel.load());
    // The saved depth is 0, so the other instance is expected to take 31 from the lastActiveDepth
    // attribute.
    EXPECT_FLOAT_EQ(other.lastActiveDepth.load(), 31.0f);
}

namespace
{
// One row per schema: the plain values and flags that loading that schema's builder document
// should end with, for the fields whose handling differs between schemas.
struct SchemaExpectation
{
    int schema;
    float rateDial;
    float timing;
    float driveCharacter;
    float driveLink;
    float harmonicMode;
    float snapRate;
    float rateMode;
    float rateHz;
    float runWhileStopped;
    bool soundRevision;
    bool independentPan;
    bool driveModel;
};

// What each schema's documents (as StateDocumentBuilder::forSchema writes them) must become.
const SchemaExpectation schemaExpectations[]{
    {1, 6, 0, 2, 1, 0, 0, 0, 2.0f, 0, false, false, false},
    {2, 6, 0, 2, 1, 0, 0, 0, 2.0f, 0, false, false, true},
    {3, 6, 1, 1, 0, 0, 0, 0, 2.0f, 0, true, false, true},
    {4, 6, 1, 1, 0, 0, 0, 0, 2.0f, 0, true, false, true},
    {5, 6, 1, 1, 0, 1, 0, 0, 2.0f, 0, true, false, true},
    {6, 6, 1, 1, 0, 1, 1, 0, 2.0f, 0, true, false, true},
    {7, 6, 1, 1, 0, 1, 1, 0, 2.0f, 0, true, false, true},
    {8, 6, 1, 1, 0, 1, 1, 0, 2.0f, 0, true, false, true},
    {9, 6, 1, 1, 0, 1, 1, 1, 7.5f, 0, true, true, true},
    {10, 6, 1, 1, 0, 1, 1, 1, 7.5f, 1, true, true, true},
};
} // namespace

class EverySchema : public StateDocument, public ::testing::WithParamInterface<SchemaExpectation>
{
};

TEST_P(EverySchema, LoadsAndMigratesToTheCurrentSchema)
{
    const auto& e = GetParam();
    // Each flag starts at the opposite of its expected value, so a loader that left a flag
    // untouched would fail.
    processor.independentPan = !e.independentPan;
    processor.soundRevision = !e.soundRevision;
    processor.driveModel = !e.driveModel;
    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(e.schema).wrapped()));

    EXPECT_FLOAT_EQ(plain("attack_ms"), 12.0f);
    EXPECT_FLOAT_EQ(plain("output_db"), -3.0f);
    // rate_dial is 6 in every row: older documents hold rate 2 with extra_rate 0 or none, which
    // migrates to dial 6, and newer ones hold dial 6 directly.
    EXPECT_FLOAT_EQ(plain("rate_dial"), e.rateDial);
    EXPECT_FLOAT_EQ(plain("timing"), e.timing);
    // Schemas 1 and 2 carry none of the schema 3 parameters, and the rows expect timing 0,
    // drive_character 2 and drive_link 1 for them, not the current defaults.
    EXPECT_FLOAT_EQ(plain("drive_character"), e.driveCharacter);
    EXPECT_FLOAT_EQ(plain("drive_link"), e.driveLink);
    EXPECT_FLOAT_EQ(plain("harmonic_mode"), e.harmonicMode);
    EXPECT_FLOAT_EQ(plain("snap_rate"), e.snapRate);
    EXPECT_FLOAT_EQ(plain("rate_mode"), e.rateMode);
    EXPECT_FLOAT_EQ(plain("rate_hz"), e.rateHz);
    EXPECT_FLOAT_EQ(plain("run_while_stopped"), e.runWhileStopped);
    EXPECT_EQ(processor.soundRevision.load(), e.soundRevision);
    EXPECT_EQ(processor.independentPan.load(), e.independentPan);
    EXPECT_EQ(processor.driveModel.load(), e.driveModel);
    // Every builder document holds editorWidth 1000 and lastActiveDepth 80, whatever its schema.
    EXPECT_EQ(processor.editorWidth.load(), 1000);
    EXPECT_FLOAT_EQ(processor.lastActiveDepth.load(), 80.0f);
    // After any successful load the tree's schemaVersion reads 10.
    EXPECT_EQ(processor.parameters.state.getProperty("schemaVersion").toString(), "10");
}

// Names each instance after its schema, such as Schema7, rather than by index.
INSTANTIATE_TEST_SUITE_P(Schemas, EverySchema, ::testing::ValuesIn(schemaExpectations),
                         [](const auto& testInfo)
                         { return "Schema" + std::to_string(testInfo.param.schema); });

TEST_F(StateDocument, RefusedDocumentsChangeNothing)
{
    // Every case is tried as host state and as preset, and the distinct state must survive both.
    setDistinctState();
    for (const auto& refusal : StateDocumentCases::refusedDocuments())
    {
        SCOPED_TRACE(refusal.description);
        expectRefusedAndUnchanged(refusal.document);
        expectRefusedAndUnchanged(refusal.document, true);
    }
}

TEST_F(StateDocument, FlagsCountOnlyFromTheSchemaThatAddedThem)
{
    processor.independentPan = true;
    // independentPan counts only from schema 9, so a schema 8 document that sets it still gives
    // false. In the same way, schema 3 gives soundRevision true despite "0", and schema 1 gives
    // driveModel false despite "1".
    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(8).setAttribute("independentPan", "1").wrapped()));
    EXPECT_FALSE(processor.independentPan.load());

    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(3).setAttribute("soundRevision", "0").wrapped()));
    EXPECT_TRUE(processor.soundRevision.load());

    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(1).setAttribute("driveModel", "1").wrapped()));
    EXPECT_FALSE(processor.driveModel.load());
}

TEST_F(StateDocument, ParametersNewerThanTheSchemaTakeFixedValuesEvenWhenPresent)
{
    // A schema 8 document carrying parameters from schemas 9 and 10 must still end with rate_mode
    // 0, rate_hz 2 and run_while_stopped 0.
    const auto doc = StateDocumentBuilder::forSchema(8)
                         .setParam("rate_mode", "1.0")
                         .setParam("rate_hz", "7.0")
                         .setParam("run_while_stopped", "1.0");
    ASSERT_TRUE(load(doc.wrapped()));
    EXPECT_FLOAT_EQ(plain("rate_mode"), 0.0f);
    EXPECT_NEAR(plain("rate_hz"), 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(plain("run_while_stopped"), 0.0f);

    // Likewise for schema 2 with schema 3 parameters: drive_character becomes 2 and timing 0,
    // whatever the document says.
    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(2)
                         .setParam("drive_character", "0.0")
                         .setParam("timing", "2.0")
                         .wrapped()));
    EXPECT_FLOAT_EQ(plain("drive_character"), 2.0f);
    EXPECT_FLOAT_EQ(plain("timing"), 0.0f);
}

TEST_F(StateDocument, DefaultStateRoundTripsIntoAnotherInstance)
{
    const auto saved = state();
    Processor other;
    other.editorWidth = 1500;
    other.lastActiveDepth = 12.0f;
    other.independentPan = false;
    // One minus the default moves every normalised value away from its default, so only the load
    // can bring each parameter back.
    for (auto* parameter : other.getParameters())
        parameter->setValueNotifyingHost(1.0f - parameter->getDefaultValue());

    ASSERT_TRUE(other.loadState(saved.getData(), static_cast<int>(saved.getSize()), false));
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        EXPECT_FLOAT_EQ(other.parameters.getParameter(ranged->getParameterID())->getValue(),
                        ranged->getValue())
            << ranged->getParameterID();
    }
    // Width 960 and lastActiveDepth 100 are the values a fresh processor writes.
    EXPECT_EQ(other.editorWidth.load(), 960);
    EXPECT_FLOAT_EQ(other.lastActiveDepth.load(), 100.0f);
    EXPECT_TRUE(other.independentPan.load());
    EXPECT_TRUE(other.soundRevision.load());
    EXPECT_TRUE(other.driveModel.load());
}

TEST_F(StateDocument, AStateSavedAfterALoadLoadsAgainToItself)
{
    std::vector<juce::MemoryBlock> documents;
    // Starts with one document per schema from 1 to 10.
    for (int schema = 1; schema <= 10; ++schema)
        documents.push_back(StateDocumentBuilder::forSchema(schema).wrapped());
    // The free rate's range is skewed: for some values one trip through the normalised range
    // gives a value that the next trip moves again.
    const auto* rateHz = processor.parameters.getParameter("rate_hz");
    const auto roundTrip = [rateHz](float value)
    { return rateHz->convertFrom0to1(rateHz->convertTo0to1(value)); };
    // A fixed seed picks the same rates on every run.
    juce::Random random(7);
    while (documents.size() < 30)
    {
        // Candidates lie between 0.01 and 40.0 Hz. Only rates that a second trip through the
        // normalised range moves again are kept, until the list holds 30 documents.
        const auto value = 0.01f + 39.99f * random.nextFloat();
        if (!juce::exactlyEqual(roundTrip(roundTrip(value)), roundTrip(value)))
            documents.push_back(StateDocumentBuilder::forSchema(10)
                                    .setParam("rate_hz", juce::String(value).toStdString())
                                    .wrapped());
    }

    // Each document is loaded as host state and as preset, then saved, loaded back as host state
    // and saved again. The two saves must match byte for byte.
    for (const auto& document : documents)
        for (const bool isPreset : {false, true})
        {
            ASSERT_TRUE(load(document, isPreset));
            const auto saved = state();
            ASSERT_TRUE(load(saved));
            EXPECT_EQ(state(), saved) << xmlTextOf(saved);
        }
}

TEST_F(StateDocument, EveryValueIsWrittenAsItsParameterHoldsItWhateverTheTreeHolds)
{
    setDistinctState();
    // Texts handed to the tree itself: each parameter reads a number from it (or keeps its value),
    // and the loader reads each text otherwise, or not at all.
    const std::pair<const char*, const char*> treeTexts[] = {
        {"attack_ms", "40ms"},   {"release_ms", ""}, {"length_pct", "0x10"},
        {"depth_pct", "twelve"}, {"timing", "1,5"},  {"output_db", "-3 dB"},
    };
    // Writes each text into the value property of its PARAM child in the tree, not through the
    // parameter.
    for (const auto& [id, text] : treeTexts)
        processor.parameters.state.getChildWithProperty("id", id).setProperty("value", text, nullptr);

    const auto saved = state();
    const auto xml = juce::parseXML(juce::String(xmlTextOf(saved)));
    ASSERT_NE(xml, nullptr);
    for (const auto* entry : xml->getChildIterator())
    {
        const auto id = entry->getStringAttribute("id");
        const auto text = entry->getStringAttribute("value");
        char* end = nullptr;
        // strtod must consume the whole text, which rules out empty and unit-suffixed values, and
        // the number read must equal the parameter's plain value once cast to float.
        const auto written = std::strtod(text.toRawUTF8(), &end);
        EXPECT_TRUE(text.isNotEmpty() && *end == 0) << id << " written as \"" << text << "\"";
        EXPECT_EQ(static_cast<float>(written), plain(id.toRawUTF8())) << id << " written as " << text;
    }

    Processor other;
    ASSERT_TRUE(other.loadState(saved.getData(), static_cast<int>(saved.getSize()), false))
        << xmlTextOf(saved);
    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*>(parameter)->getParameterID();
        // Equality is exact rather than near, since the written text must restore the very same
        // float.
        EXPECT_EQ(other.parameters.getParameter(id)->getValue(), parameter->getValue()) << id;
    }
}

TEST_F(StateDocument, HugeNumbersAreClampedLikeAnyOther)
{
    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(10)
                         .setParam("attack_ms", "1e300")
                         .setParam("output_db", "-1e300")
                         .wrapped()));
    // Out-of-range magnitudes are clamped to the ends of their ranges, 250 and -24, rather than
    // refused.
    EXPECT_FLOAT_EQ(plain("attack_ms"), 250.0f);
    EXPECT_FLOAT_EQ(plain("output_db"), -24.0f);
}

TEST_F(StateDocument, NewerSchemaLabelOnOlderContentLoadsWithFixedValues)
{
    // Schema 10 content labelled 9 and missing run_while_stopped is read by the schema 9 rules, so
    // it loads and run_while_stopped takes its fixed 0.
    const auto doc = StateDocumentBuilder::forSchema(10)
                         .setAttribute("schemaVersion", "9")
                         .removeParam("run_while_stopped");
    ASSERT_TRUE(load(doc.wrapped()));
    EXPECT_FLOAT_EQ(plain("run_while_stopped"), 0.0f);
}

TEST_F(StateDocument, MigratesRetiredRates)
{
    struct Row
    {
        int schema;
        const char* rate;
        const char* extra;
        float dial;
    };
    // Each row is a schema, a rate text, an extra_rate text and the dial expected. With extra_rate
    // from 1 to 4 the dial is extra_rate minus one, and extra_rate 5 gives dial 7, whatever the
    // rate. With extra_rate 0, rates 0, 1 and 2 give dials 4, 5 and 6, the reverse of
    // rateCodesForDial.
    const Row rows[]{
        {6, "2", "0", 6},       {6, "2", "5", 7},     {6, "2", "1", 0}, {6, "0", "4", 3},
        {6, "1", "3", 2},       {2, "0", nullptr, 4}, // before extra rates existed: never read
        {2, "7.9", nullptr, 6},                       // clamped to the fastest plain rate
        {2, "-1", nullptr, 4},                        // clamped to the slowest plain rate
        {6, " 1", "0", 5},                            // strtod skips leading white space
        {7, "2", "2", 1},                             // unifiedRate "0" still migrates
    };
    for (const auto& row : rows)
    {
        auto doc = StateDocumentBuilder::forSchema(row.schema).setParam("rate", row.rate);
        // From schema 7 on, unifiedRate "0" with no rate_dial makes the loader read the legacy
        // pair instead.
        if (row.schema >= 7)
            doc.setAttribute("unifiedRate", "0").removeParam("rate_dial");
        if (row.extra != nullptr)
            doc.setParam("extra_rate", row.extra);
        else
            doc.setParam("extra_rate", "not read");
        ASSERT_TRUE(load(doc.wrapped())) << row.schema << " " << row.rate;
        EXPECT_FLOAT_EQ(plain("rate_dial"), row.dial) << row.schema << " " << row.rate;
    }
}

TEST_F(StateDocument, ValuesAreTrimmedParsedAndMadeLegal)
{
    struct Row
    {
        const char* id;
        const char* text;
        float expected;
    };
    // Texts are trimmed of surrounding space, parsed as numbers including hexadecimal, clamped to
    // range, and rounded to the nearest legal step for toggles and choices: 0.7 becomes 1, 0.2
    // becomes 0 and 1.6 becomes 2.
    const Row rows[]{
        {"release_ms", " 120.5 ", 120.5f}, {"attack_ms", "1000", 250.0f},  {"attack_ms", "-3", 0.5f},
        {"rate_dial", "9", 7.0f},          {"build_enabled", "0.7", 1.0f}, {"build_enabled", "0.2", 0.0f},
        {"timing", "1.6", 2.0f},           {"depth_pct", "0x20", 32.0f},
    };
    for (const auto& row : rows)
    {
        ASSERT_TRUE(load(StateDocumentBuilder::forSchema(10).setParam(row.id, row.text).wrapped()))
            << row.text;
        EXPECT_FLOAT_EQ(plain(row.id), row.expected) << row.id << " = '" << row.text << "'";
    }
}

TEST_F(StateDocument, PresetsKeepBypassAndWidthHostStateDoesNot)
{
    setPlain("bypass", 1.0f);
    processor.editorWidth = 1234;
    const auto doc =
        StateDocumentBuilder::forSchema(10).setParam("bypass", "0.0").setAttribute("editorWidth", "800");

    // As a preset, the document's bypass 0 and width 800 are ignored, so bypass stays on and the
    // width stays 1234.
    ASSERT_TRUE(load(doc.wrapped(), true));
    EXPECT_FLOAT_EQ(plain("bypass"), 1.0f);
    EXPECT_EQ(processor.editorWidth.load(), 1234);

    // The same document as host state applies both.
    ASSERT_TRUE(load(doc.wrapped(), false));
    EXPECT_FLOAT_EQ(plain("bypass"), 0.0f);
    EXPECT_EQ(processor.editorWidth.load(), 800);
}

TEST_F(StateDocument, PresetWithoutBypassLoads)
{
    // A preset needs no bypass parameter, but a host state without one is refused.
    ASSERT_TRUE(load(StateDocumentBuilder::forSchema(10).removeParam("bypass").wrapped(), true));
    EXPECT_FALSE(load(StateDocumentBuilder::forSchema(10).removeParam("bypass").wrapped(), false));
}

TEST_F(StateDocument, EditorWidthIsReadLikeJuceReadsNumbersAndClamped)
{
    struct Row
    {
        const char* text;
        int expected;
    };
    // A missing or unreadable width gives 760, and the leading digits of "1000px" are read. Values
    // are clamped to 760 to 1520, so 500 gives 760 and 2000 gives 1520.
    const Row rows[]{{nullptr, 760}, {"2000", 1520}, {"1000px", 1000},
                     {"wide", 760},  {"500", 760},   {"1200", 1200}};
    for (const auto& row : rows)
    {
        auto doc = StateDocumentBuilder::forSchema(10);
        if (row.text != nullptr)
            doc.setAttribute("editorWidth", row.text);
        else
            doc.removeAttribute("editorWidth");
        ASSERT_TRUE(load(doc.wrapped()));
        EXPECT_EQ(processor.editorWidth.load(), row.expected) << (row.text ? row.text : "(missing)");
    }
}

TEST_F(StateDocument, LastActiveDepthPrefersTheLoadedDepth)
{
    struct Row
    {
        const char* depth;
        const char* attribute;
        float expected;
    };
    // Each row is a depth_pct text, a lastActiveDepth attribute and the expected result. A
    // non-zero depth wins. With depth 0 the attribute's leading number is used when it lies within
    // 0 to 100, as 40 and "25abc" show. A missing, unreadable, negative or over-100 attribute
    // gives 100.
    const Row rows[]{
        {"0.0", "150", 100.0f},  {"0.0", "40", 40.0f},  {"70.0", "20", 70.0f},   {"0.0", nullptr, 100.0f},
        {"0.0", "loud", 100.0f}, {"0.0", "-5", 100.0f}, {"0.0", "25abc", 25.0f},
    };
    for (const auto& row : rows)
    {
        auto doc = StateDocumentBuilder::forSchema(10).setParam("depth_pct", row.depth);
        if (row.attribute != nullptr)
            doc.setAttribute("lastActiveDepth", row.attribute);
        else
            doc.removeAttribute("lastActiveDepth");
        ASSERT_TRUE(load(doc.wrapped()));
        EXPECT_FLOAT_EQ(processor.lastActiveDepth.load(), row.expected)
            << row.depth << " / " << (row.attribute ? row.attribute : "(missing)");
    }
}

TEST_F(StateDocument, DataWithoutTheFinalZeroByteLoads)
{
    const auto full = StateDocumentBuilder::forSchema(10).wrapped();
    // The length field still covers the whole text; only the zero byte after it is dropped.
    EXPECT_TRUE(load(juce::MemoryBlock(full.getData(), full.getSize() - 1)));
}

TEST_F(StateDocument, UnknownIdentifiersAndAttributesAreIgnored)
{
    const auto doc =
        StateDocumentBuilder::forSchema(10).setParam("future_knob", "3").setAttribute("colour", "red");
    // The unknown PARAM and root attribute are skipped, and the attribute is not copied into the
    // tree.
    EXPECT_TRUE(load(doc.wrapped()));
    EXPECT_FALSE(processor.parameters.state.hasProperty("colour"));
}

TEST_F(StateDocument, HostStateThatFailsIsIgnoredSilently)
{
    setDistinctState();
    const auto before = everything();
    // setStateInformation returns nothing, so the only check is that sixteen bytes that are not a
    // document leave the state unchanged.
    processor.setStateInformation("garbage!garbage!", 16);
    EXPECT_EQ(everything(), before);
}

// Each of these crashes JUCE's recursive XML reader (stack overflow), hangs it or makes it read
// past the end of the text, if it is parsed at all.
TEST_F(StateDocument, HostileDocumentsAreRefusedBeforeTheyAreParsed)
{
    setDistinctState();
    // Each document is tried as host state only, and the distinct state must survive all of them.
    for (const auto& hostile : StateDocumentCases::hostileDocuments(200000))
    {
        SCOPED_TRACE(hostile.description);
        expectRefusedAndUnchanged(hostile.document);
    }
}

// JUCE's reader may refuse some of them by itself, after it has read past the end of the text,
// which only a sanitizer notices; the scan must have refused them before.
TEST(XmlDepthGuard, RefusesEveryHostileDocument)
{
    constexpr std::size_t headerSize = 8; // magic and length; a zero byte ends the text
    for (const auto& hostile : StateDocumentCases::hostileDocuments(200000))
    {
        // The view starts after the header and stops before the trailing zero byte, so the scan
        // sees exactly the text a load would hand to the reader.
        const std::string_view text(static_cast<const char*>(hostile.document.getData()) + headerSize,
                                    hostile.document.getSize() - headerSize - 1);
        EXPECT_FALSE(XmlDepthGuard::isSafeToParse(text)) << hostile.description;
    }
}

// JUCE's XML reader trusts the UTF-8 it is given: a damaged character can make it read past the
// end of the text (the sanitizer build reports it).
TEST_F(StateDocument, TextThatIsNotUtf8IsRefusedBeforeItIsParsed)
{
    const auto text = StateDocumentBuilder::forSchema(10).xmlText();
    // The builder would re-encode the bytes, so they go into the text directly.
    const auto withNote = [&text](const std::string& note)
    {
        const std::string root = "<LumettoState";
        // Inserts a note attribute just after the root's name, so the damaged bytes sit inside a
        // quoted attribute value.
        return std::string(text).insert(text.find(root) + root.size(), " note=\"" + note + "\"");
    };
    // The cases are a sequence cut by markup or by the end of the text, a four-byte sequence cut
    // short, a lone continuation byte, a single-byte non-ASCII letter, an overlong form and an
    // encoded surrogate. Each must be refused.
    const std::pair<const char*, std::string> damaged[]{
        {"cut inside a character between elements", text.substr(0, text.find("/>") + 2) + "x\xe2"},
        {"ends inside a character", text.substr(0, text.size() - 1) + "\xe2"},
        {"lead byte before plain letters",
         text.substr(0, text.find("</LumettoState>")) + "<P></L\xe3umettoState>"},
        {"four-byte character cut short after the root", text + "\xf0\x9f"},
        {"lone continuation byte", withNote("\x80")},
        {"Latin-1 letter", withNote("caf\xe9")},
        {"overlong encoding", withNote("\xc0\xaf")},
        {"encoded surrogate", withNote("\xed\xa0\x80")},
    };
    setDistinctState();
    for (const auto& [description, damagedText] : damaged)
    {
        SCOPED_TRACE(description);
        expectRefusedAndUnchanged(wrapXmlText(damagedText));
    }
    // Well-formed two-, three- and four-byte sequences in the same attribute must still load, so
    // only invalid UTF-8 is refused.
    EXPECT_TRUE(load(wrapXmlText(withNote("Gr\xc3\xbc\xc3\x9f\x65 \xe2\x99\xaa \xf0\x9f\x8e\xb5"))));
}

TEST_F(StateDocument, CommentsAndMarkupCharactersInValuesStillLoad)
{
    const auto declaration = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // A processing instruction between the declaration and the root must not stop the load.
    const auto withInstructionBeforeTheRoot =
        StateDocumentBuilder::forSchema(10).xmlText().insert(declaration.size(), " <?other instruction?>");
    EXPECT_TRUE(load(wrapXmlText(withInstructionBeforeTheRoot)));
    auto withReferences = StateDocumentBuilder::forSchema(10).xmlText();
    // 13 is the length of "<LumettoState", so the note goes right after the root's name.
    // Hexadecimal references with either case of x, decimal references and the named entities must
    // all be accepted.
    withReferences.insert(withReferences.find("<LumettoState") + 13,
                          " note=\"&#x41;&#X263a;&#65;&amp;&lt;&gt;&quot;&apos;\"");
    EXPECT_TRUE(load(wrapXmlText(withReferences)));

    auto doc = StateDocumentBuilder::forSchema(10).setAttribute("note", "a > b, 'quoted' </x> <y/>");
    auto text = doc.xmlText();
    // A comment holding angle brackets and quotes before the first PARAM, and 20 nested x elements
    // before the closing root tag, are read as ordinary markup; attack still reads 12 from the
    // document.
    text.insert(text.find("<PARAM"), "<!-- it's a comment with <tags> and quotes \" -->");
    text.insert(text.find("</LumettoState>"),
                StateDocumentCases::repeated("<x>", 20) + StateDocumentCases::repeated("</x>", 20));
    EXPECT_TRUE(load(wrapXmlText(text)));
    EXPECT_FLOAT_EQ(plain("attack_ms"), 12.0f);
}

namespace
{
// Switches LC_NUMERIC to German (decimal comma) for one scope, as some hosts do for the whole
// process. The locale is compiled into a temporary folder, so nothing is installed.
class CommaDecimalLocale
{
public:
    CommaDecimalLocale()
    {
        // If localedef fails, the constructor returns with active false and the locale and
        // environment untouched.
        folder.createDirectory();
        const auto target = folder.getChildFile("de_DE.UTF-8").getFullPathName();
        const auto command = "localedef -i de_DE -f UTF-8 " + target.quoted() + " >/dev/null 2>&1";
        if (std::system(command.toRawUTF8()) != 0)
            return;
        // LOCPATH makes setlocale look in the temporary folder, so the compiled locale need not be
        // installed.
        setenv("LOCPATH", folder.getFullPathName().toRawUTF8(), 1);
        // The text setlocale returns may be overwritten by its next call, so it is copied before
        // switching.
        previous = std::setlocale(LC_NUMERIC, nullptr);
        active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    }

    ~CommaDecimalLocale()
    {
        // Restores only when the switch took place, since previous is empty otherwise.
        if (active)
            std::setlocale(LC_NUMERIC, previous.c_str());
        unsetenv("LOCPATH");
        folder.deleteRecursively();
    }

    bool active = false;

private:
    // getNonexistentChildFile picks a name not yet in use, so deleteRecursively never removes a
    // folder that existed before.
    juce::File folder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("locales", "");
    std::string previous;
};
} // namespace

TEST_F(StateDocument, ValuesReadTheSameUnderACommaDecimalLocale)
{
    const auto doc = StateDocumentBuilder::forSchema(10).setParam("attack_ms", "12.5").wrapped();
    bool loaded = false;
    juce::MemoryBlock written;
    {
        const CommaDecimalLocale german;
        ASSERT_TRUE(german.active) << "needs localedef (Debian's locales package)";
        // Under the comma locale strtod stops at the point and reads 2, which shows the switch is
        // in effect before the load is tried.
        ASSERT_EQ(std::strtod("2.5", nullptr), 2.0) << "the locale should change how strtod reads";
        // The load and the save run inside the scope, and the expectations run after the previous
        // locale is restored.
        loaded = load(doc);
        written = state();
    }
    ASSERT_TRUE(loaded);
    EXPECT_FLOAT_EQ(plain("attack_ms"), 12.5f);
    // The value must be read as 12.5 and written back with a point, not a comma.
    EXPECT_NE(xmlTextOf(written).find("<PARAM id=\"attack_ms\" value=\"12.5\"/>"), std::string::npos);
}

// Damaged documents of every kind must either load in full or change nothing.
TEST_F(StateDocument, MutatedAndTruncatedDocumentsNeverHalfApply)
{
    setDistinctState();
    // A fixed seed makes every trial repeatable.
    juce::Random random(20261214);
    for (int schema = 1; schema <= 10; ++schema)
    {
        const auto original = StateDocumentBuilder::forSchema(schema).wrapped();
        for (int trial = 0; trial < 150; ++trial)
        {
            juce::MemoryBlock damaged(original);
            auto* bytes = static_cast<unsigned char*>(damaged.getData());
            // One to four bytes anywhere in the block, header included, get random values.
            const int mutations = 1 + random.nextInt(4);
            for (int m = 0; m < mutations; ++m)
                bytes[random.nextInt(static_cast<int>(damaged.getSize()))] =
                    static_cast<unsigned char>(random.nextInt(256));
            // Every third trial also cuts the data to a random length from 0 up to one less than
            // the size.
            const auto cut = trial % 3 == 0 ? random.nextInt(static_cast<int>(damaged.getSize()))
                                            : static_cast<int>(damaged.getSize());

            const auto before = everything();
            // Even trials load as preset and odd ones as host state. A refused load must leave the
            // state as it was; an accepted one may change it, so the distinct state is set again
            // before the next trial.
            if (!processor.loadState(damaged.getData(), cut, trial % 2 == 0))
                ASSERT_EQ(everything(), before) << "schema " << schema << " trial " << trial;
            else
                setDistinctState();
        }
    }
}
