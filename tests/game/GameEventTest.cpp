// The game-event channel: scripts publish a GameContext on onGameEvent, and
// native and Lua subscribers get it in subscription order. A Lua subscriber
// gets its own copy (keeping it is safe), a raising subscriber stops no
// other, and the host's safe message accessor never raises.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <luabind/luabind.hpp>

#include "engine/Game.h"
#include "game/GameContext.h"
#include "game/GameEvent.h"
#include "game/support/ScriptBundle.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace {

// Stands in for the host: records the message of every context it gets.
struct Host {
    void onGameEvent(const zv::GameContext* context) {
        calls.push_back(context ? "host:" + context->getMessage() : "host:null");
        if (context) games.push_back(context->getGame());
    }
    std::vector<std::string> calls;
    std::vector<engine::Game*> games;
};

class GameEventTest : public test::ScriptBundle {
protected:
    void SetUp() override {
        ScriptBundle::SetUp();
        start();
        run("calls = {}\n"
            "function record(t, ctx)\n"
            "  local m = ctx and type(ctx.context) == 'table' and ctx.context.message\n"
            "  calls[#calls + 1] = t.name .. ':' .. tostring(m)\n"
            "end\n");
    }
    void TearDown() override {
        zv::onGameEvent().unsubscribe(hostCallback());
        ScriptBundle::TearDown();
    }
    evt::Callback hostCallback() { return evt::makeCallback(&host, &Host::onGameEvent); }

    // calls[] of the script joined with spaces.
    static std::string luaCalls() {
        run("joined = table.concat(calls, ' ')");
        return global("joined");
    }

    Host host;
};

TEST_F(GameEventTest, SubscribersRunInSubscriptionOrderAndARaisingOneStopsNoOther) {
    run("a, b = {name = 'a'}, {name = 'b'}\n"
        "onGameEvent:subscribe(record, a)\n"
        "function raise(t, ctx) record(t, ctx); error('subscriber fails') end\n"
        "onGameEvent:subscribe(raise, {name = 'raising'})");
    zv::onGameEvent().subscribe(hostCallback());
    run("onGameEvent:subscribe(record, b)\n"
        "game = Game()\n"
        "onGameEvent:publish(GameContext(game, {message = 'quit'}))");
    EXPECT_EQ(luaCalls(), "a:quit raising:quit b:quit");
    ASSERT_EQ(host.calls, std::vector<std::string>{"host:quit"});
    ASSERT_EQ(host.games.size(), 1u);
    EXPECT_EQ(host.games[0],
              luabind::object_cast<engine::Game*>(luabind::globals(lua::state)["game"]));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("subscriber fails"), std::string::npos);
}

// A Lua subscriber that keeps the last context it received in `kept`.
constexpr const char* kKeeper = "function keep(t, ctx) kept = ctx end\n"
                                "onGameEvent:subscribe(keep, {})\n";
// Two cycles, so objects with finalisers are gone too.
constexpr const char* kFullCollection = "collectgarbage('collect')\n"
                                        "collectgarbage('collect')\n";

TEST_F(GameEventTest, KeptContextOutlivesThePublishersAndSeesLaterTableChanges) {
    run(std::string(kKeeper) +
        "do\n"
        "  local message = {message = 'fullscreen'}\n"
        "  local context = GameContext(nil, message)\n"
        "  onGameEvent:publish(context)\n"
        "  message.message = 'more_games'\n"
        "end\n" +
        kFullCollection +
        "read = kept.context.message .. ' ' .. tostring(kept.game)\n"
        "kept.context = 5\n"
        "read2 = kept.context");
    EXPECT_EQ(global("read"), "more_games nil");
    EXPECT_EQ(global("read2"), "5");
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameEventTest, GameOfAKeptContextReadsNilOnceTheGameIsDeleted) {
    run(std::string(kKeeper) +
        "game = Game()\n"
        "onGameEvent:publish(GameContext(game))\n"
        "before = tostring(kept.game == game)\n"
        "game = nil\n" +
        kFullCollection);
    // The game goes once the chunk that dropped it has returned.
    run("after = tostring(kept.game)");
    EXPECT_EQ(global("before"), "true");
    EXPECT_EQ(global("after"), "nil");
}

TEST_F(GameEventTest, PublishingNilAndEmptyContexts) {
    zv::onGameEvent().subscribe(hostCallback());
    run("a = {name = 'a'}\n"
        "onGameEvent:subscribe(record, a)\n"
        "onGameEvent:publish(nil)\n"
        "onGameEvent:publish(GameContext())\n"
        "onGameEvent:publish(GameContext(nil))");
    EXPECT_EQ(luaCalls(), "a:nil a:false a:false");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"host:null", "host:", "host:"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameEventTest, SubscriptionsAreUniqueSharedByNameAndCheckTheirArguments) {
    run("a = {name = 'a'}\n"
        "onGameEvent:subscribe(record, a)\n"
        "onGameEvent:subscribe(record, a)\n"
        "other = evt.GameContextEvent('onGameEvent', 'another object of the same name')\n"
        "other:publish(GameContext(nil, {message = 'one'}))\n"
        "onGameEvent:unsubscribe(record, a)\n"
        "other:publish(GameContext(nil, {message = 'two'}))\n"
        "callback = other:subscribe(record, a)\n"
        "onGameEvent:publish(GameContext(nil, {message = 'three'}))\n"
        "onGameEvent:unsubscribe(callback)\n"
        "onGameEvent:publish(GameContext(nil, {message = 'four'}))\n"
        "ok1, e1 = pcall(function() onGameEvent:subscribe('x', a) end)\n"
        "ok2, e2 = pcall(function() onGameEvent:subscribe(record, 1) end)");
    EXPECT_EQ(luaCalls(), "a:one a:three");
    EXPECT_NE(global("e1").find("function expected"), std::string::npos) << global("e1");
    EXPECT_NE(global("e2").find("table expected"), std::string::npos) << global("e2");
    EXPECT_TRUE(logged("WARNING: Multiple event objects have been created for the same event!"));
}

