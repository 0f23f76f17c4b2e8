// The engine's frame step: time step clamping, the game walk, input
// processing and retirement, and when games are deleted.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/FakeClock.h"
#include "support/RecordingScriptCaller.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/GameRenderer.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/MouseEvent.h"
#include "engine/input/ScrollWheelEvent.h"
#include "engine/input/TouchEvent.h"

namespace {

using engine::Engine;
using engine::Game;
using namespace engine::input;

// What the games of one test did, kept by the fixture so that it outlives
// the games (the fixture's teardown deletes the ones still on the stack).
struct Recorder {
    // log holds "name:hook" entries in call order; deleted holds the names of games whose
    // destructor has run.
    std::vector<std::string> log;
    std::set<std::string> deleted;
};

// A game that records what the engine does to it.
class TestGame : public Game {
public:
    // m_rec is checked before every use, so a game may be built with a null recorder and then
    // records nothing.
    TestGame(std::string name, Recorder* recorder) : m_name(std::move(name)), m_rec(recorder) {}
    // The name goes into the fixture's Recorder, so a test can still ask whether a game was
    // deleted after its memory is gone.
    ~TestGame() override {
        if (m_rec)
            m_rec->deleted.insert(m_name);
    }

    void initialize() override {
        record("initialize");
        // Each override records first and then calls the base, so the base behaviour and script
        // hooks still run while the log shows the order of stages.
        Game::initialize();
    }
    void created() override {
        record("created");
        Game::created();
    }
    void destroy() override {
        record("destroy");
        Game::destroy();
    }
    void tick(float dt) override {
        record("tick");
        ticks.push_back(dt);
        if (onTick)
            onTick(dt);
        // The onTick hook runs before Game::tick, so a test can destroy or pop the game mid-tick
        // and the base tick still follows.
        Game::tick(dt);
    }
    void onInputEvents(InputEventSet& events, float dt) override {
        record("input");
        for (InputEvent* e : events)
            seen.push_back(describe(e));
        if (onInput)
            onInput(events);
        Game::onInputEvents(events, dt);
    }

    // Tries each event class through kindCast and appends the numeric type; in the tests below
    // TouchStart gives touch0, Touching touch1, TouchEnd touch2, KeyDown key0 and KeyUp key1.
    static std::string describe(const InputEvent* e) {
        if (auto* t = engine::kindCast<TouchEvent>(e))
            return "touch" + std::to_string(static_cast<int>(t->type));
        if (auto* k = engine::kindCast<KeyEvent>(e))
            return "key" + std::to_string(static_cast<int>(k->type));
        if (auto* m = engine::kindCast<MouseEvent>(e))
            return "mouse" + std::to_string(static_cast<int>(m->type));
        if (engine::kindCast<ScrollWheelEvent>(e))
            return "wheel";
        return "event";
    }

    std::vector<float> ticks;
    std::vector<std::string> seen;
    std::function<void(float)> onTick;
    std::function<void(InputEventSet&)> onInput;

private:
    void record(const std::string& what) {
        if (m_rec)
            m_rec->log.push_back(m_name + ":" + what);
    }
    std::string m_name;
    Recorder* m_rec;
};

class RecordingRenderer : public engine::GameRenderer {
public:
    // Stores the game passed to each render call, so tests see which game, if any, was drawn in
    // each frame.
    void render(Game& game) override { rendered.push_back(&game); }
    std::vector<Game*> rendered;
};

// An engine whose own input hook can be watched and scripted.
class TestEngine : public Engine {
public:
    // Counts calls and lets the test decide whether the engine handled the events; a true result
    // is what makes eaten marks hide events from the game.
    bool handleInputEvents(InputEventSet& events, float dt) override {
        ++hookCalls;
        return onInput ? onInput(events, dt) : false;
    }
    int hookCalls = 0;
    std::function<bool(InputEventSet&, float)> onInput;
};

class EngineTest : public testing::Test {
protected:
    // Each test starts with an engine that has a renderer and has run initialize and then created;
    // the first frame's step is measured from initialize, as one test below shows.
    void SetUp() override {
        engine.setRenderer(&renderer);
        engine.initialize();
        engine.created();
    }
    // destroy deletes any games and events still held. rec outlives it because members are
    // destroyed only after TearDown returns.
    void TearDown() override { engine.destroy(); }

