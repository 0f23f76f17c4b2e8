-- Script references to engine objects: what the collector deletes, what it
-- never deletes, and what a script sees once the engine deleted an object.

-- Clock advance of one frame: more than the 1/60 s cap, so every step is
-- exactly the cap (the frame clock counts whole milliseconds).
local FRAME = 0.02
local tests = {}

local function new_scene()
  start_engine()
  return test_engine:pushGame(Game()):getScene()
end

-- Two full cycles (objects freed by finalisers go too), then what the host
-- does when control comes back to it: what they let go of is deleted.
local function collect()
  collectgarbage("collect")
  collectgarbage("collect")
  back_in_host()
end

function tests.every_use_of_a_deleted_actor_raises()
  local scene = new_scene()
  local actor = scene:spawn(ActorBase())
  local sprite = scene:spawn(SpriteActor())
  actor:destroy()
  sprite:destroy()
  run_frames(1, FRAME) -- the purge deletes them
  local uses = {
    method = function() actor:getOwner() end,
    read = function() return actor.location end,
    write = function() actor.label = "x" end,
    lua_read = function() return actor.lua end,
    argument = function() scene:spawn(actor) end,
    pointer_argument = function() ActorBase():setOwner(actor) end,
    fast_cast = function() ActorBase.fast_cast(actor) end,
    exact_cast = function() Game.exact_cast(actor) end,
  }
  for name, use in pairs(uses) do
    local ok, message = pcall(use)
    assert(not ok, name .. ": no error")
    assert(tostring(message):find("attempt to use a deleted ActorBase", 1, true), name .. ": " .. tostring(message))
  end
  expect_error(function() return sprite.size end, "attempt to use a deleted SpriteActor")
  -- Printing and comparing never touch the object.
  assert(tostring(actor) ~= nil and actor == actor)
end

function tests.a_deleted_game_raises()
  start_engine()
  local game = test_engine:pushGame(Game())
  test_engine:popGame()
  run_frames(1, FRAME)
  expect_error(function() game:getScene() end, "attempt to use a deleted Game")
  expect_error(function() game.lua = {} end, "attempt to use a deleted Game")
  expect_error(function() test_engine:pushGame(game) end, "attempt to use a deleted Game")
end

function tests.a_deleted_action_raises()
  if not SleepAction then return end -- the action classes are declared by their own bindings
  local scene = new_scene()
  local actor = scene:spawn(ActorBase())
  local sleep = SleepAction(10)
  actor:addAction(sleep)
  actor:destroy()
  run_frames(1, FRAME)
  expect_error(function() Action.fast_cast(sleep) end, "attempt to use a deleted SleepAction")
end

function tests.collector_deletes_what_only_the_script_owns()
  local scene = new_scene()
  local cases = {
    { "dropped", function() local p = ProbeActor() end, 1 },
    { "spawned into the game", function() scene:spawn(ProbeActor()) end, 0 },
    { "attached with setOwner", function() ProbeActor():setOwner(scene) end, 0 },
    { "attached then detached", function() local p = ProbeActor(); p:setOwner(scene); p:setOwner(nil) end, 1 },
    { "a script-owned tree", function() local a = ProbeActor(); a:spawn(ProbeActor()); ProbeActor():setOwner(a) end, 3 },
    { "engine object dropped", function() local s = test_engine:getCurrentGame():getScene() end, 0 },
  }
  for _, case in ipairs(cases) do
    local before = probe_deletions()
    case[2]()
    collect()
    expect_eq(probe_deletions() - before, case[3], case[1])
  end
  -- What the game holds goes with it.
  test_engine:popGame()
  run_frames(1, FRAME)
  expect_eq(probe_deletions(), 7, "after the game is deleted")
end

function tests.engine_made_objects_survive_the_collector()
  local scene = new_scene()
  local window = test_engine:getCurrentGame():getWindow()
  scene, window = nil, nil
  collect()
  local game = test_engine:getCurrentGame()
  assert(game:getScene() ~= nil and game:getWindow() ~= nil, "the collector took the game's trees")
  game:getScene():getOwner():getNumOwned()
