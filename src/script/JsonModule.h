#pragma once
// The script module `json`: json.parse(text, f) reads `text` with the
// engine's streaming JSON reader and calls f once per token with a
// json.Value (read-only fields type, str, int, flt), then returns whether
// the text was read whole. The value handed to f is the script's own copy of
// the token, so keeping it past the call is harmless. A Lua error in f is
// reported like any hook error and ends the reading: parse then returns
// false and f sees no further token. The constants NONE to MAX name the
// token kinds.

extern "C" {
#include <lua.h>
}

namespace lua {

// Registers json.parse and the class json.Value on `L`.
void bindJson(lua_State* L);
// Writes the token kind constants into the table json.
void bindJsonConstants(lua_State* L);

} // namespace lua
