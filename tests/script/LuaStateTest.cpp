// The Lua state through real scripts: the loader under the scheme "lua",
// require order, digests, error texts, doString, print and the allocator.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "script/LuaCalls.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace {

namespace fs = std::filesystem;

// A bundle folder whose scheme "lua" serves <root>/Resources/scripts, a
// started state, and the "onLuaError" reports and log lines it produced.
class LuaStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zv-lua-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_resources = m_root + "/Resources";
        fs::create_directories(m_resources + "/scripts");
        engine::Files::get().setResourceFolder(m_resources);
        engine::Files::get().setExpectedDigests(nullptr);
        lua::setEventPublisher([this](const char* event, const void* payload) {
            events.push_back(event);
            if (std::string(event) == "onLuaError" && listenToErrors) {
                errors.push_back(static_cast<const char*>(payload));
                if (onError) onError();
                return true;
            }
            if (std::string(event) == "onLuaShutdown")
                shutdownPayloads.push_back(*static_cast<const bool*>(payload));
            return false;
        });
    }
    void TearDown() override {
        lua::shutdown();
        lua::setEventPublisher({});
        engine::Files::get().setExpectedDigests(nullptr);
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    void script(const std::string& name, const std::string& text) const {
        const fs::path path = m_resources + "/scripts/" + name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string scriptPath(const std::string& name) const {
        return m_resources + "/scripts/" + name;
    }
    // Declares the scheme (after the scripts are written: read-only schemes
    // list their files when the manifest is applied) and starts the state.
    void start(bool verify = false) {
        std::ofstream(m_resources + "/manifest.json")
            << "{\"schemes\": [{\"scheme\": \"lua\", \"path\": \"scripts\", \"mode\": \"r\", "
               "\"verify\": "
            << (verify ? "true" : "false") << "}]}";
        engine::Files::get().loadManifest("manifest.json");
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    }

    // The global `name` as text ("<nil>" when it is nil or not text).
    static std::string global(const char* name) {
        lua_getglobal(lua::state, name);
        const char* text = lua_tostring(lua::state, -1);
        std::string result = text ? text : "<nil>";
        lua_pop(lua::state, 1);
        return result;
    }
    // Runs `chunk`, which must succeed, and returns the global `result`.
    static std::string run(const std::string& chunk) {
        EXPECT_TRUE(lua::doString(chunk.c_str())) << chunk;
        return global("result");
    }
    bool logged(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> events;
    std::vector<std::string> errors;
    std::vector<bool> shutdownPayloads;
    std::vector<std::string> lines;
    std::function<void()> onError;
    bool listenToErrors = true;
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};

private:
    std::string m_root;
    std::string m_resources;
};

TEST_F(LuaStateTest, RequirePrefersSourceOverPrecompiledChunk) {
    struct Case {
        bool withSource;
        const char* expected;
    };
    for (const Case& c : {Case{false, "luc"}, Case{true, "lua"}}) {
        SCOPED_TRACE(c.expected);
        script("engine_src.lua", "which = 'luc'");
        const std::string luac = std::string(ZV_LUAC_PATH) + " -o " + scriptPath("engine.luc") +
                                 " " + scriptPath("engine_src.lua");
        ASSERT_EQ(std::system(luac.c_str()), 0);
        fs::remove(scriptPath("engine_src.lua"));
        fs::remove(scriptPath("engine.lua"));
        if (c.withSource) script("engine.lua", "which = 'lua'");
        start();
        EXPECT_TRUE(lua::doString("require 'engine'"));
        EXPECT_EQ(global("which"), c.expected);
        EXPECT_TRUE(errors.empty());
        lua::shutdown();
    }
}

TEST_F(LuaStateTest, RequireMapsDotsToFoldersAndListsTriedNames) {
    script("game/level.lua", "return 'level module'");
    start();
    EXPECT_EQ(run("result = require 'game.level'"), "level module");
    EXPECT_EQ(run("local ok, err = pcall(require, 'missing.mod') result = err"),
              "module 'missing.mod' not found:\n\tno field package.preload['missing.mod']"
              "\n\tno file 'missing/mod.lua'\n\tno file 'missing/mod.luc'");
    // A long search path lists every name it tried.
    EXPECT_EQ(
        run("package.path = string.rep('?.x;', 200) "
            "local ok, err = pcall(require, 'zz') local _, n = string.gsub(err, 'no file', '') "
            "result = n"),
        "200");
}

TEST_F(LuaStateTest, ScriptRefusedByItsDigestCountsAsMissing) {
    script("good.lua", "result = 'good'");
    script("bad.lua", "result = 'bad'");
    auto table = std::make_unique<engine::Files::DigestTable>();
    (*table)[engine::URI("lua", "good.lua")] =
        engine::md5(std::string("result = 'good'").data(), 15);
    (*table)[engine::URI("lua", "bad.lua")] = engine::md5("something else", 14);
    engine::Files::get().setExpectedDigests(std::move(table));
    start(true);
    EXPECT_TRUE(lua::scriptExists("good.lua"));
    EXPECT_FALSE(lua::scriptExists("bad.lua"));
    EXPECT_EQ(run("require 'good'"), "good");
    EXPECT_EQ(run("local ok, err = pcall(require, 'bad') result = tostring(ok)"), "false");
    EXPECT_EQ(run("local ok, err = pcall(dofile, 'bad.lua') result = err"),
              "Failed to open bad.lua");
}

TEST_F(LuaStateTest, FileFunctionsReadOnlyThroughTheFileLayer) {
    script("empty.lua", "");
    script("value.lua", "return 7");
    start();
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"result = dofile('value.lua')", "7"},
        {"result = loadfile('value.lua')()", "7"},
        {"local ok, err = pcall(dofile, 'missing.lua') result = err", "Failed to open missing.lua"},
        {"local f, err = loadfile('missing.lua') result = tostring(f) .. ' ' .. err",
         "nil Failed to open missing.lua"},
        {"local f, err = loadfile('empty.lua') result = err", "Failed to read empty.lua"},
        {"local f, err = loadfile() result = err", "Failed to open (no file name given)"},
        {"local ok, err = pcall(dofile) result = err", "Failed to open (no file name given)"},
        // The script folder is not reachable as a disk path either.
        {"local f, err = loadfile('" __FILE__ "') result = tostring(f)", "nil"},
        {"result = package.path", "?.lua;?.luc"},
        {"result = package.cpath", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.chunk), c.expected) << c.chunk;
    EXPECT_TRUE(logged("luaL_loadfile: lua://value.lua"));
}

