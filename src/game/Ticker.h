#pragma once
// The digit counter: an unsigned number drawn as a row of textured quads,
// one per decimal digit, cut from a strip texture of the glyphs 0 to 9 (left
// to right, each a tenth of the width, top at V = 1). The row is centred on
// the actor's origin. Geometry goes into a dynamic mesh of max_digits x 6
// vertices (two triangles A,B,C and A,C,D per digit, corners A top left,
// B bottom left, C bottom right, D top right) and is rebuilt only when the
// value changes or a setter marked the layout dirty.
//
// A value with more digits than max_digits is laid out centred on all its
// digits; the mesh keeps the first max_digits of them (the most
// significant), so the visible row is off centre.

#include <cstdint>

#include "engine/ActorBase.h"
#include "engine/math/Vector2.h"

namespace zv {

class Ticker : public engine::ActorBase {
    ZV_DECLARE_CLASS()
public:
    static constexpr uint32_t kDefaultMaxDigits = 8;
    // The most digits an unsigned 32-bit value has: room for more is never
    // used, so larger max_digits values are lowered to it.
    static constexpr uint32_t kMaxDigitsLimit = 10;

    // The actor's initialize (script hook "initialize"), then the defaults:
    // max_digits 8, digit_size (0, 0), value 0, layout clean.
    void initialize() override;
    // The actor's created (script hook "created"), then a new dynamic mesh
    // of max_digits x 6 vertices from the asset source, and `value` laid out.
    void created() override;

    uint32_t getValue() const { return m_value; }
    // Stores `value` and lays it out, unless the layout is clean and the
    // value unchanged. Without a fillable mesh the value is only stored.
    void setValue(uint32_t value);

    uint32_t getMaxDigits() const { return m_maxDigits; }
    // Stores the count (at most kMaxDigitsLimit), replaces the mesh by a new
    // dynamic mesh of that many digits (the old one goes back to the asset
    // source) and lays the value out again.
    void setMaxDigits(uint32_t maxDigits);

    const Vector2<float>& getDigitSize() const { return m_digitSize; }
    // Stores the size of one digit quad and lays the value out again.
    void setDigitSize(const Vector2<float>& size);

private:
    void installMesh();

    uint32_t m_maxDigits = kDefaultMaxDigits;
    Vector2<float> m_digitSize{0.0f, 0.0f};
    uint32_t m_value = 0;
    bool m_dirty = false;
};

} // namespace zv
