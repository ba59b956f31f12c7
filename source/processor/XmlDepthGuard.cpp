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
// JUCE's reader steps one character past a hexadecimal character reference whose digits are not
// followed by ';', and so past the end of the text when the reference ends it. Every such
// reference must be closed as XML requires: one to eight digits, then ';'.
bool hexReferencesAreClosed(std::string_view text)
{
    for (auto at = text.find("&#"); at != std::string_view::npos; at = text.find("&#", at + 2))
    {
        const auto marker = at + 2;
        if (marker >= text.size() || (text[marker] != 'x' && text[marker] != 'X'))
            continue;
        const auto firstDigit = marker + 1;
        auto end = firstDigit;
        while (end < text.size() && end - firstDigit < 8 &&
               std::isxdigit(static_cast<unsigned char>(text[end])))
            ++end;
        if (end == firstDigit || end == text.size() || text[end] != ';')
            return false;
    }
    return true;
}
} // namespace

bool isSafeToParse(std::string_view text)
{
    return Scanner(text).isSafe() && hexReferencesAreClosed(text);
}
} // namespace XmlDepthGuard