TEST_F(LuaStateTest, ChunksAreNamedByTheirPath) {
    script("named.lua", "\n\nerror('boom')");
    start();
    EXPECT_EQ(run("local ok, err = pcall(dofile, 'named.lua') result = err"),
              "[string \"named.lua\"]:3: boom");
}

TEST_F(LuaStateTest, PrintJoinsArgumentsWithTabsUpToTheFirstNil) {
    start();
    ASSERT_TRUE(lua::doString("dbg.print = function(text) printed = text end"));
    struct Case {
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"print('a', 1, true)", "a\t1\ttrue"},
        {"print()", ""},
        {"print(1, nil, 3)", "1"},
        {"print('%s%d')", "%s%d"},
        {"print(nil, 'x')", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(lua::doString("printed = '<not called>'"));
        ASSERT_TRUE(lua::doString(c.call)) << c.call;
        EXPECT_EQ(global("printed"), c.expected) << c.call;
    }
}

TEST_F(LuaStateTest, DoStringKeepsTheStackAndReportsOnlyRunTimeErrors) {
    start();
    const int height = lua_gettop(lua::state);
    EXPECT_FALSE(lua::doString("this is not lua"));
    EXPECT_EQ(lua_gettop(lua::state), height);
    EXPECT_TRUE(errors.empty());

    EXPECT_FALSE(lua::doString("error('broken')"));
    EXPECT_EQ(lua_gettop(lua::state), height);
    EXPECT_EQ(errors, std::vector<std::string>{"[string \"error('broken')\"]:1: broken"});

    EXPECT_FALSE(lua::doString(nullptr));
    EXPECT_TRUE(lua::doString("x = 1"));
    EXPECT_EQ(lua_gettop(lua::state), height);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(LuaStateTest, ErrorsGoToTheLogWhenNobodyListens) {
    listenToErrors = false;
    start();
    EXPECT_FALSE(lua::doString("error('unheard')"));
    EXPECT_TRUE(logged("unheard"));
    lua::reportError(nullptr);
    EXPECT_TRUE(errors.empty());
}

// An error value that is not text, raised in a chunk run by doString (the
// engine script's top level at start-up), is reported with where it was
// raised and what it was; its metamethods are not run (one that fails or
// yields would otherwise lose the report).
TEST_F(LuaStateTest, DoStringReportsErrorValuesThatAreNotText) {
    start();
    struct Case {
        const char* chunk;
        const char* expected;
    };
    const Case cases[] = {
        {"error({code = 1})", "[string \"error({code = 1})\"]:1: (error object is a table value)"},
        {"error()", "[string \"error()\"]:1: (error object is a nil value)"},
        {"local v = setmetatable({}, {__tostring = function() error('in tostring') end})\n"
         "error(v)",
         "[string \"local v = setmetatable({}, {__tostring = fu...\"]:2: "
         "(error object is a table value)"},
        {"local function fails()\n  error(true)\nend\nfails()",
         "[string \"local function fails()...\"]:2: (error object is a boolean value)"},
        // Raised inside a metamethod: the metamethod's line.
        {"local t = setmetatable({}, {__index = function() error(print) end})\nreturn t.x",
         "[string \"local t = setmetatable({}, {__index = funct...\"]:1: "
         "(error object is a function value)"},
        {"error(12)", "[string \"error(12)\"]:1: 12"},
    };
    const int height = lua_gettop(lua::state);
    for (const Case& c : cases) {
        errors.clear();
        EXPECT_FALSE(lua::doString(c.chunk)) << c.chunk;
        EXPECT_EQ(errors, std::vector<std::string>{c.expected}) << c.chunk;
        EXPECT_EQ(lua_gettop(lua::state), height);
    }
}

// Every report reaches standard error too, heard or not; a message repeated
// (a hook failing every frame) is written once, then counted.
TEST_F(LuaStateTest, ReportsGoToStandardErrorWithRepeatsCounted) {
    start();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lua::doString("error('first')"));
    for (int i = 0; i < 120; ++i)
        lua::reportError("every frame");
    lua::reportError("changed");
    lua::setErrorEcho(false);
    lua::reportError("silenced");
    lua::setErrorEcho(true);
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "script error: [string \"error('first')\"]:1: first\n"
                    "script error: every frame\n"
                    "script error: last message repeated 119 times\n"
                    "script error: changed\n");
    EXPECT_EQ(errors.size(), 123u) << "every report is still published";

    // An empty first message (after the echo was switched back on) is a
    // message of its own, written, not a repeat of nothing.
    lua::setErrorEcho(false);
    lua::setErrorEcho(true);
    testing::internal::CaptureStderr();
    lua::reportError("");
    lua::reportError("");
    lua::reportError("after");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "script error: \n"
              "script error: last message repeated 1 time\n"
              "script error: after\n");
}

