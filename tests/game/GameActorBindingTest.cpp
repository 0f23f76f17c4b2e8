// The game classes as scripts see them: the members of each class, the
// unsigned conversions of the digit counter, copies for vector properties,
// collides with nil and with a sprite of another class, the image cache as
// one object, and a restarted state bound again.

#include <gtest/gtest.h>

#include <string>

#include <luabind/luabind.hpp>

#include "game/ImageManager.h"
#include "game/Ticker.h"
#include "game/Walls.h"
#include "game/support/ScriptBundle.h"
#include "script/LuaState.h"

namespace {

// Fixture whose tests run Lua snippets through the bundle's run and read results back with global;
// start brings up the script state before any snippet runs.
class GameActorBindingTest : public test::ScriptBundle {
protected:
    void SetUp() override {
        ScriptBundle::SetUp();
        start();
        // fails(f) calls f under pcall and returns the error text when f raised, or 'no error'
        // when it returned, so a case can match on a binding's error message.
        run("function fails(f) local ok, e = pcall(f) return not ok and tostring(e) or 'no error' "
            "end");
    }
    // Each case pairs a Lua expression with text expected somewhere in its tostring; matching a
    // substring lets a longer luabind error still pass when it contains, for example, "No matching
    // overload".
    void expectCases(const std::vector<std::pair<const char*, const char*>>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.first);
            run(std::string("result = tostring(") + c.first + ")");
            const std::string result = global("result");
            EXPECT_NE(result.find(c.second), std::string::npos) << result;
        }
    }
};

// Every member of the game classes is there, and nothing a class should
// not have: 30 members over the eight classes, plus the casts.
TEST_F(GameActorBindingTest, ClassesCarryTheirMembers) {
    // One object of each game class; the image cache comes from ImageManager.get, since calling
    // ImageManager() as a constructor fails, as a case below checks.
    run(R"lua(
t, w, c, ctx = Ticker(), Walls(), CollidableActor(), GameContext()
m, im = MainGame(), ImageManager.get()
)lua");
    expectCases({
        {"type(im.loadImage) .. type(im.destroyImage) .. type(ImageManager.get)",
         "functionfunctionfunction"},
        {"fails(function() return ImageManager() end) ~= 'no error'", "true"},
        {"m.paused", "false"},
        {"type(c.collides)", "function"},
        {"w.world_size.x + w.tile_size.y + w.speed", "0"},
        {"t.max_digits .. ' ' .. t.value .. ' ' .. t.digit_size.x", "8 0 0"},
        {"ctx.game == nil and ctx.context == nil", "true"},
        {"type(GameContext(nil, 1).context)", "number"},
        {"type(evt.GameContextEvent)", "userdata"},
        {"type(onGameEvent.publish) .. type(onGameEvent.subscribe) .. "
         "type(onGameEvent.unsubscribe)",
         "functionfunctionfunction"},
    });
    // Each of these classes exposes both casts, fast_cast and exact_cast, as functions.
    for (const char* cls : {"ZorvexEngine", "MainGame", "CollidableActor", "Walls", "Ticker"}) {
        SCOPED_TRACE(cls);
        run(std::string("result = type(") + cls + ".fast_cast) .. type(" + cls + ".exact_cast)");
        EXPECT_EQ(global("result"), "functionfunction");
    }
    // Reading fast_cast on these either raises or yields nil; both outcomes count as 'none'.
    for (const char* cls : {"ImageManager", "GameContext"}) {
        SCOPED_TRACE(cls);
        run(std::string("local ok, v = pcall(function() return ") + cls +
            ".fast_cast end)\nresult = (ok and v ~= nil) and 'cast' or 'none'");
        EXPECT_EQ(global("result"), "none");
    }
    // No script error was reported while the snippets ran.
    EXPECT_TRUE(errors.empty());
}

