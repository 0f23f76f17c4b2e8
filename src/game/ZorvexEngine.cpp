/*
 * Runs the engine script's start-up before the base engine's own initialisation and records in
 * m_startFailure why the script did not start. Both initialize and created run under a
 * lua::StartUpCollection held for the whole call.
 */
#include "game/ZorvexEngine.h"

#include "script/LuaCalls.h"
#include "script/LuaState.h"

namespace zv {

ZV_DEFINE_CLASS(ZorvexEngine, engine::Engine, "ZorvexEngine")

ZorvexEngine& ZorvexEngine::get() {
    static ZorvexEngine instance;
    return instance;
}

void ZorvexEngine::initialize() {
    const lua::StartUpCollection collecting(lua::state);
    m_startFailure.clear();
    if (lua::state) {
        const bool loaded = lua::doString("require 'engine'");
        if (!loaded) m_startFailure = "the engine script could not be loaded: " + lua::lastError();
        // The error count taken before the call tells a binder that raised apart from one that was
        // never called.
        const unsigned long reportsBefore = lua::errorCount();
        engine::class_base* self = this;
        const bool bound = lua::callTableFunction("engine", "bindEngine", self, kEdition);
        if (loaded && !bound)
            m_startFailure = lua::errorCount() != reportsBefore
                                 ? "engine.bindEngine failed: " + lua::lastError()
                                 : "the engine script has no function engine.bindEngine";
    }
    engine::Engine::initialize();
}

void ZorvexEngine::created() {
    const lua::StartUpCollection collecting(lua::state);
    engine::Engine::created();
}

} // namespace zv
