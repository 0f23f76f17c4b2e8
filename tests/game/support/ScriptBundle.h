#pragma once
// A resource bundle in a temporary folder for tests of the game layer: its
// "manifest.json" declares the scheme "lua" (folder "lua") and, when asked,
// "textures" (folder "textures"); scripts reach the Lua state only through
// that real loader. start() loads the manifest, installs the game module's
// binder and starts a Lua state, so every state has the game classes. The
// frame clock is a fake one the test moves; the "onLuaError" reports and the
// debug-log lines are recorded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include "engine/DebugLog.h"
#include "game/bindings/GameModule.h"
#include "resources/Files.h"
#include "script/LuaState.h"
#include "script/evt/Event.h"
#include "support/FakeClock.h"

namespace test {

class ScriptBundle : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zv-game-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root + "/lua");
        engine::Files::get().setResourceFolder(m_root);
        engine::Files::get().setExpectedDigests(nullptr);
    }
    void TearDown() override {
        lua::shutdown();
        engine::Files::get().setResourceFolder("");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    const std::string& root() const { return m_root; }

    // Writes (or replaces) the file <bundle>/<path>.
    void file(const std::string& path, const std::string& text) const {
        const std::filesystem::path full = m_root + "/" + path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }
    // Writes the script "lua://<name>".
    void script(const std::string& name, const std::string& text) const {
        file("lua/" + name, text);
    }
    void removeScript(const std::string& name) const {
        std::filesystem::remove(m_root + "/lua/" + name);
    }

    // Writes and loads the manifest (after the scripts: read-only schemes
    // list their files when it is applied), then starts a fresh state with
    // the game module bound.
    void start(bool withTextures = false) {
        std::string manifest =
            "{\"schemes\": [{\"scheme\": \"lua\", \"path\": \"lua\", \"mode\": \"r\"}";
        if (withTextures)
            manifest += ", {\"scheme\": \"textures\", \"path\": \"textures\", \"mode\": \"r\"}";
        file("manifest.json", manifest + "]}");
        engine::Files::get().loadManifest("manifest.json");
        zv::installGameModuleBinder();
        ASSERT_TRUE(lua::initialize(false, nullptr, "scripts"));
    }

    // The global `name` as text: a string or number as Lua writes it,
    // "true" or "false", else "<nil>" (nil and every other type).
    static std::string global(const char* name) {
        lua_getglobal(lua::state, name);
        std::string result = "<nil>";
        if (lua_type(lua::state, -1) == LUA_TBOOLEAN)
            result = lua_toboolean(lua::state, -1) ? "true" : "false";
        else if (const char* text = lua_tostring(lua::state, -1))
            result = text;
        lua_pop(lua::state, 1);
        return result;
    }
    // Runs `chunk`, which must succeed.
    static void run(const std::string& chunk) {
        EXPECT_TRUE(lua::doString(chunk.c_str())) << chunk;
    }

    bool logged(const std::string& text) const {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    std::vector<std::string> errors;
    std::vector<std::string> lines;
    FakeClock clock;

private:
    static void recordError(void* user, void* payload) {
        static_cast<ScriptBundle*>(user)->errors.push_back(static_cast<const char*>(payload));
    }

    std::string m_root;
    dbg::ScopedSink m_sink{[this](const std::string& line) { lines.push_back(line); }};
    evt::ScopedSubscription m_errors{"onLuaError", evt::makeCallback(&recordError, this)};
};

} // namespace test
