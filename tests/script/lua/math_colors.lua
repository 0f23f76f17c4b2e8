-- The script view of coloru8, coloroffsetf and colorf: conversions between
-- them, channel fields, clamped and unclamped arithmetic, texts and the
-- checks on byte channels.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"

local function nan() local zero = 0; return zero / zero end
local function inf() local zero = 0; return 1 / zero end

function tests.constructors_and_texts_follow_the_colour_rules()
  local cases = {
    {function() return coloru8(255, 128, 0) end, "coloru(255, 128, 0, 255)"},
    {function() return coloru8(1, 2, 3, 4) end, "coloru(1, 2, 3, 4)"},
    {function() return coloru8(7) end, "coloru(7, 7, 7, 255)"},
    {function() return coloru8(256, -1, 300.7, 511) end, "coloru(0, 255, 44, 255)"},
    {function() return coloru8(12.9, -0.9, 255.99) end, "coloru(12, 0, 255, 255)"},
    {function() return coloru8(colorf(1, 0.5, 0, 1)) end, "coloru(255, 127, 0, 255)"},
    {function() return coloru8(colorf(1.5, -0.5, 0.999, 0)) end, "coloru(126, 129, 254, 0)"},
    {function() return colorf(1, 0.5, 0, 0.25) end, "colorf(1, 0.5, 0, 0.25)"},
    {function() return colorf(1, 0.5, 0) end, "colorf(1, 0.5, 0, 1)"},
    {function() return colorf(0.25) end, "colorf(0.25, 0.25, 0.25, 1)"},
    {function() return colorf(2, -1, 0) end, "colorf(2, -1, 0, 1)"},
    {function() return colorf(coloru8(255, 0, 51, 255)) end, "colorf(1, 0, 0.2, 1)"},
    {function() return colorf(coloroffsetf(2, -1, 0.5, 1)) end, "colorf(1, 0, 0.5, 1)"},
    {function() return coloroffsetf(1, -2, 0.5, 0) end, "coloroffsetf(1, -2, 0.5, 0)"},
    {function() return coloroffsetf(coloroffsetf(3, 2, 1, 0)) end, "coloroffsetf(3, 2, 1, 0)"},
  }
  for i, case in ipairs(cases) do
    expect_eq(tostring(case[1]()), case[2], "case " .. i)
  end
end

function tests.constructors_that_do_not_exist_raise_the_overload_error()
  local cases = {
    function() return colorf() end,
    function() return coloroffsetf() end,
    function() return coloroffsetf(1, 2, 3) end,
    function() return coloroffsetf(colorf(1)) end,
    function() return coloru8() end,
    function() return coloru8(coloroffsetf(1, 1, 1, 1)) end,
    function() return coloru8("255") end,
    function() return colorf(v3f(1, 1, 1)) end,
  }
  for _, make in ipairs(cases) do
    expect_error(make, OVERLOAD)
  end
end

function tests.byte_channels_keep_the_low_eight_bits_and_refuse_nan()
  local c = coloru8(0, 0, 0, 0)
  c.r = 300
  c.g = -1
  c.b = 127.9
  c.a = 1e20
  expect_eq(tostring(c), "coloru(44, 255, 127, 255)", "written channels")
  expect_eq(c.r, 44, "r reads as a number")
  expect_eq(tostring(coloru8(inf(), -inf(), 0)), "coloru(255, 0, 0, 255)",
            "infinities clamp to the int range first")
  local refused = {
    function() return coloru8(nan()) end,
    function() return coloru8(1, nan(), 3) end,
    function() return coloru8(1, 2, 3, nan()) end,
    function() c.g = nan() end,
  }
  for _, call in ipairs(refused) do
    expect_error(call, "nan")
  end
  expect_eq(tostring(c), "coloru(44, 255, 127, 255)", "a refused write changes nothing")
end

function tests.float_channels_read_and_write()
  local c = colorf(0, 0, 0)
  c.r, c.g, c.b, c.a = 0.5, 2, -1, 0.25
  expect_eq(tostring(c), "colorf(0.5, 2, -1, 0.25)", "colorf fields are not clamped")
  local o = coloroffsetf(0, 0, 0, 0)
  o.r, o.a = -3, 4
  expect_eq(tostring(o), "coloroffsetf(-3, 0, 0, 4)", "coloroffsetf fields")
