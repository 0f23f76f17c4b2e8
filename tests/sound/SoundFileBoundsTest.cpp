// Sound files from outside within bounded memory: a header's sample rate
// never sizes a buffer beyond what a sound card plays, a song is read from
// its file as it plays, and an effect over the decoded-size cap is refused
// without its file being read whole. On openal-soft's null device.
//
// Includes support/LargestBlock.h, which replaces this binary's operator new.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"
#include "resources/Files.h"
#include "sound/MusicServiceImpl.h"
#include "sound/OpenAlBackend.h"
#include "sound/SndfileMemory.h"
#include "sound/SoundBuffer.h"
#include "sound/SoundDecoder.h"
#include "sound/StreamPlayer.h"
#include "support/LargestBlock.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

engine::Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return engine::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes this process has read from files so far.
uint64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

// Rewrites the sound file at `path` as an interrupted download leaves it: the
// bytes before `cut`, a sparse hole of `hole` zero bytes, then the rest.
bool punchHole(const std::string& path, size_t cut, uint64_t hole) {
    const engine::Bytes bytes = readAll(path);
    if (cut == 0 || cut >= bytes.size()) return false;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(cut));
    }
    if (truncate(path.c_str(), off_t(cut + hole)) != 0) return false;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(reinterpret_cast<const char*>(bytes.data() + cut),
              std::streamsize(bytes.size() - cut));
    return bool(out);
}

// Where the last page of an Ogg file begins (0 when there is none).
size_t lastOggPage(const engine::Bytes& bytes) {
    size_t last = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (bytes[i] == 'O' && bytes[i + 1] == 'g' && bytes[i + 2] == 'g' && bytes[i + 3] == 'S')
            last = i;
    return last;
}

// Writes a 32-bit little-endian value at `at`.
void put32(engine::Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

class SoundFileBounds : public testing::Test {
protected:
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 0); }
    void SetUp() override {
        std::filesystem::create_directories(m_folder.file("music"));
        std::filesystem::create_directories(m_folder.file("sfx"));
        m_folder.write("manifest.json",
                       R"({"schemes":[{"scheme":"music","path":"music","mode":"r"},)"
                       R"({"scheme":"sfx","path":"sfx","mode":"r"}]})");
    }
    void publish() {
        engine::Files::get().setResourceFolder(m_folder.path());
        engine::Files::get().loadManifest("manifest.json");
        m_audio =
            std::make_unique<engine::Audio>(nullptr, std::make_unique<platform::OpenAlBackend>());
        m_music = dynamic_cast<platform::MusicServiceImpl*>(m_audio->music());
        ASSERT_NE(m_music, nullptr);
    }
    void TearDown() override {
        m_audio.reset();
        engine::Files::get().setResourceFolder("");
    }

    zvtest::TempFolder m_folder;
    std::unique_ptr<engine::Audio> m_audio;
    platform::MusicServiceImpl* m_music = nullptr;
};

// A canonical WAV header keeps the rate at byte 24 and the byte rate at 28:
// 2147483647 Hz made each of the player's buffers gigabytes long.
TEST_F(SoundFileBounds, RatesNoSoundCardPlaysAreRefused) {
    publish();
    struct Case {
        int format;
        uint32_t rate;
        bool plays;
    } cases[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2147483647u, false},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2147483647u, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 384001u, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 999u, false},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 384000u, true},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000u, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        zvtest::ToneSpec tone;
        tone.format = c.format;
        const std::string path = m_folder.file("tone.wav");
        ASSERT_TRUE(zvtest::writeTone(path, tone));
        engine::Bytes bytes = readAll(path);
        ASSERT_GT(bytes.size(), 44u);
        const uint32_t blockAlign = uint32_t(bytes[32]) | uint32_t(bytes[33]) << 8;
        put32(bytes, 24, c.rate);
        put32(bytes, 28, uint32_t(uint64_t(c.rate) * blockAlign));
        EXPECT_EQ(platform::StreamPlayer::open(bytes) != nullptr, c.plays);
        platform::DecodedSound sound;
        EXPECT_EQ(platform::decodeSound(bytes, sound), c.plays);
    }
}

