#include "resources/Texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/GLExtensions.h"
#include "resources/Image.h"

namespace engine {

namespace {

struct FormatInfo {
    uint32_t bitsPerPixel;
    GLenum glFormat;
    // What the driver keeps of a texel: an RGB texel is padded to four
    // bytes (Mesa, as other drivers); the others are kept as given.
    uint32_t texelBytes;
};

// Indexed by Texture::Format, Format_Auto excluded.
const FormatInfo kFormats[] = {
    {32, GL_RGBA, 4},     {24, GL_RGB, 4},  {16, GL_LUMINANCE_ALPHA, 2},
    {8, GL_LUMINANCE, 1}, {8, GL_ALPHA, 1},
};
constexpr int kFormatCount = static_cast<int>(sizeof kFormats / sizeof kFormats[0]);

// The smallest power of two that is at least n (1 for n <= 1).
int64_t nextPowerOfTwo(int64_t n) {
    int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// Drops errors left by earlier calls, so that the check after the upload sees
// only its own. Bounded: a lost context may report an error forever.
void clearGLErrors() {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

} // namespace

Texture::Texture() {
    glGenTextures(1, &m_name);
}

Texture::Texture(URI uri, const Options& options) : m_uri(std::move(uri)), m_options(options) {
    glGenTextures(1, &m_name);
}

Texture::~Texture() {
    if (m_name) glDeleteTextures(1, &m_name);
    dbg::print("unloaded texture: %s", m_uri.getURI().c_str());
}

// The format a picture of depth `bpp` gets under `requested`: the
// requested one, or the first of that depth for Format_Auto; -1 when there
// is none.
int Texture::formatFor(uint32_t bpp) const {
    const int requested = static_cast<int>(m_options.format);
    if (requested != Format_Auto)
        return requested >= 0 && requested < kFormatCount && kFormats[requested].bitsPerPixel == bpp
                   ? requested
                   : -1;
    for (int format = 0; format < kFormatCount; ++format)
        if (kFormats[format].bitsPerPixel == bpp) return format;
    return -1;
}

Vector2<int64_t> Texture::allocatedSize(int w, int h) {
    const int64_t powerW = nextPowerOfTwo(w);
    const int64_t powerH = nextPowerOfTwo(h);
    const bool enlarge = (powerW != w || powerH != h) && !isNonPowerOfTwoSupported();
    return enlarge ? Vector2<int64_t>(powerW, powerH) : Vector2<int64_t>(w, h);
}

uint64_t Texture::bytesKept(int w, int h, uint32_t bpp) const {
    const int format = formatFor(bpp);
    // A picture the upload refuses costs only what it is.
    if (format < 0 || w <= 0 || h <= 0) return uint64_t(std::max(w, 0)) * std::max(h, 0) * bpp / 8;
    const Vector2<int64_t> size = allocatedSize(w, h);
    return uint64_t(size.x) * uint64_t(size.y) * kFormats[format].texelBytes;
}

bool Texture::prepare(int w, int h, uint32_t bpp) {
    const int format = formatFor(bpp);
    if (format < 0) {
        const int requested = static_cast<int>(m_options.format);
        if (requested == Format_Auto)
            dbg::print("texture: unable to autolocate texture format!");
        else if (requested < 0 || requested >= kFormatCount)
            dbg::print("texture: unknown texture format %d!", requested);
        else
            dbg::print("texture: image format does not match texture format!");
        return false;
    }
    m_options.format = static_cast<Format>(format);

    const Vector2<int64_t> size = allocatedSize(w, h);
    const int64_t allocW = size.x;
    const int64_t allocH = size.y;
    const bool enlarge = allocW != w || allocH != h;
    const uint64_t kept = uint64_t(allocW) * uint64_t(allocH) * kFormats[format].texelBytes;
    if (kept > Image::kMaxBytes) {
        dbg::print("texture: %lld x %lld would take %llu bytes, over the cap of %llu!",
                   static_cast<long long>(allocW), static_cast<long long>(allocH),
                   static_cast<unsigned long long>(kept),
                   static_cast<unsigned long long>(Image::kMaxBytes));
        return false;
    }
    GLint limit = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (allocW > limit || allocH > limit) {
        dbg::print("texture: %lld x %lld exceeds the largest texture size %d!",
                   static_cast<long long>(allocW), static_cast<long long>(allocH), limit);
        return false;
    }

    const GLenum glFormat = kFormats[format].glFormat;
    clearGLErrors();
    glBindTexture(GL_TEXTURE_2D, m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), static_cast<GLsizei>(allocW),
                 static_cast<GLsizei>(allocH), 0, glFormat, GL_UNSIGNED_BYTE, nullptr);
    if (enlarge && !zeroMargins(w, h, glFormat, static_cast<int>(bpp / 8))) return false;
    m_pendingSize = Vector2<int>(w, h);
    m_pendingMemorySize = Vector2<int>(static_cast<int>(allocW), static_cast<int>(allocH));
    return true;
}

void Texture::uploadRows(int bottom, int count, const uint8_t* data) {
    const GLenum glFormat = kFormats[m_options.format].glFormat;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, bottom, m_pendingSize.x, count, glFormat, GL_UNSIGNED_BYTE,
                    data);
}

bool Texture::finish() {
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        dbg::print("texture: upload failed with GL error 0x%04x!", error);
        clearGLErrors();
        return false;
    }
    const int w = m_pendingSize.x;
    const int h = m_pendingSize.y;
    const int allocW = m_pendingMemorySize.x;
    const int allocH = m_pendingMemorySize.y;
    m_size = m_pendingSize;
    m_memorySize = m_pendingMemorySize;
    m_matrix = Matrix4<float>::createIdentity();
    if (allocW != w || allocH != h)
        m_matrix =
            Matrix4<float>::createScale(static_cast<float>(w) / static_cast<float>(allocW),
                                        static_cast<float>(h) / static_cast<float>(allocH), 1.0f);
    return true;
}

