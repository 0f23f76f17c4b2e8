// The pixel walk of the collision test on arbitrary sprites: transforms,
// scales, sizes and frames straight from the input's bits (NaN, infinities,
// negatives, huge values), pictures of random alpha whose size may differ
// from the texture's, 24-bit pictures and none. Nothing may crash, read out
// of bounds or hang.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/CollisionBox.h"
#include "game/CollisionScan.h"
#include "resources/Image.h"

namespace {

// Reads the input front to back; past its end every read gives zeros.
class Input {
public:
    Input(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    float number() {
        uint8_t raw[4] = {byte(), byte(), byte(), byte()};
        float v;
        std::memcpy(&v, raw, sizeof v);
        return v;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// A sprite and the picture it reads, filled from the input.
struct Sprite {
    zv::CollisionSprite sprite;
    engine::Image image;

    void fill(Input& in) {
        switch (in.byte() % 3) {
        case 0:
            break;
        case 1:
            sprite.ownerToWorld =
                Matrix4<float>::createTranslate(in.number(), in.number(), in.number()) *
                Matrix4<float>::createScale(in.number(), in.number(), in.number());
            break;
        default:
            for (float& v : sprite.ownerToWorld.m)
                v = in.number();
        }
        sprite.location = Vector3<float>(in.number(), in.number(), in.number());
        sprite.scale = Vector3<float>(in.number(), in.number(), in.number());
        sprite.size = Vector2<float>(in.number(), in.number());
        sprite.frameOffset = Vector2<float>(in.number(), in.number());
        sprite.frameSize = Vector2<float>(in.number(), in.number());
        // Texture sides -8..39; the picture is the same size unless the
        // input asks for another one.
        const int w = in.byte() % 48 - 8, h = in.byte() % 48 - 8;
        sprite.textureSize = Vector2<int>(w, h);
        const uint8_t kind = in.byte();
        Vector2<int> pictureSize(w, h);
        if (kind & 1) pictureSize = Vector2<int>(in.byte() % 40 + 1, in.byte() % 40 + 1);
        const uint32_t depth = kind & 2 ? 24 : 32;
        if ((kind & 4) == 0 && image.resize(pictureSize, depth)) {
            const size_t bytes = static_cast<size_t>(pictureSize.x) * pictureSize.y * depth / 8;
            const uint8_t pattern = in.byte();
            for (size_t i = 0; i < bytes; ++i)
                image.getData()[i] = (i % 7 < pattern % 8) ? 255 : 0;
            sprite.image = &image;
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    Sprite a, b;
    a.fill(in);
    b.fill(in);
    zv::CollisionBox overlap;
    if (!a.sprite.worldBox().intersect(b.sprite.worldBox(), overlap)) return 0;
    zv::pixelsOverlap(a.sprite, b.sprite, overlap);
    zv::pixelsOverlap(b.sprite, a.sprite, overlap);
    return 0;
}
