-- Engine as scripts see it: its properties, its hooks, and the game stack.
local tests = {}

-- Clock advance of one frame: more than the 1/60 s cap, so every step is
-- exactly the cap (the frame clock counts whole milliseconds).
local FRAME = 0.02

-- A game whose hooks append their names to `log`.
local function logged_game(log)
  local game = Game()
  game.lua = {
    initialize = function(self, g) table.insert(log, "initialize") end,
    created = function(self, g) table.insert(log, "created") end,
    destroy = function(self, g) table.insert(log, "destroy") end,
    tick = function(self, g, dt) table.insert(log, "tick") end,
  }
  return game
end

function tests.the_module_declares_its_classes()
  local classes = { "class_base", "CustomRenderer", "Engine", "Game", "SpawnInfo", "ActorBase", "SpriteActor", "ParticleSystem" }
  for _, name in ipairs(classes) do
    assert(_G[name] ~= nil, name .. " is missing")
  end
  for _, name in ipairs({ "class_base", "CustomRenderer", "Engine" }) do
    expect_error(function() return _G[name]() end, nil)
  end
  for _, name in ipairs({ "Engine", "Game", "ActorBase", "SpriteActor", "ParticleSystem" }) do
    assert(_G[name].fast_cast and _G[name].exact_cast, name .. " has no casts")
  end
  expect_error(function() return SpawnInfo.fast_cast end, "no static 'fast_cast'")
end

function tests.engine_casts_to_itself()
  start_engine()
  assert(Engine.fast_cast(test_engine) == test_engine)
  assert(Engine.exact_cast(test_engine) == test_engine)
  expect_eq(Engine.exact_cast(Game()), nil, "Engine.exact_cast(game)")
  expect_eq(Game.fast_cast(test_engine), nil, "Game.fast_cast(engine)")
end

function tests.initialize_sets_the_step_cap_and_runs_the_hooks_in_order()
  local log = {}
  local hooks = {}
  hooks.initialize = function(self, engine)
    assert(rawequal(self, hooks), "initialize: self is not the table")
    assert(engine == test_engine, "initialize: second argument is not the engine")
    table.insert(log, "initialize")
  end
  hooks.created = function(self, engine)
    assert(engine == test_engine)
    table.insert(log, "created")
  end
  hooks.destroy = function(self, engine) table.insert(log, "destroy") end
  test_engine.lua = hooks
  assert(rawequal(test_engine.lua, hooks), "lua reads back another value")
  expect_eq(test_engine.delta_time_cap, 0, "cap before initialize")
  start_engine()
  expect_near(test_engine.delta_time_cap, 1 / 60, 1e-7, "cap after initialize")
  destroy_engine()
  expect_eq(table.concat(log, " "), "initialize created destroy")
end

function tests.lua_holds_any_value_and_nil_clears_it()
  for _, value in ipairs({ 5, "text", true, {}, function() end }) do
    test_engine.lua = value
    expect_eq(test_engine.lua, value, type(value))
  end
  test_engine.lua = nil
  expect_eq(test_engine.lua, nil, "after nil")
end

function tests.lua_set_inside_a_coroutine_outlives_it()
  local called = false
  local co = coroutine.create(function()
    test_engine.lua = { created = function() called = true end }
  end)
  assert(coroutine.resume(co))
  co = nil
  collectgarbage("collect")
  start_engine()
  assert(called, "the hook table set in the coroutine was lost")
end

function tests.the_cap_bounds_every_step()
  start_engine()
  local steps = {}
  local game = Game()
  game.lua = { tick = function(self, g, dt) table.insert(steps, dt) end }
  test_engine:pushGame(game)
  local cases = {
    -- cap, clock advance, expected step
    { 0.1, 0.5, 0.1 },
    { 0.1, 0.05, 0.05 },
    { 0, 0.05, 0 },
    { -1, 0.05, 0 },
  }
  for i, case in ipairs(cases) do
    test_engine.delta_time_cap = case[1]
    run_frames(1, case[2])
    expect_near(steps[i], case[3], 1e-6, "cap " .. case[1] .. ", advance " .. case[2])
  end
end

