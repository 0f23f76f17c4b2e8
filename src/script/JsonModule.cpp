#include "script/JsonModule.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "script/LuaState.h"
#include "script/evt/Callback.h"
#include "script/json/JsonReader.h"

namespace lua {

namespace {

// One token as the script sees it, copied out of the reader.
struct JsonToken {
    int type = 0;
    std::string str;     // text of a string or key token, "" otherwise
    int32_t integer = 0; // low 32 bits of an integer token, 0 otherwise
    float flt = 0.0f;    // a float token as a script number (beyond float range: +-inf)
};

float toScriptNumber(double value) {
    if (std::isnan(value)) return NAN;
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

struct ParseContext {
    lua_State* L;
    const luabind::object* function;
};

// Calls the script function with a copy of the token; errors are reported
// and the reading goes on.
void deliverToken(void* user, void* payload) {
    const auto* context = static_cast<const ParseContext*>(user);
    const auto* value = static_cast<const json::Value*>(payload);
    if (!value) return;
    lua_State* L = context->L;
    if (!lua_checkstack(L, 3)) return;
    const int top = lua_gettop(L);
    try {
        JsonToken token{value->type, value->str(), value->lowInt32(), toScriptNumber(value->flt())};
        lua_pushcfunction(L, onLuabindError);
        context->function->push(L);
        luabind::detail::convert_to_lua(L, token);
    } catch (const std::exception& error) {
        dbg::print("%s", error.what());
        lua_settop(L, top);
        return;
    }
    if (lua_pcall(L, 1, 0, top + 1) != 0) dbg::print("lua runtime error");
    lua_settop(L, top);
}

bool parse(const std::string& text, const luabind::object& function) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION) {
        char message[128];
        std::snprintf(message, sizeof message,
                      "bad argument #2 to 'parse' (function expected, got %s)",
                      lua_typename(L, luabind::type(function)));
        lua_pushstring(L, message);
        throw luabind::error(L);
    }
    ParseContext context{L, &function};
    const evt::Callback callback = evt::makeCallback(&deliverToken, &context);
    return json::parse(text, &callback);
}

int tokenType(const JsonToken& token) {
    return token.type;
}
std::string tokenText(const JsonToken& token) {
    return token.str;
}
int32_t tokenInteger(const JsonToken& token) {
    return token.integer;
}
float tokenFloat(const JsonToken& token) {
    return token.flt;
}

} // namespace

void bindJson(lua_State* L) {
    using namespace luabind;
    module(L, "json")[def("parse", &parse), class_<JsonToken>("Value")
                                                .property("type", &tokenType)
                                                .property("str", &tokenText)
                                                .property("int", &tokenInteger)
                                                .property("flt", &tokenFloat)];
}

void bindJsonConstants(lua_State* L) {
    static const char* const names[] = {
        "NONE", "ARRAY_BEGIN", "ARRAY_END", "OBJECT_BEGIN", "OBJECT_END", "INTEGER", "FLOAT",
        "NULL", "TRUE",        "FALSE",     "STRING",       "KEY",        "MAX"};
    luabind::object table = luabind::globals(L)["json"];
    if (luabind::type(table) != LUA_TTABLE) return;
    for (int kind = 0; kind <= static_cast<int>(json::TokenKind::Max); ++kind)
        table[names[kind]] = kind;
}

} // namespace lua
