-- The playfield: a main game showing a 300 x 400 world (x from -150 to 150,
-- y from -200 to 200) in which coloured balls move in loops. Four balls live
-- in the scene tree; the cyan one lives in the window tree, so it keeps
-- moving while the game is paused.

local palette = require 'palette'

local playfield = {}

playfield.world = v2f(300, 400)
playfield.ball_texture = 'textures://ball'
playfield.ball_size = 40

-- An orthographic camera over the whole world, spawned under `owner`. The
-- host sets its viewport to the window's size before every frame.
local function camera(owner)
  local cam = owner:spawn(OrthographicCamera())
  cam.world_size = playfield.world
  cam.viewport_size = playfield.world
  cam.clipping_planes = v2f(-10, 10)
  return cam
end

-- A ball sprite labelled `name`, tinted with the palette colour of that
-- name, at (x, y), spawned under `owner` (a game spawns into its scene).
local function ball(owner, name, x, y)
  local info = SpawnInfo(v3f(x, y, 0))
  info.label = name
  info.texture = playfield.ball_texture
  info.color = palette.color(name)
  local sprite = owner:spawn(SpriteActor(), info)
  sprite.size = v2f(playfield.ball_size, playfield.ball_size)
  return sprite
end

-- Sends `actor` from its first point through the others and back to the
-- first, `seconds` per leg, for ever.
local function tour(actor, seconds, points)
  local loop = LoopAction()
  for i = 2, #points do
    loop:addAction(MoveAction(seconds, InterpAction.Smooth, points[i]))
  end
  loop:addAction(MoveAction(seconds, InterpAction.Smooth, points[1]))
  actor:addAction(loop)
end

-- Grows `actor` by `factor` and back, `seconds` each way, for ever.
local function pulse(actor, seconds, factor)
  local loop = LoopAction()
  loop:addAction(ScaleAction(seconds, InterpAction.Smooth, v3f(factor, factor, 1)))
  loop:addAction(ScaleAction(seconds, InterpAction.Smooth, v3f(1, 1, 1)))
  actor:addAction(loop)
end

local hooks = {}

function hooks:created(game)
  game.clear_color_on = true
  game.clear_color = palette.color('background')
  game.scene_camera = camera(game:getScene())
  game.window_camera = camera(game:getWindow())

  tour(ball(game, 'red', -100, 150), 2, {v3f(-100, 150, 0), v3f(100, 150, 0)})
  tour(ball(game, 'green', -110, -100), 2, {v3f(-110, -100, 0), v3f(-110, 100, 0)})
  tour(ball(game, 'gold', 60, -60), 1.5,
       {v3f(60, -60, 0), v3f(60, 60, 0), v3f(-60, 60, 0), v3f(-60, -60, 0)})
  pulse(ball(game, 'violet', 0, 0), 1, 1.4)

  tour(ball(game:getWindow(), 'cyan', -120, -170), 2, {v3f(-120, -170, 0), v3f(120, -170, 0)})
end

-- A new playfield game, ready to be pushed.
function playfield.newGame()
  local game = MainGame()
  game.lua = hooks
  return game
end

return playfield
