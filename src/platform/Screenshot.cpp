#include "platform/Screenshot.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

bool saveScreenshot(const std::string& path, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> pixels(stride * static_cast<size_t>(height));
    // The window's back buffer, or the framebuffer object standing for it.
    GLint reading = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &reading);
    glReadBuffer(reading != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    // GL returns the bottom row first: a negative stride turns the picture
    // the right way up.
    const png_int_32 rowStride = -static_cast<png_int_32>(stride);
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), rowStride, nullptr) != 0;
    png_image_free(&image);
    if (!written) std::remove(path.c_str());
    return written;
}

} // namespace platform
