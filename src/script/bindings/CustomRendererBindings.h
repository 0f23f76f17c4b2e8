#pragma once
// The script class CustomRenderer: no base, no constructor, no members.
// Scripts only pass on values they got elsewhere (an actor's
// `custom_renderer`); the object belongs to native code.

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindCustomRenderer();

} // namespace lua
