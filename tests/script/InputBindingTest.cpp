// The event set as a call into scripts pushes it: without the input classes
// registered it is nil; with them, a walk over it yields the events in id
// order, and a set kept by the script passes over events deleted later.

#include <gtest/gtest.h>

#include <string>

extern "C" {
#include <lua.h>
}

#include "engine/input/KeyEvent.h"
#include "engine/input/TouchEvent.h"
#include "script/BindClass.h"
#include "script/LuaCalls.h"
#include "script/LuaState.h"
#include "script/bindings/InputBindings.h"

namespace {

using engine::input::InputEventSet;
using engine::input::KeyEvent;
using engine::input::TouchEvent;

class InputBindingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lua::initialize(false, nullptr, "scripts")); }
    void TearDown() override { lua::shutdown(); }

    void bindInputClasses() {
        luabind::module(
            lua::state)[luabind::class_<engine::class_base>("class_base"), lua::bindInput()];
    }
    std::string global(const char* name) {
        lua_getglobal(lua::state, name);
        const char* text = lua_tostring(lua::state, -1);
        std::string result = text ? text : "(none)";
        lua_pop(lua::state, 1);
        return result;
    }
};

TEST_F(InputBindingTest, SetIsNilWithoutTheInputClasses) {
    ASSERT_TRUE(lua::doString("function hook(events) seen = type(events) end"));
    InputEventSet events;
    const int top = lua_gettop(lua::state);
    EXPECT_TRUE(lua::callGlobal("hook", events));
    EXPECT_EQ(lua_gettop(lua::state), top);
    EXPECT_EQ(global("seen"), "nil");
}

TEST_F(InputBindingTest, KeptSetWalksOnlyLiveEventsInIdOrder) {
    bindInputClasses();
    ASSERT_TRUE(lua::doString(R"lua(
        function hook(events)
          kept = events
          local ids = {}
          for e in events.all do ids[#ids + 1] = tostring(e.id) end
          seen = table.concat(ids, ",")
        end
        function walk_kept()
          local names = {}
          for e in kept.all do names[#names + 1] = tostring(KeyEvent.exact_cast(e) ~= nil) end
          return table.concat(names, ",")
        end
    )lua"));
    auto* touch = new TouchEvent();
    auto* key = new KeyEvent();
    InputEventSet events{key, touch};
    const int top = lua_gettop(lua::state);
    EXPECT_TRUE(lua::callGlobal("hook", events));
    EXPECT_EQ(lua_gettop(lua::state), top);
    EXPECT_EQ(global("seen"), std::to_string(touch->getId()) + "," + std::to_string(key->getId()));

    delete touch; // retired by the engine while the script keeps the set
    ASSERT_TRUE(lua::doString("kept_walk = walk_kept()"));
    EXPECT_EQ(global("kept_walk"), "true");
    delete key;
    ASSERT_TRUE(lua::doString("kept_walk = walk_kept()"));
    EXPECT_EQ(global("kept_walk"), "");
}

} // namespace
