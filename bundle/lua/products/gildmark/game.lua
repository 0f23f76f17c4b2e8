-- The play screen: walls scroll past, rocks fall, the player's ball dodges
-- them (Left and Right keys, or dragging with the mouse). The score counts
-- up while the ball lives; a rock that touches it (pixel collision) ends
-- the round with a burst of sparks and a sound, keeps the best score per
-- theme, and returns to the title menu. Escape returns at once; F toggles
-- fullscreen.

local constants = require 'platform.mac.constants'

local play = {}

local LIMIT = 118       -- how far the ball and the rocks go from the centre
local SPEED = 170       -- the ball's speed under the keys, units per second
local FALL = 150        -- the rocks' falling speed at the start
local EVERY = 0.55      -- seconds between rocks
local AIMED = 3         -- the first rock and every third after it fall at the ball

local function sprite(owner, class, texture, x, y, size)
  local info = SpawnInfo(v3f(x, y, 0))
  info.texture = texture
  local actor = owner:spawn(class, info)
  actor.size = v2f(size, size)
  return actor
end

local hooks = {}

function hooks:created(game)
  game.clear_color_on = true
  game.clear_color = constants.color('background')
  game.scene_camera = constants.camera(game:getScene())
  game.window_camera = constants.camera(game:getWindow())

  local walls = game:spawn(Walls(), SpawnInfo(v3f(0, 0, 0)))
  walls.texture = 'textures://wall'
  walls.texture.wrap = Texture.Wrap_Repeat
  walls.world_size = constants.world
  walls.tile_size = v2f(24, 48)
  walls.speed = -FALL

  self.player = sprite(game, CollidableActor(), 'textures://player', 0, -150, 28)
  self.rocks = {}
  self.clock = 0
  self.next_rock = 0.8
  self.count = 0
  self.score = 0
  self.left, self.right = false, false

  local ticker = game:getWindow():spawn(Ticker(), SpawnInfo(v3f(0, 175, 2)))
  ticker.texture = 'textures://digits'
  ticker.max_digits = 6
  ticker.digit_size = v2f(18, 24)
  ticker.value = 0
  self.ticker = ticker
end

function hooks:onInputEvents(game, events, dt)
  for e in events.all do
    local key = KeyEvent.exact_cast(e)
    local touch = TouchEvent.exact_cast(e)
    if key then
      local down = key.type == KeyEvent.KeyDown
      if key.keycode == KeyEvent.LeftArrow then self.left = down end
      if key.keycode == KeyEvent.RightArrow then self.right = down end
      if down and key.keycode == KeyEvent.Escape then self.leave = true end
      if down and constants.isLetter(key.value, 'f') then engine.request('fullscreen') end
    elseif touch and not self.over then
      local at = touch:getSceneLocation()
      local x = math.max(-LIMIT, math.min(LIMIT, at.x))
      if touch.type == TouchEvent.Touching then self.player.location = v3f(x, -150, 0) end
    end
  end
end

local function crash(self, game)
  self.over = true
  local burst = game:spawn(ParticleSystem(), SpawnInfo(self.player.location))
  burst.texture = 'textures://spark'
  burst.explosion = true
  burst.lifetime = 0.2
  burst.max_particles = 120
  burst.particle_size = v2f(10, 10)
  burst.lifetime_range = v2f(0.4, 0.9)
  burst.particles_per_spawn_range = v2i(20, 30)
  burst.spawn_frequency_range = v2f(0.02, 0.04)
  burst.speed_range = v2f(60, 160)
  burst:addColorRange(colorf(1, 0.9, 0.4, 1))
  burst:addColorRange(colorf(1, 0.3, 0.1, 0))
  self.player.hidden = true
  local audio = engine.audio()
  if audio then audio.sound:play(constants.hit_sound) end
  local data = engine.userData()
  if data then
    data:setHighScore(constants.theme, self.score)
    data:flush()
  end
  self.leave_at = self.clock + 1.2
end

function hooks:tick(game, dt)
  if self.leave or (self.leave_at and self.clock >= self.leave_at) then
    local menu = require 'platform.mac.main'
    engine.show(menu.newGame)
    return
  end
  self.clock = self.clock + dt
  if self.over then return end

  local p = self.player.location
  local dx = 0
  if self.left then dx = dx - SPEED * dt end
  if self.right then dx = dx + SPEED * dt end
  if dx ~= 0 then
    self.player.location = v3f(math.max(-LIMIT, math.min(LIMIT, p.x + dx)), p.y, p.z)
  end

  self.score = math.floor(self.clock * 10)
  self.ticker.value = self.score

  self.next_rock = self.next_rock - dt
  if self.next_rock <= 0 then
    self.next_rock = EVERY
    self.count = self.count + 1
    local x = math.random(-LIMIT, LIMIT)
    if self.count % AIMED == 1 then x = self.player.location.x end
    self.rocks[#self.rocks + 1] = sprite(game, CollidableActor(), 'textures://rock', x, 220, 30)
  end

  local fall = (FALL + self.clock * 4) * dt
  local kept = {}
  for _, rock in ipairs(self.rocks) do
    local at = rock.location
    if at.y < -230 then
      rock:destroy()
    else
      rock.location = v3f(at.x, at.y - fall, at.z)
      kept[#kept + 1] = rock
      if not self.over and self.player:collides(rock) then crash(self, game) end
    end
  end
  self.rocks = kept
end

-- Called by the application when it becomes active again.
function hooks:onPause(game) end

function play.newGame()
  return engine.newGame(hooks)
end

return play
