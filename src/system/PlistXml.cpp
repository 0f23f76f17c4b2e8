/*
 * Converts property lists between XML text and PlistValue trees through libplist, and measures
 * that text. Reading first checks the size, the counts from countPlistText and any zero byte; then
 * libplist parses, and fromNode copies its tree into a PlistValue under a depth limit. The result
 * is kept only if writePlistXml accepts it. Writing runs back through toNode and plist_to_xml,
 * compacts text that is over the size cap and checks the same caps on the result. The count and
 * size functions predict, from a value alone, what its written text will hold and how long it will
 * be, partly by formatting small probe documents.
 */
#include "system/PlistXml.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace platform {

namespace {

bool startsWith(const char* p, const char* end, const char* word) {
    const std::size_t n = std::strlen(word);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, word, n) == 0;
}

struct PlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// 978307200 s lie between 1970-01-01 and the format's epoch 2001-01-01;
// libplist's dates count from 2001 too.
std::optional<PlistValue> fromNode(plist_t node, int depth) {
    // The root is at depth 0, so values nested in 32 or more levels are refused; a null node also
    // ends in nothing, which covers text libplist could not parse.
    if (!node || depth >= kMaxPlistDepth) return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue::boolean(b != 0);
    }
    // Integers come from the library as unsigned 64-bit patterns, and the getters give them their
    // sign.
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        return PlistValue::unsignedInteger(u);
    }
    case PLIST_REAL: {
        double d = 0.0;
        plist_get_real_val(node, &d);
        return PlistValue::real(d);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        char* s = nullptr;
        if (plist_get_node_type(node) == PLIST_STRING)
            plist_get_string_val(node, &s);
        else
            plist_get_key_val(node, &s);
        // The library's copies of the string are freed here, once copied into `text`.
        std::string text = s ? s : "";
        std::free(s);
        return PlistValue::string(std::move(text));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        PlistValue::Bytes data;
        if (bytes) data.assign(bytes, bytes + length);
        std::free(bytes);
        return PlistValue::data(std::move(data));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        return PlistValue::date(static_cast<double>(sec) + static_cast<double>(usec) / 1e6);
    }
    case PLIST_ARRAY: {
        PlistValue::Array items;
        const uint32_t n = plist_array_get_size(node);
        items.reserve(n);
        // One refused item refuses the whole array.
        for (uint32_t i = 0; i < n; ++i)
            if (auto item = fromNode(plist_array_get_item(node, i), depth + 1))
                items.push_back(std::move(*item));
            else
                return std::nullopt;
        return PlistValue::array(std::move(items));
    }
    case PLIST_DICT: {
        PlistValue::Dict entries;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = it != nullptr;
        while (ok) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null key marks the end of the iteration.
            if (!key) break;
            std::string name = key;
            std::free(key);
            auto value = fromNode(item, depth + 1);
            if (!value)
                ok = false;
            else
                entries[std::move(name)] = std::move(*value);
        }
        std::free(it);
        if (!ok) return std::nullopt;
        return PlistValue::dict(std::move(entries));
    }
    default:
        // Any other node type is refused.
        return std::nullopt;
    }
}

