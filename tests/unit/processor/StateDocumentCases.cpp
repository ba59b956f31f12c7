/*
 * Produces the invalid documents shared by the loader tests and the fuzzer's seed corpus.
 * refusedDocuments starts from one valid schema 10 document and damages a single thing per case:
 * header bytes, XML shape, root attributes, parameter texts or the rate parameters of older
 * schemas. That way each case exercises one check. hostileDocuments writes raw texts aimed at the
 * XML reader rather than at the loader's own checks, and wraps them directly so nothing passes
 * through the builder's escaping.
 */
#include "StateDocumentCases.h"

#include "StateDocumentBuilder.h"

namespace StateDocumentCases
{
// A count of zero gives an empty string.
std::string repeated(const std::string& piece, int times)
{
    std::string out;
    out.reserve(piece.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

namespace
{
// The declaration plus the single space the builder writes before the root, so hostile texts open
// exactly as valid documents do.
const std::string validOpening = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
} // namespace

std::vector<Case> refusedDocuments()
{
    using B = StateDocumentBuilder;
    const auto valid = B::forSchema(10);
    std::vector<Case> r;
    const auto add = [&r](const char* description, const juce::MemoryBlock& block) {
        r.push_back({description, block});
    };
    const auto withSchema = [&](const std::string& text)
    { return B(valid).setAttribute("schemaVersion", text).wrapped(); };

    add("empty data", {});
    // Keeps just the eight header bytes: the magic and length are intact but no text follows.
    add("only a header", juce::MemoryBlock(valid.wrapped().getData(), 8));
    auto wrongMagic = valid.wrapped();
    static_cast<char*>(wrongMagic.getData())[0] = 'X';
    add("wrong magic", wrongMagic);
    auto zeroLength = valid.wrapped();
    // Element 1 of the 32-bit view covers bytes 4 to 7, the length field.
    static_cast<juce::uint32*>(zeroLength.getData())[1] = 0;
    add("zero length", zeroLength);
    auto negativeLength = valid.wrapped();
    // Byte 7 is the high byte of the little-endian length, so 0x80 there makes the length negative
    // as a signed int and far larger than the block as an unsigned one.
    static_cast<unsigned char*>(negativeLength.getData())[7] = 0x80;
    add("length with top bit set", negativeLength);
    add("not XML", wrapXmlText("this is not a document"));
    // Drops the closing root tag, so the text ends with the root still open.
    add("unclosed root", wrapXmlText(valid.xmlText().substr(0, valid.xmlText().size() -
                                                                   std::string("</LumettoState>").size())));
    // Keeps the header and half the text, so the length field promises more bytes than the block
    // holds.
    add("cut inside the text", juce::MemoryBlock(valid.wrapped().getData(), 8 + valid.xmlText().size() / 2));
    auto otherRoot = valid;
    otherRoot.rootName = "OtherState";
    add("wrong root name", otherRoot.wrapped());
    add("no schema", B(valid).removeAttribute("schemaVersion").wrapped());
    // The schema text must be an exact integer inside the supported range: zero, 11, a decimal
    // form, a leading space and a word are each refused.
    add("schema 0", withSchema("0"));
    add("schema 11", withSchema("11"));
    add("schema 10.0", withSchema("10.0"));
    add("schema with leading space", withSchema(" 10"));
    add("schema as word", withSchema("ten"));
    // Flags are checked as well: a schema 10 document missing one, or holding a text other than
    // those the builder writes, is refused.
    add("driveModel missing", B(valid).removeAttribute("driveModel").wrapped());
    add("soundRevision 2", B(valid).setAttribute("soundRevision", "2").wrapped());
    add("unifiedRate empty", B(valid).setAttribute("unifiedRate", "").wrapped());
    add("independentPan true", B(valid).setAttribute("independentPan", "true").wrapped());
    // A parameter its schema carries must be present and read fully as a finite number, so
    // missing, unit-suffixed, non-finite, empty and blank texts are refused.
    add("run_while_stopped missing in schema 10", B(valid).removeParam("run_while_stopped").wrapped());
    add("attack missing", B(valid).removeParam("attack_ms").wrapped());
    add("value 40ms", B(valid).setParam("release_ms", "40ms").wrapped());
    add("value nan", B(valid).setParam("release_ms", "nan").wrapped());
    add("value inf", B(valid).setParam("release_ms", "inf").wrapped());
    add("value empty", B(valid).setParam("release_ms", "").wrapped());
    add("value only spaces", B(valid).setParam("release_ms", "   ").wrapped());
    // Older rate layouts: schema 7 needs rate_dial, a document with unifiedRate "0" needs both
    // rate and extra_rate, and the legacy rate text may not end in a space or be a word.
    add("unified rate without rate_dial", B::forSchema(7).removeParam("rate_dial").wrapped());
    add("legacy rate needs extra_rate",
        B::forSchema(7).setAttribute("unifiedRate", "0").setParam("rate", "1").wrapped());
    add("legacy rate needs rate",
        B::forSchema(7).setAttribute("unifiedRate", "0").setParam("extra_rate", "1").wrapped());
    add("legacy rate trailing space", B::forSchema(6).setParam("rate", "2 ").wrapped());
    add("legacy rate not a number", B::forSchema(2).setParam("rate", "fast").wrapped());
    // From schema 9 on, rate_hz is required.
    add("schema 9 needs rate_hz", B::forSchema(9).removeParam("rate_hz").wrapped());
    return r;
}

std::vector<Case> hostileDocuments(int depth)
{
    // Strips the declaration so the body starts at the root element and can follow a DOCTYPE.
    const auto body = StateDocumentBuilder::forSchema(10).xmlText().substr(validOpening.size());
    const auto deep = repeated("<a>", depth);
    // Several texts end in `depth` unclosed elements, some hidden after a comment, an entity
    // definition or an attribute whose text looks like closing tags. The rest cut a reference or
    // instruction short, or put one where the markup around it is broken.
    const std::pair<const char*, std::string> hostile[]{
        {"deep nesting", validOpening + "<LumettoState schemaVersion=\"10\">" + deep},
        {"apostrophe in a comment", validOpening + "<!-- it's -->" + deep},
        {"closing tags inside a comment", validOpening + "<!-- > " + repeated("</a>", depth) + " -->" + deep},
        {"entity expanding to elements",
         validOpening + "<!DOCTYPE LumettoState [<!ENTITY e \"" + deep + "\">]>" + body + "&e;"},
        {"self-referencing entity",
         validOpening + "<!DOCTYPE LumettoState [<!ENTITY a \"x&a;\">]><LumettoState>&a;</LumettoState>"},
        {"quotes hiding nothing", validOpening + "<LumettoState a=\"</x></x>\">" + deep},
        {"processing instruction before text inside an element",
         validOpening + "<LumettoState schemaVersion=\"10\"><?pi?>text</LumettoState>"},
        {"processing instruction after a broken tag",
         validOpening + "<LumettoState schemaVersion=\"10\"><PARAM id=\"x\"/<?pi?> text</LumettoState>"},
        {"hexadecimal character reference cut by the end", validOpening + "<LumettoState>&#x4"},
        {"hexadecimal character reference cut by the end of a value",
         validOpening + "<LumettoState schemaVersion=\"&#x"},
        {"unknown entity whose name is markup with a cut reference",
         validOpening + "<LumettoState>&<a>&#x0;</LumettoState>"},
        {"processing instruction after a stray quote",
         validOpening + "<LumettoState schemaVersion=\"10\" \"<?pi?> text\"></LumettoState>"},
    };
    std::vector<Case> cases;
    for (const auto& [description, text] : hostile)
        cases.push_back({description, wrapXmlText(text)});
    return cases;
}
} // namespace StateDocumentCases