function tests.push_game_adopts_and_returns_the_same_game()
  start_engine()
  expect_eq(test_engine:pushGame(nil), nil, "pushGame(nil)")
  expect_eq(test_engine:getNumGames(), 0, "games after pushGame(nil)")
  local log = {}
  local game = logged_game(log)
  game.marker = "mine"
  local pushed = test_engine:pushGame(game)
  assert(rawequal(pushed, game), "pushGame returned another value")
  assert(rawequal(test_engine:getCurrentGame(), game), "current game is another value")
  expect_eq(test_engine:getCurrentGame().marker, "mine", "field kept on the game")
  expect_eq(test_engine:getNumGames(), 1)
  assert(game:getEngine() == test_engine, "game's engine")
  expect_eq(table.concat(log, " "), "initialize created")
end

function tests.a_game_on_a_stack_cannot_be_pushed_again()
  start_engine()
  local game = test_engine:pushGame(Game())
  expect_error(function() test_engine:pushGame(game) end, "Engine.pushGame: the game is already on a stack")
  expect_eq(test_engine:getNumGames(), 1)
  -- Nor once it is popped and waiting to be deleted.
  test_engine:popGame()
  expect_error(function() test_engine:pushGame(game) end, "waits to be deleted")
  expect_eq(test_engine:getNumGames(), 0)
end

function tests.pop_game_takes_the_top_off_at_once_and_deletes_it_after_the_frame()
  start_engine()
  test_engine:popGame() -- empty stack: nothing
  local log = {}
  local bottom = test_engine:pushGame(Game())
  local top = test_engine:pushGame(logged_game(log))
  expect_eq(test_engine:getNumGames(), 2)
  test_engine:popGame()
  expect_eq(test_engine:getNumGames(), 1, "games right after popGame")
  assert(rawequal(test_engine:getCurrentGame(), bottom), "bottom game is not current")
  expect_eq(table.concat(log, " "), "initialize created destroy")
  top:getScene() -- still alive until the frame ends
  run_frames(1, FRAME)
  expect_error(function() top:getScene() end, "attempt to use a deleted Game")
  bottom:getScene()
end

function tests.a_game_may_pop_itself_from_its_own_hooks()
  start_engine()
  local below = test_engine:pushGame(Game())
  local ticks_below = 0
  below.lua = { tick = function() ticks_below = ticks_below + 1 end }
  for _, hook in ipairs({ "tick", "created", "initialize", "onInputEvents" }) do
    local game = Game()
    local ran_after = false
    game.lua = {
      [hook] = function(self, g)
        test_engine:popGame()
        -- The game is off the stack and destroyed, yet still usable here.
        expect_eq(g:getEngine(), nil, hook .. ": engine after popGame")
        ran_after = true
      end,
    }
    local pushed = test_engine:pushGame(game)
    assert(rawequal(pushed, game), hook .. ": pushGame result")
    if hook == "onInputEvents" then queue_key(true) end
    run_frames(1, FRAME)
    assert(ran_after, hook .. ": hook did not run")
    expect_eq(test_engine:getNumGames(), 1, hook .. ": games left")
    expect_error(function() game:getScene() end, "attempt to use a deleted Game")
  end
  assert(ticks_below > 0, "the game below never ticked")
end

function tests.only_the_top_game_ticks_and_receives_input()
  start_engine()
  local log = {}
  local function game_logging(name)
    local game = Game()
    game.lua = {
      tick = function(self, g, dt) table.insert(log, name .. " tick") end,
      onInputEvents = function(self, g, events, dt)
        assert(g == game, "onInputEvents: second argument is not the game")
        table.insert(log, name .. " input " .. string.format("%.4f", dt))
      end,
    }
    return game
  end
  test_engine:pushGame(game_logging("bottom"))
  local top = test_engine:pushGame(game_logging("top"))
  top.delta_time_factor = 0.5
  run_frames(1, FRAME) -- nothing queued: no input stage
  queue_key(true)
  run_frames(1, FRAME)
  run_frames(1, FRAME) -- the key-up was retired after one frame
  expect_eq(table.concat(log, ", "), "top tick, top input 0.0083, top tick, top tick")
end

return tests
