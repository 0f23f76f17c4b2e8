#pragma once
// The script namespace `net`: ConnectionInfo, lookupHost, getLocalName,
// ServiceManager, ServiceSearch, ServiceFinder and Connection, registered
// in that order among the core modules. Scripts construct none of these
// except finders (ServiceFinder.new): the one connection is the debugger
// connection, published as dbg.connection.
//
// Decisions a script can see:
// - ConnectionInfo.ip writes dotted text; text that does not parse stores
//   no address (0, read back as "0.0.0.0"), which connect refuses.
// - Ports are integers; NaN raises, negative ones are refused like ports
//   above 65535.
// - A found function receives its own copy of the search, owned by the
//   script: keeping it and resolving it later is safe. Its quit() is copied
//   back to the browse when the function returns. A script error in the
//   function is reported through "onLuaError" and the browse goes on.
// - Connection:read(n) reads at most 64 KiB per call; n below 1 or NaN
//   reads nothing and returns "". Strings are binary-safe both ways.
// - Connection.info is a read-only view of the connection's peer.

#include <luabind/scope.hpp>

extern "C" {
#include <lua.h>
}

namespace net {
class Connection;
}

namespace lua {

// The most Connection:read returns per call.
constexpr int kMaxReadPerCall = 64 * 1024;

luabind::scope bindNet();

// The process-wide debugger connection, made on first use (the first
// lua::initialize) and kept until the process exits.
net::Connection& debuggerConnection();

// Sets dbg.connection of `L` to the debugger connection (dbg must exist).
void publishDebuggerConnection(lua_State* L);

} // namespace lua
