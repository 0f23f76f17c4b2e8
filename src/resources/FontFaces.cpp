#include "resources/FontFaces.h"

#include <algorithm>
#include <initializer_list>

#include "engine/DebugLog.h"
#include "engine/TextFormat.h"
#include "resources/Files.h"

namespace engine {

namespace {

// The engine keeps the FreeType face it opens to itself; the face's design
// metrics are read from it rather than by opening the font a second time.
// A pointer to that private member is taken the one way the language
// allows, in an explicit instantiation.
template <class Tag, typename Tag::Type Member>
struct MemberPointer {
    friend typename Tag::Type memberOf(Tag) { return Member; }
};
struct EngineFace {
    using Type = FT_Face agg::font_engine_freetype_base::*;
    friend Type memberOf(EngineFace);
};
template struct MemberPointer<EngineFace, &agg::font_engine_freetype_base::m_cur_face>;

// The signatures of the compressed containers FreeType reads: WOFF, WOFF2,
// and gzip, compress or bzip2 streams (of PCF fonts). Each is inflated
// whole when the face opens, to a size its header alone decides.
bool isCompressedContainer(const Bytes& bytes) {
    const auto starts = [&](std::initializer_list<uint8_t> magic) {
        return bytes.size() >= magic.size() &&
               std::equal(magic.begin(), magic.end(), bytes.begin());
    };
    return starts({'w', 'O', 'F', 'F'}) || starts({'w', 'O', 'F', '2'}) || starts({0x1F, 0x8B}) ||
           starts({0x1F, 0x9D}) || starts({'B', 'Z', 'h'});
}

} // namespace

FontFaces& FontFaces::get() {
    static FontFaces faces;
    return faces;
}

FontFaces::FontFaces()
    : m_engine(std::make_unique<FontEngine>(kMaxFaces)),
      m_cache(std::make_unique<FontGlyphCache>(*m_engine, kMaxFaces)) {}

FontFaces::~FontFaces() {
    m_cache.reset();
    m_engine.reset();
}

bool FontFaces::select(const URI& font) {
    const std::string name = font.getURI();
    FilePtr file = Files::get().getFile(font);
    if (!file) {
        dbg::print("Unable to find font: %s", name.c_str());
        return false;
    }
    // The engine knows faces by C string: a name cut short by a zero byte
    // would stand for another face than ours.
    if (name.find('\0') != std::string::npos) return false;
    if (Face* face = find(name)) {
        open(*face);
        m_current = face;
        return true;
    }
    Face face{name, Bytes(), Metrics()};
    file->getData(face.bytes, kMaxFontBytes);
    if (face.bytes.empty()) return false;
    if (isCompressedContainer(face.bytes)) {
        dbg::print("Unable to load font: %s is compressed (WOFF, WOFF2, gzip, compress or "
                   "bzip2), which is not read",
                   name.c_str());
        return false;
    }
    // Full: the oldest face is closed whether or not the new one loads.
    if (m_faces.size() >= kMaxFaces) dropOldest();
    m_current = nullptr;
    if (!open(face)) return false;
    face.metrics = engineMetrics();
    // Moving the vector keeps its buffer, which the engine now reads from.
    m_faces.push_back(std::move(face));
    m_current = &m_faces.back();
    return true;
}

bool FontFaces::open(const Face& face) {
    // An open face of that name is selected and the bytes are ignored. They
    // are passed all the same: without bytes the engine would open a file
    // named like the URI.
    return m_engine->load_font(face.name.c_str(), 0, agg::glyph_ren_outline,
                               reinterpret_cast<const char*>(face.bytes.data()),
                               long(face.bytes.size()));
}

void FontFaces::dropOldest() {
    m_current = nullptr;
    m_cache.reset();
    m_engine = std::make_unique<FontEngine>(kMaxFaces);
    m_cache = std::make_unique<FontGlyphCache>(*m_engine, kMaxFaces);
    if (!m_faces.empty()) m_faces.pop_front();
    for (auto face = m_faces.begin(); face != m_faces.end();)
        face = open(*face) ? face + 1 : m_faces.erase(face);
}

FontFaces::Metrics FontFaces::metrics() const {
    return m_current ? m_current->metrics : Metrics();
}

void FontFaces::setSize(double pixels) {
    pixels = TextFormat::clampTextSize(float(pixels));
    m_engine->height(pixels);
    m_engine->width(pixels);
}

void FontFaces::setHinting(bool hinting) {
    m_engine->hinting(hinting);
}

void FontFaces::setFlipY(bool flip) {
    m_engine->flip_y(flip);
}

const agg::glyph_cache* FontFaces::glyph(unsigned code) {
    // Without a face loaded the engine has no font signature for the cache
    // to look up; with a failed load it still has the previous one.
    return m_current ? m_cache->glyph(code) : nullptr;
}

FontFaces::GlyphPath& FontFaces::glyphPath(const agg::glyph_cache& glyph, double x, double y) {
    return m_cache->glyphPath(glyph, x, y);
}

FontFaces::Face* FontFaces::find(const std::string& name) {
    for (Face& face : m_faces)
        if (face.name == name) return &face;
    return nullptr;
}

FontFaces::Metrics FontFaces::engineMetrics() const {
    Metrics metrics;
    const FT_Face face = m_engine.get()->*memberOf(EngineFace());
    if (face && face->units_per_EM > 0) {
        metrics.ascender = face->ascender;
        metrics.descender = face->descender;
        metrics.unitsPerEm = face->units_per_EM;
    }
    return metrics;
}

} // namespace engine
