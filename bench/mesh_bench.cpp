// Mesh loading and refilling. The ".obj" read of a generated 10k-triangle
// grid (shared corners) and of 10k separate triangles (every corner a new
// vertex), against a peer that only scans the same lines with the same
// sscanf patterns: the difference is what building and de-duplicating the
// mesh costs. With a GL context (EGL surfaceless on Mesa, loaded at run time;
// skipped when none can be made): the whole load with the upload, and a
// particle-sized dynamic mesh refill against a raw glBufferSubData of the
// same bytes.

#include "resources/DynamicMesh.h"
#include "resources/ObjReader.h"
#include "resources/StaticMesh.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A grid of columns x rows quads, two triangles each, every corner shared
// by its neighbours.
std::string gridObj(int columns, int rows) {
    // A single vn line is shared by every face as normal 1; each corner gets a v line and a vt
    // line at x/columns, y/rows, both in 0..1.
    std::string text = "# generated grid\nvn 0 0 1\n";
    char line[128];
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x) {
            std::snprintf(line, sizeof line, "v %d %d 0\nvt %g %g 0\n", x, y,
                          static_cast<double>(x) / columns, static_cast<double>(y) / rows);
            text += line;
        }
    // Maps a corner to its 1-based OBJ index, row by row; with 100 columns, corner (0, 1) is 1 *
    // 101 + 0 + 1 = 102.
    auto id = [columns](int x, int y) { return y * (columns + 1) + x + 1; };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            // The quad a(x,y), b(x+1,y), c(x+1,y+1), d(x,y+1) splits into triangles a b c and a c
            // d, each with vertex index equal to texture index and normal 1.
            const int a = id(x, y), b = id(x + 1, y), c = id(x + 1, y + 1), d = id(x, y + 1);
            std::snprintf(line, sizeof line,
                          "f %d/%d/1 %d/%d/1 %d/%d/1\nf %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c,
                          c, a, a, c, c, d, d);
            text += line;
        }
    return text;
}

// `count` triangles that share nothing.
std::string separateTrianglesObj(int count) {
    // One shared vt and vn; each triangle adds three new v lines and refers to them as 3i+1..3i+3,
    // so triangle 2 uses 7, 8, 9.
    std::string text = "vt 0 0 0\nvn 0 0 1\n";
    char line[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "v %d 0 0\nv %d 1 0\nv %d 0 1\nf %d/1/1 %d/1/1 %d/1/1\n",
                      i, i, i, 3 * i + 1, 3 * i + 2, 3 * i + 3);
        text += line;
    }
    return text;
}

const std::string& grid10k() {
    // 100 x 50 quads make 10000 triangles and 30000 indices over 101 * 51 = 5151 corners.
    static const std::string text = gridObj(100, 50);
    return text;
}

const std::string& separate10k() {
    // Also 30000 indices, but from 30000 distinct corners, so one index check in parse covers both
    // inputs.
    static const std::string text = separateTrianglesObj(10000);
    return text;
}

const uint8_t* bytesOf(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto mesh = engine::parseObj(bytesOf(text), text.size());
        // A missing mesh or any index count other than 30000 marks the run as failed instead of
        // timing a wrong result.
        if (!mesh || mesh->indices.size() != 30000) state.SkipWithError("unexpected mesh");
        benchmark::DoNotOptimize(mesh);
    }
    // Bytes processed are iterations times input size, so the report shows input throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ObjParseGrid10k(benchmark::State& state) {
    parse(state, grid10k());
}
void BM_ObjParseSeparate10k(benchmark::State& state) {
    parse(state, separate10k());
}

