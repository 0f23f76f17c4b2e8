-- The script view of m4f: factories, in-place operations, products, the
-- column-wise text, bit-for-bit equality and the checked row/column index.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"
local pi = math.pi

local function nan() local zero = 0; return zero / zero end
local function negative(x) return -x end

-- Element e (0..15, row-major: row r, column c is 4r + c) read through getRow.
local function element(m, e)
  local row = m:getRow(math.floor(e / 4))
  return ({row.x, row.y, row.z, row.w})[e % 4 + 1]
end

-- Compares every element with the expected table {[index] = value};
-- unlisted elements must be 0.
local function expect_elements(m, expected, what, tolerance)
  for e = 0, 15 do
    expect_near(element(m, e), expected[e] or 0, tolerance or 1e-5, what .. " element " .. e)
  end
end

function tests.calling_the_class_raises_and_factories_make_matrices()
  expect_error(function() return m4f() end)
  assert(m4f.createIdentity() == m4f.createIdentity(), "two identities compare equal")
  assert(m4f.createIdentity() ~= m4f.createScale(2, 1, 1), "different matrices differ")
end

function tests.text_prints_each_column_as_a_group()
  expect_eq(tostring(m4f.createIdentity()),
            "m4f([1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1])", "identity")
  -- The translation sits in elements 3, 7 and 11: column 3, the last group.
  expect_eq(tostring(m4f.createTranslate(1.5, 2, 3)),
            "m4f([1, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [1.5, 2, 3, 1])", "translation")
  local m = m4f.createIdentity()
  m:setRow(0, v4f(1, 2, 3, 4))
  expect_eq(tostring(m), "m4f([1, 0, 0, 0], [2, 1, 0, 0], [3, 0, 1, 0], [4, 0, 0, 1])",
            "row 0 spread over the groups")
end

function tests.factories_fill_the_documented_elements()
  local s, c = math.sin(0.5), math.cos(0.5)
  local cases = {
    {m4f.createIdentity(), {[0] = 1, [5] = 1, [10] = 1, [15] = 1}, "identity"},
    {m4f.createTranslate(1, 2, 3), {[0] = 1, [5] = 1, [10] = 1, [15] = 1, [3] = 1, [7] = 2, [11] = 3}, "translate"},
    {m4f.createScale(2, 3, 4), {[0] = 2, [5] = 3, [10] = 4, [15] = 1}, "scale"},
    {m4f.createRotateX(0.5), {[0] = 1, [5] = c, [6] = -s, [9] = s, [10] = c, [15] = 1}, "rotateX"},
    {m4f.createRotateY(0.5), {[0] = c, [2] = s, [5] = 1, [8] = -s, [10] = c, [15] = 1}, "rotateY"},
    {m4f.createRotateZ(0.5), {[0] = c, [1] = -s, [4] = s, [5] = c, [10] = 1, [15] = 1}, "rotateZ"},
    {m4f.createSkewY(0.5, 0.25), {[0] = 1, [5] = 1, [10] = 1, [15] = 1, [4] = math.tan(0.5), [6] = math.tan(0.25)}, "skewY"},
    {m4f.createOrtho(-1, 1, -1, 1, 0, 10), {[0] = 1, [5] = 1, [10] = 0.2, [11] = -1, [15] = 1}, "ortho"},
    {m4f.createFrustum(-1, 1, -2, 2, 1, 3), {[0] = 1, [5] = 0.5, [10] = -2, [11] = -3, [14] = -1}, "frustum"},
    {m4f.createPerspective(pi / 2, 2, 1, 3), {[0] = 0.5, [5] = 1, [10] = -2, [11] = -3, [14] = -1}, "perspective"},
  }
  for _, case in ipairs(cases) do
    expect_elements(case[1], case[2], case[3])
  end
end

function tests.rows_and_columns_read_and_write_with_a_truncated_index()
  local m = m4f.createIdentity()
  m:setRow(1, v4f(1, 2, 3, 4))
  m:setCol(3, v4f(9, 8, 7, 6))
  expect_eq(tostring(m:getRow(1)), "v4f(1, 2, 3, 8)", "row 1")
  expect_eq(tostring(m:getCol(3)), "v4f(9, 8, 7, 6)", "column 3")
  expect_eq(tostring(m:getRow(1.9)), "v4f(1, 2, 3, 8)", "1.9 reads row 1")
  expect_eq(tostring(m:getCol(-0.5)), "v4f(1, 1, 0, 0)", "-0.5 truncates to column 0")
end

function tests.row_and_column_indices_outside_0_to_3_raise_and_change_nothing()
  local m = m4f.createIdentity()
  local before = tostring(m)
  local cases = {
    function() return m:getRow(4) end,
    function() return m:getRow(-1) end,
    function() return m:getCol(4) end,
    function() return m:getCol(-1) end,
    function() return m:getRow(nan()) end,
    function() return m:getRow(1e20) end,
    function() m:setRow(4, v4f(7)) end,
    function() m:setRow(-1, v4f(7)) end,
    function() m:setCol(4, v4f(7)) end,
    function() m:setCol(-1.5, v4f(7)) end,
    function() m:setCol(nan(), v4f(7)) end,
  }
  for i, call in ipairs(cases) do
    expect_error(call, "out of range")
  end
  expect_eq(tostring(m), before, "failed writes left the matrix alone")
