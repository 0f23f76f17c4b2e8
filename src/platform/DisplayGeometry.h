#pragma once
// The shell's window and view arithmetic, kept apart from any window system
// so that it can be checked by table. Rectangles are in the desktop's
// convention: origin at the bottom left, sizes in window coordinates.

namespace platform {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// The game's shape: its width is three quarters of its height.
constexpr float kContentAspect = 0.75f;

// The view's frame on a fullscreen backdrop of `width` x `height`: as tall
// as the screen (h = the height truncated), w = trunc(0.75 * h), centred
// horizontally with x = width * 0.5 - w / 2 (integer division), so a
// 1440 x 900 screen gives (383, 0, 675, 900). Sizes that are not positive
// and finite give the empty rectangle.
Rect fullscreenViewFrame(float width, float height);

// The window frame that fits `window` on a screen `screenHeight` tall: the
// window itself when the screen is at least as tall (equal heights
// included), else (its origin, 0.75 * (H - 20), H - 20). The window is
// never enlarged. A screen height that is not finite, or too small to hold
// the 20-unit margin, leaves the window as it is.
Rect fitToScreenFrame(const Rect& window, float screenHeight);

// The content size closest to `width` x `height` that keeps the game's
// shape: the height is kept and the width follows (at least 1 x 1).
void snapToContentAspect(int& width, int& height);

} // namespace platform