end

function tests.refused_adoptions_leave_the_object_with_the_script()
  local scene = new_scene()
  expect_error(function() test_engine:pushGame(test_engine:getCurrentGame()) end, "already on a stack")
  local free = ProbeActor()
  expect_error(function() free:spawn(free) end, "cannot be spawned under itself")
  free = nil
  collect()
  expect_eq(probe_deletions(), 1, "a refused actor is still the script's")
  -- nil is no adoption at all.
  expect_eq(scene:spawn(nil), nil)
  expect_eq(test_engine:pushGame(nil), nil)
  scene:addAction(nil)
end

function tests.refused_actions_stay_with_their_owner()
  if not SleepAction then return end
  local first, second = ActorBase(), ActorBase()
  local sleep = SleepAction(1)
  first:addAction(sleep)
  expect_error(function() second:addAction(sleep) end, "the action already has an owner")
  expect_eq(second:hasActions(), false)
  first:clearActions()
  first, second = nil, nil
  collect()
end

function tests.script_derived_actor_keeps_its_script_side_while_the_engine_holds_it()
  local scene = new_scene()
  class 'Walker' (ProbeActor)
  function Walker:__init(speed)
    ProbeActor.__init(self)
    self.speed = speed
  end
  function Walker:step() self.location = v3f(self.location.x + self.speed, 0, 0) end

  local seen = {}
  local walker = Walker(2)
  walker.lua = { tick = function(self, actor, dt) actor:step(); table.insert(seen, actor) end }
  scene:spawn(walker)
  walker = nil
  Walker(5) -- never adopted
  collect()
  expect_eq(probe_deletions(), 1, "only the unadopted walker was deleted")
  run_frames(2, FRAME)
  local held = scene:getOwned(0)
  expect_eq(held.speed, 2, "the engine's walker lost its fields")
  expect_eq(held.location.x, 4, "steps taken")
  assert(rawequal(seen[1], held) and rawequal(seen[2], held), "hooks got another value")
  held:destroy()
  run_frames(1, FRAME)
  expect_eq(probe_deletions(), 2)
  expect_error(function() held:step() end, "attempt to use a deleted Walker")
end

function tests.values_the_engine_returns_are_the_same_object()
  local scene = new_scene()
  local actor = ActorBase()
  actor.tag = "mine"
  scene:spawn(actor)
  assert(rawequal(scene:getOwned(0), actor), "a script-made actor comes back as its own value")
  -- An engine-made object comes back as an equal value.
  assert(scene:getOwned(0):getOwner() == scene)
  assert(actor:getOwner() == scene)
end

-- Nothing would delete an actor left with no owner that the engine owns: a
-- script-made one is the script's again, detaching an engine-made one is
-- refused and leaves it in place.
function tests.detaching_an_adopted_actor_returns_it_to_the_script()
  local scene = new_scene()
  local game = test_engine:getCurrentGame()
  local cases = {
    { "spawned then detached", function() local p = scene:spawn(ProbeActor()); p:setOwner(nil) end, 1 },
    { "detached then spawned again", function() local p = scene:spawn(ProbeActor()); p:setOwner(nil); scene:spawn(p) end, 0 },
    { "a detached tree", function() local p = scene:spawn(ProbeActor()); p:spawn(ProbeActor()); p:setOwner(nil) end, 2 },
    { "moved to another owner", function() local p = scene:spawn(ProbeActor()); p:setOwner(game:getWindow()) end, 0 },
  }
  for _, case in ipairs(cases) do
    local before = probe_deletions()
    case[2]()
    collect()
    expect_eq(probe_deletions() - before, case[3], case[1])
  end
  local kept = scene:spawn(ProbeActor())
  kept:setOwner(nil)
  collect()
  expect_eq(kept:getOwner(), nil, "a detached actor the script still refers to lives")
  expect_error(function() scene:setOwner(nil) end, "an actor the engine made cannot be detached")
  assert(scene:getOwner() ~= nil and game:getScene() == scene, "the refused detach changed the tree")
  test_engine:popGame()
  run_frames(1, FRAME)