end

function tests.products_transform_points_and_compose_right_to_left()
  local moved = m4f.createTranslate(1, 2, 3) * v3f(0, 0, 0)
  expect_eq(tostring(moved), "v3f(1, 2, 3)", "translate a point")
  local turned = m4f.createRotateZ(pi / 2) * v2f(1, 0)
  expect_near(turned.x, 0, 1e-6, "rotated x")
  expect_near(turned.y, 1, 1e-6, "rotated y")
  expect_eq(tostring(m4f.createTranslate(5, 6, 7) * v2f(1, 1)), "v2f(6, 7)", "v2f is the point (x, y, 0, 1)")
  expect_eq(tostring(m4f.createTranslate(1, 2, 3) * v4f(1, 1, 1, 0)), "v4f(1, 1, 1, 0)",
            "v4f with w 0 is a direction")
  local composed = m4f.createTranslate(1, 0, 0) * m4f.createScale(2, 2, 2)
  expect_eq(tostring(composed * v3f(1, 0, 0)), "v3f(3, 0, 0)", "the right factor acts first")
  expect_error(function() return m4f.createIdentity() * 2 end, OVERLOAD)
  expect_error(function() return m4f.createIdentity() * v2i(1, 1) end, OVERLOAD)
end

function tests.in_place_operations_multiply_on_the_right()
  local m = m4f.createIdentity()
  expect_eq(m:translate(v3f(1, 0, 0)), nil, "translate returns nothing")
  m:scale(v3f(2, 2, 2))
  expect_eq(tostring(m * v3f(1, 0, 0)), "v3f(3, 0, 0)", "scale acts before the translation")
  expect_eq(tostring(m:getTranslation()), "v3f(1, 0, 0)", "getTranslation")
  expect_eq(tostring(m:getScale()), "v3f(2, 2, 2)", "getScale")

  local r = m4f.createIdentity()
  r:rotateX(0.5)
  r:rotateY(0.25)
  r:rotateZ(1)
  assert(r == m4f.createRotateX(0.5) * m4f.createRotateY(0.25) * m4f.createRotateZ(1),
         "rotateX/Y/Z equal the products of the factories")

  local z = m4f.createTranslate(1, 2, 3)
  z:zero()
  expect_eq(tostring(z), "m4f([0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 0, 0, 0])", "zero")
  z:identity()
  assert(z == m4f.createIdentity(), "identity")
end

function tests.transpose_and_gl_matrix_swap_rows_and_columns()
  local m = m4f.createTranslate(1, 2, 3)
  local gl = m:getGLMatrix()
  expect_eq(tostring(gl:getRow(3)), "v4f(1, 2, 3, 1)", "GL copy holds the translation in row 3")
  assert(m == m4f.createTranslate(1, 2, 3), "getGLMatrix leaves the receiver")
  m:transpose()
  assert(m == gl, "transpose equals the GL copy")
end

function tests.inverses_all_run_the_general_inverse()
  local m = m4f.createTranslate(1, 2, 3) * m4f.createScale(2, 4, 8) * m4f.createRotateZ(0.3)
  local copy = m4f.createTranslate(1, 2, 3) * m4f.createScale(2, 4, 8) * m4f.createRotateZ(0.3)
  local identity = {[0] = 1, [5] = 1, [10] = 1, [15] = 1}
  for _, name in ipairs({"invertedGeneral", "inverted", "invertedOrthogonal"}) do
    local inverse = m[name](m)
    assert(m == copy, name .. " leaves the receiver")
    expect_elements(m * inverse, identity, name, 1e-5)
  end
  for _, name in ipairs({"inverseGeneral", "inverse", "inverseOrthogonal"}) do
    local target = m4f.createTranslate(1, 2, 3) * m4f.createScale(2, 4, 8) * m4f.createRotateZ(0.3)
    expect_eq(target[name](target), nil, name .. " returns nothing")
    expect_elements(copy * target, identity, name, 1e-5)
  end
end

function tests.singular_inverse_fills_non_finite_values_without_a_lua_error()
  local m = m4f.createScale(0, 1, 1)
  m:inverse()
  local e0 = element(m, 0)
  assert(e0 ~= e0 or e0 == math.huge or e0 == -math.huge, "element 0 is not finite: " .. tostring(e0))
end

function tests.equality_is_bit_for_bit()
  assert(m4f.createTranslate(0, 0, 0) == m4f.createIdentity(), "translate by zero is the identity")
  assert(m4f.createTranslate(negative(0), 0, 0) ~= m4f.createIdentity(), "-0 differs from 0")
  assert(m4f.createScale(nan(), 1, 1) == m4f.createScale(nan(), 1, 1),
         "the same NaN bits compare equal")
end

function tests.factories_and_methods_refuse_wrong_arguments()
  local cases = {
    function() return m4f.createTranslate(1, 2) end,
    function() return m4f.createOrtho(1, 2, 3, 4, 5) end,
    function() return m4f.createRotateX("1") end,
    function() m4f.createIdentity():translate(v2f(1, 2)) end,
    function() m4f.createIdentity():setRow(0, v3f(1, 2, 3)) end,
    function() return m4f.createIdentity():getRow() end,
  }
  for _, call in ipairs(cases) do
    expect_error(call, OVERLOAD)
  end
end

return tests
