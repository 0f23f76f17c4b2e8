-- ActorBase, SpawnInfo and SpriteActor as scripts see them.
local tests = {}

-- Clock advance of one frame: more than the 1/60 s cap, so every step is
-- exactly the cap (the frame clock counts whole milliseconds).
local FRAME = 0.02

local function near_v3(a, b, tolerance)
  return near(a.x, b.x, tolerance) and near(a.y, b.y, tolerance) and near(a.z, b.z, tolerance)
end

local function scene()
  start_engine()
  return test_engine:pushGame(Game()):getScene()
end

function tests.a_new_actor_has_defaults_and_the_next_id()
  local first, second = ActorBase(), SpriteActor()
  expect_eq(second.id, first.id + 1, "ids")
  expect_error(function() first.id = 5 end, "read only")
  expect_eq(first.label, "")
  expect_eq(first.location, v3f(0, 0, 0))
  expect_eq(first.scale, v3f(1, 1, 1))
  expect_eq(first.rotation, v3f(0, 0, 0))
  local c = first.color
  expect_eq(c.r + c.g + c.b + c.a, 4, "color")
  expect_eq(first.solid, false)
  expect_eq(first.hidden, false)
  expect_eq(first.hidden_recursive, false)
  expect_eq(first.delta_time_factor, 1)
  expect_eq(first.lua, nil)
  expect_eq(first.custom_renderer, nil)
  expect_eq(first.texture, nil)
  expect_eq(first.mesh, nil)
  expect_eq(first:isDestroyed(), false)
  expect_eq(first:hasActions(), false)
  expect_eq(second.size, v2f(0, 0))
end

function tests.value_properties_are_copies()
  local actor = ActorBase()
  local cases = {
    { "location", v3f(1, 2, 3) },
    { "scale", v3f(2, 2, 2) },
    { "rotation", v3f(0, 0, 45) },
  }
  for _, case in ipairs(cases) do
    local name, value = case[1], case[2]
    actor[name] = value
    local read = actor[name]
    read.x = read.x + 100
    assert(near_v3(actor[name], value, 1e-4), name .. " changed through a read copy")
  end
  local sprite = SpriteActor()
  sprite.size = v2f(3, 4)
  local size = sprite.size
  size.x = 9
  expect_eq(sprite.size, v2f(3, 4), "size")
end

function tests.rotation_is_read_and_written_in_degrees()
  local actor = ActorBase()
  actor.rotation = v3f(90, 0, 0)
  expect_near(actor.rotation.x, 90, 1e-4, "rotation read back")
  -- Stored in radians: a quarter turn about z maps x onto y.
  actor.rotation = v3f(0, 0, 90)
  actor.location = v3f(1, 2, 3)
  actor.scale = v3f(2, 2, 2)
  assert(near_v3(actor:getLocalToOwnerMx() * v3f(1, 0, 0), v3f(1, 4, 3), 1e-5), "local matrix")
end

function tests.hidden_and_hidden_recursive_stay_coupled()
  local actor = ActorBase()
  actor.hidden_recursive = true
  expect_eq(actor.hidden, true, "hidden_recursive sets hidden")
  actor.hidden = false
  expect_eq(actor.hidden_recursive, false, "hidden false clears hidden_recursive")
  actor.hidden = true
  expect_eq(actor.hidden_recursive, false, "hidden alone")
end

function tests.spawn_info_defaults_copies_and_reset()
  local info = SpawnInfo(v3f(1, 2, 3))
  expect_eq(info.location, v3f(1, 2, 3))
  expect_eq(info.scale, v3f(1, 1, 1))
  expect_eq(info.rotation, v3f(0, 0, 0))
  expect_eq(info.label .. info.texture .. info.mesh, "")
  expect_eq(info.solid, false)
  expect_eq(info.hidden, false)
  expect_eq(info.delta_time_factor, 1)
  expect_eq(info.hidden_recursive, nil, "hidden_recursive is not visible")
  info.location.x = 7 -- fields are the record's own
  expect_eq(info.location.x, 7)
  local copy = SpawnInfo(info)
  info:reset()
  expect_eq(info.location, v3f(0, 0, 0), "reset")
  expect_eq(copy.location, v3f(7, 2, 3), "copy")
end

