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
        // `names` maps each numeric json constant back to its key, so tokens print as their
        // constant names. `collect` returns the parse result, ": ", then the tokens joined by
        // commas, adding the text or number field where the token has one.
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

    // The expression is wrapped in tostring, so the result is always text, or "error: " followed
    // by the message.
    static std::string eval(const std::string& expression) {
        lua_State* L = lua::state;
        const int top = lua_gettop(L);
        const std::string chunk = "return tostring(" + expression + ")";
        std::string out;
        // pcall keeps exactly one result; `top` removes it afterwards.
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
        // Passed as a global so the JSON text needs no quoting inside the Lua chunk.
        lua_pushstring(lua::state, c.text);
        lua_setglobal(lua::state, "text");
        EXPECT_EQ(eval("collect(text)"), c.expected) << c.text;
    }
}

TEST_F(LuaJsonTest, ConstantsNameTheTokenKinds) {
    // The concatenation is NONE 0, ARRAY_BEGIN 1, OBJECT_END 4, KEY 11 and MAX 12, giving
    // "0141112".
    EXPECT_EQ(eval("json.NONE .. json.ARRAY_BEGIN .. json.OBJECT_END .. json.KEY .. json.MAX"),
              "0141112");
}

// nil, a table and a string are all refused as the token handler.
TEST_F(LuaJsonTest, NonFunctionTokenHandlerIsAnArgumentError) {
    for (const char* bad : {"nil", "{}", "'f'"}) {
        // Positioned like Lua's own argument errors: the calling chunk's line.
        const std::string result = eval(std::string("json.parse('[1]', ") + bad + ")");
        EXPECT_NE(result.find("\"]:1: bad argument #2 to 'parse' (function expected"),
                  std::string::npos)
            << result;
    }
    // A boolean first argument matches no parse overload, so overload resolution fails before the
    // arguments are checked.
    EXPECT_NE(eval("json.parse(5 == 5, print)").find("No matching overload found"),
              std::string::npos);
}

TEST_F(LuaJsonTest, TokenValuesAreReadableOnlyDuringTheirCall) {
    // Four calls: ARRAY_BEGIN, "first", "second", ARRAY_END. From the second call on, reading the
    // previous token fails.
    ASSERT_TRUE(lua::doString("kept = {} texts = {} stale = {} "
                              "json.parse('[\"first\", \"second\"]', function(v) "
                              "  texts[#texts + 1] = v.str "
                              "  if kept[1] then stale[#stale + 1] = tostring(pcall(function() "
                              "    return kept[#kept].str end)) end "
                              "  kept[#kept + 1] = v "
                              "end)"));
    // The non-string tokens give an empty str, so texts joins to ",first,second,". The three stale
    // reads each give false.
    EXPECT_EQ(eval("table.concat(texts, ',') .. ' ' .. table.concat(stale, ',')"),
              ",first,second, false,false,false");
    // Every field of a kept token raises the same error once its call has returned.
    for (const char* read : {"kept[2].str", "kept[3].type", "kept[1].int", "kept[2].flt"})
        EXPECT_NE(eval(read).find("json.Value: read after its call has returned"),
                  std::string::npos)
            << read;
}

// A token value behaves as the engine's bound objects do, during its call
// and after it.
TEST_F(LuaJsonTest, TokenValuesBehaveAsBoundObjects) {
    // Inside the call, a token value has read-only fields but accepts new named and numbered
    // entries. It has a metatable and no arithmetic or call operators, and it stays readable
    // through a nested parse. Its own entries remain after the call.
    ASSERT_TRUE(lua::doString(
        "results = {} "
        "local function try(f) local ok, e = pcall(f) return ok and tostring(e) or e end "
        "json.parse('[7]', function(v) "
        "  if v.type ~= json.INTEGER then return end "
        "  kept = v "
        "  results.write = try(function() v.int = 1 end) "
        "  v.note = 'mine' v[3] = 'three' "
        "  results.own = v.note .. ',' .. v[3] .. ',' .. tostring(v.other) "
        "  results.tostring = tostring(v):match('^Value object: ') and 'named' or tostring(v) "
        "  results.metatable = tostring(getmetatable(v)) "
        "  results.add = try(function() return v + 1 end) "
        "  results.call = try(function() return v() end) "
        "  results.same = tostring(v == v) .. ',' .. type(v) "
        "  json.parse('[\"in\"]', function(w) "
        "    if w.type == json.STRING then results.nested = w.str .. ',' .. v.int end end) "
        "  results.after = v.int "
        "end)"));
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"results.write", "property 'int' is read only"},
        {"results.own", "mine,three,nil"},
        {"results.tostring", "named"},
        {"results.metatable", "true"},
        {"results.add", "class Value: no __add operator defined."},
        {"results.call", "class Value: no __call operator defined."},
        {"results.same", "true,userdata"},
        {"results.nested", "in,7"},
        {"results.after", "7"},
        {"kept.note", "mine"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaJsonTest, FailingTokenFunctionEndsTheParseAndIsReportedOnce) {
    // A string long enough that the reader's buffer moves to the heap: the
    // parser must still be freed.
    const std::string longString = "[\"" + std::string(5000, 'a') + "\", 1]";
    const struct {
        std::string text;
        int failAt;
        int calls;
    } cases[] = {{"[1, 2, 3]", 1, 1}, {"[1, 2, 3]", 3, 3}, {longString, 2, 2}};
    // Every reported failure is appended to `reports`, which is emptied before each case.
    ASSERT_TRUE(lua::doString("onLuaError:subscribe(function(t, text) "
                              "reports[#reports + 1] = text end, {})"));
    for (const auto& c : cases) {
        // Cleared so the log lines are counted per case.
        lines.clear();
        ASSERT_TRUE(lua::doString("reports = {}"));
        // The immediately called function keeps `n` local. Its result is the parse result, the
        // number of calls made and the number of reports.
        const std::string chunk = "(function() local n = 0 local ok = json.parse('" + c.text +
                                  "', function(v) n = n + 1 if n == " + std::to_string(c.failAt) +
                                  " then error('stop here') end end) "
                                  "return tostring(ok) .. ' ' .. n .. ' ' .. #reports end)()";
        // Exactly one report per failure, and no calls after it.
        EXPECT_EQ(eval(chunk), "false " + std::to_string(c.calls) + " 1") << c.text.substr(0, 20);
        EXPECT_NE(eval("reports[1]").find("stop here"), std::string::npos);
        int failures = 0;
        for (const std::string& line : lines) failures += line == "lua runtime error";
        EXPECT_EQ(failures, 1);
    }
}

} // namespace
