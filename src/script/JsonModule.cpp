#include "script/JsonModule.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "script/ArgumentError.h"
#include "script/LuaState.h"
#include "script/json/JsonReader.h"

namespace lua {

namespace {

// One token as the script sees it: copied out of the reader, readable only
// during the call it was made for (the reader's memory it describes is gone
// afterwards; reading it later is a Lua error, as for any stale value).
struct JsonToken {
    // The number of the call running now, shared by every token of a parse
    // (0 once the parse is over).
    std::shared_ptr<const uint64_t> running;
    uint64_t call = 0;   // the call this token was made for
    int type = 0;
    std::string str;     // text of a string or key token, "" otherwise
    int32_t integer = 0; // low 32 bits of an integer token, 0 otherwise
    float flt = 0.0f;    // a float token as a script number (beyond float range: +-inf)

    const JsonToken& checked() const {
        if (!running || *running != call)
            throw std::runtime_error("json.Value: read after its call has returned");
        return *this;
    }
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
    std::shared_ptr<uint64_t> running;
    uint64_t calls = 0;
};

// The reader's token function: calls the script function with the token.
// A script error (reported through "onLuaError" by the message handler) or a
// token that cannot be made ends the parse: returns 0.
int deliverToken(void* user, int kind, const void* payload) {
    auto* context = static_cast<ParseContext*>(user);
    json::Value value;
    value.value = payload;
    value.type = kind;
    lua_State* L = context->L;
    if (!lua_checkstack(L, 3)) return 0;
    const int top = lua_gettop(L);
    const uint64_t call = ++context->calls;
    try {
        JsonToken token{context->running, call, value.type, value.str(), value.lowInt32(),
                        toScriptNumber(value.flt())};
        lua_pushcfunction(L, onLuabindError);
        context->function->push(L);
        luabind::detail::convert_to_lua(L, token);
    } catch (const std::exception& error) {
        dbg::print("%s", error.what());
        lua_settop(L, top);
        return 0;
    }
    *context->running = call;
    const int status = lua_pcall(L, 1, 0, top + 1);
    *context->running = 0;
    lua_settop(L, top);
    if (status == 0) return 1;
    dbg::print("lua runtime error");
    return 0;
}

bool parse(const std::string& text, const luabind::object& function) {
    lua_State* L = function.interpreter();
    if (luabind::type(function) != LUA_TFUNCTION)
        raiseArgumentError(L, 2, "function", luabind::type(function));
    ParseContext context{L, &function, std::make_shared<uint64_t>(0), 0};
    return json::parse(text, &deliverToken, &context);
}

int tokenType(const JsonToken& token) {
    return token.checked().type;
}
std::string tokenText(const JsonToken& token) {
    return token.checked().str;
}
int32_t tokenInteger(const JsonToken& token) {
    return token.checked().integer;
}
float tokenFloat(const JsonToken& token) {
    return token.checked().flt;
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
