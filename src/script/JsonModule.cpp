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

// Token values. Every token reaches the script function as a value of its
// own, so a value kept from an earlier call stays distinct from later ones:
// a light userdata holding the number of the call it was made for (made
// without allocating). Its fields are read from the reader's token while that
// call runs; reading one afterwards is a Lua error. Besides its four
// read-only fields a value behaves as the engine's bound objects do: other
// fields can be set and read back, its metatable is hidden, tostring names
// it, and operators it lacks raise.
//
// All light userdata of a Lua state share one metatable. The engine hands
// scripts no other light userdata; one that is not a token value (an even
// number: a token's is odd) has no fields and no operators.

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

// The registry key of the table of the fields scripts set on token values
// (keyed by value; made on first use, kept for the life of the state).
char g_fieldsKey;

const char* const kReadAfterCall = "json.Value: read after its call has returned";

float toScriptNumber(double value) {
    if (std::isnan(value)) return NAN;
    if (value > FLT_MAX) return INFINITY;
    if (value < -FLT_MAX) return -INFINITY;
    return static_cast<float>(value);
}

void* tokenValue(uint64_t call) {
    return reinterpret_cast<void*>(static_cast<uintptr_t>((call << 1) | 1u));
}

// The call number of the token value at `index` (0: not a token value).
uint64_t callOf(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TLIGHTUSERDATA) return 0;
    const auto bits = reinterpret_cast<uintptr_t>(lua_touserdata(L, index));
    return (bits & 1u) ? static_cast<uint64_t>(bits >> 1) : 0;
}

// The running delivery of call `call`, or null once that call has returned.
const Delivery* deliveryOf(uint64_t call) {
    for (const Delivery* d = g_innermost; d; d = d->outer)
        if (d->call == call) return d;
    return nullptr;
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

// Pushes the table of the fields set on the value at `index` and returns
// true; when there is none and `create` is false, pushes nothing.
bool pushOwnFields(lua_State* L, int index, bool create) {
    lua_pushlightuserdata(L, &g_fieldsKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        if (!create) return false;
        lua_newtable(L);
        lua_pushlightuserdata(L, &g_fieldsKey);
        lua_pushvalue(L, -2);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    lua_pushvalue(L, index);
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        if (!create) {
            lua_pop(L, 1);
            return false;
        }
        lua_newtable(L);
        lua_pushvalue(L, index);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    return true;
}

// __index: a field of the running call, else what the script stored.
int tokenIndex(lua_State* L) {
    const uint64_t call = callOf(L, 1);
    if (call == 0) return luaL_error(L, "attempt to index a userdata value");
    if (const int field = fieldOf(L, 2)) {
        const Delivery* d = deliveryOf(call);
        if (!d) {
            lua_pushstring(L, kReadAfterCall);
            return lua_error(L);
        }
        pushField(L, field, *d);
        return 1;
    }
    if (!pushOwnFields(L, 1, false)) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
}

// __newindex: the fields are read-only; anything else is kept for the value.
int tokenNewIndex(lua_State* L) {
    if (callOf(L, 1) == 0) return luaL_error(L, "attempt to index a userdata value");
    if (fieldOf(L, 2)) {
        lua_pushfstring(L, "property '%s' is read only", lua_tostring(L, 2));
        return lua_error(L);
    }
    pushOwnFields(L, 1, true);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    return 0;
}

// The operators (upvalues: name, unary): a function the script stored on a
// token value under the operator's name runs; the others raise as for the
// bound classes.
int tokenOperator(lua_State* L) {
    const char* name = lua_tostring(L, lua_upvalueindex(1));
    const bool unary = lua_toboolean(L, lua_upvalueindex(2)) != 0;
    for (int i = 1; i <= 2; ++i) {
        if (callOf(L, i) == 0 || !pushOwnFields(L, i, false)) continue;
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
    const bool token = callOf(L, 1) != 0 || callOf(L, 2) != 0;
    if (std::strcmp(name, "__eq") == 0) {
        lua_pushboolean(L, lua_rawequal(L, 1, 2));
        return 1;
    }
    if (std::strcmp(name, "__tostring") == 0) {
        lua_pushfstring(L, "%s: %p", token ? "Value object" : "userdata", lua_touserdata(L, 1));
        return 1;
    }
    if (!token) return luaL_error(L, "attempt to use a userdata value with %s", name);
    lua_pushfstring(L, "class Value: no %s operator defined.", name);
    return lua_error(L);
}

// Sets the metatable of the state's light userdata.
void setTokenMetatable(lua_State* L) {
    lua_pushlightuserdata(L, nullptr);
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
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

struct ParseContext {
    lua_State* L;
    int handler;  // stack index of the message handler
    int function; // stack index of the script function
    Delivery delivery;
};

// The reader's token function: calls the script function with the token's
// value. A script error (reported through "onLuaError" by the message
// handler) ends the parse: returns 0.
int deliverToken(void* user, int kind, const void* payload) {
    auto* context = static_cast<ParseContext*>(user);
    lua_State* L = context->L;
    if (!lua_checkstack(L, 3)) return 0;
    const int top = lua_gettop(L);
    Delivery& delivery = context->delivery;
    delivery.call = ++g_lastCall;
    delivery.kind = kind;
    delivery.payload = payload;
    lua_pushvalue(L, context->function);
    lua_pushlightuserdata(L, tokenValue(delivery.call));
    const int status = lua_pcall(L, 1, 0, context->handler);
    delivery.call = 0;
    delivery.payload = nullptr;
    lua_settop(L, top);
    if (status == 0) return 1;
    dbg::print("lua runtime error");
    return 0;
}

struct ParseRun {
    const std::string* text;
    bool whole;
};

// Protected, with the script function in slot 1: pushing the message
// handler allocates, and a finaliser may raise there.
int parseBody(lua_State* L, void* data) {
    auto* run = static_cast<ParseRun*>(data);
    ParseContext context{L, 0, 1, {}};
    lua_pushcfunction(L, onLuabindError);
    context.handler = lua_gettop(L);
    // From here on nothing raises: the token calls are protected calls.
    context.delivery.outer = g_innermost;
    g_innermost = &context.delivery;
    run->whole = json::parse(*run->text, &deliverToken, &context);
    g_innermost = context.delivery.outer;
    return 0;
}

bool parse(const std::string& text, const luabind::object& function) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION)
        raiseArgumentError(L, 2, "function", luabind::type(function));
    ParseRun run{&text, false};
    function.push(L);
    if (callProtected(L, Handler::Luabind, parseBody, &run, 1) != 0) {
        dbg::print("lua runtime error");
        return false;
    }
    return run.whole;
}

// The class json.Value as scripts find it in the module; token values are
// not made through it.
struct JsonToken {};

} // namespace

void bindJson(lua_State* L) {
    using namespace luabind;
    module(L, "json")[def("parse", &parse), class_<JsonToken>("Value")];
    setTokenMetatable(L);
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
