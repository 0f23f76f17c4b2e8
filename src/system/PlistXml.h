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
// 8 s). It also replaces each character entity ("&lt;", "&#38;") by moving
// the rest of its text (the characters up to the next '<'), so a text made
// of entities costs the square of its length (1 MiB of "&lt;": 11 s): a
// text holding more than kMaxPlistEntities '&' in all, or a run of more
// than kMaxPlistEntityText characters between two '<' that holds one, is
// refused too. At these caps the deepest tree it can build is harmless and
// the slowest text parses in some tens of milliseconds (16 runs of 64 KiB,
// each with 1,024 entities at its start: 60 ms). A value nested deeper
// than kMaxPlistDepth is then refused, and so is a text holding a zero byte
// (XML has no such character, and the library aborts on one inside a
// string), and a value the writer below could not write back.
//
// The writer indents its text (libplist's form); when that is over
// kMaxPlistBytes it writes the same document without the blanks between
// elements, so a file read at the size cap can be written back.

#include <cstddef>
#include <optional>
#include <string>

#include "system/PlistValue.h"

namespace platform {

constexpr std::size_t kMaxPlistBytes = 1u << 20;
constexpr std::size_t kMaxPlistContainers = 1024;
constexpr std::size_t kMaxPlistKeys = 1024;
constexpr int kMaxPlistDepth = 32;
constexpr std::size_t kMaxPlistEntities = 16384;
constexpr std::size_t kMaxPlistEntityText = 64u << 10;

// What the text could make libplist build and unescape, by the rules above.
struct PlistTextCounts {
    std::size_t containers = 0;        // "<dict" and "<array", empty ones too
    std::size_t keys = 0;              // "<key"
    std::size_t entities = 0;          // '&'
    std::size_t longestEntityText = 0; // the longest run between two '<' holding a '&'
};
PlistTextCounts countPlistText(const char* text, std::size_t length);
// The same for the text writePlistXml makes of `value` (its strings and
// keys escape '<', '>' and '&' as entities).
PlistTextCounts countPlistValue(const PlistValue& value);
// The entities and their run for a dictionary key's line.
PlistTextCounts countPlistKey(const std::string& key);
// Which cap of the rules above `counts` is over, as the text of a log line
// ("1024 keys", ...), or null when none is.
const char* plistCapExceeded(const PlistTextCounts& counts);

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
