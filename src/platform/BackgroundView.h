#pragma once
// The black backdrop of fullscreen display: paints the whole window opaque
// black (the game view's picture is then put on top of it). Needs the GL
// context current, drawing to the window.

namespace platform {

class BackgroundView {
public:
    // Fills the window's framebuffer with opaque black.
    static void draw();
};

} // namespace platform