plist_t toNode(const PlistValue& value, int depth) {
    // Null is the one failure signal; it passes up through every enclosing container.
    if (depth >= kMaxPlistDepth) return nullptr;
    switch (value.kind()) {
    case PlistValue::Kind::Bool:
        return plist_new_bool(value.boolValue() ? 1 : 0);
    case PlistValue::Kind::Integer:
        return plist_new_uint(value.integerBits());
    case PlistValue::Kind::Real:
        return plist_new_real(value.realValue());
    case PlistValue::Kind::String:
        return plist_new_string(value.stringValue().c_str());
    case PlistValue::Kind::Data: {
        const auto& bytes = value.dataValue();
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case PlistValue::Kind::Date: {
        const double seconds = value.dateValue();
        const int32_t whole = saturatingInt32(seconds);
        // Both parts truncate toward zero and keep the sign: 12.75 gives 12 and 750000, while
        // -1.25 gives -1 and -250000.
        const int32_t micro = saturatingInt32((seconds - whole) * 1e6);
        return plist_new_date(whole, micro);
    }
    case PlistValue::Kind::Array: {
        PlistPtr array(plist_new_array());
        for (const PlistValue& item : *value.asArray()) {
            plist_t node = toNode(item, depth + 1);
            // Returning releases nothing, so `array` frees itself and the children already
            // appended to it.
            if (!node) return nullptr;
            plist_array_append_item(array.get(), node);
        }
        return array.release();
    }
    case PlistValue::Kind::Dict: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, item] : *value.asDict()) {
            plist_t node = toNode(item, depth + 1);
            if (!node) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), node);
        }
        return dict.release();
    }
    }
    return nullptr;
}

// The text of a value as a document, whatever its size; nothing when it
// nests too deeply.
std::optional<std::string> formatXml(const PlistValue& value) {
    // A null root means the value nests too deeply.
    PlistPtr root(toNode(value, 0));
    if (!root) return std::nullopt;
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &xml, &length);
    if (!xml) return std::nullopt;
    std::string text(xml, length);
    plist_to_xml_free(xml);
    return text;
}

// The line of <true/> at `indent`.
std::size_t leafLine(int indent) {
    // `indent` tabs, the seven characters of "<true/>" and a line feed.
    return static_cast<std::size_t>(indent) + 8;
}

} // namespace

PlistTextCounts countPlistText(const char* text, std::size_t length) {
    PlistTextCounts counts;
    if (!text) return counts;
    const char* end = text + length;
    // A run ends at each '<' and restarts after it. For example, "<string>a&lt;b</string>" makes
    // the run "string>a&lt;b" of 13 characters.
    const char* run = text; // the run since the last '<'
    bool runHasEntity = false;
    const auto closeRun = [&](const char* at) {
        if (runHasEntity)
            counts.longestEntityText =
                std::max(counts.longestEntityText, static_cast<std::size_t>(at - run));
        run = at + 1;
        runHasEntity = false;
    };
    for (const char* p = text; p < end; ++p) {
        if (*p == '&') {
            ++counts.entities;
            runHasEntity = true;
            // The '&' cannot be a '<', so the tag tests are skipped.
            continue;
        }
        if (*p != '<') continue;
        closeRun(p);
        if (startsWith(p, end, "<dict") || startsWith(p, end, "<array"))
            ++counts.containers;
        else if (startsWith(p, end, "<key"))
            ++counts.keys;
    }
    // The text after the last '<' is a run too.
    closeRun(end);
    return counts;
}

namespace {

void add(PlistTextCounts& to, const PlistTextCounts& from) {
    to.keys += from.keys;
    to.containers += from.containers;
    to.entities += from.entities;
    // Longest runs are taken as a maximum, not summed, because each run stands apart in the text.
    to.longestEntityText = std::max(to.longestEntityText, from.longestEntityText);
}

// A string or key as the writer escapes it: its entities, and its run
// ("string>" or "key>" and the escaped text) when it holds one.
PlistTextCounts countEscaped(const std::string& text, std::size_t tagRun) {
    PlistTextCounts counts;
    std::size_t escaped = text.size();
    for (const char c : text) {
        if (c == '<' || c == '>') {
            ++counts.entities;
            // '<' and '>' become "&lt;" and "&gt;" (3 characters more), and '&' becomes "&amp;" (4
            // more). For example, "a<b" is 6 characters escaped, and with "string>" its run is 13,
            // matching countPlistText.
            escaped += 3;
        } else if (c == '&') {
            ++counts.entities;
            escaped += 4;
        }
    }
    if (counts.entities > 0) counts.longestEntityText = tagRun + escaped;
    return counts;
}

} // namespace

