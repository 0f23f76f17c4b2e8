-- TextFormat, the text style scripts build and assign to labels.
local tests = {}

local OVERLOAD = "No matching overload found"

local function style(size)
  return TextFormat("font://HelveticaNeue", size or 12, colorf(1, 0, 0, 1))
end

local function flags(format)
  return string.format("shadow=%s fill=%s outline=%s", tostring(format.has_shadow),
    tostring(format.hasFillColor), tostring(format.has_outline))
end

function tests.the_constructor_keeps_its_colour_and_clamps_the_size_to_at_least_five()
  local cases = {
    -- requested size, stored size
    { 3, 5 }, { 4.9, 5 }, { 5, 5 }, { 12, 12 }, { -20, 5 }, { 0 / 0, 5 },
  }
  for _, case in ipairs(cases) do
    expect_eq(style(case[1]).text_size, case[2], "size " .. tostring(case[1]))
  end
  local format = style(12)
  expect_eq(format.text_color, colorf(1, 0, 0, 1), "text_color")
  expect_eq(flags(format), "shadow=false fill=false outline=false", "switches")
  expect_eq(format.shadow_blur_amount, 5, "shadow_blur_amount")
  expect_eq(format.outline_size, 1, "outline_size")
  expect_eq(format.width_constraint, 0, "width_constraint")
  expect_eq(format.has_width_constraint, false, "has_width_constraint")
  expect_eq(format.extra_text_spacing, 0, "extra_text_spacing")
  expect_eq(format.shadow_offset, v2f(0, 0), "shadow_offset")
  for _, name in ipairs({ "shadow_color", "fill_color", "outline_color" }) do
    expect_eq(format[name], colorf(0, 0, 0, 0), name)
  end
  expect_eq(tostring(format), "TextFormat")
end

function tests.construction_needs_a_font_text_a_size_and_a_colour()
  local wrong = {
    function() return TextFormat() end,
    function() return TextFormat("font://HelveticaNeue", 12) end,
    function() return TextFormat("font://HelveticaNeue", "12", colorf(1)) end,
    function() return TextFormat("font://HelveticaNeue", 12, v2f(1, 1)) end,
    function() return TextFormat(nil, 12, colorf(1)) end,
  }
  for i, make in ipairs(wrong) do
    expect_error(make, OVERLOAD)
  end
end

function tests.writing_a_shadow_fill_or_outline_property_switches_only_its_own_effect_on()
  local cases = {
    -- property, value, switches afterwards
    { "shadow_color", colorf(0, 0, 1, 1), "shadow=true fill=false outline=false" },
    { "shadow_offset", v2f(3, 3), "shadow=true fill=false outline=false" },
    { "shadow_blur_amount", 2, "shadow=true fill=false outline=false" },
    { "fill_color", colorf(1, 1, 1, 1), "shadow=false fill=true outline=false" },
    { "outline_size", 3, "shadow=false fill=false outline=true" },
    { "outline_color", colorf(0, 1, 0, 1), "shadow=false fill=false outline=true" },
    { "text_color", colorf(0, 1, 0, 1), "shadow=false fill=false outline=false" },
    { "text_size", 30, "shadow=false fill=false outline=false" },
    { "extra_text_spacing", 2, "shadow=false fill=false outline=false" },
    { "width_constraint", 100, "shadow=false fill=false outline=false" },
  }
  for _, case in ipairs(cases) do
    local format = style()
    format[case[1]] = case[2]
    expect_eq(format[case[1]], case[2], case[1] .. " stored")
    expect_eq(flags(format), case[3], case[1])
  end
end

function tests.remove_shadow_keeps_the_shadow_values_for_a_later_switch_on()
  local format = style()
  format.shadow_color = colorf(0, 0, 1, 0.5)
  format.shadow_offset = v2f(2, -2)
  format:removeShadow()
  expect_eq(format.has_shadow, false, "after removeShadow")
  expect_eq(format.shadow_color, colorf(0, 0, 1, 0.5), "colour kept")
  expect_eq(format.shadow_offset, v2f(2, -2), "offset kept")
  format.shadow_blur_amount = 3
  expect_eq(format.has_shadow, true, "blur switches it on again")
  expect_eq(format.shadow_color, colorf(0, 0, 1, 0.5), "with the old colour")
  -- Fill and outline have no way back: the flags are read-only.
  format.fill_color = colorf(1, 1, 1, 1)
  format.outline_size = 2
  for _, name in ipairs({ "has_shadow", "hasFillColor", "has_outline", "has_width_constraint" }) do
    expect_error(function() format[name] = false end, "read only")
  end
  expect_eq(flags(format), "shadow=true fill=true outline=true", "after refused writes")
  expect_eq(format.removeFill, nil, "no removeFill")