// The song is read from its file as it plays: opening and playing a song of
// about 10 MB never asks for a block anywhere near its size.
TEST_F(SoundFileBounds, ASongIsReadFromItsFileAsItPlays) {
    zvtest::ToneSpec tone;
    tone.seconds = 120;
    tone.rate = 44100;
    ASSERT_TRUE(zvtest::writeTone(m_folder.file("music/long.wav"), tone));
    publish();
    zvtest::startTrackingLargestBlock();
    m_music->addToPlaylist(engine::Song(engine::URI("music://long.wav"), false, 1.0f));
    m_music->play();
    const auto* player = static_cast<const platform::StreamPlayer*>(m_music->delegate().player());
    for (int i = 0; i < 20; ++i) {
        m_audio->pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const size_t largest = zvtest::stopTrackingLargestBlock();
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR(player->duration(), 120.0, 0.01);
    EXPECT_LT(largest, size_t(1) << 20);
}

// An effect whose file claims more than the decoded-size cap is refused from
// its header; its file is never read into memory.
TEST_F(SoundFileBounds, AnEffectOverTheCapIsRefusedWithoutReadingItsFile) {
    zvtest::ToneSpec tone;
    tone.seconds = 0.1;
    const std::string path = m_folder.file("sfx/huge.wav");
    ASSERT_TRUE(zvtest::writeTone(path, tone));
    // 96 MiB of silence after the header, which then claims all of it.
    engine::Bytes header = readAll(path);
    header.resize(44);
    const uint32_t data = 96u << 20;
    put32(header, 4, 36 + data);
    put32(header, 40, data);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
    }
    ASSERT_EQ(truncate(path.c_str(), off_t(44) + data), 0);
    publish();
    zvtest::startTrackingLargestBlock();
    platform::SoundBuffer buffer(engine::URI("sfx://huge.wav"));
    const size_t largest = zvtest::stopTrackingLargestBlock();
    EXPECT_TRUE(buffer.loaded());
    EXPECT_EQ(buffer.buffer(), 0u);
    EXPECT_LT(largest, size_t(1) << 20);
}

// A file with a hole of zeros before its last page (its length read from
// that page) or in the middle of its frames, in each container: the effect
// is refused and the song stops (or does not open), each after reading
// about the budget's base
// instead of the hole; the song does not start over, though it loops and so
// does its playlist.
TEST_F(SoundFileBounds, AHoleInASoundFileIsNotReadThrough) {
    const uint64_t hole = uint64_t(64) << 20;
    const uint64_t most = 2 * platform::kReadBaseBytes;
    struct Case {
        const char* name;
        int format;
        int rate;
        bool ogg; // the hole before the last page, else in the middle
    } cases[] = {
        {"hole.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, true},
        {"hole.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, true},
        {"hole.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, false},
    };
    for (const Case& c : cases) {
        zvtest::ToneSpec tone;
        tone.seconds = 0.5;
        tone.rate = c.rate;
        tone.format = c.format;
        for (const char* folder : {"sfx/", "music/"}) {
            const std::string path = m_folder.file(std::string(folder) + c.name);
            ASSERT_TRUE(zvtest::writeTone(path, tone)) << c.name;
            const engine::Bytes bytes = readAll(path);
            ASSERT_TRUE(punchHole(path, c.ogg ? lastOggPage(bytes) : bytes.size() / 2, hole));
        }
    }
    publish();
    m_music->playlist_loops(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t before = bytesReadSoFar();
        platform::SoundBuffer buffer(engine::URI("sfx", c.name));
        EXPECT_EQ(buffer.buffer(), 0u);
        EXPECT_LT(bytesReadSoFar() - before, most);

        // Clearing opens the song before for a moment: counted apart.
        m_music->clearPlaylist();
        m_music->addToPlaylist(engine::Song(engine::URI("music", c.name), true, 1.0f));
        before = bytesReadSoFar();
        m_music->play();
        for (int i = 0; i < 60; ++i) {
            m_audio->pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto* player =
            static_cast<const platform::StreamPlayer*>(m_music->delegate().player());
        // No player when the file is refused as it opens.
        if (player) {
            EXPECT_FALSE(player->isPlaying());
        }
        EXPECT_LT(bytesReadSoFar() - before, most);
    }
    m_music->clearPlaylist();
}

// The budget holds what real files read: an effect of the widest frames
// (384 kHz stereo 64-bit floats, scanned once for its peak and read again),
// larger than the budget's base, loads whole.
TEST_F(SoundFileBounds, AnEffectOfTheWidestFramesLoadsWhole) {
    zvtest::ToneSpec tone;
    tone.seconds = 3.0;
    tone.channels = 2;
    tone.rate = 384000;
    tone.format = SF_FORMAT_WAV | SF_FORMAT_DOUBLE;
    tone.amplitude = 1.5;
    const std::string path = m_folder.file("sfx/wide.wav");
    ASSERT_TRUE(zvtest::writeTone(path, tone));
    ASSERT_GT(std::filesystem::file_size(path), platform::kReadBaseBytes);
    publish();
    platform::SoundBuffer buffer(engine::URI("sfx://wide.wav"));
    EXPECT_NE(buffer.buffer(), 0u);
    EXPECT_EQ(buffer.size(), int64_t(3 * 384000) * 2 * 2);
}

} // namespace