PlistTextCounts countPlistValue(const PlistValue& value) {
    PlistTextCounts counts;
    if (const PlistValue::Dict* dict = value.asDict()) {
        ++counts.containers;
        for (const auto& entry : *dict) {
            add(counts, countPlistKey(entry.first));
            add(counts, countPlistValue(entry.second));
        }
    } else if (const PlistValue::Array* array = value.asArray()) {
        ++counts.containers;
        for (const PlistValue& item : *array)
            add(counts, countPlistValue(item));
    } else if (value.kind() == PlistValue::Kind::String) {
        // Other leaves add nothing: their text holds no '&' and no container or key tag.
        counts = countEscaped(value.stringValue(), std::strlen("string>"));
    }
    return counts;
}

PlistTextCounts countPlistKey(const std::string& key) {
    PlistTextCounts counts = countEscaped(key, std::strlen("key>"));
    counts.keys = 1;
    return counts;
}

const char* plistCapExceeded(const PlistTextCounts& counts) {
    // The caps are tested in a fixed order, and the first one over is reported.
    if (counts.keys > kMaxPlistKeys) return "1024 keys";
    if (counts.containers > kMaxPlistContainers) return "1024 dictionaries and arrays";
    if (counts.entities > kMaxPlistEntities) return "16384 character entities";
    if (counts.longestEntityText > kMaxPlistEntityText)
        return "64 KiB in a text holding a character entity";
    return nullptr;
}

namespace {

// The document `text` (the writer's own form) without the blanks between
// its elements: the contents of strings, keys and data are kept as they
// are (blanks in them are part of the value, or ignored by base64).
std::string compactXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<') {
            std::size_t close = text.find('>', i);
            // An unclosed tag is copied through to the end of the text.
            if (close == std::string::npos) close = text.size() - 1;
            const std::size_t tagLength = close - i + 1;
            out.append(text, i, tagLength);
            const bool keepsContent = text.compare(i, tagLength, "<string>") == 0 ||
                                      text.compare(i, tagLength, "<key>") == 0 ||
                                      text.compare(i, tagLength, "<data>") == 0;
            i = close + 1;
            if (keepsContent) {
                std::size_t next = text.find('<', i);
                if (next == std::string::npos) next = text.size();
                // The content up to the next '<' is copied as written, blanks included; for
                // example, "\t<key>a b</key>\n" becomes "<key>a b</key>".
                out.append(text, i, next - i);
                i = next;
            }
            continue;
        }
        // Blanks are dropped only outside tags and outside the kept contents.
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
        ++i;
    }
    return out;
}

} // namespace

bool isPlistText(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        int extra = 0;
        uint32_t code = 0;
        uint32_t least = 0;
        // The lead byte sets how many continuation bytes follow and the smallest code point that
        // needs that many. A code below it is an overlong form: C0 80 decodes to 0, under 0x80,
        // and is refused.
        if ((c & 0xE0) == 0xC0) {
            extra = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead byte and all of its continuation bytes must lie before `end`.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        if (code < least || code > 0x10FFFF) return false;
        if (code >= 0xD800 && code <= 0xDFFF) return false;
        if (code == 0xFFFE || code == 0xFFFF) return false;
        p += extra + 1;
    }
    return true;
}

std::optional<PlistValue> parsePlistXml(const char* text, std::size_t length) {
    if (!text || length == 0 || length > kMaxPlistBytes) return std::nullopt;
    const PlistTextCounts counts = countPlistText(text, length);
    // The caps are checked before libplist sees the text, so the tree it builds and the entities
    // it expands stay bounded.
    if (plistCapExceeded(counts)) return std::nullopt;
    // XML has no zero character, and libplist aborts the process (a failed
    // assertion) on a string or key holding a zero byte.
    if (std::memchr(text, '\0', length)) return std::nullopt;
    plist_t root = nullptr;
    // The length fits in 32 bits because it is at most kMaxPlistBytes. `owner` frees the tree on
    // every return; a null root is never passed to the deleter.
    plist_from_xml(text, static_cast<uint32_t>(length), &root);
    PlistPtr owner(root);
    auto value = fromNode(root, 0);
    // What the writer could not write back is not read: a store read from
    // it could never be saved again.
    if (value && !writePlistXml(*value)) return std::nullopt;
    return value;
}