// Peer: the same line split and sscanf calls, keeping only counts.
void BM_PeerScanLinesOnly(benchmark::State& state) {
    const std::string& text = grid10k();
    for (auto _ : state) {
        size_t values = 0;
        std::string line;
        size_t start = 0;
        // Splits on '\n'; a last line without a newline ends at text.size(), and start = end + 1
        // then moves past the end to stop.
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            line.assign(text, start, end - start);
            float f[3];
            int i[9];
            // A line counts 3 if any v, vt or vn pattern reads three floats, else 9 if the face
            // pattern reads all nine; face lines run the three float scans first.
            if (std::sscanf(line.c_str(), " v %f %f %f ", &f[0], &f[1], &f[2]) == 3 ||
                std::sscanf(line.c_str(), " vt %f %f %f ", &f[0], &f[1], &f[2]) == 3 ||
                std::sscanf(line.c_str(), " vn %f %f %f ", &f[0], &f[1], &f[2]) == 3)
                values += 3;
            else if (std::sscanf(line.c_str(), " f %i/%i/%i %i/%i/%i %i/%i/%i ", &i[0], &i[1],
                                 &i[2], &i[3], &i[4], &i[5], &i[6], &i[7], &i[8]) == 9)
                values += 9;
            start = end + 1;
        }
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// ------------------------------------------------------------ GL context

// An EGL surfaceless context with a small pbuffer, made current for the
// whole run. libEGL is opened at run time so the benchmark needs no link.
class EglContext {
public:
    // The function-local static is built on the first call only, so a failed setup is never
    // retried and later calls just return the stored flag.
    static bool ready() {
        static EglContext context;
        return context.m_ok;
    }

private:
    EglContext() {
        // If libEGL.so.1 cannot be opened, m_ok stays false and the GL benchmarks skip.
        void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL);
        if (!egl) return;
        // Only eglGetProcAddress comes from dlsym; every other EGL entry point is looked up
        // through it.
        auto getProc =
            reinterpret_cast<decltype(&eglGetProcAddress)>(dlsym(egl, "eglGetProcAddress"));
        if (!getProc) return;
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(getProc("eglGetPlatformDisplayEXT"));
        auto initialize = reinterpret_cast<decltype(&eglInitialize)>(getProc("eglInitialize"));
        auto chooseConfig =
            reinterpret_cast<decltype(&eglChooseConfig)>(getProc("eglChooseConfig"));
        auto bindAPI = reinterpret_cast<decltype(&eglBindAPI)>(getProc("eglBindAPI"));
        auto createContext =
            reinterpret_cast<decltype(&eglCreateContext)>(getProc("eglCreateContext"));
        auto createPbuffer = reinterpret_cast<decltype(&eglCreatePbufferSurface)>(
            getProc("eglCreatePbufferSurface"));
        auto makeCurrent = reinterpret_cast<decltype(&eglMakeCurrent)>(getProc("eglMakeCurrent"));
        if (!getPlatformDisplay || !initialize || !chooseConfig || !bindAPI || !createContext ||
            !createPbuffer || !makeCurrent)
            return;
        // The Mesa surfaceless platform needs no window system.
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display == EGL_NO_DISPLAY || !initialize(display, &major, &minor)) return;
        const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                           EGL_OPENGL_BIT, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Asks for one config that supports pbuffers and desktop OpenGL; a count below 1 means
        // none matched.
        if (!chooseConfig(display, configAttributes, &config, 1, &count) || count < 1 ||
            !bindAPI(EGL_OPENGL_API))
            return;
        EGLContext context = createContext(display, config, EGL_NO_CONTEXT, nullptr);
        const EGLint surfaceAttributes[] = {EGL_WIDTH, 64, EGL_HEIGHT, 64, EGL_NONE};
        EGLSurface surface = createPbuffer(display, config, surfaceAttributes);
        // True only when the context and pbuffer both exist and were made current; every early
        // return leaves the default false.
        m_ok = context != EGL_NO_CONTEXT && surface != EGL_NO_SURFACE &&
               makeCurrent(display, surface, surface, context);
    }

    bool m_ok = false;
};

void BM_ObjLoadWithUploadGrid10k(benchmark::State& state) {
    // Every GL benchmark checks the shared context first and skips with a message when none could
    // be made.
    if (!EglContext::ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::string& text = grid10k();
    for (auto _ : state) {
        auto data = engine::parseObj(bytesOf(text), text.size());
        // The upload runs only when parsing succeeded; otherwise mesh is null and the run is
        // flagged.
        auto mesh = data ? engine::StaticMesh::create(engine::URI("mesh", "grid"), *data) : nullptr;
        if (!mesh) state.SkipWithError("load failed");
        // glFinish waits for queued GL work, so the upload is counted in this iteration instead of
        // spilling into a later one.
        glFinish();
        benchmark::DoNotOptimize(mesh);
    }
}

// Peer: the upload alone, of the same parsed mesh.
void BM_PeerUploadOnlyGrid10k(benchmark::State& state) {
    if (!EglContext::ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    const std::string& text = grid10k();
    // Parsed once outside the loop, so only StaticMesh::create and the GL wait are timed.
    const auto data = engine::parseObj(bytesOf(text), text.size());
    for (auto _ : state) {
        auto mesh = engine::StaticMesh::create(engine::URI("mesh", "grid"), *data);
        glFinish();
        benchmark::DoNotOptimize(mesh);
    }
}

// 1000 particles: six vertices each with colour and texture coordinates.
constexpr int kParticleVertices = 6000;

void BM_DynamicMeshRefill1000Particles(benchmark::State& state) {
    if (!EglContext::ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::DynamicMesh mesh(engine::DynamicMeshVertex::VertexType(false, true, true),
                             engine::DynamicMesh::TriangleList, kParticleVertices);
    engine::DynamicMeshVertex v;
    for (auto _ : state) {
        // Each iteration refills all 6000 vertices, with location.x varying so they differ, then
        // flushes them in one call.
        for (int i = 0; i < kParticleVertices; ++i) {
            v.location.x = static_cast<float>(i);
            mesh.add(v);
        }
        mesh.flush();
    }
    // One glFinish after the loop makes the timing include uploads still queued on the GPU.
    glFinish();
    state.SetItemsProcessed(state.iterations() * kParticleVertices);
}

// Peer: one glBufferSubData of the same number of pre-packed bytes.
void BM_PeerRawBufferSubData1000Particles(benchmark::State& state) {
    if (!EglContext::ready()) {
        state.SkipWithError("no GL context");
        return;
    }
    // 6000 vertices at 36 bytes each is 216000 bytes.
    const size_t bytes = static_cast<size_t>(kParticleVertices) * 36;
    std::vector<uint8_t> packed(bytes, 1);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Storage is allocated once with no data; the loop only overwrites it with glBufferSubData.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_DYNAMIC_DRAW);
    for (auto _ : state) {
        // Changing the first byte every iteration makes each upload carry different data.
        packed[0] = static_cast<uint8_t>(state.iterations());
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), packed.data());
    }
    glFinish();
    glDeleteBuffers(1, &buffer);
    // Items are vertices, so the rate compares directly with the dynamic mesh refill.
    state.SetItemsProcessed(state.iterations() * kParticleVertices);
}

} // namespace

// Parsing and loading report in milliseconds, the particle refills below in microseconds.
BENCHMARK(BM_ObjParseGrid10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjParseSeparate10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerScanLinesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObjLoadWithUploadGrid10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerUploadOnlyGrid10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DynamicMeshRefill1000Particles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerRawBufferSubData1000Particles)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
