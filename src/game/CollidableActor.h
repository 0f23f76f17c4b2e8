#pragma once
// A sprite that can tell whether its visible pixels touch another's: the two
// world rectangles are intersected, then the overlap is walked through CPU
// copies of both pictures (zv::ImageManager) until a place where both are
// opaque is found. Only 32-bit pictures decoded from the texture's ".png"
// take part; a texture from a JPEG never collides.
//
// What `collides` reads, per sprite X with owner-to-world matrix M:
//   rectangle: centre M * location (x and y), size scale * size (the owner's
//     scale and any rotation are ignored; a negative extent overlaps nothing)
//   mirrored: M maps location + (1, 0, 0) to the left of the centre (or the
//     result is not a number); its columns are then read right to left
//   frame: the current frame of an animated texture instance, else the whole
//     picture
// The overlap's left, right, bottom and top, as fractions of each
// rectangle, are turned into frame pixels (truncated, clamped into the
// frame) and then into picture columns and rows (clamped into the picture).
// A's columns are scanned in A's direction and its rows bottom to top; B's
// column and row are the same fractions of B's spans.
//
// The walk itself is zv::pixelsOverlap (CollisionScan.h).
//
// Safety: every float is clamped before it becomes an int (NaN counts as 0),
// a cached picture whose size differs from the texture's size never
// collides, and the column scan runs a counted number of steps and never
// leaves the picture.

#include "engine/widgets/SpriteActor.h"

namespace zv {

class CollidableActor : public engine::SpriteActor {
    ZV_DECLARE_CLASS()
public:
    // True when both sprites have a texture with a cached 32-bit picture of
    // the texture's size, their rectangles overlap by a positive amount and
    // some pixel of the overlap is opaque (alpha not 0) in both. False for
    // null and in every other case, without a log line.
    bool collides(const CollidableActor* other) const;
};

} // namespace zv
