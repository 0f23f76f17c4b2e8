-- What a script gets wrong (or tries on purpose) ends in a Lua error or in
-- nothing at all, never in a crash: constructors called on foreign values,
-- the collector taking a tree while an adopting call or a walk runs at the
-- top level (no frame step, no hook), a view whose window the engine deleted
-- given to a quick property, finalisers that fail.

local FRAME = 0.02
local tests = {}

-- The collector at nearly every allocation, each step a whole cycle, from
-- the next allocation on (the pause applies from the end of a cycle, and a
-- finaliser that fails leaves the collector waiting for twice the memory).
local function stress()
  collectgarbage("setpause", 0)
  collectgarbage("setstepmul", 1000000)
  collectgarbage("restart")
end

local function relax()
  collectgarbage("setpause", 200)
  collectgarbage("setstepmul", 200)
end

-- Every class the scripts see whose table has an __init.
local function constructors()
  local found = {}
  for name, value in pairs(_G) do
    if type(value) == "userdata" then
      local ok, init = pcall(function() return value.__init end)
      if ok and type(init) == "function" then found[name] = init end
    end
  end
  return found
end

function tests.every_constructor_refuses_anything_but_a_new_instance_of_its_class()
  local count = 0
  for name, init in pairs(constructors()) do
    count = count + 1
    for what, self in pairs({ proxy = newproxy(false), table = {}, none = nil, number = 1 }) do
      expect_error(function() init(self) end, "__init: argument 1 must be a new instance",
                   name .. " given a " .. what)
    end
    expect_error(function() init(ActorBase()) end, "__init: argument 1 must be a new instance",
                 name .. " given a constructed actor")
  end
  if count < 40 then error("only " .. count .. " constructors found") end
end

-- Through the debug library a script reaches the metamethods of instances,
-- quick values and classes, and can call each with
-- anything: each refuses a self that is not its own kind of value with a
-- Lua error (the operators no class defines keep their own message), and
-- the values they belong to work as before.
function tests.every_metamethod_refuses_a_foreign_self()
  local actor = ActorBase()
  local kinds = {
    { "an instance", debug.getmetatable(actor) },
    { "an instance", debug.getmetatable(v3f(1, 2, 3)) },
    { "a class", debug.getmetatable(ActorBase) },
  }
  local operators = {}
  for _, name in ipairs({ "__add", "__sub", "__mul", "__div", "__mod", "__pow", "__lt", "__le",
                          "__call", "__unm", "__concat", "__len" }) do
    operators[name] = true
  end
  local foreign = { {}, newproxy(false), newproxy(true), 1, "text", print }
  local count = 0
  for _, kind in ipairs(kinds) do
    assert(type(kind[2]) == "table", kind[1] .. ": no metatable")
    for name, metamethod in pairs(kind[2]) do
      if type(name) == "string" and name:sub(1, 2) == "__" and type(metamethod) == "function" then
        local expected = name .. ": argument 1 must be " .. kind[1]
        if kind[1] == "an instance" and operators[name] then expected = "operator" end
        for _, value in ipairs(foreign) do
          count = count + 1
          expect_error(function() return metamethod(value, value, value) end, expected)
        end
      end
    end
  end
  if count < 100 then error("only " .. count .. " calls made") end
  expect_error(function() return debug.getmetatable(actor).__index({}, "location") end,
               "__index: argument 1 must be an instance (got table)")
  expect_error(function() debug.getmetatable(actor).__gc(newproxy(false)) end,
               "__gc: argument 1 must be an instance (got userdata)")
  actor.location = v3f(1, 2, 3)
  local v = actor.location
  v.x = 4
  expect_eq(v.x + actor.location.y, 6)
  expect_eq(v == v3f(4, 2, 3), true, "quick values compare")
  expect_eq(tostring(actor):find("ActorBase") ~= nil, true, "tostring")
  expect_eq(ActorBase.fast_cast(actor) == actor, true, "a static function")
end

