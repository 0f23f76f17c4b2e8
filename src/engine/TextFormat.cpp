/*
 * Out-of-line members of the text style: the constructor routes its size through the clamp, and
 * each shadow, fill and outline setter stores its value and switches that feature on, whatever the
 * value is.
 */
#include "engine/TextFormat.h"

#include <cmath>

namespace engine {

TextFormat::TextFormat() = default;

TextFormat::TextFormat(const URI& font, float size, const Color<float>& color)
    : m_font(font), m_textColor(color), m_textSize(clampTextSize(size)) {}

float TextFormat::clampTextSize(float size) {
    // The isfinite test must come first, because NaN fails both comparisons and would otherwise be
    // stored; -inf, NaN or 3 give 5, 250 gives 200, and 14 stays 14.
    if (!std::isfinite(size) || size < kMinTextSize) return kMinTextSize;
    return size > kMaxTextSize ? kMaxTextSize : size;
}

void TextFormat::shadow_color(const Color<float>& color) {
    m_shadowColor = color;
    m_hasShadow = true;
}

void TextFormat::shadow_offset(const Vector2<float>& offset) {
    m_shadowOffset = offset;
    m_hasShadow = true;
}

void TextFormat::shadow_blur_amount(float amount) {
    m_shadowBlurAmount = amount;
    m_hasShadow = true;
}

void TextFormat::fill_color(const Color<float>& color) {
    m_fillColor = color;
    m_hasFillColor = true;
}

void TextFormat::outline_size(float size) {
    m_outlineSize = size;
    m_hasOutline = true;
}

void TextFormat::outline_color(const Color<float>& color) {
    m_outlineColor = color;
    m_hasOutline = true;
}

} // namespace engine