end

function tests.text_size_writes_clamp_and_only_positive_widths_constrain()
  local sizes = { { 4.9, 5 }, { 5, 5 }, { -1, 5 }, { 0 / 0, 5 }, { 40, 40 } }
  for _, case in ipairs(sizes) do
    local format = style()
    format.text_size = case[1]
    expect_eq(format.text_size, case[2], "text_size " .. tostring(case[1]))
  end
  local widths = { { -10, false }, { 0, false }, { 0.5, true }, { 200, true } }
  for _, case in ipairs(widths) do
    local format = style()
    format.width_constraint = case[1]
    expect_eq(format.width_constraint, case[1], "width " .. case[1] .. " stored as given")
    expect_eq(format.has_width_constraint, case[2], "has_width_constraint at " .. case[1])
  end
  -- Negative sizes are accepted as given.
  local format = style()
  format.outline_size = -2
  format.shadow_blur_amount = -4
  expect_eq(format.outline_size, -2, "negative outline_size")
  expect_eq(format.shadow_blur_amount, -4, "negative blur")
end

function tests.colour_and_offset_reads_are_read_only_views_of_the_style()
  local names = { "text_color", "shadow_color", "fill_color", "outline_color" }
  for i, name in ipairs(names) do
    local format = style()
    local view = format[name]
    format[name] = colorf(i / 10, 0, 0, 1)
    expect_eq(view, colorf(i / 10, 0, 0, 1), name .. " view follows the style")
    expect_error(function() view.r = 1 end, OVERLOAD)
    expect_eq(format[name], colorf(i / 10, 0, 0, 1), name .. " unchanged by the refused write")
    local copy = colorf(view.r, view.g, view.b, view.a)
    format[name] = colorf(0, 0, 0, 0)
    expect_eq(copy, colorf(i / 10, 0, 0, 1), name .. " copy stays")
  end
  local format = style()
  local offset = format.shadow_offset
  format.shadow_offset = v2f(4, 5)
  expect_eq(offset, v2f(4, 5), "shadow_offset view follows")
  expect_error(function() offset.x = 1 end, OVERLOAD)
  expect_error(function() offset:normalize() end, OVERLOAD)
  -- Writing copies: changing the written value later changes nothing.
  local written = v2f(1, 1)
  format.shadow_offset = written
  written.x = 9
  expect_eq(format.shadow_offset, v2f(1, 1), "written offset is a copy")
end

function tests.a_view_keeps_the_style_it_was_read_from_alive()
  local color = style().text_color
  local offset = TextFormat("font://HelveticaNeue", 9, colorf(0)).shadow_offset
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(color, colorf(1, 0, 0, 1), "colour of a collected style value")
  expect_eq(offset, v2f(0, 0), "offset of a collected style value")
  expect_eq(tostring(color), "colorf(1, 0, 0, 1)")
end

function tests.font_is_a_uri_parsed_from_the_constructor_text_and_written_as_a_uri()
  local cases = {
    -- constructor text, scheme, path
    { "font://HelveticaNeue", "font", "HelveticaNeue" },
    { "file://fonts/a.ttf", "file", "fonts/a.ttf" },
    { "no-scheme", "", "" },
  }
  for _, case in ipairs(cases) do
    local font = TextFormat(case[1], 12, colorf(1)).font
    expect_eq(font.scheme, case[2], case[1] .. " scheme")
    expect_eq(font.path, case[3], case[1] .. " path")
  end
  local format = style()
  local font = format.font
  format.font = URI("font", "Other")
  expect_eq(font:getURI(), "font://Other", "the read follows a later write")
  expect_error(function() font.path = "x" end, OVERLOAD)
  expect_error(function() format.font = "font://Third" end, OVERLOAD)
  local written = URI("font://Fourth")
  format.font = written
  written.path = "Changed"
  expect_eq(format.font:getURI(), "font://Fourth", "written font is a copy")
  format = nil
  collectgarbage("collect")
  expect_eq(font:getURI(), "font://Fourth", "the read keeps its style alive")
end

function tests.equality_is_identity_of_the_style_object()
  local a, b = style(), style()
  expect_eq(a == a, true, "same value")
  expect_eq(a == b, false, "equal contents are still two styles")
  expect_eq(a == v2f(1, 1), false, "another class")
end

return tests
