// Text measured and rendered into images with the bundled sans-serif face:
// sizes, fitting into a width, the image layout, each paint pass, fonts that
// cannot be had, and input no style or text may crash on.
//
// Expected widths and heights are those of Liberation Sans Regular (the face
// the build ships as "HelveticaNeue") with FreeType's hinting.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <ft2build.h>
#include <unistd.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "engine/TextFormat.h"
#include "resources/Files.h"
#include "resources/Image.h"
#include "resources/TextRenderer.h"
#include "support/InputBombs.h"

// Every face FreeType opens from memory in this program is counted on its
// way to FreeType (this definition comes before the library's).
namespace {
// Counts calls through the hook below; tests read it before and after rendering and compare the
// difference, because faces opened by earlier tests are already in the count.
int g_memoryFacesOpened = 0;
}

// Each call is counted and then handed on with its arguments unchanged, so FreeType behaves
// exactly as it would without the hook.
extern "C" FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte* base, FT_Long size,
                                       FT_Long index, FT_Face* face) {
    using Open = FT_Error (*)(FT_Library, const FT_Byte*, FT_Long, FT_Long, FT_Face*);
    // RTLD_NEXT finds the next definition after this one in the lookup order, which is the
    // library's own; the static pointer is resolved once, on the first call.
    static const Open open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "FT_New_Memory_Face"));
    ++g_memoryFacesOpened;
    return open(library, base, size, index, face);
}

