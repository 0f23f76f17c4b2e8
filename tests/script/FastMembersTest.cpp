// The quick paths of the hottest script members (actor vector properties,
// the v2f and v3f constructors from numbers) against luabind's own functions
// they stand in front of: every chunk below runs once with the quick paths in
// place and once with luabind's functions put back, and must give the same
// results and the same errors.

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/detail/class_registry.hpp>
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/luabind.hpp>

#include "engine/ActorBase.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/widgets/SpriteActor.h"
#include "script/BindClass.h"
#include "script/LuaState.h"
#include "script/bindings/EngineModule.h"

namespace {

using luabind::detail::class_id;
using luabind::detail::registered_class;

// Pushes the script table of class `id`.
void pushClassTable(lua_State* L, class_id id) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
    const auto* classes = static_cast<const luabind::detail::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    ASSERT_NE(classes, nullptr);
    luabind::detail::class_rep* found = classes->get(id);
    ASSERT_NE(found, nullptr);
    found->get_table(L);
}

// Whether the function at the top is a quick function: a closure whose last
// (fifth) upvalue is the key "__finalize".
bool isQuick(lua_State* L) {
    if (!lua_iscfunction(L, -1) || !lua_getupvalue(L, -1, 5)) return false;
    const bool quick =
        lua_type(L, -1) == LUA_TSTRING && std::string(lua_tostring(L, -1)) == "__finalize";
    lua_pop(L, 1);
    return quick;
}

// Puts luabind's function back in place of the quick one in `member` of the
// class (a property's getter and setter, or __init); returns how many it
// put back.
int restoreGeneral(lua_State* L, class_id cls, const char* member) {
    int restored = 0;
    pushClassTable(L, cls);
    lua_getfield(L, -1, member);
    if (lua_tocfunction(L, -1) == &luabind::detail::property_tag) {
        for (int n = 1; n <= 2; ++n) {
            lua_getupvalue(L, -1, n);
            if (isQuick(L)) {
                lua_getupvalue(L, -1, 1);
                lua_setupvalue(L, -3, n);
                ++restored;
            }
            lua_pop(L, 1);
        }
    } else if (isQuick(L)) {
        lua_getupvalue(L, -1, 1);
        lua_setfield(L, -3, member);
        ++restored;
    }
    lua_pop(L, 2);
    return restored;
}

// luabind's __index and __newindex of instances, from a state of its own.
std::pair<lua_CFunction, lua_CFunction> luabindInstanceAccess() {
    lua_State* L = luaL_newstate();
    luabind::open(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX,
                luabind::detail::class_registry::get_registry(L)->cpp_instance());
    lua_getfield(L, -1, "__index");
    lua_getfield(L, -2, "__newindex");
    const std::pair<lua_CFunction, lua_CFunction> access{lua_tocfunction(L, -2),
                                                         lua_tocfunction(L, -1)};
    lua_close(L);
    return access;
}

// Puts luabind's __index and __newindex back in the instance metatable of
// `L`; says whether they were not there.
bool restoreInstanceAccess(lua_State* L) {
    const std::pair<lua_CFunction, lua_CFunction> access = luabindInstanceAccess();
    lua_rawgeti(L, LUA_REGISTRYINDEX,
                luabind::detail::class_registry::get_registry(L)->cpp_instance());
    lua_getfield(L, -1, "__index");
    lua_getfield(L, -2, "__newindex");
    const bool fronted =
        lua_tocfunction(L, -2) != access.first && lua_tocfunction(L, -1) != access.second;
    lua_pop(L, 2);
    lua_pushcfunction(L, access.first);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, access.second);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 1);
    return fronted;
}

int restoreAllGeneral(lua_State* L) {
    const class_id actor = registered_class<engine::ActorBase>::id;
    int restored = restoreInstanceAccess(L) ? 1 : 0;
    for (const char* property : {"location", "scale", "rotation", "color"})
        restored += restoreGeneral(L, actor, property);
    restored += restoreGeneral(L, registered_class<engine::SpriteActor>::id, "size");
    restored += restoreGeneral(L, registered_class<Vector2<float>>::id, "__init");
    restored += restoreGeneral(L, registered_class<Vector3<float>>::id, "__init");
    return restored;
}

