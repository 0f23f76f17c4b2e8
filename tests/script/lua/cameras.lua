-- Camera, OrthographicCamera and PerspectiveCamera as scripts see them.
local tests = {}

local OVERLOAD = "No matching overload found"
local DELETED_VECTOR = "attempt to use a vector of a deleted Camera"
-- Clock advance of one frame (more than the step cap).
local FRAME = 0.02

local VECTORS = { "viewport_offset", "viewport_size", "screen_size", "world_size", "clipping_planes" }

local function near_v3(a, b, tolerance)
  return near(a.x, b.x, tolerance) and near(a.y, b.y, tolerance) and near(a.z, b.z, tolerance)
end

local function expect_v3(actual, expected, what)
  if not near_v3(actual, expected, 1e-4) then
    error(what .. ": expected " .. tostring(expected) .. ", got " .. tostring(actual), 2)
  end
end

-- Element e (0..15, row-major) of a matrix.
local function element(m, e)
  local row = m:getRow(math.floor(e / 4))
  return ({ row.x, row.y, row.z, row.w })[e % 4 + 1]
end

-- Compares every element with {[index] = value}; unlisted elements are 0.
local function expect_elements(m, expected, what)
  for e = 0, 15 do
    expect_near(element(m, e), expected[e] or 0, 1e-5, what .. " element " .. e)
  end
end

-- The scene actor of a freshly pushed game.
local function scene()
  start_engine()
  return test_engine:pushGame(Game()):getScene()
end

-- An orthographic camera showing a 320 x 480 world at `location` (x, y).
local function ortho(x, y, zoom)
  local camera = OrthographicCamera()
  camera.world_size = v2f(320, 480)
  camera.clipping_planes = v2f(-1, 1)
  camera.location = v3f(x or 0, y or 0, 0)
  camera.zoom_factor = zoom or 1
  return camera
end

function tests.only_the_two_camera_kinds_construct_and_start_at_their_defaults()
  -- Not even the constructor ActorBase would pass down makes one.
  local refusals = {
    { function() return Camera() end, "Camera has no constructor" },
    { function() return Camera(v2f(1, 1)) end, OVERLOAD },
  }
  for _, refusal in ipairs(refusals) do
    expect_error(refusal[1], refusal[2])
  end
  local cases = {
    { OrthographicCamera, "zoom_factor", 1 },
    { PerspectiveCamera, "fov", 45 },
  }
  for _, case in ipairs(cases) do
    local camera = case[1]()
    local name = tostring(camera)
    for _, vector in ipairs(VECTORS) do
      expect_eq(camera[vector], v2f(0, 0), name .. " " .. vector)
    end
    expect_eq(camera[case[2]], case[3], name .. " " .. case[2])
    expect_eq(camera:isDestroyed(), false, name .. " is an actor")
  end
  expect_eq(OrthographicCamera().fov, nil, "fov belongs to PerspectiveCamera")
  expect_eq(PerspectiveCamera().zoom_factor, nil, "zoom_factor belongs to OrthographicCamera")
end

function tests.each_vector_property_writes_a_copy_into_its_own_field()
  local camera = PerspectiveCamera()
  local written = {}
  for i, name in ipairs(VECTORS) do
    written[name] = v2f(i, -i)
    camera[name] = written[name]
    written[name].x = 100 -- the camera holds its own copy
  end
  for i, name in ipairs(VECTORS) do
    expect_eq(camera[name], v2f(i, -i), name)
  end
  -- A view read from one camera and written into another is copied too.
  local other = PerspectiveCamera()
  other.world_size = camera.world_size
  camera.world_size = v2f(9, 9)
  expect_eq(other.world_size, v2f(4, -4), "copied from another camera's view")
  camera.world_size = camera.world_size
  expect_eq(camera.world_size, v2f(9, 9), "assigned its own view")
end

function tests.a_read_vector_is_a_const_view_of_the_cameras_own_vector()
  local camera = OrthographicCamera()
  for i, name in ipairs(VECTORS) do
    local view = camera[name]
    camera[name] = v2f(i, 2 * i)
    expect_eq(view, v2f(i, 2 * i), name .. " view follows the camera")
    local copy = v2f(view)
    camera[name] = v2f(0, 0)
    expect_eq(copy, v2f(i, 2 * i), name .. " copy of the view stays")
    copy.x = 5 -- a copy is a free value
    expect_eq(copy.x, 5, name .. " copy is writable")
    local changes = {
      function() view.x = 1 end,
      function() view.y = 1 end,
      function() view:normalize() end,
      function() view:toLength(3) end,
    }
    for j, change in ipairs(changes) do
      expect_error(change, OVERLOAD)
      expect_eq(camera[name], v2f(0, 0), name .. " unchanged by refused change " .. j)
    end
    -- Reading through the view works like any v2f.
    expect_near(view:length(), 0, 1e-6, name .. " length")
    expect_eq(tostring(view), "v2f(0, 0)", name .. " text")
    expect_eq(view + v2f(1, 1), v2f(1, 1), name .. " arithmetic")
  end
