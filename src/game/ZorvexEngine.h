#pragma once
// The game's engine: before the engine's own initialisation it loads the
// script module "engine" and hands itself and the edition word to that
// script, which from then on pushes every game.
//
// The process has one instance, reached through get() by the host program;
// tests may construct their own. Main thread only; nothing throws.

#include <string>

#include "engine/Engine.h"

namespace zv {

class ZorvexEngine : public engine::Engine {
    ZV_DECLARE_CLASS()
public:
    // The edition word handed to the script's binder.
    static constexpr const char* kEdition = "gildmark";

    ZorvexEngine() = default;

    // The process-wide engine, built on first use (no games, no script
    // value) and destroyed at exit by the destructor alone: no destroy step,
    // no script call.
    static ZorvexEngine& get();

    // 1. Runs "require 'engine'" on the current Lua state; a module that is
    //    missing or fails to load is reported as any chunk error is.
    // 2. Calls engine.bindEngine(self, "gildmark") as a plain function (the
    //    table is not passed): only when the global "engine" is a table whose
    //    field "bindEngine" is a function; anything else calls nothing and
    //    logs nothing. The script gets a reference it does not own. A script
    //    error is reported and logged, and start-up goes on.
    //    Either way startFailure() then says whether the game's script started.
    // 3. engine::Engine::initialize (delta_time_cap 1/60 s, the clock's
    //    reading, the script hook "initialize").
    // Without a Lua state steps 1 and 2 do nothing. The script builds its
    // first game here: the Lua state collects as it goes meanwhile
    // (lua::StartUpCollection).
    void initialize() override;
    // engine::Engine::created, under the same collection as initialize.
    void created() override;

    // Why the last initialize did not start the game's script, with the
    // script's error where there was one: "the engine script could not be
    // loaded: <error>", "engine.bindEngine failed: <error>" or "the engine
    // script has no function engine.bindEngine". Empty when the module loaded
    // and its binder returned, before any initialize, and without a Lua
    // state (nothing was tried).
    const std::string& startFailure() const { return m_startFailure; }

private:
    std::string m_startFailure;
};

} // namespace zv
