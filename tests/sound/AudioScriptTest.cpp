// The script classes of audio over the real services: the process-wide
// front plays through openal-soft's null device here.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "resources/Files.h"
#include "sound/DesktopAudio.h"
#include "support/EngineModuleTest.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"
#include "system/UserDefaults.h"

namespace {

// Each test drives the process-wide Audio front through Lua: run() executes a chunk and, as the
// asserts show, returns an empty string when it succeeds, while eval() reads a value back as text;
// SetUp binds the sound service to the Lua global sound.
class AudioScript : public test::EngineModuleTest {
protected:
    static void SetUpTestSuite() {
        // The last argument 0 keeps any driver already chosen in the environment; the null driver
        // is only a default, and it is set before installDesktopAudio so the audio installed there
        // can see it.
        setenv("ALSOFT_DRIVERS", "null", 0);
        // Static because its address goes to replaceStandard and must stay valid after this
        // function returns, for the whole suite.
        static platform::UserDefaults store("");
        platform::UserDefaults::replaceStandard(&store);
        platform::installDesktopAudio();
    }

    void SetUp() override {
        EngineModuleTest::SetUp();
        std::filesystem::create_directories(m_folder.file("sfx"));
        zvtest::ToneSpec tone;
        // A 0.02 s tone ends quickly, so a test can wait for its handle to stop playing.
        tone.seconds = 0.02;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("sfx/short.wav"), tone));
        // A 10 s tone outlasts every test, so its plays stay playing until they are stopped or
        // unloaded.
        tone.seconds = 10.0;
        ASSERT_TRUE(zvtest::writeTone(m_folder.file("sfx/long.wav"), tone));
        m_folder.write("manifest.json",
                       R"({"schemes":[{"scheme":"sfx","path":"sfx","mode":"r"}]})");
        engine::Files::get().setResourceFolder(m_folder.path());
        engine::Files::get().loadManifest("manifest.json");
        // A silent front would make every playing check meaningless, so the suite stops here when
        // no device opened.
        ASSERT_FALSE(engine::Audio::get()->silent());
        ASSERT_EQ(run("sound = Audio.get().sound"), "");
    }
    void TearDown() override {
        // The front and its switches are process-wide and sound_on reaches the user defaults, so
        // every sfx sound is unloaded and sound is switched back on before the next test.
        run("sound:unloadSounds('sfx', '.*') Audio.get().sound_on = true");
        EngineModuleTest::TearDown();
        engine::Files::get().setResourceFolder("");
    }

    std::string eval(const std::string& expression) {
        // Wrapping the expression in return tostring(...) turns any Lua value, nil included, into
        // a string; a Lua error comes back as "error: " plus its message, which then shows in the
        // failed EXPECT_EQ.
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) {
            std::string error = lua_tostring(L, -1);
            // Both branches pop their one result, so the Lua stack is the same size after each
            // call.
            lua_pop(L, 1);
            return "error: " + error;
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    zvtest::TempFolder m_folder;
};

// A handle stays bound to its source: after its sound ends, its setters still act on that source's
// finished play, but once another play takes the source the handle reads the new play's values and
// its stop and invalidate leave the new play alone.
TEST_F(AudioScript, AHandleAnswersUntilItsSourcePlaysAgain) {
    ASSERT_EQ(run("h = sound:play('sfx://short.wav')"), "");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Polls every 5 ms for at most 3 s, so a sound that never ends fails the next check instead of
    // hanging the test.
    while (eval("h.playing") == "true" && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(eval("h.playing"), "false");
    ASSERT_EQ(run("h.volume = 0.5 h.priority = 2 h.position = v3f(1, 2, 3)"), "");
    EXPECT_EQ(eval("h.volume"), "0.5"); // still its source's play
    EXPECT_EQ(eval("h.position.z"), "3");

    // The first SoundOptions argument sets looping, as h2.loops shows, and the third is the copy
    // limit.
    ASSERT_EQ(run("h2 = sound:play('sfx://long.wav', SoundOptions(true, 1, 1))"), "");
    EXPECT_EQ(eval("h2.playing"), "true");
    EXPECT_EQ(eval("h2.loops"), "true");
    EXPECT_EQ(eval("h.volume"), "1"); // its source plays something else now
    EXPECT_EQ(eval("h.priority"), "0");
    EXPECT_EQ(eval("h.position.z"), "0");
    EXPECT_EQ(run("h:stop() h.volume = 0.1 h:invalidate()"), "");
    EXPECT_EQ(eval("h2.playing"), "true");

    // The copy limit of 1 refuses a second copy.
    EXPECT_EQ(eval("sound:play('sfx://long.wav', SoundOptions(false, 0, 1)).playing"), "false");
    // Only h2 counts, since the refused play never started.
    EXPECT_EQ(eval("sound:getOccurences(URI('sfx://long.wav'))"), "1");
    ASSERT_EQ(run("sound:unloadSounds('sfx', 'long.*')"), "");
    // Unloading the sound also stops the play that is still looping.
    EXPECT_EQ(eval("h2.playing"), "false");
}

TEST_F(AudioScript, SoundOffPlaysNothingButStillGivesHandles) {
    // With sound off, play still returns a handle object rather than failing, but nothing starts
    // and no occurrence is counted.
    ASSERT_EQ(run("Audio.get().sound_on = false h = sound:play('sfx://long.wav')"), "");
    EXPECT_EQ(eval("h.playing"), "false");
    EXPECT_EQ(eval("sound:getOccurences(URI('sfx://long.wav'))"), "0");
    ASSERT_EQ(run("Audio.get().sound_on = true h = sound:play('sfx://long.wav')"), "");
    EXPECT_EQ(eval("h.playing"), "true");
    // Switching sound back on is written through to the user defaults under this key.
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey("___IS_SOUND_ON"));
}

// Forty plays against a copy limit of 3, with a full garbage collection on every seventh iteration
// (five times), so handles are collected while their sounds may still be playing.
TEST_F(AudioScript, ManyPlaysAndTheCollector) {
    // More plays than sources, handles dropped and collected: no fault, and
    // the copy limit (below the number of sources) holds throughout.
    ASSERT_EQ(run("for i = 1, 40 do sound:play('sfx://long.wav', SoundOptions(false, i % 3, 3)) "
                  "if i % 7 == 0 then collectgarbage('collect') end end"),
              "");
    collect();
    // Exactly the copy limit of copies remain, however many plays were asked for.
    EXPECT_EQ(eval("sound:getOccurences(URI('sfx://long.wav'))"), "3");
}

} // namespace
