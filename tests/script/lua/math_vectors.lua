-- The script view of v2i, v2f, v3f, v4f and the global vector and scalar
-- functions: constructors, fields, methods, operators, texts, overload
-- errors and the checks on integer arguments.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"
local pi = math.pi

-- Runtime values the compiler cannot fold into constants.
local function nan() local zero = 0; return zero / zero end
local function inf() local zero = 0; return 1 / zero end

local function expect_text(value, expected, what)
  expect_eq(tostring(value), expected, what)
end

local function expect_v2(v, x, y, what, tolerance)
  expect_near(v.x, x, tolerance or 1e-5, (what or "") .. ".x")
  expect_near(v.y, y, tolerance or 1e-5, (what or "") .. ".y")
end

local function expect_v3(v, x, y, z, what, tolerance)
  expect_v2(v, x, y, what, tolerance)
  expect_near(v.z, z, tolerance or 1e-5, (what or "") .. ".z")
end

function tests.constructors_and_texts_follow_the_value_rules()
  local cases = {
    {function() return v2i() end, "v2i(0, 0)"},
    {function() return v2i(5) end, "v2i(5, 5)"},
    {function() return v2i(3.9, -3.9) end, "v2i(3, -3)"},
    {function() return v2i(v2i(1, 2)) end, "v2i(1, 2)"},
    {function() return v2f() end, "v2f(0, 0)"},
    {function() return v2f(7) end, "v2f(7, 7)"},
    {function() return v2f(1.5, -2) end, "v2f(1.5, -2)"},
    {function() return v2f(0.1, 1e10) end, "v2f(0.1, 1e+10)"},
    {function() return v2f(v2i(1, 2)) end, "v2f(1, 2)"},
    {function() return v2f(v2f(3, 4)) end, "v2f(3, 4)"},
    {function() return v2f(v3f(1, 2, 3)) end, "v2f(1, 2)"},
    {function() return v3f() end, "v3f(0, 0, 0)"},
    {function() return v3f(2) end, "v3f(2, 2, 2)"},
    {function() return v3f(1, 2) end, "v3f(1, 2, 0)"},
    {function() return v3f(1, 2, 3) end, "v3f(1, 2, 3)"},
    {function() return v3f(v2f(1, 2)) end, "v3f(1, 2, 0)"},
    {function() return v3f(v3f(4, 5, 6)) end, "v3f(4, 5, 6)"},
    {function() return v4f(2) end, "v4f(2, 2, 2, 1)"},
    {function() return v4f(1, 2, 3) end, "v4f(1, 2, 3, 1)"},
    {function() return v4f(1, 2, 3, 4) end, "v4f(1, 2, 3, 4)"},
  }
  for i, case in ipairs(cases) do
    expect_text(case[1](), case[2], "case " .. i)
  end
end

function tests.arguments_that_fit_no_constructor_raise_the_overload_error()
  local cases = {
    function() return v4f() end,                 -- v4f has no empty constructor
    function() return v2i(v2f(1, 2)) end,        -- no v2i from v2f
    function() return v2i("1", "2") end,         -- strings are not numbers here
    function() return v2f(v4f(1)) end,
    function() return v3f(v2i(1, 2)) end,        -- v2i and v2f are unrelated
    function() return v3f(1, 2, 3, 4) end,
    function() return v2f(nil) end,
  }
  for i, make in ipairs(cases) do
    expect_error(make, OVERLOAD)
  end
end

function tests.fields_read_and_write_and_v2i_fields_truncate()
  local a = v2i(1, 2)
  a.x = 7.9
  a.y = -7.9
  expect_text(a, "v2i(7, -7)", "v2i fields")
  local b = v2f(1, 2)
  b.x = 0.5
  expect_text(b, "v2f(0.5, 2)", "v2f field")
  local c = v3f(1, 2, 3)
  c.z = -1
  expect_text(c, "v3f(1, 2, -1)", "v3f field")
  local d = v4f(1, 2, 3)
  d.w = 9
  expect_text(d, "v4f(1, 2, 3, 9)", "v4f field")
  expect_eq(d.w, 9, "v4f w read")
end

function tests.values_are_copied_so_only_the_receiver_of_an_in_place_method_changes()
  local a = v2f(3, 4)
  local b = v2f(a)
  b.x = 100
  expect_eq(a.x, 3, "copy constructor shares nothing")
  local n = a:normalized()
  expect_text(a, "v2f(3, 4)", "normalized leaves the receiver")
  expect_v2(n, 0.6, 0.8, "normalized")
  expect_eq(a:normalize(), nil, "normalize returns nothing")
  expect_v2(a, 0.6, 0.8, "normalize in place")
  local sum = b + a
  sum.x = -1
  expect_eq(b.x, 100, "operator result is a new object")
