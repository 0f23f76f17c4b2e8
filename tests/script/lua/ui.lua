-- Anchor, Window, Dialog, Label and Button as scripts see them.
local tests = {}

local OVERLOAD = "No matching overload found"
local DELETED_ANCHOR = "attempt to use the anchor of a deleted Window"
local DELETED_FORMAT = "attempt to use the format of a deleted Label"
-- Clock advance of one frame (more than the step cap).
local FRAME = 0.02

local POINTS = { "Anchor_TL", "Anchor_L", "Anchor_BL", "Anchor_T", "Anchor_C", "Anchor_B",
  "Anchor_TR", "Anchor_R", "Anchor_BR", "Anchor_Unknown" }

-- The scene actor of a freshly pushed game.
local function scene()
  start_engine()
  return test_engine:pushGame(Game()):getScene()
end

-- A 100 x 50 window in the scene, and a 10 x 10 window spawned under it.
local function parent_and_child()
  local parent = scene():spawn(Window())
  parent.size = v2f(100, 50)
  local child = parent:spawn(Window())
  child.size = v2f(10, 10)
  return parent, child
end

-- Each function of `uses` raises an error containing `what`.
local function expect_raises(uses, what)
  for i, use in ipairs(uses) do
    local ok, message = pcall(use)
    assert(not ok, "use " .. i .. " did not raise")
    assert(tostring(message):find(what, 1, true), "use " .. i .. ": " .. tostring(message))
  end
end

function tests.anchor_points_are_numbered_in_order_and_default_to_unknown()
  for i, name in ipairs(POINTS) do
    expect_eq(Anchor[name], i - 1, name)
  end
  local default = Anchor()
  expect_eq(default.local_anchor, Anchor.Anchor_Unknown, "default local_anchor")
  expect_eq(default.owner_anchor, Anchor.Anchor_Unknown, "default owner_anchor")
  expect_eq(default.offset, v3f(0, 0, 0), "default offset")
  local given = Anchor(Anchor.Anchor_TL, Anchor.Anchor_BR, v3f(1, 2, 3))
  expect_eq(given.local_anchor, 0, "local_anchor")
  expect_eq(given.owner_anchor, 8, "owner_anchor")
  expect_eq(given.offset, v3f(1, 2, 3), "offset")
end

function tests.anchor_points_are_truncated_clamped_and_refuse_nan()
  local cases = {
    -- written number, stored point
    { 2.9, 2 }, { -0.5, 0 }, { 42, 42 }, { 1e12, 2147483647 }, { -1e12, -2147483648 },
  }
  for _, case in ipairs(cases) do
    local anchor = Anchor()
    anchor.local_anchor = case[1]
    anchor.owner_anchor = case[1]
    expect_eq(anchor.local_anchor, case[2], "local_anchor " .. case[1])
    expect_eq(anchor.owner_anchor, case[2], "owner_anchor " .. case[1])
    expect_eq(Anchor(case[1], 0, v3f()).local_anchor, case[2], "constructed " .. case[1])
  end
  local anchor = Anchor(1, 2, v3f())
  expect_raises({
    function() anchor.local_anchor = 0 / 0 end,
    function() anchor.owner_anchor = 0 / 0 end,
    function() return Anchor(0 / 0, 1, v3f()) end,
  }, "number expected, got nan")
  expect_eq(anchor.local_anchor, 1, "unchanged by NaN")
  expect_raises({
    function() return Anchor(1) end,
    function() return Anchor(1, 2) end,
    function() return Anchor("1", 2, v3f()) end,
    function() return Anchor(1, 2, v2f(0, 0)) end,
    function() anchor.local_anchor = "TL" end,
    function() anchor.offset = v2f(1, 1) end,
    function() anchor.offset = nil end,
  }, OVERLOAD)
end

