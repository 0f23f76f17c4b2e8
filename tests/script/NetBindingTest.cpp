// The script module net over loopback sockets and the stand-in DNS-SD
// library.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include "net/Connection.h"
#include "net/FakeDnsSd.h"
#include "net/LoopbackPeer.h"
#include "script/LuaState.h"
#include "script/bindings/NetBindings.h"
#include "script/evt/NamedEvents.h"

namespace {

using net::kDnsSdAdd;
using net::kDnsSdMoreComing;
using test::FakeDnsSd;

class NetBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        L = lua::state;
    }
    void TearDown() override {
        lua::debuggerConnection().disconnect();
        lua::shutdown();
    }

    // Runs `chunk`; "" on success, else the error text.
    std::string run(const std::string& chunk) {
        if (luaL_dostring(L, chunk.c_str()) == 0) return "";
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(non-text error)";
        lua_pop(L, 1);
        return message;
    }
    std::string text(const char* expression) {
        EXPECT_EQ(run(std::string("result = ") + expression), "");
        if (run("if type(result) == 'boolean' then result = tostring(result) end") != "")
            return "(error)";
        lua_getglobal(L, "result");
        size_t length = 0;
        const char* bytes = lua_tolstring(L, -1, &length);
        std::string value = bytes ? std::string(bytes, length) : "(nil)";
        lua_pop(L, 1);
        return value;
    }
    // Lets the connection update until `condition` (a Lua expression) holds.
    bool updateUntil(const char* condition) {
        return test::pollUntil([&] { run("dbg.connection:update()"); },
                               [&] { return text(condition) == "true"; });
    }

    lua_State* L = nullptr;
    // Outlives the state, whose finders give their references back to it
    // when the state closes.
    FakeDnsSd fake;
};

