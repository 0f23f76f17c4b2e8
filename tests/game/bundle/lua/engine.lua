-- Start-up: the engine requires this module, then calls engine.bindEngine
-- with itself and its edition word. From then on the scripts drive
-- everything; here that is one main game, the playfield.

local playfield = require 'playfield'

engine = {}

function engine.bindEngine(host, edition)
  engine.host = host
  engine.edition = edition
  engine.game = playfield.newGame()
  host:pushGame(engine.game)
end