    // Advances the clock by `seconds` and runs one frame.
    void frame(double seconds = 1.0 / 60.0) {
        // Advancing the fake clock by exactly `seconds` sets the raw step that runFrame measures.
        clock.advanceSeconds(seconds);
        engine.runFrame();
    }

    TestGame* makeGame(const std::string& name) { return new TestGame(name, &rec); }
    bool deleted(const std::string& name) const { return rec.deleted.count(name) != 0; }

    // clock is declared before engine, so it is built first and destroyed last.
    test::FakeClock clock;
    Recorder rec;
    // A reference to rec.log, so tests can read and clear the log directly.
    std::vector<std::string>& log = rec.log;
    RecordingRenderer renderer;
    TestEngine engine;
};

TEST_F(EngineTest, InitializeSetsTheCapAndTheClock) {
    // The default cap is the float nearest 1/60 s.
    EXPECT_EQ(engine.delta_time_cap, 0.016666668f);
    EXPECT_EQ(engine.getNumGames(), 0);
    EXPECT_EQ(engine.getCurrentGame(), nullptr);
    frame(); // no game: nothing drawn, nothing breaks
    EXPECT_TRUE(renderer.rendered.empty());
}

TEST_F(EngineTest, TimeStepIsClampedToTheCap) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    struct Case {
        float cap;
        double elapsed;
        float expected;
    };
    // A 5 s stop with a 1/60 cap yields the cap, 0.3 s with a cap of 0.1 yields 0.1, and a zero,
    // negative or NaN cap yields a step of 0 rather than the elapsed time.
    const Case cases[] = {
        {0.016666668f, 5.0, 0.016666668f}, // a long stop gets exactly the cap
        {0.016666668f, 0.010, 0.010f},
        {0.1f, 0.050, 0.050f},
        {0.1f, 0.300, 0.1f},
        {0.0f, 0.020, 0.0f},
        {-1.0f, 0.020, 0.0f},
        {std::numeric_limits<float>::quiet_NaN(), 5.0, 0.0f},
    };
    for (const Case& c : cases) {
        engine.delta_time_cap = c.cap;
        game->ticks.clear();
        frame(c.elapsed);
        // Exactly one tick per frame, whatever the elapsed time: a long frame is not split into
        // several steps.
        ASSERT_EQ(game->ticks.size(), 1u);
        EXPECT_FLOAT_EQ(game->ticks[0], c.expected) << "cap " << c.cap << " elapsed " << c.elapsed;
    }
}

TEST_F(EngineTest, FirstFrameUsesTheTimeSinceInitialize) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    clock.advanceSeconds(0.004);
    engine.runFrame();
    ASSERT_EQ(game->ticks.size(), 1u);
    EXPECT_FLOAT_EQ(game->ticks[0], 0.004f);
}

// After three days up, a float clock reading could no longer tell 16 ms steps
// apart; the steps must stay exact.
TEST_F(EngineTest, StepsStayExactAfterDaysOfUptime) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    // The first runFrame absorbs the 80-hour jump, capped; ticks are cleared so only the later 16
    // ms steps are checked.
    clock.advanceSeconds(80.0 * 3600.0);
    engine.runFrame();
    game->ticks.clear();
    for (int i = 0; i < 10; ++i)
        frame(0.016);
    ASSERT_EQ(game->ticks.size(), 10u);
    for (float dt : game->ticks)
        EXPECT_FLOAT_EQ(dt, 0.016f);
}

TEST_F(EngineTest, GameTimeIsScaledByItsFactor) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    game->delta_time_factor = 0.5f;
    // 0.010 s is under the cap, so the game sees 0.010 × 0.5 = 0.005.
    frame(0.010);
    ASSERT_EQ(game->ticks.size(), 1u);
    EXPECT_FLOAT_EQ(game->ticks[0], 0.005f);
}

TEST_F(EngineTest, PushRunsInitializeThenCreatedAndAdopts) {
    auto* game = makeGame("a");
    // pushGame returns the game on success and null when refused, as it does for nullptr below.
    EXPECT_EQ(engine.pushGame(game), game);
    EXPECT_EQ(game->getEngine(), &engine);
    EXPECT_EQ(log, (std::vector<std::string>{"a:initialize", "a:created"}));
    EXPECT_EQ(engine.pushGame(nullptr), nullptr);
}

