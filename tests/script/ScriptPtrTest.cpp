// Script references to engine objects: who deletes what, and what a script
// sees once the engine has deleted an object it still refers to.

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "engine/DeferredDeletion.h"
#include "engine/ActorBase.h"
#include "engine/Engine.h"
#include "engine/Game.h"
#include "engine/RootActor.h"
#include "script/BindClass.h"
#include "script/LuaCalls.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/ScriptPtr.h"

namespace {

// An actor that counts its constructions and deletions.
struct Probe : engine::ActorBase {
    Probe() { ++made; }
    ~Probe() override {
        releaseAnchor();
        ++deleted;
    }
    static inline int made = 0;
    static inline int deleted = 0;
};

// A game that counts its deletions.
struct GameProbe : engine::Game {
    ~GameProbe() override {
        releaseAnchor();
        ++deleted;
    }
    static inline int deleted = 0;
};

// An actor class scripts never see declared.
struct Undeclared : engine::ActorBase {};

// The engine side of the fixture: `root`, an actor the engine made; keep()
// spawns an actor under it and hands it to the engine (an adopting call),
// dropRoot() deletes everything below it as the engine's purge would.
engine::RootActor* g_root = nullptr;

engine::ActorBase* keep(engine::ActorBase* actor) {
    if (actor && g_root->spawn(actor)) lua::giveToEngine(actor);
    return actor;
}
engine::Engine* g_engine = nullptr;
void push(engine::Game* game) {
    if (g_engine->pushGame(game)) lua::giveToEngine(game);
}
void dropRoot() {
    engine::ActorBase::deleteOwnedTree(g_root);
}
engine::ActorBase* firstOwned(const engine::ActorBase& actor) {
    return actor.getOwned(0);
}
engine::ActorBase* owned(const engine::ActorBase& actor, int i) {
    return actor.getOwned(i);
}
bool isNull(engine::ActorBase* actor) {
    return actor == nullptr;
}
std::string label(const engine::ActorBase& actor) {
    return actor.label;
}
bool heldByScript(engine::ActorBase* actor) {
    return lua::ownershipOf(actor) == lua::Ownership::Script;
}
void setOwner(engine::ActorBase& actor, engine::ActorBase* owner) {
    actor.setOwner(owner);
}

class ScriptPtrTest : public ::testing::Test {
protected:
    void SetUp() override {
        Probe::made = 0;
        Probe::deleted = 0;
        GameProbe::deleted = 0;
        g_root = &m_root;
        ASSERT_TRUE(startState());
        m_height = lua_gettop(lua::state);
    }
    void TearDown() override {
        if (lua::state) {
            EXPECT_EQ(lua_gettop(lua::state), m_height);
            lua::shutdown();
        }
        dropRoot();
        g_root = nullptr;
    }

    // A new state with the classes and functions above.
    bool startState() {
        if (!lua::initialize(false, nullptr, "scripts")) return false;
        lua_State* L = lua::state;
        luabind::module(
            L)[luabind::class_<engine::class_base>("class_base"),
               lua::bindClass<engine::ActorBase, engine::class_base>("ActorBase")
                   .def(luabind::constructor<>())
                   .def("setOwner", &setOwner)
                   .def("getOwner", &engine::ActorBase::getOwner)
                   .def_readwrite("label", &engine::ActorBase::label),
               lua::bindClass<Probe, engine::ActorBase>("Probe").def(luabind::constructor<>()),
               lua::bindClass<engine::Game, engine::class_base>("Game")
                   .def(luabind::constructor<>())
                   .def("destroy", &engine::Game::destroy),
               luabind::def("keep", &keep), luabind::def("dropRoot", &dropRoot),
               luabind::def("firstOwned", &firstOwned), luabind::def("owned", &owned),
               luabind::def("isNull", &isNull),
               luabind::def("label", &label), luabind::def("heldByScript", &heldByScript)];
        luabind::globals(L)["root"] = static_cast<engine::ActorBase*>(&m_root);
        return true;
    }

    // Runs `chunk` as the host runs one (what it let go of is deleted when
    // it returns); "ok" or the error text.
    static std::string run(const std::string& chunk) {
        lua_State* L = lua::state;
        std::string result = "ok";
        if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            const char* text = lua_tostring(L, -1);
            result = text ? text : "(non-text error)";
            lua_pop(L, 1);
        }
        engine::DeferredDeletion::flush();
        return result;
    }
    // A full collection by the host, which then deletes what it let go of.
    static void collect() {
        lua_gc(lua::state, LUA_GCCOLLECT, 0);
        engine::DeferredDeletion::flush();
    }

