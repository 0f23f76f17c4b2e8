#pragma once
// The main window: one SDL window with its GL context (GLWindow) whose
// content keeps the game's shape, three quarters as wide as it is high:
// after the user resizes it, its width is snapped to follow the height.
// It can be centred, framed, and switched to fullscreen display on the
// whole screen (the desktop's fullscreen mode of the window itself; the
// view then draws into a rectangle of it) and back.
//
// Frames here are in the desktop's screen coordinates as SDL gives them
// (origin at the top left of the screen), the window's frame including
// its title bar and borders where the window manager reports them.
// Main thread only.

#include <SDL_events.h>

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
    // The bounds of the screen the window is on, and of the first screen.
    Rect screenFrame() const;
    Rect mainScreenFrame() const;

    // Desktop fullscreen on and off; false when the window system refused
    // (the window stays as it was).
    bool setFullscreen(bool on);
    bool isFullscreen() const { return m_fullscreen; }

    // Keeps the shape after a resize by the user (not in fullscreen).
    void handleEvent(const SDL_Event& event);

private:
    GLWindow m_window;
    bool m_fullscreen = false;
    std::string m_windowedTitle;
};

} // namespace platform