function tests.anchor_offset_reads_a_reference_into_the_anchor()
  local anchor = Anchor(4, 4, v3f(1, 2, 3))
  local offset = anchor.offset
  offset.x = 10
  expect_eq(anchor.offset, v3f(10, 2, 3), "x changed through the read")
  anchor.offset = v3f(7, 8, 9)
  expect_eq(offset, v3f(7, 8, 9), "the read follows a later write")
  local written = v3f(1, 1, 1)
  anchor.offset = written
  written.x = 5
  expect_eq(anchor.offset, v3f(1, 1, 1), "written offset is a copy")
  -- The read keeps its anchor alive.
  anchor = nil
  collectgarbage("collect")
  collectgarbage("collect")
  offset.y = 4
  expect_eq(offset, v3f(1, 4, 1), "offset of a collected anchor value")
end

function tests.window_anchor_read_follows_later_assignments_and_refuses_point_writes()
  local window = Window()
  local view = window.anchor
  expect_eq(view.local_anchor, Anchor.Anchor_Unknown, "default")
  window.anchor = Anchor(Anchor.Anchor_C, Anchor.Anchor_TR, v3f(1, 2, 3))
  expect_eq(view.local_anchor, Anchor.Anchor_C, "view local_anchor after assignment")
  expect_eq(view.owner_anchor, Anchor.Anchor_TR, "view owner_anchor after assignment")
  expect_eq(view.offset, v3f(1, 2, 3), "view offset after assignment")
  expect_raises({
    function() view.local_anchor = 0 end,
    function() view.owner_anchor = 0 end,
    function() view.offset = v3f(0, 0, 0) end,
    function() window.anchor = nil end,
    function() window.anchor = 4 end,
  }, OVERLOAD)
  expect_eq(view.local_anchor, Anchor.Anchor_C, "unchanged by refused writes")
  -- The offset stays modifiable through the read.
  view.offset.z = -1
  expect_eq(window.anchor.offset, v3f(1, 2, -1), "offset z through the read")
  -- Writing copies: a later change of the written anchor stays out.
  local written = Anchor(0, 0, v3f())
  window.anchor = written
  written.local_anchor = 8
  written.offset.x = 50
  expect_eq(window.anchor.local_anchor, 0, "written anchor is a copy")
  expect_eq(window.anchor.offset, v3f(0, 0, 0), "written offset is a copy")
  -- A window's view written into another window is copied too.
  local other = Button()
  other.anchor = window.anchor
  window.anchor = Anchor()
  expect_eq(other.anchor.local_anchor, 0, "copied from another window's view")
  expect_eq(tostring(view):find("^const Anchor object: ") ~= nil, true, tostring(view))
  expect_eq(view == window.anchor, true, "two reads show the same anchor")
  expect_eq(view == other.anchor, false, "another window's anchor")
end

function tests.an_anchored_window_is_laid_out_at_its_next_tick()
  local cases = {
    -- local point, owner point, offset, expected location
    { "Anchor_TL", "Anchor_TL", v3f(0, 0, 0), v3f(-45, 20, 0) },
    { "Anchor_C", "Anchor_C", v3f(1, 2, 3), v3f(1, 2, 3) },
    { "Anchor_BR", "Anchor_TR", v3f(0, 0, 0), v3f(45, 30, 0) },
    { "Anchor_L", "Anchor_R", v3f(-1, 0, 2), v3f(54, 0, 2) },
  }
  for _, case in ipairs(cases) do
    local _, child = parent_and_child()
    child.anchor = Anchor(Anchor[case[1]], Anchor[case[2]], case[3])
    expect_eq(child.location, v3f(0, 0, 0), case[1] .. " not before the tick")
    run_frames(1, FRAME)
    expect_eq(child.location, case[4], case[1] .. " on " .. case[2])
  end
end

