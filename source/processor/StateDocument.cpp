#include "StateDocument.h"

#include "ParameterIds.h"
#include "Processor.h"
#include "XmlDepthGuard.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#if JUCE_MAC
#include <xlocale.h>
#endif
#include <limits>
#include <string_view>

namespace StateDocument
{
namespace
{
void removeTextElements(juce::XmlElement& element)
{
    element.deleteAllTextElements();
    for (auto* child : element.getChildIterator())
        removeTextElements(*child);
}
} // namespace

namespace
{
// Documents always use '.' for decimals, but strtod follows the process's LC_NUMERIC, and a
// host may switch that to a comma locale: every stored value would then be refused and the
// host's project would silently lose the plug-in's state. The C locale's grammar is the same
// in every other respect.
double strtodInCLocale(const char* text, char** end)
{
#if JUCE_WINDOWS
    static const _locale_t cLocale = _create_locale(LC_NUMERIC, "C");
    return _strtod_l(text, end, cLocale);
#else
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text, end, cLocale);
#endif
}
} // namespace

namespace
{
// JUCE's XML reader steps over the continuation bytes of a character without looking at them,
// and other parts of JUCE look at them, so in damaged text the two disagree on where characters
// start, and one can walk past the end of the text. Well-formed UTF-8 (every character complete,
// with its continuation bytes, in its shortest form, no surrogate, nothing above U+10FFFF) leaves
// no room for either; documents of this plug-in are always written so.
bool isWellFormedUtf8(std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t continuations = 0;
        unsigned char secondLow = 0x80; // the second byte's range narrows for some leads
        unsigned char secondHigh = 0xbf;
        if (lead < 0x80)
            continuations = 0;
        else if (lead >= 0xc2 && lead <= 0xdf)
            continuations = 1;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuations = 2;
            secondLow = lead == 0xe0 ? 0xa0 : 0x80;
            secondHigh = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuations = 3;
            secondLow = lead == 0xf0 ? 0x90 : 0x80;
            secondHigh = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false;

        if (text.size() - i <= continuations)
            return false;
        for (size_t k = 1; k <= continuations; ++k)
        {
            const auto byte = static_cast<unsigned char>(text[i + k]);
            const auto low = k == 1 ? secondLow : static_cast<unsigned char>(0x80);
            const auto high = k == 1 ? secondHigh : static_cast<unsigned char>(0xbf);
            if (byte < low || byte > high)
                return false;
        }
        i += continuations + 1;
    }
    return true;
}
} // namespace

std::optional<juce::ValueTree> unwrap(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;

    const auto* bytes = static_cast<const char*>(data);
    const auto declaredLength = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    const auto textLength = juce::jmin(sizeInBytes - 8, juce::jmax(0, declaredLength));
    const std::string_view text(bytes + 8, static_cast<size_t>(textLength));
    if (!isWellFormedUtf8(text) || !XmlDepthGuard::isSafeToParse(text))
        return std::nullopt;

    auto xml = juce::AudioProcessor::getXmlFromBinary(data, sizeInBytes);
    if (xml == nullptr)
        return std::nullopt;

    // Value trees have no text nodes; stray text in a document carries no meaning.
    removeTextElements(*xml);
    return juce::ValueTree::fromXml(*xml);
}

int schemaOf(const juce::ValueTree& document)
{
    const auto text = document.getProperty("schemaVersion").toString();
    for (int schema = 1; schema <= currentSchema; ++schema)
        if (text == juce::String(schema))
            return schema;
    return 0;
}

