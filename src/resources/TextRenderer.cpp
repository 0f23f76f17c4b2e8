#include "resources/TextRenderer.h"

// GCC 12 reports AGG's own pod_vector reallocation, inlined into the blurs,
// as a use after free (a false positive: the pointer is replaced at once).
// The warning points into AGG's headers: only they are exempt.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif

// agg_blur.h uses renderer_base without including it.
#include <agg_renderer_base.h>

#include <agg_blur.h>
#include <agg_conv_contour.h>
#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_rendering_buffer.h>
#include <agg_scanline_u.h>

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cmath>

#include "engine/math/ElementMath.h"
#include "resources/FontFaces.h"

namespace engine {

namespace {

using PixelFormat = agg::pixfmt_rgba32;
using RendererBase = agg::renderer_base<PixelFormat>;

// The font engine's code for a text byte: sign-extended, as a char code.
unsigned glyphCode(char byte) {
    return unsigned(int(static_cast<signed char>(byte)));
}

// trunc(v x 255 + 0.5), low 8 bits; NaN and huge values give 0.
agg::int8u channelByte(float v) {
    return agg::int8u(unsigned(math::truncToInt(double(v) * 255.0 + 0.5)) & 0xffu);
}

agg::rgba8 colorBytes(const Color<float>& c) {
    return agg::rgba8(channelByte(c.r), channelByte(c.g), channelByte(c.b), channelByte(c.a));
}

// The shadow's blur radius in pixels: a negative or NaN amount counts as 0.
double blurAmount(const TextFormat& style) {
    const float amount = style.shadow_blur_amount();
    return amount > 0.0f ? double(amount) : 0.0;
}

// True when `glyph` placed at (x, y) and grown by `margin` overlaps the
// image. Only such glyphs go into a path, which keeps every coordinate the
// rasteriser sees near the image whatever the pen has travelled. NaN: false.
bool reachesImage(const agg::glyph_cache& glyph, double x, double y, double margin,
                  const Vector2<int>& size) {
    return x + glyph.bounds.x2 + margin >= 0.0 && x + glyph.bounds.x1 - margin <= size.x &&
           y + glyph.bounds.y2 + margin >= 0.0 && y + glyph.bounds.y1 - margin <= size.y;
}

// The glyph's outline, curves flattened at approximation scale 2, through a
// contour of width 0 that keeps its shape, appended to `path`.
void appendGlyph(agg::path_storage& path, FontFaces::GlyphPath& outline) {
    agg::conv_curve<FontFaces::GlyphPath> curves(outline);
    curves.approximation_scale(2.0);
    agg::conv_contour<agg::conv_curve<FontFaces::GlyphPath>> contour(curves);
    contour.width(0.0);
    contour.auto_detect_orientation(false);
    path.concat_path(contour);
}

// The outline pass's stroke width, within +-kMaxTextOutlineSize; NaN: none.
bool strokeWidth(const TextFormat& style, double& width) {
    const float size = style.outline_size();
    if (std::isnan(size)) return false;
    width = std::clamp(double(size), -double(kMaxTextOutlineSize), double(kMaxTextOutlineSize));
    return true;
}

// AGG's calculator for the recursive blur, storing its results clamped to
// the channel range (NaN gives 0) instead of converting them unchecked.
struct ClampedBlurCalc : agg::recursive_blur_calc_rgba<double> {
    template <class ColorT>
    void to_pix(ColorT& c) const {
        c.r = channel(r);
        c.g = channel(g);
        c.b = channel(b);
        c.a = channel(a);
    }
    static agg::int8u channel(double v) {
        if (!(v >= 0.0)) return 0;
        return v < 255.0 ? agg::int8u(v) : agg::int8u(255);
    }
};

void blurImage(PixelFormat& pixels, int radius) {
    if (radius <= 0) return;
    if (radius <= 254) {
        agg::stack_blur_rgba32(pixels, unsigned(radius), unsigned(radius));
        return;
    }
    agg::recursive_blur<agg::rgba8, ClampedBlurCalc> blur;
    blur.blur_x(pixels, double(radius));
    blur.blur_y(pixels, double(radius));
}

using Rasterizer = agg::rasterizer_scanline_aa<>;

template <class VertexSource>
void fill(Rasterizer& ras, agg::scanline_u8& scanline, RendererBase& base, VertexSource& path,
          const agg::rgba8& color) {
    ras.reset();
    ras.add_path(path);
    agg::render_scanlines_aa_solid(ras, scanline, base, color);
}

constexpr double kSharedStrokeLimit = 16.0;

} // namespace

// Working memory of the painting, kept by its TextRenderer from call to call
// so that a label rebuilt every frame does not allocate and free it each
// time; emptied at the start of each call. The paths hold only glyphs that
// reach the image, and the rasteriser only cells inside it, so what stays is
// bounded by the largest image (outlines wider than kSharedStrokeLimit,
// which cover many cells, are rasterised apart and freed at once).
struct TextPaintScratch {
    TextPaintScratch() { ras.gamma(agg::gamma_linear()); }
    Rasterizer ras;
    agg::scanline_u8 scanline;
    // The paths of the text and of its shadow, glyph by glyph from the pen.
    agg::path_storage text;
    agg::path_storage shadow;
};

namespace {

using Scratch = TextPaintScratch;

// The text's glyphs from the pen into `work.text`, and with a shadow, moved
// by its offset (y downwards), into `work.shadow`; only glyphs that reach
// the image (the text's grown by `textMargin`).
void buildPaths(Scratch& work, const std::string& text, const TextFormat& style,
                const TextLayout& layout, double textMargin) {
    FontFaces& faces = FontFaces::get();
    const double spacing = style.extra_text_spacing();
    const double shiftX = style.shadow_offset().x;
    const double shiftY = -double(style.shadow_offset().y);
    double x = layout.pen.x;
    double y = layout.pen.y;
    for (const char* p = text.c_str(); *p; ++p) {
        const agg::glyph_cache* glyph = faces.glyph(glyphCode(*p));
        if (!glyph) continue;
        if (reachesImage(*glyph, x, y, textMargin, layout.imageSize))
            appendGlyph(work.text, faces.glyphPath(*glyph, x, y));
        if (style.has_shadow() &&
            reachesImage(*glyph, x + shiftX, y + shiftY, 2.0, layout.imageSize))
            appendGlyph(work.shadow, faces.glyphPath(*glyph, x + shiftX, y + shiftY));
        y += glyph->advance_y;
        x += glyph->advance_x + spacing;
    }
}

// Background, shadow, text and outline into `image` (sized by `layout`).
void paint(Scratch& work, Image& image, const std::string& text, const TextFormat& style,
           const TextLayout& layout) {
    const int width = layout.imageSize.x;
    const int height = layout.imageSize.y;
    agg::rendering_buffer buffer(image.getData(), unsigned(width), unsigned(height), width * 4);
    PixelFormat pixels(buffer);
    RendererBase base(pixels);
    work.ras.clip_box(0.0, 0.0, width, height);

    double stroke = 0.0;
    const bool outline = style.has_outline() && strokeWidth(style, stroke);
    // A miter join reaches out twice the stroke width at most.
    const double textMargin = 2.0 + 2.0 * std::fabs(stroke);
    work.text.remove_all();
    work.shadow.remove_all();
    buildPaths(work, text, style, layout, textMargin);

    base.clear(style.hasFillColor() ? colorBytes(style.fill_color()) : agg::rgba8(0, 0, 0, 0));
    if (style.has_shadow()) {
        fill(work.ras, work.scanline, base, work.shadow, colorBytes(style.shadow_color()));
        blurImage(pixels, layout.blurRadius);
    }
    fill(work.ras, work.scanline, base, work.text, colorBytes(style.text_color()));
    if (outline) {
        agg::conv_stroke<agg::path_storage> stroked(work.text);
        stroked.width(stroke);
        const agg::rgba8 color = colorBytes(style.outline_color());
        if (std::fabs(stroke) <= kSharedStrokeLimit) {
            fill(work.ras, work.scanline, base, stroked, color);
        } else {
            Rasterizer wide;
            wide.gamma(agg::gamma_linear());
            wide.clip_box(0.0, 0.0, width, height);
            fill(wide, work.scanline, base, stroked, color);
        }
    }
}

bool isFinite(double a, double b) {
    return std::isfinite(a) && std::isfinite(b);
}

} // namespace

Vector2<double> measureText(const std::string& text, const TextFormat& style) {
    FontFaces& faces = FontFaces::get();
    const double size = style.text_size();
    faces.setSize(size);
    const FontFaces::Metrics metrics = faces.metrics();
    double height = std::ceil(metrics.ascender * size / metrics.unitsPerEm) -
                    std::floor(metrics.descender * size / metrics.unitsPerEm);
    double width = 0.0;
    const double spacing = style.extra_text_spacing();
    for (const char* p = text.c_str(); *p; ++p) {
        const agg::glyph_cache* glyph = faces.glyph(glyphCode(*p));
        if (!glyph) continue;
        height = std::max(height, double(glyph->bounds.y2) - double(glyph->bounds.y1));
        width += glyph->advance_x + spacing;
    }
    width -= spacing;
    return Vector2<double>(width, height);
}

float fitTextSize(float size, float constraint, double width, const MeasureTextWidth& measure) {
    const float minimum = TextFormat::kMinTextSize;
    for (int i = 4; i >= 0 && width > constraint && size > minimum; --i) {
        const double factor = i / 4.0 * (0.9 - 0.7) + 0.7;
        size = TextFormat::clampTextSize(float(double(size) * factor));
        width = measure(size);
    }
    if (!(width < constraint) || size <= minimum) return minimum;
    for (int i = 0; i <= 4 && size > minimum; ++i) {
        const double factor = i / 4.0 * (1.05 - 1.01) + 1.01;
        const float previous = size;
        size = TextFormat::clampTextSize(float(double(size) * factor));
        if (measure(size) > constraint) return previous;
    }
    return size;
}

bool layoutText(const Vector2<double>& measured, const TextFormat& style, TextLayout& layout) {
    double width = measured.x;
    double height = measured.y;
    if (!(width > 0.0 && height > 0.0) || !isFinite(width, height)) return false;
    const double blur = blurAmount(style);
    const double offsetX = style.shadow_offset().x;
    const double offsetY = style.shadow_offset().y;
    double penX = 0.0;
    if (style.has_shadow()) {
        if (!isFinite(offsetX, offsetY)) return false;
        width += std::max(2.0 * blur, std::fabs(offsetX));
        height += std::max(2.0 * blur, std::fabs(offsetY));
        penX = blur - offsetX / 2.0;
    }
    double penY = height / 2.0 + 1.0 - double(style.text_size()) / 4.0 - 1.5;
    if (style.has_shadow()) penY += offsetY / 2.0;
    if (!isFinite(width, height) || !isFinite(penX, penY)) return false;
    const double side = kMaxTextImageSide;
    layout.imageSize =
        Vector2<int>(int(std::min(std::ceil(width), side)), int(std::min(std::ceil(height), side)));
    layout.pen = Vector2<double>(penX, penY);
    layout.blurRadius =
        style.has_shadow() ? int(std::min(std::floor(blur + 0.5), double(kMaxTextBlurRadius))) : 0;
    return true;
}

TextRenderer::TextRenderer() : m_scratch(std::make_unique<TextPaintScratch>()) {}

TextRenderer::~TextRenderer() = default;

bool renderText(Image& out, const std::string& text, const TextFormat& format) {
    TextRenderer renderer;
    return renderer.render(out, text, format);
}

bool TextRenderer::render(Image& out, const std::string& text, const TextFormat& format) {
    TextFormat style = format;
    FontFaces& faces = FontFaces::get();
    if (!faces.select(style.font())) return false;
    faces.setHinting(true);
    faces.setFlipY(false);
    Vector2<double> measured = measureText(text, style);
    if (style.has_width_constraint() && measured.x > style.width_constraint()) {
        TextFormat trial = style;
        style.text_size(
            fitTextSize(style.text_size(), style.width_constraint(), measured.x, [&](float size) {
                trial.text_size(size);
                return measureText(text, trial).x;
            }));
        measured = measureText(text, style);
    }
    faces.setSize(style.text_size());
    TextLayout layout;
    if (!layoutText(measured, style, layout)) return false;
    Image image;
    if (!image.resize(layout.imageSize, 32)) return false;
    paint(*m_scratch, image, text, style, layout);
    out = std::move(image);
    return true;
}

} // namespace engine
