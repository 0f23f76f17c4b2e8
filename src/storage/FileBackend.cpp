#include "storage/FileBackend.h"

#include <cstdlib>
#include <utility>

#include "system/AtomicFile.h"
#include "system/PlistXml.h"
#include "system/SystemLog.h"

using platform::PlistValue;

namespace storage {

namespace {

bool isTopLevel(const char* group) {
    return !group || !*group;
}

void walkKeys(const PlistValue::Dict& dict, const std::string& group, int depth, KeyList& out) {
    if (depth > platform::kMaxPlistDepth) return;
    for (const auto& [key, value] : dict) {
        if (value.isDict())
            walkKeys(*value.asDict(), key, depth + 1, out);
        else
            out.emplace_back(key, group);
    }
}

} // namespace

std::string documentsPath(const std::string& name) {
    const char* home = std::getenv("HOME");
    std::string folder = home && home[0] == '/' ? std::string(home) + "/Documents" : "Documents";
    return folder + "/" + name;
}

FileBackend::FileBackend(const std::string& path, bool absolute)
    : m_path(absolute ? path : documentsPath(path)), m_root(PlistValue::dict()) {
    platform::ReadFailure failure = platform::ReadFailure::None;
    auto text = platform::readWholeFile(m_path, platform::kMaxPlistBytes, &failure);
    if (!text) {
        if (failure != platform::ReadFailure::Missing)
            platform::systemLog("%s", ("'" + m_path + "' is unreadable (" +
                                       platform::describe(failure) + "); starting empty")
                                          .c_str());
        m_unreadFile = failure == platform::ReadFailure::Error;
        return;
    }
    auto root = platform::parsePlistXml(text->data(), text->size());
    if (!root)
        platform::systemLog("%s", ("'" + m_path + "' is not a readable property list").c_str());
    else if (root->isDict())
        m_root = std::move(*root);
}

FileBackend::~FileBackend() = default;

PlistValue::Dict* FileBackend::findOrCreateGroup(const char* group) {
    PlistValue::Dict& root = *m_root.asDict();
    if (isTopLevel(group)) return &root;
    auto it = root.find(group);
    if (it == root.end()) it = root.emplace(group, PlistValue::dict()).first;
    if (!it->second.isDict()) {
        platform::systemLog("Invalid group: '%s'. Value will not be saved.", group);
        return nullptr;
    }
    return it->second.asDict();
}

void FileBackend::store(const char* key, const char* group, PlistValue value) {
    if (!key || !platform::isPlistText(key) || (group && !platform::isPlistText(group))) {
        platform::systemLog("storage: refused a key or group that is not valid text");
        return;
    }
    if (PlistValue::Dict* dict = findOrCreateGroup(group)) (*dict)[key] = std::move(value);
    m_dirty = true;
}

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
    if (dict && dict->erase(key) > 0) m_dirty = true;
}

bool FileBackend::hasGroup(const char* group) {
    return isTopLevel(group) || m_root.asDict()->count(group) > 0;
}

bool FileBackend::hasKey(const char* key, const char* group) {
    return find(key, group) != nullptr;
}

KeyList FileBackend::keys(const char* group) {
    KeyList out;
    walkKeys(*m_root.asDict(), group ? group : "", 0, out);
    return out;
}

bool FileBackend::keepUnreadFile(std::string& reason) {
    if (!m_unreadFile) return true;
    auto aside = platform::moveAside(m_path, &reason);
    if (!aside) return false;
    m_unreadFile = false;
    if (!aside->empty())
        platform::systemLog(
            "%s",
            ("'" + m_path + "' could not be read at start: kept as '" + *aside + "'").c_str());
    return true;
}

bool FileBackend::writeFile(const PlistValue& root) {
    std::string reason = "the store nests too deeply to be written";
    std::string warning;
    auto text = platform::writePlistXml(root);
    if (text && keepUnreadFile(reason) &&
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
    if (m_dirty && writeFile(m_root)) m_dirty = false;
}

} // namespace storage
