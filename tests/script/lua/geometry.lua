-- The box value classes Box, AABB and OBB2D as scripts see them.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"

-- Reads each field of `expected` from `object` and compares it within 1e-5.
local function expect_fields(object, expected, what)
  for name, value in pairs(expected) do
    expect_near(object[name], value, 1e-5, what .. "." .. name)
  end
end

function tests.box_constructors_take_size_then_center()
  local cases = {
    { "()", function() return Box() end, { left = 0, right = 0, top = 0, bottom = 0, width = 0, height = 0 } },
    { "(v2f, v2f)", function() return Box(v2f(4, 2), v2f(1, 1)) end,
      { left = -1, right = 3, top = 2, bottom = 0, width = 4, height = 2 } },
    { "(v2f, v3f) ignores z", function() return Box(v2f(4, 2), v3f(1, 1, 9)) end,
      { left = -1, right = 3, top = 2, bottom = 0, width = 4, height = 2 } },
    { "negative width swaps the edges", function() return Box(v2f(-2, 2), v2f(0, 0)) end,
      { left = 1, right = -1, top = 1, bottom = -1, width = 2, height = 2 } },
  }
  for _, case in ipairs(cases) do
    expect_fields(case[2](), case[3], "Box" .. case[1])
  end
end

function tests.box_text_and_table_give_edges_with_six_decimals()
  local box = Box(v2f(4, 2), v2f(1, 1))
  expect_eq(tostring(box),
            "Box{ l=-1.000000, b=0.000000, r=3.000000, t=2.000000, w=4.000000, h=2.000000 }", "text")
  local t = box:toLua()
  expect_eq(type(t), "table", "toLua")
  local expected = { x = -1, y = 0, x2 = 3, y2 = 2, center_x = 1, center_y = 1, w = 4, h = 2 }
  local count = 0
  for key, value in pairs(t) do
    count = count + 1
    expect_eq(value, expected[key], "toLua." .. tostring(key))
  end
  expect_eq(count, 8, "toLua field count")
  expect_eq(box:toLua() ~= t, true, "every toLua call builds a new table")
end

function tests.box_hit_test_includes_edges_and_refuses_nan()
  local box = Box(v2f(2, 2), v2f(0, 0))
  local nan = 0 / 0
  local cases = {
    { v2f(1, 1), true, "corner" },
    { v2f(0, -1), true, "bottom edge" },
    { v2f(1.001, 0), false, "just right of the box" },
    { v2f(0, 0), true, "centre" },
    { v2f(nan, 0), false, "NaN x" },
    { v2f(0, nan), false, "NaN y" },
  }
  for _, case in ipairs(cases) do
    expect_eq(box:hitTest(case[1]), case[2], case[3])
  end
  local flipped = Box(v2f(-2, 2), v2f(0, 0))
  for _, p in ipairs({ v2f(0, 0), v2f(1, 0), v2f(-1, 0) }) do
    expect_eq(flipped:hitTest(p), false, "negative width hits nothing: " .. tostring(p))
  end
end

function tests.box_collides_only_with_positive_overlap()
  local a = Box(v2f(2, 2), v2f(0, 0))
  local cases = {
    { Box(v2f(2, 2), v2f(2, 0)), false, "touching along an edge" },
    { Box(v2f(2, 2), v2f(2, 2)), false, "touching at a corner" },
    { Box(v2f(2, 2), v2f(1.5, 0)), true, "overlapping in x" },
    { Box(v2f(2, 2), v2f(1.5, 2.5)), false, "overlapping in x only" },
    { Box(v2f(0.5, 0.5), v2f(0, 0)), true, "inside" },
    { Box(v2f(-2, 2), v2f(0, 0)), false, "negative width" },
  }
  for _, case in ipairs(cases) do
    expect_eq(a:collides(case[1]), case[2], case[3])
    expect_eq(case[1]:collides(a), case[2], case[3] .. " (reversed)")
  end
end

function tests.box_vectors_read_are_tied_to_the_box()
  local box = Box(v2f(2, 2), v2f(0, 0))
  local size = box.size
  size.x = 8
  expect_eq(box.width, 8, "width after size.x = 8")
  expect_eq(box.size.x, 8, "size read again")
  local center = box.center
  center.y = 5
  expect_eq(box.bottom, 4, "bottom after center.y = 5")
  expect_eq(box:toLua().center_y, 5, "toLua after moving the centre")
end

