/*
 * Feeds the values of a property-list dictionary into an MD5 context in the dictionary's key
 * order, going into nested dictionaries. Keys are not hashed. Integers and reals go in as 8
 * little-endian bytes, bools as one byte, and strings and data as their raw bytes; other kinds add
 * nothing. The caller starts and finishes the context.
 */
#include "storage/HashDictionary.h"

#include <cstring>

#include "system/PlistXml.h"

using platform::PlistValue;

namespace storage {

namespace {

void addLittleEndian(md5_ctx& context, uint64_t bits) {
    uint8_t bytes[8];
    // The byte order is fixed whatever the host's, so the same values give the same bytes on every
    // machine.
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    md5_update(&context, sizeof bytes, bytes);
}

void hashLevel(md5_ctx& context, const PlistValue::Dict& dict, int depth) {
    // Levels deeper than the reader's limit add nothing.
    if (depth > platform::kMaxPlistDepth) return;
    for (const auto& entry : dict) {
        const PlistValue& value = entry.second;
        switch (value.kind()) {
        case PlistValue::Kind::Dict: hashLevel(context, *value.asDict(), depth + 1); break;
        case PlistValue::Kind::Integer: addLittleEndian(context, value.integerBits()); break;
        case PlistValue::Kind::Real: {
            const double d = value.realValue();
            uint64_t bits;
            // The double's bit pattern is hashed, so values such as 0.0 and -0.0 give different
            // input.
            std::memcpy(&bits, &d, sizeof bits);
            addLittleEndian(context, bits);
            break;
        }
        case PlistValue::Kind::Bool: {
            const uint8_t b = value.boolValue() ? 1 : 0;
            md5_update(&context, 1, &b);
            break;
        }
        case PlistValue::Kind::String:
            md5_update(&context, value.stringValue().size(),
                       reinterpret_cast<const uint8_t*>(value.stringValue().data()));
            break;
        case PlistValue::Kind::Data:
            md5_update(&context, value.dataValue().size(), value.dataValue().data());
            break;
        default: break;
        }
    }
}

} // namespace

void hashDictionaryValues(md5_ctx& context, const PlistValue::Dict& dict) {
    hashLevel(context, dict, 0);
}

} // namespace storage
