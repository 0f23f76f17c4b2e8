#pragma once
// storage::HashedVerificationBackend: a FileBackend whose file carries a
// time stamp and a checksum, so that a file edited by hand is thrown away.
//
// The file is a dictionary {"ts": integer, "checksum": 16 bytes of data,
// "data": the store}. The checksum is MD5 over hashDictionaryValues of the
// store followed by `window` bytes of the format's verification table from
// offsetFor(ts). A file whose parts have other types, whose checksum is not
// exactly 16 bytes or differs, gives an empty store, silently; it stays on
// disk until the next successful save replaces it.

#include <string>

#include "storage/FileBackend.h"
#include "storage/VerificationTable.h"

namespace storage {

using Digest16 = uint8_t[16];

class HashedVerificationBackend : public FileBackend {
public:
    // Reads the file as FileBackend does, then load(1).
    HashedVerificationBackend(const std::string& path, bool absolute);

    // Writes {"ts", "checksum", "data"} when the store is dirty; ts is the
    // current time as a 32-bit count of seconds since 1970.
    void save() override;

    // Checks the dictionary the file gave against format `version` and keeps
    // its "data" as the store when it verifies; otherwise the store is empty.
    // The store is clean afterwards.
    void load(int version);

    // The checksum of `store` for time stamp `ts` with `table` (a table that
    // is not usable contributes no bytes).
    static void checksum(const platform::PlistValue::Dict& store, int32_t ts,
                         const VerificationTable& table, Digest16 out);

    // The current time as the 32-bit stamp saves use (tests replace it).
    using Clock = int32_t (*)();
    static Clock setClock(Clock clock);

protected:
    // The time stamp and checksum beside the store.
    Envelope envelope() const override;

private:
    VerificationTable m_table;
};

} // namespace storage