// Runs `chunk`: its results as text (tostring of each, separated by " | "),
// or "error: " and the error text.
std::string run(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    if (luaL_loadstring(L, chunk.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        const char* text = lua_tostring(L, -1);
        std::string result = std::string("error: ") + (text ? text : "(no text)");
        lua_settop(L, top);
        return result;
    }
    std::string result;
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!result.empty()) result += " | ";
        result += lua_tostring(L, -1);
        lua_pop(L, 1);
    }
    lua_settop(L, top);
    return result;
}

// A class of its own whose properties carry the quick properties' names:
// `location` read-only, `scale` read and written by luabind's functions.
struct Probe {
    Vector3<float> scale{1.0f, 2.0f, 3.0f};
};
Vector3<float> probeLocation(const Probe&) {
    return Vector3<float>(7.0f, 8.0f, 9.0f);
}
Vector3<float> probeScale(const Probe& probe) {
    return probe.scale;
}
void setProbeScale(Probe& probe, const Vector3<float>& scale) {
    probe.scale = scale;
}

// Every chunk sees `dead`, an actor the engine has deleted, and Probe.
const char* const kSetup = R"lua(
class 'Mover' (ActorBase)
function Mover:__init() ActorBase.__init(self) end
class 'Vec' (v3f)
function Vec:__init(x, y, z) v3f.__init(self, x, y, z) end
class 'Over' (ActorBase)
function Over:__init() ActorBase.__init(self) end
Over.location = 'own'
function Over:scale() return 'method' end
)lua";

