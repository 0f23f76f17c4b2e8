#pragma once
// The player's record as scripts see it: UserData (no constructor) with
// UserData.get() (the process-wide record, the same object every time and in
// every state; not owned by the script), getHighScore(theme),
// setHighScore(theme, score), the property first_time_played and flush().
// Scores are script numbers: NaN is refused with a Lua error, values beyond
// the int range are clamped, fractions truncated toward zero.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

namespace zv {

luabind::scope bindUserData();

} // namespace zv