TEST_F(NetBindingTest, NamespaceHoldsEveryEntryWithItsFixedTexts) {
    EXPECT_EQ(run(R"lua(
        assert(type(net.lookupHost) == "function" and type(net.getLocalName) == "function")
        local S = net.ServiceManager
        assert(S.startService and S.stopService and S.stopAllServices)
        assert(net.ServiceFinder.new and net.ServiceFinder.resolve)
        local C = net.Connection
        assert(C.DISCONNECTED == 0 and C.LISTENING == 1 and C.CONNECTING == 2 and C.CONNECTED == 3)
        local c = dbg.connection
        for _, m in ipairs({"waitForConnection", "connect", "disconnect", "update", "read", "write"}) do
          assert(type(c[m]) == "function", m)
        end
        assert(c.state == C.DISCONNECTED)
        local f = net.ServiceFinder.new()
        for _, m in ipairs({"find", "stop", "update"}) do assert(type(f[m]) == "function", m) end
        local info = net.lookupHost("localhost", 7)
        assert(info.name == "localhost" and info.ip == "127.0.0.1" and info.port == 7)
        assert(tostring(info) == "ConnectionInfo")
        assert(tostring(c) == "Connection")
        assert(tostring(f) == "ServiceFinder")
        assert(tostring(c.info) == "ConnectionInfo")
        assert(type(net.getLocalName()) == "string" and #net.getLocalName() > 0)
    )lua"),
              "");
}

TEST_F(NetBindingTest, ArgumentErrors) {
    EXPECT_NE(run("net.ServiceFinder.new():find('x', 'chat', '', 0)")
                  .find("function expected, got string"),
              std::string::npos);
    EXPECT_NE(run("net.ServiceFinder.new():find(nil, 'chat', '', 0)").find("function"),
              std::string::npos);
    EXPECT_NE(run("dbg.connection:waitForConnection(0/0)").find("nan"), std::string::npos);
    EXPECT_NE(run("dbg.connection:read('x')").find("No matching overload"), std::string::npos);
    EXPECT_NE(run("net.lookupHost(1)").find("No matching overload"), std::string::npos);
    // The connection's info is a read-only view.
    const std::string viewError = run("dbg.connection.info.name = 'x'");
    EXPECT_NE(viewError.find("No matching overload"), std::string::npos) << viewError;
    EXPECT_EQ(text("tostring(dbg.connection:waitForConnection(-1))"), "false");
    EXPECT_EQ(text("tostring(dbg.connection:waitForConnection(65536))"), "false");
}

TEST_F(NetBindingTest, DebuggerConnectionIsTheSameObjectAfterAReboot) {
    auto current = [&] {
        return luabind::object_cast<net::Connection*>(luabind::globals(L)["dbg"]["connection"]);
    };
    EXPECT_EQ(current(), &lua::debuggerConnection());
    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    L = lua::state;
    EXPECT_EQ(current(), &lua::debuggerConnection());
    EXPECT_EQ(text("tostring(dbg.connection)"), "Connection");
}

TEST_F(NetBindingTest, BytesTravelBinarySafeThroughReadAndWrite) {
    test::Peer server;
    const unsigned port = server.listenAnywhere();
    ASSERT_EQ(run("info = net.lookupHost('localhost', " + std::to_string(port) +
                  ") assert(dbg.connection:connect(info))"),
              "");
    ASSERT_TRUE(updateUntil("dbg.connection.state == net.Connection.CONNECTED"));
    EXPECT_EQ(text("dbg.connection.info.name"), "localhost");
    test::Peer peer = server.accept();
    ASSERT_TRUE(peer.valid());

    const std::string bytes("\0\1\2\xff\x80zero\0", 10);
    EXPECT_EQ(text("tostring(dbg.connection:write('\\0\\1\\2\\255\\128zero\\0'))"), "10");
    EXPECT_EQ(peer.receive(10), bytes);

    peer.sendAll(bytes);
    usleep(20000);
    EXPECT_EQ(text("dbg.connection:read(0)"), "");
    EXPECT_EQ(text("dbg.connection:read(-3)"), "");
    EXPECT_EQ(text("dbg.connection:read(0/0)"), "");
    EXPECT_EQ(text("dbg.connection:read(100)"), bytes);
    EXPECT_EQ(text("dbg.connection.state"), "3");

    // At most 64 KiB per call, however many are asked for.
    peer.sendAll(std::string(70000, 'q'));
    usleep(50000);
    EXPECT_EQ(text("#dbg.connection:read(1e30)"), "65536");
    EXPECT_EQ(text("#dbg.connection:read(1/0)"), std::to_string(70000 - 65536));
}

TEST_F(NetBindingTest, WritingTheIpOfAnInfoRedirectsTheConnect) {
    test::Peer server;
    // A listener on 127.0.0.2 only.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = test::loopbackAddress(0, "127.0.0.2");
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    test::Peer listener(fd);
    const unsigned port = listener.localPort();
    ASSERT_EQ(run("info = net.lookupHost('localhost', " + std::to_string(port) +
                  ") info.ip = '127.0.0.2' assert(dbg.connection:connect(info))"),
              "");
    ASSERT_TRUE(updateUntil("dbg.connection.state ~= net.Connection.CONNECTING"));
    EXPECT_EQ(text("dbg.connection.info.ip"), "127.0.0.2");
    EXPECT_EQ(text("dbg.connection.state"), "3");
    EXPECT_TRUE(listener.accept().valid());

    // Text that is no address stores none, and nothing is connected to.
    EXPECT_EQ(text("(function() info.ip = 'not an address' return info.ip end)()"), "0.0.0.0");
    EXPECT_EQ(text("tostring(dbg.connection:connect(info))"), "false");
    EXPECT_EQ(text("(function() info.port = -5 return info.port end)()"), "0");
}

// A search the found function keeps is the script's own copy: resolving it
// after the browse (and a collection) is safe; quit() reaches the browse.
TEST_F(NetBindingTest, KeptSearchIsResolvedLaterAndQuitEndsTheBrowse) {
    fake.onStart = [](FakeDnsSd::Op& op) {
        if (op.kind == FakeDnsSd::Browse) {
            op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
            op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "beta"));
        } else if (op.kind == FakeDnsSd::Resolve) {
            op.queue.push_back(FakeDnsSd::resolveEntry("alpha.local.", 4242));
        } else if (op.kind == FakeDnsSd::Query) {
            op.queue.push_back(FakeDnsSd::recordEntry({127, 0, 0, 1}));
        }
    };
    ASSERT_EQ(run(R"lua(
        finder = net.ServiceFinder.new()
        found = {}
        assert(finder:find(function(search)
          found[#found + 1] = search
          assert(tostring(search) == "ServiceSearch")
          search:quit()
        end, "chat", "", 0))
        assert(finder:update() == nil)
    )lua"),
              "");
    EXPECT_FALSE(fake.last(FakeDnsSd::Browse)->queue.empty()); // beta never delivered
    EXPECT_TRUE(fake.last(FakeDnsSd::Browse)->freed);          // quit ended the browse
    ASSERT_EQ(run(R"lua(
        finder = nil
        collectgarbage() collectgarbage()
        local info = net.ServiceFinder.resolve(found[1], 1)
        assert(info.name == "alpha" and info.ip == "127.0.0.1" and info.port == 4242,
               info.name .. " " .. info.ip .. " " .. info.port)
        assert(#found == 1)
    )lua"),
              "");
    EXPECT_EQ(fake.last(FakeDnsSd::Resolve)->name, "alpha");
}

TEST_F(NetBindingTest, ScriptErrorInTheFoundFunctionIsReportedAndTheBrowseGoesOn) {
    fake.onStart = [](FakeDnsSd::Op& op) {
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "beta"));
    };
    std::vector<std::string> errors;
    lua::EventPublisher previous =
        lua::setEventPublisher([&](const char* event, const void* payload) {
            if (std::string(event) == "onLuaError")
                errors.push_back(static_cast<const char*>(payload));
            return true;
        });
    EXPECT_EQ(run(R"lua(
        names = {}
        finder = net.ServiceFinder.new()
        finder:find(function(search) names[#names + 1] = 1 error("found failed") end, "chat", "", 0)
        finder:update() finder:update()
        assert(#names == 2)
    )lua"),
              "");
    lua::setEventPublisher(previous);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("found failed"), std::string::npos);
}

// A finder polled from a coroutine (a script's network loop) calls its found
// function there, as from the main thread: no result is used up unheard.
// A found function that yields gets a Lua error (the engine's call is in
// between), reported, and the browse goes on.
TEST_F(NetBindingTest, FinderPolledFromACoroutineCallsItsFoundFunction) {
    fake.onStart = [](FakeDnsSd::Op& op) {
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "beta"));
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd, "gamma"));
    };
    std::vector<std::string> errors;
    lua::EventPublisher previous =
        lua::setEventPublisher([&](const char* event, const void* payload) {
            if (std::string(event) == "onLuaError")
                errors.push_back(static_cast<const char*>(payload));
            return true;
        });
    EXPECT_EQ(run(R"lua(
        calls = 0
        finder = net.ServiceFinder.new()
        assert(finder:find(function(search)
          calls = calls + 1
          if calls == 2 then coroutine.yield() end
        end, "chat", "", 0))
        local poll = coroutine.wrap(function()
          while true do finder:update() coroutine.yield() end
        end)
        poll() poll() poll()
        assert(calls == 3, calls .. " found calls")
        -- Still callable from the main thread afterwards.
        finder:stop()
    )lua"),
              "");
    lua::setEventPublisher(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("attempt to yield across"), std::string::npos) << errors[0];
}

