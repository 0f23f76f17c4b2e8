#pragma once
// The application's activity, from its window's events: becoming inactive
// and active again (keyboard focus), the main window being minimised,
// restored and closed, and the request to quit (the window manager's close,
// SIGINT and SIGTERM, which SDL turns into a quit event) as a close.
//
// Focus loss is debounced: it counts only when focus has not come back
// within kFocusDebounce seconds, so that the shell's own switch between
// windowed and fullscreen display (which drops and regains focus) is no
// change of activity. A focus gain with a loss still pending cancels it and
// reports nothing. A restore reports only after a minimise.
//
// Listeners are told in the order they were added (the audio bridge first,
// then the shell). Main thread only; times are seconds of one clock.

#include <SDL_events.h>

#include <cstdint>
#include <vector>

namespace platform {

// What the application's parts hear of its activity; each does nothing
// unless overridden.
class ActivityListener {
public:
    virtual ~ActivityListener() = default;
    virtual void applicationWillResignActive() {}
    virtual void applicationDidBecomeActive() {}
    virtual void windowWillMiniaturize() {}
    virtual void windowDidDeminiaturize() {}
    virtual void windowWillClose() {}
};

class AppActivity {
public:
    static constexpr double kFocusDebounce = 0.3;

    // Events of the window `windowID` count (0: of any window).
    explicit AppActivity(uint32_t windowID = 0) : m_windowID(windowID) {}

    // `listener` is not owned and must outlive its membership.
    void addListener(ActivityListener* listener);
    void removeListener(ActivityListener* listener);

    // One event at time `now`.
    void handleEvent(const SDL_Event& event, double now);
    // Reports a focus loss that has lasted the debounce time by `now`.
    void poll(double now);
    // When a pending focus loss becomes due (+infinity when none).
    double pendingDeadline() const;

    bool isActive() const { return m_active; }
    bool isMinimized() const { return m_minimized; }

private:
    template <class F>
    void tell(F method);

    uint32_t m_windowID;
    std::vector<ActivityListener*> m_listeners;
    bool m_active = true;
    bool m_minimized = false;
    bool m_lossPending = false;
    double m_lossDeadline = 0.0;
};

} // namespace platform
