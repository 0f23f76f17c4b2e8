// A game's own trees and lifecycle: what created builds, spawning, time
// scaling and paused trees, the input chain with its early exits, destroy
// and deletion, the purge, and the frame walk over two games.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/GameRenderer.h"
#include "engine/RootActor.h"
#include "engine/SpawnInfo.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/input/KeyEvent.h"
#include "engine/widgets/Window.h"
#include "support/FakeActorAssets.h"
#include "support/FakeClock.h"
#include "support/RecordingScriptCaller.h"

namespace {

using engine::ActorBase;
using engine::Game;
using engine::Window;
using engine::input::InputEvent;
using engine::input::InputEventSet;
using engine::input::KeyEvent;

// Every mesh name resolves to one shared static mesh, so that sprites get a
// mesh when created (the game must clear the window actor's).
class FakeAssets : public test::FakeActorAssets {
public:
    // Ignores the URI, so every load hands back the same shared mesh. A non-null mesh on any actor
    // can only have come from here.
    std::shared_ptr<engine::ActorMesh> loadMesh(const engine::URI&) override { return mesh; }

    std::shared_ptr<engine::ActorMesh> mesh = std::make_shared<engine::ActorMesh>();
};

// An actor that records the steps it is ticked with and its deletion.
class ProbeActor : public ActorBase {
public:
    // Both arguments have defaults. A probe made without a list records nothing when deleted, and
    // spawnProbe passes the fixture's list but no name, so those probes record an empty string.
    explicit ProbeActor(std::vector<std::string>* deleted = nullptr, std::string name = "")
        : m_deleted(deleted), m_name(std::move(name)) {}
    ~ProbeActor() override {
        releaseAnchor();
        // Entries are pushed in destructor order, which is the order the purge and delete tests
        // compare against.
        if (m_deleted) m_deleted->push_back(m_name);
    }
    // Records dt before passing it on, so the vector holds exactly the step the owner or game
    // handed down, for example kStep * 0.5 when delta_time_factor is 0.5.
    void tick(float dt) override {
        ticks.push_back(dt);
        ActorBase::tick(dt);
    }
    std::vector<float> ticks;

private:
    std::vector<std::string>* m_deleted;
    std::string m_name;
};

// A window that records its input stage and runs a scripted reaction
// instead of its own stages.
class ProbeWindow : public Window {
public:
    // Replaces Window's input stage entirely. It records the step and runs onInput, but it ignores
    // the walk and never hands the events to its own children.
    void visitInput(engine::WindowInputWalk&, InputEventSet& events, float dt) override {
        steps.push_back(dt);
        if (onInput) onInput(events);
    }
    // Unlike the input stage, ticking still goes through Window::tick after the step is recorded.
    void tick(float dt) override {
        ticks.push_back(dt);
        Window::tick(dt);
    }
    std::vector<float> steps;
    std::vector<float> ticks;
    // When this is empty, the input stage only records its step.
    std::function<void(InputEventSet&)> onInput;
};

// A game whose pause flags and native input hook the test sets.
class TestGame : public Game {
public:
    // Both pause flags come from plain fields, so a test can flip them between tickScaled calls.
    bool isScenePaused() const override { return scenePaused; }
    bool isWindowPaused() const override { return windowPaused; }
    // The hook always records the scaled step. With no onHook it returns false (nothing handled),
    // so events eaten here stay in the set for the script to see.
    bool handleInputEvents(InputEventSet& events, float dt) override {
        hookSteps.push_back(dt);
        return onHook ? onHook(events) : false;
    }
    bool scenePaused = false;
    bool windowPaused = false;
    std::vector<float> hookSteps;
    std::function<bool(InputEventSet&)> onHook;
};

// Samples the scene camera at render time. The purge later in the same frame therefore cannot
// change what is recorded.
class RecordingRenderer : public engine::GameRenderer {
public:
    void render(Game& game) override {
        rendered.push_back(&game);
        cameras.push_back(game.getSceneCamera());
    }
    std::vector<Game*> rendered;
    std::vector<engine::Camera*> cameras;
};

// One frame at 60 Hz. The script caller prints it as 0.01666667 and half of it as 0.008333334.
constexpr float kStep = 1.0f / 60.0f;

// A game set up as pushGame would (initialize, created) without an engine.
class GameTest : public testing::Test {
protected:
    // Follows pushGame's order: the script table is set before initialize and created so both
    // hooks reach it. The record is then cleared so each test sees only its own calls.
    GameTest() {
        game.lua = scripts.makeTable("g");
        game.initialize();
        game.created();
        scripts.calls.clear();
    }

