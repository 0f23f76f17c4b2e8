-- Input events as scripts see them: the classes and constants, the event
-- set handed to the input hooks, modifier tests and what happens to events
-- a script keeps past their frame.
local tests = {}

-- One frame step: more than the 1/60 s cap, so every step is the cap.
local FRAME = 0.02
local SHIFT, CONTROL, ALT = 131072, 262144, 524288

-- Pushes a game whose "onInputEvents" hands (game, events, dt) to `hook`.
local function game_with_hook(hook)
  local game = Game()
  game.lua = { onInputEvents = function(self, g, events, dt) hook(g, events, dt) end }
  test_engine:pushGame(game)
  return game
end

-- The events of a set, walked with `all`.
local function collect(events)
  local list = {}
  for e in events.all do table.insert(list, e) end
  return list
end

-- Runs one frame with `queue` queuing events; `inspect` gets the list of
-- events the game's hook saw, inside the hook (the engine deletes ended
-- events after the frame). Returns whether the hook ran.
local function inspect_one_frame(queue, inspect)
  local ran = false
  game_with_hook(function(g, events)
    ran = true
    inspect(collect(events))
  end)
  queue()
  run_frames(1, FRAME)
  return ran
end

-- Constants as { name, value } in registration order. The binding library
-- keeps a class's constants in a map sorted by name, so neither their order
-- nor their number can be read back: each is checked by name, and a few
-- near-miss names must not exist.
local CONSTANTS = {
  { TouchEvent, { { "TouchStart", 0 }, { "Touching", 1 }, { "TouchEnd", 2 },
                  { "TouchCancelled", 3 }, { "TouchUnknown", 4 } } },
  { MouseEvent, { { "Button_Left", 0 }, { "Button_Right", 1 }, { "Button_Middle", 2 },
                  { "MouseDown", 0 }, { "MouseDragging", 1 }, { "MouseUp", 2 } } },
  { KeyEvent, { { "KeyDown", 0 }, { "KeyUp", 1 }, { "F1", 122 }, { "F2", 120 }, { "F3", 99 },
                { "F4", 118 }, { "F5", 96 }, { "F6", 97 }, { "F7", 98 }, { "F8", 100 },
                { "F9", 101 }, { "F10", 63245 }, { "F11", 63246 }, { "F12", 63247 },
                { "UpArrow", 126 }, { "DownArrow", 125 }, { "LeftArrow", 123 },
                { "RightArrow", 124 }, { "Space", 49 }, { "Backspace", 51 }, { "Escape", 53 },
                { "Insert", 63271 }, { "Delete", 117 }, { "Home", 63273 }, { "Begin", 63274 },
                { "End", 63275 }, { "PageUp", 116 }, { "PageDown", 121 },
                { "CapsLock", 65536 }, { "Shift", 131072 }, { "Control", 262144 },
                { "Alt", 524288 }, { "Command", 1048576 } } },
}

