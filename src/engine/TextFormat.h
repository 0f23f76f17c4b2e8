#pragma once
// A text style: the font file, the colour and size of the glyphs, extra space
// between them, and optionally a shadow, a background fill, an outline and a
// width the rendered text is fitted into. A plain value: labels and scripts
// each hold their own copy.
//
// Sizes and distances are pixels of the rendered image. Every field keeps
// what it is given, except text_size, which always lies in
// [kMinTextSize, kMaxTextSize] (see clampTextSize). Unusable values of the
// other fields (NaN, infinities, a negative blur) are the renderer's concern;
// it never misbehaves on them (see resources/TextRenderer.h).
//
// Setting a shadow property switches the shadow on, setting fill_color the
// background fill, and setting an outline property the outline. Only the
// shadow can be switched off again (removeShadow; its values stay).

#include "engine/URI.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace engine {

class TextFormat {
public:
    // The smallest text size.
    static constexpr float kMinTextSize = 5.0f;
    // The largest text size. The font engine caches glyph outlines in 16-bit
    // coordinates of 1/64 pixel (at most 511 pixels from the glyph's
    // origin); at this size glyphs reaching up to 2.5 em from it still fit.
    static constexpr float kMaxTextSize = 200.0f;

    // Font "font://HelveticaNeue", opaque black, size 14, no spacing, no
    // shadow (transparent, offset (0, 0), blur 5), no fill (transparent), no
    // outline (transparent, width 1), no width constraint.
    TextFormat();
    // The defaults with the given font, size (through clampTextSize) and colour.
    TextFormat(const URI& font, float size, const Color<float>& color);

    // The size a requested size is stored as: values below kMinTextSize and
    // non-finite values (NaN, both infinities) give kMinTextSize, values above
    // kMaxTextSize give kMaxTextSize.
    static float clampTextSize(float size);

    // The font file, normally "font://<name>" with a name the file layer
    // lists (no extension).
    const URI& font() const { return m_font; }
    void font(const URI& uri) { m_font = uri; }

    const Color<float>& text_color() const { return m_textColor; }
    void text_color(const Color<float>& color) { m_textColor = color; }

    // Pixel height of the glyphs' em square.
    float text_size() const { return m_textSize; }
    void text_size(float size) { m_textSize = clampTextSize(size); }

    // Pixels added after every glyph but the last; may be negative.
    float extra_text_spacing() const { return m_extraTextSpacing; }
    void extra_text_spacing(float spacing) { m_extraTextSpacing = spacing; }

    bool has_shadow() const { return m_hasShadow; }
    // Switches the shadow off; its colour, offset and blur stay.
    void removeShadow() { m_hasShadow = false; }
    const Color<float>& shadow_color() const { return m_shadowColor; }
    void shadow_color(const Color<float>& color);
    // Pixels, y downwards on screen.
    const Vector2<float>& shadow_offset() const { return m_shadowOffset; }
    void shadow_offset(const Vector2<float>& offset);
    // Blur radius in pixels.
    float shadow_blur_amount() const { return m_shadowBlurAmount; }
    void shadow_blur_amount(float amount);

    bool hasFillColor() const { return m_hasFillColor; }
    // The colour of the whole image behind the text.
    const Color<float>& fill_color() const { return m_fillColor; }
    void fill_color(const Color<float>& color);

    bool has_outline() const { return m_hasOutline; }
    // Stroke width in pixels, centred on the glyph contours.
    float outline_size() const { return m_outlineSize; }
    void outline_size(float size);
    const Color<float>& outline_color() const { return m_outlineColor; }
    void outline_color(const Color<float>& color);

    // Pixels; the text is rendered smaller when wider than this. 0 or less
    // (and NaN) means no constraint.
    float width_constraint() const { return m_widthConstraint; }
    void width_constraint(float width) { m_widthConstraint = width; }
    bool has_width_constraint() const { return m_widthConstraint > 0.0f; }

private:
    URI m_font{"font", "HelveticaNeue"};
    Color<float> m_textColor{0.0f, 0.0f, 0.0f, 1.0f};
    float m_textSize = 14.0f;
    float m_extraTextSpacing = 0.0f;
    bool m_hasShadow = false;
    Color<float> m_shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vector2<float> m_shadowOffset{0.0f, 0.0f};
    float m_shadowBlurAmount = 5.0f;
    bool m_hasFillColor = false;
    Color<float> m_fillColor{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_hasOutline = false;
    float m_outlineSize = 1.0f;
    Color<float> m_outlineColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_widthConstraint = 0.0f;
};

} // namespace engine
