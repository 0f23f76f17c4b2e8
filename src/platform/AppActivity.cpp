/*
 * Turns SDL window and quit events into listener calls, and keeps the active, minimised and
 * pending-loss state between calls. handleEvent only starts a focus loss and gives it a deadline.
 * poll, called later with the current time, reports the loss once that deadline has passed.
 * pendingDeadline tells the loop how long it may wait before it polls.
 */
#include "platform/AppActivity.h"

#include <algorithm>
#include <limits>

namespace platform {

void AppActivity::addListener(ActivityListener* listener) {
    // Null and duplicate registrations are ignored, so each listener is told once per change.
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void AppActivity::removeListener(ActivityListener* listener) {
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener),
                      m_listeners.end());
}

template <class F>
void AppActivity::tell(F method) {
    // A listener may remove listeners while it is told: walk a copy and
    // skip the ones gone meanwhile.
    const std::vector<ActivityListener*> listeners = m_listeners;
    for (ActivityListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            (listener->*method)();
}

void AppActivity::handleEvent(const SDL_Event& event, double now) {
    if (event.type == SDL_QUIT) {
        tell(&ActivityListener::windowWillClose);
        return;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    // With a window ID set, events of other windows are dropped; the quit event above is not a
    // window event, so it counts for any window.
    if (m_windowID != 0 && event.window.windowID != m_windowID) return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // A second loss while one is pending keeps the first deadline, so repeated losses cannot
        // push the report back.
        if (m_active && !m_lossPending) {
            m_lossPending = true;
            m_lossDeadline = now + kFocusDebounce;
        }
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // For example, a loss at 1.0 sets a deadline of 1.3; a gain at 1.2 cancels it and no
        // listener hears anything.
        if (m_lossPending) {
            m_lossPending = false; // a passing loss: nothing changed
        } else if (!m_active) {
            m_active = true;
            tell(&ActivityListener::applicationDidBecomeActive);
        }
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (!m_minimized) {
            m_minimized = true;
            tell(&ActivityListener::windowWillMiniaturize);
        }
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (m_minimized) {
            m_minimized = false;
            tell(&ActivityListener::windowDidDeminiaturize);
        }
        break;
    case SDL_WINDOWEVENT_CLOSE:
        tell(&ActivityListener::windowWillClose);
        break;
    default:
        break;
    }
}

void AppActivity::poll(double now) {
    // The test is written as !(now >= deadline), so a NaN `now` reports nothing.
    if (!m_lossPending || !(now >= m_lossDeadline)) return;
    m_lossPending = false;
    m_active = false;
    tell(&ActivityListener::applicationWillResignActive);
}

double AppActivity::pendingDeadline() const {
    return m_lossPending ? m_lossDeadline : std::numeric_limits<double>::infinity();
}

} // namespace platform