// Finalisers that raise where the collector next runs: the garbage is made
// in the first found call, and under collector stress the allocations of
// the next call (the search's copy, before the function runs) run one of
// them. It is one more script error; the browse, its later results and
// quit() are unharmed.
TEST_F(NetBindingTest, FinaliserRaisingBeforeTheFoundFunctionRunsIsAScriptError) {
    fake.onStart = [](FakeDnsSd::Op& op) {
        for (int i = 0; i < 10; ++i)
            op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "peer"));
    };
    std::vector<std::string> errors;
    lua::EventPublisher previous =
        lua::setEventPublisher([&](const char* event, const void* payload) {
            if (std::string(event) == "onLuaError")
                errors.push_back(static_cast<const char*>(payload));
            return true;
        });
    ASSERT_EQ(run(R"lua(
        calls = 0
        local function raising() error("finaliser failed") end
        finder = net.ServiceFinder.new()
        assert(finder:find(function(search)
          calls = calls + 1
          if calls == 1 then
            local garbage = {} -- unreachable once the call returns
            for i = 1, 2 do
              garbage[i] = newproxy(true)
              getmetatable(garbage[i]).__gc = raising
            end
          end
          if calls == 3 then search:quit() end
        end, "chat", "", 0))
    )lua"),
              "");
    // The method is looked up before: its lookup calls a metamethod, which
    // collects as it returns.
    EXPECT_EQ(run("update = finder.update"), "");
    // The first finaliser runs (and raises) as the first call returns, a
    // script error; the collector goes on, and the second one raises at the
    // next allocation, in the update that made that call (the script's pcall
    // catches it) or in the preparation of the next call (a script error).
    ASSERT_EQ(luaL_loadstring(L, R"lua(
        caught = 0
        for i = 1, 11 do
          local ok, message = pcall(update, finder)
          if not ok and tostring(message):find("finaliser failed", 1, true) then
            caught = caught + 1
          end
        end
    )lua"),
              0);
    lua::setCollectorStress(L, 1000000);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), 0);
    lua::setCollectorStress(L, 0);
    lua::setEventPublisher(previous);
    int finaliserErrors = 0;
    for (const std::string& error : errors)
        if (error.find("finaliser failed") != std::string::npos) ++finaliserErrors;
    EXPECT_EQ(finaliserErrors + std::stoi(text("caught")), 2);
    // The third call's quit() ended the browse.
    EXPECT_EQ(text("calls"), "3");
    EXPECT_TRUE(fake.last(FakeDnsSd::Browse)->freed);
    EXPECT_FALSE(fake.freedWhileProcessing);
    EXPECT_EQ(fake.live(), 0);
}

