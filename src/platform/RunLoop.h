#pragma once
// The application's main loop on its one thread, standing in for the run
// loop of the desktop: each turn waits for SDL events (never past the next
// due timer), hands every pending event to the event handlers, fires the
// timers that are due, then runs the observers (where views draw what was
// marked for redrawing). No SDL timers: they would run on another thread.
//
// Time is read from the loop's clock, in seconds: the monotonic clock
// unless a test supplies its own. Timers (RunLoopTimer) add and remove
// themselves. SDL's video subsystem must be up before a turn waits for events.

#include <SDL_events.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class RunLoopTimer;

class RunLoop {
public:
    using Clock = std::function<double()>;
    using EventHandler = std::function<void(const SDL_Event& event)>;
    using Observer = std::function<void()>;

    // Seconds of CLOCK_MONOTONIC.
    static double monotonicSeconds();

    // An empty clock means the monotonic clock.
    explicit RunLoop(Clock clock = Clock());
    // Timers still scheduled become invalid (they no longer refer to the loop).
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    double now() const { return m_clock(); }

    // Handlers receive every event in the order they were added; observers
    // run at the end of every turn in the same order. The returned id
    // removes them; removing an unknown id does nothing. A handler or
    // observer may add or remove others while it runs.
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);
    int addObserver(Observer observer);
    void removeObserver(int id);

    // One turn: waits up to `maxWait` seconds for an event (less when a timer
    // is due sooner; NaN and negative values do not wait), dispatches every
    // pending event, fires the due timers (each at most once), runs the observers.
    void runOnce(double maxWait = 0.1);
    // Turns until quit is requested.
    void run();
    // Dispatches every pending event without waiting.
    void pumpEvents();

    // Ends run() after the current turn. An SDL_QUIT event requests it too.
    void requestQuit() { m_quit = true; }
    bool quitRequested() const { return m_quit; }

    // The earliest fire date of the scheduled timers, or +infinity.
    double nextTimerDate() const;

private:
    friend class RunLoopTimer;
    void add(RunLoopTimer* timer);
    void remove(RunLoopTimer* timer);
    bool isScheduled(const RunLoopTimer* timer, uint64_t serial) const;
    void dispatch(const SDL_Event& event);
    void fireDueTimers();
    void runObservers();

    Clock m_clock;
    std::vector<std::pair<int, EventHandler>> m_handlers;
    std::vector<std::pair<int, Observer>> m_observers;
    std::vector<RunLoopTimer*> m_timers; // not owned
    int m_nextId = 1;
    bool m_quit = false;
};

} // namespace platform
