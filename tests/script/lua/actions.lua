-- The action classes as scripts see them: registration, constructors and
-- their overloads, containers and the adoption rules.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"

local function expect_overload_error(what, fn)
  local ok, message = pcall(fn)
  expect_eq(ok, false, what .. " succeeded")
  expect_eq(string.find(tostring(message), OVERLOAD, 1, true) ~= nil, true,
            what .. " raised '" .. tostring(message) .. "'")
end

-- Every class with a script constructor: its script base and one way to
-- make it (built lazily: the table is read after the bindings exist).
local function constructible()
  local lerp = InterpAction.Lerp
  return {
    { "SequenceAction", "ContainerAction", function() return SequenceAction() end },
    { "LoopAction", "ContainerAction", function() return LoopAction() end },
    { "FiniteLoopAction", "ContainerAction", function() return FiniteLoopAction(3) end },
    { "SplitAction", "ContainerAction", function() return SplitAction() end },
    { "ScaleAction", "InterpAction", function() return ScaleAction(1, lerp, v3f(2, 2, 2)) end },
    { "ScaleOffsetAction", "InterpAction", function() return ScaleOffsetAction(1, lerp, v3f(1, 1, 1)) end },
    { "MoveAction", "InterpAction", function() return MoveAction(1, lerp, v3f(10, 0, 0)) end },
    { "MoveOffsetAction", "InterpAction", function() return MoveOffsetAction(1, lerp, v3f(1, 0, 0)) end },
    { "RotateAction", "InterpAction", function() return RotateAction(1, lerp, v3f(0, 0, 90)) end },
    { "RotateOffsetAction", "InterpAction", function() return RotateOffsetAction(1, lerp, v3f(0, 0, 45)) end },
    { "ColorAction", "InterpAction", function() return ColorAction(1, lerp, colorf(1, 0, 0, 1)) end },
    { "ColorOffsetAction", "InterpAction",
      function() return ColorOffsetAction(1, lerp, coloroffsetf(0.5, 0, 0, 0)) end },
    { "AlphaAction", "InterpAction", function() return AlphaAction(1, lerp, 0) end },
    { "AlphaOffsetAction", "InterpAction", function() return AlphaOffsetAction(1, lerp, -0.5) end },
    { "DeltaTimeAction", "InterpAction", function() return DeltaTimeAction(1, lerp, 0.5) end },
    { "SleepAction", "TimedAction", function() return SleepAction(1) end },
    { "DestroyAction", "TimedAction", function() return DestroyAction(0) end },
    { "LuaMemberAction", "TimedAction", function() return LuaMemberAction(1, "onTime") end },
    { "LuaGlobalAction", "TimedAction", function() return LuaGlobalAction(1, "onTime") end },
    { "LuaAction", "TimedAction", function() return LuaAction(1, function() end) end },
    { "ZoomFactorAction", "InterpAction", function() return ZoomFactorAction(1, lerp, 2) end },
    { "ZoomFactorOffsetAction", "InterpAction", function() return ZoomFactorOffsetAction(1, lerp, 1) end },
    { "HideAction", "TimedAction", function() return HideAction(1, true) end },
    { "FollowActorAction", "Action", function() return FollowActorAction(nil) end },
    { "SetOwnerAction", "Action", function() return SetOwnerAction(nil) end },
  }
end