end

function tests.a_view_keeps_a_script_owned_camera_alive()
  local camera = OrthographicCamera()
  camera.world_size = v2f(7, 8)
  local view = camera.world_size
  camera = nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(view, v2f(7, 8), "view after its camera value was dropped")
  expect_eq(tostring(view), "v2f(7, 8)")
  -- Also when read inside a coroutine that is gone by the time it is used.
  local worker = coroutine.create(function()
    local camera = PerspectiveCamera()
    camera.clipping_planes = v2f(1, 100)
    coroutine.yield(camera.clipping_planes)
  end)
  local _, planes = coroutine.resume(worker)
  worker = nil
  collectgarbage("collect")
  collectgarbage("collect")
  expect_eq(planes, v2f(1, 100), "view read in a collected coroutine")
end

function tests.a_view_of_a_camera_the_engine_deleted_raises_instead_of_reading()
  local owner = scene()
  local camera = owner:spawn(OrthographicCamera())
  camera.world_size = v2f(3, 4)
  local view = camera.world_size
  camera:destroy()
  expect_eq(view, v2f(3, 4), "destroyed but not yet purged")
  run_frames(1, FRAME)
  local uses = {
    { function() return view.x end, DELETED_VECTOR },
    { function() return view:length() end, DELETED_VECTOR },
    { function() return tostring(view) end, DELETED_VECTOR },
    { function() return view == v2f(3, 4) end, DELETED_VECTOR },
    { function() return view + v2f(1, 1) end, DELETED_VECTOR },
    { function() return v2f(view) end, DELETED_VECTOR },
    { function() OrthographicCamera().world_size = view end, DELETED_VECTOR },
    { function() return camera.world_size end, "attempt to use a deleted OrthographicCamera" },
    { function() camera.world_size = v2f(1, 1) end, "attempt to use a deleted OrthographicCamera" },
  }
  for i, use in ipairs(uses) do
    local ok, message = pcall(use[1])
    assert(not ok, "use " .. i .. " did not raise")
    assert(tostring(message):find(use[2], 1, true), "use " .. i .. ": " .. tostring(message))
  end
end

function tests.zoom_factor_and_fov_read_and_write_as_numbers()
  local o, p = OrthographicCamera(), PerspectiveCamera()
  o.zoom_factor = 2.5
  p.fov = math.pi / 2
  expect_eq(o.zoom_factor, 2.5)
  expect_near(p.fov, math.pi / 2, 1e-6)
  local refused = {
    function() o.zoom_factor = "2" end,
    function() p.fov = v2f(1, 1) end,
    function() o.world_size = 5 end,
    function() o.world_size = v3f(1, 2, 3) end,
    function() o.world_size = nil end,
    function() return o:screenToWorld(v3f(0, 0, 0)) end,
    function() return o:screenToWorld() end,
  }
  for i, fn in ipairs(refused) do
    expect_error(fn, OVERLOAD)
  end
  expect_eq(o.world_size, v2f(0, 0), "after refused writes")
end

function tests.visible_world_bounds_is_the_world_size_over_the_zoom_around_the_camera()
  local cases = {
    -- x, y, zoom, expected width, height, centre
    { 0, 0, 1, 320, 480, v2f(0, 0) },
    { 0, 0, 2, 160, 240, v2f(0, 0) },
    { 0, 0, 0.5, 640, 960, v2f(0, 0) },
    { 100, -50, 1, 320, 480, v2f(100, -50) },
  }
  for _, case in ipairs(cases) do
    local what = string.format("at (%g, %g) zoom %g", case[1], case[2], case[3])
    local bounds = ortho(case[1], case[2], case[3]):visibleWorldBounds()
    expect_near(bounds.width, case[4], 1e-3, what .. " width")
    expect_near(bounds.height, case[5], 1e-3, what .. " height")
    expect_eq(bounds.center, case[6], what .. " centre")
  end
  -- Measured from the world location, not the local one.
  local owner = ActorBase()
  owner.location = v3f(10, 20, 0)
  local camera = owner:spawn(ortho())
  camera.location = v3f(1, 2, 0) -- after the spawn record
  expect_eq(camera:visibleWorldBounds().center, v2f(11, 22), "under a moved owner")
  -- A zoom of 0 gives an unbounded box, not a failure.
  expect_eq(ortho(0, 0, 0):visibleWorldBounds().width, math.huge, "zoom 0")
end

function tests.orthographic_screen_to_world_maps_the_screen_onto_the_visible_bounds()
  local cases = {
    -- x, y, zoom, screen point, expected world point (z is the near plane -1)
    { 0, 0, 1, v2f(0, 0), v3f(0, 0, -1) },
    { 0, 0, 1, v2f(-0.5, -0.5), v3f(-160, -240, -1) },
    { 0, 0, 1, v2f(0.5, 0.5), v3f(160, 240, -1) },
    { 0, 0, 2, v2f(-0.5, -0.5), v3f(-80, -120, -1) },
    { 0, 0, 2, v2f(0.5, 0.5), v3f(80, 120, -1) },
    { 100, 0, 1, v2f(0, 0), v3f(100, 0, -1) },
    { 100, 0, 1, v2f(0.5, -0.5), v3f(260, -240, -1) },
    { 0, 0, 1, v2f(0.25, 0), v3f(80, 0, -1) },
  }
  for _, case in ipairs(cases) do
    local what = string.format("%s at (%g, %g) zoom %g", tostring(case[4]), case[1], case[2], case[3])
    expect_v3(ortho(case[1], case[2], case[3]):screenToWorld(case[4]), case[5], what)
  end