    engine::RootActor m_root;

private:
    int m_height = 0;
};

TEST_F(ScriptPtrTest, CollectorDeletesWhatOnlyTheScriptOwns) {
    struct Case {
        const char* chunk;
        int deletedByCollector; // after the values are dropped and collected
        int deletedWithTree;    // once the engine deletes root's tree as well
    };
    const Case cases[] = {
        {"local p = Probe()", 1, 1},
        {"local p = keep(Probe())", 0, 1},
        {"local p = Probe(); p:setOwner(root)", 0, 1},
        {"local p = Probe(); p:setOwner(root); p:setOwner(nil)", 1, 1},
        {"local a, b = Probe(), Probe(); b:setOwner(a)", 2, 2},
        {"local a, b = Probe(), Probe(); b:setOwner(a); keep(a)", 0, 2},
        {"local p = Probe(); keep(p); local again = firstOwned(root); again = nil", 0, 1},
    };
    for (const Case& c : cases) {
        Probe::deleted = 0;
        ASSERT_EQ(run(c.chunk), "ok") << c.chunk;
        collect();
        EXPECT_EQ(Probe::deleted, c.deletedByCollector) << c.chunk;
        dropRoot();
        collect();
        EXPECT_EQ(Probe::deleted, c.deletedWithTree) << c.chunk;
    }
}

// Arms a whole collection at a chosen allocation of the state: when the
// countdown reaches 0, the next allocation's collector check runs a step,
// which the step multiplier makes a whole cycle, finalisers included.
struct CollectionAt {
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    long countdown = -1;
    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
        auto* at = static_cast<CollectionAt*>(data);
        if (newSize > oldSize && at->countdown >= 0 && at->countdown-- == 0)
            lua_gc(lua::state, LUA_GCRESTART, 0); // sets the threshold only
        return at->inner(at->innerData, block, oldSize, newSize);
    }
};

// A finaliser that raises at any allocation of a constructor call ends the
// call with its error; an object the call made by then is deleted all the
// same.
TEST_F(ScriptPtrTest, AFinaliserRaisingWhileAnObjectIsMadeLeavesNoObjectBehind) {
    lua_State* L = lua::state;
    CollectionAt at;
    at.inner = lua_getallocf(L, &at.innerData);
    lua_setallocf(L, &CollectionAt::allocate, &at);
    const int stepMultiplier = lua_gc(L, LUA_GCSETSTEPMUL, 1000000);
    ASSERT_EQ(run("function garbage() local p = newproxy(true) "
                  "getmetatable(p).__gc = function() error('gc failed') end end"),
              "ok");
    int failed = 0;
    for (long allocation = 0; allocation < 40; ++allocation) {
        ASSERT_EQ(run("garbage()"), "ok");
        at.countdown = allocation;
        const std::string result = run("local p = Probe()");
        at.countdown = -1;
        if (result != "ok") {
            EXPECT_NE(result.find("gc failed"), std::string::npos) << result;
            ++failed;
        }
        while (run("collectgarbage()") != "ok") {}
    }
    lua_gc(L, LUA_GCSETSTEPMUL, stepMultiplier);
    lua_setallocf(L, at.inner, at.innerData);
    collect();
    EXPECT_GT(failed, 2);
    EXPECT_GT(Probe::made, failed);
    EXPECT_EQ(Probe::deleted, Probe::made);
}

TEST_F(ScriptPtrTest, EngineMadeObjectsAreNeverDeletedByTheCollector) {
    Probe native;
    native.setOwner(nullptr);
    luabind::globals(lua::state)["native"] = static_cast<engine::ActorBase*>(&native);
    ASSERT_EQ(run("local a = native; local b = ActorBase.fast_cast(native); native = nil"), "ok");
    collect();
    EXPECT_EQ(Probe::deleted, 0);
    EXPECT_EQ(lua::ownershipOf(&native), lua::Ownership::Engine);
}

TEST_F(ScriptPtrTest, HeldByScriptUntilAnAdoptingCall) {
    EXPECT_EQ(run("p = Probe(); assert(heldByScript(p)); keep(p); assert(not heldByScript(p))"),
              "ok");
    EXPECT_EQ(run("assert(not heldByScript(root))"), "ok");
}