    // The spawn must return the very pointer passed in. The probe records into the fixture's
    // deleted list under an empty name.
    ProbeActor* spawnProbe(ActorBase* owner) {
        auto* probe = new ProbeActor(&deleted);
        EXPECT_EQ(owner->spawn(probe), probe);
        return probe;
    }
    ProbeWindow* spawnProbeWindow() {
        auto* window = new ProbeWindow();
        // Goes under the game's window actor, not the scene.
        EXPECT_EQ(game.getWindow()->spawn(window), window);
        return window;
    }
    // Two key events in a set, as the engine's frame copy would hold them.
    InputEventSet events() { return InputEventSet{&first, &second}; }
    // The script calls whose text starts with `prefix`.
    int count(const std::string& prefix) const {
        // compare(0, n, prefix) == 0 is a prefix test. "g:tick" matches
        // "g:tick(object,0.01666667)" but not "p:tick(...)".
        int n = 0;
        for (const std::string& call : scripts.calls)
            n += call.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return n;
    }

    // Members are destroyed in reverse order, so game goes before deleted, assets and scripts.
    // Probe destructors run while the game is torn down can then still write to deleted.
    test::RecordingScriptCaller scripts;
    FakeAssets assets;
    std::vector<std::string> deleted;
    TestGame game;
    // These two keys are shared by every case in a test. Tests set first.eaten to act out a stage
    // eating one event, and must reset it themselves.
    KeyEvent first;
    KeyEvent second;
};

TEST(GameCreatedTest, RootHoldsSceneThenWindowBeforeTheScriptCreatedHookRuns) {
    test::RecordingScriptCaller scripts;
    FakeAssets assets;
    engine::Engine engine;
    auto* game = new Game();
    game->lua = scripts.makeTable("g");
    // Proves the created hook really ran, because the checks inside onCall would otherwise never
    // execute.
    bool checked = false;
    scripts.onCall = [&](const std::string& member) {
        if (member == "initialize") {
            // During initialize the engine is already attached but no root exists yet. Created
            // builds the trees.
            EXPECT_EQ(game->getRoot(), nullptr);
            EXPECT_EQ(game->getEngine(), &engine);
        }
        // Only the created hook gets the tree checks; every other member returns here.
        if (member != "created") return;
        checked = true;
        engine::RootActor* root = game->getRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getGame(), game);
        // Exactly two children: the scene at index 0, then the window at index 1.
        ASSERT_EQ(root->getNumOwned(), 2);
        EXPECT_EQ(root->getOwned(0), game->getScene());
        EXPECT_EQ(root->getOwned(1), game->getWindow());
        // The scene and window must be those exact classes, not subclasses.
        EXPECT_TRUE(engine::isExactly<ActorBase>(game->getScene()));
        EXPECT_TRUE(engine::isExactly<Window>(game->getWindow()));
        EXPECT_EQ(game->getWindow()->getMesh(), nullptr);
        EXPECT_EQ(game->getWindow()->getGame(), game);
    };
    // pushGame returns the game it was given and runs both hooks, in the order checked below.
    EXPECT_EQ(engine.pushGame(game), game);
    EXPECT_TRUE(checked);
    EXPECT_EQ(scripts.calls,
              (std::vector<std::string>{"g:initialize(object)", "g:created(object)"}));
    // Tears down the pushed game while the local script caller is still alive.
    engine.destroy();
}