end

function tests.vector_methods_compute_lengths_directions_and_angles()
  expect_eq(v2i(3, 4):length(), 5, "v2i length")
  expect_eq(v2i(3, 4):lengthSqrd(), 25, "v2i lengthSqrd")
  expect_text(v2i(3, 4):normalized(), "v2i(0, 0)", "v2i of length 5 normalises to zero")
  expect_text(v2i(1, 0):normalized(), "v2i(1, 0)", "unit v2i normalises to itself")
  expect_text(v2i(0, 0):normalized(), "v2i(0, 0)", "zero v2i normalises without trapping")
  local t = v2i(0, 1)
  t:toLength(5)
  expect_text(t, "v2i(0, 5)", "v2i toLength")
  expect_text(v2i(10, 0):rotated(0), "v2i(10, 0)", "v2i rotated by 0")
  expect_eq(v2i(0, -1):getEuler(), -1, "v2i getEuler truncates")

  expect_near(v2f(3, 4):length(), 5, 1e-6, "v2f length")
  expect_near(v2f(0, -1):getEuler(), -pi / 2, 1e-6, "getEuler below the axis")
  expect_near(v2f(-1, 0):getEuler(), pi, 1e-6, "getEuler on the negative axis")
  expect_v2(v2f(1, 0):rotated(pi / 2), 0, 1, "v2f rotated counter-clockwise")
  local f = v2f(3, 4)
  f:toLength(10)
  expect_v2(f, 6, 8, "v2f toLength")

  expect_near(v3f(2, 3, 6):length(), 7, 1e-6, "v3f length")
  expect_eq(v3f(2, 3, 6):lengthSqrd(), 49, "v3f lengthSqrd")
  local g = v3f(0, 0, 3)
  g:toLength(2)
  expect_v3(g, 0, 0, 2, "v3f toLength")
  expect_v3(v3f(0, 3, 4):normalized(), 0, 0.6, 0.8, "v3f normalized")

  expect_eq(v4f(3, 4, 0, 9):length(), 5, "v4f length ignores w")
  expect_eq(v4f(3, 4, 0, 9):lengthSqrd(), 25, "v4f lengthSqrd ignores w")
  local h = v4f(0, 3, 4, 9)
  h:normalize()
  expect_near(h.z, 0.8, 1e-6, "v4f normalize")
  expect_eq(h.w, 9, "v4f normalize keeps w")
  expect_eq(v4f(0, 0, 5, 7):normalized().w, 7, "v4f normalized keeps w")
end

function tests.zero_float_vectors_give_nan_without_a_lua_error()
  local n = v2f(0, 0):normalized()
  assert(n.x ~= n.x, "v2f zero normalised is NaN")
  local m = v3f(0, 0, 0):normalized()
  assert(m.z ~= m.z, "v3f zero normalised is NaN")
end

function tests.static_functions_are_fields_of_the_class_table()
  expect_eq(v2i.dot(v2i(1, 2), v2i(3, 4)), 11, "v2i.dot")
  expect_eq(v2i.angle(v2i(1, 0), v2i(0, 1)), 1, "v2i.angle truncates pi/2")
  expect_eq(v2f.dot(v2f(1, 2), v2f(3, 4)), 11, "v2f.dot")
  expect_near(v2f.angle(v2f(1, 0), v2f(0, 5)), pi / 2, 1e-6, "v2f.angle")
  expect_eq(v3f.dot(v3f(1, 2, 3), v3f(4, 5, 6)), 32, "v3f.dot")
  expect_text(v3f.cross(v3f(1, 0, 0), v3f(0, 1, 0)), "v3f(0, 0, 1)", "v3f.cross")
  expect_v3(v3f.rotate(v3f(1, 0, 0), v3f(0, 0, 1), pi / 2), 0, 1, 0, "v3f.rotate")
  expect_eq(v4f.dot(v4f(1, 2, 3, 4), v4f(1, 1, 1, 2)), 14, "v4f.dot uses all four")
  expect_error(function() return v3f.cross(v2f(1, 0), v2f(0, 1)) end, OVERLOAD)
  expect_error(function() return v2f.dot(v3f(1), v3f(1)) end, OVERLOAD)
end