function tests.spawning_runs_the_hooks_around_the_record()
  local owner = scene()
  local log = {}
  local actor = ActorBase()
  actor.lua = {
    initialize = function(self, a)
      assert(rawequal(a, actor), "initialize: not the actor itself")
      table.insert(log, "initialize " .. a.label)
    end,
    created = function(self, a) table.insert(log, "created " .. a.label) end,
  }
  local info = SpawnInfo()
  info.label, info.hidden, info.rotation = "spawned", true, v3f(0, 0, 180)
  assert(rawequal(owner:spawn(actor, info), actor), "spawn result")
  expect_eq(table.concat(log, ", "), "initialize , created spawned")
  expect_eq(actor.hidden, true)
  expect_eq(actor.hidden_recursive, false)
  expect_near(actor.rotation.z, 180, 1e-4)
  assert(actor:getOwner() == owner)
end

function tests.spawn_refusals_raise_and_nil_gives_nil()
  local owner = ActorBase()
  expect_eq(owner:spawn(nil), nil)
  expect_eq(owner:spawn(nil, SpawnInfo()), nil)
  local child = owner:spawn(ActorBase())
  local cases = {
    { function() owner:spawn(owner) end, "ActorBase.spawn: an actor cannot be spawned under itself" },
    { function() child:spawn(owner) end, "ActorBase.spawn: an actor cannot be spawned under itself" },
  }
  for _, case in ipairs(cases) do
    expect_error(case[1], case[2])
  end
  expect_eq(owner:getNumOwned(), 1)
  expect_eq(owner:getOwner(), nil)
end

-- Spawning again under the same owner keeps the actor's place and runs
-- initialize, the record and created again; spawning an actor owned
-- elsewhere moves it, leaving an empty slot in the old owner until the purge.
function tests.spawning_an_owned_actor_again_or_elsewhere()
  local game_scene = scene()
  local owner = game_scene:spawn(ActorBase())
  local first = owner:spawn(ActorBase())
  local log = {}
  local actor = ActorBase()
  actor.lua = {
    initialize = function(self, a) table.insert(log, "initialize " .. a.label) end,
    created = function(self, a) table.insert(log, "created " .. a.label) end,
  }
  owner:spawn(actor, SpawnInfo(v3f(1, 2, 3)))
  local last = owner:spawn(ActorBase())
  actor.label = "again"
  log = {}
  local info = SpawnInfo(v3f(4, 5, 6))
  info.label = "respawned"
  assert(rawequal(owner:spawn(actor, info), actor), "spawn again returns the actor")
  expect_eq(table.concat(log, ", "), "initialize again, created respawned")
  expect_eq(actor.location, v3f(4, 5, 6), "the record applied again")
  expect_eq(owner:getNumOwned(), 3, "no second slot")
  assert(owner:getOwned(0) == first and owner:getOwned(1) == actor and owner:getOwned(2) == last,
         "the place is kept")

  local other = game_scene:spawn(ActorBase())
  log = {}
  assert(rawequal(other:spawn(actor), actor), "spawn elsewhere returns the actor")
  expect_eq(table.concat(log, ", "), "initialize respawned, created ")
  assert(actor:getOwner() == other, "moved to the new owner")
  expect_eq(other:getNumOwned(), 1)
  expect_eq(owner:getNumOwned(), 3, "the old slot stays until the purge")
  expect_eq(owner:getOwned(1), nil, "the old slot is emptied")
  run_frames(1, FRAME)
  expect_eq(owner:getNumOwned(), 2, "the purge compacts")
  assert(owner:getOwned(1) == last)
  assert(other:getOwned(0) == actor)
end

function tests.owned_lists_keep_their_slots_until_the_purge()
  local game_scene = scene()
  local parent = game_scene:spawn(ActorBase())
  local a, b, c = parent:spawn(ActorBase()), parent:spawn(ActorBase()), parent:spawn(ActorBase())
  b:setOwner(game_scene)
  expect_eq(parent:getNumOwned(), 3, "slots before the purge")
  local all = parent:getAllOwned()
  assert(all[1] == a and all[2] == nil and all[3] == c, "getAllOwned")
  expect_eq(parent:getOwned(1), nil, "emptied slot")
  run_frames(1, FRAME)
  expect_eq(parent:getNumOwned(), 2, "slots after the purge")
  assert(parent:getOwned(1) == c)
  assert(a:getRoot() == game_scene:getOwner(), "getRoot")
  expect_eq(ActorBase():getRoot(), nil, "getRoot without owner")