namespace {

namespace fs = std::filesystem;
using engine::Bytes;
using engine::Image;
using engine::TextFormat;
using engine::URI;

// Reads the whole file as raw bytes; a file that cannot be opened yields no bytes, which the size
// check in SetUp catches.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so writing empty bytes leaves an empty file, which the font tests rely on to
// make a face unloadable.
void writeAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A copy of a TrueType font whose horizontal header claims `ascender` and
// `descender` (font units): the face's design line height, nothing else.
Bytes withLineMetrics(Bytes font, int16_t ascender, int16_t descender) {
    // Reads a big-endian 16-bit value, the byte order of TrueType tables.
    const auto u16 = [&](size_t at) { return unsigned(font[at] << 8 | font[at + 1]); };
    // Joins two 16-bit reads into a big-endian 32-bit value.
    const auto u32 = [&](size_t at) { return size_t(u16(at)) << 16 | u16(at + 2); };
    // Stores a signed value as its two's-complement bytes, high byte first.
    const auto put16 = [&](size_t at, int16_t v) {
        font[at] = uint8_t(uint16_t(v) >> 8);
        font[at + 1] = uint8_t(uint16_t(v) & 0xff);
    };
    // The table count sits at byte 4 of the font header, and the table records follow from byte
    // 12, 16 bytes each.
    const unsigned tables = u16(4);
    for (unsigned i = 0; i < tables; ++i) {
        const size_t record = 12 + 16 * size_t(i);
        // The first four bytes of a record are the table tag; bytes 8 to 11 hold the table's
        // offset from the start of the file.
        if (std::string(font.begin() + long(record), font.begin() + long(record) + 4) == "hhea") {
            const size_t at = u32(record + 8);
            // The ascender and descender are the signed 16-bit fields at bytes 4 and 6 of that
            // table; every other byte of the font is left as it was.
            put16(at + 4, ascender);
            put16(at + 6, descender);
        }
    }
    return font;
}

// One pixel's four channel bytes widened to int, so comparisons and failure messages deal in plain
// numbers.
struct Px {
    int r, g, b, a;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Lets gtest print a Px when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Px& p) {
    return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// (x, y) counted from the bottom-left pixel.
Px pixel(const Image& image, int x, int y) {
    // Assumes 4 bytes per pixel in rows of the image's width, with no bounds check; callers keep x
    // and y inside the image.
    const uint8_t* p = image.getData() + (size_t(y) * size_t(image.getSize().x) + size_t(x)) * 4;
    return Px{p[0], p[1], p[2], p[3]};
}

int alpha(const Image& image, int x, int y) {
    // Positions outside the image read as transparent, so shifted comparisons near the edges need
    // no bounds checks of their own.
    if (x < 0 || y < 0 || x >= image.getSize().x || y >= image.getSize().y) return 0;
    return pixel(image, x, y).a;
}

// Calls `visit(x, y, pixel)` for every pixel.
void forEachPixel(const Image& image, const std::function<void(int, int, const Px&)>& visit) {
    // Walks the rows from y = 0, the bottom row, and each row from left to right.
    for (int y = 0; y < image.getSize().y; ++y)
        for (int x = 0; x < image.getSize().x; ++x)
            visit(x, y, pixel(image, x, y));
}

int countPixels(const Image& image, const std::function<bool(const Px&)>& test) {
    int count = 0;
    forEachPixel(image, [&](int, int, const Px& p) { count += test(p) ? 1 : 0; });
    return count;
}

// Equal means the same size, the same bits per pixel and the same 4 bytes per pixel; two empty
// images compare equal without their data being read.
bool sameImage(const Image& a, const Image& b) {
    if (a.getSize().x != b.getSize().x || a.getSize().y != b.getSize().y) return false;
    if (a.getBitsPerPixel() != b.getBitsPerPixel()) return false;
    const size_t bytes = size_t(a.getSize().x) * size_t(a.getSize().y) * 4;
    return bytes == 0 || std::equal(a.getData(), a.getData() + bytes, b.getData());
}

// An image that renderText failures must leave exactly as it is.
Image sentinel() {
    // 3 by 2 pixels at 32 bits is 24 bytes, set to i x 11 + 1, which runs 1, 12, ... 254, so every
    // byte is non-zero and all are different, and any write or resize shows up in sameImage.
    Image image;
    image.resize(Vector2<int>(3, 2), 32);
    for (int i = 0; i < 24; ++i)
        image.getData()[i] = uint8_t(i * 11 + 1);
    return image;
}

// Styles the bundled face at the given size and colour, leaving shadow, fill and outline off.
TextFormat style(float size, const Color<float>& color = Color<float>(0, 0, 0, 1)) {
    return TextFormat(URI("font://HelveticaNeue"), size, color);
}

// Opaque red, opaque blue and fully transparent black.
const Color<float> kRed(1, 0, 0, 1);
const Color<float> kBlue(0, 0, 1, 1);
const Color<float> kClear(0, 0, 0, 0);

// A fresh resource folder whose read-only scheme "font" holds the bundled
// face as "HelveticaNeue" (plus whatever a test adds before publish()), and
// a log capture.
class TextRendering : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so each test gets a fresh folder of its
        // own.
        std::string pattern = (fs::temp_directory_path() / "zv-text-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::create_directories(m_root + "/fonts");
        // ZV_DEFAULT_FONT_SOURCE is the path of the bundled face given by the build; the size
        // check catches a missing or truncated file.
        m_font = readAll(ZV_DEFAULT_FONT_SOURCE);
        ASSERT_GT(m_font.size(), 1000u);
        writeFont("HelveticaNeue", m_font);
        std::ofstream(m_root + "/manifest.json")
            << R"({"schemes":[{"scheme":"font","path":"fonts","mode":"r","verify":false}]})";
        // Runs after the default font is written, so the listing taken here includes it.
        publish();
    }
    void TearDown() override {
        // The error_code overload reports failure instead of throwing, so a folder that cannot be
        // removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    void writeFont(const std::string& name, const Bytes& bytes) {
        writeAll(m_root + "/fonts/" + name, bytes);
    }
    // Applies the manifest: the read-only listing is taken now.
    void publish() {
        // The folder is set first, then the manifest is loaded by a name relative to it; tests
        // call publish again after writing further fonts.
        engine::Files::get().setResourceFolder(m_root);
        engine::Files::get().loadManifest("manifest.json");
    }
    // Matches whole log lines exactly, not substrings.
    bool logged(const std::string& line) const {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }

    // Renders and expects success.
    Image render(const std::string& text, const TextFormat& format) {
        Image image;
        // EXPECT rather than ASSERT, so a failed render is reported, the default image comes back
        // and the test goes on.
        EXPECT_TRUE(engine::renderText(image, text, format)) << text;
        return image;
    }
    // Selects the bundled face (measureText uses the selected one).
    void selectDefaultFace() {
        // renderText loads and selects the face of the style it is given; measureText alone does
        // not, so tests that only measure call this first.
        Image image;
        ASSERT_TRUE(engine::renderText(image, "x", style(14)));
    }

    std::string m_root;
    Bytes m_font;
    std::vector<std::string> m_log;
    // Declared last, so it is built after m_log and destroyed before it; its lambda appends every
    // log line it receives to m_log for logged() to search.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_log.push_back(line); }};
};

// Measuring ------------------------------------------------------------------

TEST_F(TextRendering, MeasuresKnownStringsWithTheLineHeightFromUnitsPerEm) {
    // Without this, measureText would use whatever face, if any, an earlier test left selected.
    selectDefaultFace();
    // Line height: ceil(1854 s / 2048) - floor(-434 s / 2048): 16 at 14, 24
    // at 20, 28 at 24 (the font engine's own ascender, scaled by the face's
    // line spacing, would give 15, 20 and 24).
    const struct {
        const char* text;
        float size;
        double width;
        double height;
    } cases[] = {
        {"H", 14, 10, 16},
        {"HH", 14, 20, 16},
        {"HH", 20, 28, 24},
        {"i", 14, 3, 16},
        {" ", 20, 6, 24},
        {"W", 24, 23, 28},
        {"e", 40, 22, 46},
        {"Hello, world", 14, 74, 16},
        {"Hello, world", 24, 123, 28},
    };
    // Widths and heights are compared exactly, as each expected value is a whole number of pixels.
    for (const auto& c : cases) {
        const Vector2<double> m = engine::measureText(c.text, style(c.size));
        EXPECT_EQ(m.x, c.width) << c.text << " at " << c.size;
        EXPECT_EQ(m.y, c.height) << c.text << " at " << c.size;
    }
}

// The width is the sum of the glyph widths plus the spacing times one less than the glyph count:
// "HHH" at 2.5 gives 30 + 2 x 2.5 = 35, and the empty string gives 0 - 3.
TEST_F(TextRendering, SpacingFollowsEveryGlyphButTheLast) {
    selectDefaultFace();
    const struct {
        const char* text;
        float spacing;
        double width;
    } cases[] = {
        {"HH", 0, 20},  {"HH", 2, 22}, {"HHH", 2.5f, 35},
        {"HH", -1, 19}, {"H", 5, 10}, // one glyph: no spacing
        {"", 3, -3},                  // no glyph: minus one spacing
    };
    for (const auto& c : cases) {
        TextFormat f = style(14);
        f.extra_text_spacing(c.spacing);
        EXPECT_EQ(engine::measureText(c.text, f).x, c.width) << c.text << " " << c.spacing;
        // Spacing changes only the width; the height stays the line height at 14.
        EXPECT_EQ(engine::measureText(c.text, f).y, 16.0) << c.text;
    }
}

// Text is read byte by byte, neither as UTF-8 nor as Latin-1, and every byte from 0x80 up draws
// the same unmapped glyph.
TEST_F(TextRendering, BytesFrom128UpDrawTheUnmappedGlyphOnePerByte) {
    selectDefaultFace();
    const TextFormat f = style(40);
    // The unmapped glyph's width at 40 is the reference for each high byte below.
    const double unmapped = engine::measureText("\x80", f).x;
    // Latin-1 0xE9 is not taken as U+00E9 (which the face has, as wide as "e").
    EXPECT_EQ(engine::measureText("\xE9", f).x, unmapped);
    EXPECT_NE(engine::measureText("e", f).x, unmapped);
    EXPECT_EQ(engine::measureText("\xFF", f).x, unmapped);
    // UTF-8 "é": two bytes, two unmapped glyphs.
    EXPECT_EQ(engine::measureText("\xC3\xA9", f).x, 2 * unmapped);
}

// Measuring and rendering both stop at the first zero byte even when the std::string holds more
// after it.
TEST_F(TextRendering, TextEndsAtItsFirstZeroByte) {
    selectDefaultFace();
    // The two-argument string constructor keeps all six bytes, so the zero byte really sits inside
    // the text; the width of 10 is that of "H" alone.
    EXPECT_EQ(engine::measureText(std::string("H\0ello", 6), style(14)).x, 10.0);
    EXPECT_TRUE(sameImage(render(std::string("H\0ello", 6), style(30)), render("H", style(30))));
}

// The height is the larger of the face's line height and the tallest glyph: with the existing
// rule, ceil(100 x 40 / 2048) = 2 and floor(-1 x 40 / 2048) = -1 give a 3-pixel line, which
// visible glyphs exceed.
TEST_F(TextRendering, HeightIsTheTallestGlyphWhenTheFaceLinesAreShorter) {
    // ascender 100, descender -1 units of 2048: a line height of 3 at 40.
    writeFont("Short", withLineMetrics(m_font, 100, -1));
    // Publishing again takes the new "Short" file into the listing.
    publish();
    TextFormat f(URI("font://Short"), 40, kRed);
    Image image;
    // Renders only to select the Short face for the measurements below.
    ASSERT_TRUE(engine::renderText(image, "x", f));
    EXPECT_EQ(engine::measureText("", f).y, 3.0);
    EXPECT_EQ(engine::measureText("   ", f).y, 3.0); // blank glyphs have no height
    // "x" alone stands taller than the 3-pixel line, and adding "(" makes the text taller still,
    // on whichever side it stands.
    const double x = engine::measureText("x", f).y;
    const double paren = engine::measureText("x(", f).y;
    EXPECT_GT(x, 3.0);
    EXPECT_GT(paren, x);
    EXPECT_EQ(engine::measureText("(x", f).y, paren);
}

// A failed load leaves no face selected, so measuring counts no glyphs: five characters at spacing
// 2 give 0 - 2 = -2 wide and 0 high.
TEST_F(TextRendering, AfterAFontFailsToLoadNoFaceIsMeasured) {
    writeFont("Junk", Bytes(5000, 0x41));
    publish();
    Image image;
    TextFormat junk(URI("font://Junk"), 14, kRed);
    EXPECT_FALSE(engine::renderText(image, "Hello", junk));
    junk.extra_text_spacing(2);
    const Vector2<double> m = engine::measureText("Hello", junk);
    EXPECT_EQ(m.x, -2.0);
    EXPECT_EQ(m.y, 0.0);
}

// Fitting into a width ---------------------------------------------------------

TEST(TextFit, SizeSequenceFollowsTheShrinkAndGrowFactors) {
    // Builds a measure function whose width is size x perPixel, so the outcome of each trial is
    // known in advance.
    const auto linear = [](double perPixel) {
        return [perPixel](float size) { return double(size) * perPixel; };
    };
    // Expected sizes are built with the same steps and float roundings as the tried sizes, so
    // EXPECT_FLOAT_EQ compares like with like.
    const float grown = float(18.0 * 1.01);
    // Worked numbers: 20 x 5.5 = 110 > 100, then 18 x 5.5 = 99 fits, 18.18 x 5.5 = 99.99 fits and
    // 18.54 x 5.5 = 101.99 does not, so 18.18 is the result while the failed trial is still
    // listed; at 5.5, the shrink to 4.95 is raised to 5, and 5 x 100 = 500 leaves 5 as the result
    // after one trial.
    const struct {
        const char* name;
        float size;
        float constraint;
        std::function<double(float)> measure;
        float result;
        std::vector<float> tried;
    } cases[] = {
        // 10 % too wide at 20: 18 fits, 18 x 1.01 fits, x 1.02 does not.
        {"ten percent too wide", 20, 100, linear(5.5), grown, {18, grown, float(grown * 1.02)}},
        // Equal to the constraint after shrinking counts as too wide.
        {"equal after shrinking", 20, 90, linear(5), 5, {18}},
        // Still too wide after all five compounding shrink steps.
        {"too wide after five steps",
         20,
         10,
         linear(100),
         5,
         {18, float(18 * 0.85), float(float(18 * 0.85) * 0.8),
          float(float(float(18 * 0.85) * 0.8) * 0.75),
          float(float(float(float(18 * 0.85) * 0.8) * 0.75) * 0.7)}},
        // Shrinking stops at the minimum size.
        {"minimum reached", 5.5f, 10, linear(100), 5, {5}},
        // Growth takes at most five steps.
        {"five growth steps",
         20,
         100,
         [](float size) { return size == 20.0f ? 110.0 : 90.0; },
         float(float(float(float(grown * 1.02) * 1.03) * 1.04) * 1.05),
         {18, grown, float(grown * 1.02), float(float(grown * 1.02) * 1.03),
          float(float(float(grown * 1.02) * 1.03) * 1.04),
          float(float(float(float(grown * 1.02) * 1.03) * 1.04) * 1.05)}},
    };
    for (const auto& c : cases) {
        std::vector<float> tried;
        // The third argument is the width at the starting size; the lambda is called only for
        // trial sizes, so tried records every trial in order.
        const float result =
            engine::fitTextSize(c.size, c.constraint, c.measure(c.size), [&](float size) {
                tried.push_back(size);
                return c.measure(size);
            });
        EXPECT_FLOAT_EQ(result, c.result) << c.name;
        // ASSERT on the count, so the loop below never indexes past either list.
        ASSERT_EQ(tried.size(), c.tried.size()) << c.name;
        for (size_t i = 0; i < tried.size(); ++i)
            EXPECT_FLOAT_EQ(tried[i], c.tried[i]) << c.name;
    }
}

// A constraint at or above the measured width leaves the image identical to the unconstrained one;
// 123 is this text's width at 24 from the measuring test.
TEST_F(TextRendering, TextThatFitsItsConstraintKeepsItsSize) {
    TextFormat constrained = style(24);
    constrained.width_constraint(200);
    EXPECT_TRUE(sameImage(render("Hello, world", constrained), render("Hello, world", style(24))));
    constrained.width_constraint(123); // exactly as wide: fits
    EXPECT_TRUE(sameImage(render("Hello, world", constrained), render("Hello, world", style(24))));
}

// At 24 the text is 123 wide, so a 100 constraint shrinks it and then grows it back toward 100.
TEST_F(TextRendering, TextWiderThanItsConstraintIsRenderedSmallerToFit) {
    TextFormat constrained = style(24);
    constrained.width_constraint(100);
    const Image image = render("Hello, world", constrained);
    EXPECT_LE(image.getSize().x, 100);
    EXPECT_GE(image.getSize().x, 90); // grown back close to the constraint
    // The smaller size also gives a shorter line than the 28 pixels at 24.
    EXPECT_LT(image.getSize().y, 28);
}

// 10 pixels is too narrow at every trial size, so the result matches rendering straight at the
// minimum size of 5.
TEST_F(TextRendering, TextTooWideAtEveryTrialSizeIsRenderedAtTheMinimum) {
    TextFormat constrained = style(20);
    constrained.width_constraint(10);
    EXPECT_TRUE(sameImage(render("Hello, world", constrained), render("Hello, world", style(5))));
}

// Layout -------------------------------------------------------------------------

TEST(TextLayout, ImageSizePenAndBlurRadiusFollowTheShadow) {
    // layoutText is given the measured size directly, so no font is involved; each case pins image
    // size, pen position and blur radius.
    const float nan = std::nanf("");
    // In every case the width is ceil(measured x + max(2 x blur, |offset x|)) and the height the
    // same with y, each capped at 512, where a switched-off shadow or a negative or NaN blur adds
    // nothing: offset (3, 3) with blur 5 gives 10 + max(10, 3) = 20 and 16 + 10 = 26.
    const struct {
        const char* name;
        std::function<void(TextFormat&)> setUp;
        Vector2<double> measured;
        int width, height;
        double penX, penY;
        int blur;
    } cases[] = {
        // pen y = H / 2 + 1 - size / 4 - 1.5 (size 14)
        {"no shadow", [](TextFormat&) {}, {10.2, 16}, 11, 16, 0, 4, 0},
        {"offset alone: blur 5 adds 10 each way",
         [](TextFormat& f) { f.shadow_offset(Vector2<float>(3, 3)); },
         {10, 16},
         20,
         26,
         3.5,
         10.5,
         5},
        {"shadow removed",
         [](TextFormat& f) {
             f.shadow_color(kRed);
             f.removeShadow();
         },
         {10, 16},
         10,
         16,
         0,
         4,
         0},
        {"offset beyond the blur",
         [](TextFormat& f) {
             f.shadow_offset(Vector2<float>(30, -20));
             f.shadow_blur_amount(2);
         },
         {10, 16},
         40,
         36,
         -13,
         4,
         2},
        {"negative blur counts as 0",
         [](TextFormat& f) { f.shadow_blur_amount(-5); },
         {10, 16},
         10,
         16,
         0,
         4,
         0},
        {"NaN blur counts as 0",
         [nan](TextFormat& f) { f.shadow_blur_amount(nan); },
         {10, 16},
         10,
         16,
         0,
         4,
         0},
        {"blur rounds half up",
         [](TextFormat& f) { f.shadow_blur_amount(2.5f); },
         {10, 16},
         15,
         21,
         2.5,
         6.5,
         3},
        {"blur rounds down below half",
         [](TextFormat& f) { f.shadow_blur_amount(2.4f); },
         {10, 16},
         15,
         21,
         2.4,
         6.4,
         2},
        {"huge blur: the radius is capped",
         [](TextFormat& f) { f.shadow_blur_amount(1e9f); },
         {10, 16},
         512,
         512,
         1e9,
         1e9 + 4,
         1024},
        {"sides capped at 512", [](TextFormat&) {}, {2000, 700}, 512, 512, 0, 346, 0},
    };
    // Across the cases, pen x is blur - offset x / 2 and pen y is the unrounded, uncapped height /
    // 2 + 1 - 3.5 - 1.5 + offset y / 2: offset (30, -20) with blur 2 gives 2 - 15 = -13 and 18 + 1
    // - 5 - 10 = 4.
    for (const auto& c : cases) {
        TextFormat f = style(14);
        c.setUp(f);
        engine::TextLayout layout;
        ASSERT_TRUE(engine::layoutText(c.measured, f, layout)) << c.name;
        EXPECT_EQ(layout.imageSize.x, c.width) << c.name;
        EXPECT_EQ(layout.imageSize.y, c.height) << c.name;
        EXPECT_NEAR(layout.pen.x, c.penX, 1e-6) << c.name;
        EXPECT_NEAR(layout.pen.y, c.penY, 1e-6) << c.name;
        // The radius is the blur rounded half up: 2.5 gives 3, 2.4 gives 2, 1e9 is capped at 1024,
        // and a negative or NaN blur or a switched-off shadow gives 0.
        EXPECT_EQ(layout.blurRadius, c.blur) << c.name;
    }
}

// Any measure that is not a positive finite number, and any non-finite shadow offset or blur,
// makes layoutText return false.
TEST(TextLayout, UnusableMeasuresAndShadowsGiveNoLayout) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    const struct {
        const char* name;
        Vector2<double> measured;
        std::function<void(TextFormat&)> setUp;
    } cases[] = {
        {"zero width", {0, 16}, [](TextFormat&) {}},
        {"negative width", {-3, 16}, [](TextFormat&) {}},
        {"zero height", {10, 0}, [](TextFormat&) {}},
        {"NaN width", {nan, 16}, [](TextFormat&) {}},
        {"infinite width", {inf, 16}, [](TextFormat&) {}},
        {"infinite height", {10, inf}, [](TextFormat&) {}},
        {"NaN shadow offset",
         {10, 16},
         [](TextFormat& f) { f.shadow_offset(Vector2<float>(std::nanf(""), 0)); }},
        {"infinite shadow offset",
         {10, 16},
         [](TextFormat& f) {
             f.shadow_offset(Vector2<float>(0, std::numeric_limits<float>::infinity()));
         }},
        {"infinite blur",
         {10, 16},
         [](TextFormat& f) { f.shadow_blur_amount(std::numeric_limits<float>::infinity()); }},
    };
    for (const auto& c : cases) {
        TextFormat f = style(14);
        c.setUp(f);
        engine::TextLayout layout;
        // Preset to 77, so the check below shows that a refused layout leaves blurRadius as it
        // was.
        layout.blurRadius = 77;
        EXPECT_FALSE(engine::layoutText(c.measured, f, layout)) << c.name;
        EXPECT_EQ(layout.blurRadius, 77) << c.name;
    }
}