TEST_F(EngineTest, PushOfAGameAlreadyOnTheStackIsRefused) {
    auto* a = makeGame("a");
    auto* b = makeGame("b");
    engine.pushGame(a);
    engine.pushGame(b);
    log.clear();
    // Refused pushes return null and run no hooks, so the log stays empty.
    EXPECT_EQ(engine.pushGame(a), nullptr);
    EXPECT_EQ(engine.pushGame(b), nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.getNumGames(), 2);
    // A popped game waiting for deletion cannot come back either.
    engine.popGame();
    // The popped b is still alive until the frame ends, and pushing it again is refused too.
    EXPECT_EQ(engine.pushGame(b), nullptr);
    EXPECT_EQ(engine.getNumGames(), 1);
}

TEST_F(EngineTest, OnlyTheTopLiveGameIsTickedRenderedAndGivenInput) {
    auto* lower = makeGame("lower");
    auto* top = makeGame("top");
    engine.pushGame(lower);
    engine.pushGame(top);
    engine.addInputEvent(new KeyEvent);
    log.clear();
    frame();
    // Within a frame the input stage comes before the tick, and only the top game gets either one;
    // lower gets nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"top:input", "top:tick"}));
    EXPECT_EQ(renderer.rendered, (std::vector<Game*>{top}));
}

TEST_F(EngineTest, GameDestroyedInItsOwnTickHandsTheFrameToTheGameBelow) {
    auto* lower = makeGame("lower");
    auto* top = makeGame("top");
    engine.pushGame(lower);
    engine.pushGame(top);
    // Destroying the game inside its own tick passes the rest of the frame to lower, which is
    // ticked and rendered in the same frame.
    top->onTick = [&](float) { top->destroy(); };
    log.clear();
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"top:tick", "top:destroy", "lower:tick"}));
    EXPECT_EQ(renderer.rendered, (std::vector<Game*>{lower}));
    EXPECT_TRUE(deleted("top"));
    EXPECT_EQ(engine.getNumGames(), 1);
    EXPECT_EQ(engine.getCurrentGame(), lower);
}

TEST_F(EngineTest, GameDestroyedBetweenFramesStillGetsTheInputButNotTheFrame) {
    auto* lower = makeGame("lower");
    auto* top = makeGame("top");
    engine.pushGame(lower);
    engine.pushGame(top);
    top->destroy();
    // destroy marks the game at once, but the stack keeps it until the end of the frame removes
    // and deletes it.
    EXPECT_EQ(engine.getNumGames(), 2); // counted until the end of the frame
    engine.addInputEvent(new KeyEvent);
    log.clear();
    frame();
    // The destroyed top game still gets the input stage, while the tick and the render go to
    // lower.
    EXPECT_EQ(log, (std::vector<std::string>{"top:input", "lower:tick"}));
    EXPECT_EQ(renderer.rendered, (std::vector<Game*>{lower}));
    EXPECT_TRUE(deleted("top"));
    EXPECT_EQ(engine.getNumGames(), 1);
}

TEST_F(EngineTest, PopTakesTheGameOffAtOnceAndDeletesItAtTheEndOfTheFrame) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    engine.popGame();
    EXPECT_EQ(engine.getNumGames(), 0);
    // Popping unlinks the engine and runs destroy at once, unlike destroy between frames, which
    // leaves the game counted.
    EXPECT_EQ(game->getEngine(), nullptr);
    EXPECT_EQ(log.back(), "g:destroy");
    EXPECT_TRUE(game->isDestroyed());
    EXPECT_FALSE(deleted("g")); // popped between frames: deleted at the end of the next one
    frame();
    EXPECT_TRUE(deleted("g"));
    // Popping an empty stack does nothing.
    engine.popGame(); // empty stack: nothing happens
}

// A script that pops the game whose tick is running: the game stays
// readable until the frame ends, and the game below takes the frame.
TEST_F(EngineTest, PoppingTheRunningGameFromItsTickIsSafe) {
    auto* lower = makeGame("lower");
    auto* top = makeGame("top");
    engine.pushGame(lower);
    engine.pushGame(top);
    top->onTick = [&](float) {
        engine.popGame();
        // The game must still exist while its own tick pops it, because the rest of its tick runs
        // on it.
        EXPECT_FALSE(deleted("top"));
    };
    frame();
    EXPECT_TRUE(deleted("top"));
    EXPECT_EQ(renderer.rendered, (std::vector<Game*>{lower}));
    EXPECT_EQ(lower->ticks.size(), 1u);
}

