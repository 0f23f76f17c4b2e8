// json.parse from scripts: tokens in order with their fields, argument
// checks, failing token functions and kept token values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/DebugLog.h"
#include "script/LuaState.h"

namespace {

class LuaJsonTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        m_height = lua_gettop(lua::state);
        ASSERT_TRUE(lua::doString(
            "names = {} for k, v in pairs(json) do if type(v) == 'number' then names[v] = k end "
            "end "
            "function collect(text) "
            "  local out = {} "
            "  local ok = json.parse(text, function(v) "
            "    local s = names[v.type] "
            "    if v.type == json.KEY or v.type == json.STRING then s = s .. ' ' .. v.str end "
            "    if v.type == json.INTEGER then s = s .. ' ' .. v.int end "
            "    if v.type == json.FLOAT then s = s .. ' ' .. v.flt end "
            "    out[#out + 1] = s end) "
            "  return tostring(ok) .. ': ' .. table.concat(out, ',') "
            "end"));
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(lua::state), m_height);
        lua::shutdown();
    }

    static std::string eval(const std::string& expression) {
        lua_State* L = lua::state;
        const int top = lua_gettop(L);
        const std::string chunk = "return tostring(" + expression + ")";
        std::string out;
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            out = std::string("error: ") + lua_tostring(L, -1);
        else
            out = lua_tostring(L, -1);
        lua_settop(L, top);
        return out;
    }

    std::vector<std::string> lines;
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};

private:
    int m_height = 0;
};

TEST_F(LuaJsonTest, TokensArriveInOrderWithTheirFields) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"a": [1, 2.5e1, true, null], "b": "x"})",
         "true: OBJECT_BEGIN,KEY a,ARRAY_BEGIN,INTEGER 1,FLOAT 25,TRUE,NULL,ARRAY_END,KEY b,"
         "STRING x,OBJECT_END"},
        {"[4294967297]", "true: ARRAY_BEGIN,INTEGER 1,ARRAY_END"},
        {"[1e300, -1e300]", "true: ARRAY_BEGIN,FLOAT inf,FLOAT -inf,ARRAY_END"},
        {"[false, \"\\u00e9\"]", "true: ARRAY_BEGIN,FALSE,STRING \xc3\xa9,ARRAY_END"},
        {"[1, oops]", "false: ARRAY_BEGIN,INTEGER 1"},
        {"5", "false: "},
    };
    for (const Case& c : cases) {
        lua_pushstring(lua::state, c.text);
        lua_setglobal(lua::state, "text");
        EXPECT_EQ(eval("collect(text)"), c.expected) << c.text;
    }
}

TEST_F(LuaJsonTest, ConstantsNameTheTokenKinds) {
    EXPECT_EQ(eval("json.NONE .. json.ARRAY_BEGIN .. json.OBJECT_END .. json.KEY .. json.MAX"),
              "0141112");
}

TEST_F(LuaJsonTest, NonFunctionTokenHandlerIsAnArgumentError) {
    for (const char* bad : {"nil", "{}", "'f'"}) {
        const std::string result = eval(std::string("json.parse('[1]', ") + bad + ")");
        EXPECT_NE(result.find("bad argument #2 to 'parse' (function expected"), std::string::npos)
            << result;
    }
    EXPECT_NE(eval("json.parse(5 == 5, print)").find("No matching overload found"),
              std::string::npos);
}

TEST_F(LuaJsonTest, KeptTokenValuesStayReadableAfterTheParse) {
    EXPECT_EQ(eval("(function() local kept = {} "
                   "json.parse('[\"first\", \"second\"]', function(v) kept[#kept + 1] = v end) "
                   "collectgarbage() return kept[2].str .. kept[3].str end)()"),
              "firstsecond");
}

TEST_F(LuaJsonTest, FailingTokenFunctionIsReportedAndTheReadingGoesOn) {
    EXPECT_EQ(eval("(function() local n = 0 local ok = json.parse('[1, 2]', function(v) n = n + 1 "
                   "error('token') end) return tostring(ok) .. ' ' .. n end)()"),
              "true 4");
    int failures = 0;
    for (const std::string& line : lines)
        failures += line == "lua runtime error";
    EXPECT_EQ(failures, 4);
}

} // namespace
