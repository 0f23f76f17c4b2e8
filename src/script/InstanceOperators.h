#pragma once
// Operators that bound objects do not define.
//
// luabind gives every instance one metatable whose operator entries look the
// operator up on the left operand, then on the right, and otherwise raise
// "class <name>: no <operator> operator defined." built from the left
// operand. That fallback reads the left operand as an instance even when it
// is none (Lua calls the right operand's arithmetic or concatenation
// metamethod when the left has none: `1 + actor`, `nil * engine`), and it
// raises while a std::string of its own is alive (the longjmp skips its
// destructor). Guarded, every operator that neither operand's class defines
// raises that same message here, naming the first operand that is an
// instance ("const " before the name for a const one); operators that are
// defined, and the fallbacks of __eq and __tostring (which do not raise), are
// luabind's own.

extern "C" {
#include <lua.h>
}

namespace lua {

// Wraps the operator entries of the instance metatable of `L` (call once,
// after luabind::open). Without a luabind registry: nothing.
void guardInstanceOperators(lua_State* L);

} // namespace lua