TEST_F(GameActorBindingTest, TickerNumbersAreCheckedUnsignedValues) {
    run("t = Ticker()");
    struct Case {
        const char* assignment;
        uint32_t value;
    };
    // Fractions truncate toward zero (12.9 gives 12, -0.5 gives 0), negatives clamp to 0, and
    // anything past the 32-bit range, infinity included, clamps to 4294967295.
    const Case cases[] = {
        {"t.value = 1234", 1234}, {"t.value = 12.9", 12},          {"t.value = -5", 0},
        {"t.value = -0.5", 0},    {"t.value = 1e20", 4294967295u}, {"t.value = 1/0", 4294967295u},
        {"t.value = -1/0", 0},
    };
    // object_cast reaches the C++ Ticker behind the Lua global, so each assignment is checked
    // through getValue.
    auto* ticker = luabind::object_cast<zv::Ticker*>(luabind::globals(lua::state)["t"]);
    ASSERT_NE(ticker, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        run(c.assignment);
        EXPECT_EQ(ticker->getValue(), c.value);
    }
    // NaN is refused with an error naming the property, and a string finds no overload; a refused
    // assignment leaves value at 0 from the last case above.
    expectCases({
        {"fails(function() t.value = 0/0 end)", "Ticker.value: number expected, got nan"},
        {"fails(function() t.max_digits = 0/0 end)", "Ticker.max_digits: number expected"},
        {"fails(function() t.value = 'x' end)", "No matching overload"},
    });
    EXPECT_EQ(ticker->getValue(), 0u);
    // A huge max_digits clamps to kMaxDigitsLimit; d is a copy of digit_size, so setting d.x = 9
    // leaves the ticker at (3, 4).
    run("t.max_digits = 1e9\nt.digit_size = v2f(3, 4)\nd = t.digit_size\nd.x = 9");
    EXPECT_EQ(ticker->getMaxDigits(), zv::Ticker::kMaxDigitsLimit);
    EXPECT_EQ(ticker->getDigitSize(), Vector2<float>(3.0f, 4.0f));
}

TEST_F(GameActorBindingTest, WallsVectorsAreCopies) {
    // s is a copy of world_size; writing s.x = 1 must not reach the C++ walls, which keep 200 x
    // 128.
    run("w = Walls()\nw.world_size = v2f(200, 128)\nw.tile_size = v2f(16, 64)\nw.speed = -3\n"
        "s = w.world_size\ns.x = 1");
    auto* walls = luabind::object_cast<zv::Walls*>(luabind::globals(lua::state)["w"]);
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(walls->world_size, Vector2<float>(200.0f, 128.0f));
    EXPECT_EQ(walls->tile_size, Vector2<float>(16.0f, 64.0f));
    EXPECT_EQ(walls->speed, -3.0f);
}

TEST_F(GameActorBindingTest, CollidesTakesCollidableActorsOrNil) {
    // A SpriteActor is not a CollidableActor, so collides finds no overload for it, while nil is
    // accepted and yields false.
    run("a, b = CollidableActor(), CollidableActor()\nsprite = SpriteActor()");
    expectCases({
        {"a:collides(nil)", "false"},
        {"a:collides(b)", "false"},
        {"fails(function() return a:collides(sprite) end)", "No matching overload"},
        {"fails(function() return a:collides(5) end)", "No matching overload"},
        {"CollidableActor.fast_cast(sprite)", "nil"},
        {"SpriteActor.fast_cast(a) == a", "true"},
        {"CollidableActor.exact_cast(a) == a", "true"},
        {"Walls.fast_cast(a)", "nil"},
        {"Ticker.exact_cast(Ticker()) ~= nil", "true"},
    });
}

TEST_F(GameActorBindingTest, ImageManagerIsOneObjectInEveryState) {
    // The second pass restarts the script state; the fresh state must bind ImageManager.get to the
    // same C++ object again.
    for (int state = 0; state < 2; ++state) {
        SCOPED_TRACE(state);
        if (state == 1) start();
        run("first, second = ImageManager.get(), ImageManager.get()");
        for (const char* name : {"first", "second"}) {
            auto* images =
                luabind::object_cast<zv::ImageManager*>(luabind::globals(lua::state)[name]);
            EXPECT_EQ(images, &zv::ImageManager::get());
        }
        // Loading and destroying a URI with no file behind it must not raise, so pcall returns
        // true.
        run("ok = pcall(function() first:loadImage(URI('textures://none')) "
            "first:destroyImage(URI('textures://none')) end)");
        EXPECT_EQ(global("ok"), "true");
    }
}

} // namespace
