#pragma once
// Text measured and rendered into RGBA images with the process-wide font
// state (FontFaces): AGG's FreeType font engine and glyph cache, curve
// flattening, anti-aliased scanline rasteriser, stroker and blurs.
//
// Text is a byte string up to its first zero byte, one glyph per byte, with
// no decoding and no kerning: a byte of 128 or more is taken as a negative
// character code and draws the font's glyph for unmapped codes (so UTF-8
// text shows one such glyph per byte of a multi-byte character). A glyph the
// font engine cannot produce is skipped without moving the pen.
//
// Main thread only; nothing throws.

#include <functional>
#include <memory>
#include <string>

#include "engine/TextFormat.h"
#include "engine/math/Vector2.h"
#include "resources/Image.h"

namespace engine {

// The longest side of a rendered image; larger text is cut off.
constexpr int kMaxTextImageSide = 512;
// The largest blur radius applied, in pixels (twice the longest image
// side); larger amounts blur with it. Radii above 254 use AGG's recursive
// blur, which spreads a shadow so thin towards this size that little or
// nothing of it stays visible.
constexpr int kMaxTextBlurRadius = 1024;
// The largest outline width applied (either sign), in pixels: half of it
// already reaches every pixel of the largest image from any point in it.
constexpr float kMaxTextOutlineSize = 2048.0f;

// Width and height in pixels of `text` in the face the font engine has
// selected (the last one renderText loaded or selected), at the style's
// size and spacing; the engine's pixel size becomes the style's size.
//   height: the line height ceil(ascender x size / units per em) -
//   floor(descender x size / units per em), from the face's design metrics,
//   or the tallest glyph's bounds when one is taller;
//   width: the sum of the glyphs' advances plus extra_text_spacing after
//   every glyph but the last (so with no glyph, minus the spacing).
// With no face selected: (-spacing, 0).
Vector2<double> measureText(const std::string& text, const TextFormat& style);

// Renders `text` into `out` as a 32-bit RGBA image (bottom row first) and
// returns true. The style's font is selected (loaded on first use, see
// FontFaces::select) with hinting on; a text wider than a width constraint
// is fitted into it (fitTextSize); the image is the measured size plus the
// shadow's margins, each side rounded up and cut at kMaxTextImageSide; then
// background, shadow, text and outline are painted (each pass blended over
// the earlier ones, except the background, which replaces every pixel).
// Colour channels become the low 8 bits of trunc(v x 255 + 0.5) (so 1.5
// gives 127; NaN gives 0); an outline width of NaN draws no outline.
// False, with `out` untouched: the font cannot be found or loaded; the
// measured width or height is not positive and finite (an empty text, a
// negative spacing wider than the glyphs); or the shadow's offset or blur
// makes the layout non-finite.
// Made with fresh working memory each call; a TextRenderer keeps it.
bool renderText(Image& out, const std::string& text, const TextFormat& style);

struct TextPaintScratch;

// renderText with working memory kept from call to call (the paths and the
// rasteriser's cells), so that text rendered again and again (a label
// rebuilt every frame) does not allocate it each time.
class TextRenderer {
public:
    TextRenderer();
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // As renderText.
    bool render(Image& out, const std::string& text, const TextFormat& style);

private:
    std::unique_ptr<TextPaintScratch> m_scratch;
};

// The width a trial size measures (in pixels).
using MeasureTextWidth = std::function<double(float size)>;

// The size that fits a text of `width` pixels at `size` into `constraint`
// pixels, for a text measuring wider than that. Shrinks by the compounding
// factors 0.9, 0.85, 0.8, 0.75, 0.7 while the last width is over the
// constraint and the size above the minimum; gives the minimum when the
// width is then not below the constraint (equal counts as too wide) or the
// size is at the minimum; otherwise grows by the compounding factors 1.01 to
// 1.05 and stops at the last size that still fits. Every trial size is
// (double) size x factor stored as a float through TextFormat::clampTextSize.
float fitTextSize(float size, float constraint, double width, const MeasureTextWidth& measure);

// Image size and pen origin for a measured text.
struct TextLayout {
    // 1 to kMaxTextImageSide on each side.
    Vector2<int> imageSize;
    // The first glyph's origin, in pixels from the bottom-left corner.
    Vector2<double> pen;
    // 0 to kMaxTextBlurRadius; 0 without a shadow.
    int blurRadius = 0;
};

// The layout of a text measuring `measured` in `style`. With a shadow, its
// blur b (negative or NaN counts as 0) and offset o widen the measured size
// by max(2b, |o.x|) and max(2b, |o.y|), and the pen starts at x = b - o.x/2;
// the pen's y is H/2 - text_size/4 - 0.5 (+ o.y/2 with a shadow), H the
// widened height. False (layout untouched) when the measured width or
// height is not positive and finite, or the widened size or the pen is not
// finite.
bool layoutText(const Vector2<double>& measured, const TextFormat& style, TextLayout& layout);

} // namespace engine