end

function tests.colour_arithmetic_clamps_and_offset_arithmetic_does_not()
  local cases = {
    {function() return colorf(1, 1, 1) + coloroffsetf(0.5, -2, 0, 0) end, "colorf(1, 0, 1, 1)"},
    {function() return colorf(0.5, 0.5, 0.5, 1) + coloroffsetf(0.7, -0.7, 0, 0) end, "colorf(1, 0, 0.5, 1)"},
    {function() return colorf(0.5, 0.5, 0.5, 1) - coloroffsetf(0.25, 1, 0, 0.5) end, "colorf(0.25, 0, 0.5, 0.5)"},
    {function() return colorf(0.5, 0.5, 0.5, 1) * coloroffsetf(0.5, 4, -1, 1) end, "colorf(0.25, 1, 0, 1)"},
    {function() return colorf(0.5, 0.5, 0.5, 1) / coloroffsetf(2, 0.25, 1, 1) end, "colorf(0.25, 1, 0.5, 1)"},
    {function() return coloroffsetf(1, 1, 1, 1) + 2 end, "coloroffsetf(3, 3, 3, 3)"},
    {function() return coloroffsetf(1, 2, 3, 4) - 1 end, "coloroffsetf(0, 1, 2, 3)"},
    {function() return coloroffsetf(1, 2, 3, 4) * -2 end, "coloroffsetf(-2, -4, -6, -8)"},
    {function() return coloroffsetf(1, 2, 3, 4) / 4 end, "coloroffsetf(0.25, 0.5, 0.75, 1)"},
    {function() return coloroffsetf(1, 2, 3, 4) + coloroffsetf(1, 1, 1, 1) end, "coloroffsetf(2, 3, 4, 5)"},
    {function() return coloroffsetf(1, 2, 3, 4) - coloroffsetf(2, 2, 2, 2) end, "coloroffsetf(-1, 0, 1, 2)"},
    {function() return coloroffsetf(1, 2, 3, 4) * coloroffsetf(2, 2, 2, 2) end, "coloroffsetf(2, 4, 6, 8)"},
    {function() return coloroffsetf(1, 2, 3, 4) / coloroffsetf(2, 2, 2, 2) end, "coloroffsetf(0.5, 1, 1.5, 2)"},
  }
  for i, case in ipairs(cases) do
    expect_eq(tostring(case[1]()), case[2], "case " .. i)
  end
end

function tests.colour_operands_of_the_wrong_kind_raise_errors()
  local cases = {
    {function() return colorf(1) + colorf(1) end, OVERLOAD},
    {function() return colorf(1) + 1 end, OVERLOAD},
    {function() return 1 + coloroffsetf(1, 1, 1, 1) end, OVERLOAD},
    {function() return coloroffsetf(1, 1, 1, 1) + colorf(1) end, OVERLOAD},
    {function() return coloru8(1) + coloru8(1) end, nil},
  }
  for _, case in ipairs(cases) do
    expect_error(case[1], case[2])
  end
end

function tests.equality_compares_channels_except_for_offsets()
  assert(coloru8(1, 2, 3) == coloru8(1, 2, 3, 255), "equal coloru8")
  assert(coloru8(1, 2, 3) ~= coloru8(1, 2, 3, 254), "alpha compared")
  assert(coloru8(256) == coloru8(0), "channels compared after keeping 8 bits")
  assert(colorf(1, 0.5, 0) == colorf(1, 0.5, 0, 1), "equal colorf")
  assert(colorf(1, 0.5, 0) ~= colorf(1, 0.5, 0.1), "different colorf")
  -- coloroffsetf has no equality of its own: only the same object is equal.
  local o = coloroffsetf(1, 1, 1, 1)
  assert(o == o, "same offset object")
  assert(o ~= coloroffsetf(1, 1, 1, 1), "distinct offsets with equal channels")
end

return tests