// Popping every game and pushing a new one from a tick: the new game waits
// for the next frame, nothing reads past the stack.
TEST_F(EngineTest, ReplacingTheWholeStackDuringTheWalkIsSafe) {
    auto* a = makeGame("a");
    auto* b = makeGame("b");
    auto* c = makeGame("c");
    engine.pushGame(a);
    engine.pushGame(b);
    engine.pushGame(c);
    auto* replacement = makeGame("new");
    c->onTick = [&](float) {
        engine.popGame();
        engine.popGame();
        engine.popGame();
        engine.pushGame(replacement);
    };
    frame();
    // Every game present when the walk began is gone, so nothing is rendered; the replacement
    // pushed mid-frame waits for the next frame.
    EXPECT_TRUE(renderer.rendered.empty());
    EXPECT_TRUE(replacement->ticks.empty());
    EXPECT_EQ(engine.getNumGames(), 1);
    frame();
    EXPECT_EQ(replacement->ticks.size(), 1u);
    EXPECT_EQ(renderer.rendered, (std::vector<Game*>{replacement}));
}

TEST_F(EngineTest, PopFromTheInputStageIsSafe) {
    auto* lower = makeGame("lower");
    auto* top = makeGame("top");
    engine.pushGame(lower);
    engine.pushGame(top);
    // Popping during the input stage skips the tick of the popped game, and lower is rendered.
    top->onInput = [&](InputEventSet&) { engine.popGame(); };
    engine.addInputEvent(new KeyEvent);
    frame();
    EXPECT_EQ(engine.getNumGames(), 1);
    EXPECT_EQ(renderer.rendered, (std::vector<Game*>{lower}));
}

TEST_F(EngineTest, EmptyQueueRunsNoInputStage) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    frame();
    // With no queued events the engine hook is not called at all.
    EXPECT_EQ(engine.hookCalls, 0);
    EXPECT_TRUE(game->seen.empty());
}

TEST_F(EngineTest, EventsEatenByTheEngineHookAreHiddenForOneFrameOnly) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    auto* key = new KeyEvent;
    engine.addInputEvent(key);
    engine.onInput = [](InputEventSet& events, float) {
        for (InputEvent* e : events)
            e->eaten = true;
        // True plus eaten marks hides every event from the game. Retirement then clears eaten, so
        // the held key reaches the game as key0 in the next frame.
        return true;
    };
    frame();
    EXPECT_TRUE(game->seen.empty());
    EXPECT_FALSE(key->eaten); // un-eaten by the retirement
    engine.onInput = nullptr;
    frame();
    EXPECT_EQ(game->seen, (std::vector<std::string>{"key0"}));
}

// An engine hook that marks events eaten but reports false hides nothing.
TEST_F(EngineTest, EatenMarksCountOnlyWhenTheHookReportsHandling) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    engine.addInputEvent(new KeyEvent);
    engine.onInput = [](InputEventSet& events, float) {
        for (InputEvent* e : events)
            e->eaten = true;
        return false;
    };
    frame();
    // The hook returns false, so its eaten marks are ignored and the game still sees the key.
    EXPECT_EQ(game->seen, (std::vector<std::string>{"key0"}));
}

