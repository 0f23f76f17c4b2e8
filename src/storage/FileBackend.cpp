/*
 * Keeps the store as one PlistValue dictionary that is read in the constructor and written back
 * whole by save. To refuse a change that would take the file past a limit of its reader, without
 * writing the text out, it keeps m_usage, a running tally of the store's text bytes, keys,
 * containers and entities. measure recounts it from scratch, while store, remove and
 * findOrCreateGroup adjust it by the Usage of the one entry they add or take away, sized by the
 * PlistXml functions at that entry's indent. overLimit adds the envelope, the tally and the
 * change, then checks each limit.
 */
#include "storage/FileBackend.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "system/AtomicFile.h"
#include "system/PlistXml.h"
#include "system/SystemLog.h"

using platform::PlistValue;

namespace storage {

namespace {

// A null or empty name means the top level.
bool isTopLevel(const char* group) {
    return !group || !*group;
}

// Only non-dictionary values are listed, each under the key of the dictionary holding it; an empty
// nested dictionary adds nothing, and levels past the reader's depth are skipped.
void walkKeys(const PlistValue::Dict& dict, const std::string& group, int depth, KeyList& out) {
    if (depth > platform::kMaxPlistDepth) return;
    for (const auto& [key, value] : dict) {
        if (value.isDict())
            walkKeys(*value.asDict(), key, depth + 1, out);
        else
            out.emplace_back(key, group);
    }
}

using Usage = FileBackend::Usage;

// longestEntityText takes the larger value instead of a sum, because its limit applies to each
// text alone.
Usage& operator+=(Usage& a, const Usage& b) {
    a.bytes += b.bytes;
    a.keys += b.keys;
    a.containers += b.containers;
    a.entities += b.entities;
    a.longestEntityText = std::max(a.longestEntityText, b.longestEntityText);
    return a;
}

// longestEntityText is left unchanged because a maximum cannot be undone. The size_t fields
// require that shrink never exceed what was counted before.
Usage& operator-=(Usage& a, const Usage& b) {
    a.bytes -= b.bytes;
    a.keys -= b.keys;
    a.containers -= b.containers;
    a.entities -= b.entities;
    return a;
}

void count(const platform::PlistTextCounts& counts, Usage& out) {
    out.keys += counts.keys;
    out.containers += counts.containers;
    out.entities += counts.entities;
    out.longestEntityText = std::max(out.longestEntityText, counts.longestEntityText);
}

// The keys, containers and entities inside `value`, itself included.
void count(const PlistValue& value, Usage& out) {
    count(platform::countPlistValue(value), out);
}

// A dictionary entry at `indent`: its key's line and its value.
Usage entryUsage(const std::string& key, const PlistValue& value, int indent) {
    // The counts cover the key and the value; bytes are the key's line plus the value's text, both
    // at the entry's indent.
    Usage usage;
    count(value, usage);
    count(platform::countPlistKey(key), usage);
    usage.bytes =
        platform::plistXmlKeySize(key, indent) + platform::plistXmlValueSize(value, indent);
    return usage;
}

Usage openedDict(int indent) {
    Usage usage;
    usage.bytes = platform::plistXmlOpenedDictSize(indent);
    return usage;
}

// What the file gains when the store's dictionary `root` gets the empty
// group `group`, whose entry stands at `indent`.
Usage newGroupUsage(const PlistValue::Dict& root, const char* group, int indent) {
    Usage grow = entryUsage(group, PlistValue::dict(), indent);
    // A root that was empty also changes its own text when it gets its first entry, so the cost of
    // an opened dictionary one level up is added.
    if (root.empty()) grow += openedDict(indent - 1);
    return grow;
}

} // namespace

std::string documentsPath(const std::string& name) {
    const char* home = std::getenv("HOME");
    // HOME is used only when it is an absolute path; otherwise the folder is "Documents" relative
    // to the working directory.
    std::string folder = home && home[0] == '/' ? std::string(home) + "/Documents" : "Documents";
    return folder + "/" + name;
}

FileBackend::FileBackend(const std::string& path, bool absolute)
    : m_path(absolute ? path : documentsPath(path)), m_root(PlistValue::dict()) {
    // Measuring the empty root first gives the store a tally even when the constructor returns
    // early below.
    measure();
    platform::ReadFailure failure = platform::ReadFailure::None;
    auto text = platform::readWholeFile(m_path, platform::kMaxPlistBytes, &failure);
    if (!text) {
        if (failure != platform::ReadFailure::Missing)
            platform::systemLog("%s", ("'" + m_path + "' is unreadable (" +
                                       platform::describe(failure) + "); starting empty")
                                          .c_str());
        // Only a read Error marks the file to be moved aside at the first save. Missing and other
        // failures start empty without that, and every failure except Missing is logged.
        m_unreadFile = failure == platform::ReadFailure::Error;
        return;
    }
    auto root = platform::parsePlistXml(text->data(), text->size());
    // A parsed file whose top level is not a dictionary keeps the empty root without a log line.
    if (!root)
        platform::systemLog("%s", ("'" + m_path + "' is not a readable property list").c_str());
    else if (root->isDict())
        m_root = std::move(*root);
    // Recounted because m_root may have been replaced.
    measure();
}

FileBackend::~FileBackend() = default;

FileBackend::Envelope FileBackend::envelope() const {
    Envelope envelope;
    // The base envelope is the document's text around the root, at indent 0.
    envelope.usage.bytes = platform::plistXmlDocumentSize();
    return envelope;
}

void FileBackend::measure() {
    m_usage = Usage();
    count(m_root, m_usage);
    // The byte count is the root's whole text at the envelope's indent.
    m_usage.bytes = platform::plistXmlValueSize(m_root, envelope().indent);
}

const char* FileBackend::overLimit(const Usage& grow, const Usage& shrink) const {
    // Only growth is refused: a store already past a limit (a file read
    // back larger than it was) may still shrink.
    const Usage base = envelope().usage;
    const auto over = [](std::size_t now, std::size_t plus, std::size_t minus, std::size_t max) {
        // Refused only when the change grows the count and the result passes max: 1020 keys plus 6
        // minus 1 gives 1025 > 1024 and is refused, while plus 1 minus 1 never is.
        return plus > minus && now + plus - minus > max;
    };
    if (over(base.keys + m_usage.keys, grow.keys, shrink.keys, platform::kMaxPlistKeys))
        return "1024 keys";
    if (over(base.containers + m_usage.containers, grow.containers, shrink.containers,
             platform::kMaxPlistContainers))
        return "1024 dictionaries and arrays";
    if (over(base.bytes + m_usage.bytes, grow.bytes, shrink.bytes, platform::kMaxPlistBytes))
        return "1 MiB of text";
    if (over(base.entities + m_usage.entities, grow.entities, shrink.entities,
             platform::kMaxPlistEntities))
        return "16384 character entities";
    // Checked on the new value alone, because the tally does not keep this for the whole file.
    if (grow.longestEntityText > platform::kMaxPlistEntityText)
        return "64 KiB in a text holding a character entity";
    return nullptr;
}

PlistValue::Dict* FileBackend::findOrCreateGroup(const char* group) {
    PlistValue::Dict& root = *m_root.asDict();
    if (isTopLevel(group)) return &root;
    auto it = root.find(group);
    if (it == root.end()) {
        // Group entries stand one level inside the root's dictionary.
        const Usage grow = newGroupUsage(root, group, envelope().indent + 1);
        if (overLimit(grow, Usage())) return nullptr;
        it = root.emplace(group, PlistValue::dict()).first;
        // The tally grows only once the group has really been inserted.
        m_usage += grow;
    }
    // The name already holds a value that is not a dictionary.
    if (!it->second.isDict()) {
        platform::systemLog("Invalid group: '%s'. Value will not be saved.", group);
        return nullptr;
    }
    return it->second.asDict();
}

void FileBackend::store(const char* key, const char* group, PlistValue value) {
    // A null key is refused; a null group means the top level.
    if (!key || !platform::isPlistText(key) || (group && !platform::isPlistText(group))) {
        platform::systemLog("storage: refused a key or group that is not valid text");
        return;
    }
    // What the file gains and loses, the group's own entry included when
    // the group is still to be made.
    PlistValue::Dict& root = *m_root.asDict();
    // Root entries stand one level inside the envelope; a group's entries are one level deeper,
    // added below.
    int indent = envelope().indent + 1;
    const PlistValue::Dict* dict = &root; // null: a group still to be made
    bool validGroup = true;               // else logged below
    Usage grow;
    Usage shrink;
    if (!isTopLevel(group)) {
        auto it = root.find(group);
        if (it == root.end()) {
            grow = newGroupUsage(root, group, indent);
            // A null dict marks a group still to be made, so the key will be its first entry.
            dict = nullptr;
        } else {
            dict = it->second.asDict();
            // A group that holds something else skips the limit checks; findOrCreateGroup logs it
            // below and nothing is stored.
            validGroup = dict != nullptr;
        }
        ++indent;
    }
    if (validGroup) {
        // Replacing a key takes the old entry off the tally; a first entry in an empty or new
        // dictionary adds the cost of opening that dictionary.
        auto old = dict ? dict->find(key) : PlistValue::Dict::const_iterator();
        if (dict && old != dict->end()) {
            shrink += entryUsage(key, old->second, indent);
        } else if (!dict || dict->empty()) {
            grow += openedDict(indent - 1);
        }
        grow += entryUsage(key, value, indent);
        if (const char* limit = overLimit(grow, shrink)) {
            const std::string where = isTopLevel(group) ? "" : std::string(" in '") + group + "'";
            platform::systemLog("%s",
                                ("storage: refused to set '" + std::string(key) + "'" + where +
                                 ": the save file would be over its limit of " + limit)
                                    .c_str());
            return;
        }
    }
    // findOrCreateGroup adds a new group's own usage to m_usage, which grow already holds, so the
    // tally is restored first to count it once.
    const Usage before = m_usage;
    if (PlistValue::Dict* target = findOrCreateGroup(group)) {
        (*target)[key] = std::move(value);
        m_usage = before;
        m_usage += grow;
        m_usage -= shrink;
    }
    // Set even when nothing was stored because the group is invalid.
    m_dirty = true;
}

// Lookups go through findOrCreateGroup, so reading a missing group creates it in memory and in the
// tally, without marking the store dirty.
const PlistValue* FileBackend::find(const char* key, const char* group) {
    if (!key) return nullptr;
    PlistValue::Dict* dict = findOrCreateGroup(group);
    if (!dict) return nullptr;
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

void FileBackend::setBool(bool value, const char* key, const char* group) {
    store(key, group, PlistValue::boolean(value));
}
void FileBackend::setInt(int value, const char* key, const char* group) {
    store(key, group, PlistValue::integer(value));
}
void FileBackend::setUInt(unsigned int value, const char* key, const char* group) {
    store(key, group, PlistValue::unsignedInteger(value));
}
void FileBackend::setInt64(long long value, const char* key, const char* group) {
    store(key, group, PlistValue::integer(value));
}
void FileBackend::setUInt64(unsigned long long value, const char* key, const char* group) {
    store(key, group, PlistValue::unsignedInteger(value));
}
void FileBackend::setDouble(double value, const char* key, const char* group) {
    store(key, group, PlistValue::real(value));
}

void FileBackend::setString(const char* value, const char* key, const char* group) {
    if (!value || !platform::isPlistText(value)) {
        platform::systemLog("storage: refused a string that is not valid text");
        return;
    }
    store(key, group, PlistValue::string(value));
}

void FileBackend::setData(const ByteVector& value, const char* key, const char* group) {
    if (value.empty()) return;
    store(key, group, PlistValue::data(value));
}

bool FileBackend::getBool(bool defaultValue, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    // Any number kind is accepted; other kinds and missing keys give the default.
    return v && v->isNumber() ? v->boolValue() : defaultValue;
}
int FileBackend::getInt(int defaultValue, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    return v && v->isNumber() ? v->intValue() : defaultValue;
}
unsigned int FileBackend::getUInt(unsigned int defaultValue, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    return v && v->isNumber() ? v->unsignedIntValue() : defaultValue;
}
long long FileBackend::getInt64(long long defaultValue, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    return v && v->isNumber() ? v->longLongValue() : defaultValue;
}
unsigned long long FileBackend::getUInt64(unsigned long long defaultValue, const char* key,
                                          const char* group) {
    const PlistValue* v = find(key, group);
    return v && v->isNumber() ? v->unsignedLongLongValue() : defaultValue;
}
double FileBackend::getDouble(double defaultValue, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    return v && v->isNumber() ? v->doubleValue() : defaultValue;
}

std::string FileBackend::getString(const char* defaultValue, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    if (v && v->kind() == PlistValue::Kind::String) return v->stringValue();
    // A null default gives an empty string.
    return defaultValue ? defaultValue : "";
}

void FileBackend::getData(ByteVector& out, const char* key, const char* group) {
    const PlistValue* v = find(key, group);
    if (v && v->kind() == PlistValue::Kind::Data)
        out = v->dataValue();
    else
        out.clear();
}

void FileBackend::remove(const char* key, const char* group) {
    if (!key) return;
    PlistValue::Dict* dict = findOrCreateGroup(group);
    if (!dict) return;
    auto it = dict->find(key);
    if (it == dict->end()) return;
    // The key's entry stands at the level of the dictionary that holds it: one level in for
    // top-level keys, two for group keys.
    const int indent = envelope().indent + (isTopLevel(group) ? 1 : 2);
    m_usage -= entryUsage(key, it->second, indent);
    dict->erase(it);
    // When the dictionary empties, the opening cost added by store is taken back; the group's own
    // entry stays.
    if (dict->empty()) m_usage -= openedDict(indent - 1);
    m_dirty = true;
}

bool FileBackend::hasGroup(const char* group) {
    // Unlike the lookups, this never creates the group.
    return isTopLevel(group) || m_root.asDict()->count(group) > 0;
}

bool FileBackend::hasKey(const char* key, const char* group) {
    return find(key, group) != nullptr;
}

KeyList FileBackend::keys(const char* group) {
    KeyList out;
    // The group name is only the label given to top-level keys; the whole store is always walked.
    walkKeys(*m_root.asDict(), group ? group : "", 0, out);
    return out;
}

bool FileBackend::writeFile(const PlistValue& root) {
    std::string reason;
    std::string warning;
    auto text = platform::writePlistXml(root, &reason);
    // Each step runs only if the one before worked, so a text that cannot be written never touches
    // the file; any step may fill reason.
    if (text && platform::keepUnreadFile(m_path, m_unreadFile, "", &reason) &&
        platform::writeFileAtomically(m_path, *text, 0600, &reason, &warning)) {
        if (!warning.empty())
            platform::systemLog(
                "%s", ("Saved, but " + warning + ": the save may not survive a power cut").c_str());
        return true;
    }
    platform::systemLog("Failed to save!");
    platform::systemLog("%s", reason.c_str());
    return false;
}

void FileBackend::save() {
    // A failed write leaves the store dirty, so a later save tries again.
    if (m_dirty && writeFile(m_root)) m_dirty = false;
}

} // namespace storage
