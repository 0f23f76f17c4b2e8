-- ParticleSystem as scripts see it.
local tests = {}

-- Clock advance of one frame: more than the 1/60 s cap, so every step is
-- exactly the cap (the frame clock counts whole milliseconds).
local FRAME = 0.02

local function spawned_system()
  start_engine()
  local game = test_engine:pushGame(Game())
  return game:spawn(ParticleSystem())
end

function tests.shape_constants()
  expect_eq(ParticleSystem.Sphere, 0)
  expect_eq(ParticleSystem.Cone, 1)
end

function tests.initialize_sets_defaults_over_what_the_script_set()
  local system = ParticleSystem()
  system.lua = {
    initialize = function(self, s)
      s.max_particles = 10
      s.explosion = true
    end,
  }
  system.lifetime_range = v2f(1, 2)
  ActorBase():spawn(system)
  expect_eq(system.max_particles, 256)
  expect_eq(system.particle_size, v2f(1, 1))
  expect_eq(system.explosion, false)
  expect_eq(system.lifetime, 0)
  expect_eq(system.shape, ParticleSystem.Sphere)
  expect_eq(system.follow_system, false)
  expect_eq(system.lifetime_range, v2f(1, 2), "ranges keep what the script set")
  assert(ActorBase.fast_cast(system) ~= nil and ParticleSystem.exact_cast(system) ~= nil)
end

function tests.max_particles_takes_whole_counts_only()
  local system = ParticleSystem()
  local cases = { { 3.7, 3 }, { 0, 0 }, { 1e9, 65536 }, { math.huge, 65536 }, { 100, 100 } }
  for _, case in ipairs(cases) do
    system.max_particles = case[1]
    expect_eq(system.max_particles, case[2], "max_particles = " .. tostring(case[1]))
  end
  expect_error(function() system.max_particles = 0 / 0 end, "ParticleSystem.max_particles: number expected, got nan")
  expect_error(function() system.max_particles = -1 end, "ParticleSystem.max_particles: a count cannot be negative")
  expect_eq(system.max_particles, 100, "refused writes change nothing")
end

function tests.shape_takes_any_whole_number()
  local system = ParticleSystem()
  local cases = { { 1, 1 }, { 7.9, 7 }, { -2, -2 }, { 1e20, 2147483647 }, { -1e20, -2147483648 } }
  for _, case in ipairs(cases) do
    system.shape = case[1]
    expect_eq(system.shape, case[2], "shape = " .. tostring(case[1]))
  end
  expect_error(function() system.shape = 0 / 0 end, "ParticleSystem.shape: number expected, got nan")
end

function tests.ranges_are_copies_kept_as_given()
  local system = ParticleSystem()
  local names = {
    "particle_size", "lifetime_range", "spawn_frequency_range", "speed_range",
    "acceleration_range_x", "acceleration_range_y", "position_range",
    "initial_rotation_range", "rotation_speed_range", "cone_angle_range",
  }
  for i, name in ipairs(names) do
    system[name] = v2f(i, -i)
    local read = system[name]
    read.x = 1000
    expect_eq(system[name], v2f(i, -i), name)
  end
  system.particles_per_spawn_range = v2i(2, 5)
  expect_eq(system.particles_per_spawn_range, v2i(2, 5))
  system.lifetime = 1.5
  expect_eq(system.lifetime, 1.5)
  system.explosion, system.follow_system = true, true
  assert(system.explosion and system.follow_system)
  system:addScaleRange(v2f(1, 2))
  system:clearScaleRanges()
  system:addColorRange(colorf(1, 0, 0, 1))
  system:clearColorRanges()
end

-- Each key table takes 16 keys; one more is the script's mistake, and
-- emptying the table makes room again.
function tests.key_tables_refuse_a_key_past_sixteen()
  local system = ParticleSystem()
  for i = 1, 16 do
    system:addScaleRange(v2f(i, i))
    system:addColorRange(colorf(1, 1, 1, i / 16))
  end
  expect_error(function() system:addScaleRange(v2f(0, 0)) end,
               "ParticleSystem.addScaleRange: at most 16 scale ranges")
  expect_error(function() system:addColorRange(colorf(0, 0, 0, 0)) end,
               "ParticleSystem.addColorRange: at most 16 colour ranges")
  system:clearScaleRanges()
  system:clearColorRanges()
  system:addScaleRange(v2f(1, 1))
  system:addColorRange(colorf(1, 1, 1, 1))
end

function tests.an_explosion_emits_then_destroys_itself()
  local system = spawned_system()
  local destroyed = false
  system.lua = { destroy = function() destroyed = true end }
  system.explosion = true
  system.lifetime = 0.05
  system.lifetime_range = v2f(0.02, 0.02)
  system.particles_per_spawn_range = v2i(3, 3)
  system.spawn_frequency_range = v2f(1, 1)
  run_frames(1, FRAME)
  expect_eq(system:isDestroyed(), false, "destroyed while emitting")
  run_frames(10, FRAME)
  assert(destroyed, "the explosion never ended")
  expect_error(function() return system.max_particles end, "attempt to use a deleted ParticleSystem")
end

return tests