// Without created, every getter reads null and spawning fails.
TEST(GameCreatedTest, WithoutCreatedThereAreNoActorsAndSpawnDoesNothing) {
    Game game;
    EXPECT_EQ(game.getRoot(), nullptr);
    EXPECT_EQ(game.getScene(), nullptr);
    EXPECT_EQ(game.getWindow(), nullptr);
    // A stack actor that is never owned, so nothing deletes it.
    ActorBase actor;
    EXPECT_EQ(game.spawn(&actor), nullptr);
    // Even with a SpawnInfo, a failed spawn leaves the actor's owner and location untouched.
    EXPECT_EQ(game.spawn(&actor, engine::SpawnInfo(Vector3<float>(1, 2, 3))), nullptr);
    EXPECT_EQ(actor.getOwner(), nullptr);
    EXPECT_EQ(actor.location, Vector3<float>(0, 0, 0));
    // Ticking, input and the purge have nothing to walk.
    game.tick(kStep);
    KeyEvent key;
    InputEventSet set{&key};
    game.onInputEvents(set, kStep);
    game.removeDestroyedActors();
}

TEST(GameCreatedTest, CreateWindowActorWithoutRootMakesNothing) {
    Game game;
    // With no root, there is nothing to hang a window actor on, so the call yields null.
    EXPECT_EQ(game.createWindowActor(nullptr, engine::SpawnInfo()), nullptr);
}

TEST(GameCreatedTest, SubclassWithoutSceneRunsWithTheWindowTreeAlone) {
    class NoScene : public Game {
    public:
        // Returning null from createScene leaves the root owning only the window, so spawns into
        // the scene fail while ticking still works.
        ActorBase* createScene() override { return nullptr; }
    };
    NoScene game;
    game.created();
    EXPECT_EQ(game.getScene(), nullptr);
    ASSERT_NE(game.getWindow(), nullptr);
    EXPECT_EQ(game.getRoot()->getNumOwned(), 1);
    ActorBase actor;
    EXPECT_EQ(game.spawn(&actor), nullptr);
    game.tick(kStep);
}

TEST_F(GameTest, SpawnGoesIntoTheSceneWithTheSpawnRecord) {
    auto* actor = new ActorBase();
    // The SpawnInfo location is copied into actor.location, and the scene becomes the owner.
    EXPECT_EQ(game.spawn(actor, engine::SpawnInfo(Vector3<float>(4, 5, 6))), actor);
    EXPECT_EQ(actor->getOwner(), game.getScene());
    EXPECT_EQ(actor->location, Vector3<float>(4, 5, 6));
    EXPECT_EQ(actor->getGame(), &game);
}

TEST_F(GameTest, TimeFactorScalesBothTreesTheScriptTickAndEveryInputStage) {
    // At 0.5 every consumer gets 1/60 * 0.5, which is 0.008333334. Input passed the raw kStep is
    // scaled too, so the window stage, hook and script all see the half step.
    game.delta_time_factor = 0.5f;
    ProbeActor* sceneProbe = spawnProbe(game.getScene());
    ProbeWindow* windowProbe = spawnProbeWindow();
    game.tickScaled(kStep);
    const float half = kStep * 0.5f;
    EXPECT_EQ(sceneProbe->ticks, std::vector<float>{half});
    EXPECT_EQ(windowProbe->ticks, std::vector<float>{half});
    EXPECT_EQ(scripts.calls, std::vector<std::string>{"g:tick(object,0.008333334)"});

    scripts.calls.clear();
    InputEventSet set = events();
    game.onInputEvents(set, kStep);
    EXPECT_EQ(windowProbe->steps, std::vector<float>{half});
    EXPECT_EQ(game.hookSteps, std::vector<float>{half});
    EXPECT_EQ(scripts.calls,
              std::vector<std::string>{"g:onInputEvents(object,events[2],0.008333334)"});
}

