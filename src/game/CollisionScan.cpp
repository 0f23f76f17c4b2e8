#include "game/CollisionScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zv {

namespace {

// Pixel quantities derived from floats stay within this magnitude, far
// beyond any picture side, so sums of them never overflow an int.
constexpr double kPixelLimit = 16777216.0;

// trunc(v) as an int, with NaN as 0 and the magnitude held to kPixelLimit.
int toPixels(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::max(-kPixelLimit, std::min(kPixelLimit, std::trunc(v))));
}

// max(min(trunc(v), m), 0), with NaN as 0.
int clampTrunc(double v, int m) {
    if (m <= 0 || !(v > 0.0)) return 0;
    if (v >= static_cast<double>(m)) return m;
    return static_cast<int>(v);
}

// max(min(v, m), 0).
int clampInt(int v, int m) {
    return std::max(std::min(v, m), 0);
}

// The fraction `k` of `span` steps, as a float (0 for an empty span).
float fraction(int k, int span) {
    return span == 0 ? 0.0f : static_cast<float>(std::abs(k)) / static_cast<float>(span);
}

// One sprite's part of the walk: its picture and the overlap's columns and
// rows in it.
struct Side {
    const uint8_t* pixels = nullptr;
    bool mirrored = false;
    int w = 0, h = 0;
    int cl = 0, cr = 0, rb = 0, rt = 0;

    bool locate(const CollisionSprite& sprite, const CollisionBox& overlap) {
        const engine::Image* image = sprite.image;
        w = sprite.textureSize.x;
        h = sprite.textureSize.y;
        if (!image || !image->getData() || image->getBitsPerPixel() != 32 || w <= 0 || h <= 0 ||
            image->getSize() != sprite.textureSize)
            return false;
        pixels = image->getData();

        const CollisionBox box = sprite.worldBox();
        const Matrix4<float>& m = sprite.ownerToWorld;
        const Vector3<float>& p = sprite.location;
        const float d =
            (m.m[0] * (p.x + 1.0f) + m.m[1] * p.y + m.m[2] * p.z + m.m[3]) - box.center.x;
        mirrored = !(d >= 0.0f);

        const int fw = toPixels(sprite.frameSize.x * static_cast<float>(w));
        const int fh = toPixels(sprite.frameSize.y * static_cast<float>(h));
        const int fx = toPixels(sprite.frameOffset.x * static_cast<float>(w));
        const int fy = toPixels(sprite.frameOffset.y * static_cast<float>(h));

        const float fl = std::fabs(overlap.left() - box.left()) / box.size.x;
        const float fr = std::fabs(overlap.right() - box.left()) / box.size.x;
        const float fb = std::fabs(overlap.bottom() - box.bottom()) / box.size.y;
        const float ft = std::fabs(overlap.top() - box.bottom()) / box.size.y;
        int pl = clampTrunc(fl * static_cast<float>(fw), fw);
        int pr = clampTrunc(fr * static_cast<float>(fw), fw);
        const int pb = clampTrunc(fb * static_cast<float>(fh), fh);
        const int pt = clampTrunc(ft * static_cast<float>(fh), fh);
        if (mirrored) {
            pl = clampInt(fw - pl, fw);
            pr = clampInt(fw - pr, fw);
        }
        cl = clampInt(fx + pl - 1, w - 1);
        cr = clampInt(fx + pr - 1, w - 1);
        rb = clampInt(fy + pb - 1, h - 1);
        rt = clampInt(fy + pt - 1, h - 1);
        return true;
    }

    // Alpha of the pixel; row and column lie inside the picture.
    bool opaque(int row, int column) const {
        const size_t index =
            (static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(column)) * 4 +
            3;
        return pixels[index] != 0;
    }
};

} // namespace

CollisionBox CollisionSprite::worldBox() const {
    const Matrix4<float>& m = ownerToWorld;
    const Vector3<float>& p = location;
    return CollisionBox(Vector2<float>(scale.x * size.x, scale.y * size.y),
                        Vector2<float>(m.m[0] * p.x + m.m[1] * p.y + m.m[2] * p.z + m.m[3],
                                       m.m[4] * p.x + m.m[5] * p.y + m.m[6] * p.z + m.m[7]));
}

bool pixelsOverlap(const CollisionSprite& sa, const CollisionSprite& sb,
                   const CollisionBox& overlap) {
    Side a, b;
    if (!a.locate(sa, overlap) || !b.locate(sb, overlap)) return false;

    const int step = a.mirrored ? -1 : 1;
    const int columnSpan = std::abs(a.cr - a.cl);
    const int rowSpan = std::abs(a.rt - a.rb);
    // |cr - cl| + 1 columns from cl towards cr in A's direction; should the
    // direction point away from cr, the walk stops at the picture's edge.
    for (int k = 0; k <= columnSpan; ++k) {
        const int i = k * step;
        const int column = a.cl + i;
        if (column < 0 || column >= a.w) break;
        const int bColumn = clampTrunc(fraction(i, columnSpan) * static_cast<float>(b.cr - b.cl) +
                                           static_cast<float>(b.cl),
                                       b.w - 1);
        for (int j = 0; a.rb + j <= a.rt; ++j) {
            if (!a.opaque(a.rb + j, column)) continue;
            const int bRow = clampTrunc(fraction(j, rowSpan) * static_cast<float>(b.rt - b.rb) +
                                            static_cast<float>(b.rb),
                                        b.h - 1);
            if (b.opaque(bRow, bColumn)) return true;
        }
    }
    return false;
}

} // namespace zv
