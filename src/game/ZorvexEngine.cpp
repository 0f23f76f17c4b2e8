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
    lua::doString("require 'engine'");
    engine::class_base* self = this;
    lua::callTableFunction("engine", "bindEngine", self, kEdition);
    engine::Engine::initialize();
}

} // namespace zv