// 300 W's at 40 measure far beyond 512 and are cut to 512, while the height stays the line height
// of 46; a 1000-pixel shadow offset caps the height in the same way.
TEST_F(TextRendering, ImageIsNeverLargerThan512) {
    const Image wide = render(std::string(300, 'W'), style(40));
    EXPECT_EQ(wide.getSize().x, 512);
    EXPECT_EQ(wide.getSize().y, 46);
    TextFormat tall = style(40);
    tall.shadow_offset(Vector2<float>(0, 1000));
    const Image high = render("W", tall);
    EXPECT_EQ(high.getSize().y, 512);
    EXPECT_LE(high.getSize().x, 512);
}

// Paint passes -----------------------------------------------------------------------

TEST_F(TextRendering, WithoutFillTheGlyphsSitOnTransparentBlackInTheirColour) {
    // The orange colour becomes bytes 255, 128, 0: 0.5 x 255 + 0.5 = 128.
    const Image image = render("H", style(40, Color<float>(1, 0.5f, 0, 1)));
    // 46 is the line height at 40, so without a shadow the image is exactly one line high.
    ASSERT_EQ(image.getSize().y, 46);
    const int w = image.getSize().x;
    // The rows above the capitals and the left and right edges are empty.
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(pixel(image, x, 45), (Px{0, 0, 0, 0})) << x;
    EXPECT_EQ(pixel(image, 0, 20), (Px{0, 0, 0, 0}));
    // Covered pixels carry the colour, as trunc(v x 255 + 0.5).
    const int covered = countPixels(image, [](const Px& p) { return p.a == 255; });
    EXPECT_GT(covered, 150);
    EXPECT_EQ(countPixels(image,
                          [](const Px& p) {
                              return p.a == 255 && !(p == Px{255, 128, 0, 255});
                          }),
              0);
    // Nothing but the glyph's colour, scaled by its coverage.
    EXPECT_EQ(countPixels(image, [](const Px& p) { return p.b != 0 || p.r < p.g; }), 0);
}