function tests.operators_combine_vectors_as_the_engine_does()
  local cases = {
    {function() return -v2i(1, -2) end, "v2i(-1, 2)"},
    {function() return v2i(1, 2) + v2i(10, 20) end, "v2i(11, 22)"},
    {function() return v2i(1, 2) - v2i(10, 20) end, "v2i(-9, -18)"},
    {function() return v2i(2, 3) * v2i(4, 5) end, "v2i(8, 15)"},
    {function() return v2i(7, -7) / v2i(2, 2) end, "v2i(3, -3)"},
    {function() return v2i(2, 3) * 2.9 end, "v2i(4, 6)"},
    {function() return v2i(7, -7) / 2 end, "v2i(3, -3)"},
    {function() return -v2f(1, -2) end, "v2f(-1, 2)"},
    {function() return v2f(1, 2) + v2f(0.5, 0.5) end, "v2f(1.5, 2.5)"},
    {function() return v2f(1, 2) / v2f(2, 4) end, "v2f(0.5, 0.5)"},
    {function() return v2f(1, 2) + v3f(1, 1, 7) end, "v2f(2, 3)"},
    {function() return v2f(1, 2) * v3f(2, 3, 7) end, "v2f(2, 6)"},
    {function() return v2f(1, 2) * 2 end, "v2f(2, 4)"},
    {function() return v2f(1, 2) / 4 end, "v2f(0.25, 0.5)"},
    {function() return -v3f(1, 2, 3) end, "v3f(-1, -2, -3)"},
    {function() return v3f(1, 2, 3) - v3f(1, 1, 1) end, "v3f(0, 1, 2)"},
    {function() return v3f(1, 2, 3) * v2f(2, 2) end, "v3f(2, 4, 0)"},
    {function() return v3f(1, 2, 3) + v2f(1, 1) end, "v3f(2, 3, 3)"},
    {function() return v3f(1, 2, 3) - v2f(1, 1) end, "v3f(0, 1, 3)"},
    {function() return v3f(2, 4, 6) / 2 end, "v3f(1, 2, 3)"},
    {function() return v3f(2, 4, 0) / v2f(2, 2) end, "v3f(1, 2, nan)"},
    {function() return v3f(2, 4, 6) / v2f(2, 2) end, "v3f(1, 2, inf)"},
    {function() return -v4f(1, 2, 3, 4) end, "v4f(-1, -2, -3, 4)"},
    {function() return v4f(1, 2, 3, 7) + v4f(1, 1, 1, 5) end, "v4f(2, 3, 4, 7)"},
    {function() return v4f(1, 2, 3, 7) - v4f(1, 1, 1, 5) end, "v4f(0, 1, 2, 7)"},
    {function() return v4f(1, 2, 3, 4) * v4f(2, 2, 2, 2) end, "v4f(2, 4, 6, 8)"},
    {function() return v4f(1, 2, 3, 4) * 2 end, "v4f(2, 4, 6, 4)"},
  }
  for i, case in ipairs(cases) do
    local text = tostring(case[1]())
    -- printf spells NaN with a sign on some values ("-nan").
    expect_eq(string.gsub(text, "%-nan", "nan"), case[2], "case " .. i)
  end
end

function tests.operands_of_the_wrong_kind_raise_errors()
  local cases = {
    {function() return 2 * v2f(1, 1) end, OVERLOAD},     -- class object must be on the left
    {function() return 2 + v3f(1) end, OVERLOAD},
    {function() return v2i(1, 1) + v2f(1, 1) end, OVERLOAD},
    {function() return v2f(1, 1) + v2i(1, 1) end, OVERLOAD},
    {function() return v4f(1) + v3f(1) end, OVERLOAD},
    {function() return v2f(1, 1) + "1" end, OVERLOAD},
    {function() return v4f(1) / 2 end, nil},              -- v4f has no division
    {function() return v4f(1) / v4f(1) end, nil},
  }
  for _, case in ipairs(cases) do
    expect_error(case[1], case[2])
  end
end

function tests.equality_compares_components_numerically()
  local function negative_zero() local zero = 0; return -zero end
  assert(v2i(1, 2) == v2i(1, 2), "equal v2i")
  assert(v2i(1, 2) ~= v2i(2, 1), "different v2i")
  assert(v2f(0, 1) == v2f(negative_zero(), 1), "0 equals -0")
  assert(v2f(nan(), 1) ~= v2f(nan(), 1), "NaN equals nothing")
  assert(v3f(1, 2, 3) == v3f(1, 2, 3), "equal v3f")
  assert(v3f(1, 2, 3) ~= v3f(1, 2, 4), "different v3f")
  assert(v4f(1, 2, 3) == v4f(1, 2, 3, 1), "w defaults to 1")
  assert(v4f(1, 2, 3, 4) ~= v4f(1, 2, 3, 5), "w compared")
end

