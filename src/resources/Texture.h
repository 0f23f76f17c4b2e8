#pragma once
// Texture: one picture uploaded to OpenGL as a GL_TEXTURE_2D object, shared
// by reference count (always held through std::shared_ptr, made with
// std::make_shared) between every instance that shows it. Construction makes
// the GL name; destruction deletes it and logs "unloaded texture: <uri>".
// Every call needs the rendering context to be current.

#include <cstdint>
#include <memory>

#include "engine/URI.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector2.h"
#include "resources/File.h"
#include "resources/Image.h"

namespace engine {

class Texture {
public:
    // Pixel layout on the GL side. The numbers are script-visible. The enums
    // have a fixed underlying type, so values outside them (a script may set
    // any number) are representable; they are refused or mapped to defaults.
    enum Format : int32_t {
        Format_RGBA = 0,      // 32 bits per pixel, GL_RGBA
        Format_RGB = 1,       // 24, GL_RGB
        Format_GrayAlpha = 2, // 16, GL_LUMINANCE_ALPHA
        Format_Gray = 3,      // 8, GL_LUMINANCE
        Format_Alpha = 4,     // 8, GL_ALPHA
        Format_Auto = 5,      // the first of the above whose depth is the image's
    };
    // Applied to both the S and T directions at every bind.
    enum Wrap : int32_t {
        Wrap_ClampToEdge = 0,
        Wrap_Repeat = 1,
    };
    // Applied as both the minifying and the magnifying filter at every bind.
    enum Filter : int32_t {
        Filter_Nearest = 0,
        Filter_Linear = 1,
    };

    // How a texture is uploaded. `mipmaps` is kept and reported only: no
    // mipmaps are ever built.
    struct Options {
        Options() = default;
        explicit Options(Format format_) : format(format_) {}
        Options(Format format_, bool mipmaps_) : format(format_), mipmaps(mipmaps_) {}

        Format format = Format_Auto;
        bool mipmaps = false;
    };

    // A new GL texture name, an empty URI, zero sizes, default options and
    // the identity matrix.
    Texture();
    // The same with the URI it is cached under and the options to upload with.
    Texture(URI uri, const Options& options);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads `image` into the GL texture; called once, right after
    // construction. False (and the texture unusable) when the image is empty,
    // its depth does not fit the requested format, the format is not one of
    // the six above, the allocated size exceeds GL_MAX_TEXTURE_SIZE, what
    // the driver keeps of it (bytesKept) exceeds Image::kMaxBytes, or GL
    // reports an error. An automatic format is replaced by the detected one.
    // Without non-power-of-two support the texture is enlarged to the next
    // powers of two, the margins are zeroed and the texture matrix scales
    // coordinates 0..1 onto the picture.
    bool upload(const Image& image);
    // The same for a PNG or JPEG file held in `bytes`, decoded straight into
    // the GL texture a band of rows at a time: the decoded picture is never
    // held whole beside the driver's copy (except an interlaced PNG's).
    bool uploadFile(const Bytes& bytes, ImageFileType type);

    // What the driver keeps of a picture of that size and depth uploaded
    // with this texture's options: the allocated size (enlarged to powers of
    // two without non-power-of-two support) at the bytes the driver keeps
    // per texel (four for RGB, which drivers pad; as given for the others).
    uint64_t bytesKept(int width, int height, uint32_t bitsPerPixel) const;

    const URI& getURI() const { return m_uri; }
    // The picture's width and height in pixels.
    const Vector2<int>& getSize() const { return m_size; }
    // The allocated GL size: the picture's size or the next powers of two.
    const Vector2<int>& getMemorySize() const { return m_memorySize; }
    const Options& getOptions() const { return m_options; }
    // Identity, or the scale from coordinates 0..1 onto the used part of an
    // enlarged texture (row-major, see Matrix4).
    const Matrix4<float>& getTextureMatrix() const { return m_matrix; }
    // The GL texture object (0 when GL could not make one).
    uint32_t getGLName() const { return m_name; }

private:
    friend class TextureRows;
    // The index of the format a picture of that depth is uploaded in, or -1.
    int formatFor(uint32_t bitsPerPixel) const;
    // The size allocated for a w x h picture.
    static Vector2<int64_t> allocatedSize(int w, int h);
    // Checks the format and size of a picture and allocates the GL texture
    // for it (with zeroed margins when it is enlarged); false (logged) when
    // it cannot be uploaded. The rows then go in with uploadRows.
    bool prepare(int width, int height, uint32_t bitsPerPixel);
    // `count` rows starting at row `bottom` (counted from the bottom), bottom
    // row first, tightly packed.
    void uploadRows(int bottom, int count, const uint8_t* data);
    // Checks GL's errors after the upload; on success the sizes and the
    // matrix become the picture's.
    bool finish();
    // Zeroes the margins of an enlarged texture around a w x h picture.
    bool zeroMargins(int w, int h, unsigned glFormat, int bytesPerPixel);

    uint32_t m_name = 0;
    URI m_uri;
    Vector2<int> m_size;
    Vector2<int> m_memorySize;
    Options m_options;
    Matrix4<float> m_matrix = Matrix4<float>::createIdentity();
    // The picture being uploaded, between prepare and finish.
    Vector2<int> m_pendingSize;
    Vector2<int> m_pendingMemorySize;
};

using TexturePtr = std::shared_ptr<Texture>;

} // namespace engine