// The fill overwrites every pixel, margin included, with its colour as bytes: 0.2, 0.4, 0.6 and
// 0.5 give 51, 102, 153 and 128; the text is clear and the shadow colour transparent, so no later
// pass changes a pixel.
TEST_F(TextRendering, FillReplacesEveryPixelIncludingTheShadowMargin) {
    TextFormat f = style(30, kClear);
    f.fill_color(Color<float>(0.2f, 0.4f, 0.6f, 0.5f)); // replaced: not blended onto zeros
    f.shadow_offset(Vector2<float>(3, 3));              // invisible shadow, blurred margin
    const Image image = render("Hi", f);
    // The default blur of 5 adds 10 rows, more than the offset of 3, so the image is the line
    // height plus 10.
    EXPECT_EQ(image.getSize().y, engine::measureText("Hi", style(30)).y + 10);
    forEachPixel(image, [](int x, int y, const Px& p) {
        ASSERT_EQ(p, (Px{51, 102, 153, 128})) << x << ", " << y;
    });
}

// Channels become trunc(v x 255 + 0.5) taken modulo 256: 1.5 gives 383, stored as 127, -0.1 gives
// -25, stored as 231, and NaN gives 0.
TEST_F(TextRendering, ColourBytesWrapInsteadOfClamping) {
    const struct {
        float value;
        int byte;
    } cases[] = {{0, 0}, {1, 255}, {0.5f, 128}, {1.5f, 127}, {-0.1f, 231}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        TextFormat f = style(14, kClear);
        f.fill_color(Color<float>(c.value, 0, 0, 1));
        const Image image = render("i", f);
        // Pixel (0, 0) is a corner that the fill covers and that the clear text leaves unchanged.
        EXPECT_EQ(pixel(image, 0, 0).r, c.byte) << c.value;
    }
}