end

function tests.get_all_owned_gives_what_get_owned_gives()
  local game = (function() start_engine() return test_engine:pushGame(Game()) end)()
  local game_scene = game:getScene()
  local a, b = game_scene:spawn(ActorBase()), game_scene:spawn(SpriteActor())
  a.mark = "a"
  local all = game_scene:getAllOwned()
  assert(rawequal(all[1], a) and rawequal(all[2], b), "a script-made actor's own value")
  expect_eq(all[1].mark, "a")
  b.location = v3f(1, 2, 3)
  all[2].location = v3f(4, 5, 6)
  assert(b.location == v3f(4, 5, 6))
  -- Engine-made actors (the scene under the game's root), checked once the
  -- engine has deleted them.
  local engine_made = game_scene:getOwner():getAllOwned()
  assert(engine_made[1] == game_scene)
  test_engine:popGame()
  run_frames(1, FRAME)
  expect_error(function() return engine_made[1].location end, "attempt to use a deleted")
  expect_error(function() engine_made[1].location = v3f() end, "attempt to use a deleted")
  expect_error(function() return all[2].location end, "attempt to use a deleted SpriteActor")
end

function tests.get_owned_indexes_are_checked()
  local parent = ActorBase()
  local child = parent:spawn(ActorBase())
  local cases = {
    { 0, child }, { 0.9, child }, { -0.5, child }, { -1, nil }, { 1, nil }, { 1e30, nil }, { -1e30, nil },
    { math.huge, nil },
  }
  for _, case in ipairs(cases) do
    assert(parent:getOwned(case[1]) == case[2], "getOwned(" .. tostring(case[1]) .. ")")
  end
  expect_error(function() parent:getOwned(0 / 0) end, "ActorBase.getOwned index: number expected, got nan")
  expect_error(function() parent:getOwned("0") end, "No matching overload")
end

function tests.destroy_marks_the_subtree_once_and_the_purge_deletes_it()
  local game_scene = scene()
  local log = {}
  local function logging(name)
    local actor = ActorBase()
    actor.lua = { destroy = function(self, a) table.insert(log, name) end }
    return actor
  end
  local parent = game_scene:spawn(logging("parent"))
  local child = parent:spawn(logging("child"))
  parent:destroy()
  parent:destroy()
  expect_eq(table.concat(log, " "), "parent child", "destroy hooks")
  assert(child:isDestroyed() and parent:isDestroyed())
  assert(game_scene:getOwned(0) == parent, "destroyed actors stay until the purge")
  run_frames(1, FRAME)
  expect_error(function() return child.label end, "attempt to use a deleted ActorBase")
  expect_eq(game_scene:getNumOwned(), 0)
end

function tests.destroy_owned_spares_the_actor_itself()
  local parent = ActorBase()
  local a, b = parent:spawn(ActorBase()), parent:spawn(ActorBase())
  parent:destroyOwned()
  assert(a:isDestroyed() and b:isDestroyed() and not parent:isDestroyed())
end

function tests.tick_hooks_get_the_step_scaled_down_the_tree()
  local game_scene = scene()
  local steps = {}
  -- Spawns a ticking actor under `owner`; its factor is set after the spawn
  -- record (which sets it too).
  local function ticking(owner, name, factor)
    local actor = ActorBase()
    actor.lua = {
      tick = function(self, a, dt)
        assert(rawequal(a, actor))
        steps[name] = dt
      end,
    }
    owner:spawn(actor)
    actor.delta_time_factor = factor
    return actor
  end
  local parent = ticking(game_scene, "parent", 0.5)
  ticking(parent, "child", 0.5)
  local frozen = ticking(game_scene, "frozen", 0)
  ticking(frozen, "below frozen", 1)
  run_frames(1, FRAME)
  expect_near(steps.parent, 1 / 120, 1e-7, "parent")
  expect_near(steps.child, 1 / 240, 1e-7, "child")
  expect_eq(steps.frozen, 0, "frozen")
  expect_eq(steps["below frozen"], 0, "below frozen")
end

function tests.world_transforms_follow_the_owner_chain()
  local parent = ActorBase()
  parent.location = v3f(10, 0, 0)
  parent.scale = v3f(2, 2, 2)
  local child = parent:spawn(ActorBase())
  child.location = v3f(1, 1, 0)
  assert(near_v3(child:getWorldLocation(), v3f(12, 2, 0), 1e-5), "world location")
  assert(near_v3(child:getLocationFromWorldToOwner(v3f(12, 2, 0)), v3f(1, 1, 0), 1e-5), "to owner")
  assert(near_v3(child:getLocationFromWorldToLocal(v3f(12, 2, 0)), v3f(0, 0, 0), 1e-5), "to local")
  assert(near_v3(child:getLocalToWorldMx() * v3f(0, 0, 0), v3f(12, 2, 0), 1e-5), "local to world")
  assert(near_v3(child:getWorldToLocalMx() * v3f(12, 2, 0), v3f(0, 0, 0), 1e-5), "world to local")
  assert(near_v3(child:getOwnerToWorldMx() * v3f(1, 1, 0), v3f(12, 2, 0), 1e-5), "owner to world")
  assert(near_v3(child:getWorldToOwnerMx() * v3f(12, 2, 0), v3f(1, 1, 0), 1e-5), "world to owner")
  assert(near_v3(child:getOwnerToLocalMx() * v3f(1, 1, 0), v3f(0, 0, 0), 1e-5), "owner to local")
end

function tests.game_and_root_of_actors_inside_and_outside_games()
  local game_scene = scene()
  local inside = game_scene:spawn(ActorBase())
  assert(rawequal(inside:getGame(), test_engine:getCurrentGame()), "getGame inside a game")
  local loose = ActorBase()
  local below = loose:spawn(ActorBase())
  expect_eq(below:getGame(), nil, "getGame outside a game")
  expect_eq(loose:getGame(), nil)
end

function tests.texture_and_mesh_load_by_name()
  local actor = ActorBase()
  -- Reading gives the texture instance; until the resources' bindings
  -- declare its class, the read is a Lua error (never a crash).
  local function loaded(ok, value)
    if ok then return value ~= nil end
    return tostring(value):find("unregistered class", 1, true) ~= nil
  end
  actor.texture = "test://bricks"
  assert(loaded(pcall(function() return actor.texture end)), "texture not loaded")
  actor.texture = ""
  expect_eq(actor.texture, nil, "empty name")
  actor.texture = "unknown://bricks"
  expect_eq(actor.texture, nil, "unknown name")
  expect_error(function() actor:setTexture("test://bricks", 5) end, "No matching overload")

  actor.mesh = "test://box"
  assert(loaded(pcall(function() return actor.mesh end)), "mesh not loaded")
  actor:setMesh(nil)
  expect_eq(actor.mesh, nil, "setMesh(nil)")
  actor.mesh = "test://box"
  actor.mesh = ""
  expect_eq(actor.mesh, nil, "empty mesh name")
  expect_error(function() actor:setMesh(ActorBase()) end, "No matching overload")
end

function tests.casts_tell_sprites_from_plain_actors()
  start_engine()
  local sprite, plain = SpriteActor(), ActorBase()
  assert(rawequal(ActorBase.fast_cast(sprite), sprite), "ActorBase.fast_cast(sprite)")
  expect_eq(SpriteActor.fast_cast(plain), nil, "SpriteActor.fast_cast(actor)")
  expect_eq(SpriteActor.exact_cast(plain), nil)
  expect_eq(ActorBase.exact_cast(sprite), nil)
  expect_eq(SpriteActor.fast_cast(nil), nil)
  expect_error(function() SpriteActor.fast_cast(5) end, "No matching overload found, candidates:")
  expect_eq(sprite:getOwned(0), nil)
end

function tests.add_action_adopts_and_refuses_owned_actions()
  local actor = ActorBase()
  actor:addAction(nil)
  expect_eq(actor:hasActions(), false, "after addAction(nil)")
  if not SleepAction then return end -- the action classes are declared by their own bindings
  local sleep = SleepAction(1)
  actor:addAction(sleep)
  expect_eq(actor:hasActions(), true)
  expect_error(function() ActorBase():addAction(sleep) end, "ActorBase.addAction: the action already has an owner")
  actor:clearActions()
  expect_eq(actor:hasActions(), false)
  expect_error(function() Action.fast_cast(sleep) end, "attempt to use a deleted SleepAction")
end

return tests
