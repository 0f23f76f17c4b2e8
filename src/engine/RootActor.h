#pragma once
// The invisible top of a game's actor trees: the game's scene and window
// actors are its owned actors, and it is how any actor finds its game
// (ActorBase::getGame follows the owner chain up to a RootActor). Only a
// game makes one; the game owns it and outlives it.

#include "engine/ActorBase.h"

namespace engine {

class RootActor : public ActorBase {
    ZV_DECLARE_CLASS()
public:
    // The game given by setGame (null before).
    Game* getGame() const override { return m_game; }
    // Not owned; the game sets itself right after making the root.
    void setGame(Game* game) { m_game = game; }

private:
    Game* m_game = nullptr;
};

} // namespace engine