TEST_F(ScriptPtrTest, DeletedObjectRaisesForEveryUse) {
    ASSERT_EQ(run("p = keep(Probe()); q = ActorBase(); q:setOwner(root); dropRoot()"), "ok");
    ASSERT_EQ(Probe::deleted, 1);
    const char* uses[] = {
        "p:getOwner()",           // self of a method
        "local x = p.label",      // property read
        "p.label = 'x'",          // property write
        "label(p)",               // const reference argument
        "root:setOwner(p)",       // pointer argument
        "ActorBase.fast_cast(p)", // casts take class_base
        "Game.exact_cast(p)",
        "Probe.fast_cast(p)",
        "isNull(p)",
    };
    for (const char* use : uses) {
        EXPECT_NE(run(use).find("attempt to use a deleted Probe"), std::string::npos) << use;
    }
    EXPECT_NE(run("q:getOwner()").find("attempt to use a deleted ActorBase"), std::string::npos);
    // Neither printing nor comparing touches the object.
    EXPECT_EQ(run("local text = tostring(p); assert(p == p)"), "ok");
}

TEST_F(ScriptPtrTest, NilIsNullForPointersAndRefusedForReferences) {
    EXPECT_EQ(run("assert(isNull(nil) == true); assert(ActorBase.fast_cast(nil) == nil)"), "ok");
    EXPECT_NE(run("label(nil)").find("No matching overload found"), std::string::npos);
}

TEST_F(ScriptPtrTest, PushedObjectsShowTheirMostDerivedDeclaredClass) {
    Probe probe;
    Undeclared undeclared;
    luabind::globals(lua::state)["probe"] = static_cast<engine::ActorBase*>(&probe);
    luabind::globals(lua::state)["undeclared"] = static_cast<engine::ActorBase*>(&undeclared);
    luabind::globals(lua::state)["base"] = static_cast<engine::class_base*>(&probe);
    EXPECT_EQ(run("assert(tostring(probe):match('^Probe '), tostring(probe))"), "ok");
    EXPECT_EQ(run("assert(tostring(undeclared):match('^ActorBase '), tostring(undeclared))"), "ok");
    EXPECT_EQ(run("assert(tostring(base):match('^Probe '), tostring(base))"), "ok");
    lua_getglobal(lua::state, "probe");
    luabind::object value(luabind::from_stack(lua::state, -1));
    lua_pop(lua::state, 1);
    EXPECT_EQ(luabind::object_cast<engine::ActorBase*>(value), &probe);
}

TEST_F(ScriptPtrTest, ScriptDerivedObjectKeepsItsScriptSideWhileTheEngineHoldsIt) {
    ASSERT_EQ(run("class 'Mine' (Probe)\n"
                  "function Mine:__init() Probe.__init(self); self.extra = 7 end\n"
                  "function Mine:hello() return 'hi ' .. self.extra end\n"
                  "keep(Mine())\n"
                  "local unkept = Mine()"),
              "ok");
    collect();
    EXPECT_EQ(Probe::deleted, 1); // the unkept one
    EXPECT_EQ(run("local m = firstOwned(root)\n"
                  "assert(m:hello() == 'hi 7', 'lost its script side')\n"
                  "assert(rawequal(m, firstOwned(root)), 'not its own value')\n"
                  "assert(Probe.exact_cast(m) ~= nil)"),
              "ok");

    // Hooks receive the same value.
    ASSERT_EQ(run("hook = { tick = function(self, actor) seen = actor end }"), "ok");
    lua_getglobal(lua::state, "hook");
    const engine::ScriptValue hook = lua::makeValue(lua::state, -1);
    lua_pop(lua::state, 1);
    EXPECT_TRUE(
        lua::callMember(hook, "tick", static_cast<engine::class_base*>(m_root.getOwned(0))));
    EXPECT_EQ(run("assert(rawequal(seen, firstOwned(root))); assert(seen:hello() == 'hi 7')"),
              "ok");

    dropRoot();
    // Once the engine deletes it, its value reports the script class; its
    // script side stays readable.
    EXPECT_NE(run("seen:getOwner()").find("attempt to use a deleted Mine"), std::string::npos);
    EXPECT_EQ(run("assert(seen.extra == 7)"), "ok");
}

