#include "XmlDepthGuard.h"

#include <cctype>

namespace XmlDepthGuard
{
namespace
{
class Scanner
{
public:
    explicit Scanner(std::string_view textToScan) : text(textToScan) {}

    bool isSafe()
    {
        while (pos < text.size())
        {
            if (!step())
                return false;
        }
        return !hasInstructionAfterTheRootBegins();
    }

private:
    bool startsWith(std::string_view prefix) const { return text.substr(pos, prefix.size()) == prefix; }

    // Moves past the next occurrence of `terminator`, or to the end when there is none.
    void skipPast(std::string_view terminator)
    {
        const auto found = text.find(terminator, pos);
        pos = found == std::string_view::npos ? text.size() : found + terminator.size();
    }

    bool step()
    {
        if (text[pos] != '<')
        {
            ++pos;
            return true;
        }
        if (startsWith("<!--"))
            return skipPast("-->"), true;
        if (startsWith("<![CDATA["))
            return skipPast("]]>"), true;
        if (startsWith("<!"))
            return false;
        if (startsWith("<?"))
            return skipPast("?>"), true;
        if (startsWith("</"))
        {
            --depth;
            skipPast(">");
            return true;
        }
        if (++depth > maxElementDepth)
            return false;
        if (firstElement == std::string_view::npos)
            firstElement = pos;
        skipStartTag();
        return true;
    }

    // Quoted attribute values may hold '<', '>' and '/'; comments may sit between attributes.
    void skipStartTag()
    {
        ++pos;
        while (pos < text.size())
        {
            const char c = text[pos];
            if (c == '"' || c == '\'')
            {
                ++pos;
                skipPast(std::string_view(&text[pos - 1], 1));
            }
            else if (startsWith("<!--"))
                skipPast("-->");
            else if (c == '>')
            {
                if (text[pos - 1] == '/')
                    --depth;
                ++pos;
                return;
            }
            else
                ++pos;
        }
    }

    // Inside an element JUCE's reader skips a processing instruction like white space, and when
    // plain text follows, steps back before it to read the text, for ever. The reader and this
    // scan may disagree on what is quoted or commented out in a damaged tag, so any "<?" counts.
    bool hasInstructionAfterTheRootBegins() const
    {
        return firstElement != std::string_view::npos &&
               text.find("<?", firstElement) != std::string_view::npos;
    }

    std::string_view text;
    size_t pos = 0;
    int depth = 0;
    size_t firstElement = std::string_view::npos;
};
bool isNameCharacter(char c)
{
    // Bytes of multi-byte UTF-8 sequences count as name characters, as in XML.
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '_' || c == '-' || c == '.' || c == ':' || byte >= 0x80;
}

bool isDecimalDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool isHexDigit(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Whether `rest` opens with one to `longest` characters that `accepted` takes, then ';'.
bool opensWithTerminatedRun(std::string_view rest, std::size_t longest, bool (*accepted)(char))
{
    std::size_t length = 0;
    while (length < rest.size() && length < longest && accepted(rest[length]))
        ++length;
    return length > 0 && length < rest.size() && rest[length] == ';';
}

// Whether the text just after a '&' completes a well-formed reference: a name, '#' and decimal
// digits, or '#x' and hexadecimal digits, then ';'.
bool completesReference(std::string_view afterAmpersand)
{
    constexpr std::size_t longestCode = 8;
    if (afterAmpersand.starts_with("#x") || afterAmpersand.starts_with("#X"))
        return opensWithTerminatedRun(afterAmpersand.substr(2), longestCode, isHexDigit);
    if (afterAmpersand.starts_with('#'))
        return opensWithTerminatedRun(afterAmpersand.substr(1), longestCode, isDecimalDigit);
    return opensWithTerminatedRun(afterAmpersand, afterAmpersand.size(), isNameCharacter);
}

// JUCE's reader steps one character past a hexadecimal character reference whose digits are not
// followed by ';', and so past the end of the text when the reference ends it. It also takes
// everything from a '&' up to the next ';' as an entity's name, and reads an unknown entity's
// name as markup in place of it: "&<a>&#x0;" becomes the elements "<a>&#x0", whose reference
// the name cut before its ';', read past the end of the name. Every '&' must therefore start a
// well-formed reference, as XML requires anyway.
bool referencesAreWellFormed(std::string_view text)
{
    for (auto at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1))
    {
        if (!completesReference(text.substr(at + 1)))
            return false;
    }
    return true;
}
} // namespace

bool isSafeToParse(std::string_view text)
{
    return Scanner(text).isSafe() && referencesAreWellFormed(text);
}
} // namespace XmlDepthGuard
