// The audio classes through a real Lua state. Nothing installs a sound
// device here, so Audio.get() is the silent front with its switches in
// memory; the real services are driven from Lua in the platform tests.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/Song.h"
#include "engine/audio/SoundOptions.h"
#include "support/EngineModuleTest.h"

namespace {

// Fixture over EngineModuleTest, which supplies the state L and the run, global and collect
// helpers used below; the tests treat an empty string from run as success and any other text as
// the error.
class AudioBinding : public test::EngineModuleTest {
protected:
    // The chunk's single result as text, or "error: ...".
    std::string eval(const std::string& chunk) {
        // The stack height is saved so that both branches drop the chunk's result or error message
        // and leave L as they found it.
        const int top = lua_gettop(L);
        // Wrapping the chunk in tostring makes every result text, so numbers compare as "1",
        // booleans as "true" and a missing field as "nil".
        if (luaL_dostring(L, ("return tostring(" + chunk + ")").c_str()) != 0) {
            // lua_tostring gives null for a value that is neither string nor number, and "?" takes
            // its place so the std::string is never built from null.
            std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_settop(L, top);
            return "error: " + error;
        }
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
        lua_settop(L, top);
        return result;
    }
    // rfind starting at position 0 can only match there, so this is a prefix test that does not
    // search the rest of the text.
    bool startsWith(const std::string& text, const std::string& prefix) {
        return text.rfind(prefix, 0) == 0;
    }
};

TEST_F(AudioBinding, ValueTypesConstructWithTheirDefaults) {
    // Both types are built with no arguments first; the reads below give the defaults through the
    // same bindings that later writes use.
    ASSERT_EQ(run("o = SoundOptions() s = Song()"), "");
    EXPECT_EQ(eval("o.loops"), "false");
    EXPECT_EQ(eval("o.priority"), "0");
    EXPECT_EQ(eval("o.occurences"), "8");
    EXPECT_EQ(eval("s.loops"), "false");
    EXPECT_EQ(eval("s.volume"), "1");
    EXPECT_EQ(eval("s.uri:isValid()"), "false");

    // Arguments go in the order loops, priority, occurences for SoundOptions and uri, loops,
    // volume for Song; the URI text is split at "://" into scheme and path.
    ASSERT_EQ(run("o = SoundOptions(true, 1, 2) s = Song('music://theme.m4a', true, 0.5)"), "");
    const engine::SoundOptions* options = global<engine::SoundOptions>("o");
    ASSERT_NE(options, nullptr);
    EXPECT_TRUE(options->loops);
    EXPECT_EQ(options->priority, 1.0f);
    EXPECT_EQ(options->occurences, 2);
    const engine::Song* song = global<engine::Song>("s");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->uri.m_scheme, "music");
    EXPECT_EQ(song->uri.m_path, "theme.m4a");
    EXPECT_TRUE(song->loops);
    EXPECT_EQ(song->volume, 0.5f);

    // Setting occurences to 3.9 stores 3, so a fractional number is cut toward zero when it is
    // written to the integer field.
    ASSERT_EQ(run("s.uri = URI('sfx', 'a.wav') s.loops = false s.volume = 0.25 "
                  "o.loops = false o.priority = -2 o.occurences = 3.9"),
              "");
    EXPECT_EQ(song->uri.getURI(), "sfx://a.wav");
    EXPECT_FALSE(song->loops);
    EXPECT_EQ(song->volume, 0.25f);
    EXPECT_EQ(options->priority, -2.0f);
    EXPECT_EQ(options->occurences, 3);
}

TEST_F(AudioBinding, WrongArgumentsRaiseLuaErrors) {
    // Every refused call must carry luabind's overload message in its error text.
    const std::string noOverload = "No matching overload found, candidates:";
    // The last call passes the music service as self to a sound method, so a self of the wrong
    // class is refused like any other argument.
    const char* calls[] = {
        "Audio.get().sound:play(123)",
        "Audio.get().sound:play('sfx://a.wav', 5)",
        "Audio.get().sound:precache('sfx')",
        "Audio.get().sound:getOccurences('sfx://a.wav')",
        "Audio.get().sound:setListenerPosition(1, 2, 3)",
        "Audio.get().music:addToPlaylist('music://a.ogg')",
        "Song(1, 2, 3)",
        "SoundOptions(true, 'x', 2)",
        "Audio.get().sound.play(Audio.get().music, 'sfx://a.wav')",
    };
    for (const char* call : calls) {
        const std::string error = run(call);
        EXPECT_NE(error.find(noOverload), std::string::npos) << call << ": " << error;
    }
    // The services and handles have no constructor.
    for (const char* call : {"Audio()", "SoundService()", "SoundHandle()", "MusicService()"})
        EXPECT_NE(run(call), "") << call;
    // Integers are converted with checks: NaN is refused, not cast.
    for (const char* call : {"SoundOptions(true, 1, 0/0)", "o = SoundOptions() o.occurences = 0/0"})
        EXPECT_NE(run(call).find("number expected, got nan"), std::string::npos) << call;
    // Infinities are clamped rather than refused: 1/0 gives the largest int, 2147483647, and -1/0
    // the smallest, written as -2147483647 - 1 because 2147483648 does not fit an int literal.
    ASSERT_EQ(run("o = SoundOptions(true, 1, 1/0)"), "");
    EXPECT_EQ(global<engine::SoundOptions>("o")->occurences, 2147483647);
    ASSERT_EQ(run("o = SoundOptions(true, 1, -1/0)"), "");
    EXPECT_EQ(global<engine::SoundOptions>("o")->occurences, -2147483647 - 1);
}

