/*
 * Checks that the Lua device module, present once lua::initialize has run, answers as a desktop
 * Mac and exposes its constants. Each test starts a fresh state in SetUp and shuts it down in
 * TearDown. eval wraps a chunk in tostring and restores the stack, so every answer compares as
 * text. Version numbers are compared with the shared DeviceInformation addon rather than with
 * fixed values.
 */
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
}

#include <string>

#include "system/DeviceInformation.h"
#include "script/LuaState.h"

namespace {

// Runs `chunk` on the current state; its single result as a string.
std::string eval(const std::string& chunk) {
    lua_State* L = lua::state;
    const int top = lua_gettop(L);
    if (luaL_dostring(L, ("return tostring(" + chunk + ")").c_str()) != 0) {
        std::string error = lua_tostring(L, -1);
        lua_settop(L, top);
        return "error: " + error;
    }
    std::string result = lua_tostring(L, -1);
    lua_settop(L, top);
    return result;
}

class DeviceModule : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(lua::initialize(false, nullptr, "scripts")); }
    void TearDown() override { lua::shutdown(); }
};

} // namespace

TEST_F(DeviceModule, FunctionsGiveTheMachinesAnswers) {
    EXPECT_EQ(eval("device.getModel() == device.DEVICE_MAC"), "true");
    EXPECT_EQ(eval("device.getPerformance() == device.DEVICE_PERFORMANCE_PROFILE_FASTEST"), "true");
    EXPECT_EQ(eval("device.isMac()"), "true");
    EXPECT_EQ(eval("device.isMultitaskingSupported()"), "true");
    EXPECT_EQ(eval("device.is_iOSDevice()"), "false");
    EXPECT_EQ(eval("device.is_iPad()"), "false");
    EXPECT_EQ(eval("device.isRetinaDisplay()"), "false");
    EXPECT_EQ(eval("device.isGameCenterSupported()"), "false");
    const auto& shared = platform::DeviceInformationApplicationAddon::sharedDeviceInformation();
    EXPECT_EQ(eval("device.getSystemMajorVersion()"), std::to_string(shared.systemMajorVersion()));
    EXPECT_EQ(eval("device.getSystemMinorVersion()"), std::to_string(shared.systemMinorVersion()));
    // Connectivity depends on the machine's network, so either 0 or 1 is accepted.
    const std::string connectivity = eval("device.getConnectivity()");
    EXPECT_TRUE(connectivity == "0" || connectivity == "1") << connectivity;
}

TEST_F(DeviceModule, TheConstantsAreInTheTable) {
    // Every entry of kDeviceConstants must appear in the device table under its name with its
    // value.
    for (const platform::DeviceConstant& c : platform::kDeviceConstants)
        EXPECT_EQ(eval(std::string("device.") + c.name), std::to_string(c.value)) << c.name;
    EXPECT_EQ(eval("device.DEVICE_PERFORMANCE_PROFILE_UNKNOWN"), "50");
}
