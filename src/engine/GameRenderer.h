#pragma once
// What the frame step uses to draw the game it has chosen: clearing, then
// the scene tree with the game's scene camera, then the window tree with its
// window camera. The host installs the GL renderer; without one nothing is
// drawn and the frame step runs as usual.

namespace engine {

class Game;

class GameRenderer {
public:
    virtual ~GameRenderer() = default;
    virtual void render(Game& game) = 0;
};

} // namespace engine