TEST_F(GameTest, PausedTreesTickWithZeroWhileTheScriptTickGetsTheStep) {
    struct Case {
        bool scenePaused, windowPaused;
        float sceneStep, windowStep;
    };
    // A paused tree is still ticked once, but with 0. The script tick always gets the full step.
    const Case cases[] = {
        {false, false, kStep, kStep},
        {true, false, 0.0f, kStep},
        {false, true, kStep, 0.0f},
        {true, true, 0.0f, 0.0f},
    };
    ProbeActor* sceneProbe = spawnProbe(game.getScene());
    ProbeWindow* windowProbe = spawnProbeWindow();
    // The same two probes serve every case, so their records and the call list are cleared first.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "scene paused " << c.scenePaused << ", window paused " << c.windowPaused);
        game.scenePaused = c.scenePaused;
        game.windowPaused = c.windowPaused;
        sceneProbe->ticks.clear();
        windowProbe->ticks.clear();
        scripts.calls.clear();
        game.tickScaled(kStep);
        EXPECT_EQ(sceneProbe->ticks, std::vector<float>{c.sceneStep});
        EXPECT_EQ(windowProbe->ticks, std::vector<float>{c.windowStep});
        EXPECT_EQ(scripts.calls, std::vector<std::string>{"g:tick(object,0.01666667)"});
    }
}

// A paused window tree is skipped for input outright (no call with 0), yet the hook and the script
// each still run once.
TEST_F(GameTest, PausedWindowTreeGetsNoInputButTheLaterStagesDo) {
    ProbeWindow* windowProbe = spawnProbeWindow();
    game.windowPaused = true;
    InputEventSet set = events();
    game.onInputEvents(set, kStep);
    EXPECT_TRUE(windowProbe->steps.empty());
    EXPECT_EQ(game.hookSteps.size(), 1u);
    EXPECT_EQ(count("g:onInputEvents"), 1);
}

TEST_F(GameTest, InputStagesRunWindowThenNativeHookThenScript) {
    std::vector<std::string> order;
    ProbeWindow* windowProbe = spawnProbeWindow();
    windowProbe->onInput = [&](InputEventSet&) { order.push_back("window"); };
    game.onHook = [&](InputEventSet&) {
        order.push_back("hook");
        return false;
    };
    scripts.onCall = [&](const std::string& member) { order.push_back("script " + member); };
    InputEventSet set = events();
    game.onInputEvents(set, kStep);
    // The window tree comes first, then the native hook, then the script.
    EXPECT_EQ(order, (std::vector<std::string>{"window", "hook", "script onInputEvents"}));
}

