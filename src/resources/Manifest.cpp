/*
 * Parses manifest text into Files::Manifest::entries in stages: a size check, a jsoncpp parse with
 * a depth limit and its exceptions caught, shape checks on the root and "schemes", then readEntry
 * on each array element, keeping only the valid ones. The helpers check a value's type before
 * calling an accessor that converts it. The result is true only when at least one entry survives.
 */
#include "resources/Manifest.h"

#include <json/json.h>

#include <cstring>
#include <exception>
#include <memory>

#include "engine/DebugLog.h"

namespace engine {

namespace {

// jsoncpp throws on lenient conversions and on a too deeply nested document;
// everything here checks the type first and catches the parser's exceptions.

bool parseJson(const std::string& text, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // A document nested deeper than this fails the parse; if the reader throws for it instead, the
    // catch below turns that into a failure too.
    builder["stackLimit"] = Files::Manifest::kMaxDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool ok = false;
    try {
        // Either the reader's error text or the exception's message ends up in `errors` for the
        // log line.
        ok = reader->parse(text.data(), text.data() + text.size(), &root, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
    }
    if (!ok) dbg::print("Files::Manifest::parse - not JSON: %s", errors.c_str());
    return ok;
}

// The member `key` of an object, or null (also for a value that is no object).
const Json::Value* member(const Json::Value& object, const char* key) {
    if (!object.isObject()) return nullptr;
    // find returns null when the key is absent and never adds a member.
    return object.find(key, key + std::strlen(key));
}

// A string member without NUL bytes (they would cut a path short).
bool stringMember(const Json::Value& object, const char* key, std::string& out) {
    const Json::Value* value = member(object, key);
    if (!value || !value->isString()) return false;
    out = value->asString();
    return out.find('\0') == std::string::npos;
}

// Truthiness of an optional value: a missing member (null pointer) and JSON null are both false;
// for example 0.5 gives true and "" gives false.
bool lenientBool(const Json::Value* value) {
    if (!value) return false;
    switch (value->type()) {
    case Json::booleanValue:
        return value->asBool();
    case Json::intValue:
        return value->asLargestInt() != 0;
    case Json::uintValue:
        return value->asLargestUInt() != 0;
    case Json::realValue:
        return value->asDouble() != 0.0;
    case Json::stringValue:
        return !value->asString().empty();
    case Json::arrayValue:
    case Json::objectValue:
        // size() counts array elements or object members.
        return value->size() != 0;
    case Json::nullValue:
        break;
    }
    return false;
}

// On false `entry` may be partly written; parse makes a fresh entry for each element and discards
// a rejected one.
bool readEntry(const Json::Value& element, unsigned index, Files::SchemeEntry& entry) {
    if (!element.isObject()) {
        dbg::print("Files::Manifest::parse - skipping scheme entry %u: not an object", index);
        return false;
    }
    if (!stringMember(element, "scheme", entry.scheme) ||
        !stringMember(element, "path", entry.path) || !stringMember(element, "mode", entry.mode)) {
        dbg::print("Files::Manifest::parse - skipping scheme entry %u: \"scheme\", \"path\" and "
                   "\"mode\" must be strings without NUL bytes",
                   index);
        return false;
    }
    // Read only once the three strings have passed.
    entry.verify = lenientBool(member(element, "verify"));
    return true;
}

} // namespace

bool Files::Manifest::parse(const std::string& text) {
    // Cleared first, so every failing return leaves `entries` empty.
    entries.clear();
    // Checked before any parsing: with kMaxBytes = 65536, a 65536-byte text is parsed and a
    // 65537-byte one is refused.
    if (text.size() > kMaxBytes) {
        dbg::print("Files::Manifest::parse - larger than %zu bytes", kMaxBytes);
        return false;
    }
    Json::Value root;
    if (!parseJson(text, root)) return false;
    // A null root, such as the text "null", passes this check but has no "schemes", so parse
    // returns false with no log line.
    if (!root.isObject() && !root.isNull()) {
        dbg::print("Files::Manifest::parse - the root is not an object");
        return false;
    }
    const Json::Value* schemes = member(root, "schemes");
    // A missing or null "schemes" is not reported, but it still ends in false because no entry is
    // read.
    if (schemes && !schemes->isArray() && !schemes->isNull()) {
        dbg::print("Files::Manifest::parse - \"schemes\" is not an array");
        return false;
    }
    if (schemes && schemes->isArray()) {
        // The index only labels the log line; a bad element is skipped, not fatal.
        for (Json::ArrayIndex i = 0; i < schemes->size(); ++i) {
            SchemeEntry entry;
            if (readEntry((*schemes)[i], i, entry)) entries.push_back(std::move(entry));
        }
    }
    return !entries.empty();
}

} // namespace engine