function tests.every_class_is_a_global_with_its_casts()
  local names = {
    "Action", "ContainerAction", "SequenceAction", "LoopAction", "FiniteLoopAction", "SplitAction",
    "TimedAction", "InterpAction", "ScaleAction", "ScaleOffsetAction", "MoveAction",
    "MoveOffsetAction", "RotateAction", "RotateOffsetAction", "ColorAction", "ColorOffsetAction",
    "AlphaAction", "AlphaOffsetAction", "DeltaTimeAction", "SleepAction", "DestroyAction",
    "LuaMemberAction", "LuaGlobalAction", "LuaAction", "ZoomFactorAction",
    "ZoomFactorOffsetAction", "HideAction", "FollowActorAction", "SetOwnerAction",
  }
  expect_eq(#names, 29, "class count")
  for _, name in ipairs(names) do
    local class = _G[name]
    expect_eq(class ~= nil, true, name .. " is a global")
    expect_eq(type(class.fast_cast), "function", name .. ".fast_cast")
    expect_eq(type(class.exact_cast), "function", name .. ".exact_cast")
    expect_eq(class.exact_cast(nil), nil, name .. ".exact_cast(nil)")
  end
end

function tests.each_constructor_makes_its_own_class_under_its_base()
  for _, case in ipairs(constructible()) do
    local name, base = case[1], case[2]
    local action = case[3]()
    expect_eq(_G[name].exact_cast(action) ~= nil, true, name .. " is exactly " .. name)
    expect_eq(_G[base].fast_cast(action) ~= nil, true, name .. " is a " .. base)
    expect_eq(Action.fast_cast(action) ~= nil, true, name .. " is an Action")
    if base ~= "Action" then
      expect_eq(_G[base].exact_cast(action), nil, name .. " is not exactly " .. base)
    end
  end
end

function tests.casts_tell_the_action_classes_apart()
  local sleep = SleepAction(1)
  expect_eq(Action.fast_cast(sleep) ~= nil, true, "Action.fast_cast")
  expect_eq(TimedAction.exact_cast(sleep), nil, "TimedAction.exact_cast")
  expect_eq(SleepAction.exact_cast(sleep) ~= nil, true, "SleepAction.exact_cast")
  expect_eq(ContainerAction.fast_cast(sleep), nil, "ContainerAction.fast_cast")
  expect_eq(InterpAction.fast_cast(MoveAction(1, 0, v3f(0, 0, 0))) ~= nil, true, "InterpAction.fast_cast")
  expect_eq(SetOwnerAction.fast_cast(sleep), nil, "SetOwnerAction.fast_cast")
  -- A cast result keeps the methods of the object's own class.
  local seq = SequenceAction()
  local asAction = Action.fast_cast(seq)
  asAction:addAction(SleepAction(1))
  expect_eq(seq.num_actions, 1, "num_actions after adding through the cast")
  expect_error(function() return Action.fast_cast(5) end, OVERLOAD)
end

function tests.base_classes_have_no_constructor()
  for _, name in ipairs({ "Action", "ContainerAction", "TimedAction", "InterpAction" }) do
    expect_error(function() return _G[name]() end)
  end
end

function tests.interp_action_holds_the_curve_constants()
  local expected = { Lerp = 0, Smooth = 1, Ramp = 2, Fall = 3 }
  for name, value in pairs(expected) do
    expect_eq(InterpAction[name], value, "InterpAction." .. name)
  end
end

function tests.constructors_refuse_arguments_of_the_wrong_kind()
  local cases = {
    { "HideAction(1, 1)", function() return HideAction(1, 1) end },
    { "HideAction(1, nil)", function() return HideAction(1, nil) end },
    { "HideAction(1)", function() return HideAction(1) end },
    { "LuaGlobalAction(1, 5)", function() return LuaGlobalAction(1, 5) end },
    { "LuaGlobalAction(1, nil)", function() return LuaGlobalAction(1, nil) end },
    { "LuaMemberAction(1, {})", function() return LuaMemberAction(1, {}) end },
    { "LuaAction(1)", function() return LuaAction(1) end },
    { "LuaAction(1, f, 2, 3)", function() return LuaAction(1, print, 2, 3) end },
    { "SleepAction('1')", function() return SleepAction("1") end },
    { "SleepAction()", function() return SleepAction() end },
    { "DestroyAction(true)", function() return DestroyAction(true) end },
    { "SequenceAction(1)", function() return SequenceAction(1) end },
    { "FiniteLoopAction()", function() return FiniteLoopAction() end },
    { "FiniteLoopAction('3')", function() return FiniteLoopAction("3") end },
    { "MoveAction(1, 0, v2f)", function() return MoveAction(1, 0, v2f(1, 1)) end },
    { "MoveAction(1, 'Lerp', v3f)", function() return MoveAction(1, "Lerp", v3f(1, 1, 1)) end },
    { "MoveAction(1, v3f)", function() return MoveAction(1, v3f(1, 1, 1)) end },
    { "ColorAction(1, 0, coloroffsetf)",
      function() return ColorAction(1, 0, coloroffsetf(1, 1, 1, 1)) end },
    { "ColorOffsetAction(1, 0, colorf)",
      function() return ColorOffsetAction(1, 0, colorf(1, 1, 1, 1)) end },
    { "AlphaAction(1, 0, v3f)", function() return AlphaAction(1, 0, v3f(1, 1, 1)) end },
    { "ZoomFactorAction(1, 0)", function() return ZoomFactorAction(1, 0) end },
    { "FollowActorAction(5)", function() return FollowActorAction(5) end },
    { "FollowActorAction(SleepAction)", function() return FollowActorAction(SleepAction(1)) end },
    { "FollowActorAction(nil, v2f)", function() return FollowActorAction(nil, v2f(1, 1)) end },
    { "SetOwnerAction()", function() return SetOwnerAction() end },
    { "SetOwnerAction('actor')", function() return SetOwnerAction("actor") end },
  }
  for _, case in ipairs(cases) do
    expect_overload_error(case[1], case[2])
  end
end

function tests.constructors_accept_every_documented_form()
  local cases = {
    { "HideAction(1, true)", function() return HideAction(1, true) end },
    { "HideAction(0, false)", function() return HideAction(0, false) end },
    { "LuaMemberAction(1, name, arg)", function() return LuaMemberAction(1, "f", { 1 }) end },
    { "LuaGlobalAction(1, name, nil)", function() return LuaGlobalAction(1, "f", nil) end },
    { "LuaAction(1, nil)", function() return LuaAction(1, nil) end },
    { "LuaAction(1, 5, false)", function() return LuaAction(1, 5, false) end },
    { "FollowActorAction(nil, v3f)", function() return FollowActorAction(nil, v3f(1, 2, 3)) end },
    { "FollowActorAction(nil, v3f, v3f)",
      function() return FollowActorAction(nil, v3f(1, 2, 3), v3f(2, 2, 2)) end },
    { "MoveAction with an unknown curve", function() return MoveAction(1, 17, v3f(1, 1, 1)) end },
    { "MoveAction with a huge curve number", function() return MoveAction(1, 1e30, v3f(1, 1, 1)) end },
    { "FiniteLoopAction(-2)", function() return FiniteLoopAction(-2) end },
    { "FiniteLoopAction(1e30)", function() return FiniteLoopAction(1e30) end },
    { "SleepAction(-1)", function() return SleepAction(-1) end },
  }
  for _, case in ipairs(cases) do
    local ok, result = pcall(case[2])
    expect_eq(ok, true, case[1] .. ": " .. tostring(result))
    expect_eq(Action.fast_cast(result) ~= nil, true, case[1] .. " made an action")
  end
end

function tests.nan_counts_and_curve_types_raise()
  local nan = 0 / 0
  local cases = {
    { "FiniteLoopAction(nan)", function() return FiniteLoopAction(nan) end, "FiniteLoopAction count" },
    { "MoveAction(1, nan, v3f)", function() return MoveAction(1, nan, v3f(1, 1, 1)) end, "curve type" },
    { "AlphaAction(1, nan, 0)", function() return AlphaAction(1, nan, 0) end, "curve type" },
    { "ZoomFactorOffsetAction(1, nan, 1)", function() return ZoomFactorOffsetAction(1, nan, 1) end,
      "curve type" },
  }
  for _, case in ipairs(cases) do
    local message = expect_error(case[2], case[3])
    expect_eq(string.find(message, "nan", 1, true) ~= nil, true, case[1] .. ": " .. message)
  end
end

function tests.num_actions_counts_each_child_once()
  local seq = SequenceAction()
  expect_eq(seq.num_actions, 0, "new sequence")
  local sleep = SleepAction(1)
  seq:addAction(sleep)
  seq:addAction(sleep)
  expect_eq(seq.num_actions, 1, "the same action added twice")
  seq:addAction(nil)
  expect_eq(seq.num_actions, 1, "nil is ignored")
  seq:addAction(MoveAction(1, InterpAction.Lerp, v3f(1, 0, 0)))
  expect_eq(seq.num_actions, 2, "a second action")
  expect_error(function() seq.num_actions = 5 end)
  expect_eq(seq.num_actions, 2, "num_actions is read-only")
  seq:clearActions()
  expect_eq(seq.num_actions, 0, "after clearActions")
end

function tests.every_container_kind_adopts_and_clears()
  for _, make in ipairs({ SequenceAction, LoopAction, SplitAction, function() return FiniteLoopAction(2) end }) do
    local container = make()
    container:addAction(SleepAction(1))
    container:addAction(SequenceAction())
    expect_eq(container.num_actions, 2, "children")
    container:clearActions()
    expect_eq(container.num_actions, 0, "cleared")
  end
end

function tests.adopting_an_action_that_has_an_owner_raises()
  local first, second = SequenceAction(), SplitAction()
  local sleep = SleepAction(1)
  first:addAction(sleep)
  expect_error(function() second:addAction(sleep) end, "action already has an owner")
  expect_eq(second.num_actions, 0, "the refusing container is unchanged")
  expect_eq(first.num_actions, 1, "the owner keeps the action")
  local inner = SequenceAction()
  first:addAction(inner)
  expect_error(function() second:addAction(inner) end, "action already has an owner")
end

function tests.adopting_a_container_into_itself_or_its_owners_raises()
  local outer, middle, inner = SequenceAction(), LoopAction(), SplitAction()
  outer:addAction(middle)
  middle:addAction(inner)
  -- The outermost container has no owner yet: each of these would make a loop.
  for _, holder in ipairs({ outer, middle, inner }) do
    expect_error(function() holder:addAction(outer) end, "a container cannot hold itself")
  end
  expect_eq(outer.num_actions, 1, "outer unchanged")
  expect_eq(inner.num_actions, 0, "inner unchanged")
  -- A refused container stays the script's and can go elsewhere.
  local lone = SequenceAction()
  expect_error(function() lone:addAction(lone) end, "a container cannot hold itself")
  SplitAction():addAction(lone)
end

function tests.adopting_beyond_the_nesting_limit_raises()
  local top = SequenceAction()
  local bottom = top
  for _ = 2, 100 do
    local next_level = SequenceAction()
    bottom:addAction(next_level)
    bottom = next_level
  end
  expect_error(function() bottom:addAction(SequenceAction()) end, "nested too deeply")
  bottom:addAction(SleepAction(1))
  expect_eq(bottom.num_actions, 1, "a plain action still fits at the bottom")
end

return tests