function tests.changing_the_offset_of_a_read_anchor_moves_the_window_at_its_next_tick()
  local _, child = parent_and_child()
  child.anchor = Anchor(Anchor.Anchor_C, Anchor.Anchor_C, v3f(0, 0, 0))
  local view = child.anchor
  view.offset.x = 7
  expect_eq(child.location, v3f(0, 0, 0), "before the tick")
  run_frames(1, FRAME)
  expect_eq(child.location, v3f(7, 0, 0), "after the tick")
  -- An anchored window keeps its place whatever the script writes.
  child.location = v3f(100, 100, 0)
  run_frames(1, FRAME)
  expect_eq(child.location, v3f(7, 0, 0), "location rewritten by the layout")
end

function tests.a_window_with_an_unknown_point_is_not_laid_out()
  local cases = {
    Anchor(),
    Anchor(Anchor.Anchor_Unknown, Anchor.Anchor_C, v3f(5, 5, 5)),
    Anchor(Anchor.Anchor_C, Anchor.Anchor_Unknown, v3f(5, 5, 5)),
  }
  for i, anchor in ipairs(cases) do
    local _, child = parent_and_child()
    child.anchor = anchor
    child.location = v3f(3, 4, 0)
    run_frames(2, FRAME)
    expect_eq(child.location, v3f(3, 4, 0), "case " .. i)
  end
end

function tests.callbacks_keep_any_value_and_read_nil_when_unset()
  local names = { "on_enter", "on_hover", "on_exit", "on_press", "on_release" }
  local values = { 5, {}, "text", true, function() end, Window() }
  for _, name in ipairs(names) do
    local window = Label()
    expect_eq(window[name], nil, name .. " unset")
    for i, value in ipairs(values) do
      window[name] = value
      assert(rawequal(window[name], value), name .. " value " .. i)
    end
    window[name] = nil
    expect_eq(window[name], nil, name .. " cleared")
  end
end

function tests.a_callback_value_that_is_no_function_is_never_called()
  start_engine()
  local root = test_engine:pushGame(Game()):getWindow()
  local called, pressed = false, false
  local callable = setmetatable({}, { __call = function() called = true end })
  local quiet = root:spawn(Window())
  quiet.size = v2f(2, 2)
  quiet.on_enter, quiet.on_press, quiet.on_release = callable, 5, "text"
  local control = root:spawn(Window())
  control.size = v2f(2, 2)
  control.on_press = function(w) pressed = rawequal(w, control) end
  queue_event("touch", { type = TouchEvent.TouchStart })
  run_frames(1, FRAME)
  assert(pressed, "the touch did not reach the windows")
  expect_eq(called, false, "a callable table was called")
  expect_eq(quiet.on_press, 5, "stored number")
end

function tests.a_view_keeps_a_script_owned_widget_alive()
  local window = Window()
  window.anchor = Anchor(1, 2, v3f(3, 4, 5))
  local anchor = window.anchor
  local offset = anchor.offset
  local label = Label()
  label.format = TextFormat("font://HelveticaNeue", 20, colorf(1))
  local format = label.format
  local color = format.text_color
  window, label = nil, nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(anchor.owner_anchor, 2, "anchor of a dropped window value")
  expect_eq(offset, v3f(3, 4, 5), "offset of a dropped window value")
  expect_eq(format.text_size, 20, "format of a dropped label value")
  expect_eq(color, colorf(1), "colour of a dropped label value")
end

function tests.views_into_a_window_the_engine_deleted_raise_instead_of_reading()
  local parent, child = parent_and_child()
  child.anchor = Anchor(0, 0, v3f(1, 1, 1))
  local anchor = child.anchor
  local offset = anchor.offset
  child:destroy()
  expect_eq(anchor.local_anchor, 0, "destroyed but not yet purged")
  run_frames(1, FRAME)
  expect_raises({
    function() return anchor.local_anchor end,
    function() return anchor.offset end,
    function() return offset.x end,
    function() offset.x = 2 end,
    function() return tostring(anchor) end,
    function() return tostring(offset) end,
    function() return anchor == Anchor() end,
    function() return Anchor() == anchor end,
    function() Window().anchor = anchor end,
    function() return Anchor(0, 0, offset) end,
  }, DELETED_ANCHOR)
  expect_error(function() return child.anchor end, "attempt to use a deleted Window")
  expect_eq(parent.anchor.local_anchor, Anchor.Anchor_Unknown, "the owner is untouched")
