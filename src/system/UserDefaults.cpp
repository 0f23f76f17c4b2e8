/*
 * Keeps the preferences as a dictionary of plist values in memory; the constructor reads it once
 * from the file and synchronize writes it back. Impl pairs the values with a running tally of the
 * XML text size and the key and entity counts. set and remove adjust that tally by differences, so
 * a change that would push the file past its reader's limits is refused before anything is
 * written. The getters convert stored numbers and strings to the type asked for. standard()
 * returns a static store or a test's replacement, and the destructor saves a dirty store.
 */
#include "system/UserDefaults.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "system/AtomicFile.h"
#include "system/PlistValue.h"
#include "system/PlistXml.h"
#include "system/StandardPaths.h"
#include "system/SystemLog.h"

namespace platform {

struct UserDefaults::Impl {
    std::string path;
    PlistValue::Dict values;
    bool dirty = false;
    bool unreadFile = false; // a file at the path that could not be read
    // The size and counts of the file's text, kept as the values change so
    // that a value the file could not hold is refused without writing it.
    std::size_t bytes = 0;
    PlistTextCounts counts;

    // Recomputes the tally from scratch over the whole dictionary. The root is sized at level 0
    // and its entries at level 1, the level that set and remove use for their differences.
    void measure() {
        const PlistValue root = PlistValue::dict(values);
        bytes = plistXmlDocumentSize() + plistXmlValueSize(root, 0);
        counts = countPlistValue(root);
    }

    const PlistValue* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void set(const std::string& key, PlistValue value) {
        if (!isPlistText(key)) {
            systemLog("UserDefaults: refused a key that is not valid text");
            return;
        }
        // Only growth past a limit is refused: a file read back larger than
        // it was may still shrink.
        std::size_t grow = plistXmlKeySize(key, 1) + plistXmlValueSize(value, 1);
        std::size_t shrink = 0;
        PlistTextCounts added = countPlistValue(value);
        const PlistTextCounts keyCounts = countPlistKey(key);
        // The key's entities are added to the value's. The key itself is counted separately,
        // through the + 1 and gone.keys below.
        added.entities += keyCounts.entities;
        PlistTextCounts gone;
        auto old = values.find(key);
        if (old != values.end()) {
            shrink = plistXmlKeySize(key, 1) + plistXmlValueSize(old->second, 1);
            gone = countPlistValue(old->second);
            gone.keys += 1;
            gone.entities += keyCounts.entities;
        } else if (values.empty()) {
            // The first key turns the empty root dict into an opened one, which costs
            // plistXmlOpenedDictSize(0) extra bytes; remove takes that cost back off when the last
            // key goes.
            grow += plistXmlOpenedDictSize(0);
        }
        const char* limit = nullptr;
        // Replacing an existing key leaves the key count unchanged, so only a new key can hit the
        // key limit.
        if (old == values.end() && counts.keys + 1 > kMaxPlistKeys)
            limit = "1024 keys";
        else if (grow > shrink && bytes + grow - shrink > kMaxPlistBytes)
            limit = "1 MiB of text";
        else if (added.entities > gone.entities &&
                 counts.entities + added.entities - gone.entities > kMaxPlistEntities)
            limit = "16384 character entities";
        else if (std::max(added.longestEntityText, keyCounts.longestEntityText) >
                 kMaxPlistEntityText)
            limit = "64 KiB in a text holding a character entity";
        if (limit) {
            systemLog("UserDefaults: refused to set '%s': the preferences would be over their "
                      "limit of %s",
                      key.c_str(), limit);
            return;
        }
        // The tally changes only after every check has passed, so a refused set leaves bytes,
        // counts and dirty as they were.
        bytes = bytes + grow - shrink;
        counts.keys = counts.keys + 1 - gone.keys;
        counts.containers -= gone.containers;
        counts.entities = counts.entities + added.entities - gone.entities;
        values[key] = std::move(value);
        dirty = true;
    }