TEST_F(TextRendering, ShadowIsTheTextMovedByItsOffsetWithYDownwards) {
    // Same layout for both: only the colours differ.
    TextFormat textOnly = style(40, kRed);
    textOnly.shadow_offset(Vector2<float>(6, 4));
    textOnly.shadow_blur_amount(0);
    // The copy changes only colours; layout depends on offset and blur, not colour, so both images
    // share size and pen.
    TextFormat shadowOnly = textOnly;
    shadowOnly.text_color(kClear);
    shadowOnly.shadow_color(kBlue);
    const Image text = render("H", textOnly);
    const Image shadow = render("H", shadowOnly);
    ASSERT_EQ(text.getSize().x, shadow.getSize().x);
    ASSERT_EQ(text.getSize().y, shadow.getSize().y);
    EXPECT_EQ(countPixels(text, [](const Px& p) { return p.b != 0; }), 0); // no shadow colour
    int compared = 0;
    // Each text pixel is compared with the shadow pixel 6 to the right and 4 lower, since y counts
    // up from the bottom; pixels empty in both are skipped, and alpha reads outside the image as
    // 0.
    forEachPixel(text, [&](int x, int y, const Px& p) {
        if (p.a == 0 && alpha(shadow, x + 6, y - 4) == 0) return;
        ++compared;
        ASSERT_NEAR(p.a, alpha(shadow, x + 6, y - 4), 2) << x << ", " << y;
    });
    // Over 200 compared pixels shows the glyph was really drawn, rather than both images being
    // empty.
    EXPECT_GT(compared, 200);
    // The shadow image has clear text, so every inked pixel must be pure blue.
    EXPECT_EQ(countPixels(shadow, [](const Px& p) { return p.a > 0 && (p.r != 0 || p.g != 0); }),
              0);
}

