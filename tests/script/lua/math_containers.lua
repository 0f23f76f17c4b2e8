-- The container classes vectori, vectorf, vectorv2i, vectorv2f, vectorv3f
-- and vectorv4f: construction, size/at/push_back/clear, the values property
-- in both directions, texts, and the errors for bad indices and elements.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"

local function nan() local zero = 0; return zero / zero end

-- One entry per container class: how to make it, three distinct elements,
-- a value of the wrong kind, and how to compare an element.
local function kinds()
  local function same_number(a, b) return a == b end
  local function same_text(a, b) return tostring(a) == tostring(b) end
  return {
    {name = "vectori", make = vectori, elements = {1, -2, 3}, wrong = "1", same = same_number},
    {name = "vectorf", make = vectorf, elements = {1.5, -2, 1e10}, wrong = v2f(1, 1), same = same_number},
    {name = "vectorv2i", make = vectorv2i, elements = {v2i(1, 2), v2i(3, 4), v2i(-5, 6)}, wrong = v2f(1, 2), same = same_text},
    {name = "vectorv2f", make = vectorv2f, elements = {v2f(1, 2), v2f(0.5, 4), v2f(-5, 6)}, wrong = v3f(1, 2, 3), same = same_text},
    {name = "vectorv3f", make = vectorv3f, elements = {v3f(1, 2, 3), v3f(4), v3f(-1, 0, 1)}, wrong = v2f(1, 2), same = same_text},
    {name = "vectorv4f", make = vectorv4f, elements = {v4f(1), v4f(1, 2, 3), v4f(1, 2, 3, 4)}, wrong = 4, same = same_text},
  }
end

local function fill(kind)
  local c = kind.make()
  for _, e in ipairs(kind.elements) do c:push_back(e) end
  return c
end

function tests.every_container_pushes_reads_copies_and_clears()
  for _, kind in ipairs(kinds()) do
    local c = kind.make()
    expect_eq(c:size(), 0, kind.name .. " starts empty")
    c = fill(kind)
    expect_eq(c:size(), 3, kind.name .. " size")
    for i, e in ipairs(kind.elements) do
      assert(kind.same(c:at(i - 1), e), kind.name .. " at " .. (i - 1))
    end
    local copy = kind.make(c)
    c:clear()
    expect_eq(c:size(), 0, kind.name .. " clear")
    expect_eq(copy:size(), 3, kind.name .. " copy is independent")
  end
end

