#pragma once
// storage::VerificationTable: the private constant of a save-file format
// version, mixed into every checksum so that only this program writes files
// it accepts. A checksum takes `window` bytes of the table from an offset
// that depends on the file's time stamp (see offsetFor).

#include <cstddef>
#include <cstdint>

namespace storage {

struct VerificationTable {
    const uint8_t* data = nullptr;
    int size = 0;
    int window = 0;
    int modulus = 0;

    // The slice's start for the time stamp `ts`: the non-negative remainder
    // of ts by `modulus`, so negative stamps (crafted, or any save after
    // 2038 when the 32-bit stamp wraps) stay inside the table; the same as
    // ts % modulus for every ts >= 0. 0 for a table without a modulus.
    int offsetFor(int32_t ts) const;
    // True when the descriptor names a table whose every slice lies inside it.
    bool usable() const;
};

constexpr std::size_t kVerificationTableV1Size = 16384;
extern const uint8_t kVerificationTableV1[kVerificationTableV1Size];

// The descriptor of format `version`: version 1 is the built-in table with
// window 1024 and modulus 15361 (15361 - 1 + 1024 = 16384); any other
// version gives all fields zero.
VerificationTable getVerificationTable(int version);

} // namespace storage
