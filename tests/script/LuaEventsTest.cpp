// Events in scripts: the module evt, Lua subscribers of the system's events,
// and what happens to them when the state goes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/DebugLog.h"
#include "script/LuaCalls.h"
#include "script/LuaState.h"
#include "script/evt/Callback.h"
#include "script/evt/Event.h"
#include "script/evt/NamedEvents.h"

namespace {

// A started state publishing to the system's event objects.
class LuaEventsTest : public ::testing::Test {
protected:
    // No publisher is installed here, so errors reach the system's own event objects such as
    // onLuaError.
    void SetUp() override {
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        // The starting stack height, which TearDown requires again at the end.
        m_height = lua_gettop(lua::state);
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(lua::state), m_height);
        lua::shutdown();
    }

    // Runs `chunk` and returns the global `result` as text, or "error: ...".
    static std::string run(const std::string& chunk) {
        lua_State* L = lua::state;
        const int top = lua_gettop(L);
        std::string out;
        // pcall runs only if loading succeeded; in either failure the message is on top of the
        // stack.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            out = std::string("error: ") + lua_tostring(L, -1);
        } else {
            lua_getglobal(L, "result");
            const char* text = lua_tostring(L, -1);
            out = text ? text : "<nil>";
        }
        // Drops the message or the result, so the stack ends at the height it had on entry.
        lua_settop(L, top);
        return out;
    }

    std::vector<std::string> lines;
    // Collects every debug log line written while the fixture lives.
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};

private:
    int m_height = 0;
};

// Each call must fail with Lua's standard "bad argument" text. Argument numbers count from after
// self: the function is #1 and the table is #2.
TEST_F(LuaEventsTest, SubscribeChecksItsArgumentTypes) {
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"e:subscribe(f, nil)", "bad argument #2 to 'subscribe' (table expected, got nil)"},
        {"e:subscribe('f', {})", "bad argument #1 to 'subscribe' (function expected, got string)"},
        {"e:unsubscribe(f, 5)", "bad argument #2 to 'unsubscribe' (table expected, got number)"},
    };
    // Lua's own argument errors carry the caller's position: so do these.
    for (const Case& c : cases) {
        const std::string result =
            run(std::string("e = evt.VoidEvent('checked', 'd') f = function() end\n") + c.call);
        // The pattern starts at the end of the chunk name (`"]`), then the line, then the message.
        EXPECT_NE(result.find(std::string("\"]:2: ") + c.expected), std::string::npos)
            << c.call << ": " << result;
    }
}

// A name already bound to one payload type refuses an event object of another type, whether the
// system or the same chunk created the name first.
TEST_F(LuaEventsTest, ScriptEventOfAnotherPayloadTypeForAClaimedNameRaises) {
    const char* refused[] = {
        "evt.CharEvent('onLuaShutdown', 'x')",
        "evt.VoidEvent('onLuaError', 'x')",
        "evt.BoolEvent('scripted.typed', 'x') evt.CharEvent('scripted.typed', 'y')",
    };
    for (const char* chunk : refused) {
        const std::string result = run(chunk);
        EXPECT_NE(result.find("already exists with another payload type"), std::string::npos)
            << chunk << ": " << result;
    }
    // The same payload type shares the name's subscribers.
    EXPECT_EQ(run("heard = false "
                  "local e = evt.BoolEvent('onLuaShutdown', 'x') "
                  "e:subscribe(function(t, flag) heard = flag end, {}) result = 'ok'"),
              "ok");
    // The payload is a pointer to this bool; the subscriber copies it into `heard`, which then
    // reads "true".
    bool replaced = true;
    evt::onLuaShutdown.publish(&replaced);
    EXPECT_EQ(run("result = tostring(heard)"), "true");
}

// The events only the system publishes refuse a script's publish, through
// the global objects and through objects a script makes of the same name;
// the system's own subscribers do not run. The others stay open.
TEST_F(LuaEventsTest, ScriptsMayNotPublishTheEventsOnlyTheSystemPublishes) {
    // Counts calls to a native onLuaStartup subscriber; it must stay 0, because no refused publish
    // may reach it.
    int startups = 0;
    evt::ScopedSubscription counting(
        "onLuaStartup",
        evt::makeCallback([](void* user, void*) { ++*static_cast<int*>(user); }, &startups));
    // These are the global objects and new objects made with the same names; every publish through
    // them must be refused.
    const char* refused[] = {
        "evt.VoidEvent('onLuaStartup', 'x'):publish()",
        "onLuaShutdown:publish(true)",
        "evt.BoolEvent('onLuaShutdown', 'x'):publish(false)",
        "onLuaError:publish('not an error')",
        "evt.CharEvent('onLuaError', 'x'):publish('not an error')",
    };
    for (const char* chunk : refused) {
        const std::string result = run(chunk);
        EXPECT_NE(result.find("is published by the system only"), std::string::npos)
            << chunk << ": " << result;
    }
    EXPECT_EQ(startups, 0);
    // Events the system does not reserve remain publishable: dbg.onPrint and a script's own event
    // each reach their subscriber, in publish order.
    EXPECT_EQ(run("heard = {} "
                  "dbg.onPrint:subscribe(function(t, text) heard[#heard + 1] = text end, {}) "
                  "evt.VoidEvent('scripted.own', 'd'):subscribe(function() "
                  "heard[#heard + 1] = 'own' end, {}) "
                  "dbg.onPrint:publish('printed') evt.VoidEvent('scripted.own', 'd'):publish() "
                  "result = table.concat(heard, ' ')"),
              "printed own");
}

