/*
 * Wraps the GLWindow in the window operations the game uses, all done with SDL calls on its
 * window; most methods first check that the window exists and otherwise do nothing, return an
 * empty value or return false. Content sizes pass through snapToContentAspect at construction, in
 * setFrame, and after each size change reported while windowed, so the game's shape is kept;
 * fullscreen skips the snapping. Outer frames and content are converted using the border sizes SDL
 * reports, taken as zero when SDL cannot give them. setFullscreen saves the windowed content place
 * and size in m_windowed and restores them when switching back.
 */
#include "platform/GameWindow.h"

#include <SDL.h>

namespace platform {

namespace {

// Snaps the requested content size before GLWindow is built from it, so the window opens in shape;
// the other options pass unchanged.
GLWindow::Options shaped(GLWindow::Options options) {
    snapToContentAspect(options.width, options.height);
    return options;
}

// A negative index (the failure value of SDL_GetWindowDisplayIndex) or a failing bounds query
// gives a default Rect instead of the screen's bounds.
Rect displayBounds(int display) {
    SDL_Rect bounds{};
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return {};
    return {static_cast<float>(bounds.x), static_cast<float>(bounds.y),
            static_cast<float>(bounds.w), static_cast<float>(bounds.h)};
}

} // namespace

GameWindow::GameWindow(GLWindow::Options options)
    : m_window(shaped(options)), m_windowedTitle(options.title) {}

void GameWindow::show() {
    if (m_window.window()) SDL_ShowWindow(m_window.window());
}

void GameWindow::center() {
    if (m_window.window())
        SDL_SetWindowPosition(m_window.window(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void GameWindow::setTitle(const std::string& title) {
    if (m_window.window()) SDL_SetWindowTitle(m_window.window(), title.c_str());
}

std::string GameWindow::title() const {
    return m_window.window() ? SDL_GetWindowTitle(m_window.window()) : "";
}

// SDL's position and size are those of the content, so the borders are added. For example, content
// at (100, 130) that is 600 by 800, with a 30-pixel title bar and no other border, gives the frame
// (100, 100, 600, 830).
Rect GameWindow::frame() const {
    SDL_Window* w = m_window.window();
    if (!w) return {};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(w, &x, &y);
    SDL_GetWindowSize(w, &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    return {static_cast<float>(x - left), static_cast<float>(y - top),
            static_cast<float>(width + left + right), static_cast<float>(height + top + bottom)};
}

void GameWindow::setFrame(const Rect& frame) {
    SDL_Window* w = m_window.window();
    if (!w || m_fullscreen) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w, &top, &left, &bottom, &right) != 0)
        top = left = bottom = right = 0;
    // This is the inverse of frame(): the borders come off the size and the origin moves in by
    // them. Snapping the content afterwards may leave the outer frame smaller than asked.
    int width = static_cast<int>(frame.width) - left - right;
    int height = static_cast<int>(frame.height) - top - bottom;
    snapToContentAspect(width, height);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowPosition(w, static_cast<int>(frame.x) + left, static_cast<int>(frame.y) + top);
}

Rect GameWindow::screenFrame() const {
    return m_window.window() ? displayBounds(SDL_GetWindowDisplayIndex(m_window.window()))
                             : Rect{};
}

bool GameWindow::setFullscreen(bool on) {
    SDL_Window* w = m_window.window();
    if (!w) return false;
    if (on == m_fullscreen) return true;
    if (on) {
        const Rect screen = screenFrame();
        if (!(screen.width > 0.0f && screen.height > 0.0f)) return false;
        // The content's place and size are saved, not the outer frame, and the else branch
        // restores them the same way.
        SDL_GetWindowPosition(w, &m_windowed.x, &m_windowed.y);
        SDL_GetWindowSize(w, &m_windowed.w, &m_windowed.h);
        m_fullscreen = true; // before the resize, which must not be snapped
        SDL_SetWindowResizable(w, SDL_FALSE);
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, static_cast<int>(screen.x), static_cast<int>(screen.y));
        SDL_SetWindowSize(w, static_cast<int>(screen.width), static_cast<int>(screen.height));
        SDL_RaiseWindow(w);
    } else {
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowSize(w, m_windowed.w, m_windowed.h);
        SDL_SetWindowPosition(w, m_windowed.x, m_windowed.y);
        SDL_SetWindowResizable(w, SDL_TRUE);
        m_fullscreen = false;
    }
    return true;
}

void GameWindow::handleEvent(const SDL_Event& event) {
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != m_window.windowID()) return;
    if (event.window.event != SDL_WINDOWEVENT_SIZE_CHANGED || m_fullscreen) return;
    int width = event.window.data1;
    int height = event.window.data2;
    snapToContentAspect(width, height);
    // Nothing is set when the reported size is already in shape, so the size change that
    // SDL_SetWindowSize itself causes stops here once its size needs no snap.
    if (width != event.window.data1 || height != event.window.data2)
        SDL_SetWindowSize(m_window.window(), width, height);
}

} // namespace platform