end

function tests.views_into_a_label_the_engine_deleted_raise_instead_of_reading()
  local label = scene():spawn(Label())
  local format = label.format
  local color = format.text_color
  local offset = format.shadow_offset
  local font = format.font
  label:destroy()
  run_frames(1, FRAME)
  expect_raises({
    function() return format.text_size end,
    function() return format.text_color end,
    function() return tostring(format) end,
    function() return format == Label().format end,
    function() return color.r end,
    function() return tostring(color) end,
    function() return color == colorf(0, 0, 0, 1) end,
    function() return offset.x end,
    function() Label().format = format end,
    function() return font:getURI() end,
    function() return font.path end,
    function() return tostring(font) end,
    function() return font == URI() end,
  }, DELETED_FORMAT)
  expect_error(function() return label.format end, "attempt to use a deleted Label")
end

function tests.label_text_and_format_round_trip_and_the_format_read_is_read_only()
  local label = Label()
  expect_eq(label.text, "", "default text")
  expect_eq(label.format.text_size, 14, "default style")
  expect_eq(label.size, v2f(0, 0), "nothing rendered")
  label.text = "Score 100"
  expect_eq(label.text, "Score 100", "text")
  local view = label.format
  local written = TextFormat("font://HelveticaNeue", 30, colorf(0, 1, 0, 1))
  label.format = written
  expect_eq(view.text_size, 30, "the read follows a later write")
  expect_eq(view.text_color, colorf(0, 1, 0, 1), "colour through the read")
  written.text_size = 8
  expect_eq(label.format.text_size, 30, "the written style is a copy")
  expect_raises({
    function() view.text_size = 10 end,
    function() view.text_color = colorf(1) end,
    function() view.width_constraint = 5 end,
    function() view:removeShadow() end,
    function() view.font.path = "x" end,
    function() view.font.scheme = "x" end,
    function() label.format = nil end,
    function() label.format = "style" end,
    function() label.text = nil end,
    function() label.text = {} end,
  }, OVERLOAD)
  expect_eq(label.format.text_size, 30, "unchanged by refused writes")
  -- A format read from one label is copied into another.
  local other = Label()
  other.format = label.format
  label.format = TextFormat("font://HelveticaNeue", 6, colorf(1))
  expect_eq(other.format.text_size, 30, "copied from another label's read")
  expect_eq(tostring(view), "TextFormat")
end

function tests.widgets_construct_as_their_own_class_and_cast_along_the_tree()
  start_engine()
  local window, dialog, label, button = Window(), Dialog(), Label(), Button()
  local cases = {
    -- cast, argument, expected result
    { Window.fast_cast, dialog, dialog },
    { Window.fast_cast, label, label },
    { Window.fast_cast, button, button },
    { Window.exact_cast, button, nil },
    { Window.exact_cast, window, window },
    { Dialog.exact_cast, dialog, dialog },
    { Dialog.fast_cast, window, nil },
    { Label.fast_cast, button, nil },
    { Button.exact_cast, button, button },
    { SpriteActor.fast_cast, label, label },
    { SpriteActor.exact_cast, window, nil },
    { ActorBase.fast_cast, dialog, dialog },
    { Label.exact_cast, nil, nil },
  }
  for i, case in ipairs(cases) do
    assert(rawequal(case[1](case[2]), case[3]), "case " .. i)
  end
  ActorBase.fast_cast(label).text = "through a cast"
  expect_eq(label.text, "through a cast", "Label members through an ActorBase cast")
  expect_eq(window.text, nil, "text belongs to Label")
  expect_eq(button.format, nil, "format belongs to Label")
  expect_eq(SpriteActor().anchor, nil, "anchor belongs to Window")
  expect_error(function() Window.fast_cast(Anchor()) end, OVERLOAD)
  expect_error(function() return Window(1) end, OVERLOAD)
end

return tests
