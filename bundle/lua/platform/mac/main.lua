-- The title menu: the game's name, the best score, and three buttons (play,
-- fullscreen, quit). Keys: Space or Return plays, F toggles fullscreen,
-- Escape quits.

local constants = require 'platform.mac.constants'

local menu = {}

local function button(window, text, color, y, action)
  local info = SpawnInfo(v3f(0, y, 1))
  info.texture = 'textures://button'
  info.color = constants.color(color)
  local b = window:spawn(Button(), info)
  b.size = v2f(170, 44)
  b.on_release = action
  -- Beside the button, not under it: an owner's tint would dim the text.
  constants.label(window, text, 0, y, 22)
  return b
end

local hooks = {}

function hooks:created(game)
  game.clear_color_on = true
  game.clear_color = constants.color('background')
  game.scene_camera = constants.camera(game:getScene())
  game.window_camera = constants.camera(game:getWindow())

  local window = game:getWindow()
  constants.label(window, 'ZORVEX', 0, 140, 48, constants.color('title'))
  local best = 0
  local data = engine.userData()
  if data then best = data:getHighScore(constants.theme) end
  self.best = constants.label(window, 'BEST ' .. best, 0, 85, 22)

  button(window, 'PLAY', 'play', 10, function() self.next = 'play' end)
  button(window, 'FULLSCREEN', 'fullscreen', -60, function() self.next = 'fullscreen' end)
  button(window, 'QUIT', 'quit', -130, function() self.next = 'quit' end)
end

function hooks:onInputEvents(game, events, dt)
  for _, press in ipairs(constants.keyPresses(events)) do
    local code, char = press[1], press[2]
    if code == KeyEvent.Escape then
      self.next = 'quit'
    elseif code == KeyEvent.Space or char == 13 then
      self.next = 'play'
    elseif constants.isLetter(char, 'f') then
      self.next = 'fullscreen'
    end
  end
end

function hooks:tick(game, dt)
  local next = self.next
  self.next = nil
  if next == 'play' then
    local play = require 'products.gildmark.game'
    engine.show(play.newGame)
  elseif next == 'fullscreen' or next == 'quit' then
    engine.request(next)
  end
end

-- Called by the application when it becomes active again.
function hooks:onPause(game) end

function menu.newGame()
  return engine.newGame(hooks)
end

return menu
