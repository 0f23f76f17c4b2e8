/*
 * Exposes the shared device information to scripts as free functions in the namespace device, and
 * each wrapper asks the singleton again on every call. It then adds the platform's named device
 * constants as number fields of that same table. bindDevice must be registered before
 * bindDeviceConstants runs, because bindDeviceConstants only writes into an existing table.
 */
#include "script/bindings/DeviceBindings.h"

#include <luabind/luabind.hpp>

#include "system/DeviceInformation.h"

namespace lua {

namespace {

using Device = platform::DeviceInformationApplicationAddon;

const Device& device() { return Device::sharedDeviceInformation(); }

bool isGameCenterSupported() { return device().isGameCenterSupported(); }
bool isMultitaskingSupported() { return device().isMultitaskingSupported(); }
bool isRetinaDisplay() { return device().is_RetinaDisplay(); }
bool isMac() { return device().is_Mac(); }
bool is_iPad() { return device().is_iPad(); }
int getConnectivity() { return device().deviceConnectivity(); }
int getPerformance() { return device().devicePerformance(); }
int getModel() { return device().deviceModel(); }
unsigned int getSystemMinorVersion() { return device().systemMinorVersion(); }
unsigned int getSystemMajorVersion() { return device().systemMajorVersion(); }
// Answers false without consulting the device information.
bool is_iOSDevice() { return false; }

} // namespace

luabind::scope bindDevice() {
    using namespace luabind;
    return namespace_("device")[def("isGameCenterSupported", &isGameCenterSupported),
                                def("isMultitaskingSupported", &isMultitaskingSupported),
                                def("isRetinaDisplay", &isRetinaDisplay), def("isMac", &isMac),
                                def("is_iPad", &is_iPad), def("getConnectivity", &getConnectivity),
                                def("getPerformance", &getPerformance), def("getModel", &getModel),
                                def("getSystemMinorVersion", &getSystemMinorVersion),
                                def("getSystemMajorVersion", &getSystemMajorVersion),
                                def("is_iOSDevice", &is_iOSDevice)];
}

void bindDeviceConstants(lua_State* L) {
    lua_getglobal(L, "device");
    if (lua_istable(L, -1)) {
        for (const platform::DeviceConstant& c : platform::kDeviceConstants) {
            // With the number on top, the device table sits at -2, so lua_setfield stores the
            // number there and pops it.
            lua_pushnumber(L, c.value);
            lua_setfield(L, -2, c.name);
        }
    }
    // Pops the device table, or whatever else lua_getglobal pushed, so the stack is balanced on
    // both branches.
    lua_pop(L, 1);
}

} // namespace lua
