#pragma once
// The game scripts push for play: a game whose scene tree can be frozen
// through one flag while its window tree (menus, buttons) keeps running, and
// which the host asks to pause itself when the application becomes active
// again. Scripts may derive their own classes from it; those objects are
// still main games to the kind-of test.

#include "engine/Game.h"

namespace zv {

class MainGame : public engine::Game {
    ZV_DECLARE_CLASS()
public:
    MainGame() = default;

    // The game's initialize (script hook "initialize") first, then paused
    // becomes false: a script wanting a paused start sets it in "created".
    void initialize() override;
    // True while paused: the scene tree ticks with dt 0 (its actions and
    // animations stand still). The window tree and the script "tick" still
    // get the real step.
    bool isScenePaused() const override;

    // Calls the member "onPause" of the game's script table as a method
    // (the table, then this game), only when `lua` holds a table whose
    // "onPause" is a function. True when it ran without error; a script
    // error is reported and logged and gives false.
    bool onPause();

    // Freezes the scene tree. Script property "paused".
    bool paused = false;
};

} // namespace zv