TEST_F(ScriptPtrTest, ValuesHandedOverWhileTheirHoldingTableGrowsAreKept) {
    // 1,024 handed-over values fill the first part of the engine-held
    // values; `last` starts a new part, and making that part runs the
    // collector (a full cycle at every allocation, with these settings),
    // whose finaliser hands `spare` over into the same new part.
    ASSERT_EQ(run("class 'Fin' (Probe)\n"
                  "function Fin:__init() Probe.__init(self) end\n"
                  "function Fin:__finalize() finalised = true; keep(spare) end\n"
                  "for i = 1, 1024 do local p = Probe(); p.tag = i; keep(p) end\n"
                  "spare = Probe(); spare.tag = 'spare'\n"
                  "last = Probe(); last.tag = 'last'\n"
                  "collectgarbage('setpause', 0); collectgarbage('setstepmul', 1000000); collectgarbage()\n"
                  "do local fin = Fin() end\n"
                  // The registers that held it, nil: no stale copy keeps it.
                  "local n1, n2, n3, n4, n5, n6, n7, n8 = nil\n"
                  "keep(last)\n"
                  "collectgarbage('setpause', 200); collectgarbage('setstepmul', 200)\n"
                  "assert(finalised, 'the finaliser did not run while `last` was handed over')\n"
                  "spare, last = nil, nil"),
              "ok");
    collect();
    EXPECT_EQ(Probe::deleted, 1); // `fin`
    EXPECT_EQ(run("for i = 1, 1024 do\n"
                  "  assert(owned(root, i - 1).tag == i, 'lost the value of ' .. i)\n"
                  "end\n"
                  "assert(owned(root, 1024).tag == 'last', 'lost the value of last')\n"
                  "assert(owned(root, 1025).tag == 'spare', 'lost the value of spare')"),
              "ok");
}

TEST_F(ScriptPtrTest, ObjectMadeInsideACoroutineKeepsItsValueAfterIt) {
    ASSERT_EQ(
        run("local co = coroutine.wrap(function() local p = Probe(); p.tag = 'co'; keep(p) end)\n"
            "co()"),
        "ok");
    lua_gc(lua::state, LUA_GCCOLLECT, 0); // the coroutine is gone
    EXPECT_EQ(run("assert(firstOwned(root).tag == 'co')"), "ok");
    EXPECT_EQ(Probe::deleted, 0);
}

TEST_F(ScriptPtrTest, AdoptedScriptObjectsOutliveTheirState) {
    ASSERT_EQ(run("class 'Mine' (Probe)\n"
                  "function Mine:__init() Probe.__init(self) end\n"
                  "keep(Probe()); keep(Mine()); loose = Probe()"),
              "ok");
    lua::shutdown(); // closing the state deletes only what the script still owned
    EXPECT_EQ(Probe::deleted, 1);
    EXPECT_EQ(m_root.getNumOwned(), 2);
    dropRoot(); // no state left to release anything into
    EXPECT_EQ(Probe::deleted, 3);
}

TEST_F(ScriptPtrTest, ObjectsOfAnEarlierStateComeBackAsNewValues) {
    ASSERT_EQ(run("local p = Probe(); p.tag = 'old'; keep(p)"), "ok");
    lua::shutdown();
    ASSERT_TRUE(startState());
    // The new state's first object takes the first place in its tables of
    // values, as the old one had in the old state's.
    ASSERT_EQ(run("local p = Probe(); p.tag = 'new'; keep(p)"), "ok");
    EXPECT_EQ(run("local old = owned(root, 0)\n"
                  "assert(old.tag == nil, 'the old object came back as ' .. tostring(old.tag))\n"
                  "assert(owned(root, 1).tag == 'new')"),
              "ok");
}

TEST_F(ScriptPtrTest, GamesFollowTheSameRules) {
    engine::Engine engine;
    g_engine = &engine;
    luabind::module(lua::state)[lua::bindClass<GameProbe, engine::Game>("GameProbe")
                                    .def(luabind::constructor<>()),
                                luabind::def("push", &push)];
    ASSERT_EQ(run("local loose = GameProbe(); local destroyed = GameProbe(); destroyed:destroy()\n"
                  "kept = GameProbe(); push(kept)"),
              "ok");
    collect();
    EXPECT_EQ(GameProbe::deleted, 2);
    ASSERT_EQ(run("kept = nil"), "ok");
    collect();
    EXPECT_EQ(GameProbe::deleted, 2);
    engine.popGame(); // deleted at the end of the next frame step
    collect();
    EXPECT_EQ(GameProbe::deleted, 2);
    engine.runFrame();
    EXPECT_EQ(GameProbe::deleted, 3);
}

} // namespace