TEST_F(LuaEventsTest, SamePairSubscribesOnceAndUnsubscribesWithoutItsCallbackValue) {
    // A subscription is keyed by the (function, table) pair, so subscribing the same pair twice
    // gives one call per publish. It also survives a collection, and the table arrives as self.
    EXPECT_EQ(run("calls = 0 got = nil e = evt.VoidEvent('pair', 'd') t = {} t2 = {} "
                  "function f(self) calls = calls + 1 got = self end "
                  "e:subscribe(f, t) e:subscribe(f, t) collectgarbage() e:publish() "
                  "result = tostring(calls) .. ' ' .. tostring(got == t)"),
              "1 true");
    // A different table, t2, matches no subscription, so the publish still calls f and calls
    // becomes 2.
    EXPECT_EQ(run("e:unsubscribe(f, t2) e:publish() result = calls"), "2");
    // Unsubscribing by the pair alone, without the callback value, removes it: calls stays 2.
    EXPECT_EQ(run("e:unsubscribe(f, t) e:publish() result = calls"), "2");
    // subscribe returns a callback value, and unsubscribing with just that value removes the
    // subscription as well.
    EXPECT_EQ(run("local cb = e:subscribe(f, t) e:unsubscribe(cb) e:publish() result = calls"),
              "2");
}

// A script's CharEvent named "scriptText" reaches a native subscription made under that name.
TEST_F(LuaEventsTest, ScriptPublishReachesNativeSubscribersByName) {
    std::vector<std::string> texts;
    // Copies the char* payload into the vector passed as the user pointer.
    auto record = [](void* user, void* payload) {
        static_cast<std::vector<std::string>*>(user)->push_back(static_cast<char*>(payload));
    };
    evt::ScopedSubscription subscription("scriptText", evt::makeCallback(record, &texts));
    EXPECT_EQ(run("e = evt.CharEvent('scriptText', 'd') e:publish('hello') result = 'ok'"), "ok");
    EXPECT_EQ(texts, std::vector<std::string>{"hello"});
    // A BoolEvent payload arrives in Lua as a boolean; both false and true come through unchanged.
    EXPECT_EQ(run("b = evt.BoolEvent('scriptFlag', 'd') function g(self, v) seen = v end "
                  "b:subscribe(g, {}) result = 'subscribed'"),
              "subscribed");
    EXPECT_EQ(run("b:publish(false) result = tostring(seen)"), "false");
    EXPECT_EQ(run("b:publish(true) result = tostring(seen)"), "true");
}

// A failing chunk is reported with just its message. The missing global adds nothing. A failing
// global is reported as its position, then " error - ", then the message.
TEST_F(LuaEventsTest, OnLuaErrorSubscriberReceivesFormattedErrors) {
    EXPECT_EQ(run("texts = {} onLuaError:subscribe(function(self, text) "
                  "texts[#texts + 1] = text end, {}) result = 'ok'"),
              "ok");
    EXPECT_FALSE(lua::doString("error('in chunk')"));
    // Calling a missing global reports nothing, which is why only two texts are joined below.
    EXPECT_FALSE(lua::callGlobal("noSuch"));
    ASSERT_TRUE(lua::doString("function failing() error('in global') end"));
    EXPECT_FALSE(lua::callGlobal("failing"));
    EXPECT_EQ(run("result = table.concat(texts, '|')"),
              "[string \"error('in chunk')\"]:1: in chunk|"
              "[string \"function failing() error('in global') end\"]:1: error - "
              "[string \"function failing() error('in global') end\"]:1: in global");
}

TEST_F(LuaEventsTest, FailingErrorSubscriberDoesNotCascade) {
    // This subscriber raises every time it is called.
    EXPECT_EQ(run("calls = 0 onLuaError:subscribe(function(self, text) calls = calls + 1 "
                  "error('subscriber fails') end, {}) result = 'ok'"),
              "ok");
    EXPECT_FALSE(lua::doString("error('first')"));
    // calls is 1: the subscriber's own failure is not published again to onLuaError.
    EXPECT_EQ(run("result = calls"), "1");
    bool logged = false;
    // The subscriber's failure goes to the debug log instead.
    for (const std::string& line : lines)
        logged |= line.find("subscriber fails") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Lua subscribers live on the system's event objects; replacing the state must remove them and
// keep native ones.
TEST_F(LuaEventsTest, ReplacingTheStateDropsLuaSubscribersOnly) {
    int nativeCalls = 0;
    auto count = [](void* user, void*) { ++*static_cast<int*>(user); };
    evt::ScopedSubscription subscription("onLuaShutdown", evt::makeCallback(count, &nativeCalls));
    EXPECT_EQ(run("onLuaShutdown:subscribe(function(self, replaced) end, {}) "
                  "dbg.onPrint:subscribe(function() end, {}) result = 'ok'"),
              "ok");
    // Initializing while a state is running replaces it, which publishes onLuaShutdown once to the
    // native subscriber.
    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    EXPECT_EQ(nativeCalls, 1);
    // The 1 left is the native ScopedSubscription; the Lua subscriber is gone.
    EXPECT_EQ(evt::onLuaShutdown.entry()->subscriberCount(), 1u);
    EXPECT_EQ(evt::onPrint.entry()->subscriberCount(), 0u);
}

// Two objects with one name share a single subscriber list: subscribing through a and publishing
// through b gives n = 1. The second object also logs a warning.
TEST_F(LuaEventsTest, SecondEventObjectOfANameSharesSubscribersAndWarns) {
    EXPECT_EQ(run("n = 0 a = evt.VoidEvent('twice', 'd') b = evt.VoidEvent('twice', 'd') "
                  "a:subscribe(function() n = n + 1 end, {}) b:publish() result = n"),
              "1");
    bool warned = false;
    for (const std::string& line : lines)
        warned |= line.find("Multiple event objects") != std::string::npos;
    EXPECT_TRUE(warned);
}

} // namespace