// Messages that alternate (two actors failing on lines of their own every
// frame) are each written once and counted, however they interleave; a new
// message first writes the counts so far. Only the latest 64 messages are
// remembered: one seen before those comes back as new.
TEST_F(LuaStateTest, AlternatingReportsAreEachWrittenOnceAndCounted) {
    start();
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 100; ++frame)
        for (const char* message : {"a fails", "b fails", "c fails"})
            lua::reportError(message);
    lua::reportError("then another");
    for (int i = 0; i < 64; ++i)
        lua::reportError(("distinct " + std::to_string(i)).c_str());
    lua::reportError("a fails");
    lua::setErrorEcho(false);
    lua::setErrorEcho(true);
    const std::string text = testing::internal::GetCapturedStderr();
    std::string expected = "script error: a fails\n"
                           "script error: b fails\n"
                           "script error: c fails\n"
                           "script error: repeated 99 times: a fails\n"
                           "script error: repeated 99 times: b fails\n"
                           "script error: repeated 99 times: c fails\n"
                           "script error: then another\n";
    for (int i = 0; i < 64; ++i)
        expected += "script error: distinct " + std::to_string(i) + "\n";
    expected += "script error: a fails\n";
    EXPECT_EQ(text, expected);
}

// The text of an error in a hook: source and line of the hook, the name of
// the raising function, and Lua's message.
TEST_F(LuaStateTest, HookErrorTextNamesSourceLineFunctionAndMessage) {
    script("x.lua", "local M = {}\n\n\n\n\n\n\n\n\n\nfunction M.tick(self)\n  error('boom')\nend\n"
                    "function M.body(self)\n  local t = nil\n  return t.field\nend\n"
                    "function M.table(self)\n  error({})\nend\n"
                    "function M.property(self)\n  local v = v2f(1, 2)\n  v.x = {}\nend\n"
                    "M.native = coroutine.yield\n"
                    "return M");
    start();
    ASSERT_TRUE(lua::doString("hooks = require 'x'"));
    lua_getglobal(lua::state, "hooks");
    const engine::ScriptValue hooks = lua::makeValue(lua::state, -1);
    lua_pop(lua::state, 1);
    const int height = lua_gettop(lua::state);

    struct Case {
        const char* member;
        const char* expected;
    };
    const Case cases[] = {
        {"tick", "[string \"x.lua\"]:12: error - [string \"x.lua\"]:12: boom"},
        // No Lua caller above the hook and no name for it: the hook's own position.
        {"body", "[string \"x.lua\"]:16: ? - [string \"x.lua\"]:16: attempt to index local 't' "
                 "(a nil value)"},
        {"table", "[string \"x.lua\"]:19: error - (error object is a table value)"},
        // A property set with a value of the wrong type fails in native code
        // under native code: the script's line that set it.
        {"property", "[string \"x.lua\"]:23: ? - No matching overload found, candidates:\n"
                     "void <unknown>(v2f&,custom [float])"},
        // A native hook: nothing of the script's above it.
        {"native", "[C]:-1: ? - attempt to yield across metamethod/C-call boundary"},
    };
    for (const Case& c : cases) {
        errors.clear();
        lines.clear();
        EXPECT_FALSE(lua::callMember(hooks, c.member)) << c.member;
        EXPECT_EQ(errors, std::vector<std::string>{c.expected});
        EXPECT_TRUE(logged("lua runtime error"));
        EXPECT_EQ(lua_gettop(lua::state), height);
    }
}