const char* const kChunks[] = {
    // Reads, and writes read back.
    "local a = ActorBase() return a.location, a.scale, a.rotation, a.color",
    "local a = ActorBase() a.location = v3f(1, 2, 3) a.scale = v3f(2, 3, 4) "
    "a.rotation = v3f(0, 0, 90) a.color = colorf(1, 0.5, 0, 1) "
    "return a.location, a.scale, a.rotation, a.color",
    "local s = SpriteActor() s.size = v2f(3, 4) s.location = v3f(5, 6, 7) "
    "return s.size, s.location, s.rotation",
    "local m = Mover() m.location = v3f(1, 2, 3) m.scale = Vec(4, 5, 6) return m.location, m.scale",
    "local a = ActorBase() a.location = Vec(1, 2, 3) return a.location",
    "local a = ActorBase() a.location = v3f(v3f(1, 2, 3)) a.scale = v3f(v2f(4, 5)) "
    "a.rotation = a.location a.color = colorf(1, 1, 1) return a.location, a.scale, a.rotation",
    "local a = ActorBase() a.location = v3f(0/0, 1/0, -1/0) return a.location",
    "local a = ActorBase() local v = v3f(1, 2, 3) a.location = v v.x = 9 return a.location, v",
    "local a = ActorBase() local v = a.location v.x = 9 return a.location, v",
    // Values of the wrong type.
    "ActorBase().location = 5",
    "ActorBase().location = '1'",
    "ActorBase().location = nil",
    "ActorBase().location = {}",
    "ActorBase().location = v2f(1, 2)",
    "ActorBase().location = v4f(1, 2, 3, 4)",
    "ActorBase().location = ActorBase()",
    "ActorBase().rotation = colorf(1, 1, 1, 1)",
    "ActorBase().color = v3f(1, 1, 1)",
    "SpriteActor().size = v3f(1, 2, 3)",
    "SpriteActor().size = 4",
    // A deleted actor.
    "return dead.location",
    "dead.location = v3f(1, 2, 3)",
    "return dead.rotation",
    "dead.color = colorf(1, 1, 1, 1)",
    // What the instances' access finds first: members a script put in a
    // class, a class's table or an instance's table in place of the
    // property, keys that are no strings.
    "local o = Over() return o.location, type(o.scale), o:scale(), Over().rotation",
    "local o = Over() o.location = 5 return o.location, Over().location",
    "local o = Over() o.scale = v3f(1, 2, 3) o.rotation = v3f(4, 5, 6) return o.scale, o.rotation",
    "local a = ActorBase() debug.setfenv(a, { location = 5 }) a.location = 6 return a.location",
    "local a = ActorBase() debug.setfenv(a, setmetatable({}, { __index = Over })) "
    "a.location = v3f(1, 2, 3) return a.location",
    "local a = ActorBase() debug.setfenv(a, {}) return a.location",
    "local a = ActorBase() a.name = 'a' a.extra = 1 a.location = v3f(1, 2, 3) "
    "return a.location, a.extra, a.name",
    "local t = debug.getfenv(Mover()) local p = t.location t.location = 'raw' "
    "local m = Mover() local r = m.location m.location = 4 t.location = p "
    "return r, m.location, Mover().location",
    "local t = debug.getfenv(Mover()) local p = t.scale t.scale = t.location "
    "local m = Mover() m.scale = v3f(1, 2, 3) local r = m.scale t.scale = p "
    "return r, m.location, m.scale",
    "local a = ActorBase() debug.setfenv(a, { location = debug.getfenv(ActorBase()).location }) "
    "a.location = v3f(1, 2, 3) return a.location, ActorBase().location",
    "local a = ActorBase() debug.setfenv(a, setmetatable({}, {})) a.location = v3f(1, 2, 3) "
    "return a.location",
    "local a = ActorBase() a[1] = 5 return a[1], a[true], rawget(_G, 'location')",
    "local a = ActorBase() return a.Location, a.locatio, a['location' .. '']",
    "local s = SpriteActor() s.location = v3f(1, 2, 3) s.size = v2f(4, 5) "
    "return s.location, s.size, s.color",
    "local m = Mover() m.size = v2f(1, 2) return m.size",
    "local p = Probe() p.scale = v3f(4, 5, 6) return p.location, p.scale, p.rotation",
    "Probe().location = v3f(1, 2, 3)",
    "Probe().scale = 5",
    "local p = Probe() p.scale = debug.getfenv(ActorBase()).location return type(p.scale), p.location",
    // Other values that carry an instance metatable or are userdata.
    "ActorBase().location = setmetatable({}, debug.getmetatable(v3f()))",
    "ActorBase().location = setmetatable({}, debug.getmetatable(ActorBase()))",
    "ActorBase().location = io.stdout",
    "SpriteActor().size = io.stdout",
    "return v3f(io.stdout)",
    "return v3f(1, io.stdout, 2)",
    // Properties on what has none.
    "return v3f(1, 2, 3).location",
    "local v = v3f(1, 2, 3) v.location = v3f() return v.location",
    // Constructors.
    "return v3f(), v3f(1), v3f(1, 2), v3f(1, 2, 3)",
    "return v3f(1, 2, 3, 4)",
    "return v3f('1', 2, 3)",
    "return v3f(nil)",
    "return v3f(1, nil, 3)",
    "return v3f(true)",
    "return v3f({})",
    "return v3f(v2f(1, 2)), v3f(v3f(1, 2, 3)), v3f(Vec(4, 5, 6))",
    "return v3f(0/0, 1, 2)",
    "return v2f(), v2f(5), v2f(1, 2), v2f(v3f(1, 2, 3)), v2f(v2i(3, 4))",
    "return v2f(1, 2, 3)",
    "return v2f('1')",
    "return Vec(1, 2, 3), Vec(1, 2, 3) == v3f(1, 2, 3)",
    // What is done with the values.
    "local v = v3f(3, 4, 0) return v:length(), v:normalized(), -v, v * 2, v / 2, v + v3f(1, 1, 1), "
    "v - v2f(1, 1), v.x, v.y, v.z, v3f.dot(v, v), v3f.cross(v, v3f(0, 0, 1))",
    "local v = v3f(3, 4, 0) return v == v3f(3, 4, 0), v == v3f(1, 4, 0) + v3f(2, 0, 0), "
    "v ~= v3f(3, 4, 1), rawequal(v, v3f(3, 4, 0))",
    "return v3f(3, 4, 0) == v2f(3, 4)",
    "local a = ActorBase() a.location = v3f(1, 2, 3) return a.location == v3f(1, 2, 3), "
    "a.location == a.location, rawequal(a.location, a.location)",
    "local v = v3f(1, 2, 3) v.x = 5 v.z = v.y * 2 v:normalize() return v",
    "local v = v3f(1, 2, 3) v.x = 'a'",
    "local v = v3f(1, 2, 3) v.w = 4 return v.w",
    "return type(v3f()), getmetatable(v3f()), getmetatable(ActorBase().location)",
    // Every value's environment is its class's script table, however made.
    "local t, u = debug.getfenv(v3f(v3f())), debug.getfenv(v2f(v2f())) "
    "return t == debug.getfenv(v3f(1, 2, 3)), t == debug.getfenv(v3f()), "
    "t == debug.getfenv(ActorBase().location), u == debug.getfenv(v2f(1, 2)), "
    "u == debug.getfenv(SpriteActor().size), t ~= u, t == debug.getfenv(Vec(1, 2, 3))",
    "return v3f(1, 2, 3) + 1",
    "return v3f(1, 2, 3) < v3f(1, 2, 4)",
    "return #v3f(1, 2, 3)",
    "return v3f(1, 2, 3)()",
    "return v3f(1, 2, 3) .. 'a'",
    "local c = vectorv3f() c:push_back(v3f(1, 2, 3)) c:push_back(ActorBase().location) "
    "return c:size(), c[0], c[1]",
    // Many values, the collector running between them.
    "local a, t = SpriteActor(), {} "
    "for i = 1, 3000 do a.location = v3f(i, 0, 0) t[#t + 1] = a.location t[#t + 1] = v2f(i, 1) "
    "if i % 500 == 0 then collectgarbage() end end "
    "collectgarbage() local s = 0 for i = 1, #t do s = s + t[i].x end return s",
    // A constructor a script puts in front of the class's own.
    "local n, own = 0, v3f.__init "
    "v3f.__init = function(self, ...) n = n + 1 own(self, ...) end "
    "local v = v3f(1, 2, 3) v3f.__init = own return n, v, v3f(4, 5, 6), n",
    // A finaliser a script gives one value.
    "collectgarbage() fin = 0 do local v, w = v3f(1, 2, 3), ActorBase().location "
    "v.__finalize = function(self) fin = fin + self.x end "
    "w.__finalize = function(self) fin = fin + 10 end v.x = 5 end "
    "collectgarbage() collectgarbage() return fin",
    // A finaliser a script gives the class.
    "collectgarbage() finalized = 0 function v3f:__finalize() finalized = finalized + 1 end "
    "for i = 1, 10 do local v = v3f(i) end collectgarbage() collectgarbage() return finalized",
    // Values read from a property and made by a derived class's __init while
    // the class has a finaliser are finalised too.
    "collectgarbage() finalized = 0 function v3f:__finalize() finalized = finalized + 1 end "
    "local a = ActorBase() for i = 1, 10 do local v, w = a.location, Vec(i, 1, 1) end "
    "collectgarbage() collectgarbage() v3f.__finalize = nil return finalized",
};

