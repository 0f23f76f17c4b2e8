#pragma once
// The text renderer's process-wide font state: one AGG FreeType font engine
// (16-bit outline coordinates, glyphs as outlines) with at most kMaxFaces
// faces open, and the glyph cache on it (FontGlyphCache, at most kMaxFaces
// size and setting variants, each keeping its glyphs). Faces are named by
// the text of the font URI they were loaded from; loading a face when
// kMaxFaces are open closes the one loaded first.
//
// FreeType reads a face's glyphs from the font bytes for as long as the face
// is open, so every open face keeps its bytes here, and drops them only once
// the engine has closed it. The face's design metrics (ascender, descender,
// units per em) are read from the engine's FreeType face when it is loaded:
// each font is opened once.
//
// The engine is never left to close a face itself (it shifts its face table
// down with an overlapping memcpy): to make room, the oldest face is dropped
// and a new engine and glyph cache are made with the other faces opened
// again, from their bytes, in their order.
//
// Bounds: a font file of more than kMaxFontBytes is not read, so the faces
// hold at most kMaxFaces x kMaxFontBytes; sizes, blur and outline widths are
// bounded by the text renderer (TextRenderer.h). A compressed container
// (WOFF, WOFF2, or a gzip, compress or bzip2 stream) is refused before
// FreeType sees it: FreeType inflates it whole when the face opens, to
// whatever size its header declares.
//
// Created on first use, destroyed at exit. Main thread only.

#include <deque>
#include <memory>
#include <string>

#include "engine/URI.h"
#include "resources/File.h"
#include "resources/FontGlyphCache.h"

namespace engine {

class FontFaces {
public:
    using FontEngine = FontGlyphCache::FontEngine;
    using GlyphPath = FontGlyphCache::GlyphPath;

    static constexpr unsigned kMaxFaces = 32;
    // Largest font file read (32 MiB); a larger one does not load.
    static constexpr uint64_t kMaxFontBytes = uint64_t(32) << 20;

    // A face's design metrics in font units; descender is negative below the
    // baseline. With no face selected: 0, 0 and 1.
    struct Metrics {
        double ascender = 0.0;
        double descender = 0.0;
        double unitsPerEm = 1.0;
    };

    static FontFaces& get();
    ~FontFaces();
    FontFaces(const FontFaces&) = delete;
    FontFaces& operator=(const FontFaces&) = delete;

    // Selects the face of the font file `font` (face 0), loading it when no
    // face of that name is open. The file comes from the file layer; when it
    // cannot be had, "Unable to find font: <uri>" is logged, false is
    // returned and the selection stays as it was. The file's handle is always
    // asked for, its bytes only when the face must be loaded. No bytes (an
    // empty file) or bytes FreeType cannot open give false, silently; a
    // compressed container gives false with "Unable to load font: <uri> is
    // compressed ..." in the log. A failed load leaves no face selected.
    bool select(const URI& font);
    // True while a face is selected.
    bool hasFace() const { return m_current != nullptr; }
    // Of the selected face.
    Metrics metrics() const;

    // Glyph settings of the engine; each change picks another glyph cache
    // variant. The size is a pixel height and width (the engine uses its
    // integer part), kept in TextFormat's range (TextFormat::clampTextSize).
    void setSize(double pixels);
    void setHinting(bool hinting);
    void setFlipY(bool flip);

    // The cached glyph for `code` in the selected face at the current
    // settings, made on first use (an unmapped code gives the face's glyph
    // for unmapped codes). Null with no face selected or when FreeType
    // cannot produce it. Valid until the settings or the face change.
    const agg::glyph_cache* glyph(unsigned code);
    // The outline of `glyph` placed with its origin at (x, y), as a vertex
    // source over the cache's memory; valid until the next call.
    GlyphPath& glyphPath(const agg::glyph_cache& glyph, double x, double y);

private:
    struct Face {
        std::string name;
        Bytes bytes;
        Metrics metrics;
    };

    FontFaces();
    Face* find(const std::string& name);
    // Loads (or selects) `face` in the engine; false when FreeType cannot.
    bool open(const Face& face);
    // Drops the oldest face: a new engine and glyph cache with the others
    // open again. No face is selected afterwards.
    void dropOldest();
    // The metrics of the face the engine has just loaded.
    Metrics engineMetrics() const;

    // Declared first: destroyed after the engine has closed its faces.
    std::deque<Face> m_faces;
    std::unique_ptr<FontEngine> m_engine;
    // Reads the engine: destroyed before it.
    std::unique_ptr<FontGlyphCache> m_cache;
    const Face* m_current = nullptr;
};

} // namespace engine
