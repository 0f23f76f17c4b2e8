-- Game as scripts see it: construction, trees, properties, hooks, spawning.
local tests = {}

-- Clock advance of one frame: more than the 1/60 s cap, so every step is
-- exactly the cap (the frame clock counts whole milliseconds).
local FRAME = 0.02

local function pushed_game()
  start_engine()
  return test_engine:pushGame(Game())
end

function tests.a_new_game_has_defaults_and_no_trees_until_pushed()
  local game = Game()
  expect_eq(game:getScene(), nil, "scene before push")
  expect_eq(game:getWindow(), nil, "window before push")
  expect_eq(game:getEngine(), nil, "engine before push")
  expect_eq(game.scene_camera, nil, "scene_camera")
  expect_eq(game.window_camera, nil, "window_camera")
  expect_eq(game.clear_color_on, false, "clear_color_on")
  expect_eq(game.clear_depth_on, false, "clear_depth_on")
  expect_eq(game.delta_time_factor, 1, "delta_time_factor")
  local c = game.clear_color
  expect_eq(c.r + c.g + c.b + c.a, 0, "clear_color")
  expect_eq(game.lua, nil, "lua")
end

function tests.created_finds_the_scene_then_the_window_under_the_root()
  start_engine()
  local seen = {}
  local game = Game()
  game.lua = {
    initialize = function(self, g)
      assert(rawequal(g, game), "initialize: not the game itself")
      seen.scene_in_initialize = g:getScene()
    end,
    created = function(self, g)
      local scene, window = g:getScene(), g:getWindow()
      assert(scene ~= nil and window ~= nil, "trees missing in created")
      local root = scene:getOwner()
      assert(root ~= nil and root:getOwner() == nil, "scene is not under the root")
      expect_eq(root:getNumOwned(), 2, "root's children")
      assert(root:getOwned(0) == scene, "first child is not the scene")
      assert(root:getOwned(1) == window, "second child is not the window")
      expect_eq(window.mesh, nil, "window mesh")
      assert(scene:getGame() == g and window:getGame() == g, "actors do not find their game")
      seen.created = true
    end,
  }
  test_engine:pushGame(game)
  expect_eq(seen.scene_in_initialize, nil, "scene during initialize")
  assert(seen.created, "created did not run")
  -- The window is a Window; until that class is declared it shows as a SpriteActor.
  assert(SpriteActor.fast_cast(game:getWindow()) ~= nil, "window is not a sprite")
  assert(tostring(game:getWindow()):match("^%a+") ~= "class_base")
end

function tests.ticks_get_the_scaled_step_and_destroy_runs_its_hook_every_time()
  local game = pushed_game()
  local log = {}
  game.lua = {
    tick = function(self, g, dt)
      assert(rawequal(g, game))
      table.insert(log, string.format("tick %.5f", dt))
    end,
    destroy = function(self, g) table.insert(log, "destroy") end,
  }
  game.delta_time_factor = 0.5
  run_frames(1, FRAME)
  game:destroy()
  game:destroy()
  run_frames(1, FRAME) -- destroyed: not ticked, then deleted
  expect_eq(table.concat(log, ", "), "tick 0.00833, destroy, destroy")
  expect_eq(test_engine:getNumGames(), 0)
end

function tests.input_hook_gets_the_game_the_events_and_the_scaled_step()
  local game = pushed_game()
  local calls = {}
  game.delta_time_factor = 2
  game.lua = {
    onInputEvents = function(self, g, events, dt)
      assert(rawequal(self, game.lua) and rawequal(g, game))
      table.insert(calls, dt)
    end,
  }
  run_frames(1, FRAME)
  expect_eq(#calls, 0, "input hook without events")
  queue_key(true)
  run_frames(2, FRAME) -- a key-up is seen once, then retired
  expect_eq(#calls, 1, "input hook calls")
  expect_near(calls[1], 1 / 30, 1e-6, "scaled step")
end

function tests.spawn_adopts_into_the_scene()
  local game = pushed_game()
  expect_eq(game:spawn(nil), nil, "spawn(nil)")
  local actor = ActorBase()
  assert(rawequal(game:spawn(actor), actor), "spawn returns the actor")
  assert(actor:getOwner() == game:getScene(), "actor is not in the scene")
  local placed = game:spawn(ActorBase(), SpawnInfo(v3f(1, 2, 3)))
  expect_eq(placed.location, v3f(1, 2, 3), "spawn record applied")
  local owned = game:getScene():getNumOwned()
  assert(rawequal(game:spawn(actor), actor), "spawning again returns the actor")
  expect_eq(game:getScene():getNumOwned(), owned, "spawning again keeps the actor's place")
  expect_error(function() game:spawn(game:getScene():getOwner()) end, "Game.spawn: an actor cannot be spawned under itself")
end

function tests.spawn_before_the_game_is_pushed_gives_nil_and_keeps_the_actor_free()
  local game = Game()
  local actor = ActorBase()
  expect_eq(game:spawn(actor), nil, "spawn without scene")
  expect_eq(game:spawn(actor, SpawnInfo()), nil, "spawn with record without scene")
  expect_eq(actor:getOwner(), nil, "actor's owner")
end

function tests.clear_color_is_a_copy_and_other_properties_read_back()
  local game = Game()
  game.clear_color = colorf(1, 0.5, 0.25, 1)
  local c = game.clear_color
  c.r = 0
  expect_eq(game.clear_color.r, 1, "changing a read copy changed the game")
  expect_eq(game.clear_color.g, 0.5)
  game.clear_color_on, game.clear_depth_on, game.delta_time_factor = true, true, 0.25
  expect_eq(game.clear_color_on, true)
  expect_eq(game.clear_depth_on, true)
  expect_eq(game.delta_time_factor, 0.25)
  game.scene_camera = nil
  expect_eq(game.scene_camera, nil)
  expect_error(function() game.scene_camera = ActorBase() end, "No matching overload")
end

function tests.script_derived_game_keeps_its_methods_and_fields_in_the_engine()
  start_engine()
  class 'Level' (Game)
  function Level:__init(name)
    Game.__init(self)
    self.name = name
  end
  function Level:describe() return "level " .. self.name end
  local seen
  local level = Level("one")
  level.lua = { created = function(self, g) seen = g:describe() end }
  test_engine:pushGame(level)
  level = nil
  collectgarbage("collect")
  expect_eq(seen, "level one", "created saw")
  local current = test_engine:getCurrentGame()
  expect_eq(current:describe(), "level one", "the engine's game lost its script side")
  assert(Game.exact_cast(current) ~= nil, "a script-derived game is still a Game")
  test_engine:popGame()
  run_frames(1, FRAME)
  expect_error(function() current:getScene() end, "attempt to use a deleted Level")
end

return tests