TEST_F(EngineTest, RetirementFollowsEachEventsLifetime) {
    auto* game = makeGame("g");
    engine.pushGame(game);

    auto* start = new TouchEvent;
    start->type = TouchEvent::TouchStart;
    auto* end = new TouchEvent;
    end->type = TouchEvent::TouchEnd;
    auto* cancelled = new TouchEvent;
    cancelled->type = TouchEvent::TouchCancelled;
    auto* keyDown = new KeyEvent;
    auto* keyUp = new KeyEvent;
    keyUp->type = KeyEvent::KeyUp;
    auto* wheel = new ScrollWheelEvent;
    auto* mouseUp = new MouseEvent;
    mouseUp->type = MouseEvent::MouseUp;
    auto* mouseDown = new MouseEvent;
    mouseDown->location = Vector2<float>(0.25f, -0.125f);
    // Released, ended, cancelled, wheel and mouse-up events last for one frame and are removed
    // afterwards; the touch start, key down and mouse down stay queued.
    for (InputEvent* e : std::initializer_list<InputEvent*>{start, end, cancelled, keyDown, keyUp,
                                                            wheel, mouseUp, mouseDown})
        engine.addInputEvent(e);
    // Only ids are kept for the queries below, since the engine deletes retired events.
    const int32_t startId = start->getId(), keyDownId = keyDown->getId(),
                  mouseDownId = mouseDown->getId();

    frame();
    EXPECT_EQ(game->seen, (std::vector<std::string>{"touch0", "touch2", "touch3", "key0", "key1",
                                                    "wheel", "mouse2", "mouse0"}));
    // Left: the touch (now touching), the held key and the held button.
    EXPECT_EQ(engine.getInputEvents().size(), 3u);
    EXPECT_TRUE(engine.hasInputEvent(startId));
    EXPECT_TRUE(engine.hasInputEvent(keyDownId));
    EXPECT_TRUE(engine.hasInputEvent(mouseDownId));
    // A TouchStart becomes Touching after its first frame, so in the next frame it reports touch1.
    EXPECT_EQ(start->type, TouchEvent::Touching);
    // Retirement copies location into last_location, so the next frame can measure movement.
    EXPECT_EQ(mouseDown->last_location, mouseDown->location);

    // A touching event remembers where it was before the next move.
    start->location = Vector2<float>(0.1f, 0.2f);
    game->seen.clear();
    frame();
    EXPECT_EQ(game->seen, (std::vector<std::string>{"touch1", "key0", "mouse0"}));
    EXPECT_EQ(start->last_location, Vector2<float>(0.1f, 0.2f));

    // Released: seen once more as released, then gone.
    start->type = TouchEvent::TouchEnd;
    keyDown->type = KeyEvent::KeyUp;
    mouseDown->type = MouseEvent::MouseUp;
    game->seen.clear();
    frame();
    // Released events are seen once more as released and then deleted, so their ids are no longer
    // found.
    EXPECT_EQ(game->seen, (std::vector<std::string>{"touch2", "key1", "mouse2"}));
    EXPECT_TRUE(engine.getInputEvents().empty());
    EXPECT_FALSE(engine.hasInputEvent(startId));
    EXPECT_EQ(engine.findInputEvent(keyDownId), nullptr);
}

TEST_F(EngineTest, EventsAgeOncePerFrameByTheirOwnRules) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    auto* key = new KeyEvent;
    auto* touch = new TouchEvent;
    touch->type = TouchEvent::TouchStart;
    engine.addInputEvent(key);
    engine.addInputEvent(touch);
    // Frames of at least the cap: each step is exactly 1/60 s.
    frame(0.02); // the key ages; the touch is new and does not
    frame(0.02);
    frame(0.02);
    // The key ages in every frame, the first included: 3 × 1/60 = 0.05. The touch skips its first
    // frame: 2 × 1/60.
    EXPECT_FLOAT_EQ(key->duration, 0.05f);
    EXPECT_FLOAT_EQ(touch->duration, 2 * 0.016666668f);
    key->type = KeyEvent::KeyUp;
    touch->type = TouchEvent::TouchEnd;
    const float keyAge = key->duration, touchAge = touch->duration;
    // During the input stage the durations still equal the values read before the frame, so aging
    // happens after the game has seen the events.
    game->onInput = [&](InputEventSet&) {
        EXPECT_EQ(key->duration, keyAge);
        EXPECT_EQ(touch->duration, touchAge);
    };
    frame();
}

// The queue and every copy of it are in arrival order, whatever the addresses.
TEST_F(EngineTest, QueueIsOrderedByArrival) {
    auto* game = makeGame("g");
    engine.pushGame(game);
    std::vector<KeyEvent*> keys;
    for (int i = 0; i < 5; ++i) {
        keys.push_back(new KeyEvent);
        keys.back()->keycode = i;
    }
    for (int i = 4; i >= 0; --i) // queued in reverse, and twice
        engine.addInputEvent(keys[static_cast<size_t>(i)]);
    // keys[2] is added a second time; the queue keeps only one copy, leaving five events.
    engine.addInputEvent(keys[2]);
    std::vector<int> order;
    game->onInput = [&](InputEventSet& events) {
        for (InputEvent* e : events)
            order.push_back(static_cast<KeyEvent*>(e)->keycode);
    };
    frame();
    // The game sees keycodes 0 to 4, which is the order the events were created, not the reverse
    // order in which they were added.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(engine.getInputEvents().size(), 5u);
}

