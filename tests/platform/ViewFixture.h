#pragma once
// A game view on SDL's offscreen driver with an engine, driven by hand: the
// run loop reads a clock the test moves (`now`), the engine's frame clock is
// a FakeClock, and SDL events are pushed into SDL's queue and then handed to
// the view through the loop's event pump. The window is 320 x 480.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/InputEvent.h"
#include "platform/GLWindow.h"
#include "platform/GameOpenGLView.h"
#include "platform/RunLoop.h"
#include "support/FakeClock.h"

namespace platform_test {

constexpr int kWidth = 320;
constexpr int kHeight = 480;
// The engine's time step per frame() (its delta_time_cap).
constexpr float kFrame = 1.0f / 60.0f;

inline platform::GLWindow::Options windowOptions() {
    platform::GLWindow::Options options;
    options.title = "view test";
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    return options;
}

class ViewTest : public testing::Test {
protected:
    ViewTest() : window(windowOptions()), loop([this] { return now; }) {
        flushEvents();
        view = std::make_unique<GameOpenGLView>(window, loop);
        engine.initialize();
        view->setEngine(&engine);
    }
    ~ViewTest() override {
        view.reset();
        engine.destroy(); // deletes the games pushed and the queued events
        flushEvents();
    }

    void SetUp() override { ASSERT_TRUE(window.ok()) << window.error(); }

    static void flushEvents() {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    uint32_t windowId() const { return window.windowID(); }

    // Pushes one event of this window.
    void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    void pushButton(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT, uint8_t clicks = 1) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowId();
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    void pushMotion(int x, int y, uint32_t state = SDL_BUTTON_LMASK) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowId();
        e.motion.state = state;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    void pushWheel(int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = windowId();
        e.wheel.y = dy;
        push(e);
    }
    void pushKey(bool down, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE,
                 bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = windowId();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        push(e);
    }
    void pushWindowEvent(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = windowId();
        e.window.event = what;
        push(e);
    }

    // Hands the pushed events to the view.
    void pump() { loop.pumpEvents(); }
    // Pumps, then one engine frame through the view. The clock moves by more
    // than the engine's cap of 1/60 s, so every step is exactly kFrame.
    void frame() {
        pump();
        clock.advanceSeconds(0.025);
        view->drawFrame();
    }

    // The queued events, in queue order.
    std::vector<engine::input::InputEvent*> queued() const {
        const auto& set = engine.getInputEvents();
        return std::vector<engine::input::InputEvent*>(set.begin(), set.end());
    }
    template <class E>
    E* only() const {
        const auto events = queued();
        if (events.size() != 1) return nullptr;
        return engine::kindCast<E>(events.front());
    }

    test::FakeClock clock;
    double now = 100.0;
    platform::GLWindow window;
    platform::RunLoop loop;
    engine::Engine engine;
    std::unique_ptr<GameOpenGLView> view;
};

} // namespace platform_test