// Each stage removes what it ate before the next one looks; the native hook
// only when it reports handling, the script whenever its function ran.
TEST_F(GameTest, EatenEventsAreRemovedAfterTheStagesThatReportHandling) {
    // hookEats and hookReports are the hook's marking and its return value. scriptEats marks
    // during the script call, and scriptRan is the caller's answer. seenByScript and leftAfter are
    // set sizes.
    struct Case {
        const char* name;
        bool hookEats, hookReports, scriptEats, scriptRan;
        size_t seenByScript, leftAfter;
    };
    // Trace of "hook eats, reports nothing": first stays in the set, so the script sees 2. The
    // script ran, so the eaten event goes afterwards, leaving 1. If the script fails, both remain.
    const Case cases[] = {
        {"nothing eaten", false, false, false, true, 2, 2},
        {"hook eats and reports", true, true, false, true, 1, 1},
        {"hook eats, reports nothing", true, false, false, true, 2, 1},
        {"hook eats, reports nothing, script fails", true, false, false, false, 2, 2},
        {"script eats and runs", false, false, true, true, 2, 1},
        {"script eats, fails", false, false, true, false, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case rebuilds the set but reuses first, so its flag is reset here.
        first.eaten = false;
        game.onHook = [&](InputEventSet&) {
            first.eaten = c.hookEats;
            return c.hookReports;
        };
        scripts.answer = c.scriptRan;
        scripts.onCall = [&](const std::string&) {
            if (c.scriptEats) first.eaten = true;
        };
        scripts.calls.clear();
        InputEventSet set = events();
        game.onInputEvents(set, kStep);
        const std::string expected =
            "g:onInputEvents(object,events[" + std::to_string(c.seenByScript) + "],0.01666667)";
        EXPECT_EQ(scripts.calls, std::vector<std::string>{expected});
        EXPECT_EQ(set.size(), c.leftAfter);
    }
}

TEST_F(GameTest, EventsEatenInTheWindowTreeAreNotOfferedToTheNativeHook) {
    ProbeWindow* windowProbe = spawnProbeWindow();
    // This stage removes its own eaten event, so the hook is offered a one-element set without
    // first.
    windowProbe->onInput = [&](InputEventSet& set) {
        first.eaten = true;
        engine::input::eraseEatenEvents(set);
    };
    std::vector<size_t> seen;
    game.onHook = [&](InputEventSet& set) {
        seen.push_back(set.size());
        EXPECT_EQ(set.count(&first), 0u);
        return false;
    };
    InputEventSet set = events();
    game.onInputEvents(set, kStep);
    EXPECT_EQ(seen, std::vector<size_t>{1});
}

// The chain stops as soon as the game is destroyed or nothing is left.
TEST_F(GameTest, InputChainStopsWhenTheGameIsDestroyedOrTheSetIsEmpty) {
    enum Where { Never, Window_, Hook };
    struct Case {
        const char* name;
        Where destroyIn;
        Where emptyIn;
        bool hookRuns, scriptRuns;
    };
    const Case cases[] = {
        {"full chain", Never, Never, true, true},
        {"destroyed in the window tree", Window_, Never, false, false},
        {"destroyed in the native hook", Hook, Never, true, false},
        {"all eaten in the window tree", Never, Window_, false, false},
        {"all eaten by the native hook", Never, Hook, true, false},
    };
    // Each case builds a fresh TestGame, so a destroyed game does not leak into the next case. The
    // fixture's game is unused here.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGame g;
        g.lua = scripts.makeTable("t");
        g.created();
        auto* window = new ProbeWindow();
        g.getWindow()->spawn(window);
        auto react = [&](Where here, InputEventSet& set) {
            if (c.destroyIn == here) g.destroy();
            if (c.emptyIn == here) {
                for (InputEvent* e : set)
                    e->eaten = true;
                engine::input::eraseEatenEvents(set);
            }
        };
        window->onInput = [&](InputEventSet& set) { react(Window_, set); };
        // The hook always reports handling. What stops the chain is only the destroy or the
        // emptied set.
        g.onHook = [&](InputEventSet& set) {
            react(Hook, set);
            return true;
        };
        scripts.calls.clear();
        InputEventSet set = events();
        g.onInputEvents(set, kStep);
        // The window stage runs once in every case, because both the destroy and the emptying
        // happen inside a stage.
        EXPECT_EQ(window->steps.size(), 1u);
        EXPECT_EQ(g.hookSteps.size(), c.hookRuns ? 1u : 0u);
        EXPECT_EQ(count("t:onInputEvents"), c.scriptRuns ? 1 : 0);
        // react marks both shared keys in the "all eaten" cases, so they are cleared for the next
        // case.
        first.eaten = second.eaten = false;
    }
}

TEST_F(GameTest, DestroyedGameOrEmptySetGetsNoInputStageAtAll) {
    ProbeWindow* windowProbe = spawnProbeWindow();
    InputEventSet empty;
    // An empty set must reach no stage. The assertions below cover this call as well as the later
    // one on the destroyed game.
    game.onInputEvents(empty, kStep);
    game.destroy();
    scripts.calls.clear();
    InputEventSet set = events();
    game.onInputEvents(set, kStep);
    EXPECT_TRUE(windowProbe->steps.empty());
    EXPECT_TRUE(game.hookSteps.empty());
    EXPECT_TRUE(scripts.calls.empty());
}

TEST_F(GameTest, DestroyTwiceRunsTheGameHookTwiceAndEachActorHookOnce) {
    auto* actor = game.spawn(new ActorBase());
    actor->lua = scripts.makeTable("a");
    game.getWindow()->lua = scripts.makeTable("w");
    game.destroy();
    game.destroy();
    // The game hook runs on both calls, but the actor hooks only on the first: game first, then
    // the scene actor, then the window.
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"g:destroy(object)", "a:destroy(object)",
                                                       "w:destroy(object)", "g:destroy(object)"}));
    EXPECT_TRUE(game.isDestroyed());
    EXPECT_TRUE(game.getRoot()->isDestroyed());
    EXPECT_TRUE(game.getScene()->isDestroyed());
    EXPECT_TRUE(game.getWindow()->isDestroyed());
    EXPECT_TRUE(actor->isDestroyed());
}