end

-- A deleted object is no value of any class: a parameter of a class that is
-- not an engine object (a vector, a matrix, a spawn record, a container
-- element) does not take it either.
function tests.a_deleted_object_matches_no_parameter_of_another_class()
  local scene = new_scene()
  local actor = scene:spawn(ActorBase())
  local game = test_engine:pushGame(Game())
  actor:destroy()
  test_engine:popGame()
  run_frames(1, FRAME)
  for _, dead in ipairs({ actor, game }) do
    local uses = {
      function() return v3f.cross(dead, v3f(1, 0, 0)) end,
      function() return v2f(dead) end,
      function() scene.location = dead end,
      function() return m4f.createIdentity() * dead end,
      function() return SpawnInfo(dead) end,
      function() return Box(dead, dead) end,
      function() vectorv3f().values = { dead } end,
      function() return colorf(dead) end,
    }
    for i, use in ipairs(uses) do
      local ok = pcall(use)
      assert(not ok, "use " .. i .. " of a deleted " .. tostring(dead) .. " raised no error")
    end
  end
  expect_eq(scene.location, v3f(0, 0, 0), "the refused write changed the location")
end

-- Every script-made object keeps its one value while others come and go
-- around it and their places are reused; a weak table keyed by an adopted
-- object keeps the entry while the engine holds the object.
function tests.script_values_stay_with_their_objects_while_others_come_and_go()
  local scene = new_scene()
  local marks = setmetatable({}, { __mode = "k" })
  local function make(i)
    local actor = scene:spawn(ActorBase())
    actor.tag = i
    marks[actor] = i
  end
  for i = 1, 20 do make(i) end
  for i = 0, 18, 2 do scene:getOwned(i):destroy() end -- tags 1, 3, ..., 19
  run_frames(1, FRAME)
  collect()
  for i = 21, 25 do make(i) end
  local loose = ActorBase() -- never adopted: its value goes with it
  marks[loose] = 0
  loose = nil
  collect()
  local count = 0
  for actor, i in pairs(marks) do
    count = count + 1
    expect_eq(actor.tag, i, "a value lost its field")
    expect_eq(actor.tag % 2 == 1 and actor.tag < 20, false, "a deleted actor's entry stayed")
  end
  expect_eq(count, 15, "entries of held actors")
  expect_eq(scene:getNumOwned(), 15)
  for i = 0, scene:getNumOwned() - 1 do
    local actor = scene:getOwned(i)
    assert(marks[actor] == actor.tag, "the engine returned another value for tag " .. tostring(actor.tag))
  end
  -- Detached (the script's again) and spawned again: still the same value.
  local moved = scene:getOwned(0)
  local tag = moved.tag
  moved:setOwner(nil)
  collect()
  expect_eq(marks[moved], tag, "the detached actor's entry")
  scene:spawn(moved)
  moved = nil
  collect()
  local back = scene:getOwned(scene:getNumOwned() - 1)
  expect_eq(back.tag, tag, "the respawned actor lost its field")
  expect_eq(marks[back], tag, "the respawned actor's entry")
end

-- Values given to an object that refer back to it (the natural way to write
-- hooks and callbacks) are collected with the object: dropping such objects
-- frame after frame leaves the scripts' memory flat, and every dropped actor
-- is deleted.
function tests.values_that_refer_back_to_their_object_are_collected_with_it()
  local scene = new_scene()
  local makers = {
    { "lua", function() local a = ProbeActor(); a.lua = { me = a } end },
    { "lua of a script class", function() local a = Referrer(); a.lua = { me = a } end },
    { "game lua", function() local g = Game(); g.lua = { me = g } end },
    { "window callback", function() local w = Window(); w.on_press = function() return w end end },
    { "action function", function() local act; act = LuaAction(1, function() return act end) end },
    { "action argument", function() local t = {}; t.me = LuaAction(1, print, t) end },
    { "member action argument", function() local t = {}; t.me = LuaMemberAction(1, "f", t) end },
    { "global action argument", function() local t = {}; t.me = LuaGlobalAction(1, "f", t) end },
  }
  class 'Referrer' (ProbeActor)
  function Referrer:__init() ProbeActor.__init(self) end
  for _, case in ipairs(makers) do
    local name, make = case[1], case[2]
    local function frames(count)
      for _ = 1, count do
        for _ = 1, 200 do make() end
        run_frames(1, FRAME)
      end
      collect()
      collectgarbage("collect") -- what the deletions let go of
      return collectgarbage("count")
    end
    local early = frames(20)
    local late = frames(200)
    -- Kept, 200 frames of these would hold about 10 MB more.
    if late > early + 1024 then
      error(string.format("%s: the scripts' memory went from %.0f KB to %.0f KB", name, early, late))
    end
  end
  collect()
  expect_eq(probe_deletions(), 2 * 220 * 200, "dropped actors deleted")
end

-- An object the engine holds keeps its values when its own script value is
-- collected: the hooks still run, and the values read back.
function tests.values_outlive_a_collected_script_value_the_engine_holds()
  local scene = new_scene()
  local ticks = 0
  do
    local actor = ProbeActor()
    actor:setOwner(scene)
    actor.lua = { me = actor, tick = function(self) ticks = ticks + 1 end }
    local window = Window()
    window:setOwner(scene)
    coroutine.wrap(function() window.on_press = function() return window end end)()
  end
  collect()
  expect_eq(probe_deletions(), 0, "an actor the engine holds was deleted")
  run_frames(3, FRAME)
  expect_eq(ticks, 3, "hook runs")
  local actor, window = scene:getOwned(0), scene:getOwned(1)
  expect_eq(type(actor.lua.tick), "function", "lua")
  expect_eq(type(window.on_press), "function", "callback")
  -- The values stay after more collections, and new ones are kept too.
  actor.lua = { tick = function() ticks = ticks + 10 end }
  actor, window = nil, nil
  collect()
  run_frames(1, FRAME)
  expect_eq(ticks, 13, "hook runs after a new value")
  expect_eq(type(scene:getOwned(1).on_press), "function", "callback after more collections")
end

-- Values given to an object through a value that does not own it (an
-- engine-made object, or a script-made one whose own value is gone) stay
-- held as before: what they refer to stays usable.
function tests.values_given_through_a_borrowed_value_keep_what_they_refer_to()
  local scene = new_scene()
  test_engine.lua = { me = test_engine }
  scene.lua = { me = scene }
  scene = nil
  collect()
  expect_eq(test_engine.lua.me:getCurrentGame(), test_engine:getCurrentGame())
  local scene_again = test_engine:getCurrentGame():getScene()
  expect_eq(scene_again.lua.me:getNumOwned(), 0)
  test_engine.lua = nil
end

-- Through the debug library a script reaches an object's table of values
-- (under a key of its own table) and can write into it; a number copied
-- from another table or made up names no table but its own.
function tests.a_table_of_values_rewritten_by_a_script_breaks_nothing()
  local scene = new_scene()
  local function values_of(object)
    for key, value in pairs(debug.getfenv(object)) do
      if type(key) == "userdata" then return value end
    end
  end
  local first, second = ActorBase(), ActorBase()
  first.lua = { name = "first" }
  second.lua = { name = "second" }
  local values = values_of(second)
  values[0] = values_of(first)[0]
  second.lua = { name = "second again" }
  values[0] = 12345
  first.lua = { name = "first again" }
  scene:spawn(first)
  scene:spawn(second)
  first, second = nil, nil
  collect()
  expect_eq(scene:getOwned(0).lua.name, "first again")
  expect_eq(scene:getOwned(1).lua.name, "second again")
end

return tests
