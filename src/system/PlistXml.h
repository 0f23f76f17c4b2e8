#pragma once
// Reading and writing property lists in the XML format, over libplist.
//
// Input is hostile, and what libplist builds is bounded before it sees the
// text: a text over kMaxPlistBytes is refused, and so is one holding more
// than kMaxPlistContainers "<dict" or "<array" or more than kMaxPlistKeys
// "<key", counted wherever they stand (inside comments, attribute values
// and character data too) whatever closes them. The library builds a tree
// of any depth without recursing but frees it recursively (a deep tree
// overflowed the stack), and inserts each dictionary key with a scan of its
// hash bucket (crafted keys that share buckets made 32,768 of them take
// 8 s); at these caps the deepest tree it can build is harmless and the
// slowest text parses in some tens of milliseconds. A value nested deeper
// than kMaxPlistDepth is then refused, and so is a text holding a zero byte
// (XML has no such character, and the library aborts on one inside a
// string).

#include <cstddef>
#include <optional>
#include <string>

#include "system/PlistValue.h"

namespace platform {

constexpr std::size_t kMaxPlistBytes = 1u << 20;
constexpr std::size_t kMaxPlistContainers = 1024;
constexpr std::size_t kMaxPlistKeys = 1024;
constexpr int kMaxPlistDepth = 32;

// What the text could make libplist build, by the rule above.
struct PlistTextCounts {
    std::size_t containers = 0; // "<dict" and "<array", empty ones too
    std::size_t keys = 0;       // "<key"
};
PlistTextCounts countPlistText(const char* text, std::size_t length);
// The same for the text writePlistXml makes of `value`.
PlistTextCounts countPlistValue(const PlistValue& value);

// True when `text` is valid UTF-8 (no overlong forms, no surrogates) made
// only of characters an XML document can carry: tab, line feed, carriage
// return and everything from U+0020 except U+FFFE and U+FFFF.
bool isPlistText(const std::string& text);

// The value of an XML property list; nothing when the text is over a cap
// above, too deep or not a property list.
std::optional<PlistValue> parsePlistXml(const char* text, std::size_t length);

// The XML text of a value; nothing when it nests deeper than kMaxPlistDepth
// or its text would be over a cap above (it could not be read back), with
// which of these it is in `reason` when given.
std::optional<std::string> writePlistXml(const PlistValue& value, std::string* reason = nullptr);

// Sizes of pieces of the text writePlistXml gives, so that a store can keep
// its text's size as it changes without writing it all. `indent` is the
// depth at which the piece stands: 0 for the document's value, 1 for an
// entry of that value, and so on; a deeper value is measured as at
// kMaxPlistDepth - 1.
// The document around its value (declaration, doctype, plist element).
std::size_t plistXmlDocumentSize();
// A value's element(s), contents and line ends included.
std::size_t plistXmlValueSize(const PlistValue& value, int indent);
// A dictionary key's line.
std::size_t plistXmlKeySize(const std::string& key, int indent);
// What an empty dictionary grows by when it gains its first entry (its one
// empty element becomes an opening and a closing one).
std::size_t plistXmlOpenedDictSize(int indent);

} // namespace platform