TEST_F(GameTest, GameHookRunsBeforeTheTreesAreDestroyed) {
    scripts.onCall = [&](const std::string& member) {
        if (member == "destroy") {
            // At the moment the game hook runs, the trees are still live.
            EXPECT_FALSE(game.getScene()->isDestroyed());
        }
    };
    game.destroy();
    EXPECT_TRUE(game.getScene()->isDestroyed());
}

TEST_F(GameTest, DestroyFromInsideTheDestroyHookDoesNotRecurse) {
    int hooks = 0;
    scripts.onCall = [&](const std::string& member) {
        if (member != "destroy") return;
        ++hooks;
        game.destroy();
        // The nested call neither reruns the hook nor marks the game. The flag is only set after
        // the hook returns.
        EXPECT_FALSE(game.isDestroyed());
    };
    game.destroy();
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(game.isDestroyed());
}

TEST_F(GameTest, ActorHookThatDestroysTheGameDoesNotRecurse) {
    auto* actor = game.spawn(new ActorBase());
    actor->lua = scripts.makeTable("a");
    // Every hook, the actor's included, calls destroy again, yet each hook runs once overall.
    scripts.onCall = [&](const std::string&) { game.destroy(); };
    game.destroy();
    EXPECT_EQ(count("g:destroy"), 1);
    EXPECT_EQ(count("a:destroy"), 1);
}

TEST(GameDestroyTest, DestroyOfAGameNeverPushedIsSafe) {
    test::RecordingScriptCaller scripts;
    Game game;
    game.lua = scripts.makeTable("g");
    // With no trees, destroy still runs the game hook on each call and marks the game.
    game.destroy();
    game.destroy();
    EXPECT_TRUE(game.isDestroyed());
    EXPECT_EQ(scripts.calls, (std::vector<std::string>{"g:destroy(object)", "g:destroy(object)"}));
}

TEST_F(GameTest, ScriptTickIsSkippedWhenATreeDestroysTheGame) {
    ProbeActor* probe = spawnProbe(game.getScene());
    probe->lua = scripts.makeTable("p");
    scripts.onCall = [&](const std::string& member) {
        // The scene tree is ticked before the game's script tick. Once a tree destroys the game,
        // that script tick is skipped.
        if (member == "tick") game.destroy();
    };
    game.tick(kStep);
    EXPECT_EQ(count("g:tick"), 0);
    EXPECT_EQ(count("p:tick"), 1);
}

TEST_F(GameTest, PurgeDeletesDestroyedActorsOfBothTrees) {
    auto* gone = new ProbeActor(&deleted, "scene child");
    game.spawn(gone);
    auto* goneWindow = new ProbeActor(&deleted, "window child");
    game.getWindow()->spawn(goneWindow);
    auto* kept = new ProbeActor(&deleted, "kept");
    game.spawn(kept);
    gone->destroy();
    goneWindow->destroy();
    game.removeDestroyedActors();
    // Both trees are purged, the scene's before the window's, and the undestroyed actor keeps its
    // owner.
    EXPECT_EQ(deleted, (std::vector<std::string>{"scene child", "window child"}));
    EXPECT_EQ(kept->getOwner(), game.getScene());
}