function tests.box_vector_keeps_its_box_alive_after_the_box_is_dropped()
  local boxes = setmetatable({}, { __mode = "v" })
  local size
  do
    local box = Box(v2f(2, 3), v2f(0, 0))
    boxes[1] = box
    size = box.size
  end
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(boxes[1] ~= nil, true, "box kept by its size vector")
  size.x = 6
  expect_eq(size.x, 6, "size.x written after the collection")
  expect_eq(size.y, 3, "size.y read after the collection")
  expect_eq(boxes[1].width, 6, "the box sees the write")
  size = nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(boxes[1], nil, "box collected once its vector is gone")
end

function tests.box_vector_writes_copy_the_given_vector()
  local box = Box()
  local v = v2f(3, 4)
  box.size = v
  box.center = v2f(1, 1)
  v.x = 10
  expect_eq(box.width, 3, "width after changing the source vector")
  expect_eq(box.height, 4, "height")
  expect_eq(box.left, -0.5, "left")
end

function tests.box_edges_are_read_only()
  local box = Box(v2f(2, 2), v2f(0, 0))
  for _, name in ipairs({ "left", "right", "top", "bottom", "width", "height" }) do
    expect_error(function() box[name] = 1 end)
    expect_eq(box.width, 2, "width after writing " .. name)
  end
end

function tests.aabb_reads_stored_corners_and_size()
  local cases = {
    { "()", AABB(), { left = 0, right = 0, top = 0, bottom = 0, width = 0, height = 0 } },
    { "(4,2) at (1,1)", AABB(v2f(4, 2), v2f(1, 1)),
      { left = -1, right = 3, top = 2, bottom = 0, width = 4, height = 2 } },
    { "negative width", AABB(v2f(-2, 2), v2f(0, 0)),
      { left = 1, right = -1, top = 1, bottom = -1, width = -2, height = 2 } },
  }
  for _, case in ipairs(cases) do
    expect_fields(case[2], case[3], "AABB" .. case[1])
  end
  local box = AABB(v2f(4, 2), v2f(1, 1))
  for name, expected in pairs({ size = { 4, 2 }, center = { 1, 1 }, bl = { -1, 0 }, tr = { 3, 2 } }) do
    expect_eq(box[name].x, expected[1], name .. ".x")
    expect_eq(box[name].y, expected[2], name .. ".y")
  end
end

function tests.aabb_vectors_are_copies_and_read_only()
  local box = AABB(v2f(4, 2), v2f(1, 1))
  for _, name in ipairs({ "size", "center", "bl", "tr" }) do
    local v = box[name]
    v.x = 100
    expect_eq(box[name].x ~= 100, true, name .. " changed through a copy")
    expect_error(function() box[name] = v2f(0, 0) end)
  end
  expect_eq(box.width, 4, "width unchanged")
  expect_eq(box.left, -1, "left unchanged")
end

function tests.aabb_text_and_table()
  local box = AABB(v2f(4, 2), v2f(1, 1))
  expect_eq(tostring(box),
            "Box{ l=-1.000000, b=0.000000, r=3.000000, t=2.000000, w=4.000000, h=2.000000 }", "text")
  -- The text uses the box's computed width, the property the stored size.
  local flipped = AABB(v2f(-2, 2), v2f(0, 0))
  expect_eq(tostring(flipped),
            "Box{ l=1.000000, b=-1.000000, r=-1.000000, t=1.000000, w=2.000000, h=2.000000 }",
            "negative width text")
  local t = flipped:toLua()
  local expected = { x = 1, y = -1, x2 = -1, y2 = 1, center_x = 0, center_y = 0, w = -2, h = 2 }
  for key, value in pairs(expected) do
    expect_eq(t[key], value, "toLua." .. key)
  end
end

function tests.aabb_hit_test_and_collisions()
  local box = AABB(v2f(2, 2), v2f(0, 0))
  expect_eq(box:hitTest(v2f(1, 1)), true, "corner is inside")
  expect_eq(box:hitTest(v2f(1.01, 0)), false, "outside")
  local cases = {
    { Box(v2f(2, 2), v2f(2, 0)), false, "Box touching" },
    { Box(v2f(2, 2), v2f(1.5, 0)), true, "Box overlapping" },
    { AABB(v2f(2, 2), v2f(2, 0)), false, "AABB touching" },
    { AABB(v2f(2, 2), v2f(1.5, 0)), true, "AABB overlapping" },
    { AABB(v2f(2, 2), v2f(0, 3)), false, "AABB apart" },
  }
  for _, case in ipairs(cases) do
    expect_eq(box:collides(case[1]), case[2], case[3])
  end
end

