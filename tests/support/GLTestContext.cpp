#include "support/GLTestContext.h"

#include <SDL.h>
#include <GL/gl.h>

#include <cstdlib>

#include "system/GLDriverTeardown.h"

namespace test {

GLTestContext::GLTestContext(int width, int height) : m_width(width), m_height(height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // the test environment sets it already
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        m_error = std::string("SDL_InitSubSystem: ") + SDL_GetError();
        return;
    }
    // Load the GL library once for the whole process and keep it until exit,
    // where the driver is torn down (its threads joined, its queued work
    // done) before the leak checker runs, its libraries still mapped.
    static const bool loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (loaded) platform::tearDownGLDriverAtExit();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    m_window = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        m_error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        m_error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        return;
    }
    platform::tearDownGLDriverAtExit(); // after the driver's own exit handlers
    SDL_GL_MakeCurrent(m_window, m_context);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

GLTestContext::~GLTestContext() {
    if (m_context)
        SDL_GL_DeleteContext(m_context);
    if (m_window)
        SDL_DestroyWindow(m_window);
    // The video subsystem and the GL display stay up until exit.
}

GLTestContext::Pixel GLTestContext::readPixel(int x, int y) const {
    Pixel p{0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

std::vector<uint8_t> GLTestContext::readPixels() const {
    std::vector<uint8_t> pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void drawFullQuad() {
    const float vertices[] = {-1, -1, 1, -1, 1, 1, -1, 1};
    const float coords[] = {0, 0, 1, 0, 1, 1, 0, 1};
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glColor4f(1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

bool near(const GLTestContext::Pixel& p, int r, int g, int b, int a, int tolerance) {
    auto close = [tolerance](int x, int y) { return std::abs(x - y) <= tolerance; };
    return close(p.r, r) && close(p.g, g) && close(p.b, b) && close(p.a, a);
}

} // namespace test
