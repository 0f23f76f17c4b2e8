-- The sprite scene of bench/sprites_bench: an 800 x 600 world (x from -400
-- to 400, y from -300 to 300) with `sprite_count` 32 x 32 sprites of one
-- texture at random places, each moving, bouncing and turning. The driver
-- sets the globals `sprite_count` and `sprite_motion` before start-up:
--   "actions"  each sprite runs a sequence holding a split of two loops,
--              one moving it to a point and back, one turning it;
--   "lua"      the game's tick moves and turns every sprite itself.
-- bench/sprites_peer/main.lua is the same scene for the peer engine.

local count = sprite_count or 1000
local motion = sprite_motion or 'actions'

local half_w, half_h, half_size = 400, 300, 16

engine = {}

local sprites, px, py, vx, vy, angle, spin = {}, {}, {}, {}, {}, {}, {}

local hooks = {}

local function add_actions(sprite, i)
  -- The point where the sprite's straight path leaves the world: it goes
  -- there and comes back, for ever.
  local t = math.huge
  if vx[i] > 0 then t = math.min(t, (half_w - half_size - px[i]) / vx[i]) end
  if vx[i] < 0 then t = math.min(t, (-half_w + half_size - px[i]) / vx[i]) end
  if vy[i] > 0 then t = math.min(t, (half_h - half_size - py[i]) / vy[i]) end
  if vy[i] < 0 then t = math.min(t, (-half_h + half_size - py[i]) / vy[i]) end
  t = math.max(t, 0.1)
  local moves = LoopAction()
  moves:addAction(MoveAction(t, InterpAction.Lerp, v3f(px[i] + vx[i] * t, py[i] + vy[i] * t, 0)))
  moves:addAction(MoveAction(t, InterpAction.Lerp, v3f(px[i], py[i], 0)))
  local turns = LoopAction()
  turns:addAction(RotateOffsetAction(360 / math.abs(spin[i]), InterpAction.Lerp, v3f(0, 0, 360)))
  local split = SplitAction()
  split:addAction(moves)
  split:addAction(turns)
  local sequence = SequenceAction()
  sequence:addAction(split)
  sprite:addAction(sequence)
end

function hooks:created(game)
  game.clear_color_on = true
  game.clear_color = colorf(0.1, 0.1, 0.15, 1)
  local cam = game:getScene():spawn(OrthographicCamera())
  cam.world_size = v2f(2 * half_w, 2 * half_h)
  cam.viewport_size = v2f(2 * half_w, 2 * half_h)
  cam.clipping_planes = v2f(-10, 10)
  game.scene_camera = cam
  math.randomseed(7)
  for i = 1, count do
    px[i] = (math.random() * 2 - 1) * (half_w - half_size)
    py[i] = (math.random() * 2 - 1) * (half_h - half_size)
    vx[i] = (math.random() * 2 - 1) * 200
    vy[i] = (math.random() * 2 - 1) * 200
    angle[i] = 0
    spin[i] = 30 + math.random() * 150
    local info = SpawnInfo(v3f(px[i], py[i], 0))
    info.texture = 'textures://ring'
    local sprite = game:spawn(SpriteActor(), info)
    sprite.size = v2f(32, 32)
    sprites[i] = sprite
    if motion == 'actions' then add_actions(sprite, i) end
  end
end

function hooks:tick(game, dt)
  if motion ~= 'lua' then return end
  local lx, hx, ly, hy = -half_w + half_size, half_w - half_size, -half_h + half_size, half_h - half_size
  for i = 1, count do
    local x, y = px[i] + vx[i] * dt, py[i] + vy[i] * dt
    if x < lx or x > hx then vx[i] = -vx[i]; x = math.max(lx, math.min(hx, x)) end
    if y < ly or y > hy then vy[i] = -vy[i]; y = math.max(ly, math.min(hy, y)) end
    px[i], py[i] = x, y
    angle[i] = (angle[i] + spin[i] * dt) % 360
    local sprite = sprites[i]
    sprite.location = v3f(x, y, 0)
    sprite.rotation = v3f(0, 0, angle[i])
  end
end

function engine.bindEngine(host, edition)
  local game = MainGame()
  game.lua = hooks
  host:pushGame(game)
end
