#include "script/LuaCalls.h"

#include <exception>

extern "C" {
#include <lauxlib.h>
}
#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"
#include "engine/DeferredDeletion.h"
#include "engine/DebugLog.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/ScriptPtr.h"
#include "script/bindings/InputEventSetBindings.h"

namespace lua {

namespace {

enum class Target { Member, TableFunction, Global, Function };

// What the protected call looks up; `found` tells a missing target from a
// call that ran.
struct CallContext {
    Target target;
    const char* table;
    const char* name;
    bool found;
};

bool isFunction(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TFUNCTION;
}

// Runs under lua_pcall with the stack [context][target value][arguments...]:
// finds the function (reads may run metamethods, so they happen here, under
// protection) and calls it with no results.
int callTrampoline(lua_State* L) {
    auto* context = static_cast<CallContext*>(lua_touserdata(L, 1));
    const int argumentCount = lua_gettop(L) - 2;
    switch (context->target) {
    case Target::Member:
        if (!lua_istable(L, 2)) return 0;
        lua_getfield(L, 2, context->name);
        if (!isFunction(L, -1)) return 0;
        lua_insert(L, 2);
        context->found = true;
        lua_call(L, argumentCount + 1, 0);
        return 0;
    case Target::TableFunction:
        lua_getglobal(L, context->table);
        if (!lua_istable(L, -1)) return 0;
        lua_getfield(L, -1, context->name);
        if (!isFunction(L, -1)) return 0;
        lua_replace(L, 2);
        lua_pop(L, 1);
        break;
    case Target::Global:
        lua_getglobal(L, context->name);
        if (!isFunction(L, -1)) return 0;
        lua_replace(L, 2);
        break;
    case Target::Function:
        if (!isFunction(L, 2)) return 0;
        break;
    }
    context->found = true;
    lua_call(L, argumentCount, 0);
    return 0;
}

// Pushes the arguments; false (with the reason logged) when one cannot be
// converted. Conversions that throw do so here, outside any Lua call.
bool pushArguments(lua_State* L, const engine::ScriptArg* args, std::size_t count) {
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const engine::ScriptArg& arg = args[i];
            switch (arg.kind) {
            case engine::ScriptArg::Kind::Object:
                // A script-made object as its own script value, any other
                // Anchored object as a borrowed ScriptPtr (ScriptPtr.h).
                luabind::detail::convert_to_lua(L, arg.object);
                break;
            case engine::ScriptArg::Kind::Number:
                lua_pushnumber(L, arg.number);
                break;
            case engine::ScriptArg::Kind::String:
                if (arg.string)
                    lua_pushstring(L, arg.string);
                else
                    lua_pushnil(L);
                break;
            case engine::ScriptArg::Kind::Value:
                pushValue(L, *arg.value);
                break;
            case engine::ScriptArg::Kind::EventSet:
                // A copy the script owns, holding the events weakly.
                pushInputEventSet(L, *arg.events);
                break;
            }
        }
    } catch (const std::exception& error) {
        dbg::print("%s", error.what());
        return false;
    }
    return true;
}

bool call(Target target, const char* table, const char* name, const engine::ScriptValue* value,
          const engine::ScriptArg* args, std::size_t count) {
    lua_State* L = state;
    if (!L || (value && value->isEmpty())) return false;
    if ((target == Target::TableFunction && !table) || (target != Target::Function && !name))
        return false;
    if (count > 1000 || !lua_checkstack(L, static_cast<int>(count) + 4)) {
        dbg::print("lua: too many arguments for a call into scripts (%zu)", count);
        return false;
    }
    // The caller may be walking objects the script lets go of.
    const engine::DeferredDeletion::Scope hook;
    const int top = lua_gettop(L);
    CallContext context{target, table, name, false};
    lua_pushcfunction(L, onLuabindError);
    lua_pushcfunction(L, callTrampoline);
    lua_pushlightuserdata(L, &context);
    if (value)
        pushValue(L, *value);
    else
        lua_pushnil(L);
    if (!pushArguments(L, args, count)) {
        lua_settop(L, top);
        return false;
    }
    const int status = lua_pcall(L, static_cast<int>(count) + 2, 0, top + 1);
    lua_settop(L, top);
    if (status != 0) {
        dbg::print("lua runtime error");
        return false;
    }
    return context.found;
}

} // namespace

bool callMemberArgs(const engine::ScriptValue& object, const char* member,
                    const engine::ScriptArg* args, std::size_t count) {
    return call(Target::Member, nullptr, member, &object, args, count);
}

bool callTableFunctionArgs(const char* table, const char* function, const engine::ScriptArg* args,
                           std::size_t count) {
    return call(Target::TableFunction, table, function, nullptr, args, count);
}

bool callGlobalArgs(const char* function, const engine::ScriptArg* args, std::size_t count) {
    return call(Target::Global, nullptr, function, nullptr, args, count);
}

bool callFunctionArgs(const engine::ScriptValue& function, const engine::ScriptArg* args,
                      std::size_t count) {
    return call(Target::Function, nullptr, nullptr, &function, args, count);
}

} // namespace lua
