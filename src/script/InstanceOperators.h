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

//
// Finalisers: an instance's script __finalize runs under protection (an
// error in it is reported, and the instance's object is still destroyed).
//
// Constructors: luabind's __init of a class fills whatever userdata it is
// given as its first argument (the instance its class call made) without
// looking at it, and scripts reach it as `Class.__init(x)`. Guarded, an
// __init refuses anything but a new, still empty instance of its class (or
// of a script class derived from it) with a Lua error, so a script cannot
// write into a foreign userdata, dereference a table or replace the object
// of a live instance.

extern "C" {
#include <lua.h>
}

namespace luabind::detail {
class object_rep;
}

namespace lua {

// Wraps the operator entries of the instance metatable of `L` (call once,
// after luabind::open). Without a luabind registry: nothing.
void guardInstanceOperators(lua_State* L);

// Wraps the __init of every C++ class registered in `L` so far (classes
// already guarded are left as they are: call it again after registering
// more). Without a luabind registry: nothing.
void guardConstructors(lua_State* L);

// Whether the instance holds an object yet (a class call's new instance does
// not until its __init has run).
bool holdsObject(const luabind::detail::object_rep& instance);

} // namespace lua