    void remove(const std::string& key) {
        auto it = values.find(key);
        // A missing key changes nothing and does not mark the store dirty.
        if (it == values.end()) return;
        const PlistTextCounts gone = countPlistValue(it->second);
        bytes -= plistXmlKeySize(key, 1) + plistXmlValueSize(it->second, 1);
        counts.keys -= gone.keys + 1;
        counts.containers -= gone.containers;
        counts.entities -= gone.entities + countPlistKey(key).entities;
        values.erase(it);
        // Removing the last key takes off the opened-dict cost that the first set added, which
        // brings bytes back to the empty-document size that measure gives.
        if (values.empty()) bytes -= plistXmlOpenedDictSize(0);
        dirty = true;
    }
};

namespace {

// NSString's boolValue: after blanks, an optional sign and leading zeros,
// "Y", "y", "T", "t" or a digit 1-9 is true; anything else false.
bool textBoolValue(const std::string& text) {
    // Examples: " -007" skips the blank, the sign and the zeros, reaches '7' and gives true; "+0"
    // gives false; "-Y" gives false, because the letter test runs before the sign is skipped.
    const char* c = text.c_str();
    while (*c == ' ' || *c == '\t')
        ++c;
    if (*c == 'Y' || *c == 'y' || *c == 'T' || *c == 't') return true;
    if (*c == '+' || *c == '-') ++c;
    while (*c == '0')
        ++c;
    return *c >= '1' && *c <= '9';
}

// The shortest of %.15g, %.16g, %.17g that reads back as the same double.
std::string realText(double value) {
    // For example, 0.1 prints as "0.1" at 15 digits and the loop stops. NaN never compares equal
    // to itself, so it runs all three passes and the %.17g text is kept.
    char text[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

} // namespace

std::string UserDefaults::standardPath() {
    auto folder = configDirectory();
    // An empty path makes standard() an in-memory store.
    return folder ? *folder + "/defaults.plist" : std::string();
}

namespace {
// Not owned; the test that installs a store must clear it before that store is destroyed.
UserDefaults* g_replacement = nullptr;
} // namespace

UserDefaults* UserDefaults::replaceStandard(UserDefaults* store) {
    UserDefaults* previous = g_replacement;
    g_replacement = store;
    return previous;
}

UserDefaults& UserDefaults::standard() {
    if (g_replacement) return *g_replacement;
    static UserDefaults store = [] {
        // The log sink is made before the store so that it outlives the
        // store's destructor, which may log a failed write at exit.
        setSystemLogSink(setSystemLogSink({}));
        return UserDefaults(standardPath());
    }();
    return store;
}

UserDefaults::UserDefaults(std::string path) : m_impl(std::make_unique<Impl>()) {
    m_impl->path = std::move(path);
    // Measuring the empty dictionary first keeps the tally valid on every early return below.
    m_impl->measure();
    if (m_impl->path.empty()) return;
    ReadFailure failure = ReadFailure::None;
    // The read is capped at the same byte limit that set enforces on growth.
    auto text = readWholeFile(m_impl->path, kMaxPlistBytes, &failure);
    if (!text) {
        // A missing file is the normal first run and is not logged.
        if (failure != ReadFailure::Missing)
            systemLog("UserDefaults: '%s' is unreadable (%s); starting empty", m_impl->path.c_str(),
                      describe(failure));
        // Only ReadFailure::Error sets unreadFile, which synchronize later passes to
        // keepUnreadFile before it writes.
        m_impl->unreadFile = failure == ReadFailure::Error;
        return;
    }
    auto root = parsePlistXml(text->data(), text->size());
    // A well-formed root that is not a dictionary is discarded, just like a malformed file.
    if (root && root->isDict()) {
        m_impl->values = std::move(*root->asDict());
        m_impl->measure();
    } else
        systemLog("UserDefaults: '%s' is not a property list of preferences; starting empty",
                  m_impl->path.c_str());
}

UserDefaults::~UserDefaults() {
    if (m_impl->dirty) synchronize();
}

bool UserDefaults::hasObject(const std::string& key) const {
    return m_impl->find(key) != nullptr;
}

int64_t UserDefaults::integerForKey(const std::string& key) const {
    const PlistValue* v = m_impl->find(key);
    if (!v) return 0;
    if (v->isNumber()) return v->longLongValue();
    if (v->kind() == PlistValue::Kind::String)
        return std::strtoll(v->stringValue().c_str(), nullptr, 10); // saturates
    return 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    const PlistValue* v = m_impl->find(key);
    if (!v) return false;
    if (v->isNumber()) return v->boolValue();
    if (v->kind() == PlistValue::Kind::String) return textBoolValue(v->stringValue());
    return false;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    const PlistValue* v = m_impl->find(key);
    if (!v) return 0.0;
    if (v->isNumber()) return v->doubleValue();
    if (v->kind() == PlistValue::Kind::String)
        return std::strtod(v->stringValue().c_str(), nullptr);
    return 0.0;
}

std::string UserDefaults::stringForKey(const std::string& key) const {
    const PlistValue* v = m_impl->find(key);
    if (!v) return {};
    switch (v->kind()) {
    case PlistValue::Kind::String:
        return v->stringValue();
    case PlistValue::Kind::Real:
        // realText picks the shortest text that reads back as the same double. For Bool,
        // longLongValue turns true into "1".
        return realText(v->realValue());
    case PlistValue::Kind::Bool:
    case PlistValue::Kind::Integer:
        return std::to_string(v->longLongValue());
    default:
        return {};
    }
}

void UserDefaults::setInteger(const std::string& key, int64_t value) {
    m_impl->set(key, PlistValue::integer(value));
}

void UserDefaults::setBool(const std::string& key, bool value) {
    m_impl->set(key, PlistValue::boolean(value));
}

void UserDefaults::setDouble(const std::string& key, double value) {
    m_impl->set(key, PlistValue::real(value));
}

void UserDefaults::setString(const std::string& key, const std::string& value) {
    // set only checks the key, so the value is checked here. The log line repeats the key only
    // when it is itself valid text, and prints "?" otherwise.
    if (!isPlistText(value)) {
        systemLog("UserDefaults: refused a value for '%s' that is not valid text",
                  isPlistText(key) ? key.c_str() : "?");
        return;
    }
    m_impl->set(key, PlistValue::string(value));
}

void UserDefaults::remove(const std::string& key) {
    m_impl->remove(key);
}

bool UserDefaults::synchronize() {
    if (!m_impl->dirty) return true;
    if (m_impl->path.empty()) {
        m_impl->dirty = false;
        return true;
    }
    std::string reason;
    std::string warning;
    const std::size_t slash = m_impl->path.find_last_of('/');
    // A path without a slash is in the current folder. A path such as "/defaults.plist" gives an
    // empty folder, which is skipped below and never created.
    const std::string folder = slash == std::string::npos ? "." : m_impl->path.substr(0, slash);
    auto text = writePlistXml(PlistValue::dict(m_impl->values), &reason);
    // The steps run in order and stop at the first failure. Serialising first means a value that
    // cannot be written fails before the disk is touched. Then the folder is created, the unread
    // file is kept, and only then is the new text written atomically. Whichever step fails leaves
    // its reason for the log line below.
    if (text && (folder.empty() || makeDirectories(folder, &reason)) &&
        keepUnreadFile(m_impl->path, m_impl->unreadFile, "UserDefaults: ", &reason) &&
        writeFileAtomically(m_impl->path, *text, 0600, &reason, &warning)) {
        if (!warning.empty())
            systemLog("UserDefaults: saved, but %s: the save may not survive a power cut",
                      warning.c_str());
        m_impl->dirty = false;
        return true;
    }
    // dirty stays true, so a later synchronize, or the destructor, tries again.
    systemLog("Failed to save! %s", reason.c_str());
    return false;
}

bool UserDefaults::dirty() const {
    return m_impl->dirty;
}

const std::string& UserDefaults::path() const {
    return m_impl->path;
}

} // namespace platform
