#pragma once
// The main window: one SDL window with its GL context (GLWindow) whose
// content keeps the game's shape, three quarters as wide as it is high:
// after the user resizes it, its width is snapped to follow the height.
// It can be centred, framed, and switched to fullscreen display on the
// whole screen and back: fullscreen, the window loses its borders and
// covers the screen's frame (the view then draws into a rectangle of it);
// back, it gets its borders, place and size again. This works with and
// without a window manager (desktop managers take a borderless window of
// the screen's size for a fullscreen one).
//
// Frames here are in the desktop's screen coordinates as SDL gives them
// (origin at the top left of the screen), the window's frame including
// its title bar and borders where the window manager reports them.
// Main thread only.

#include <SDL_events.h>
#include <SDL_rect.h>

#include <string>

#include "platform/DisplayGeometry.h"
#include "platform/GLWindow.h"

namespace platform {

class GameWindow {
public:
    // The content size is snapped to the game's shape.
    explicit GameWindow(GLWindow::Options options);

    GLWindow& glWindow() { return m_window; }
    bool ok() const { return m_window.ok(); }
    const std::string& error() const { return m_window.error(); }

    void show();
    void center();
    void setTitle(const std::string& title);
    std::string title() const;

    // The frame including borders; setFrame places and sizes it so (the
    // content then gets the rest, snapped to the game's shape).
    Rect frame() const;
    void setFrame(const Rect& frame);
    // The bounds of the screen the window is on.
    Rect screenFrame() const;

    // Fullscreen on and off; false when the screen's frame is unknown (the
    // window stays as it was).
    bool setFullscreen(bool on);
    bool isFullscreen() const { return m_fullscreen; }

    // Keeps the shape after a resize by the user (not in fullscreen).
    void handleEvent(const SDL_Event& event);

private:
    GLWindow m_window;
    bool m_fullscreen = false;
    std::string m_windowedTitle;
    SDL_Rect m_windowed{0, 0, 0, 0}; // the windowed place and size

};

} // namespace platform
