#pragma once
// Script view of resource identifiers: the global value class "URI" (no
// base, no casts), copied in and out of the engine.
// - URI() is empty; URI(text) parses scheme "://" path (text without "://"
//   gives an empty, invalid URI); URI(scheme, path) stores both unchanged.
// - getURI() -> the text form; getExtension() -> the text after the path's
//   last dot, or ""; isValid() -> both parts non-empty.
// - scheme, path: strings, read/write.
// Members of other classes that take a URI need a URI value: a string does
// not convert ("No matching overload found, candidates:").
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindURI();

} // namespace lua