TEST_F(TextRendering, BlurSpreadsTheShadowNoFurtherThanItsRadius) {
    TextFormat sharp = style(40, kClear);
    sharp.shadow_color(kBlue);
    sharp.shadow_blur_amount(0);
    sharp.shadow_offset(Vector2<float>(8, 8)); // the same layout as a blur of 4
    // With offset 8 and blur 4 both pad max(2 x 4, 8) = 8 pixels each way, so the sizes match; the
    // blurred pen sits 4 pixels right of the sharp one (4 - 4 = 0 against 0 - 4 = -4) and at the
    // same height.
    TextFormat blurred = sharp;
    blurred.shadow_blur_amount(4);
    const Image a = render("H", sharp);
    const Image b = render("H", blurred);
    ASSERT_EQ(a.getSize().x, b.getSize().x);
    ASSERT_EQ(a.getSize().y, b.getSize().y);
    // The blur moves the pen by the radius: x = blur - offset x / 2.
    const int shift = 4;
    // True when the sharp image, moved by the pen difference, has ink within reach pixels of (x,
    // y) in both directions.
    const auto nearShape = [&](int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (alpha(a, x - shift + dx, y + dy) > 0) return true;
        return false;
    };
    int spread = 0;
    forEachPixel(b, [&](int x, int y, const Px& p) {
        if (p.a == 0) return;
        // No blurred pixel lies further than the radius of 4 from the sharp shape.
        ASSERT_TRUE(nearShape(x, y, 4)) << x << ", " << y;
        // Pixels more than one away from the shape count as spread, showing the blur reaches past
        // the shape's edge.
        if (!nearShape(x, y, 1)) ++spread;
    });
    EXPECT_GT(spread, 50);
    const auto maxAlpha = [](const Image& image) {
        int most = 0;
        forEachPixel(image, [&](int, int, const Px& p) { most = std::max(most, p.a); });
        return most;
    };
    // The sharp shadow reaches full alpha, while blurring lowers even its peak below 255.
    EXPECT_EQ(maxAlpha(a), 255);
    EXPECT_LT(maxAlpha(b), 255);
}

// A negative blur is treated as 0, and both formats share the offset, so the images match byte for
// byte.
TEST_F(TextRendering, NegativeBlurRendersAsNoBlur) {
    TextFormat none = style(30, kRed);
    none.shadow_color(kBlue);
    none.shadow_offset(Vector2<float>(3, -2));
    none.shadow_blur_amount(0);
    TextFormat negative = none;
    negative.shadow_blur_amount(-6);
    EXPECT_TRUE(sameImage(render("Hi", none), render("Hi", negative)));
}

// At blur 300 the padding of 600 each way exceeds 512, so both sides are capped; the spread ink
// stays below alpha 64 everywhere.
TEST_F(TextRendering, BlurWiderThan254SpreadsOverMuchOfTheImage) {
    TextFormat f = style(100, kClear);
    f.shadow_color(kBlue);
    f.shadow_blur_amount(300);
    const Image image = render("WW", f);
    ASSERT_EQ(image.getSize().x, 512);
    ASSERT_EQ(image.getSize().y, 512);
    int most = 0;
    forEachPixel(image, [&](int, int, const Px& p) { most = std::max(most, p.a); });
    EXPECT_GT(most, 0);
    EXPECT_LT(most, 64);
    // The glyphs cover a few thousand pixels; their shadow reaches a third
    // of the image and more.
    EXPECT_GT(countPixels(image, [](const Px& p) { return p.a > 0; }), 512 * 512 / 3);
}

TEST_F(TextRendering, OutlineStrokesTheContoursOverTheText) {
    TextFormat plain = style(60, kRed);
    TextFormat outlined = plain;
    outlined.outline_color(kBlue);
    outlined.outline_size(4); // reaches 2 pixels into the stems: some fully
    TextFormat outlineOnly = plain;
    outlineOnly.text_color(kClear);
    outlineOnly.outline_color(kBlue);
    outlineOnly.outline_size(2);
    TextFormat wide = outlineOnly;
    wide.outline_size(6);
    const Image text = render("H", plain);
    const Image both = render("H", outlined);
    const Image ring = render("H", outlineOnly);
    const Image wideRing = render("H", wide);
    ASSERT_EQ(text.getSize().x, ring.getSize().x);
    int inside = 0, outside = 0, over = 0;
    // inside counts fully covered text pixels that the 2-pixel stroke leaves clear; outside counts
    // stroke pixels beyond the glyph; over counts covered pixels that show pure blue in the
    // outlined image, where the stroke lies on top of the text.
    forEachPixel(ring, [&](int x, int y, const Px& p) {
        const int covered = pixel(text, x, y).a;
        if (covered == 255 && p.a == 0) ++inside; // stem centres stay untouched
        if (covered == 0 && p.a > 0) ++outside;   // the stroke reaches outside the glyph
        if (covered == 255 && pixel(both, x, y) == (Px{0, 0, 255, 255})) ++over;
    });
    EXPECT_GT(inside, 20);
    EXPECT_GT(outside, 20);
    EXPECT_GT(over, 20); // drawn after the text
    const auto stroked = [](const Px& p) { return p.a > 0; };
    // A 6-pixel stroke covers more pixels than a 2-pixel one.
    EXPECT_GT(countPixels(wideRing, stroked), countPixels(ring, stroked));
    // The outline-only image has clear text, so no stroked pixel carries red.
    EXPECT_EQ(countPixels(ring, [](const Px& p) { return p.a > 0 && p.r != 0; }), 0);
}