class FastMembersTest : public ::testing::Test {
protected:
    // Results of `chunks` in a fresh state; `general`: with luabind's
    // functions put back first (`restored` counts them).
    template <size_t N>
    static std::vector<std::string> runAll(const char* const (&chunks)[N], bool general,
                                           int* restored = nullptr) {
        EXPECT_TRUE(lua::initialize(false, nullptr, "scripts"));
        lua_State* L = lua::state;
        lua::bindEngineModule(L);
        luabind::module(L)[luabind::class_<Probe>("Probe")
                               .def(luabind::constructor<>())
                               .property("location", &probeLocation)
                               .property("scale", &probeScale, &setProbeScale)];
        const int count = general ? restoreAllGeneral(L) : 0;
        if (restored) *restored = count;
        EXPECT_EQ(run(L, kSetup), "");
        auto* dead = new engine::ActorBase();
        lua::detail::pushObject(L, dead);
        lua_setglobal(L, "dead");
        delete dead;
        std::vector<std::string> results;
        for (const char* chunk : chunks)
            results.push_back(run(L, chunk));
        EXPECT_EQ(lua_gettop(L), 0);
        lua::shutdown();
        return results;
    }
};

TEST_F(FastMembersTest, QuickPathsGiveWhatLuabindGives) {
    const std::vector<std::string> quick = runAll(kChunks, false);
    int restored = 0;
    const std::vector<std::string> general = runAll(kChunks, true, &restored);
    // Four actor properties and size (getter and setter each), two
    // constructors, the instances' access.
    EXPECT_EQ(restored, 13);
    ASSERT_EQ(quick.size(), general.size());
    for (size_t i = 0; i < quick.size(); ++i)
        EXPECT_EQ(quick[i], general[i]) << kChunks[i];
}

