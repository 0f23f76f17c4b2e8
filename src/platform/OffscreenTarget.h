#pragma once
// A picture drawn away from the window: a framebuffer object with a colour
// and a depth renderbuffer. In fullscreen display the game view is a
// rectangle inside the window: the engine draws into this target at the
// view's size (its viewport and clears stay the full target, as in a
// window of that size), and the picture is then copied to the view's place
// in the window, whose remainder the backdrop paints black. Where the
// window's surface does not follow the window's size (GLWindow), a target
// of the window's size stands for the window itself.
//
// Needs the GL context current for every call; GL 3.0 framebuffer objects
// (or the ARB extension under those names), looked up through SDL. Main
// thread only.

namespace platform {

class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    // Draws from now on go into a `width` x `height` target (made or
    // resized as needed). False, with draws still going to the window, when
    // the sizes are not positive or the context has no framebuffer objects.
    bool begin(int width, int height);
    // Draws go to the window again: to `window`, the framebuffer that stands
    // for it (0: the window's own).
    void end(unsigned window = 0);
    // Copies the picture to the window's rectangle (x, y, width, height), in
    // pixels from the bottom left (after end), in `window` as for end.
    void copyTo(int x, int y, int width, int height, unsigned window = 0);
    // The target's framebuffer object; 0 until begin made it.
    unsigned framebuffer() const { return m_framebuffer; }
    // Releases the GL objects (the context must be current).
    void release();

    bool isAvailable();

private:
    unsigned m_framebuffer = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace platform
