// The floor under sprites_bench: the least a program can do on this machine
// to draw the same crowded scene. The same 800 x 600 window and GL context
// (platform::GLWindow), the same allocator settings (platform::tuneAllocator)
// and the same presentation (platform::FramePresenter: a frame's swap kept
// pending until the next starts drawing, at most two frames in flight behind
// a fence), and the same sprites: N 32 x 32 quads of bench/sprites's ring
// texture, placed, moved, bounced and turned as that bundle's script does
// with its Lua tick (the same random numbers: the C library's generator
// seeded with 7, as Lua's math.random is). No engine, no script: every
// frame the main thread moves the sprites, writes their corners into one
// client-side array (two floats of position and two of texture coordinates
// per corner, four corners a quad) and draws it with one call: two
// triangles a quad through 16-bit indices made once (on Mesa's llvmpipe
// the driver's own work for that is about a fifth less than for GL_QUADS).
//
//   sprites_floor_bench [--sprites N (up to 16384)] [--warmup S] [--seconds S]
//                       [--no-allocator-tuning] [--present-at-once]
//
// Without arguments (as `make bench` runs it) it runs 1,000 sprites for a
// second. Prints one line: frames per second (of wall time) and the mean
// processor time of the main thread per frame in each phase:
//   vertices  moving the sprites and writing the array
//   draw      the GL calls of the frame, the driver's flush and the wait
//             for old frames included
//   swap      the buffer swaps
//   main      all the main thread's processor time per frame
// then idle, threads, faults/frame, cpu and peak_rss_mb as sprites_bench
// prints them. The presentation follows the environment as sprites_bench's
// does.

#include <GL/gl.h>
#include <SDL.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "SpriteSceneRun.h"
#include "platform/FramePresenter.h"

namespace {

struct Options {
    int sprites = 1000;
    double warmup = 1.0;
    double seconds = 4.0;
    bool tuneAllocator = true;
    bool presentAtOnce = false;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--sprites" && more)
            o.sprites = std::atoi(argv[++i]);
        else if (a == "--warmup" && more)
            o.warmup = std::atof(argv[++i]);
        else if (a == "--seconds" && more)
            o.seconds = std::atof(argv[++i]);
        else if (a == "--no-allocator-tuning")
            o.tuneAllocator = false;
        else if (a == "--present-at-once")
            o.presentAtOnce = true;
        else
            return false;
    }
    return o.sprites > 0 && o.sprites <= 16384 && o.seconds > 0.0;
}

// Lua's math.random() of the build's 4-byte float numbers.
float luaRandom() {
    return float(std::rand() % RAND_MAX) / float(RAND_MAX);
}

// The world, as the bundle's script lays it out.
constexpr float kHalfW = 400.0f, kHalfH = 300.0f, kHalfSize = 16.0f;

struct Sprite {
    float x, y, vx, vy, angle, spin;
};

// The ring picture as an RGBA texture: clamped, linear, modulated by the
// current colour, as the engine binds a sprite's texture. 0 when unreadable.
GLuint loadTexture(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return 0;
    image.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(image.width), GLsizei(image.height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_TEXTURE_2D);
    return name;
}

// Moves, bounces and turns every sprite by `dt` seconds, then writes its
// four corners (x, y, u, v each) into `corners`.
void buildVertices(std::vector<Sprite>& sprites, float dt, std::vector<float>& corners) {
    const float lx = -kHalfW + kHalfSize, hx = kHalfW - kHalfSize;
    const float ly = -kHalfH + kHalfSize, hy = kHalfH - kHalfSize;
    const float radians = float(M_PI / 180.0);
    float* out = corners.data();
    for (Sprite& s : sprites) {
        float x = s.x + s.vx * dt, y = s.y + s.vy * dt;
        if (x < lx || x > hx) s.vx = -s.vx, x = std::fmax(lx, std::fmin(hx, x));
        if (y < ly || y > hy) s.vy = -s.vy, y = std::fmax(ly, std::fmin(hy, y));
        s.x = x;
        s.y = y;
        s.angle = std::fmod(s.angle + s.spin * dt, 360.0f);
        const float c = std::cos(s.angle * radians) * kHalfSize;
        const float n = std::sin(s.angle * radians) * kHalfSize;
        // Corners (-1, -1), (1, -1), (1, 1), (-1, 1) of the unit square.
        const float cx[4] = {-1, 1, 1, -1}, cy[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k) {
            *out++ = x + c * cx[k] - n * cy[k];
            *out++ = y + n * cx[k] + c * cy[k];
            *out++ = (cx[k] + 1) * 0.5f;
            *out++ = (cy[k] + 1) * 0.5f;
        }
    }
}

