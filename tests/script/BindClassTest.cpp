// Class declarations with fast_cast and exact_cast, seen from scripts.

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "engine/ActorBase.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "script/BindClass.h"
#include "script/LuaState.h"

namespace {

// The classes Engine, Game, ActorBase and RootActor declared, and one object
// of each as the globals engine, game, actor and root (not owned by Lua).
class BindClassTest : public ::testing::Test {
protected:
    // Each class is bound under the base given with it, so RootActor derives from ActorBase and
    // the other three from class_base.
    void SetUp() override {
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
        lua_State* L = lua::state;
        luabind::module(L)[luabind::class_<engine::class_base>("class_base"),
                           lua::bindClass<engine::Engine, engine::class_base>("Engine"),
                           lua::bindClass<engine::Game, engine::class_base>("Game"),
                           lua::bindClass<engine::ActorBase, engine::class_base>("ActorBase"),
                           lua::bindClass<engine::RootActor, engine::ActorBase>("RootActor")];
        // Raw pointers to the fixture's members, so the objects belong to the fixture and Lua only
        // refers to them.
        luabind::globals(L)["engine"] = &m_engine;
        luabind::globals(L)["game"] = &m_game;
        luabind::globals(L)["actor"] = &m_actor;
        luabind::globals(L)["root"] = &m_root;
        // A const view of m_actor, so the casts are also tried on a const object.
        luabind::globals(L)["constActor"] = static_cast<const engine::ActorBase*>(&m_actor);
        // The height after setup; TearDown checks that each eval left the stack at this height.
        m_height = lua_gettop(L);
    }
    void TearDown() override {
        EXPECT_EQ(lua_gettop(lua::state), m_height);
        lua::shutdown();
    }

    // The value of `expression` as text, or "error: <message>".
    static std::string eval(const std::string& expression) {
        lua_State* L = lua::state;
        const std::string chunk = "return tostring(" + expression + ")";
        const int top = lua_gettop(L);
        std::string result;
        // Loading and calling are separate steps, so both a syntax error and a runtime error leave
        // their message on the stack top.
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0)
            result = std::string("error: ") + lua_tostring(L, -1);
        else
            result = lua_tostring(L, -1);
        lua_settop(L, top);
        return result;
    }
    // "object" when `expression` is the same engine object as `name`,
    // otherwise its text.
    static std::string cast(const std::string& expression, const std::string& name) {
        // Lua == between the cast result and the named global; "true" means the cast returned that
        // same object.
        const std::string same = eval("(" + expression + ") == " + name);
        return same == "true" ? "object" : eval(expression);
    }

private:
    engine::Engine m_engine;
    engine::Game m_game;
    engine::ActorBase m_actor;
    engine::RootActor m_root;
    int m_height = 0;
};

TEST_F(BindClassTest, CastsDiscriminateByClass) {
    struct Case {
        const char* cast;
        const char* object;
        const char* expected;
    };
    // fast_cast accepts an object of the class or of a derived one, exact_cast only of the class
    // itself: root passes ActorBase.fast_cast but not ActorBase.exact_cast, and Game and
    // ActorBase, both under class_base, reject each other's objects.
    const Case cases[] = {
        {"ActorBase.fast_cast", "root", "object"},
        {"ActorBase.exact_cast", "root", "nil"},
        {"RootActor.exact_cast", "root", "object"},
        {"RootActor.fast_cast", "actor", "nil"},
        {"ActorBase.exact_cast", "actor", "object"},
        {"Game.exact_cast", "actor", "nil"},
        {"Game.fast_cast", "root", "nil"},
        {"Game.exact_cast", "game", "object"},
        {"Engine.fast_cast", "game", "nil"},
        {"Engine.exact_cast", "engine", "object"},
        {"ActorBase.fast_cast", "constActor", "object"},
        {"Game.fast_cast", "constActor", "nil"},
        {"ActorBase.exact_cast", "constActor", "object"},
    };
    // No created step is needed: the class tree numbers itself when a cast
    // first asks.
    for (const Case& c : cases)
        EXPECT_EQ(cast(std::string(c.cast) + "(" + c.object + ")", c.object), c.expected)
            << c.cast << "(" << c.object << ")";
}

TEST_F(BindClassTest, NilGivesNilAndNonObjectsRaiseNoMatchingOverload) {
    for (const char* name : {"Game.exact_cast", "Game.fast_cast", "RootActor.fast_cast"}) {
        EXPECT_EQ(eval(std::string(name) + "(nil)"), "nil") << name;
        // A number, a string and a table are not bound objects, so no overload of the cast matches
        // them.
        for (const char* bad : {"5", "'text'", "{}"}) {
            const std::string result = eval(std::string(name) + "(" + bad + ")");
            EXPECT_EQ(result.rfind("error: No matching overload found, candidates:", 0), 0u)
                << name << "(" << bad << "): " << result;
        }
    }
}

TEST_F(BindClassTest, CastResultKeepsTheMostDerivedClass) {
    // tostring of the result starts with its class name and '^%a+' keeps the leading letters, so a
    // result that still reads RootActor shows the cast did not narrow it to ActorBase.
    EXPECT_EQ(eval("string.match(tostring(ActorBase.fast_cast(root)), '^%a+')"), "RootActor");
    // class_base is a table, so 'and' yields the cast on its right.
    EXPECT_EQ(eval("string.match(tostring(class_base and RootActor.exact_cast(root)), '^%a+')"),
              "RootActor");
}

TEST_F(BindClassTest, LeafCastsAgree) {
    // RootActor has no derived class among those bound, so its two casts agree: root gives the
    // same object from both, and actor and game give nil from both, and nil == nil is true.
    for (const char* object : {"root", "actor", "game"})
        EXPECT_EQ(eval(std::string("RootActor.fast_cast(") + object + ") == RootActor.exact_cast(" +
                       object + ")"),
                  "true")
            << object;
}

} // namespace