// The comparison above would pass with both sides wrong: results scripts
// rely on, on the quick paths.
TEST_F(FastMembersTest, QuickPathsKeepTheScriptApi) {
    const char* const chunks[] = {
        "local a = ActorBase() a.location = v3f(1, 2, 3) a.scale = v3f(2, 3, 4) "
        "a.rotation = v3f(0, 0, 90) a.color = colorf(1, 0.5, 0, 1) "
        "return a.location, a.scale, a.rotation, a.color",
        "local s = SpriteActor() s.size = v2f(3, 4) return s.size",
        "local a = ActorBase() local v = v3f(1, 2, 3) a.location = v v.x = 9 return a.location, v",
        "return v3f(), v3f(1), v3f(1, 2), v3f(1, 2, 3), v2f(), v2f(5), v2f(1, 2)",
        ("return v3f(1, 2, 3) == v3f(1, 2, 3), ActorBase().location == v3f(), "
         "rawequal(v3f(), v3f())"),
        "return dead.location",
        "dead.location = v3f(1, 2, 3)",
        "ActorBase().location = 5",
        "return v3f(1, 2, 3, 4)",
    };
    const char* const expected[] = {
        "v3f(1, 2, 3) | v3f(2, 3, 4) | v3f(0, 0, 90) | colorf(1, 0.5, 0, 1)",
        "v2f(3, 4)",
        "v3f(1, 2, 3) | v3f(9, 2, 3)",
        ("v3f(0, 0, 0) | v3f(1, 1, 1) | v3f(1, 2, 0) | v3f(1, 2, 3) | v2f(0, 0) | v2f(5, 5) | "
         "v2f(1, 2)"),
        "true | true | false",
        "error: std::runtime_error: 'attempt to use a deleted ActorBase'",
        "error: std::runtime_error: 'attempt to use a deleted ActorBase'",
        "error: No matching overload found",
        "error: No matching overload found",
    };
    static_assert(std::size(chunks) == std::size(expected));
    const std::vector<std::string> quick = runAll(chunks, false);
    for (size_t i = 0; i < quick.size(); ++i)
        EXPECT_EQ(quick[i].substr(0, std::string(expected[i]).size()), expected[i]) << chunks[i];
}

// luabind opened again in the same state (the state handed in to
// lua::initialize) has new metatables and classes: the quick paths follow.
TEST_F(FastMembersTest, QuickPathsFollowLuabindOpenedAgain) {
    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    lua::bindEngineModule(lua::state);
    EXPECT_EQ(run(lua::state, "return v3f(1, 2, 3) == v3f(1, 2, 3) + v3f()"), "true");
    ASSERT_TRUE(lua::initialize(false, lua::state, "scripts"));
    lua_State* L = lua::state;
    lua::bindEngineModule(L);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(run(L, "local a = ActorBase() a.location = v3f(1, 2, 3) "
                     "return a.location == v3f(1, 2, 3), a.location + v3f(1, 1, 1), "
                     "v3f(1, 2, 3) == v3f(1, 2, 3) + v3f(), v2f(1, 2) == v2f(1, 2) * 1"),
              "true | v3f(2, 3, 4) | true | true");
    EXPECT_EQ(run(L, "local s = SpriteActor() s.size = v2f(3, 4) return s.size, v3f(4, 5, 6)"),
              "v2f(3, 4) | v3f(4, 5, 6)");
    lua::shutdown();
}

// The engine module bound again in the same state (new classes under the
// same instance metatable, as often as a host may do it): the quick paths
// follow the newest classes.
TEST_F(FastMembersTest, QuickPathsFollowTheModuleBoundAgain) {
    ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    lua_State* L = lua::state;
    for (int i = 0; i < 8; ++i)
        lua::bindEngineModule(L);
    EXPECT_EQ(run(L, "local a = ActorBase() a.location = v3f(1, 2, 3) "
                     "local s = SpriteActor() s.size = v2f(3, 4) "
                     "return a.location, s.size, v3f(4, 5, 6), v2f(7, 8)"),
              "v3f(1, 2, 3) | v2f(3, 4) | v3f(4, 5, 6) | v2f(7, 8)");
    lua::shutdown();
}

} // namespace