std::optional<double> parseWholeNumber(const juce::String& text)
{
    const auto utf8 = text.toStdString();
    if (utf8.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = strtodInCLocale(utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace StateDocument

namespace
{
using StateDocument::parseWholeNumber;

juce::String flagText(bool on)
{
    return on ? "1" : "0";
}

bool isFlagText(const juce::ValueTree& document, const char* attribute)
{
    const auto text = document.getProperty(attribute).toString();
    return text == "0" || text == "1";
}

bool flagIsOn(const juce::ValueTree& document, const char* attribute)
{
    return document.getProperty(attribute).toString() == "1";
}

// Each flag attribute must be present, as exactly "0" or "1", from the schema that added it.
bool hasValidFlags(const juce::ValueTree& document, int schema)
{
    struct RequiredFlag
    {
        const char* attribute;
        int sinceSchema;
    };
    constexpr RequiredFlag requiredFlags[]{
        {"driveModel", 2}, {"soundRevision", 4}, {"unifiedRate", 7}, {"independentPan", 9}};
    for (const auto& flag : requiredFlags)
        if (schema >= flag.sinceSchema && !isFlagText(document, flag.attribute))
            return false;
    return true;
}

juce::ValueTree findSource(const juce::ValueTree& document, const juce::String& identifier)
{
    return document.getChildWithProperty("id", identifier);
}

// The retired rate parameters are whole codes; they are parsed as written, so white space
// that strtod does not skip (trailing) is refused.
std::optional<int> readLegacyParameter(const juce::ValueTree& document, const char* identifier, int maximum)
{
    const auto source = findSource(document, identifier);
    if (!source.isValid() || !source.hasProperty("value"))
        return std::nullopt;
    const auto number = parseWholeNumber(source.getProperty("value").toString());
    if (!number)
        return std::nullopt;
    return static_cast<int>(juce::jlimit(0.0, static_cast<double>(maximum), *number));
}

// Older documents stored the grid as a plain rate (1/4, 1/8, 1/16) plus an optional
// extra rate that overrides it.
std::optional<double> migratedRateDial(const juce::ValueTree& document, int schema)
{
    const auto rate = readLegacyParameter(document, "rate", 2);
    const auto extra = schema >= 3 ? readLegacyParameter(document, "extra_rate", 5) : std::optional<int>{0};
    if (!rate || !extra)
        return std::nullopt;
    if (*extra == 0)
        return *rate + 4;
    return *extra == 5 ? 7 : *extra - 1;
}

// Parameters added after the document's schema take fixed values: what the older version
// behaved like, which is not always today's default.
std::optional<double> valueForNewerParameter(const juce::String& id, int schema)
{
    using namespace ParameterIds;
    if (id == runWhileStopped && schema < 10)
        return 0.0;
    if (id == rateMode && schema < 9)
        return 0.0;
    if (id == rateHz && schema < 9)
        return 2.0;
    if (id == snapRate && schema < 6)
        return 0.0;
    if (id == harmonicMode && schema < 5)
        return 0.0;
    if (schema < 3)
    {
        if (id == timing || id == stereoPhase || id == stereoMode || id == filterType)
            return 0.0;
        if (id == driveCharacter)
            return 2.0;
        if (id == driveLink)
            return 1.0;
    }
    return std::nullopt;
}

std::optional<double> storedValue(const juce::ValueTree& document, const juce::String& identifier)
{
    const auto source = findSource(document, identifier);
    if (!source.isValid() || !source.hasProperty("value"))
        return std::nullopt;
    return parseWholeNumber(source.getProperty("value").toString().trim());
}

// Round trip through the normalised range: clamps, and snaps choices and bools to a step. On a
// skewed range one trip does not always give a value that the next trip leaves alone, so it is
// repeated until it does (a few trips at most): then the parameter holds exactly the value
// written, and a document saved after a load loads again to itself.
double legalValue(const juce::RangedAudioParameter& parameter, double number)
{
    // Beyond float's range the cast itself would be undefined, so narrow first.
    constexpr double floatMax = std::numeric_limits<float>::max();
    const auto roundTrip = [&parameter](float value)
    { return parameter.convertFrom0to1(parameter.convertTo0to1(value)); };
    auto value = roundTrip(static_cast<float>(juce::jlimit(-floatMax, floatMax, number)));
    constexpr int maxTrips = 16;
    for (int trip = 1; trip < maxTrips; ++trip)
    {
        const auto next = roundTrip(value);
        if (juce::exactlyEqual(next, value))
            break;
        value = next;
    }
    return value;
}

// The tree can hold a value that no parameter took: a text such as "40ms", which the parameter
// read as 40 and the loader refuses, or a number that is none. One such value makes the loader
// refuse the whole document, and the host's project would reopen with every setting lost. The
// parameters hold what the sound uses, so each PARAM is written from its parameter.
void writeParameterValues(juce::ValueTree& state, const juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : state)
        if (const auto* value = parameters.getRawParameterValue(child.getProperty("id").toString()))
            child.setProperty("value", static_cast<double>(value->load()), nullptr);
}

float restoredLastActiveDepth(const juce::ValueTree& document, float newDepth)
{
    constexpr float fullDepth = 100.0f;
    if (newDepth > 0.0f)
        return newDepth;
    const double stored = document.getProperty("lastActiveDepth", fullDepth);
    if (std::isfinite(stored) && stored > 0.0)
        return static_cast<float>(juce::jmin(stored, static_cast<double>(fullDepth)));
    return fullDepth;
}
} // namespace

void Processor::getStateInformation(juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    writeParameterValues(state, parameters);
    state.setProperty("lastActiveDepth", static_cast<double>(lastActiveDepth.load()), nullptr);
    state.setProperty("schemaVersion", StateDocument::currentSchema, nullptr);
    state.setProperty("independentPan", flagText(independentPan.load()), nullptr);
    state.setProperty("unifiedRate", "1", nullptr);
    state.setProperty("soundRevision", flagText(soundRevision.load()), nullptr);
    state.setProperty("driveModel", flagText(driveModel.load()), nullptr);
    state.setProperty("editorWidth", editorWidth.load(), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary(*xml, destData);
}

void Processor::setStateInformation(const void* data, int sizeInBytes)
{
    if (loadState(data, sizeInBytes, false))
        currentPreset.noteHostStateLoaded();
}

bool Processor::loadState(const void* data, int sizeInBytes, bool isPreset)
{
    // Everything that can refuse the document happens before the instance is touched.
    const auto document = StateDocument::unwrap(data, sizeInBytes);
    if (!document)
        return false;
    const int schema = StateDocument::schemaOf(*document);
    if (!document->hasType(StateDocument::rootType) || schema == 0 || !hasValidFlags(*document, schema))
        return false;

    const bool storesLegacyRate = schema < 7 || !flagIsOn(*document, "unifiedRate");
    auto newState = parameters.copyState();
    for (auto child : newState)
    {
        const auto identifier = child.getProperty("id").toString();
        if (isPreset && identifier == ParameterIds::bypass)
            continue;

        const auto* parameter = parameters.getParameter(identifier);
        if (parameter == nullptr)
            return false;
        std::optional<double> value;
        if (identifier == ParameterIds::rateDial && storesLegacyRate)
            value = migratedRateDial(*document, schema);
        else if (const auto fixed = valueForNewerParameter(identifier, schema))
            value = fixed;
        else
            value = storedValue(*document, identifier);

        if (!value)
            return false;
        child.setProperty("value", legalValue(*parameter, *value), nullptr);
    }
    newState.setProperty("schemaVersion", StateDocument::currentSchema, nullptr);

    independentPan.store(schema >= 9 && flagIsOn(*document, "independentPan"));
    soundRevision.store(schema == 3 || (schema >= 4 && flagIsOn(*document, "soundRevision")));
    driveModel.store(schema >= 2 && flagIsOn(*document, "driveModel"));

    parameters.replaceState(newState);

    lastActiveDepth.store(restoredLastActiveDepth(*document, raw(rawDepth)));
    if (!isPreset)
    {
        const int width = document->getProperty("editorWidth", minEditorWidth);
        editorWidth.store(juce::jlimit(minEditorWidth, maxEditorWidth, width));
    }
    return true;
}