int run(const Options& o) {
    const bool onX = bench::presentOnX();
    std::unique_ptr<platform::GLWindow> window =
        bench::openSceneWindow("sprites_floor_bench", "sprites floor", o.tuneAllocator);
    if (!window) return 1;
    double swapping = 0.0;
    platform::FramePresenter presenter([&window, &swapping] {
        const double start = bench::threadSeconds();
        window->swapBuffers();
        swapping += bench::threadSeconds() - start;
    });

    if (!loadTexture(ZV_BENCH_DIR "/sprites/textures/ring.png")) {
        std::fprintf(stderr, "sprites_floor_bench: no texture\n");
        return 1;
    }
    glViewport(0, 0, 800, 600);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kHalfW, kHalfW, -kHalfH, kHalfH, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    glClearColor(0.1f, 0.1f, 0.15f, 1.0f);

    std::srand(7);
    std::vector<Sprite> sprites(size_t(o.sprites));
    for (Sprite& s : sprites) {
        s.x = (luaRandom() * 2 - 1) * (kHalfW - kHalfSize);
        s.y = (luaRandom() * 2 - 1) * (kHalfH - kHalfSize);
        s.vx = (luaRandom() * 2 - 1) * 200;
        s.vy = (luaRandom() * 2 - 1) * 200;
        s.angle = 0;
        s.spin = 30 + luaRandom() * 150;
    }
    std::vector<float> corners(sprites.size() * 16);
    // Two triangles per quad; 16-bit indices, so one draw takes up to
    // 16,384 sprites.
    std::vector<GLushort> indices;
    indices.reserve(sprites.size() * 6);
    for (size_t k = 0; k < sprites.size(); ++k) {
        const GLushort b = GLushort(4 * k);
        for (GLushort i : {b, GLushort(b + 1), GLushort(b + 2), b, GLushort(b + 2), GLushort(b + 3)})
            indices.push_back(i);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), corners.data());
    glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), corners.data() + 2);

    double building = 0.0, drawing = 0.0;
    double last = bench::seconds();
    // One frame: the sprites moved by the time since the last, then drawn.
    auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        const double now = bench::seconds();
        const double a = bench::threadSeconds();
        buildVertices(sprites, float(now - last), corners);
        last = now;
        const double b = bench::threadSeconds();
        const double swapsBefore = swapping;
        presenter.beginOwnDrawing();
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawRangeElements(GL_TRIANGLES, 0, GLuint(4 * sprites.size() - 1), GLsizei(indices.size()),
                            GL_UNSIGNED_SHORT, indices.data());
        glFlush();
        presenter.finishTurn(!o.presentAtOnce);
        building += b - a;
        drawing += bench::threadSeconds() - b - (swapping - swapsBefore);
    };

    const double warmupEnd = bench::seconds() + o.warmup;
    while (bench::seconds() < warmupEnd)
        frame();

    long frames = 0;
    building = drawing = swapping = 0.0;
    const long faultsBefore = bench::minorFaults();
    const double cpuBefore = bench::cpuSeconds();
    const double mainBefore = bench::threadSeconds();
    const double start = bench::seconds();
    double now = start;
    while (now - start < o.seconds) {
        frame();
        now = bench::seconds();
        ++frames;
    }
    const double wall = now - start;
    const double cpu = bench::cpuSeconds() - cpuBefore;
    const double mainCpu = bench::threadSeconds() - mainBefore;
    const long faults = bench::minorFaults() - faultsBefore;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);

    const double n = double(frames);
    std::printf("floor sprites %d presentation %-9s fps %7.1f | ms/frame: vertices %6.2f draw %6.2f "
                "swap %6.2f main %6.2f idle %6.2f threads %7.2f | faults/frame %7.1f cpu %.2f "
                "peak_rss_mb %.1f\n",
                o.sprites, onX ? "x11" : "offscreen", n / wall,
                1e3 * building / n, 1e3 * drawing / n, 1e3 * swapping / n, 1e3 * mainCpu / n,
                1e3 * (wall - mainCpu) / n, 1e3 * (cpu - mainCpu) / n, double(faults) / n,
                cpu / wall, double(usage.ru_maxrss) / 1024.0);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: sprites_floor_bench [--sprites N] [--warmup S] [--seconds S] "
                             "[--no-allocator-tuning] [--present-at-once]\n");
        return 2;
    }
    if (argc == 1) {
        options.warmup = 0.5;
        options.seconds = 1.0;
    }
    return run(options);
}
