/*
 * Implements ApplicationServices for tests. Most methods append a short name to calls, and the two
 * preference setters also record the key and value. Preferences live in two maps, and each key is
 * kept in only one of them at a time. The window, screen and view frames are plain fields that the
 * test sets. enterFullscreen resizes the view to the screen. manifestMatches, luaWorks,
 * startFailure and fullscreenWorks let a test choose the answers that lead into failure paths, and
 * only and count filter the recorded calls for assertions.
 */
#pragma once
// ApplicationServices that record every call by name, in order, with
// in-memory preferences and a screen (the one holding the window), window
// and view whose frames the test sets. Answers (manifest check, Lua state, fullscreen) are
// settable.

#include <map>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "game/MainGame.h"
#include "platform/ApplicationServices.h"

namespace platform_test {

class RecordingServices : public platform::ApplicationServices {
public:
    // Plain calls record a bare name such as "center". Preference setters record key and value,
    // e.g. setIntegerDefault("k", 5) gives "setInteger k=5" and setBoolDefault("k", true) gives
    // "setBool k=YES".
    std::vector<std::string> calls;
    std::map<std::string, int64_t> integers;
    std::map<std::string, bool> bools;
    std::vector<std::string> urls;
    std::vector<std::string> errors;
    std::vector<std::string> pausedGames; // "main" per onPause
    platform::Rect window{100, 100, 480, 662};
    platform::Rect screen{0, 0, 1440, 900};
    platform::Rect view{0, 0, 480, 640};
    bool manifestMatches = true;
    bool luaWorks = true;
    std::string startFailure; // what engineInitialize answers
    bool fullscreenWorks = true;
    bool fullscreen = false;
    std::string title = "Zorvex";
    engine::Game* game = nullptr;

    // The calls whose name is in `names`, in order.
    std::vector<std::string> only(const std::vector<std::string>& names) const {
        std::vector<std::string> out;
        // The result follows the order of calls, not of names. A name listed twice in names adds
        // each match twice.
        for (const std::string& c : calls)
            for (const std::string& n : names)
                if (c == n) out.push_back(c);
        return out;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == name;
        return n;
    }

    bool hasDefault(const std::string& key) override {
        // A key counts as present if it is in either map.
        return integers.count(key) || bools.count(key);
    }
    int64_t integerDefault(const std::string& key) override {
        // A key stored as a bool reads as 0 or 1, and a missing key reads as 0.
        return integers.count(key) ? integers[key] : (bools.count(key) ? bools[key] : 0);
    }
    bool boolDefault(const std::string& key) override {
        // A key stored as an integer reads true only when it is nonzero.
        return bools.count(key) ? bools[key] : (integers.count(key) && integers[key] != 0);
    }
    void setIntegerDefault(const std::string& key, int64_t value) override {
        calls.push_back("setInteger " + key + "=" + std::to_string(value));
        // Storing an integer erases any bool under the same key, and setBoolDefault does the
        // reverse. Each key therefore sits in one map, and the readers' fallbacks only apply
        // across types.
        bools.erase(key);
        integers[key] = value;
    }
    void setBoolDefault(const std::string& key, bool value) override {
        calls.push_back("setBool " + key + "=" + (value ? "YES" : "NO"));
        integers.erase(key);
        bools[key] = value;
    }
    void synchronizeDefaults() override { calls.push_back("synchronize"); }

    void centerWindow() override { calls.push_back("center"); }
    void setWindowDelegate(platform::GameAppDelegate*) override { calls.push_back("setDelegate"); }
    platform::Rect windowFrame() override { return window; }
    void setWindowFrame(const platform::Rect& frame) override {
        calls.push_back("setWindowFrame");
        window = frame;
    }
    platform::Rect screenFrame() override { return screen; }
    // Like the real window: the one window becomes screen-sized, and the
    // view in it with it, until the delegate places the view.
    bool enterFullscreen(const std::string& t) override {
        calls.push_back("enterFullscreen");
        // A refused fullscreen is still recorded, but it leaves fullscreen, title and view
        // unchanged.
        if (!fullscreenWorks) return false;
        fullscreen = true;
        title = t;
        view = {0, 0, screen.width, screen.height};
        return true;
    }
    void leaveFullscreen() override {
        calls.push_back("leaveFullscreen");
        fullscreen = false;
        // The view is not restored here. It stays screen-sized until setViewFrame sets it.
        title = "Zorvex";
    }
    platform::Rect viewFrame() override { return view; }
    // setViewFrame is not recorded in calls, so only() and count() cannot see it.
    void setViewFrame(const platform::Rect& frame) override { view = frame; }
    void setViewEngine() override { calls.push_back("setEngine"); }
    void startAnimation() override { calls.push_back("startAnimation"); }
    void stopAnimation() override { calls.push_back("stopAnimation"); }

    void installSilentAnalyticsHooks() override { calls.push_back("analytics"); }
    void setIgnoresAlpha() override { calls.push_back("ignoresAlpha"); }
    void startTimer() override { calls.push_back("timer"); }
    void seedRandom(int) override { calls.push_back("seed"); }
    bool checkManifestDigest() override {
        calls.push_back("checkManifest");
        return manifestMatches;
    }
    void loadManifest() override { calls.push_back("loadManifest"); }
    void setExpectedDigests() override { calls.push_back("digests"); }
    bool initializeLua() override {
        calls.push_back("lua");
        return luaWorks;
    }
    void startAudio() override { calls.push_back("audio"); }
    void startUserData() override { calls.push_back("userData"); }
    std::string engineInitialize() override {
        calls.push_back("initialize");
        return startFailure;
    }
    void engineCreated() override { calls.push_back("created"); }
    void subscribeGameEvents(platform::GameAppDelegate*) override { calls.push_back("subscribe"); }
    void unsubscribeGameEvents(platform::GameAppDelegate*) override {
        calls.push_back("unsubscribe");
    }
    void suspendAllAudio() override { calls.push_back("suspendAll"); }
    void resumeAllAudio() override { calls.push_back("resumeAll"); }
    engine::Game* currentGame() override { return game; }
    void pauseGame(zv::MainGame&) override { calls.push_back("onPause"); }
    void openURL(const std::string& url) override {
        calls.push_back("openURL");
        urls.push_back(url);
    }
    void terminate() override { calls.push_back("terminate"); }
    // Errors go to errors rather than calls, so they never appear in only() or count().
    void reportError(const std::string& line) override { errors.push_back(line); }
};

} // namespace platform_test