// With no blur and an offset of 3, pure red pixels show the text on top, and pure blue ones show
// the strip of shadow the text leaves uncovered.
TEST_F(TextRendering, TextIsPaintedOverItsShadow) {
    TextFormat f = style(40, kRed);
    f.shadow_color(kBlue);
    f.shadow_offset(Vector2<float>(3, 0)); // stems are wider than 3 pixels
    f.shadow_blur_amount(0);
    const Image image = render("H", f);
    EXPECT_GT(countPixels(image, [](const Px& p) { return p == Px{255, 0, 0, 255}; }), 100);
    EXPECT_GT(countPixels(image, [](const Px& p) { return p == Px{0, 0, 255, 255}; }), 0);
}

// Fonts ------------------------------------------------------------------------------

TEST_F(TextRendering, MissingFontIsLoggedAndLeavesTheImageUntouched) {
    // The sentinel's bytes show that renderText neither resized nor wrote the image on failure.
    Image out = sentinel();
    TextFormat f = style(14);
    f.font(URI("font://Missing"));
    EXPECT_FALSE(engine::renderText(out, "Hello", f));
    EXPECT_TRUE(sameImage(out, sentinel()));
    // A font absent from the listing is logged with its URI, unlike the unusable data in the next
    // test.
    EXPECT_TRUE(logged("Unable to find font: font://Missing"));
}

TEST_F(TextRendering, FontDataThatCannotBeUsedFailsSilently) {
    writeFont("Empty", Bytes());
    writeFont("Junk", Bytes(5000, 0x41));
    // Cut keeps only the first 100 bytes of the real font.
    writeFont("Cut", Bytes(m_font.begin(), m_font.begin() + 100));
    publish();
    for (const char* name : {"font://Empty", "font://Junk", "font://Cut"}) {
        Image out = sentinel();
        TextFormat f = style(14);
        f.font(URI(name));
        EXPECT_FALSE(engine::renderText(out, "Hello", f)) << name;
        EXPECT_TRUE(sameImage(out, sentinel())) << name;
    }
    // None of the three failures adds a log line, in contrast to a missing font.
    EXPECT_TRUE(m_log.empty());
}

// FreeType inflates a compressed font whole when it opens it, to a size
// its header alone decides: such a font is refused before FreeType sees it,
// with a line in the log (the font inside it loads as a plain file).
TEST_F(TextRendering, CompressedFontContainersAreRefused) {
    // The WOFF wraps the real font, so only its container, not its content, can cause the refusal.
    writeFont("Woff", bombs::woffOf(m_font));
    // Only a few header bytes with no font behind them, so the refusal must come from the leading
    // bytes alone.
    writeFont("Woff2", Bytes{'w', 'O', 'F', '2', 0, 1, 0, 0});
    writeFont("Gzip", Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0});
    publish();
    for (const char* name : {"font://Woff", "font://Woff2", "font://Gzip"}) {
        SCOPED_TRACE(name);
        Image out = sentinel();
        TextFormat f = style(14);
        f.font(URI(name));
        EXPECT_FALSE(engine::renderText(out, "Hello", f));
        EXPECT_TRUE(sameImage(out, sentinel()));
        // The log line must match exactly, URI included.
        EXPECT_TRUE(logged(std::string("Unable to load font: ") + name +
                           " is compressed (WOFF, WOFF2, gzip, compress or bzip2), which is not "
                           "read"));
    }
}

TEST_F(TextRendering, EmptyFontDataNeverOpensAFileNamedLikeTheURI) {
    writeFont("Empty", Bytes());
    publish();
    // "font://Empty" read as a path relative to the working folder.
    const fs::path previous = fs::current_path();
    fs::create_directories(m_root + "/cwd/font:");
    writeAll(m_root + "/cwd/font:/Empty", m_font);
    fs::current_path(m_root + "/cwd");
    Image out = sentinel();
    TextFormat f = style(14);
    f.font(URI("font://Empty"));
    const bool rendered = engine::renderText(out, "Hello", f);
    // The working folder is restored straight after the call, before any check, so later tests run
    // where they started.
    fs::current_path(previous);
    EXPECT_FALSE(rendered);
    EXPECT_TRUE(sameImage(out, sentinel()));
}

// A font is opened by FreeType once when its face loads (its metrics are
// read from the engine's face), and not again while the face stays open.
TEST_F(TextRendering, AFontIsOpenedOnce) {
    // A copy under a fresh name, so no earlier test has loaded its face.
    writeFont("Once", m_font);
    publish();
    TextFormat f = style(14);
    f.font(URI("font://Once"));
    const int before = g_memoryFacesOpened;
    Image out;
    EXPECT_TRUE(engine::renderText(out, "Hello", f));
    EXPECT_TRUE(engine::renderText(out, "again", f));
    // Two renders with the same font open it in FreeType only once.
    EXPECT_EQ(g_memoryFacesOpened - before, 1);
}

