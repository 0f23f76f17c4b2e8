#pragma once
// The script namespaces over the frame clock and the debug log.
//
// timer.getTime()  seconds since timer::start, in whole milliseconds (the
//                  double arrives as a single-precision number)
// timer.sleep(ms)  blocks the main thread for ms milliseconds; ms is
//                  truncated toward zero and clamped to the int range, NaN
//                  raises a Lua error, ms <= 0 returns at once
// dbg.print(text)  hands the string to dbg::print as the argument of "%s", so
//                  it is never read as a format; anything but a string
//                  raises "No matching overload found, candidates:"
//
// The namespace table dbg is reused when it already exists, so fields other
// modules put there (onPrint, connection) are kept whatever the order.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindTimer();
luabind::scope bindDebug();

} // namespace lua