function tests.a_constructor_called_again_leaves_the_instance_as_it_was()
  local actor = ProbeActor()
  actor.location = v3f(1, 2, 3)
  expect_error(function() ActorBase.__init(actor) end, "must be a new instance of ActorBase")
  expect_error(function() v3f.__init(actor.location, 4, 5, 6) end, "must be a new instance of v3f")
  expect_eq(actor.location.x, 1)
  actor = nil
  collectgarbage()
  run_frames(1, FRAME)
  expect_eq(probe_deletions(), 1, "the actor, once")
end

function tests.script_classes_still_construct_through_their_base()
  class 'Mine' (ActorBase)
  function Mine:__init(n)
    ActorBase.__init(self)
    self.n = n
  end
  local mine = Mine(7)
  expect_eq(mine.n, 7)
  expect_eq(ActorBase.fast_cast(mine), mine)
  expect_error(function() Mine.__init(mine, 8) end, "must be a new instance of ActorBase")
  expect_eq(v3f(1, 2, 3).z, 3)
  expect_eq(SpriteActor():getOwner(), nil)
end

-- The adopting calls, each run at the top level on an actor whose tree the
-- collector is about to delete (its root is dropped): the call's own
-- allocations run the collector.
local adoptions = {
  spawn = function(owner) owner.spawn(owner, ProbeActor()) end,
  spawn_with_info = function(owner) owner.spawn(owner, ProbeActor(), SpawnInfo(v3f(1, 2, 3))) end,
  add_action = function(owner) owner.addAction(owner, SleepAction(1)) end,
  container_add_action = function(owner)
    local sequence = SequenceAction()
    owner:addAction(sequence)
    sequence.addAction(sequence, SleepAction(1))
  end,
  get_all_owned = function(owner)
    local all = owner.getAllOwned(owner)
    expect_eq(#all, 1, "owned actors seen")
  end,
}

function tests.adopting_calls_and_walks_at_the_top_level_while_the_collector_takes_the_tree()
  start_engine()
  for name, call in pairs(adoptions) do
    local before = probe_deletions()
    local root = ProbeActor()
    local owner = ProbeActor()
    owner:setOwner(root)
    ProbeActor():setOwner(owner)
    collectgarbage("collect")
    stress()
    root = nil
    call(owner)
    relax()
    expect_eq(probe_deletions() - before, 0, name .. ": deleted inside the call")
    collectgarbage()
    run_frames(1, FRAME) -- back in the host's loop
    expect_error(function() return owner:getOwner() end, "attempt to use a deleted", name)
    if probe_deletions() - before < 3 then
      error(name .. ": the dropped tree was not deleted (" .. (probe_deletions() - before) .. ")")
    end
  end
end

function tests.pushing_a_game_at_the_top_level_while_the_collector_runs()
  start_engine()
  local games = {}
  stress()
  for i = 1, 8 do
    games[i] = test_engine:pushGame(Game())
    games[i]:spawn(ProbeActor())
    ProbeActor():spawn(ProbeActor()) -- garbage for the collector
  end
  relax()
  expect_eq(test_engine:getNumGames(), 8)
end

function tests.a_view_of_a_deleted_window_given_to_quick_properties_is_an_error()
  start_engine()
  local root = ProbeActor()
  local window = Window()
  window:setOwner(root)
  local offset = window.anchor.offset
  window, root = nil, nil
  collectgarbage()
  collectgarbage()
  run_frames(1, FRAME)
  local actor = ActorBase()
  for _, set in ipairs({
    function() actor.location = offset end,
    function() actor.scale = offset end,
    function() offset.x = 1 end,
    function() return offset.x end,
  }) do
    expect_error(set, "attempt to use the anchor of a deleted Window")
  end
  expect_eq(actor.location.x, 0)
end

-- A finaliser that fails wherever the collector runs: at the top level, in
-- the bindings, in the pushes of the engine's calls into hooks. It is one
-- more script error; the engine's deletions go on afterwards.
function tests.failing_finalisers_anywhere()
  class 'Failing' (ActorBase)
  function Failing:__init() ActorBase.__init(self) end
  function Failing:__finalize() error("finalize failed") end
  local game = test_engine:pushGame(Game())
  start_engine()
  local actor = game:spawn(ActorBase())
  local ticks = 0
  actor.lua = { tick = function() ticks = ticks + 1 end }
  -- Made once: the loop allocates nothing outside the protected call (the
  -- collector goes on after each failing finaliser).
  local function raising() error("gc failed") end
  local function step()
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = raising
    proxy = nil
    Failing()
    game:spawn(ActorBase())
    run_frames(1, FRAME)
  end
  stress()
  for i = 1, 20 do
    pcall(step)
  end
  relax()
  -- What is left fails in these collections, one finaliser at a time.
  for i = 1, 100 do
    if pcall(collectgarbage) then break end
  end
  local probe = ProbeActor()
  probe = nil
  collectgarbage()
  run_frames(1, FRAME)
  expect_eq(probe_deletions(), 1, "deletion still works")
  if ticks == 0 then error("no tick ran") end
end

-- A finaliser that raises is one more script error, and the collector goes
-- on at its usual pace after it: an actor that drops garbage with a raising
-- finaliser every frame keeps the scripts' memory flat (the most memory
-- seen over 100 frames, early and late).
function tests.raising_finalisers_leave_the_collector_running()
  relax()
  local function raising() error("gc failed") end
  local game = test_engine:pushGame(Game())
  start_engine()
  local actor = game:spawn(ActorBase())
  local making = true
  actor.lua = { tick = function()
    if not making then return end
    local proxy = newproxy(true)
    getmetatable(proxy).__gc = raising
    local junk = {}
    for i = 1, 100 do junk[i] = { i } end
  end }
  local function most(frames)
    local seen = 0
    for i = 1, frames do
      run_frames(1, FRAME)
      seen = math.max(seen, collectgarbage("count"))
    end
    return seen
  end
  most(200)
  local early = most(100)
  most(2000)
  local late = most(100)
  if late > early * 1.5 then
    error(string.format("the scripts' memory went from %.0f KB to %.0f KB", early, late))
  end
  -- What is left fails here, one finaliser at a time, rather than in
  -- whatever allocates next (this function's return runs a collector step).
  making = false
  while not pcall(collectgarbage) do end
end

-- Frame after frame, finalisers that fail at the next allocation, which is
-- inside a binding (a constructor, an adopting call, a property write, a
-- push of engine objects, the frame step): every actor made is still
-- deleted, once, and the scripts' memory does not grow with the failures.
function tests.finalisers_failing_inside_bindings_frame_after_frame()
  local game = test_engine:pushGame(Game())
  start_engine()
  local owner = game:spawn(ActorBase())
  local function raising() error("gc failed") end
  local made, failed = 0, {}
  local probe, x
  -- Looked up once: a lookup through a metamethod collects as it returns,
  -- which would run the finalisers before the binding is entered.
  local spawn, getAllOwned, getOwner = owner.spawn, owner.getAllOwned, owner.getOwner
  local destroy = owner.destroy
  local back = { me = false }
  -- Made once: the loop below allocates nothing outside these calls.
  local steps = {
    function() -- unreachable together once this returns
      local garbage = {}
      for i = 1, x % 10 do
        garbage[i] = newproxy(true)
        getmetatable(garbage[i]).__gc = raising
      end
    end,
    function() probe = ProbeActor() made = made + 1 end,
    function() spawn(owner, probe) end,
    function() probe.location = v3f(x, 0, 0) end,
    -- Kept by the probe's script value; cleared so that no hook runs.
    function() probe.lua = back; back.me = probe; probe.lua = nil end,
    function() return getAllOwned(owner) end,
    function() return getOwner(owner) end, -- made by the engine
    function() destroy(probe) end,
    function() run_frames(1, FRAME) end,
  }
  local function frames(count)
    for frame = 1, count do
      x = frame
      for i = 1, #steps do
        stress() -- again after each failure
        if not pcall(steps[i]) then failed[i] = (failed[i] or 0) + 1 end
      end
    end
    relax()
    -- What is left fails in these collections, one finaliser at a time
    -- (a failing one may still sit in a register this function reuses).
    for round = 1, 2 do
      for i = 1, 100 do
        if pcall(collectgarbage) then break end
      end
      run_frames(1, FRAME)
    end
    return collectgarbage("count")
  end
  local before = frames(100)
  local after = frames(400)
  for i = 1, #steps do
    if not failed[i] then error("step " .. i .. " never failed") end
  end
  if made < 100 then error("only " .. made .. " actors made") end
  expect_eq(probe_deletions(), made, "actors deleted")
  if after - before > 8 then
    error(string.format("the scripts' memory grew by %.1f KB", after - before))
  end
end

-- A value class returned by value gets a script value holding a copy. A
-- finaliser failing in that value's allocation ends the call with its
-- error and loses nothing (the leak checker sees the copies at exit).
function tests.a_finaliser_failing_while_a_value_is_returned_loses_nothing()
  local function raising() error("gc failed") end
  local function drop_failing_garbage()
    local garbage = newproxy(true)
    getmetatable(garbage).__gc = raising
  end
  local a, i, q = v3f(0, 3, 4), v2i(1, 0), v4f(0, 0, 5, 7)
  -- Looked up once: a lookup through a metamethod collects as it returns.
  local perspective, normalized3 = m4f.createPerspective, a.normalized
  local rotated, normalized4 = i.rotated, q.normalized
  local cases = {
    { "m4f.createPerspective", function() return perspective(1, 2, 1, 3) end },
    { "v3f:normalized", function() return normalized3(a) end },
    { "v2i:rotated", function() return rotated(i, 1) end },
    { "v4f:normalized", function() return normalized4(q) end },
  }
  for _, case in ipairs(cases) do
    for round = 1, 3 do
      collectgarbage() -- no cycle under way: the next one starts in the call
      drop_failing_garbage()
      stress()
      local ok, message = pcall(case[2])
      relax()
      if ok or not tostring(message):find("gc failed", 1, true) then
        error(case[1] .. " round " .. round .. ": the finaliser did not fail inside it (" ..
              tostring(message) .. ")")
      end
    end
  end
end

-- A hook that re-enters the engine without end (a game pushed from a game's
-- created hook, an actor spawned from an actor's, an event published from
-- its own subscriber, each level made inside a new coroutine) stops at Lua's
-- bound on nested native calls with one reported error, never in a native
-- stack overflow (the sanitizer build's frames are the largest); the engine
-- runs on afterwards.
function tests.endless_reentry_from_hooks_ends_in_one_reported_error()
  start_engine()
  local scene = test_engine:pushGame(Game()):getScene()
  local reports = {}
  onLuaError:subscribe(function(self, text) reports[#reports + 1] = text end, {})
  local event = evt.VoidEvent('reentered', 'published from its own subscriber')
  local publishing
  event:subscribe(function() publishing() end, {})
  local cases = {
    { "a game pushed from created", function(again)
        local game = Game()
        game.lua = { created = again }
        test_engine:pushGame(game)
      end },
    { "an actor spawned from created", function(again)
        local actor = ActorBase()
        actor.lua = { created = again }
        scene:spawn(actor)
      end },
    { "an event published from its subscriber", function(again)
        publishing = again
        event:publish()
      end },
    { "each level spawned in a new coroutine", function(again)
        local actor = ActorBase()
        actor.lua = { created = again }
        assert(coroutine.resume(coroutine.create(function() scene:spawn(actor) end)))
      end },
  }
  for _, case in ipairs(cases) do
    local name, enter = case[1], case[2]
    for i = #reports, 1, -1 do reports[i] = nil end
    local depth = 0
    local function again()
      depth = depth + 1
      enter(again)
    end
    again()
    expect_eq(#reports, 1, name .. ": reports")
    assert(reports[1]:find("C stack overflow", 1, true), name .. ": " .. reports[1])
    assert(depth >= 50, name .. ": stopped at depth " .. depth)
  end
  while test_engine:getNumGames() > 1 do test_engine:popGame() end
  local ticks = 0
  local actor = ActorBase()
  actor.lua = { tick = function() ticks = ticks + 1 end }
  scene:spawn(actor)
  run_frames(2, FRAME)
  expect_eq(ticks, 2, "ticks after the re-entries")
end

return tests
