/*
 * Creates one SDL window with a GL context, after bringing up video and loading the GL library,
 * and answers queries about its size and presentation. Construction stops at the first step that
 * fails and keeps SDL's message in m_error, so ok() is false and later calls that need a window or
 * a context do nothing or return 0. On the offscreen driver it records the window's first size,
 * which surfaceLagsBehind compares with the current size.
 */
#include "platform/GLWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "system/GLDriverTeardown.h"

namespace platform {

namespace {

bool startVideo(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL_InitSubSystem: ") + SDL_GetError();
        return false;
    }
    // Being static, the library is loaded once per process; later windows reuse this result,
    // including a failure.
    static const bool loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    if (loaded) tearDownGLDriverAtExit();
    if (!loaded) {
        error = std::string("SDL_GL_LoadLibrary: ") + SDL_GetError();
        return false;
    }
    return true;
}

void requestCompatibilityContext() {
    // The reset keeps attributes left by an earlier window from carrying over; all of these must
    // be set before the window and its context are created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

} // namespace

GLWindow::GLWindow(const Options& options) {
    if (!startVideo(m_error)) return;
    requestCompatibilityContext();
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    // std::max turns a width or height of 0 or below into 1, so -5 x 640 becomes 1 x 640.
    m_window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(options.width, 1), std::max(options.height, 1), flags);
    if (!m_window) {
        m_error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        m_error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
        return;
    }
    tearDownGLDriverAtExit(); // after the driver's own exit handlers
    makeCurrent();
    const char* driver = SDL_GetCurrentVideoDriver();
    // Only the offscreen driver gets a fixed surface size; on other drivers both values stay 0,
    // and surfaceLagsBehind then always returns false.
    if (driver && std::strcmp(driver, "offscreen") == 0)
        SDL_GetWindowSize(m_window, &m_fixedSurfaceWidth, &m_fixedSurfaceHeight);
}

GLWindow::~GLWindow() {
    // The context is deleted before the window, the reverse of creation; either may be null after
    // a failed construction.
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
}

uint32_t GLWindow::windowID() const {
    return m_window ? SDL_GetWindowID(m_window) : 0;
}

bool GLWindow::makeCurrent() const {
    return m_context && SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

void GLWindow::swapBuffers() const {
    if (m_context) SDL_GL_SwapWindow(m_window);
}

int GLWindow::width() const {
    int w = 0;
    if (m_window) SDL_GetWindowSize(m_window, &w, nullptr);
    return w;
}

int GLWindow::height() const {
    int h = 0;
    if (m_window) SDL_GetWindowSize(m_window, nullptr, &h);
    return h;
}

bool GLWindow::surfaceLagsBehind() const {
    // A width of 0 marks a surface that follows the window. For example, a surface made at 480x640
    // and a window resized to 600x640 give differing widths, so this returns true.
    if (m_fixedSurfaceWidth <= 0) return false;
    return width() != m_fixedSurfaceWidth || height() != m_fixedSurfaceHeight;
}

} // namespace platform
