/*
 * Builds and reads tagged property-list values. The static makers set the kind and one payload,
 * and the getters switch on the kind and convert. Integers and booleans share m_bits, while reals
 * and dates share m_real. Arrays and dictionaries sit behind unique pointers, which the copy
 * constructor clones deeply, so a copy never shares a container with its source. Assignment takes
 * its argument by value and moves each field out of it, so the one operator serves for both
 * copying and moving.
 */
#include "system/PlistValue.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace platform {

int64_t saturatingInt64(double value) {
    // NaN is tested first because comparisons with NaN are all false, and converting it would be
    // undefined.
    if (std::isnan(value)) return 0;
    // 2^63 is exact in double; every double below it truncates into range.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The bounds are exact in double. For example, 3e9 gives INT32_MAX, and -2.9 truncates to -2.
int32_t saturatingInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

namespace {

// Reals toward zero beyond 2^64 saturate; negative ones go through the
// signed conversion, as a negative number read unsigned does.
uint64_t saturatingUInt64(double value) {
    if (std::isnan(value)) return 0;
    // For example, -1.5 truncates to -1, which reads as 0xFFFFFFFFFFFFFFFF.
    if (value < 0.0) return static_cast<uint64_t>(saturatingInt64(value));
    constexpr double kLimit = 18446744073709551616.0; // 2^64
    if (value >= kLimit) return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(value);
}

} // namespace

PlistValue::PlistValue() = default;

PlistValue PlistValue::boolean(bool value) {
    PlistValue v;
    v.m_kind = Kind::Bool;
    v.m_bits = value ? 1 : 0;
    return v;
}

PlistValue PlistValue::integer(int64_t value) {
    // The bit pattern is stored, so integer(-1) equals unsignedInteger(UINT64_MAX).
    return unsignedInteger(static_cast<uint64_t>(value));
}

PlistValue PlistValue::unsignedInteger(uint64_t value) {
    PlistValue v;
    v.m_kind = Kind::Integer;
    v.m_bits = value;
    return v;
}

PlistValue PlistValue::real(double value) {
    PlistValue v;
    v.m_kind = Kind::Real;
    // Making NaN and -0.0 canonical here is what lets operator== compare reals by their bits.
    if (std::isnan(value))
        v.m_real = std::numeric_limits<double>::quiet_NaN();
    else
        v.m_real = value == 0.0 ? 0.0 : value; // -0.0 becomes 0.0
    return v;
}

PlistValue PlistValue::string(std::string value) {
    PlistValue v;
    v.m_kind = Kind::String;
    v.m_string = std::move(value);
    return v;
}

PlistValue PlistValue::data(Bytes value) {
    PlistValue v;
    v.m_kind = Kind::Data;
    v.m_data = std::move(value);
    return v;
}

PlistValue PlistValue::date(double seconds) {
    // A date goes through real(), so it gets the same canonical NaN and zero.
    PlistValue v = real(seconds);
    v.m_kind = Kind::Date;
    return v;
}

PlistValue PlistValue::array(Array value) {
    PlistValue v;
    v.m_kind = Kind::Array;
    v.m_array = std::make_unique<Array>(std::move(value));
    return v;
}

PlistValue PlistValue::dict(Dict value) {
    PlistValue v;
    v.m_kind = Kind::Dict;
    v.m_dict = std::make_unique<Dict>(std::move(value));
    return v;
}

// Containers are cloned rather than shared; a null pointer (any kind that is not a container)
// stays null.
PlistValue::PlistValue(const PlistValue& other)
    : m_kind(other.m_kind), m_bits(other.m_bits), m_real(other.m_real), m_string(other.m_string),
      m_data(other.m_data),
      m_array(other.m_array ? std::make_unique<Array>(*other.m_array) : nullptr),
      m_dict(other.m_dict ? std::make_unique<Dict>(*other.m_dict) : nullptr) {}

PlistValue::PlistValue(PlistValue&& other) noexcept = default;

// `other` is already a copy or a moved-from value, so moving every field out of it is enough.
PlistValue& PlistValue::operator=(PlistValue other) noexcept {
    m_kind = other.m_kind;
    m_bits = other.m_bits;
    m_real = other.m_real;
    m_string = std::move(other.m_string);
    m_data = std::move(other.m_data);
    m_array = std::move(other.m_array);
    m_dict = std::move(other.m_dict);
    return *this;
}

PlistValue::~PlistValue() = default;

bool PlistValue::boolValue() const {
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Integer: return m_bits != 0;
    case Kind::Real: return m_real != 0.0;
    default: return false;
    }
}

int32_t PlistValue::intValue() const {
    if (m_kind == Kind::Real) return saturatingInt32(m_real);
    // For a non-real, this keeps the low 32 bits: 0x100000005 gives 5, and 0xFFFFFFFFFFFFFFFF
    // gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(unsignedLongLongValue()));
}

uint32_t PlistValue::unsignedIntValue() const {
    // For a real, this saturates in 64 bits before keeping the low 32 bits.
    if (m_kind == Kind::Real) return static_cast<uint32_t>(saturatingUInt64(m_real));
    return static_cast<uint32_t>(unsignedLongLongValue());
}

int64_t PlistValue::longLongValue() const {
    if (m_kind == Kind::Real) return saturatingInt64(m_real);
    return static_cast<int64_t>(unsignedLongLongValue());
}

uint64_t PlistValue::unsignedLongLongValue() const {
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Integer: return m_bits;
    case Kind::Real: return saturatingUInt64(m_real);
    default: return 0;
    }
}

double PlistValue::doubleValue() const {
    switch (m_kind) {
    case Kind::Bool: return m_bits ? 1.0 : 0.0;
    // The stored bits read as signed, so UINT64_MAX gives -1.0.
    case Kind::Integer: return static_cast<double>(static_cast<int64_t>(m_bits));
    case Kind::Real: return m_real;
    default: return 0.0;
    }
}

bool PlistValue::operator==(const PlistValue& other) const {
    if (m_kind != other.m_kind) return false;
    switch (m_kind) {
    case Kind::Bool:
    case Kind::Integer: return m_bits == other.m_bits;
    case Kind::Real:
    // Bit comparison makes the canonical NaN equal to itself, unlike ==.
    case Kind::Date: return std::memcmp(&m_real, &other.m_real, sizeof m_real) == 0;
    case Kind::String: return m_string == other.m_string;
    case Kind::Data: return m_data == other.m_data;
    case Kind::Array: return *m_array == *other.m_array;
    case Kind::Dict: return *m_dict == *other.m_dict;
    }
    return false;
}

} // namespace platform