TEST_F(LuaStateTest, ErrorRaisedWhilePublishingAnErrorKeepsTheOuterText) {
    start();
    ASSERT_TRUE(lua::doString("function outer() error('outer') end function inner() "
                              "error('inner') end"));
    std::vector<std::string> seen;
    int depth = 0;
    onError = [&] {
        ++depth;
        if (depth == 1) {
            const std::string outerText = errors.back();
            EXPECT_FALSE(lua::callGlobal("inner"));
            seen.push_back(outerText);
        }
        --depth;
    };
    const int height = lua_gettop(lua::state);
    EXPECT_FALSE(lua::callGlobal("outer"));
    ASSERT_EQ(errors.size(), 1u); // the nested report is not published again
    EXPECT_NE(errors[0].find("outer"), std::string::npos);
    EXPECT_EQ(seen, errors);
    EXPECT_TRUE(logged("inner"));
    EXPECT_EQ(lua_gettop(lua::state), height);
}

// Native code calling through luabind gets the same formatted report; the
// error value luabind leaves is the caller's to remove.
TEST_F(LuaStateTest, LuabindCallsReportWithTheSameFormat) {
    start();
    ASSERT_TRUE(lua::doString("function failing() error('via luabind') end"));
    const int height = lua_gettop(lua::state);
    bool thrown = false;
    try {
        luabind::call_function<void>(lua::state, "failing");
    } catch (const luabind::error&) {
        thrown = true;
    }
    EXPECT_TRUE(thrown);
    ASSERT_EQ(lua_gettop(lua::state), height + 1);
    lua_pop(lua::state, 1);
    const std::string source = "[string \"function failing() error('via luabind') end\"]:1";
    EXPECT_EQ(errors, std::vector<std::string>{source + ": error - " + source + ": via luabind"});
}

TEST_F(LuaStateTest, RemoteDebuggerThatIsMissingIsLoggedAndSkipped) {
    start();
    lua::shutdown();
    EXPECT_TRUE(lua::initialize(true, nullptr, "scripts"));
    EXPECT_TRUE(logged("lua::initialize: Error requiring remote debugger, skipping..."));
}

TEST_F(LuaStateTest, RequestRebootReturnsNothing) {
    start();
    EXPECT_EQ(run("result = tostring(select('#', requestReboot()))"), "0");
    EXPECT_TRUE(lua::rebootRequested());
}

TEST_F(LuaStateTest, StartupAndReplacementPublishLifecycleEvents) {
    start();
    EXPECT_EQ(events, std::vector<std::string>{"onLuaStartup"});
    ASSERT_TRUE(lua::doString("kept = {}"));
    lua_getglobal(lua::state, "kept");
    engine::ScriptValue kept = lua::makeValue(lua::state, -1);
    lua_pop(lua::state, 1);

    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    EXPECT_EQ(shutdownPayloads, std::vector<bool>{true});
    // A value of the closed state reads nil and is released safely.
    EXPECT_FALSE(lua::callMember(kept, "tick"));
    kept.reset();
    EXPECT_EQ(global("kept"), "<nil>");
}

