/*
 * Encodes test pixels as PNG or JPEG bytes in memory, and writes byte vectors to disk. Each
 * encoder checks the channel count and the pixel vector's size, copies the pixels and builds one
 * row pointer per row. It then hands off to a frame function that holds the library's setjmp, so a
 * library error jumps back there and the encoder returns an empty vector. libpng writes through
 * appendBytes into the output vector; libjpeg writes into a buffer it allocates, which is copied
 * out and freed.
 */
#include "support/ImageWriter.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace test {

namespace {

// libpng's write callback: the io pointer is the output vector registered by png_set_write_fn in
// encodePNG, so each block is appended in file order.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The output is in memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

// Warnings are dropped so tests print nothing; errors still longjmp.
void quietWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame: libpng leaves it by longjmp on error.
bool writePngFrame(png_structp png, png_infop info, int width, int height, int colorType,
                   bool interlaced, png_bytepp rows) {
    // Nonzero when libpng's error handler jumps back here; encodePNG then clears the partial
    // output.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

// base must stay the first member: jpegFail casts the error manager pointer back to this struct to
// reach jump.
struct JpegErrorExit {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// libjpeg's error exit must not return, so it jumps back to the setjmp in writeJpegFrame.
void jpegFail(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorExit*>(info->err)->jump, 1);
}

void jpegSilent(j_common_ptr) {}

bool writeJpegFrame(jpeg_compress_struct* cinfo, JpegErrorExit* errors, int width, int height,
                    int channels, int quality, bool progressive, JSAMPROW* rows,
                    unsigned char** out, unsigned long* outSize) {
    // Reached again with a nonzero value after jpegFail, making encodeJPEG return empty.
    if (setjmp(errors->jump)) return false;
    jpeg_create_compress(cinfo);
    jpeg_mem_dest(cinfo, out, outSize);
    cinfo->image_width = JDIMENSION(width);
    cinfo->image_height = JDIMENSION(height);
    cinfo->input_components = channels;
    cinfo->in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(cinfo);
    jpeg_set_quality(cinfo, quality, TRUE);
    // Every component is sampled at 1 x 1, which is what gives no chroma subsampling; for RGB, all
    // three components keep full resolution.
    for (int c = 0; c < cinfo->num_components; ++c) {
        cinfo->comp_info[c].h_samp_factor = 1;
        cinfo->comp_info[c].v_samp_factor = 1;
    }
    if (progressive) jpeg_simple_progression(cinfo);
    jpeg_start_compress(cinfo, TRUE);
    jpeg_write_scanlines(cinfo, rows, JDIMENSION(height));
    jpeg_finish_compress(cinfo);
    return true;
}

// Example: a 4 x 2 RGB picture needs exactly 24 bytes; a zero or negative side fails.
bool sizeMatches(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    return width > 0 && height > 0 &&
           pixels.size() == size_t(width) * size_t(height) * size_t(channels);
}

} // namespace

std::vector<uint8_t> encodePNG(int width, int height, int channels,
                               const std::vector<uint8_t>& topRowFirst, bool interlaced) {
    // Indexed by channels - 1, so 1 is grey and 4 is RGBA.
    static const int kColorTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA,
                                      PNG_COLOR_TYPE_RGB, PNG_COLOR_TYPE_RGB_ALPHA};
    std::vector<uint8_t> out;
    if (channels < 1 || channels > 4 || !sizeMatches(width, height, channels, topRowFirst))
        return out;
    std::vector<uint8_t> pixels(topRowFirst);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        rows[size_t(r)] = pixels.data() + size_t(r) * size_t(width) * size_t(channels);
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quietWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // If either create call failed, out stays empty; the destroy call below still runs.
    if (info) {
        png_set_write_fn(png, &out, appendBytes, flushNothing);
        if (!writePngFrame(png, info, width, height, kColorTypes[channels - 1], interlaced,
                           rows.data()))
            out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> encodeJPEG(int width, int height, int channels,
                                const std::vector<uint8_t>& topRowFirst, int quality,
                                bool progressive) {
    std::vector<uint8_t> result;
    if ((channels != 1 && channels != 3) || !sizeMatches(width, height, channels, topRowFirst))
        return result;
    std::vector<uint8_t> pixels(topRowFirst);
    std::vector<JSAMPROW> rows(static_cast<size_t>(height));
    for (int r = 0; r < height; ++r)
        rows[size_t(r)] = pixels.data() + size_t(r) * size_t(width) * size_t(channels);
    jpeg_compress_struct cinfo{};
    JpegErrorExit errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFail;
    errors.base.output_message = jpegSilent;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // On failure result stays empty, though out may already hold a partial buffer, freed below.
    if (writeJpegFrame(&cinfo, &errors, width, height, channels, quality, progressive, rows.data(),
                       &out, &outSize))
        result.assign(out, out + outSize);
    jpeg_destroy_compress(&cinfo);
    std::free(out);
    return result;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // False when the file could not be opened or the write failed.
    return bool(file);
}

} // namespace test
