#pragma once
// Glyphs of the text renderer's font engine, made once and kept: one AGG
// font_cache per variant (the engine's font signature: face, size, hinting,
// flipping and rendering mode), at most `maxVariants` of them, the one made
// first dropped when another is needed. What AGG's font_cache_manager does,
// with its variant pool done over a deque: AGG's own pool shifts its table
// down with an overlapping memcpy when it is full.
//
// Glyphs are outlines (the engine's outline rendering mode) stored in the
// variant's memory. Main thread only.

#include <agg_font_cache_manager.h>
#include <agg_font_freetype.h>

#include <deque>
#include <memory>

namespace engine {

class FontGlyphCache {
public:
    using FontEngine = agg::font_engine_freetype_int16;
    using GlyphPath = FontEngine::path_adaptor_type;

    // `engine` must outlive the cache.
    FontGlyphCache(FontEngine& engine, unsigned maxVariants);
    FontGlyphCache(const FontGlyphCache&) = delete;
    FontGlyphCache& operator=(const FontGlyphCache&) = delete;

    // The glyph for character code `code` in the engine's current variant,
    // prepared by the engine on first use; null when the engine cannot
    // produce it (then it is asked again next time). The engine must have
    // loaded a face at some point: before that it has no signature. Valid
    // until the engine's settings or face change.
    const agg::glyph_cache* glyph(unsigned code);
    // The outline of `glyph` with its origin at (x, y), as a vertex source
    // reading the glyph's memory; valid until the next call.
    GlyphPath& glyphPath(const agg::glyph_cache& glyph, double x, double y);

private:
    // Makes the variant of the engine's current signature the current one.
    void synchronize();

    FontEngine& m_engine;
    unsigned m_maxVariants;
    std::deque<std::unique_ptr<agg::font_cache>> m_variants;
    agg::font_cache* m_current = nullptr;
    int m_changeStamp = 0;
    GlyphPath m_path;
};

} // namespace engine