TEST_F(LuaStateTest, HandedInStateIsUsedAsIsAndNotClosed) {
    lua_State* own = luaL_newstate();
    luaL_openlibs(own);
    ASSERT_TRUE(lua::initialize(false, own, "scripts"));
    EXPECT_EQ(lua::state, own);
    EXPECT_TRUE(lua::doString("handed = 'yes'"));
    lua::shutdown();
    EXPECT_EQ(lua::state, nullptr);
    lua_getglobal(own, "handed"); // still open: ours to close
    EXPECT_STREQ(lua_tostring(own, -1), "yes");
    lua_close(own);
}

TEST_F(LuaStateTest, HandingInTheCurrentStateKeepsItOpen) {
    start();
    lua_State* current = lua::state;
    ASSERT_TRUE(lua::doString("survivor = 'still here'"));
    ASSERT_TRUE(lua::initialize(false, current, "scripts"));
    EXPECT_EQ(lua::state, current);
    EXPECT_EQ(global("survivor"), "still here");
}

// A subscriber of "onLuaError" that throws must not leave the report's
// re-entry guard set: later reports are published again.
TEST_F(LuaStateTest, ThrowingErrorSubscriberDoesNotSilenceLaterReports) {
    start();
    int published = 0;
    lua::setEventPublisher([&](const char* event, const void*) -> bool {
        if (std::string(event) != "onLuaError") return false;
        ++published;
        throw std::runtime_error("subscriber failed");
    });
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(lua::reportError("boom"), std::runtime_error);
    EXPECT_EQ(published, 2);
}

// A core module that cannot be registered fails the start-up, loudly.
TEST_F(LuaStateTest, FailedCoreRegistrationFailsTheStartOnStderr) {
    lua_State* own = luaL_newstate();
    luaL_openlibs(own);
    // A coroutine handed in as the state: the binding library refuses to
    // register anything on it.
    lua_State* thread = lua_newthread(own);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(lua::initialize(false, thread, "scripts"));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("lua::bindCoreModules"), std::string::npos) << err;
    EXPECT_EQ(lua::state, nullptr);
    lua_close(own);
}

// The collector's pause as a script reads it (setting it returns the old one).
int pauseOf(lua_State* L) {
    const int pause = lua_gc(L, LUA_GCSETPAUSE, 0);
    lua_gc(L, LUA_GCSETPAUSE, pause);
    return pause;
}

// A start-up scope tightens the pause for its life only, and never loosens
// one: collector stress stays, and a pause a script chose inside the scope
// is the one that holds after it.
TEST_F(LuaStateTest, StartUpCollectionTightensThePauseForItsLifeOnly) {
    struct Case {
        const char* name;
        int before;
        const char* inside; // run inside the scope (null: nothing)
        int during;
        int after;
    };
    const Case cases[] = {
        {"default pacing", 200, nullptr, lua::StartUpCollection::kStartUpPause, 200},
        {"a looser pause", 300, nullptr, lua::StartUpCollection::kStartUpPause, 300},
        {"collector stress", 0, nullptr, 0, 0},
        {"script sets its own", 200, "collectgarbage('setpause', 150)", 150, 150},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lua_gc(lua::state, LUA_GCSETPAUSE, c.before);
        {
            const lua::StartUpCollection collecting(lua::state);
            if (c.inside) {
                ASSERT_TRUE(lua::doString(c.inside));
            }
            EXPECT_EQ(pauseOf(lua::state), c.during);
        }
        EXPECT_EQ(pauseOf(lua::state), c.after);
    }
    lua_gc(lua::state, LUA_GCSETPAUSE, 200);
    // Without a state: nothing.
    const lua::StartUpCollection none(nullptr);
}

TEST(LuaAllocate, ShrinkKeepsTheBlockGrowthCopiesFreeAcceptsNull) {
    void* block = lua::allocate(nullptr, nullptr, 0, 16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, 16);
    EXPECT_EQ(lua::allocate(nullptr, block, 16, 8), block);
    EXPECT_EQ(lua::allocate(nullptr, block, 16, 16), block);
    void* grown = lua::allocate(nullptr, block, 16, 64);
    ASSERT_NE(grown, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<unsigned char*>(grown)[i], 0x5a);
    EXPECT_EQ(lua::allocate(nullptr, grown, 64, 0), nullptr);
    EXPECT_EQ(lua::allocate(nullptr, nullptr, 0, 0), nullptr);
}

TEST(LuaPanicDeathTest, UnprotectedErrorIsLoggedBeforeTheProcessEnds) {
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            dbg::setSink([](const std::string& line) { fprintf(stderr, "%s\n", line.c_str()); });
            lua::initialize(false, nullptr, "scripts");
            lua_pushstring(lua::state, "escaped");
            lua_error(lua::state);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "unprotected error.*escaped");
}

} // namespace
