#pragma once
// One value of a property list: boolean, integer, real, string, data, date,
// array or dictionary (string keys, kept in byte order of the keys).
//
// Integers are one kind holding a 64-bit pattern: the XML format and the
// library that reads it have no signed/unsigned distinction, so a value is
// signed or unsigned only by the getter that reads it (UINT64_MAX and -1 are
// the same stored integer). Reals never hold -0.0 or a NaN with a sign or
// payload: the XML writer cannot carry them, so they are stored as 0.0 and
// the one quiet NaN, and a value reads back exactly as it was stored.
//
// The number conversions follow the desktop's number object: integer to a
// narrower integer keeps the low bits; a real to an integer truncates toward
// zero, saturates at the target's range and gives 0 for NaN (never an
// undefined conversion); booleans are 0 or 1; anything non-zero is true.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class PlistValue {
public:
    enum class Kind { Bool, Integer, Real, String, Data, Date, Array, Dict };
    using Dict = std::map<std::string, PlistValue>;
    using Array = std::vector<PlistValue>;
    using Bytes = std::vector<uint8_t>;

    // A boolean false.
    PlistValue();
    static PlistValue boolean(bool value);
    static PlistValue integer(int64_t value);
    static PlistValue unsignedInteger(uint64_t value);
    static PlistValue real(double value);
    static PlistValue string(std::string value);
    static PlistValue data(Bytes value);
    // Seconds since 2001-01-01 00:00:00 UTC, as the XML date element counts
    // (the XML text keeps whole seconds).
    static PlistValue date(double seconds);
    static PlistValue array(Array value = {});
    static PlistValue dict(Dict value = {});

    PlistValue(const PlistValue& other);
    PlistValue(PlistValue&& other) noexcept;
    PlistValue& operator=(PlistValue other) noexcept;
    ~PlistValue();

    Kind kind() const { return m_kind; }
    bool isNumber() const {
        return m_kind == Kind::Bool || m_kind == Kind::Integer || m_kind == Kind::Real;
    }
    bool isDict() const { return m_kind == Kind::Dict; }

    // Number conversions (see above). A value that is not a number gives
    // false / 0.
    bool boolValue() const;
    int32_t intValue() const;
    uint32_t unsignedIntValue() const;
    int64_t longLongValue() const;
    uint64_t unsignedLongLongValue() const;
    double doubleValue() const;

    // The raw payloads; each is meaningful only for its own kind (empty
    // otherwise). Integer bits and real are meaningful for their kinds.
    uint64_t integerBits() const { return m_bits; }
    double realValue() const { return m_real; }
    const std::string& stringValue() const { return m_string; }
    const Bytes& dataValue() const { return m_data; }
    double dateValue() const { return m_real; }

    // The containers; null for other kinds.
    const Array* asArray() const { return m_array.get(); }
    Array* asArray() { return m_array.get(); }
    const Dict* asDict() const { return m_dict.get(); }
    Dict* asDict() { return m_dict.get(); }

    // Same kind and same content (reals compared by their bits).
    bool operator==(const PlistValue& other) const;
    bool operator!=(const PlistValue& other) const { return !(*this == other); }

private:
    Kind m_kind = Kind::Bool;
    uint64_t m_bits = 0; // Bool (0/1) and Integer
    double m_real = 0.0; // Real and Date
    std::string m_string;
    Bytes m_data;
    std::unique_ptr<Array> m_array;
    std::unique_ptr<Dict> m_dict;
};

// A real converted to a signed 64-bit integer: truncated toward zero,
// saturated, NaN gives 0.
int64_t saturatingInt64(double value);
// The same into 32 bits.
int32_t saturatingInt32(double value);

} // namespace platform
