#pragma once
// Reading and writing property lists in the XML format, over libplist.
//
// Input is hostile: a text over kMaxPlistBytes, or whose dictionaries and
// arrays could nest deeper than kMaxPlistDepth, is refused before the
// library sees it (the library recurses once per level and overflows the
// stack at some tens of thousands). The depth check over-counts rather than
// under-counts: every "<dict" or "<array" opens a level wherever it stands
// (also inside comments and character data), only an exact "</dict>" or
// "</array>" outside them closes one, and only an exact "<dict/>" or
// "<array/>" is empty. A text holding a zero byte is refused as well (XML
// has no such character, and the library aborts on one inside a string).

#include <cstddef>
#include <optional>
#include <string>

#include "system/PlistValue.h"

namespace platform {

constexpr std::size_t kMaxPlistBytes = 16u << 20;
constexpr int kMaxPlistDepth = 32;

// The deepest nesting of dictionaries and arrays the text could have, by
// the rule above (0 for a text without any).
int plistNestingBound(const char* text, std::size_t length);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates) made
// only of characters an XML document can carry: tab, line feed, carriage
// return and everything from U+0020 except U+FFFE and U+FFFF.
bool isPlistText(const std::string& text);

// The value of an XML property list; nothing when the text is too large,
// too deep or not a property list.
std::optional<PlistValue> parsePlistXml(const char* text, std::size_t length);

// The XML text of a value; nothing when it nests deeper than kMaxPlistDepth.
std::optional<std::string> writePlistXml(const PlistValue& value);

} // namespace platform
