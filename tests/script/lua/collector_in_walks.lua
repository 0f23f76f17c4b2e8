-- The collector running while the engine walks a tree: a hook moves the
-- walked actor under a new script-made root and drops that root ("detach and
-- forget"), then the collector finds the root. The tree must not be deleted
-- under the walk: it goes when the frame step ends, or when control is back
-- in the host.

-- Clock advance of one frame (more than the step cap).
local FRAME = 0.02
local tests = {}

-- Two full cycles (objects freed by finalisers go too), then what the host
-- does when control comes back to it: what they let go of is deleted.
local function collect()
  collectgarbage("collect")
  collectgarbage("collect")
  back_in_host()
end

local function new_game()
  start_engine()
  return test_engine:pushGame(Game())
end

-- Moves `actor` under a new ProbeActor that nothing refers to and runs the
-- collector: that root is garbage now. Returns the deletions counted
-- meanwhile.
local function detach_and_forget(actor)
  local before = probe_deletions()
  local holder = ProbeActor()
  actor:setOwner(holder)
  holder = nil
  collect()
  return probe_deletions() - before
end

-- One case per engine walk that calls a script: the hook moves the walked
-- actor under a dropped root. Each case returns the actor it set up and a
-- function that runs the walk.
local walks = {
  tick = function(game)
    local actor = game:spawn(ActorBase())
    actor:spawn(ActorBase()) -- the walk goes on below the actor after its hook
    actor.lua = { tick = function(self, a) self.seen = detach_and_forget(a); a.label = "alive" end }
    return actor, function() run_frames(1, FRAME) end
  end,
  action_update = function(game)
    local actor = game:spawn(ActorBase())
    local hook = {}
    actor:addAction(LuaAction(0, function(a) hook.seen = detach_and_forget(a) end))
    actor.lua = hook -- tick hook absent: the destroyed flag is read after the update
    return actor, function() run_frames(1, FRAME) end
  end,
  particle_tick = function(game)
    local system = game:spawn(ParticleSystem())
    system.lua = { tick = function(self, s) self.seen = detach_and_forget(s) end }
    return system, function() run_frames(1, FRAME) end
  end,
  destroy = function(game)
    local actor = game:spawn(ActorBase())
    actor:spawn(ActorBase())
    actor:spawn(ActorBase())
    actor.lua = { destroy = function(self, a) self.seen = detach_and_forget(a) end }
    -- Outside a frame step: the walk runs from a script call.
    return actor, function() game:getScene():destroyOwned() end
  end,
  window_input = function(game)
    local outer = game:getWindow():spawn(Window())
    outer.size = v2f(2, 2)
    local window = outer:spawn(Window())
    window.size = v2f(2, 2)
    local hook = {}
    window.on_press = function(w) hook.seen = detach_and_forget(outer) end
    window.lua = hook
    queue_event("touch", { type = TouchEvent.TouchStart })
    return window, function() run_frames(1, FRAME) end
  end,
}

function tests.a_root_dropped_inside_a_walk_goes_when_the_walk_is_over()
  for name, setup in pairs(walks) do
    local game = new_game()
    local actor, walk = setup(game)
    local hook = actor.lua
    local before = probe_deletions()
    walk()
    expect_eq(hook.seen, 0, name .. ": deletions inside the hook")
    -- The frame step's end (or, for a walk outside one, the next frame step
    -- or the state's close) deletes the dropped root with its tree.
    run_frames(1, FRAME)
    expect_eq(probe_deletions() - before, 1, name .. ": deletions after the frame")
    expect_error(function() return actor.label end, "attempt to use a deleted")
    test_engine:popGame()
    run_frames(1, FRAME)
  end
end

-- The actor is detached in its own tick (it is the script's again) and the
-- collector runs in a child's tick while the walk is still below it.
function tests.root_detached_in_its_tick_and_collected_in_a_child_tick()
  local game = new_game()
  local p = game:spawn(ProbeActor())
  local c = p:spawn(ProbeActor())
  local d = p:spawn(ProbeActor())
  local during
  d.lua = { tick = function() collect(); during = probe_deletions() end }
  p.lua = { tick = function(self, actor) actor:setOwner(nil) end }
  p, c, d = nil, nil, nil
  run_frames(1, FRAME)
  expect_eq(during, 0, "deleted inside the walk")
  expect_eq(probe_deletions(), 3, "the detached tree after the frame")
end

function tests.with_nothing_running_the_collector_deletes_once_back_in_the_host()
  new_game()
  local holder = ProbeActor()
  holder:spawn(ProbeActor())
  holder = nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(probe_deletions(), 0, "inside the script's call")
  back_in_host()
  expect_eq(probe_deletions(), 2, "back in the host")
end

-- A root waiting for deletion that the engine adopts again stays; once the
-- engine lets go of it (no script value owns it any more) it goes.
function tests.a_dropped_root_adopted_again_before_the_frame_ends_stays()
  local game = new_game()
  local actor = game:spawn(ActorBase())
  actor.lua = {
    tick = function(self, a)
      if self.done then return end
      self.done = true
      detach_and_forget(a)
      game:spawn(a:getOwner()) -- the dropped root, through the engine
    end,
  }
  run_frames(2, FRAME)
  expect_eq(probe_deletions(), 0, "re-adopted root")
  local root = actor:getOwner()
  expect_eq(root:getOwner(), game:getScene(), "the root is in the scene")
  root:setOwner(nil)
  collect()
  expect_eq(probe_deletions(), 1, "let go by the engine with no script value left")
  expect_error(function() return actor.label end, "attempt to use a deleted ActorBase")
end

-- An actor a script attached with setOwner (no adoption) whose value is
-- collected meanwhile is deleted with its owner's tree, or once detached.
function tests.an_attached_actor_whose_value_is_gone_goes_when_detached()
  local game = new_game()
  local scene = game:getScene()
  local p = ProbeActor()
  p:setOwner(scene)
  p = nil
  collect()
  expect_eq(probe_deletions(), 0, "attached to the scene")
  scene:getOwned(0):setOwner(nil)
  collect()
  expect_eq(probe_deletions(), 1, "detached with no script value left")
end

return tests
