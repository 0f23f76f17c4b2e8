/*
 * Binds GameContext as a script value class and its event class. A Lua subscriber gets its own
 * copy of each published context through pushContextCopy, and scripts publish through publish().
 */
#include "game/bindings/GameContextBindings.h"

#include <exception>

#include "game/GameContext.h"
#include "game/GameEvent.h"
#include "script/BindClass.h"
#include "script/EventClass.h"
#include "script/LuaCallbackInfo.h"
#include "script/bindings/ScriptValueProperty.h"

namespace zv {

namespace {

// A copy of the published context, owned by the script (nil for none).
int pushContextCopy(lua_State* L, void* payload) {
    if (!payload) {
        lua_pushnil(L);
        return 1;
    }
    try {
        // The copy is taken from the payload, so the subscriber's object outlives the publisher's.
        luabind::object copy(L, *static_cast<const GameContext*>(payload));
        copy.push(L);
        return 1;
    } catch (const std::exception&) {
        // luabind throws when the class is not registered; the exception becomes -1 instead of
        // leaving the callback.
        return -1; // the class is not registered in this state
    }
}

void invokeGameContext(const evt::ICallbackInfo* info, void* payload) {
    lua::invokeLuaCallback(info, payload, pushContextCopy);
}

void publish(evt::Event<GameContext>& event, GameContext* context) {
    // The permission check runs before the event reaches any subscriber.
    lua::checkScriptMayPublish(event);
    event.publish(context);
}

engine::Game* game(const GameContext& context) {
    return context.getGame();
}
void setGame(GameContext& context, engine::Game* game) {
    context.setGame(game);
}

lua::ScriptValueArg value(const GameContext& context) {
    // The value is the script value itself, so a table stays shared with whoever set it.
    return {context.context};
}
void setValue(GameContext& context, const lua::OwnedValueArg& value) {
    context.context = value.value;
}

} // namespace

} // namespace zv

namespace lua {
// This specialisation makes the script event machinery call invokeGameContext for GameContext
// payloads.
template <>
struct EventPayload<zv::GameContext> {
    static constexpr evt::Callback::Invoker invoker = zv::invokeGameContext;
};
} // namespace lua

namespace zv {

luabind::scope bindGameContext() {
    using namespace luabind;
    return class_<GameContext>("GameContext")
        .def(constructor<>())
        .def(constructor<engine::Game*>())
        .def(constructor<engine::Game*, lua::OwnedValueArg>())
        .property("game", &game, &setGame)
        .property("context", &value, &setValue);
}

void bindGameContextEvent(lua_State* L) {
    using namespace luabind;
    module(L, "evt")[lua::bindEventClass<GameContext>("GameContextEvent", &publish)];
    globals(L)["onGameEvent"] = &onGameEvent();
}

} // namespace zv