bool Texture::upload(const Image& image) {
    const uint8_t* data = image.getData();
    if (!data) return false;
    const int w = image.getSize().x;
    const int h = image.getSize().y;
    if (!prepare(w, h, image.getBitsPerPixel())) return false;
    uploadRows(0, h, data);
    return finish();
}

// Takes decoded rows (top first) into a band buffer kept bottom row first,
// and uploads each band when it is full.
class TextureRows : public ImageRows {
public:
    explicit TextureRows(Texture& texture) : m_texture(texture) {}

    bool begin(int width, int height, uint32_t bitsPerPixel) override {
        if (!m_texture.prepare(width, height, bitsPerPixel)) return false;
        m_height = height;
        m_stride = size_t(width) * bitsPerPixel / 8;
        m_bandRows = static_cast<int>(std::clamp<size_t>(kBandBytes / m_stride, 1, size_t(height)));
        try {
            m_band.resize(size_t(m_bandRows) * m_stride);
        } catch (const std::bad_alloc&) {
            dbg::print("texture: out of memory for a band of %d rows!", m_bandRows);
            return false;
        }
        return true;
    }
    uint64_t bytesKept(int width, int height, uint32_t bitsPerPixel) const override {
        return m_texture.bytesKept(width, height, bitsPerPixel);
    }
    uint8_t* row(int y) override {
        if (m_count == m_bandRows) flush();
        if (m_count == 0) m_first = y;
        ++m_count;
        return m_band.data() + size_t(m_bandRows - m_count) * m_stride;
    }
    bool end() override {
        if (m_count > 0) flush();
        return m_texture.finish();
    }

private:
    // A band of about a megabyte: small beside a picture worth streaming,
    // large enough that each upload call carries many rows.
    static constexpr size_t kBandBytes = size_t(1) << 20;

    void flush() {
        m_texture.uploadRows(m_height - m_first - m_count, m_count,
                             m_band.data() + size_t(m_bandRows - m_count) * m_stride);
        m_count = 0;
    }

    Texture& m_texture;
    int m_height = 0;
    size_t m_stride = 0;
    int m_bandRows = 0;
    std::vector<uint8_t> m_band;
    int m_first = 0; // the top row of the band, counted from the top
    int m_count = 0; // rows in the band
};

bool Texture::uploadFile(const Bytes& bytes, ImageFileType type) {
    TextureRows rows(*this);
    return decodeImage(bytes, type, rows);
}

bool Texture::zeroMargins(int w, int h, unsigned glFormat, int bytesPerPixel) {
    const int powerW = static_cast<int>(nextPowerOfTwo(w));
    const int powerH = static_cast<int>(nextPowerOfTwo(h));
    // One zeroed buffer, large enough for the bigger of the two margins.
    const int64_t marginPixels =
        std::max(static_cast<int64_t>(powerW - w) * h, static_cast<int64_t>(powerW) * (powerH - h));
    std::unique_ptr<uint8_t, FreeDeleter> zeros(
        static_cast<uint8_t*>(std::calloc(static_cast<size_t>(marginPixels), bytesPerPixel)));
    if (!zeros) {
        dbg::print("texture: out of memory enlarging %d x %d!", w, h);
        return false;
    }
    if (powerH > h)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h, powerW, powerH - h, glFormat, GL_UNSIGNED_BYTE,
                        zeros.get());
    if (powerW > w)
        glTexSubImage2D(GL_TEXTURE_2D, 0, w, 0, powerW - w, h, glFormat, GL_UNSIGNED_BYTE,
                        zeros.get());
    return true;
}

} // namespace engine