function tests.v2i_division_by_zero_raises_instead_of_trapping()
  local cases = {
    function() return v2i(1, 1) / v2i(0, 0) end,
    function() return v2i(1, 1) / v2i(0, 1) end,
    function() return v2i(1, 1) / v2i(1, 0) end,
    function() return v2i(0, 0) / v2i(0, 0) end,
    function() return v2i(1, 1) / 0 end,
    function() return v2i(1, 1) / 0.5 end,          -- truncates to 0
    function() return v2i(1, 1) / v2i(0.9, 3) end,
  }
  for i, divide in ipairs(cases) do
    expect_error(divide, "division by zero")
  end
  expect_text(v2i(-2147483648, 5) / -1, "v2i(-2147483648, -5)", "INT_MIN / -1 wraps")
  expect_text(v2i(-2147483648, 4) / v2i(-1, 2), "v2i(-2147483648, 2)", "INT_MIN / -1 per component")
end

function tests.v2i_integer_arguments_clamp_to_the_int_range_and_refuse_nan()
  local clamped = {
    {function() return v2i(inf(), -inf()) end, "v2i(2147483647, -2147483648)"},
    {function() return v2i(1e10, -1e10) end, "v2i(2147483647, -2147483648)"},
    {function() return v2i(2147483520, -2147483648) end, "v2i(2147483520, -2147483648)"},
    {function() return v2i(2147483648) end, "v2i(2147483647, 2147483647)"},
    {function() return v2i(1, 1) * 1e20 end, "v2i(2147483647, 2147483647)"},
    {function() local v = v2i(); v.x = -1e20; return v end, "v2i(-2147483648, 0)"},
  }
  for i, case in ipairs(clamped) do
    expect_text(case[1](), case[2], "clamped case " .. i)
  end
  local refused = {
    function() return v2i(nan()) end,
    function() return v2i(1, nan()) end,
    function() local v = v2i(); v.y = nan() end,
    function() v2i(1, 0):toLength(nan()) end,
    function() return v2i(1, 0):rotated(nan()) end,
    function() return v2i(1, 1) * nan() end,
    function() return v2i(1, 1) / nan() end,
  }
  for i, call in ipairs(refused) do
    expect_error(call, "nan")
  end
end

function tests.project_and_reflect_keep_the_argument_type()
  expect_text(project(v2f(2, 3), v2f(10, 0)), "v2f(2, 0)", "project v2f")
  expect_text(project(v2i(2, 3), v2i(1, 0)), "v2i(2, 0)", "project v2i")
  expect_text(project(v2i(2, 3), v2i(10, 0)), "v2i(0, 0)", "project v2i on a long direction")
  expect_text(project(v3f(1, 2, 3), v3f(0, 0, 5)), "v3f(0, 0, 3)", "project v3f")
  expect_text(reflect(v2f(1, 1), v2f(1, 0)), "v2f(1, -1)", "reflect v2f")
  expect_text(reflect(v2i(1, 1), v2i(1, 0)), "v2i(1, -1)", "reflect v2i")
  expect_text(reflect(v3f(1, 1, 0), v3f(1, 0, 0)), "v3f(1, -1, 0)", "reflect v3f")
  expect_error(function() return project(v2f(1, 1), v3f(1, 1, 1)) end, OVERLOAD)
  expect_error(function() return reflect(v4f(1), v4f(1)) end, OVERLOAD)
end

function tests.scalar_functions_compute_in_float_and_clampi_in_int()
  local cases = {
    {clampf(5, 10, 0), 10, "clampf: min wins when min > max"},
    {clampf(-1, 0, 1), 0, "clampf below"},
    {clampf(0.5, 0, 1), 0.5, "clampf inside"},
    {lerpf(0.25, 0, 8), 2, "lerpf"},
    {smoothf(0.5, 0, 1), 0.5, "smoothf"},
    {smoothf(0.25, 0, 32), 5, "smoothf quarter"},
    {reprojectf(5, 0, 10, 100, 200), 150, "reprojectf"},
    {reprojectf(20, 0, 10, 100, 200), 300, "reprojectf does not clamp"},
    {clampi(7.9, 0, 5), 5, "clampi above"},
    {clampi(-3.9, -3, 5), -3, "clampi truncates then clamps"},
    {clampi(2.9, 0, 5), 2, "clampi truncates"},
    {clampi(1e20, 0, 1e20), 2147483647, "clampi clamps huge numbers to int"},
  }
  for _, case in ipairs(cases) do
    expect_near(case[1], case[2], 1e-5, case[3])
  end
  expect_error(function() return clampi(nan(), 0, 1) end, "nan")
  expect_error(function() return clampi(1, nan(), 1) end, "nan")
  expect_error(function() return clampf("1", 0, 1) end, OVERLOAD)
  expect_error(function() return lerpf(0.5, 1) end, OVERLOAD)
end

return tests
