#pragma once
// One SDL window with an OpenGL compatibility context: double buffered,
// 8-bit RGBA, a 24-bit depth buffer (games may clear and test depth), and
// never a core profile (the renderer draws with the fixed-function
// pipeline). The window is not marked high-DPI, so its size in window
// coordinates and its drawable size in pixels agree.
//
// The first window brings up SDL's video subsystem and loads the GL library;
// both stay up until the process exits, where the GL driver is torn down in
// order (GLDriverTeardown.h). Main thread only.

#include <cstdint>
#include <string>

struct SDL_Window;

namespace platform {

class GLWindow {
public:
    struct Options {
        std::string title = "Zorvex";
        // Window size in pixels; values below 1 count as 1.
        int width = 480;
        int height = 640;
        bool resizable = true;
        // A hidden window still has a working context (tests use one).
        bool hidden = false;
    };

    explicit GLWindow(const Options& options);
    ~GLWindow();
    GLWindow(const GLWindow&) = delete;
    GLWindow& operator=(const GLWindow&) = delete;

    // False when the window or its context could not be made; error() says why.
    bool ok() const { return m_context != nullptr; }
    const std::string& error() const { return m_error; }

    SDL_Window* window() const { return m_window; }
    void* context() const { return m_context; }
    // The id SDL puts in the events of this window (0 when there is none).
    uint32_t windowID() const;

    // Makes the context current on this thread; false when it cannot.
    bool makeCurrent() const;
    // Presents the back buffer.
    void swapBuffers() const;
    // Size in pixels ({0, 0} without a window).
    int width() const;
    int height() const;

    // Whether the window's GL surface no longer has the window's size: SDL's
    // offscreen driver draws into a surface made at the window's first size
    // that never follows a resize. Its frames then go to a framebuffer of the
    // window's size that stands for the window (see GameOpenGLView).
    bool surfaceLagsBehind() const;

private:
    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    std::string m_error;
    // The surface's size when it keeps the size it was made with; 0 when it
    // follows the window.
    int m_fixedSurfaceWidth = 0;
    int m_fixedSurfaceHeight = 0;
};

} // namespace platform
