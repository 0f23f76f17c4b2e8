/*
 * Before each glyph lookup, synchronize makes current the variant whose signature matches the
 * engine's current one. The glyph is then either found in that variant or prepared by the engine
 * and copied into the variant's memory. glyphPath only wraps a cached glyph's data in the shared
 * path adaptor.
 */
#include "resources/FontGlyphCache.h"

namespace engine {

FontGlyphCache::FontGlyphCache(FontEngine& engine, unsigned maxVariants)
    : m_engine(engine), m_maxVariants(maxVariants > 0 ? maxVariants : 1) {}

const agg::glyph_cache* FontGlyphCache::glyph(unsigned code) {
    synchronize();
    if (const agg::glyph_cache* cached = m_current->find_glyph(code)) return cached;
    if (!m_engine.prepare_glyph(code)) return nullptr;
    agg::glyph_cache* made = m_current->cache_glyph(
        code, m_engine.glyph_index(), m_engine.data_size(), m_engine.data_type(), m_engine.bounds(),
        m_engine.advance_x(), m_engine.advance_y());
    if (!made) return nullptr;
    // cache_glyph only reserves data_size bytes in the variant; the engine then writes the
    // prepared outline into them.
    m_engine.write_glyph_to(made->data);
    return made;
}

FontGlyphCache::GlyphPath& FontGlyphCache::glyphPath(const agg::glyph_cache& glyph, double x,
                                                     double y) {
    // Only outlines are paths; other glyph data reads as an empty one.
    const bool outline = glyph.data_type == agg::glyph_data_outline;
    m_path.init(glyph.data, outline ? glyph.data_size : 0, x, y);
    return m_path;
}

void FontGlyphCache::synchronize() {
    // The engine's change stamp moves with any change of settings or face; while it matches, the
    // current variant still fits and the signature is not searched.
    if (m_current && m_changeStamp == m_engine.change_stamp()) return;
    const char* signature = m_engine.font_signature();
    m_current = nullptr;
    for (const auto& variant : m_variants)
        if (variant->font_is(signature)) m_current = variant.get();
    if (!m_current) {
        // At the limit the oldest variant is destroyed with its glyphs, so pointers handed out
        // from it no longer hold.
        if (m_variants.size() >= m_maxVariants) m_variants.pop_front();
        m_variants.push_back(std::make_unique<agg::font_cache>());
        m_current = m_variants.back().get();
        m_current->signature(signature);
    }
    m_changeStamp = m_engine.change_stamp();
}

} // namespace engine
