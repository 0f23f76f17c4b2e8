// The run loop and its timers: when timers fire (once, repeating, late,
// moved, stopped, destroyed from a callback), how events reach the
// handlers, and that observers run at the end of every turn. The loop reads
// a clock the test moves; turns never wait.

#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/RunLoopTimer.h"

namespace {

using platform::RunLoop;
using platform::RunLoopTimer;
using Log = std::vector<std::string>;

// Each test gets a fresh loop whose clock is the `now` field, and the SDL event queue is emptied
// both before and after the test, so events pushed by one test never reach the next.
class RunLoopTest : public testing::Test {
protected:
    // The tests push user and quit events through SDL's queue, so the events subsystem must be
    // started once before any fixture is built.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0); }
    RunLoopTest() { flush(); }
    ~RunLoopTest() override { flush(); }

    // Pumping first moves any pending system events into the queue, so the flush that follows
    // discards those as well as the ones already queued.
    static void flush() {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // One turn at clock time `at`.
    void turnAt(double at) {
        // The clock is moved before the turn, so every timer whose date is at or before `at`
        // counts as due in that turn.
        now = at;
        loop.runOnce(0.0);
    }
    // The callback captures the fixture, so it must not run after the fixture is gone; the timers
    // live in the test bodies and end first.
    std::function<void()> note(const std::string& text) {
        return [this, text] { log.push_back(text); };
    }
    // A failed ASSERT inside this void helper ends only the helper, not the calling test.
    static void pushUser(int code) {
        SDL_Event e{};
        e.type = SDL_USEREVENT;
        e.user.code = code;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }

    double now = 0.0;
    // Declared after `now`, so the clock lambda reads an initialized field from the start.
    RunLoop loop{[this] { return now; }};
    Log log;
};

TEST_F(RunLoopTest, TimersFireAtTheirDates) {
    RunLoopTimer once(loop, 1.0, false, note("once"));
    RunLoopTimer every(loop, 0.25, true, note("every"));
    once.schedule();
    every.schedule();
    // The earliest date among the scheduled timers is the repeating timer's first one, 0.25.
    EXPECT_EQ(loop.nextTimerDate(), 0.25);

    struct Step {
        double at;
        Log fired;
    };
    // At 1.0 the repeating timer is overdue from 0.75, so it is logged before "once", whose date
    // is 1.0. At 3.0, many of its dates have passed, yet it fires only once and is next due at
    // 3.25.
    const Step steps[] = {
        {0.125, {}},      {0.25, {"every"}},        {0.375, {}},
        {0.5, {"every"}}, {1.0, {"every", "once"}}, // late by one interval: fires once, no burst
        {1.125, {}},      {1.25, {"every"}},        {3.0, {"every"}},
        {3.125, {}},      {3.25, {"every"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        log.clear();
        turnAt(s.at);
        EXPECT_EQ(log, s.fired);
    }
    // A non-repeating timer is no longer valid once it has fired; a repeating one stays valid.
    EXPECT_FALSE(once.isValid());
    EXPECT_TRUE(every.isValid());
}

// All three timers are overdue at 2.0 and fire in date order (0, 0.25, 0.5), not in scheduling
// order. The zero-interval repeating timer fires only once in the turn instead of again and again.
TEST_F(RunLoopTest, EarlierDatesFireFirstAndEachTimerOncePerTurn) {
    RunLoopTimer late(loop, 0.5, true, note("late"));
    RunLoopTimer early(loop, 0.25, true, note("early"));
    RunLoopTimer zero(loop, 0.0, true, note("zero"));
    late.schedule();
    early.schedule();
    zero.schedule();
    turnAt(2.0);
    EXPECT_EQ(log, (Log{"zero", "early", "late"}));
}

TEST_F(RunLoopTest, RescheduledMovedAndInvalidatedTimers) {
    RunLoopTimer timer(loop, 1.0, false, note("fired"));
    timer.schedule();
    turnAt(0.75);
    // Scheduling while already scheduled restarts the count from the current clock, 0.75 + 1.0.
    timer.schedule(); // again from now: 1.75
    turnAt(1.5);
    EXPECT_TRUE(log.empty());
    timer.setFireDate(1.6);
    // A NaN date is ignored, so the timer keeps 1.6.
    timer.setFireDate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(timer.fireDate(), 1.6);
    turnAt(1.6);
    EXPECT_EQ(log, Log{"fired"});

    // Scheduled again from 1.6; the double invalidate must be harmless, and nothing fires even at
    // 10.0.
    timer.schedule();
    timer.invalidate();
    timer.invalidate();
    turnAt(10.0);
    EXPECT_EQ(log, Log{"fired"});
    timer.setFireDate(11.0); // only while valid
    EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, NegativeOrNaNIntervalCountsAsZero) {
    RunLoopTimer negative(loop, -5.0, false, note("negative"));
    RunLoopTimer nan(loop, std::numeric_limits<double>::quiet_NaN(), false, note("nan"));
    EXPECT_EQ(negative.interval(), 0.0);
    EXPECT_EQ(nan.interval(), 0.0);
    negative.schedule();
    nan.schedule();
    turnAt(0.0);
    // Both timers fall back to date 0.0, and with equal dates they fire in the order they were
    // scheduled.
    EXPECT_EQ(log, (Log{"negative", "nan"}));
}

// At 1.0 the three timers due at 0.25 run in scheduling order before the victim, which is due at
// 0.5. The stopper destroys the victim from inside the turn, and selfStopper invalidates self
// before self's turn comes, so only "stopper" is logged.
TEST_F(RunLoopTest, CallbacksMayStopOrDestroyTimersDueInTheSameTurn) {
    auto victim = std::make_unique<RunLoopTimer>(loop, 0.5, true, note("victim"));
    RunLoopTimer stopper(loop, 0.25, false, [&] {
        log.push_back("stopper");
        victim.reset();
    });
    RunLoopTimer self(loop, 0.25, true, [&] { log.push_back("self"); });
    RunLoopTimer* selfPointer = &self;
    RunLoopTimer selfStopper(loop, 0.25, true, [&] { selfPointer->invalidate(); });
    victim->schedule();
    stopper.schedule();
    selfStopper.schedule();
    self.schedule();
    turnAt(1.0);
    EXPECT_EQ(log, Log{"stopper"}) << "destroyed or stopped before their turn came";
    EXPECT_FALSE(self.isValid());
}

// The loop is destroyed while the timer is still scheduled. Afterwards the timer reports invalid,
// and schedule() cannot revive it.
TEST_F(RunLoopTest, TimerOutlivingItsLoopIsInvalid) {
    auto shortLoop = std::make_unique<RunLoop>([] { return 0.0; });
    RunLoopTimer timer(*shortLoop, 1.0, true, note("fired"));
    timer.schedule();
    shortLoop.reset();
    EXPECT_FALSE(timer.isValid());
    timer.schedule();
    EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, EventsReachHandlersInOrderThenObserversRun) {
    const int first = loop.addEventHandler(
        [&](const SDL_Event& e) { log.push_back("first " + std::to_string(e.user.code)); });
    // `second` is captured by reference, so the handler reads the id that addEventHandler returned
    // after the handler was added.
    int second = 0;
    second = loop.addEventHandler([&](const SDL_Event& e) {
        log.push_back("second " + std::to_string(e.user.code));
        loop.removeEventHandler(second); // removes itself while it runs
    });
    loop.addObserver(note("observer"));
    RunLoopTimer timer(loop, 0.0, false, note("timer"));
    timer.schedule();

    pushUser(1);
    pushUser(2);
    turnAt(0.0);
    // Each event visits the handlers in the order they were added. Event 1 reaches both, but
    // `second` removes itself, so event 2 reaches only `first`. Due timers run after the events,
    // and observers run last.
    EXPECT_EQ(log, (Log{"first 1", "second 1", "first 2", "timer", "observer"}));

    log.clear();
    loop.removeEventHandler(first);
    // An id that was never returned is ignored.
    loop.removeEventHandler(12345);
    pushUser(3);
    turnAt(0.0);
    // No handler is left and the one-shot timer has already fired, so only the observer runs.
    EXPECT_EQ(log, Log{"observer"});
}

TEST_F(RunLoopTest, QuitEventEndsTheRun) {
    int turns = 0;
    loop.addObserver([&] {
        if (++turns == 3) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    loop.run();
    EXPECT_TRUE(loop.quitRequested());
    // The quit event is pushed during turn 3's observers and is read in turn 4. The observers of
    // turn 4 still run before run() returns.
    EXPECT_EQ(turns, 4);
}

} // namespace
