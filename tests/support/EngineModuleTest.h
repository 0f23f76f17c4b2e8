#pragma once
// A fresh Lua state with the engine module registered, for tests that drive
// bound classes with script chunks and look at the engine objects behind
// them. The state is closed after each test.

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/luabind.hpp>

#include "engine/DeferredDeletion.h"
#include "script/LuaState.h"
#include "script/ScriptPtr.h"
#include "script/bindings/EngineModule.h"

namespace test {

class EngineModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        L = lua::state;
        lua::bindEngineModule(L);
    }
    void TearDown() override { lua::shutdown(); }

    // Runs `chunk` as the host runs one: what it let go of is deleted when
    // it returns. "" on success, else the error text.
    std::string run(const std::string& chunk) {
        const bool ok = luaL_dostring(L, chunk.c_str()) == 0;
        engine::DeferredDeletion::flush();
        if (ok) return "";
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(non-text error)";
        lua_pop(L, 1);
        return message;
    }

    // The engine object held by the global `name` (null for nil).
    template <class T>
    T* global(const char* name) {
        return luabind::object_cast<T*>(luabind::globals(L)[name]);
    }

    // Two full cycles, so objects freed by finalizers go too.
    void collect() { run("collectgarbage('collect') collectgarbage('collect')"); }

    lua_State* L = nullptr;
};

} // namespace test
