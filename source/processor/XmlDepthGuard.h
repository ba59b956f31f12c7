#pragma once

#include <string_view>

// JUCE's XML reader, its entity expansion and XmlElement's destructor all recurse once per
// nesting level, so hostile state data (a host project or a preset file) can exhaust the
// stack. This scan follows the reader's own rules closely enough to bound that depth before
// the text is parsed, and refuses the few other constructs that the reader mishandles.
namespace XmlDepthGuard
{
inline constexpr int maxElementDepth = 64; // documents this plug-in writes are two deep

// False for text nested deeper than maxElementDepth; for any markup declaration (<!DOCTYPE,
// <!ENTITY, ...): entities can expand into elements or into themselves; for a processing
// instruction inside an element, which can make the reader loop for ever; and for a '&' that
// does not start a well-formed reference (&name;, &#digits; or &#xhex;), which can make it
// read past the end of the text. No document of ours has ever carried any of them. Comments
// and CDATA sections are skipped, but for the '&' check.
bool isSafeToParse(std::string_view text);
} // namespace XmlDepthGuard
