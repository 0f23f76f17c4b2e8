-- The namespaces timer and dbg as scripts see them.
local tests = {}

local OVERLOAD = "No matching overload found, candidates:"

local function nan() local zero = 0; return zero / zero end

function tests.get_time_is_a_non_negative_clock_that_never_runs_backwards()
  local first = timer.getTime()
  expect_eq(type(first), "number", "getTime type")
  assert(first >= 0, "getTime is not negative")
  timer.sleep(2)
  assert(timer.getTime() >= first, "a later reading is not earlier")
end

function tests.sleep_accepts_integers_returns_nothing_and_refuses_nan()
  expect_eq(timer.sleep(0), nil, "sleep(0)")
  expect_eq(timer.sleep(-5), nil, "negative sleep returns")
  expect_eq(timer.sleep(-1e20), nil, "huge negative sleep returns")
  expect_eq(timer.sleep(0.9), nil, "sleep(0.9) truncates to 0")
  expect_error(function() timer.sleep(nan()) end, "nan")
  expect_error(function() timer.sleep("1") end, OVERLOAD)
  expect_error(function() timer.sleep() end, OVERLOAD)
end

function tests.dbg_print_takes_only_a_string()
  take_debug_log()
  expect_eq(dbg.print("plain"), nil, "print returns nothing")
  expect_eq(dbg.print("%s%n%d%%"), nil)
  expect_eq(dbg.print(""), nil)
  expect_eq(take_debug_log(), "plain\n%s%n%d%%\n\n", "the texts as given, directives not read")
  local cases = {
    function() dbg.print() end,
    function() dbg.print(nil) end,
    function() dbg.print(5) end,
    function() dbg.print({}) end,
  }
  for _, call in ipairs(cases) do
    expect_error(call, OVERLOAD)
  end
  expect_eq(take_debug_log(), "", "a refused call prints nothing")
end

function tests.dbg_keeps_the_fields_added_by_other_modules()
  expect_eq(type(dbg.print), "function", "dbg.print")
  assert(dbg.onPrint ~= nil, "dbg.onPrint from the events module")
  expect_eq(type(timer.getTime), "function", "timer.getTime")
  expect_eq(type(timer.sleep), "function", "timer.sleep")
end

return tests