function tests.constants_have_their_values()
  for _, case in ipairs(CONSTANTS) do
    for _, constant in ipairs(case[2]) do
      expect_eq(case[1][constant[1]], constant[2], constant[1])
    end
  end
  expect_eq(#CONSTANTS[3][2], 33, "rows of the key table")
  local missing = { { KeyEvent, "F13" }, { KeyEvent, "Tab" }, { KeyEvent, "Return" },
    { KeyEvent, "Option" }, { KeyEvent, "Fn" }, { TouchEvent, "TouchMoved" },
    { MouseEvent, "Button_Other" }, { MouseEvent, "MouseMoved" } }
  for _, case in ipairs(missing) do
    expect_error(function() return case[1][case[2]] end, "no static '" .. case[2] .. "'")
  end
end

function tests.events_have_no_constructor_and_the_set_no_casts()
  for _, name in ipairs({ "InputEvent", "NormalizedScreenLocationEvent", "TouchEvent",
                          "MouseEvent", "ScrollWheelEvent", "KeyEvent", "InputEventSet" }) do
    assert(_G[name] ~= nil, name .. " is missing")
    expect_error(function() return _G[name]() end, nil)
  end
  for _, name in ipairs({ "InputEvent", "NormalizedScreenLocationEvent", "TouchEvent",
                          "MouseEvent", "ScrollWheelEvent", "KeyEvent", "KeyModifierState" }) do
    assert(_G[name].fast_cast and _G[name].exact_cast, name .. " has no casts")
  end
  expect_error(function() return InputEventSet.fast_cast end, "no static 'fast_cast'")
end

function tests.hook_gets_the_set_and_all_walks_it_in_arrival_order_as_most_derived_classes()
  local ids
  local ran = inspect_one_frame(function()
    ids = { queue_event("scroll", { dy = 1 }), queue_event("touch", { type = TouchEvent.TouchStart }),
            queue_event("key", { keycode = 49 }), queue_event("mouse", { button = 1 }) }
  end, function(seen)
    expect_eq(#seen, 4, "events in the set")
    local classes = { ScrollWheelEvent, TouchEvent, KeyEvent, MouseEvent }
    for i, e in ipairs(seen) do
      expect_eq(e.id, ids[i], "id of event " .. i)
      assert(classes[i].exact_cast(e) ~= nil, "event " .. i .. " is not its own class")
      assert(InputEvent.fast_cast(e) ~= nil, "event " .. i .. " is not an InputEvent")
    end
    expect_eq(seen[3].keycode, 49, "keycode read through the set")
    expect_eq(seen[4].button_index, 1, "button_index read through the set")
    assert(near(seen[1].dy, 1), "dy read through the set")
  end)
  assert(ran, "the game's onInputEvents did not run")
end

-- The finaliser of a walk's state, reached through the debug library,
-- refuses anything but such a state.
function tests.a_walks_finaliser_refuses_a_foreign_value()
  game_with_hook(function(g, events) collect(events) end) -- the first walk makes the metatable
  queue_event("key", {})
  run_frames(1, FRAME)
  local metatable = debug.getregistry()["zv.InputEventSet.iterator"]
  expect_error(function() metatable.__gc(newproxy(false)) end, "zv.InputEventSet.iterator expected")
end

function tests.each_read_of_all_starts_a_new_walk()
  local counts = {}
  game_with_hook(function(g, events)
    local first = events.all
    first() -- one step of the first walk
    table.insert(counts, #collect(events))
    table.insert(counts, #collect(events))
  end)
  queue_event("key", {})
  queue_event("key", {})
  run_frames(1, FRAME)
  expect_eq(counts[1], 2, "first full walk")
  expect_eq(counts[2], 2, "second full walk")
end

function tests.tostring_texts()
  local texts = {}
  local ran = inspect_one_frame(function()
    queue_event("touch", { type = TouchEvent.TouchEnd, taps = 2 })
    queue_event("mouse", { type = MouseEvent.MouseDragging, x = 0.25, y = -0.5, lx = 0.125, ly = 0.5, clicks = 3 })
    queue_event("scroll", { dx = 1.5, dy = -2, dz = 0 })
    queue_event("key", { type = KeyEvent.KeyDown, keycode = 0, value = 97 })
    queue_event("key", { type = KeyEvent.KeyUp, keycode = 126, value = 0 })
  end, function(seen)
    for i, e in ipairs(seen) do texts[i] = { e.id, tostring(e) } end
  end)
  assert(ran, "the game's onInputEvents did not run")
  local seen = texts
  local id = function(i) return seen[i][1] end
  local cases = {
    { seen[1], string.format("TouchEvent{ id=%d, eaten=false, tapcount=2, type=2 }", id(1)) },
    { seen[2], string.format("MouseEvent{ id=%d, x,y=(0.250000, -0.500000), l_x,l_y=(0.125000, 0.500000), eaten=false, tapcount=3, type=1 }", id(2)) },
    { seen[3], string.format("ScrollWheelEvent{ id=%d, eaten=false, dx=1.500000, dy=-2.000000, dz=0.000000 }", id(3)) },
    { seen[4], string.format("KeyEvent{ id=%d, eaten=false, type=0, keycode=0, value=a }", id(4)) },
    -- a value of 0 is a NUL byte inside the text, which is kept whole
    { seen[5], string.format("KeyEvent{ id=%d, eaten=false, type=1, keycode=126, value=\0 }", id(5)) },
  }
  for i, case in ipairs(cases) do
    expect_eq(case[1][2], case[2], "text " .. i)
  end
end

function tests.an_eaten_event_shows_it_in_its_text_and_later_stages_do_not_see_it()
  local window_saw, game_saw = {}, {}
  local texts = {}
  local game = Game()
  game.lua = { onInputEvents = function(self, g, events)
    for e in events.all do table.insert(game_saw, e.id) end
  end }
  test_engine:pushGame(game)
  game:getWindow().lua = { onInputEvents = function(self, w, events)
    for e in events.all do
      table.insert(window_saw, e.id)
      if e.keycode == 53 then
        e.eaten = true
        table.insert(texts, tostring(e))
      end
    end
  end }
  local escape = queue_event("key", { keycode = 53 })
  local space = queue_event("key", { keycode = 49 })
  run_frames(1, FRAME)
  expect_eq(#window_saw, 2, "events the window saw")
  expect_eq(#game_saw, 1, "events the game saw")
  expect_eq(game_saw[1], space, "the event the game saw")
  expect_eq(texts[1], string.format("KeyEvent{ id=%d, eaten=true, type=0, keycode=53, value=\0 }", escape), "text")
  -- the next frame un-eats: both keys are still held and both reach the game
  window_saw, game_saw = {}, {}
  game:getWindow().lua = nil
  run_frames(1, FRAME)
  expect_eq(#game_saw, 2, "events the game saw in the next frame")
end

function tests.has_modifier_and_has_modifiers()
  local cases = {
    -- modifiers, call, argument, expected
    { SHIFT, "hasModifier", SHIFT, true },
    { SHIFT, "hasModifier", 0, false },
    { SHIFT, "hasModifier", SHIFT + CONTROL, true },
    { 0, "hasModifier", SHIFT + CONTROL, false },
    { SHIFT, "hasModifier", -1, true },
    { SHIFT, "hasModifiers", {}, true },
    { 0, "hasModifiers", {}, true },
    { SHIFT, "hasModifiers", { SHIFT, CONTROL }, false },
    { SHIFT + CONTROL, "hasModifiers", { SHIFT, CONTROL }, true },
    { SHIFT + CONTROL + ALT, "hasModifiers", { a = SHIFT, b = ALT }, true },
    { SHIFT, "hasModifiers", { SHIFT, 0 }, false },
  }
  local events = {}
  game_with_hook(function(g, set) events = collect(set) end)
  for _, case in ipairs(cases) do queue_event("key", { modifiers = case[1] }) end
  run_frames(1, FRAME)
  -- key-down events stay queued (and readable) until their key is released
  expect_eq(#events, #cases, "key events")
  for i, case in ipairs(cases) do
    local e = events[i]
    expect_eq(e[case[2]](e, case[3]), case[4], "KeyEvent case " .. i)
    hold_modifiers(case[1])
    local state = KeyModifierState()
    expect_eq(state[case[2]](state, case[3]), case[4], "KeyModifierState case " .. i)
  end
end

function tests.mask_arguments_that_are_not_masks_raise()
  hold_modifiers(SHIFT)
  local state = KeyModifierState()
  expect_error(function() return state:hasModifiers({ SHIFT, "x" }) end,
               "hasModifiers: mask expected, got string")
  expect_error(function() return state:hasModifiers({ SHIFT, {} }) end, "mask expected, got table")
  expect_error(function() return state:hasModifiers(SHIFT) end, "No matching overload found")
  expect_error(function() return state:hasModifier("x") end, "No matching overload found")
  expect_error(function() return state:hasModifier(0 / 0) end, "got nan")
  expect_error(function() return state:hasModifiers({ 0 / 0 }) end, "got nan")
  -- the walk stops at the first failing mask: a bad value after it is not reached
  expect_eq(state:hasModifiers({ CONTROL, "x" }), false, "stops at the first failure")
end

function tests.key_modifier_state_is_a_snapshot_with_its_text()
  hold_modifiers(65536 + CONTROL + 1048576)
  local state = KeyModifierState()
  hold_modifiers(SHIFT)
  expect_eq(tostring(state), "KeyModifierState{ capslock=1, shift=0, control=1, alt=0, command=1 }", "text")
  expect_eq(state:hasModifier(SHIFT), false, "snapshot after the flags changed")
  expect_eq(tostring(KeyModifierState()), "KeyModifierState{ capslock=0, shift=1, control=0, alt=0, command=0 }", "new snapshot")
  -- a cast result keeps the value it came from alive
  local cast = KeyModifierState.fast_cast(KeyModifierState())
  collectgarbage("collect")
  expect_eq(cast:hasModifier(SHIFT), true, "cast result after a collection")
  expect_eq(KeyModifierState.exact_cast(Game()), nil, "exact_cast of a game")
end

-- Each cast ties its own new value to the source, so casting one value over
-- and over (more times than an instance has bytes) leaves nothing behind once
-- the results are collected: the registry is back to its size, and the
-- source goes too once nothing holds it.
function tests.casts_of_one_value_leave_nothing_behind_once_collected()
  local registry = debug.getregistry()
  local function entries()
    local n = 0
    for _ in pairs(registry) do n = n + 1 end
    return n
  end
  collectgarbage("collect")
  local before = entries()
  local state = KeyModifierState()
  local text = tostring(state)
  local kept = KeyModifierState.exact_cast(state)
  expect_eq(rawequal(kept, state), false, "a cast is a value of its own")
  for _ = 1, 200 do
    KeyModifierState.exact_cast(state)
    KeyModifierState.fast_cast(state)
  end
  collectgarbage("collect")
  expect_eq(entries(), before + 1, "registry entries with one cast kept")
  expect_eq(tostring(kept), text, "the kept cast after the others went")
  local gone = setmetatable({ state }, { __mode = "v" })
  state, kept = nil, nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(gone[1], nil, "the source once nothing holds it")
  expect_eq(entries(), before, "registry entries at the end")
end

function tests.key_value_outside_seven_bits_reads_negative()
  local values = {}
  inspect_one_frame(function()
    queue_event("key", { value = 0xC3 })
    queue_event("key", { value = 0x7F })
  end, function(seen)
    for i, e in ipairs(seen) do values[i] = e.value end
  end)
  expect_eq(values[1], -61, "value of 0xC3")
  expect_eq(values[2], 127, "value of 0x7F")
end

function tests.a_kept_event_raises_once_the_engine_deleted_it()
  local kept, kept_set, kept_location, kept_iterator
  game_with_hook(function(g, events)
    for e in events.all do
      if not kept then
        kept, kept_set, kept_location, kept_iterator = e, events, e.location, events.all
      end
    end
  end)
  queue_event("touch", { type = TouchEvent.TouchEnd, x = 0.25 })
  local held = queue_event("key", {})
  run_frames(1, FRAME)
  -- the ended touch was retired at the end of its frame; the key is still held
  expect_error(function() return kept.id end, "attempt to use a deleted TouchEvent")
  expect_error(function() return tostring(kept) end, "attempt to use a deleted TouchEvent")
  expect_error(function() kept.eaten = true end, "attempt to use a deleted TouchEvent")
  expect_error(function() return TouchEvent.fast_cast(kept) end, "attempt to use a deleted TouchEvent")
  expect_error(function() return kept_location.x end, "attempt to use a location of a deleted TouchEvent")
  expect_error(function() kept_location.x = 1 end, "attempt to use a location of a deleted TouchEvent")
  -- a kept set and a kept iterator pass over deleted events
  local left = collect(kept_set)
  expect_eq(#left, 1, "live events in the kept set")
  expect_eq(left[1].id, held, "the live event")
  expect_eq(kept_iterator().id, held, "kept iterator")
  expect_eq(kept_iterator(), nil, "kept iterator at its end")
end

function tests.location_reads_are_views_into_the_event()
  local frame = 0
  local seen = {}
  game_with_hook(function(g, events)
    frame = frame + 1
    for e in events.all do
      local location = e.location
      table.insert(seen, { location.x, location.y, e.last_location.x })
      if frame == 1 then
        location.x = 0.375
        e.last_location.y = -0.25
        expect_eq(e.location.x, 0.375, "location after writing x of a read")
        expect_eq(e.last_location.y, -0.25, "last_location after writing y of a read")
        assert(near(e:getSceneLocation(g).x, 0.375), "scene location without a camera")
        expect_eq(e:getWindowLocation(nil).z, 0, "window location without a game")
      end
    end
  end)
  queue_event("touch", { type = TouchEvent.TouchStart, x = 0.125, y = 0.25, lx = 0.5 })
  run_frames(2, FRAME)
  expect_eq(#seen, 2, "frames that saw the touch")
  expect_eq(seen[1][1], 0.125, "x in the first frame")
  expect_eq(seen[2][1], 0.375, "x in the second frame: the write reached the event")
  expect_eq(seen[2][2], 0.25, "y unchanged")
end

function tests.lua_value_and_duration_stay_with_the_event_across_frames()
  local values, durations = {}, {}
  local mark = {}
  start_engine() -- sets the step cap
  game_with_hook(function(g, events)
    for e in events.all do
      if e.lua == nil then e.lua = mark end
      table.insert(values, e.lua)
      table.insert(durations, e.duration)
    end
  end)
  queue_event("key", {})
  run_frames(3, FRAME)
  expect_eq(#values, 3, "frames that saw the key")
  for i = 1, 3 do
    assert(rawequal(values[i], mark), "lua value in frame " .. i)
    expect_near(durations[i], i / 60, 1e-5, "duration in frame " .. i)
  end
end

return tests
