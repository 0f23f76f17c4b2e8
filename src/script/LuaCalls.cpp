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

// What the protected call pushes and looks up; `found` tells a missing
// target from a call that ran.
struct CallContext {
    Target target;
    const char* table;
    const char* name;
    const engine::ScriptValue* value;
    const engine::ScriptArg* args;
    std::size_t count;
    bool found;
};

bool isFunction(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TFUNCTION;
}

// Pushes the arguments; false (with the reason logged) when one cannot be
// converted. Runs under protection: a push may run the collector, and a
// finaliser may raise an error.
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

// The protected body of every call: pushes the target value and the
// arguments, finds the function (reads may run metamethods) and calls it
// with no results. A conversion that fails leaves the call not found.
int callBody(lua_State* L, void* data) {
    auto* context = static_cast<CallContext*>(data);
    if (!lua_checkstack(L, static_cast<int>(context->count) + 4)) return 0;
    const int target = lua_gettop(L) + 1;
    if (context->value)
        pushValue(L, *context->value);
    else
        lua_pushnil(L);
    if (!pushArguments(L, context->args, context->count)) return 0;
    const int argumentCount = static_cast<int>(context->count);
    switch (context->target) {
    case Target::Member:
        if (!lua_istable(L, target)) return 0;
        lua_getfield(L, target, context->name);
        if (!isFunction(L, -1)) return 0;
        lua_insert(L, target);
        context->found = true;
        lua_call(L, argumentCount + 1, 0);
        return 0;
    case Target::TableFunction:
        lua_getglobal(L, context->table);
        if (!lua_istable(L, -1)) return 0;
        lua_getfield(L, -1, context->name);
        if (!isFunction(L, -1)) return 0;
        lua_replace(L, target);
        lua_pop(L, 1);
        break;
    case Target::Global:
        lua_getglobal(L, context->name);
        if (!isFunction(L, -1)) return 0;
        lua_replace(L, target);
        break;
    case Target::Function:
        if (!isFunction(L, target)) return 0;
        break;
    }
    context->found = true;
    lua_call(L, argumentCount, 0);
    return 0;
}

bool call(Target target, const char* table, const char* name, const engine::ScriptValue* value,
          const engine::ScriptArg* args, std::size_t count) {
    lua_State* L = state;
    if (!L || (value && value->isEmpty())) return false;
    if ((target == Target::TableFunction && !table) || (target != Target::Function && !name))
        return false;
    if (count > 1000 || !lua_checkstack(L, static_cast<int>(count) + 8)) {
        dbg::print("lua: too many arguments for a call into scripts (%zu)", count);
        return false;
    }
    CallContext context{target, table, name, value, args, count, false};
    int status = 0;
    {
        // The caller may be walking objects the script lets go of.
        const engine::DeferredDeletion::Scope hook;
        status = callProtected(L, Handler::Luabind, callBody, &context);
    }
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