function tests.aabb_is_not_a_box_to_scripts()
  local box = Box(v2f(2, 2), v2f(0, 0))
  local aabb = AABB(v2f(2, 2), v2f(0, 0))
  local cases = {
    { "Box:collides(AABB)", function() return box:collides(aabb) end },
    { "Box.hitTest on an AABB", function() return box.hitTest(aabb, v2f(0, 0)) end },
    { "Box.toLua on an AABB", function() return box.toLua(aabb) end },
    { "Box:hitTest(v3f)", function() return box:hitTest(v3f(0, 0, 0)) end },
    { "AABB:collides(OBB2D)", function() return aabb:collides(OBB2D(v2f(1, 1), v2f(0, 0), 0)) end },
    { "AABB(v2f, v3f)", function() return AABB(v2f(1, 1), v3f(0, 0, 0)) end },
    { "Box(v2f)", function() return Box(v2f(1, 1)) end },
    { "Box(number, number)", function() return Box(1, 2) end },
  }
  for _, case in ipairs(cases) do
    local ok, message = pcall(case[2])
    expect_eq(ok, false, case[1] .. " succeeded")
    expect_eq(string.find(tostring(message), OVERLOAD, 1, true) ~= nil, true,
              case[1] .. " raised '" .. tostring(message) .. "'")
  end
end

function tests.obb_hit_test_excludes_edges()
  local box = OBB2D(v2f(2, 2), v2f(0, 0), 0)
  local cases = {
    { v2f(1, 0), false, "on the right edge" },
    { v2f(0.999, 0), true, "just inside" },
    { v2f(0, 1), false, "on the top edge" },
    { v2f(0, 0), true, "centre" },
  }
  for _, case in ipairs(cases) do
    expect_eq(box:hitTest(case[1]), case[2], case[3])
  end
  local turned = OBB2D(v2f(2, 2), v3f(0, 0, 5), 45)
  expect_eq(turned:hitTest(v2f(1.2, 0)), true, "(1.2, 0) inside the box turned by 45 degrees")
  expect_eq(turned:hitTest(v2f(0.8, 0.8)), false, "(0.8, 0.8) outside it")
end

function tests.obb_collides_when_touching()
  local a = OBB2D(v2f(2, 2), v2f(0, 0), 0)
  local cases = {
    { OBB2D(v2f(2, 2), v2f(2, 0), 0), true, "touching along an edge" },
    { OBB2D(v2f(2, 2), v2f(2.01, 0), 0), false, "just apart" },
    { OBB2D(v2f(2, 2), v2f(2.3, 0), 45), true, "turned, corner overlapping" },
    { OBB2D(v2f(2, 2), v2f(2.5, 0), 45), false, "turned, corner apart" },
    { OBB2D(v2f(0, 2), v2f(0, 0), 0), false, "zero width" },
  }
  for _, case in ipairs(cases) do
    expect_eq(a:collides(case[1]), case[2], case[3])
    expect_eq(case[1]:collides(a), case[2], case[3] .. " (reversed)")
  end
end

function tests.obb_get_aabb_encloses_the_corners()
  local turned = OBB2D(v2f(4, 2), v2f(1, 2), 90):getAABB()
  expect_eq(tostring(turned):sub(1, 4), "Box{", "getAABB gives an AABB")
  expect_near(turned.width, 2, 1e-5, "width")
  expect_near(turned.height, 4, 1e-5, "height")
  expect_near(turned.center.x, 1, 1e-5, "center.x")
  expect_near(turned.center.y, 2, 1e-5, "center.y")
  expect_near(turned.left, 0, 1e-5, "left")
  expect_near(turned.top, 4, 1e-5, "top")
  local diamond = OBB2D(v2f(2, 2), v3f(0, 0, 5), 45):getAABB()
  expect_near(diamond.width, 2.8284271, 1e-4, "width of the box turned by 45 degrees")
  expect_eq(diamond:collides(AABB(v2f(1, 1), v2f(1.8, 0))), true, "the result is a usable AABB")
end

function tests.obb_has_no_properties_and_the_default_text()
  local box = OBB2D(v2f(2, 2), v2f(0, 0), 30)
  expect_eq(string.find(tostring(box), "^OBB2D object: ") ~= nil, true, tostring(box))
  for _, name in ipairs({ "size", "center", "angle", "left", "width" }) do
    expect_eq(box[name], nil, name)
  end
  local cases = {
    { "OBB2D()", function() return OBB2D() end },
    { "OBB2D(v2f, v2f)", function() return OBB2D(v2f(1, 1), v2f(0, 0)) end },
    { "OBB2D:collides(Box)", function() return box:collides(Box()) end },
    { "OBB2D:hitTest(number)", function() return box:hitTest(1) end },
  }
  for _, case in ipairs(cases) do
    local ok, message = pcall(case[2])
    expect_eq(ok, false, case[1] .. " succeeded")
    expect_eq(string.find(tostring(message), OVERLOAD, 1, true) ~= nil, true,
              case[1] .. " raised '" .. tostring(message) .. "'")
  end
end

return tests
