#include "resources/Texture.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/DebugLog.h"
#include "resources/GLExtensions.h"
#include "resources/Image.h"

namespace engine {

namespace {

struct FormatInfo {
    uint32_t bitsPerPixel;
    GLenum glFormat;
};

// Indexed by Texture::Format, Format_Auto excluded.
const FormatInfo kFormats[] = {
    {32, GL_RGBA}, {24, GL_RGB}, {16, GL_LUMINANCE_ALPHA}, {8, GL_LUMINANCE}, {8, GL_ALPHA},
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

bool Texture::upload(const Image& image) {
    const uint8_t* data = image.getData();
    if (!data) return false;
    const uint32_t bpp = image.getBitsPerPixel();
    int format = static_cast<int>(m_options.format);
    if (format == Format_Auto) {
        format = 0;
        while (format < kFormatCount && kFormats[format].bitsPerPixel != bpp)
            ++format;
        if (format == kFormatCount) {
            dbg::print("texture: unable to autolocate texture format!");
            return false;
        }
        m_options.format = static_cast<Format>(format);
    } else if (format < 0 || format >= kFormatCount) {
        dbg::print("texture: unknown texture format %d!", format);
        return false;
    } else if (kFormats[format].bitsPerPixel != bpp) {
        dbg::print("texture: image format does not match texture format!");
        return false;
    }

    const int w = image.getSize().x;
    const int h = image.getSize().y;
    const int64_t powerW = nextPowerOfTwo(w);
    const int64_t powerH = nextPowerOfTwo(h);
    const bool enlarge = (powerW != w || powerH != h) && !isNonPowerOfTwoSupported();
    const int64_t allocW = enlarge ? powerW : w;
    const int64_t allocH = enlarge ? powerH : h;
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
    if (!enlarge)
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), w, h, 0, glFormat,
                     GL_UNSIGNED_BYTE, data);
    else if (!uploadEnlarged(image, glFormat, static_cast<int>(bpp / 8)))
        return false;
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        dbg::print("texture: upload failed with GL error 0x%04x!", error);
        clearGLErrors();
        return false;
    }

    m_size = Vector2<int>(w, h);
    m_memorySize = Vector2<int>(static_cast<int>(allocW), static_cast<int>(allocH));
    m_matrix = Matrix4<float>::createIdentity();
    if (enlarge)
        m_matrix =
            Matrix4<float>::createScale(static_cast<float>(w) / static_cast<float>(allocW),
                                        static_cast<float>(h) / static_cast<float>(allocH), 1.0f);
    return true;
}

bool Texture::uploadEnlarged(const Image& image, unsigned glFormat, int bytesPerPixel) {
    const int w = image.getSize().x;
    const int h = image.getSize().y;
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
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), powerW, powerH, 0, glFormat,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, glFormat, GL_UNSIGNED_BYTE, image.getData());
    if (powerH > h)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, h, powerW, powerH - h, glFormat, GL_UNSIGNED_BYTE,
                        zeros.get());
    if (powerW > w)
        glTexSubImage2D(GL_TEXTURE_2D, 0, w, 0, powerW - w, h, glFormat, GL_UNSIGNED_BYTE,
                        zeros.get());
    return true;
}

} // namespace engine