// Collecting one finder stops its own browse only; find and stop from
// inside the found function wait until the library's call has returned.
TEST_F(NetBindingTest, FindersAreIndependentAndCollectingOneStopsIt) {
    fake.onStart = [](FakeDnsSd::Op& op) {
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
    };
    ASSERT_EQ(run(R"lua(
        a = net.ServiceFinder.new()
        b = net.ServiceFinder.new()
        assert(a:find(function() end, "chat", "", 0))
        assert(b:find(function() end, "chat", "", 0))
    )lua"),
              "");
    ASSERT_EQ(fake.ops.size(), 2u);
    ASSERT_EQ(run("a = nil collectgarbage() collectgarbage()"), "");
    EXPECT_TRUE(fake.ops[0]->freed);
    EXPECT_FALSE(fake.ops[1]->freed);
    ASSERT_EQ(run(R"lua(
        b:find(function(search) b:find(function() again = true end, "other", "", 0) end, "chat", "", 0)
        b:update()
        b:update()
        assert(again)
        b:stop()
    )lua"),
              "");
    EXPECT_FALSE(fake.freedWhileProcessing);
    EXPECT_EQ(fake.live(), 0);
}

// A found function that refers to its own finder (through an upvalue) does
// not keep the finder alive: dropping the finder collects both and stops
// the browse. The function still runs while the finder lives.
TEST_F(NetBindingTest, FinderReferredToByItsOwnFoundFunctionIsCollected) {
    fake.onStart = [](FakeDnsSd::Op& op) {
        op.queue.push_back(FakeDnsSd::browseEntry(kDnsSdAdd | kDnsSdMoreComing, "alpha"));
    };
    ASSERT_EQ(run(R"lua(
        calls = 0
        local f = net.ServiceFinder.new()
        f.note = "own field"
        assert(f:find(function(search) calls = calls + 1 f:stop() end, "chat", "", 0))
        f:update()
        assert(calls == 1 and f.note == "own field")
        assert(f:find(function(search) calls = calls + 1 assert(f) end, "chat", "", 0))
    )lua"),
              "");
    ASSERT_EQ(fake.ops.size(), 2u);
    EXPECT_TRUE(fake.ops[0]->freed);
    EXPECT_FALSE(fake.ops[1]->freed);
    ASSERT_EQ(run("collectgarbage() collectgarbage()"), "");
    EXPECT_TRUE(fake.ops[1]->freed);
    EXPECT_EQ(fake.live(), 0);
    // Another finder's table of values is not shared with the first's.
    ASSERT_EQ(run("local g = net.ServiceFinder.new() assert(g.note == nil)"), "");
}

} // namespace