TEST_F(EngineTest, IdsOfDeletedEventsAreNeverFoundAgain) {
    auto* first = new KeyEvent;
    // A KeyUp event is retired after a single frame, so its id is gone after the frame below.
    first->type = KeyEvent::KeyUp;
    const int32_t id = first->getId();
    engine.addInputEvent(first);
    engine.pushGame(makeGame("g"));
    frame();
    EXPECT_FALSE(engine.hasInputEvent(id));
    // A new event may reuse the memory, never the id.
    auto* second = new KeyEvent;
    engine.addInputEvent(second);
    EXPECT_FALSE(engine.hasInputEvent(id));
    EXPECT_TRUE(engine.hasInputEvent(second->getId()));
    // Ids keep rising with each new event, so a stale id cannot match an event that reuses freed
    // memory.
    EXPECT_GT(second->getId(), id);
}

TEST_F(EngineTest, ClearInputEventsDeletesTheQueue) {
    engine.addInputEvent(new KeyEvent);
    engine.addInputEvent(new TouchEvent);
    // Clearing deletes the queued events, which the engine owns.
    engine.clearInputEvents();
    EXPECT_TRUE(engine.getInputEvents().empty());
}

TEST_F(EngineTest, DestroyDeletesEveryGameAndEvent) {
    engine.pushGame(makeGame("a"));
    engine.pushGame(makeGame("b"));
    engine.addInputEvent(new KeyEvent);
    log.clear();
    engine.destroy();
    // destroy runs each game's destroy hook, bottom game first, and then deletes the games.
    EXPECT_EQ(log, (std::vector<std::string>{"a:destroy", "b:destroy"}));
    EXPECT_TRUE(deleted("a") && deleted("b"));
    EXPECT_EQ(engine.getNumGames(), 0);
    EXPECT_TRUE(engine.getInputEvents().empty());
}

// The engine and its games call their script hooks through the installed
// caller, as methods with the object as the next argument.
TEST(EngineHooks, EngineAndGameHooksReachTheScriptCaller) {
    // The fake clock exists before initialize, so the engine times its frames from it; 0.010 s is
    // under the cap and reaches the hooks unclamped as 0.01.
    test::FakeClock clock;
    test::RecordingScriptCaller caller;
    Engine engine;
    engine.lua = caller.makeTable("engineTable");
    engine.initialize();
    engine.created();
    auto* game = new Game;
    game->lua = caller.makeTable("gameTable");
    engine.pushGame(game);
    engine.addInputEvent(new KeyEvent);
    clock.advanceSeconds(0.010);
    engine.runFrame();
    engine.popGame();
    // Each entry names the table, the member and the arguments: the game's input hook gets one
    // event and the step before tick runs, and popGame adds the destroy call.
    EXPECT_EQ(caller.calls, (std::vector<std::string>{
                                "engineTable:initialize(object)",
                                "engineTable:created(object)",
                                "gameTable:initialize(object)",
                                "gameTable:created(object)",
                                "gameTable:onInputEvents(object,events[1],0.01)",
                                "gameTable:tick(object,0.01)",
                                "gameTable:destroy(object)",
                            }));
    // objects[i] is the object passed with call i: index 0 is the engine's initialize and index 2
    // the game's.
    EXPECT_EQ(caller.objects[0], &engine);
    EXPECT_EQ(caller.objects[2], game);
    engine.destroy();
}

// A destroy hook that destroys its own game again does not recurse.
TEST(EngineHooks, GameDestroyFromItsOwnHookDoesNotRecurse) {
    test::RecordingScriptCaller caller;
    Game game;
    game.lua = caller.makeTable("t");
    caller.onCall = [&](const std::string& name) {
        if (name == "destroy")
            game.destroy();
    };
    // The nested destroy inside the hook runs no hook again, so only one call is recorded.
    game.destroy();
    EXPECT_EQ(caller.calls, (std::vector<std::string>{"t:destroy(object)"}));
    EXPECT_TRUE(game.isDestroyed());
    caller.onCall = nullptr;
    // The destroyed state does not block a later, separate destroy call from running the hook.
    game.destroy(); // a separate call runs the hook again
    EXPECT_EQ(caller.calls.size(), 2u);
}

} // namespace
