/*
 * Keeps the store inside a wrapper dictionary holding a time stamp and an MD5 checksum, and drops
 * any store whose checksum does not match. FileBackend first reads the whole file into m_root.
 * load then takes that dictionary out, recomputes the checksum over the "data" values plus a table
 * slice chosen by "ts", and puts "data" back as the store only when the checksum matches. save
 * stamps the store with the replaceable clock, wraps it for writeFile, then moves it back.
 * envelope measures the size of that wrapper once.
 */
#include "storage/HashedVerificationBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>

#include "storage/HashDictionary.h"
#include "system/PlistXml.h"

using platform::PlistValue;

namespace storage {

namespace {

// time(0) kept to 32 bits: after 2038 the stamp wraps to negative values,
// which offsetFor places inside the table like any other.
int32_t systemClock() {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr))));
}

HashedVerificationBackend::Clock& clock() {
    static HashedVerificationBackend::Clock c = &systemClock;
    return c;
}

} // namespace

// A null clock restores the system clock; the previous one is returned so a test can put it back.
HashedVerificationBackend::Clock HashedVerificationBackend::setClock(Clock c) {
    Clock previous = clock();
    clock() = c ? c : &systemClock;
    return previous;
}

HashedVerificationBackend::HashedVerificationBackend(const std::string& path, bool absolute)
    : FileBackend(path, absolute) {
    load(1);
}

void HashedVerificationBackend::checksum(const PlistValue::Dict& store, int32_t ts,
                                         const VerificationTable& table, Digest16 out) {
    md5_ctx context;
    md5_init(&context);
    hashDictionaryValues(context, store);
    // Without a usable table only the store's values are hashed. With version 1 and ts 20000, the
    // offset is 20000 % 15361 = 4639, so bytes 4639 through 5662 are appended.
    if (table.usable())
        md5_update(&context, static_cast<size_t>(table.window), table.data + table.offsetFor(ts));
    md5_digest(&context, MD5_DIGEST_SIZE, out);
}

void HashedVerificationBackend::load(int version) {
    m_table = getVerificationTable(version);
    // The file dictionary is moved out and the store reset to an empty, clean dictionary first, so
    // every early return below leaves an empty store.
    PlistValue file = std::move(m_root);
    m_root = PlistValue::dict();
    m_dirty = false;
    measure();

    const PlistValue::Dict* parts = file.asDict();
    if (!parts) return;
    auto data = parts->find("data");
    auto ts = parts->find("ts");
    auto sum = parts->find("checksum");
    if (data == parts->end() || !data->second.isDict() || ts == parts->end() ||
        !ts->second.isNumber() || sum == parts->end() ||
        sum->second.kind() != PlistValue::Kind::Data)
        return;
    Digest16 expected;
    checksum(*data->second.asDict(), ts->second.intValue(), m_table, expected);
    const auto& stored = sum->second.dataValue();
    if (stored.size() == sizeof expected &&
        std::memcmp(stored.data(), expected, sizeof expected) == 0) {
        m_root = std::move(data->second);
        measure();
    }
}

FileBackend::Envelope HashedVerificationBackend::envelope() const {
    // The file's dictionary with an empty store and the widest time stamp,
    // less the empty store, which the store's own share counts.
    static const Envelope measured = [] {
        Envelope e;
        e.indent = 1;
        // Both extreme stamps are measured because the integer's text length depends on the stamp:
        // "-2147483648" is one character longer than "2147483647". The larger result covers any
        // save.
        for (int32_t ts : {INT32_MIN, INT32_MAX}) {
            PlistValue::Dict parts;
            parts["ts"] = PlistValue::integer(ts);
            parts["checksum"] = PlistValue::data(PlistValue::Bytes(sizeof(Digest16)));
            parts["data"] = PlistValue::dict();
            e.usage.bytes = std::max(e.usage.bytes,
                                     platform::plistXmlDocumentSize() +
                                         platform::plistXmlValueSize(PlistValue::dict(parts), 0) -
                                         platform::plistXmlValueSize(PlistValue::dict(), 1));
        }
        e.usage.keys = 3;
        e.usage.containers = 1;
        return e;
    }();
    return measured;
}

void HashedVerificationBackend::save() {
    if (!m_dirty) return;
    const int32_t ts = clock()();
    Digest16 digest;
    checksum(*m_root.asDict(), ts, m_table, digest);
    // The store moves into the file's dictionary for the write and back.
    PlistValue file = PlistValue::dict();
    PlistValue::Dict& parts = *file.asDict();
    parts["ts"] = PlistValue::integer(ts);
    parts["checksum"] = PlistValue::data(PlistValue::Bytes(digest, digest + sizeof digest));
    parts["data"] = std::move(m_root);
    const bool written = writeFile(file);
    // The store comes back whether or not the write succeeded; a failed write leaves m_dirty set,
    // so the next save tries again.
    m_root = std::move(parts["data"]);
    if (written) m_dirty = false;
}

} // namespace storage