end

function tests.projection_and_screen_to_world_dispatch_to_the_camera_kind()
  local o = ortho(0, 0, 1)
  o.world_size = v2f(2, 2)
  local p = PerspectiveCamera()
  p.fov = math.pi / 2
  p.world_size = v2f(5, 5)
  p.clipping_planes = v2f(1, 100)
  local identity = { [0] = 1, [5] = 1, [10] = 1, [15] = 1 }
  local perspective = { [0] = 1, [5] = 1, [10] = -101 / 99, [11] = -200 / 99, [14] = -1 }
  -- Both kinds share the methods declared on Camera, which run the object's
  -- own kind (the base projection would be the identity for both).
  expect_elements(o:getProjectionMx(), identity, "orthographic")
  expect_elements(p:getProjectionMx(), perspective, "perspective")
  expect_v3(p:screenToWorld(v2f(0.3, -0.2)), v3f(0, 0, 0), "perspective screenToWorld")
  expect_v3(o:screenToWorld(v2f(0.5, 0.5)), v3f(1, 1, -1), "orthographic screenToWorld")
  local getProjectionMx = o.getProjectionMx
  expect_error(function() return getProjectionMx(ActorBase()) end, OVERLOAD)
  expect_eq(p.visibleWorldBounds, nil, "visibleWorldBounds belongs to OrthographicCamera")
end

function tests.casts_tell_the_camera_kinds_apart()
  start_engine()
  local o, p, plain = OrthographicCamera(), PerspectiveCamera(), ActorBase()
  local cases = {
    -- cast, argument, expected result
    { Camera.fast_cast, o, o },
    { Camera.fast_cast, p, p },
    { Camera.exact_cast, o, nil },
    { Camera.fast_cast, plain, nil },
    { OrthographicCamera.exact_cast, o, o },
    { OrthographicCamera.fast_cast, o, o },
    { OrthographicCamera.fast_cast, p, nil },
    { PerspectiveCamera.exact_cast, p, p },
    { PerspectiveCamera.exact_cast, o, nil },
    { ActorBase.fast_cast, p, p },
    { ActorBase.exact_cast, o, nil },
    { Camera.fast_cast, nil, nil },
    { OrthographicCamera.exact_cast, nil, nil },
  }
  for i, case in ipairs(cases) do
    assert(rawequal(case[1](case[2]), case[3]), "case " .. i)
  end
  -- The result keeps the object's own class and members.
  Camera.fast_cast(o).zoom_factor = 3
  expect_eq(o.zoom_factor, 3, "zoom through a Camera cast")
  expect_error(function() Camera.exact_cast(5) end, "No matching overload found, candidates:")
  expect_error(function() OrthographicCamera.fast_cast(v2f(1, 1)) end, OVERLOAD)
end

function tests.a_game_shows_its_spawned_cameras_until_they_are_deleted()
  local owner = scene()
  local game = test_engine:getCurrentGame()
  local scene_camera = owner:spawn(OrthographicCamera())
  local window_camera = owner:spawn(PerspectiveCamera())
  game.scene_camera = scene_camera
  game.window_camera = window_camera
  assert(rawequal(game.scene_camera, scene_camera), "scene_camera")
  assert(rawequal(game.window_camera, window_camera), "window_camera")
  game.scene_camera.zoom_factor = 4 -- read back as an OrthographicCamera
  expect_eq(scene_camera.zoom_factor, 4)
  scene_camera:destroy()
  run_frames(1, FRAME)
  expect_eq(game.scene_camera, nil, "scene_camera after the purge")
  assert(rawequal(game.window_camera, window_camera), "window_camera stays")
end

function tests.camera_defaults_replace_values_from_the_initialize_hook_only()
  local owner = scene()
  local cases = {
    -- class, its own number, its default
    { OrthographicCamera, "zoom_factor", 1 },
    { PerspectiveCamera, "fov", 45 },
  }
  for _, case in ipairs(cases) do
    local camera, kind = case[1](), case[2]
    camera.lua = {
      initialize = function(self, c)
        c.world_size = v2f(1, 2)
        c[kind] = 7
      end,
      created = function(self, c) c.screen_size = v2f(3, 4) end,
    }
    owner:spawn(camera)
    expect_eq(camera.world_size, v2f(0, 0), kind .. " camera: world_size from initialize")
    expect_eq(camera[kind], case[3], kind .. " from initialize")
    expect_eq(camera.screen_size, v2f(3, 4), kind .. " camera: screen_size from created")
  end
end

return tests
