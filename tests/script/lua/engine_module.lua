-- The engine module's registrations as scripts see them.
local tests = {}

function tests.class_base_is_registered_without_a_constructor()
  assert(class_base ~= nil, "class_base missing")
  expect_error(function() return class_base() end)
end

-- An operator that neither operand's class defines raises luabind's message,
-- also when the left operand is not a bound object (Lua then asks the right
-- one) and for class names too long to fit a short string.
function tests.operators_no_class_defines_raise_a_lua_error()
  start_engine()
  local scene = test_engine:pushGame(Game()):getScene()
  local camera = PerspectiveCamera()
  local cases = {
    { "number + actor", function() return 1 + scene end, "class ActorBase: no __add operator defined." },
    { "nil * engine", function() return nil * test_engine end, "class Engine: no __mul operator defined." },
    { "string .. game", function() return "x" .. test_engine:getCurrentGame() end, "class Game: no __concat operator defined." },
    { "table - actor", function() return {} - scene end, "no __sub operator defined." },
    { "number ^ camera", function() return 2 ^ camera end, "class PerspectiveCamera: no __pow operator defined." },
    { "camera * camera", function() return camera * camera end, "class PerspectiveCamera: no __mul operator defined." },
    { "actor % number", function() return scene % 2 end, "no __mod operator defined." },
    { "negated camera", function() return -camera end, "class PerspectiveCamera: no __unm operator defined." },
    { "length of an actor", function() return #scene end, "no __len operator defined." },
    { "actor < actor", function() return scene < scene end, "no __lt operator defined." },
    { "calling an actor", function() return scene(1) end, "no __call operator defined." },
    { "number + vector", function() return 1 + v2f(1, 2) end, "No matching overload" },
  }
  for _, case in ipairs(cases) do
    local message = expect_error(case[2])
    assert(string.find(message, case[3], 1, true), case[1] .. ": " .. message)
  end
  -- Defined operators and the fallbacks that do not raise are unchanged.
  expect_eq(v2f(1, 2) * 2, v2f(2, 4), "v2f * number")
  expect_eq(v3f(1, 2, 3) + v3f(1, 1, 1), v3f(2, 3, 4), "v3f + v3f")
  assert(scene == scene and scene ~= camera, "__eq")
  assert(string.find(tostring(camera), "PerspectiveCamera object", 1, true), tostring(camera))
end

return tests
