#pragma once
// The script namespace `device`: what kind of machine the scripts run on.
// Every function takes no argument:
//   isGameCenterSupported() false     isMultitaskingSupported() true
//   isRetinaDisplay()       false     isMac()                   true
//   is_iPad()               false     is_iOSDevice()            false
//   getConnectivity()  DEVICE_NETWORK_NOT_REACHABLE (0) or _WIFI (1), now
//   getPerformance()   DEVICE_PERFORMANCE_PROFILE_FASTEST (100)
//   getModel()         DEVICE_MAC (12)
//   getSystemMajorVersion(), getSystemMinorVersion()  the system's version
// All but is_iOSDevice ask the process-wide device information, which the
// first call makes. bindDeviceConstants then writes the 23 constants
// (models, performance classes, networks) into the table device.

#include <luabind/scope.hpp>

extern "C" {
#include <lua.h>
}

namespace lua {

luabind::scope bindDevice();
// Writes the constants into the global table device; does nothing when
// there is no such table. Leaves the stack as it was.
void bindDeviceConstants(lua_State* L);

} // namespace lua
