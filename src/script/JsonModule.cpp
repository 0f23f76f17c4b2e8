#include "script/JsonModule.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" {
#include <lauxlib.h>
}
#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "script/ArgumentError.h"
#include "script/LuaState.h"
#include "script/json/JsonReader.h"

namespace lua {

namespace {

// Token values. Every token reaches the script function as a small userdata
// of its own (so a value kept from an earlier call stays distinct from later
// ones), holding only the number of the call it was made for. Its fields are
// read from the reader's token while that call runs: reading one afterwards
// is a Lua error. Besides the four read-only fields a value behaves as the
// engine's bound objects do: other fields can be set and read back, its
// metatable is hidden, tostring names it, and operators it lacks raise.

// One running parse; parses nest when a token function parses again.
struct Delivery {
    uint64_t call = 0; // the call running now, 0 between calls
    int kind = 0;
    const void* payload = nullptr;
    const Delivery* outer = nullptr;
};

// The innermost running parse (null when none runs) and the last call number
// handed out (call numbers are never reused).
const Delivery* g_innermost = nullptr;
uint64_t g_lastCall = 0;

struct TokenData {
    uint64_t call;
    bool ownFields; // its environment is a table of its own
};

// The registry key of the values' shared metatable.
char g_metatableKey;

const char* const kReadAfterCall = "json.Value: read after its call has returned";

float toScriptNumber(double value) {
    if (std::isnan(value)) return NAN;
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

// The field a key names: 0 none, 1 type, 2 str, 3 int, 4 flt.
int fieldOf(lua_State* L, int key) {
    if (lua_type(L, key) != LUA_TSTRING) return 0;
    size_t size = 0;
    const char* name = lua_tolstring(L, key, &size);
    if (size == 4) return std::memcmp(name, "type", 4) == 0 ? 1 : 0;
    if (size != 3) return 0;
    if (std::memcmp(name, "str", 3) == 0) return 2;
    if (std::memcmp(name, "int", 3) == 0) return 3;
    if (std::memcmp(name, "flt", 3) == 0) return 4;
    return 0;
}

// The token of the running call a value was made for, or null.
const Delivery* deliveryOf(const TokenData& token) {
    for (const Delivery* d = g_innermost; d; d = d->outer)
        if (d->call == token.call) return d;
    return nullptr;
}

void pushField(lua_State* L, int field, const Delivery& d) {
    json::Value value;
    value.value = d.payload;
    value.type = d.kind;
    switch (field) {
    case 1:
        lua_pushnumber(L, static_cast<lua_Number>(d.kind));
        break;
    case 2:
        if ((d.kind == static_cast<int>(json::TokenKind::String) ||
             d.kind == static_cast<int>(json::TokenKind::Key)) &&
            d.payload) {
            const auto* text = static_cast<const json::Text*>(d.payload);
            lua_pushlstring(L, text->data, text->size);
        } else {
            lua_pushliteral(L, "");
        }
        break;
    case 3:
        lua_pushnumber(L, static_cast<lua_Number>(value.lowInt32()));
        break;
    default:
        lua_pushnumber(L, toScriptNumber(value.flt()));
        break;
    }
}

// __index: a field of the running call, else what the script stored.
int tokenIndex(lua_State* L) {
    const auto* token = static_cast<const TokenData*>(lua_touserdata(L, 1));
    if (const int field = fieldOf(L, 2)) {
        const Delivery* d = deliveryOf(*token);
        if (!d) {
            lua_pushstring(L, kReadAfterCall);
            return lua_error(L);
        }
        pushField(L, field, *d);
        return 1;
    }
    if (!token->ownFields) {
        lua_pushnil(L);
        return 1;
    }
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

// __newindex: the fields are read-only; anything else is kept on the value.
int tokenNewIndex(lua_State* L) {
    auto* token = static_cast<TokenData*>(lua_touserdata(L, 1));
    if (fieldOf(L, 2)) {
        lua_pushfstring(L, "property '%s' is read only", lua_tostring(L, 2));
        return lua_error(L);
    }
    if (!token->ownFields) {
        lua_newtable(L);
        lua_setfenv(L, 1);
        token->ownFields = true;
    }
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// The operators: one the script stored on the value under the operator's
// name runs; the others raise as for the bound classes.
int tokenOperator(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    const bool unary = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    for (int i = 1; i <= 2; ++i) {
        if (!lua_getmetatable(L, i)) continue;
        lua_pushlightuserdata(L, &g_metatableKey);
        lua_rawget(L, LUA_REGISTRYINDEX);
        const bool ours = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (!ours) continue;
        if (!static_cast<const TokenData*>(lua_touserdata(L, i))->ownFields) continue;
        lua_getfenv(L, i);
        lua_getfield(L, -1, name);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_replace(L, -2);
        const int args = unary ? 1 : 2;
        lua_insert(L, 1);
        lua_settop(L, args + 1);
        lua_call(L, args, LUA_MULTRET);
        return lua_gettop(L);
    }
    if (std::strcmp(name, "__eq") == 0) {
        lua_pushboolean(L, lua_rawequal(L, 1, 2));
        return 1;
    }
    if (std::strcmp(name, "__tostring") == 0) {
        lua_pushfstring(L, "Value object: %p", lua_touserdata(L, 1));
        return 1;
    }
    lua_pushfstring(L, "class Value: no %s operator defined.", name);
    return lua_error(L);
}

void pushTokenMetatable(lua_State* L) {
    lua_pushlightuserdata(L, &g_metatableKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushcfunction(L, &tokenIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &tokenNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, 1);
    lua_setfield(L, -2, "__metatable");
    static const char* const operators[] = {"__add", "__sub",      "__mul",    "__div", "__mod",
                                            "__pow", "__lt",       "__le",     "__eq",  "__call",
                                            "__unm", "__tostring", "__concat", "__len"};
    for (const char* name : operators) {
        lua_pushstring(L, name);
        lua_pushboolean(L, std::strcmp(name, "__unm") == 0 || std::strcmp(name, "__len") == 0);
        lua_pushcclosure(L, &tokenOperator, 2);
        lua_setfield(L, -2, name);
    }
    lua_pushlightuserdata(L, &g_metatableKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Runs in protected mode for every token: makes the token's value and calls
// the script function (upvalue 1) with it; upvalue 2 is the values'
// metatable, upvalue 3 the parse's Delivery.
int callWithToken(lua_State* L) {
    const auto* d = static_cast<const Delivery*>(lua_touserdata(L, lua_upvalueindex(3)));
    lua_pushvalue(L, lua_upvalueindex(1));
    auto* token = static_cast<TokenData*>(lua_newuserdata(L, sizeof(TokenData)));
    token->call = d->call;
    token->ownFields = false;
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_setmetatable(L, -2);
    lua_call(L, 1, 0);
    return 0;
}

struct ParseContext {
    lua_State* L;
    int handler; // stack index of the message handler
    int caller;  // stack index of callWithToken
    Delivery delivery;
};

// The reader's token function: calls the script function with the token.
// A script error (reported through "onLuaError" by the message handler)
// ends the parse: returns 0.
int deliverToken(void* user, int kind, const void* payload) {
    auto* context = static_cast<ParseContext*>(user);
    lua_State* L = context->L;
    if (!lua_checkstack(L, 4)) return 0;
    const int top = lua_gettop(L);
    context->delivery.call = ++g_lastCall;
    context->delivery.kind = kind;
    context->delivery.payload = payload;
    lua_pushvalue(L, context->caller);
    const int status = lua_pcall(L, 0, 0, context->handler);
    context->delivery.call = 0;
    context->delivery.payload = nullptr;
    lua_settop(L, top);
    if (status == 0) return 1;
    dbg::print("lua runtime error");
    return 0;
}

bool parse(const std::string& text, const luabind::object& function) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION)
        raiseArgumentError(L, 2, "function", luabind::type(function));
    const int top = lua_gettop(L);
    ParseContext context{L, 0, 0, {}};
    context.delivery.outer = g_innermost;
    lua_pushcfunction(L, onLuabindError);
    context.handler = lua_gettop(L);
    function.push(L);
    pushTokenMetatable(L);
    lua_pushlightuserdata(L, &context.delivery);
    lua_pushcclosure(L, &callWithToken, 3);
    context.caller = lua_gettop(L);
    g_innermost = &context.delivery;
    const bool whole = json::parse(text, &deliverToken, &context);
    g_innermost = context.delivery.outer;
    lua_settop(L, top);
    return whole;
}

// The class json.Value as scripts see it in the module.
struct JsonToken {};

} // namespace

void bindJson(lua_State* L) {
    using namespace luabind;
    module(L, "json")[def("parse", &parse), class_<JsonToken>("Value")];
    pushTokenMetatable(L);
    lua_pop(L, 1);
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