TEST_F(TextRendering, LoadedFaceKeepsServingWhileOlderFacesAreClosed) {
    // 33 faces, loaded one after another: the first is closed by the last,
    // whatever other tests loaded before; the others stay open, reading the
    // bytes they were loaded from.
    const int count = 33;
    for (int i = 0; i < count; ++i)
        writeFont("Kept" + std::to_string(i), m_font);
    publish();
    const auto font = [](int i) {
        TextFormat f = style(20);
        f.font(URI("font://Kept" + std::to_string(i)));
        return f;
    };
    // The reference uses the default face, since every Kept font holds the same bytes.
    const Image reference = render("Hello", style(20));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(sameImage(render("Hello", font(i)), reference)) << i;
    // Emptied files: an open face is used as it is, a closed one cannot load.
    writeFont("Kept0", Bytes());
    writeFont("Kept1", Bytes());
    writeFont("Kept32", Bytes());
    EXPECT_TRUE(sameImage(render("Hello", font(32)), reference));
    EXPECT_TRUE(sameImage(render("Hello", font(1)), reference));
    Image out = sentinel();
    EXPECT_FALSE(engine::renderText(out, "Hello", font(0)));
    EXPECT_TRUE(sameImage(out, sentinel()));
}

TEST_F(TextRendering, FailedLoadIntoAFullSetClosesTheOldestFace) {
    for (int i = 0; i < 32; ++i)
        writeFont("Face" + std::to_string(i), m_font);
    writeFont("Junk", Bytes(5000, 0x41));
    publish();
    const Image reference = render("Hi", style(20));
    const auto font = [](const std::string& name) {
        TextFormat f = style(20);
        f.font(URI("font://" + name));
        return f;
    };
    for (int i = 0; i < 32; ++i)
        ASSERT_TRUE(render("Hi", font("Face" + std::to_string(i))).getData());
    Image out;
    // The failing load still closes the oldest face, Face0, to make room.
    EXPECT_FALSE(engine::renderText(out, "Hi", font("Junk")));
    writeFont("Face0", Bytes());
    writeFont("Face1", Bytes());
    EXPECT_FALSE(engine::renderText(out, "Hi", font("Face0"))); // closed by the failed load
    EXPECT_TRUE(sameImage(render("Hi", font("Face1")), reference));
}

// Unusable input -----------------------------------------------------------------------

TEST_F(TextRendering, TextThatMeasuresNothingRendersNothing) {
    // A spacing of -100 between two glyphs makes the width negative and NaN spacing makes it NaN;
    // both, like empty text, fail before the image is touched.
    TextFormat tight = style(14);
    tight.extra_text_spacing(-100);
    TextFormat nan = style(14);
    nan.extra_text_spacing(std::nanf(""));
    const struct {
        const char* name;
        const char* text;
        TextFormat format;
    } cases[] = {{"empty text", "", style(14)},
                 {"negative spacing wider than the glyphs", "ab", tight},
                 {"NaN spacing", "ab", nan}};
    for (const auto& c : cases) {
        Image out = sentinel();
        EXPECT_FALSE(engine::renderText(out, c.text, c.format)) << c.name;
        EXPECT_TRUE(sameImage(out, sentinel())) << c.name;
    }
}

// Each style is applied to a red format and rendered with two texts: a short one ending in two
// high bytes, and 2000 W's that measure far wider than 512.
TEST_F(TextRendering, HostileStylesNeverCrashAndKeepTheImageWithinBounds) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    const std::vector<std::function<void(TextFormat&)>> styles = {
        [](TextFormat& f) { f.shadow_offset(Vector2<float>(1e30f, 1e30f)); },
        [](TextFormat& f) { f.shadow_offset(Vector2<float>(-1e30f, 5)); },
        [](TextFormat& f) { f.shadow_offset(Vector2<float>(-3e6f, -3e6f)); },
        [](TextFormat& f) { f.shadow_blur_amount(1e30f); },
        [inf](TextFormat& f) { f.shadow_blur_amount(inf); },
        [](TextFormat& f) { f.outline_size(1e30f); },
        [](TextFormat& f) { f.outline_size(-1e30f); },
        [nan](TextFormat& f) { f.outline_size(nan); },
        [inf](TextFormat& f) { f.outline_size(inf); },
        [](TextFormat& f) { f.extra_text_spacing(1e30f); },
        [](TextFormat& f) { f.extra_text_spacing(-1e30f); },
        [](TextFormat& f) { f.extra_text_spacing(3e6f); },
        [inf](TextFormat& f) { f.extra_text_spacing(inf); },
        [nan](TextFormat& f) { f.width_constraint(nan); },
        [](TextFormat& f) { f.width_constraint(1e-30f); },
        [nan, inf](TextFormat& f) { f.text_color(Color<float>(nan, inf, -inf, 1e30f)); },
        [](TextFormat& f) { f.text_size(1e30f); },
    };
    for (size_t i = 0; i < styles.size(); ++i) {
        TextFormat f = style(14, kRed);
        styles[i](f);
        for (const std::string& text : {std::string("Hi \xC3\xA9"), std::string(2000, 'W')}) {
            Image out = sentinel();
            // On success the image must be 1 to 512 pixels on each side; on failure it must still
            // be the sentinel.
            if (engine::renderText(out, text, f)) {
                EXPECT_GE(out.getSize().x, 1) << i;
                EXPECT_LE(out.getSize().x, 512) << i;
                EXPECT_GE(out.getSize().y, 1) << i;
                EXPECT_LE(out.getSize().y, 512) << i;
            } else {
                EXPECT_TRUE(sameImage(out, sentinel())) << i;
            }
        }
    }
}

// A size of 1e6 is stored as 200 and NaN as the minimum of 5, as TextFormat clamps them, so the
// images match byte for byte.
TEST_F(TextRendering, SizesAboveTheCapRenderAsTheCap) {
    EXPECT_TRUE(sameImage(render("Hi", style(1e6f)), render("Hi", style(200))));
    EXPECT_TRUE(sameImage(render("Hi", style(std::nanf(""))), render("Hi", style(5))));
}

} // namespace
