/*
 * Maps a time stamp to a slice of a format's verification table, and checks that every slice fits
 * inside the table.
 */
#include "storage/VerificationTable.h"

namespace storage {

int VerificationTable::offsetFor(int32_t ts) const {
    if (modulus <= 0) return 0;
    // C++ % keeps the sign of ts, so adding modulus and reducing again makes the result
    // non-negative: -1 % 15361 is -1, which becomes 15360.
    return ((ts % modulus) + modulus) % modulus;
}

bool VerificationTable::usable() const {
    return data && window > 0 && modulus > 0 && size >= 0 && modulus - 1 + window <= size;
}

VerificationTable getVerificationTable(int version) {
    VerificationTable table;
    if (version == 1) {
        table.data = kVerificationTableV1;
        table.size = static_cast<int>(kVerificationTableV1Size);
        table.window = 1024;
        table.modulus = 15361;
    }
    return table;
}

} // namespace storage
