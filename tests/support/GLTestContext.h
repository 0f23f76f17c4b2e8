#pragma once
// A real OpenGL context for tests, with no display: SDL's offscreen video
// driver over Mesa's software renderer (a compatibility context, never a core
// profile). The default framebuffer is `width` x `height`; the viewport and
// both matrices are reset so that the visible area is -1..1 on both axes.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace test {

class GLTestContext {
public:
    explicit GLTestContext(int width = 64, int height = 64);
    ~GLTestContext();
    GLTestContext(const GLTestContext&) = delete;
    GLTestContext& operator=(const GLTestContext&) = delete;

    // False when no context could be made (the test should fail with `error()`).
    bool ok() const { return m_context != nullptr; }
    const std::string& error() const { return m_error; }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // RGBA of the pixel at (x, y), y counted from the bottom row.
    struct Pixel {
        uint8_t r, g, b, a;
    };
    Pixel readPixel(int x, int y) const;
    // The whole framebuffer, RGBA rows bottom first.
    std::vector<uint8_t> readPixels() const;

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_width;
    int m_height;
    std::string m_error;
};

// Draws the bound texture over the whole viewport (-1..1 with identity
// matrices) in white, texture coordinates 0..1.
void drawFullQuad();

// True when each channel differs by at most `tolerance` (the software
// renderer rounds blends).
bool near(const GLTestContext::Pixel& p, int r, int g, int b, int a, int tolerance = 4);

} // namespace test