std::optional<std::string> writePlistXml(const PlistValue& value, std::string* reason) {
    auto text = formatXml(value);
    std::string why;
    if (!text) {
        why = "the store nests too deeply to be written";
    } else {
        // Compaction happens only when the indented text is too long, so text under the cap keeps
        // libplist's form.
        if (text->size() > kMaxPlistBytes) text = compactXml(*text);
        if (text->size() > kMaxPlistBytes) {
            why = "the store's text would be over 1 MiB";
        } else if (const char* cap = plistCapExceeded(countPlistText(text->data(), text->size()))) {
            // What could not be read back is not written: the reader's caps hold.
            why = std::string("the store would hold more than ") + cap;
        }
    }
    // `reason` is written only on failure.
    if (why.empty()) return text;
    if (reason) *reason = why;
    return std::nullopt;
}

std::size_t plistXmlDocumentSize() {
    // The wrapper is the document of a lone <true/>, less that value's line; it is computed once.
    static const std::size_t size = formatXml(PlistValue::boolean(true))->size() - leafLine(0);
    return size;
}

std::size_t plistXmlValueSize(const PlistValue& value, int indent) {
    indent = std::min(indent, kMaxPlistDepth - 1);
    const std::size_t tabs = static_cast<std::size_t>(indent);
    if (const PlistValue::Dict* dict = value.asDict()) {
        // "<dict/>" plus a line feed. A non-empty dict has "<dict>" and "</dict>" lines of tabs +
        // 7 and tabs + 8.
        if (dict->empty()) return tabs + 8; // <dict/>
        std::size_t size = 2 * tabs + 15;   // <dict> </dict>
        for (const auto& [key, item] : *dict)
            size += plistXmlKeySize(key, indent + 1) + plistXmlValueSize(item, indent + 1);
        return size;
    }
    if (const PlistValue::Array* array = value.asArray()) {
        // "<array/>" plus a line feed; the open and close lines are tabs + 8 and tabs + 9.
        if (array->empty()) return tabs + 9; // <array/>
        std::size_t size = 2 * tabs + 17;    // <array> </array>
        for (const PlistValue& item : *array)
            size += plistXmlValueSize(item, indent + 1);
        return size;
    }
    // A leaf as the innermost value of `indent` nested arrays, less those
    // arrays, measured against a one-line leaf of known size (a data
    // element's lines narrow with its depth).
    PlistValue nest = value;
    PlistValue probe = PlistValue::boolean(true);
    for (int i = 0; i < indent; ++i) {
        nest = PlistValue::array({std::move(nest)});
        probe = PlistValue::array({std::move(probe)});
    }
    // The wrapping arrays and the document cancel out in the difference. At indent 2, this is
    // size(v at 2) - size(true at 2), and leafLine(2) = 10 adds back the true line. With indent at
    // most 31, the leaf stands at depth 31 or less, so formatXml never gives nothing here.
    return formatXml(nest)->size() - formatXml(probe)->size() + leafLine(indent);
}

std::size_t plistXmlKeySize(const std::string& key, int indent) {
    // <key>K</key> escapes K as <string>K</string> does.
    return plistXmlValueSize(PlistValue::string(key), indent) - 6;
}

std::size_t plistXmlOpenedDictSize(int indent) {
    // The empty line of tabs + 8 becomes lines of 2 * tabs + 15, a growth of tabs + 7.
    return static_cast<std::size_t>(std::min(indent, kMaxPlistDepth - 1)) + 7;
}

} // namespace platform