function tests.values_round_trip_through_lua_tables()
  for _, kind in ipairs(kinds()) do
    local c = kind.make()
    c.values = kind.elements
    expect_eq(c:size(), 3, kind.name .. " size after values")
    local t = c.values
    expect_eq(type(t), "table", kind.name .. " values type")
    expect_eq(#t, 3, kind.name .. " values length")
    for i, e in ipairs(kind.elements) do
      assert(kind.same(t[i], e), kind.name .. " values[" .. i .. "]")
    end
    c.values = {}
    expect_eq(c:size(), 0, kind.name .. " empty table clears")
  end
end

function tests.vectorf_filled_from_a_table_reads_back_with_keys_1_to_n()
  local c = vectorf()
  c.values = {1, 2, 3}
  expect_eq(c:size(), 3, "size")
  expect_eq(c:at(0), 1, "at(0)")
  local t = c.values
  expect_eq(t[1], 1, "key 1")
  expect_eq(t[3], 3, "key 3")
  expect_eq(t[0], nil, "no key 0")
  expect_eq(t[4], nil, "no key 4")
end

function tests.at_truncates_its_index_and_refuses_anything_outside_the_elements()
  for _, kind in ipairs(kinds()) do
    local c = fill(kind)
    assert(kind.same(c:at(1.9), kind.elements[2]), kind.name .. " at(1.9) is element 1")
    assert(kind.same(c:at(-0.5), kind.elements[1]), kind.name .. " at(-0.5) is element 0")
    local bad = {3, 3.5, -1, -1e20, 1e20, nan()}
    for _, index in ipairs(bad) do
      expect_error(function() return c:at(index) end, "out of range")
    end
    expect_error(function() return kind.make():at(0) end, "out of range")
  end
end

function tests.elements_cross_as_copies()
  local c = vectorv2f()
  local v = v2f(1, 2)
  c:push_back(v)
  v.x = 100
  expect_eq(c:at(0).x, 1, "push_back stored a copy")
  local got = c:at(0)
  got.x = 50
  expect_eq(c:at(0).x, 1, "at returned a copy")
  local t = c.values
  t[1].x = 70
  expect_eq(c:at(0).x, 1, "values holds copies")
end

function tests.values_write_stops_at_the_first_bad_value_and_keeps_the_earlier_ones()
  for _, kind in ipairs(kinds()) do
    local c = fill(kind)
    local t = {kind.elements[1], kind.elements[2], kind.wrong, kind.elements[3]}
    expect_error(function() c.values = t end, "key 3")
    expect_eq(c:size(), 2, kind.name .. " keeps the values converted before the bad one")
    assert(kind.same(c:at(1), kind.elements[2]), kind.name .. " kept element 1")
  end
end

function tests.values_write_refuses_a_non_table_and_leaves_the_container()
  for _, kind in ipairs(kinds()) do
    local c = fill(kind)
    for _, value in ipairs({1, "text", true, kind.elements[1]}) do
      expect_error(function() c.values = value end, "table expected")
    end
    expect_error(function() c.values = nil end, "table expected")
    expect_eq(c:size(), 3, kind.name .. " unchanged")
  end
end

function tests.vectori_elements_truncate_clamp_and_refuse_nan()
  local c = vectori()
  c.values = {1.9, -1.9, 1e10, -1e10}
  expect_eq(tostring(c), "vectori{ 1, -1, 2147483647, -2147483648 }", "converted values")
  c:push_back(2.9)
  expect_eq(c:at(4), 2, "push_back truncates")
  expect_error(function() c:push_back(nan()) end, "nan")
  expect_eq(c:size(), 5, "refused push_back adds nothing")
  expect_error(function() c.values = {1, nan()} end, "key 2")
  expect_eq(c:size(), 1, "values before NaN kept")
end

function tests.push_back_and_copy_refuse_other_kinds()
  local cases = {
    function() vectorf():push_back("1") end,
    function() vectori():push_back(nil) end,
    function() vectorv2f():push_back(v3f(1)) end,
    function() vectorv3f():push_back(v2f(1)) end,
    function() vectorv4f():push_back(1) end,
    function() return vectorv2f(vectorv3f()) end,
    function() return vectori(vectorf()) end,
    function() return vectorf({1, 2}) end,
  }
  for _, call in ipairs(cases) do
    expect_error(call, OVERLOAD)
  end
end

function tests.texts_list_elements_between_braces()
  local function with(make, values)
    local c = make()
    c.values = values
    return tostring(c)
  end
  local cases = {
    {tostring(vectorv2f()), "vectorv2f{  }"},
    {tostring(vectori()), "vectori{  }"},
    {tostring(vectorf()), "vectorf{  }"},
    {with(vectori, {1, -2, 3}), "vectori{ 1, -2, 3 }"},
    {with(vectorf, {1, 2.5, 1e10, 1 / 3, 0.0001, 1e-5}), "vectorf{ 1, 2.5, 1e+10, 0.333333, 0.0001, 1e-05 }"},
    {with(vectorv2i, {v2i(1, 2), v2i(3, 4)}), "vectorv2i{ v2i(1, 2), v2i(3, 4) }"},
    {with(vectorv2f, {v2f(0.5, 1)}), "vectorv2f{ v2f(0.5, 1) }"},
    {with(vectorv3f, {v3f(1, 2, 3), v3f(0)}), "vectorv3f{ v3f(1, 2, 3), v3f(0, 0, 0) }"},
    {with(vectorv4f, {v4f(1, 2, 3)}), "vectorv4f{ v4f(1, 2, 3, 1) }"},
  }
  for i, case in ipairs(cases) do
    expect_eq(case[1], case[2], "case " .. i)
  end
end

return tests