// Quiet frames skip the purge's walk; whatever happens after one is purged
// all the same: an actor destroyed, a destroyed actor moved in from another
// tree, an actor deleted directly (its slot emptied), an actor added and
// then destroyed within one frame.
TEST_F(GameTest, PurgeAfterQuietFramesStillFindsEveryChange) {
    struct Case {
        const char* name;
        std::function<void(ProbeActor* probe, ActorBase& elsewhere)> change;
        bool deletedByPurge;
        // Measured against the count taken before the change. "Added and destroyed" nets 0 because
        // the new probe is gone again after the purge.
        int ownedChange; // in the scene's list once purged
    };
    const Case cases[] = {
        {"destroyed", [](ProbeActor* p, ActorBase&) { p->destroy(); }, true, -1},
        {"destroyed elsewhere, moved in",
         [this](ProbeActor* p, ActorBase& elsewhere) {
             p->setOwner(&elsewhere);
             p->destroy();
             // This purge finds nothing, because the destroyed probe sits under an actor outside
             // the game. It must still be caught once it is moved back.
             game.removeDestroyedActors(); // nothing new below this game
             p->setOwner(game.getScene());
         },
         true, -1},
        {"deleted directly", [](ProbeActor* p, ActorBase&) { delete p; }, false, -1},
        {"added and destroyed",
         [this](ProbeActor*, ActorBase&) { spawnProbe(game.getScene())->destroy(); }, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stack actor outside any game, made fresh for each case.
        ActorBase elsewhere;
        ProbeActor* probe = spawnProbe(game.getScene());
        game.removeDestroyedActors();
        // The second purge runs with nothing changed since the first.
        game.removeDestroyedActors(); // a quiet frame
        const int owned = game.getScene()->getNumOwned();
        deleted.clear();
        c.change(probe, elsewhere);
        // Excludes deletions caused by the change itself, such as the destructor in "deleted
        // directly", so only the purge's deletions are counted.
        const size_t deletedBefore = deleted.size();
        game.removeDestroyedActors();
        EXPECT_EQ(deleted.size() - deletedBefore, c.deletedByPurge ? 1u : 0u);
        EXPECT_EQ(game.getScene()->getNumOwned(), owned + c.ownedChange);
        // No slot may be left null or hold a destroyed actor, including the slot of the directly
        // deleted probe.
        for (int i = 0; i < game.getScene()->getNumOwned(); ++i) {
            const ActorBase* left = game.getScene()->getOwned(i);
            EXPECT_TRUE(left && !left->isDestroyed());
        }
    }
}

TEST_F(GameTest, PurgedSceneActorLeavesTheGameRunningWithoutIt) {
    ProbeActor* child = spawnProbe(game.getScene());
    const engine::WeakRef<ActorBase> childRef(child);
    game.getScene()->destroy();
    // Purging the destroyed scene also deletes its child. Both weak handles then read null.
    game.removeDestroyedActors();
    EXPECT_EQ(game.getScene(), nullptr);
    EXPECT_EQ(childRef.get(), nullptr);
    ASSERT_NE(game.getWindow(), nullptr);
    // Ticking, input and spawning must all cope with a game that has a window but no scene.
    game.tickScaled(kStep);
    InputEventSet set = events();
    game.onInputEvents(set, kStep);
    ActorBase actor;
    EXPECT_EQ(game.spawn(&actor), nullptr);
}

TEST_F(GameTest, RootReownedElsewhereAndDeletedThereIsNotDeletedAgain) {
    auto* keeper = new ActorBase();
    // The root moves under keeper, so deleting keeper's tree deletes the game's root, scene and
    // window too.
    keeper->spawn(game.getRoot());
    ActorBase::deleteOwnedTree(keeper);
    delete keeper;
    EXPECT_EQ(game.getRoot(), nullptr);
    EXPECT_EQ(game.getScene(), nullptr);
    EXPECT_EQ(game.getWindow(), nullptr);
    // With every tree gone, tick, destroy and purge must find nothing to touch.
    game.tickScaled(kStep);
    game.destroy();
    game.removeDestroyedActors();
}

TEST(GameDeleteTest, DeletingAGameDeletesBothTreesWithoutHooks) {
    test::RecordingScriptCaller scripts;
    std::vector<std::string> deleted;
    auto* game = new Game();
    game->created();
    game->lua = scripts.makeTable("g");
    auto* sceneChild = new ProbeActor(&deleted, "scene child");
    game->spawn(sceneChild);
    sceneChild->lua = scripts.makeTable("a");
    auto* grandChild = new ProbeActor(&deleted, "grandchild");
    sceneChild->spawn(grandChild);
    auto* windowChild = new ProbeActor(&deleted, "window child");
    game->getWindow()->spawn(windowChild);
    const engine::WeakRef<ActorBase> scene(game->getScene());
    const engine::WeakRef<ActorBase> root(game->getRoot());
    scripts.calls.clear();
    delete game;
    // Deletion goes children first (grandchild before scene child), then the window tree, and no
    // script hook runs.
    EXPECT_EQ(deleted, (std::vector<std::string>{"grandchild", "scene child", "window child"}));
    EXPECT_EQ(scene.get(), nullptr);
    EXPECT_EQ(root.get(), nullptr);
    EXPECT_TRUE(scripts.calls.empty());
}

// Through the engine's frame step: the top game is destroyed in its own
// tick, so the frame (render and purge) goes to the game below.
TEST(GameFrameTest, TopGameDestroyedInItsTickHandsTheFrameToTheGameBelow) {
    test::FakeClock clock;
    test::RecordingScriptCaller scripts;
    RecordingRenderer renderer;
    engine::Engine engine;
    engine.setRenderer(&renderer);
    engine.initialize();
    engine.created();
    auto* lower = new Game();
    lower->lua = scripts.makeTable("lower");
    auto* top = new Game();
    top->lua = scripts.makeTable("top");
    // The last game pushed becomes the current one, so top ticks first.
    engine.pushGame(lower);
    engine.pushGame(top);
    auto* doomed = new ActorBase();
    lower->spawn(doomed);
    // Destroyed before the frame, so only lower's purge can delete it.
    doomed->destroy();
    const engine::WeakRef<ActorBase> doomedRef(doomed);
    scripts.calls.clear();
    scripts.onCall = [&](const std::string& member) {
        // calls.back() is the call in progress, which relies on the call being recorded before
        // onCall runs.
        if (member == "tick" && scripts.calls.back().rfind("top:", 0) == 0) top->destroy();
    };
    // The tick strings show a 1/60 step even though 0.02 s passed.
    clock.advanceSeconds(0.02); // capped to 1/60
    engine.runFrame();
    EXPECT_EQ(renderer.rendered, std::vector<Game*>{lower});
    EXPECT_EQ(doomedRef.get(), nullptr); // the game below was purged
    EXPECT_EQ(engine.getNumGames(), 1);
    EXPECT_EQ(engine.getCurrentGame(), lower);
    // After top is destroyed within its own tick, the same frame ticks, renders and purges lower.
    EXPECT_EQ(scripts.calls,
              (std::vector<std::string>{"top:tick(object,0.01666667)", "top:destroy(object)",
                                        "lower:tick(object,0.01666667)"}));
    engine.destroy();
}

// A purged camera reads as gone: the frame after the purge has no camera,
// and nothing touches the deleted actor (checked by the sanitizer build).
TEST(GameFrameTest, PurgedSceneCameraReadsAsGone) {
    test::FakeClock clock;
    RecordingRenderer renderer;
    engine::Engine engine;
    engine.setRenderer(&renderer);
    engine.initialize();
    engine.created();
    auto* game = engine.pushGame(new Game());
    auto* camera = new engine::OrthographicCamera();
    game->spawn(camera);
    // The scene camera is a plain field, while the window camera goes through its setter.
    game->scene_camera = camera;
    auto* windowCamera = new engine::OrthographicCamera();
    game->getWindow()->spawn(windowCamera);
    game->setWindowCamera(windowCamera);
    // Only marked here. The actor stays alive until the purge at the end of the first frame.
    camera->destroy();
    clock.advanceSeconds(1.0 / 60.0);
    engine.runFrame(); // rendered with the camera still alive, then purged
    clock.advanceSeconds(1.0 / 60.0);
    engine.runFrame();
    ASSERT_EQ(renderer.cameras.size(), 2u);
    EXPECT_EQ(renderer.cameras[0], camera);
    EXPECT_EQ(renderer.cameras[1], nullptr);
    EXPECT_EQ(game->getSceneCamera(), nullptr);
    // Purging the scene camera leaves the window camera as it was.
    EXPECT_EQ(game->getWindowCamera(), windowCamera);
    engine.destroy();
}

} // namespace
