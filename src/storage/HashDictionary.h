#pragma once
// storage::hashDictionaryValues: feeds the values of a store to an MD5
// context, the walk a save file's checksum is made of. Keys are visited in
// byte order (the sorted order of the dictionary) and are not hashed
// themselves; each value adds:
//   dictionary  its own values, walked the same way, at this point
//   integer     8 bytes, little-endian two's complement of its 64-bit
//               pattern (signed and unsigned integers alike: the file
//               keeps no difference between them)
//   real        8 bytes, the little-endian IEEE-754 double
//   boolean     1 byte, 1 or 0
//   string      its UTF-8 bytes, no terminator
//   data        its bytes
//   anything else (arrays, dates) nothing.
// Dictionaries deeper than kMaxPlistDepth below `dict` add nothing.

#include <nettle/md5.h>

#include "system/PlistValue.h"

namespace storage {

void hashDictionaryValues(md5_ctx& context, const platform::PlistValue::Dict& dict);

} // namespace storage
