-- Start-up: the engine requires this module, then calls engine.bindEngine
-- with itself and its edition word. The title menu comes first; the menu
-- and the play screen hand over to each other through engine.show.

local constants = require 'platform.mac.constants'

engine = {}

-- Replaces the top game by the one `make` returns (the menu or the play
-- screen). Called from a game's tick, never from inside an input walk.
function engine.show(make)
  local host = engine.host
  if host:getCurrentGame() then host:popGame() end
  host:pushGame(make())
end

-- Sends a request to the application ("quit", "fullscreen", ...).
function engine.request(message)
  onGameEvent:publish(GameContext(engine.host:getCurrentGame(), {message = message}))
end

-- A main game whose hooks are read from `hooks` (each game has a table of
-- its own for its state, falling back to `hooks` for the functions).
function engine.newGame(hooks)
  local game = MainGame()
  game.lua = setmetatable({}, {__index = hooks})
  return game
end

-- The user data, when the game layer offers it to scripts.
function engine.userData()
  if UserData then return UserData.get() end
  return nil
end

-- The audio front, when there is one.
function engine.audio()
  if Audio then return Audio.get() end
  return nil
end

function engine.bindEngine(host, edition)
  engine.host = host
  engine.edition = edition
  local audio = engine.audio()
  if audio then
    audio.music:clearPlaylist()
    audio.music:addToPlaylist(Song(constants.music, true, 0.5))
    audio.music.playlist_loops = true
    audio.music:play()
  end
  local menu = require 'platform.mac.main'
  host:pushGame(menu.newGame())
end
