// The audio front in processes of their own: the silent fallback without a
// device, the switches kept between runs, and what openal-soft's wave-file
// driver actually heard.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

// Runs the child program with `env` (VAR=value words) and `args`; its
// standard output and error together.
std::string runChild(const std::string& env, const std::string& args) {
    const std::string command = "env " + env + " '" ZV_AUDIO_CHILD "' " + args + " 2>&1";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        const int status = pclose(pipe);
        if (status != 0) output += "\n(exit status " + std::to_string(status) + ")";
    }
    return output;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class AudioProcess : public testing::Test {
protected:
    std::string home() const { return "XDG_CONFIG_HOME=" + m_folder.file("config"); }
    zvtest::TempFolder m_folder;
};

TEST_F(AudioProcess, WithoutADeviceEverythingRunsSilentlyAfterOneMessage) {
    const std::string out = runChild("ALSOFT_DRIVERS=none " + home(), "switches");
    EXPECT_TRUE(contains(out, "Error initializing audio session! 40964")) << out;
    EXPECT_TRUE(contains(out, "sound=1 music=1 silent=1")) << out;
}

// A failing ALSA device (a card that does not exist, which libasound
// complains about): libasound's and openal-soft's own lines stay off the
// terminal when the user set nothing, the program's one line stays; a log
// level the user set is kept.
TEST_F(AudioProcess, OnlyTheProgramsOwnLineReachesTheTerminal) {
    const std::string conf = m_folder.file("asound.conf");
    {
        FILE* f = std::fopen(conf.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(
            "pcm.!default { type hw card nosuchcard }\nctl.!default { type hw card nosuchcard }\n",
            f);
        std::fclose(f);
    }
    const std::string alsa = "ALSOFT_DRIVERS=alsa ALSA_CONFIG_PATH=" + conf + " " + home();
    const std::string quiet = runChild("-u ALSOFT_LOGLEVEL " + alsa, "switches");
    EXPECT_TRUE(contains(quiet, "Error initializing audio session! 40964")) << quiet;
    EXPECT_FALSE(contains(quiet, "ALSA lib")) << quiet;
    EXPECT_FALSE(contains(quiet, "AL lib:")) << quiet;

    const std::string asked = runChild("ALSOFT_LOGLEVEL=1 " + alsa, "switches");
    EXPECT_TRUE(contains(asked, "AL lib: (EE)")) << asked;
    EXPECT_TRUE(contains(asked, "Error initializing audio session! 40964")) << asked;
}

TEST_F(AudioProcess, TheSwitchesAreKeptBetweenRuns) {
    const std::string env = "ALSOFT_DRIVERS=null " + home();
    EXPECT_TRUE(contains(runChild(env, "switches sound-off"), "sound=1 music=1 silent=0"));
    // The first run's switches reached the preferences file at exit.
    const auto saved = m_folder.read("config/zorvex/defaults.plist");
    ASSERT_TRUE(saved.has_value());
    EXPECT_TRUE(contains(*saved, "<key>___IS_SOUND_ON</key>")) << *saved;
    EXPECT_TRUE(contains(*saved, "<key>___IS_MUSIC_ON</key>")) << *saved;
    EXPECT_TRUE(contains(runChild(env, "switches"), "sound=0 music=1 silent=0"));
}

// The peak sample of a sound file, or -1 when it cannot be read.
double peak(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return -1.0;
    std::vector<float> samples(4096);
    double best = 0.0;
    sf_count_t n;
    while ((n = sf_read_float(file, samples.data(), static_cast<sf_count_t>(samples.size()))) > 0)
        for (sf_count_t i = 0; i < n; ++i)
            best = std::max(best, double(std::fabs(samples[i])));
    sf_close(file);
    return best;
}

TEST_F(AudioProcess, APlayedEffectIsHeardUnlessSoundIsOff) {
    std::filesystem::create_directories(m_folder.file("bundle/sfx"));
    m_folder.write("bundle/manifest.json",
                   R"({"schemes":[{"scheme":"sfx","path":"sfx","mode":"r"}]})");
    zvtest::ToneSpec tone;
    tone.seconds = 0.2;
    ASSERT_TRUE(zvtest::writeTone(m_folder.file("bundle/sfx/beep.wav"), tone));
    for (bool soundOn : {true, false}) {
        const std::string wave = m_folder.file(soundOn ? "heard.wav" : "silent.wav");
        m_folder.write("alsoft.conf", "[wave]\nfile=" + wave + "\n");
        const std::string out = runChild(
            "ALSOFT_DRIVERS=wave ALSOFT_CONF=" + m_folder.file("alsoft.conf") + " " + home(),
            "play " + m_folder.file("bundle") + " sfx://beep.wav 0.2" +
                (soundOn ? "" : " sound-off"));
        EXPECT_TRUE(contains(out, "silent=0")) << out;
        const double loudest = peak(wave);
        if (soundOn)
            EXPECT_GT(loudest, 0.1) << out;
        else
            EXPECT_EQ(loudest, 0.0) << out;
    }
}

} // namespace