TEST_F(AudioBinding, TheSilentFrontAnswersNeutralValues) {
    ASSERT_EQ(run("a = Audio.get() h = a.sound:play('sfx://a.wav') "
                  "h2 = a.sound:play('sfx://a.wav', SoundOptions(true, 2, 1))"),
              "");
    // Audio.get() gives the same object on each call, so == between two gets is true.
    EXPECT_EQ(eval("a == Audio.get()"), "true");
    EXPECT_EQ(eval("h.playing"), "false");
    EXPECT_EQ(eval("h.volume"), "1");
    EXPECT_EQ(eval("h.pitch"), "1");
    EXPECT_EQ(eval("h.loops"), "false");
    EXPECT_EQ(eval("h.position.x + h.position.y + h.position.z"), "0");
    ASSERT_EQ(run("h.priority = 3 h.volume = 0.5 h.pitch = 2 h.loops = true "
                  "h.position = v3f(1, 2, 3) h:stop() h:invalidate()"),
              "");
    // The priority written is read back, but volume stays 1 after being set to 0.5: the silent
    // front keeps what the handle itself stores and ignores what would go to a device.
    EXPECT_EQ(eval("h.priority"), "3");
    EXPECT_EQ(eval("h.volume"), "1");
    // The handle exposes no isValid member, so reading it gives nil.
    EXPECT_EQ(eval("h.isValid"), "nil");
    EXPECT_EQ(eval("a.sound:getOccurences(URI('sfx://a.wav'))"), "0");
    // None of these raise on the silent front, not even unloadSounds with the unbalanced pattern
    // '('.
    EXPECT_EQ(run("a.sound:precache('sfx', '.*') a.sound:precache(URI('sfx://a.wav')) "
                  "a.sound:setListenerPosition(v3f(1, 2, 3)) a.sound:suspend() a.sound:resume() "
                  "a.sound:unloadSound(URI('sfx://a.wav')) a.sound:unloadSounds('sfx', '(')"),
              "");
    EXPECT_EQ(run("m = a.music m:addToPlaylist(Song('music://a.ogg', false, 1)) m:clearPlaylist() "
                  "m:next() m:play() m:pause() m:stop() m.playlist_loops = true m:suspend() "
                  "m:resume() a:suspendAll() a:resumeAll()"),
              "");
    // playlist_loops was set to true above but reads back false.
    EXPECT_EQ(eval("a.music.playlist_loops"), "false");
    // sound is bound for reading only, so assigning it back raises an error.
    EXPECT_NE(run("a.sound = a.sound"), ""); // read-only
}

TEST_F(AudioBinding, SwitchesReachTheFront) {
    engine::Audio* audio = engine::Audio::get();
    ASSERT_EQ(run("Audio.get().sound_on = false Audio.get().music_on = false"), "");
    EXPECT_FALSE(audio->sound_on());
    EXPECT_FALSE(audio->music_on());
    EXPECT_EQ(eval("Audio.get().sound_on"), "false");
    ASSERT_EQ(run("Audio.get().sound_on = true Audio.get().music_on = true"), "");
    EXPECT_TRUE(audio->sound_on());
    EXPECT_EQ(eval("Audio.get().music_on"), "true");
    // A string is not converted to bool, so the write fails with the overload message.
    EXPECT_NE(run("Audio.get().sound_on = 'yes'").find("No matching overload"), std::string::npos);
}

TEST_F(AudioBinding, HandlesSurviveTheCollector) {
    // A handle whose script value is gone is freed; one still held keeps working.
    ASSERT_EQ(run("for i = 1, 50 do Audio.get().sound:play('sfx://a.wav') end "
                  "keep = Audio.get().sound:play('sfx://a.wav')"),
              "");
    // collect runs the collector, so the 50 handles nobody holds can be freed; keep must still
    // answer its default volume afterwards.
    collect();
    EXPECT_EQ(eval("keep.volume"), "1");
}

} // namespace
