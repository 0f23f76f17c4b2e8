// Text rendering per call, as a label rebuild pays it: a 20-character label
// at size 24 (plain, with a blurred shadow, squeezed into a width), and a
// paragraph that fills the image to its 512-pixel cap (one line 512 wide at
// size 24; and 512 x 512 at size 200 with fill, shadow and outline). Each is
// beside its floor: FreeType alone rendering the same string's glyphs to
// bitmaps (FT_Load_Char with FT_LOAD_RENDER) at the same pixel size, with no
// layout, paths or compositing.

#include "engine/TextFormat.h"
#include "resources/Files.h"
#include "resources/Image.h"
#include "resources/TextRenderer.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kLabel = "Score: 0012345 / 999"; // 20 characters
const std::string kParagraph =
    "The quick brown fox jumps over the lazy dog while the five boxing wizards jump "
    "quickly; pack my box with five dozen liquor jugs, then sphinx of black quartz, "
    "judge my vow, as we watch the jukebox and the mixing of very quaint glyphs.";

std::vector<unsigned char> fontBytes() {
    std::ifstream in(ZV_DEFAULT_FONT_SOURCE, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// A resource folder with the bundled face as "font://HelveticaNeue".
class FontFolder {
public:
    FontFolder() {
        std::string pattern = (fs::temp_directory_path() / "zv-textbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        m_root = pattern;
        fs::create_directories(m_root + "/fonts");
        fs::copy_file(ZV_DEFAULT_FONT_SOURCE, m_root + "/fonts/HelveticaNeue");
        std::ofstream(m_root + "/manifest.json")
            << R"({"schemes":[{"scheme":"font","path":"fonts","mode":"r","verify":false}]})";
        engine::Files::get().setResourceFolder(m_root);
        engine::Files::get().loadManifest("manifest.json");
    }
    ~FontFolder() {
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

engine::TextFormat labelFormat() {
    return engine::TextFormat(engine::URI("font://HelveticaNeue"), 24, Color<float>(1, 1, 1, 1));
}

void renderLoop(benchmark::State& state, const std::string& text, const engine::TextFormat& f) {
    int64_t pixels = 0;
    // Working memory kept from call to call, as the actors' asset source does.
    engine::TextRenderer renderer;
    for (auto _ : state) {
        engine::Image image;
        if (!renderer.render(image, text, f)) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(image.getData());
        pixels += int64_t(image.getSize().x) * image.getSize().y;
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels) / double(state.iterations()));
}

void BM_TextLabel24(benchmark::State& state) {
    renderLoop(state, kLabel, labelFormat());
}
BENCHMARK(BM_TextLabel24)->Unit(benchmark::kMicrosecond);

void BM_TextLabel24Shadow(benchmark::State& state) {
    engine::TextFormat f = labelFormat();
    f.shadow_color(Color<float>(0, 0, 0, 0.5f));
    f.shadow_offset(Vector2<float>(2, 2));
    f.shadow_blur_amount(3);
    renderLoop(state, kLabel, f);
}
BENCHMARK(BM_TextLabel24Shadow)->Unit(benchmark::kMicrosecond);

void BM_TextLabel24Fitted(benchmark::State& state) {
    engine::TextFormat f = labelFormat();
    f.width_constraint(150); // about 0.7 of its width: shrink and grow steps
    renderLoop(state, kLabel, f);
}
BENCHMARK(BM_TextLabel24Fitted)->Unit(benchmark::kMicrosecond);

void BM_TextParagraph512Wide(benchmark::State& state) {
    renderLoop(state, kParagraph, labelFormat());
}
BENCHMARK(BM_TextParagraph512Wide)->Unit(benchmark::kMicrosecond);

void BM_TextParagraph512x512(benchmark::State& state) {
    engine::TextFormat f = labelFormat();
    f.text_size(200);
    f.fill_color(Color<float>(0.1f, 0.1f, 0.3f, 1));
    f.shadow_color(Color<float>(0, 0, 0, 1));
    f.shadow_offset(Vector2<float>(4, 300)); // with the text's height: past 512
    f.shadow_blur_amount(5);
    f.outline_color(Color<float>(1, 0.8f, 0, 1));
    f.outline_size(3);
    renderLoop(state, kParagraph, f);
}
BENCHMARK(BM_TextParagraph512x512)->Unit(benchmark::kMicrosecond);

// Floor: FreeType's own hinted bitmaps of the same characters.
void freeTypeLoop(benchmark::State& state, const std::string& text, unsigned pixels) {
    static const std::vector<unsigned char> bytes = fontBytes();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0) {
        state.SkipWithError("FreeType failed");
        return;
    }
    FT_Set_Pixel_Sizes(face, pixels, pixels);
    for (auto _ : state) {
        long coverage = 0;
        for (unsigned char c : text) {
            if (FT_Load_Char(face, c, FT_LOAD_RENDER) != 0) continue;
            coverage += long(face->glyph->bitmap.rows) * face->glyph->bitmap.width;
        }
        benchmark::DoNotOptimize(coverage);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void BM_FloorFreeTypeLabel24(benchmark::State& state) {
    freeTypeLoop(state, kLabel, 24);
}
BENCHMARK(BM_FloorFreeTypeLabel24)->Unit(benchmark::kMicrosecond);

void BM_FloorFreeTypeParagraph24(benchmark::State& state) {
    freeTypeLoop(state, kParagraph, 24);
}
BENCHMARK(BM_FloorFreeTypeParagraph24)->Unit(benchmark::kMicrosecond);

void BM_FloorFreeTypeParagraph200(benchmark::State& state) {
    freeTypeLoop(state, kParagraph, 200);
}
BENCHMARK(BM_FloorFreeTypeParagraph200)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    FontFolder folder;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
