-- The engine module's registrations as scripts see them.
local tests = {}

function tests.class_base_is_registered_without_a_constructor()
  assert(class_base ~= nil, "class_base missing")
  expect_error(function() return class_base() end)
end

return tests