// A finaliser that raises while the host reads the message (the read
// allocates) is reported and loses nothing: the host still gets the
// request, and the publication ends, so later unsubscriptions are removed
// at once rather than left behind as entries that are never swept.
TEST_F(GameEventTest, AFinaliserRaisingWhileTheHostReadsLosesNeitherRequestNorPublication) {
    // Kept alive until the Lua subscriber lets go of it; the collection
    // leaves the collector far from its next cycle.
    run("P = newproxy(true)\n"
        "getmetatable(P).__gc = function() error('finaliser fails') end\n"
        "onGameEvent:subscribe(function() P = nil end, {})\n"
        "collectgarbage('collect')");
    // Between the Lua subscriber and the host: from now on every allocation
    // runs a whole cycle, so the first one, the host's, runs the finaliser.
    auto stress = [](void*, void*) { lua::setCollectorStress(lua::state, 1000000); };
    zv::onGameEvent().subscribe(evt::makeCallback(+stress, nullptr));
    zv::onGameEvent().subscribe(hostCallback());
    run("onGameEvent:publish(GameContext(nil, {message = 'quit'}))");
    lua::setCollectorStress(lua::state, 0);
    zv::onGameEvent().unsubscribe(evt::makeCallback(+stress, nullptr));
    EXPECT_EQ(host.calls, std::vector<std::string>{"host:quit"});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("finaliser fails"), std::string::npos) << errors[0];

    const evt::EventEntry* entry = zv::onGameEvent().entry();
    ASSERT_NE(entry, nullptr);
    const std::size_t subscribers = entry->m_subscribers.size();
    run("collectgarbage('collect') before = collectgarbage('count')\n"
        "local function f() end\n"
        "for i = 1, 20000 do\n"
        "  local t = {}\n"
        "  onGameEvent:subscribe(f, t)\n"
        "  onGameEvent:unsubscribe(f, t)\n"
        "  if i % 1000 == 0 then collectgarbage('collect') end\n"
        "end\n"
        "collectgarbage('collect') grown = collectgarbage('count') - before");
    EXPECT_EQ(entry->m_subscribers.size(), subscribers);
    // 20,000 entries left behind hold about 2 MB of Lua memory.
    EXPECT_LT(std::stod(global("grown")), 200.0) << "KB";
}

// A context whose value refers back to it, given to the constructor or set
// later, is collected with its value; a kept copy still reads the value of
// a collected original.
TEST_F(GameEventTest, ContextsWhoseValueRefersBackToThemAreCollected) {
    run(std::string(kKeeper) +
        "function make()\n"
        "  local given = GameContext(nil, {})\n"
        "  given.context.me = given\n"
        "  local set = GameContext()\n"
        "  set.context = {me = set}\n"
        "end\n"
        "function grown(count)\n"
        "  collectgarbage('collect') collectgarbage('collect')\n"
        "  local before = collectgarbage('count')\n"
        "  for i = 1, count do make() end\n"
        "  collectgarbage('collect') collectgarbage('collect')\n"
        "  return collectgarbage('count') - before\n"
        "end\n"
        "grown(1000)\n"
        "grown_kb = grown(20000)\n"
        "do\n"
        "  local context = GameContext(nil, {message = 'quit'})\n"
        "  context.context.me = context\n"
        "  onGameEvent:publish(context)\n"
        "end\n" +
        kFullCollection + "read = kept.context.message .. ' ' .. type(kept.context.me)");
    // Kept, 40,000 such contexts hold over 10 MB.
    EXPECT_LT(std::stod(global("grown_kb")), 1024.0) << "KB";
    EXPECT_EQ(global("read"), "quit userdata");
    EXPECT_TRUE(errors.empty());
}

// The host's accessor reads only a raw string field "message" of a table.
TEST_F(GameEventTest, MessageAccessorNeverRaises) {
    struct Case {
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"{message = 'quit'}", "quit"},
        {"{message = 'fullscreen', 'x'}", "fullscreen"},
        {"{message = 12}", ""},
        {"{}", ""},
        {"'quit'", ""},
        {"nil", ""},
        {"setmetatable({}, {__index = function() error('no') end})", ""},
        {"setmetatable({}, {__index = {message = 'inherited'}})", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        run(std::string("value = ") + c.value);
        lua_getglobal(lua::state, "value");
        const zv::GameContext context(nullptr, lua::makeValue(lua::state, -1));
        lua_pop(lua::state, 1);
        const int top = lua_gettop(lua::state);
        EXPECT_EQ(context.getMessage(), std::string(c.message));
        EXPECT_EQ(lua_gettop(lua::state), top);
    }
    EXPECT_EQ(zv::GameContext().getMessage(), "");
    EXPECT_TRUE(errors.empty());
}

} // namespace
