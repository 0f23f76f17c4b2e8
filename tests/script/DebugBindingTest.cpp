// dbg.print and the script print reaching the engine debug log, and the
// exact error texts scripts see when a math binding refuses its arguments.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "engine/DebugLog.h"
#include "script/LuaState.h"

namespace {

// A started state whose debug-log lines are collected while a chunk runs.
class DebugBindingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lua::initialize(false, nullptr, "scripts")); }
    void TearDown() override { lua::shutdown(); }

    // Runs the chunk and returns the log lines it produced.
    std::vector<std::string> logOf(const std::string& chunk) {
        std::vector<std::string> lines;
        // The sink gathers every log line while it is in scope and ends when logOf returns, so
        // only this chunk's lines are collected.
        dbg::ScopedSink sink([&lines](const std::string& line) { lines.push_back(line); });
        // A failing chunk is reported, but the lines logged before the failure are still returned.
        EXPECT_TRUE(lua::doString(chunk.c_str())) << chunk;
        return lines;
    }
};

TEST_F(DebugBindingTest, PrintPassesTheTextToTheLogUnformatted) {
    struct Case {
        const char* chunk;
        const char* logged;
    };
    // The second case holds printf directives that must come out unchanged, so the text is logged
    // as given and never used as a format; print joins its arguments with tabs, turns userdata
    // into text such as v2i(1, 2), and for print(1, nil, 3) only "1" is expected.
    const Case cases[] = {
        {"dbg.print('hello')", "hello"},
        {"dbg.print('100% sure: %s %d %n %%')", "100% sure: %s %d %n %%"},
        {"dbg.print('')", ""},
        {"print('a', 1, true)", "a\t1\ttrue"},
        {"print()", ""},
        {"print(1, nil, 3)", "1"},
        {"print('%s', v2i(1, 2), colorf(1))", "%s\tv2i(1, 2)\tcolorf(1, 1, 1, 1)"},
    };
    // Each chunk must make exactly one log line, so output split over lines or logged twice fails
    // here.
    for (const Case& c : cases) {
        const std::vector<std::string> lines = logOf(c.chunk);
        ASSERT_EQ(lines.size(), 1u) << c.chunk;
        EXPECT_EQ(lines[0], c.logged) << c.chunk;
    }
}

TEST_F(DebugBindingTest, DbgKeepsPrintAndTheEventsModulesOnPrint) {
    const std::vector<std::string> lines =
        logOf("dbg.print(type(dbg.print) .. ' ' .. tostring(dbg.onPrint ~= nil))");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "function true");
}

TEST_F(DebugBindingTest, RefusedArgumentsRaiseLuaErrorsWithTheNativeText) {
    struct Case {
        const char* expression;
        const char* message;
    };
    // Each message carries the C++ exception type and its quoted what() text, showing how a native
    // exception reaches the script as a Lua error.
    const Case cases[] = {
        {"v2i(1, 1) / 0", "std::logic_error: 'division by zero'"},
        {"v2i(1, 1) / v2i(1, 0)", "std::logic_error: 'division by zero'"},
        {"m4f.createIdentity():getRow(4)",
         "std::logic_error: 'm4f.getRow: index 4 out of range (size 4)'"},
        {"m4f.createIdentity():setCol(-1, v4f(1))",
         "std::logic_error: 'm4f.setCol: index -1 out of range (size 4)'"},
        {"vectorf():at(0)", "std::logic_error: 'vectorf.at: index 0 out of range (size 0)'"},
        {"v2i(0/0)", "std::runtime_error: 'integer argument: number expected, got nan'"},
        {"(function() local c = vectorv2f(); c.values = {v2f(1), 2} end)()",
         "std::logic_error: 'vectorv2f.values: the value at key 2 does not convert to an "
         "element'"},
        {"(function() local c = vectori(); c.values = 'x' end)()",
         "std::logic_error: 'vectori.values: table expected, got string'"},
    };
    for (const Case& c : cases) {
        // pcall turns the raised error into e, which is logged; a call that raised nothing logs
        // "no error", which no case expects.
        const std::string chunk = std::string("local ok, e = pcall(function() return ") +
                                  c.expression + " end) dbg.print(ok and 'no error' or e)";
        const std::vector<std::string> lines = logOf(chunk);
        ASSERT_EQ(lines.size(), 1u) << c.expression;
        EXPECT_EQ(lines[0], c.message) << c.expression;
    }
}

} // namespace
