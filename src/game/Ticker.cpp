/*
 * Rebuilds a dynamic mesh of digit quads whenever the value or layout changes. initialize sets the
 * defaults, created installs a mesh and lays the value out, and the setters mark the layout dirty
 * so that setValue redraws even an unchanged value. Each digit becomes two triangles whose U range
 * covers its tenth of the glyph strip.
 */
#include "game/Ticker.h"

#include <algorithm>

#include "engine/ActorAssets.h"
#include "engine/DynamicActorMesh.h"

namespace zv {

ZV_DEFINE_CLASS(Ticker, engine::ActorBase, "Ticker")

namespace {

using engine::DynamicMeshVertex;

const DynamicMeshVertex::VertexType kVertexType(false, false, true);
constexpr uint32_t kVerticesPerDigit = 6;

DynamicMeshVertex vertex(float x, float y, float u, float v) {
    return DynamicMeshVertex(Vector3<float>(x, y, 0.0f), Vector3<float>(0.0f, 0.0f, 0.0f),
                             Color<float>(1.0f, 1.0f, 1.0f, 1.0f), Vector2<float>(u, v));
}

} // namespace

void Ticker::initialize() {
    engine::ActorBase::initialize();
    m_maxDigits = kDefaultMaxDigits;
    m_digitSize = Vector2<float>(0.0f, 0.0f);
    m_value = 0;
    m_dirty = false;
}

void Ticker::created() {
    engine::ActorBase::created();
    m_dirty = true;
    installMesh();
    setValue(m_value);
}

void Ticker::installMesh() {
    engine::ActorAssets* assets = engine::actorAssets();
    if (!assets) {
        setMesh(nullptr);
        return;
    }
    setMesh(engine::asActorMesh(assets->createDynamicMesh(
        kVertexType, engine::DynamicActorMesh::TriangleList, m_maxDigits * kVerticesPerDigit)));
}

void Ticker::setValue(uint32_t value) {
    // The dirty flag forces the same value to be drawn again after a mesh or size change.
    if (!m_dirty && value == m_value) return;
    m_value = value;
    m_dirty = false;
    engine::DynamicActorMesh* mesh = engine::asDynamicActorMesh(getMesh().get());
    if (!mesh) return;

    uint8_t digits[kMaxDigitsLimit];
    uint32_t count = 0;
    // A do-while loop, so 0 still yields one digit. Digits come out least significant first and
    // are reversed afterwards.
    do {
        digits[count++] = static_cast<uint8_t>(value % 10);
        value /= 10;
    } while (value != 0);
    std::reverse(digits, digits + count);

    const float w = m_digitSize.x;
    const float h = m_digitSize.y;
    // This is the left edge of a row centred on the origin. For value 407 with w 10, x starts at
    // -15, giving quads at -15..-5, -5..5 and 5..15.
    float x = static_cast<float>(count) * w * -0.5f;
    for (uint32_t i = 0; i < count; ++i) {
        // For example, digit 4 maps to U 0.4..0.5.
        const float u0 = static_cast<float>(digits[i]) * 0.1f;
        const float u1 = static_cast<float>(digits[i] + 1) * 0.1f;
        const DynamicMeshVertex a = vertex(x, h * 0.5f, u0, 1.0f);
        const DynamicMeshVertex b = vertex(x, h * -0.5f, u0, 0.0f);
        const DynamicMeshVertex c = vertex(x + w, h * -0.5f, u1, 0.0f);
        const DynamicMeshVertex d = vertex(x + w, h * 0.5f, u1, 1.0f);
        for (const DynamicMeshVertex* corner : {&a, &b, &c, &a, &c, &d})
            mesh->add(*corner);
        x = x + w;
    }
    mesh->flush();
}

void Ticker::setMaxDigits(uint32_t maxDigits) {
    // Clamped to 10, the digit count of the largest uint32, which is also the size of the digits
    // array in setValue.
    m_maxDigits = std::min(maxDigits, kMaxDigitsLimit);
    m_dirty = true;
    installMesh();
    setValue(m_value);
}

void Ticker::setDigitSize(const Vector2<float>& size) {
    m_digitSize = size;
    m_dirty = true;
    setValue(m_value);
}

} // namespace zv
