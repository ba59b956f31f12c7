/*
 * Builds state documents for tests as ordered name and value lists, then renders them into the
 * exact bytes the loader reads. forSchema fills both lists as a build of the given schema would
 * have. The set and remove methods change single entries, and xmlText writes one line of XML with
 * the root attributes and PARAM elements in list order. wrapped passes that text to wrapXmlText,
 * which adds the binary header and the trailing zero byte.
 */
#include "StateDocumentBuilder.h"

#include <algorithm>

namespace
{
// A key that already exists has its value replaced in place, so it keeps its position and the
// document order stays the order of first insertion; a new key goes to the end.
void upsert(StateDocumentBuilder::Pairs& pairs, const std::string& key, const std::string& value)
{
    const auto found =
        std::find_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; });
    if (found != pairs.end())
        found->second = value;
    else
        pairs.emplace_back(key, value);
}

// Removes every entry with the key; an absent key leaves the list as it was.
void erase(StateDocumentBuilder::Pairs& pairs, const std::string& key)
{
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(), [&](const auto& p) { return p.first == key; }),
                pairs.end());
}
} // namespace

StateDocumentBuilder StateDocumentBuilder::forSchema(int schema)
{
    StateDocumentBuilder doc;
    // Attributes enter in this order and keep it, so the root reads lastActiveDepth, then
    // schemaVersion, then the flags each schema added, then editorWidth.
    doc.setAttribute("lastActiveDepth", "80.0");
    doc.setAttribute("schemaVersion", std::to_string(schema));
    if (schema >= 2)
        doc.setAttribute("driveModel", "1");
    if (schema >= 4)
        doc.setAttribute("soundRevision", "1");
    if (schema >= 7)
        doc.setAttribute("unifiedRate", "1");
    if (schema >= 9)
        doc.setAttribute("independentPan", "1");
    doc.setAttribute("editorWidth", "1000");

    doc.setParam("attack_ms", "12.0").setParam("release_ms", "80.0").setParam("length_pct", "50.0");
    doc.setParam("depth_pct", "80.0").setParam("output_db", "-3.0").setParam("build_enabled", "1.0");
    doc.setParam("build_pct", "40.0").setParam("drive_pct", "60.0").setParam("bypass", "0.0");
    // Before schema 7 the rate is stored as the separate rate parameter, and from 7 on as
    // rate_dial. The loader tests expect 6.0 from either form here, rate 2 with extra_rate 0 or
    // absent.
    if (schema < 7)
        doc.setParam("rate", "2.0"); // 1/16
    else
        doc.setParam("rate_dial", "6.0");
    if (schema >= 3)
    {
        if (schema < 7)
            doc.setParam("extra_rate", "0.0");
        doc.setParam("timing", "1.0").setParam("stereo_phase", "90.0").setParam("stereo_mode", "1.0");
        doc.setParam("filter_type", "2.0").setParam("drive_character", "1.0").setParam("drive_link", "0.0");
    }
    if (schema >= 5)
        doc.setParam("harmonic_mode", "1.0");
    if (schema >= 6)
        doc.setParam("snap_rate", "1.0");
    if (schema >= 9)
        doc.setParam("rate_mode", "1.0").setParam("rate_hz", "7.5");
    if (schema >= 10)
        doc.setParam("run_while_stopped", "1.0");
    return doc;
}

StateDocumentBuilder& StateDocumentBuilder::setAttribute(const std::string& name, const std::string& value)
{
    upsert(rootAttributes, name, value);
    return *this;
}

StateDocumentBuilder& StateDocumentBuilder::removeAttribute(const std::string& name)
{
    erase(rootAttributes, name);
    return *this;
}

StateDocumentBuilder& StateDocumentBuilder::setParam(const std::string& id, const std::string& value)
{
    upsert(params, id, value);
    return *this;
}

StateDocumentBuilder& StateDocumentBuilder::removeParam(const std::string& id)
{
    erase(params, id);
    return *this;
}

std::string StateDocumentBuilder::xmlText() const
{
    // Only ampersands and double quotes are escaped, which covers values inside double-quoted
    // attributes; names, identifiers and the root name are written exactly as given.
    const auto escaped = [](const std::string& s)
    { return juce::String(s).replace("&", "&amp;").replace("\"", "&quot;").toStdString(); };
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <" + rootName;
    for (const auto& [name, value] : rootAttributes)
        text += " " + name + "=\"" + escaped(value) + "\"";
    text += ">";
    for (const auto& [id, value] : params)
        text += "<PARAM id=\"" + id + "\" value=\"" + escaped(value) + "\"/>";
    return text + "</" + rootName + ">";
}

juce::MemoryBlock StateDocumentBuilder::wrapped() const
{
    return wrapXmlText(xmlText());
}

juce::MemoryBlock wrapXmlText(const std::string& text)
{
    juce::MemoryOutputStream out;
    // MemoryOutputStream writes integers little-endian, so this value lands as the four bytes
    // "VC2!" at the start of the block.
    out.writeInt(0x21324356); // "VC2!"
    // The length counts the text only, not the zero byte written after it: 300 bytes of text give
    // a 309-byte block.
    out.writeInt(static_cast<int>(text.size()));
    out.write(text.data(), text.size());
    out.writeByte(0);
    return out.getMemoryBlock();
}
