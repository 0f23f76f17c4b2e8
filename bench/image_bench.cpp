// Picture decoding at texture-load time: a 1024 x 1024 RGBA PNG and a
// 1024 x 1024 colour JPEG decoded through engine::Image, each beside a peer
// that decodes the same bytes with the library alone (libpng's simplified
// reader; a plain libjpeg loop) into a bottom-up buffer of its own.

#include "resources/Image.h"

#include <benchmark/benchmark.h>

#include <cstdio> // before jpeglib.h
#include <cstdlib>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

using engine::Bytes;

// One side of every test picture; an RGBA picture is 1024 x 1024 x 4 = 4 MiB of pixels and an RGB
// one 3 MiB, the same figures the byte counters below report.
constexpr int kSide = 1024;

// Smooth gradients with a little texture: compresses like game art, not like noise.
Bytes picture(int channels) {
    Bytes pixels(size_t(kSide) * kSide * size_t(channels));
    size_t i = 0;
    // Rows run top-down with channels interleaved; each byte is (x*(c+1) + y*(3-c) + ((x^y)&15)) /
    // 4, cut to 8 bits, so at x=1, y=2, c=0 it is (1 + 6 + 3) / 4 = 2, and sums above 1023 wrap.
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < channels; ++c)
                pixels[i++] = uint8_t((x * (c + 1) + y * (3 - c) + ((x ^ y) & 15)) / 4);
    return pixels;
}

const Bytes& pngFile() {
    // Built on the first call only and kept for the process, so encoding never falls inside a
    // timed loop.
    static const Bytes file = [] {
        const Bytes pixels = picture(4);
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = kSide;
        image.height = kSide;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        // With a null buffer libpng only reports the size it needs in `size`; the second call
        // writes the file. A row stride of 0 means rows packed at the format's width.
        png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
        Bytes out(size);
        if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
            std::abort();
        // libpng leaves the bytes it actually wrote in `size`, so the buffer is trimmed to that.
        out.resize(size);
        return out;
    }();
    return file;
}

const Bytes& jpegFile() {
    static const Bytes file = [] {
        const Bytes pixels = picture(3);
        jpeg_compress_struct cinfo{};
        jpeg_error_mgr error{};
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_compress(&cinfo);
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        // libjpeg allocates and grows `buffer` itself while compressing; it is copied out and
        // released with std::free further down.
        jpeg_mem_dest(&cinfo, &buffer, &size);
        cinfo.image_width = kSide;
        cinfo.image_height = kSide;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that field is set first; quality is then
        // raised to 90.
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            // Points at the top-down source row numbered next_scanline; the const_cast is there
            // only because JSAMPROW is a non-const pointer type.
            JSAMPROW row =
                const_cast<JSAMPROW>(pixels.data()) + size_t(cinfo.next_scanline) * kSide * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        Bytes out(buffer, buffer + size);
        std::free(buffer);
        jpeg_destroy_compress(&cinfo);
        return out;
    }();
    return file;
}

void BM_ImagePng(benchmark::State& state) {
    const Bytes& file = pngFile();
    for (auto _ : state) {
        engine::Image image;
        // The Image is made and dropped in every iteration, so its allocation counts in the time.
        if (!image.loadPNG(file)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.getData());
    }
    // Throughput is counted in decoded pixel bytes, not file bytes, so each decoder row compares
    // directly with its peer.
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_ImagePng)->Unit(benchmark::kMillisecond);

// Peer: libpng's simplified reader, rows flipped by a negative stride.
void BM_PeerLibpngSimplified(benchmark::State& state) {
    const Bytes& file = pngFile();
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, file.data(), file.size()))
            state.SkipWithError("begin failed");
        // Set after the header is read, so the output is RGBA whatever the file stores.
        image.format = PNG_FORMAT_RGBA;
        Bytes pixels(PNG_IMAGE_SIZE(image));
        // A negative stride makes libpng start at the end of the buffer, so the file's first row
        // lands last.
        if (!png_image_finish_read(&image, nullptr, pixels.data(),
                                   -int(PNG_IMAGE_ROW_STRIDE(image)), nullptr))
            state.SkipWithError("finish failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_PeerLibpngSimplified)->Unit(benchmark::kMillisecond);

void BM_ImageJpeg(benchmark::State& state) {
    const Bytes& file = jpegFile();
    for (auto _ : state) {
        engine::Image image;
        if (!image.loadJPEG(file)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_ImageJpeg)->Unit(benchmark::kMillisecond);

// Peer: the library's own loop, all scanlines it will give per call, into a
// bottom-up buffer.
void BM_PeerLibjpeg(benchmark::State& state) {
    const Bytes& file = jpegFile();
    for (auto _ : state) {
        jpeg_decompress_struct cinfo{};
        jpeg_error_mgr error{};
        cinfo.err = jpeg_std_error(&error);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), file.size());
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        // 1024 x 3 = 3072 bytes per output row.
        const size_t stride = size_t(cinfo.output_width) * size_t(cinfo.output_components);
        Bytes pixels(stride * cinfo.output_height);
        JSAMPROW rows[16];
        while (cinfo.output_scanline < cinfo.output_height) {
            for (JDIMENSION r = 0; r < 16; ++r) {
                const JDIMENSION line = cinfo.output_scanline + r;
                rows[r] = pixels.data() +
                          size_t(line < cinfo.output_height ? cinfo.output_height - 1 - line : 0) *
                              stride;
            }
            jpeg_read_scanlines(&cinfo, rows, 16);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_PeerLibjpeg)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which runs the four registrations of this file.
BENCHMARK_MAIN();
