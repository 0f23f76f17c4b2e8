/*
 * Tests decodeSound by writing synthetic tones into a temporary folder, reading each file back as
 * bytes and decoding it while stdout is captured. The fixture's tone helper turns a ToneSpec into
 * file bytes, and decode records whatever the decoder printed. A successful decode must print
 * nothing. A refusal must print a known line prefix and leave the output with no samples and zero
 * channels. Cases cover several containers and sample formats, float samples above full scale, the
 * decoded-size cap both at its limit and just under it, and a file cut short.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "sound/SoundDecoder.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"

namespace {

using platform::DecodedSound;
using platform::decodeSound;

class SoundDecoder : public testing::Test {
protected:
    // Every call writes to the same "tone" path, so each call replaces the previous file. A failed
    // write is only a non-fatal expectation, and the bytes read back may then be empty.
    engine::Bytes tone(const zvtest::ToneSpec& spec) {
        const std::string path = m_folder.file("tone");
        EXPECT_TRUE(zvtest::writeTone(path, spec));
        std::ifstream in(path, std::ios::binary);
        return engine::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Decodes, capturing what the decoder printed.
    bool decode(const engine::Bytes& bytes, DecodedSound& out, std::string& printed,
                uint64_t cap = platform::kMaxDecodedSoundBytes) {
        // Capture has to start before decodeSound runs, so that the decoder's diagnostic lines end
        // up in printed rather than on the console.
        testing::internal::CaptureStdout();
        const bool ok = decodeSound(bytes, out, cap);
        printed = testing::internal::GetCapturedStdout();
        return ok;
    }
    zvtest::TempFolder m_folder;
};

TEST_F(SoundDecoder, FormatsDecodeTo16BitAtTheirOwnRate) {
    struct Case {
        const char* name;
        int format;
        int channels;
        int rate;
    };
    // Rates and channel counts differ from case to case. A decoder that resampled or changed the
    // channel count would therefore fail the rate and channel checks below.
    const Case cases[] = {
        {"wav 16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050},
        {"wav 8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 11025},
        {"wav float", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100},
        {"aiff 24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 48000},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 32000},
        {"ogg vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050},
    };
    for (const Case& c : cases) {
        zvtest::ToneSpec spec;
        spec.seconds = 0.1;
        spec.format = c.format;
        spec.channels = c.channels;
        spec.rate = c.rate;
        DecodedSound sound;
        std::string printed;
        ASSERT_TRUE(decode(tone(spec), sound, printed)) << c.name << ": " << printed;
        EXPECT_EQ(printed, "") << c.name;
        EXPECT_EQ(sound.channels, c.channels) << c.name;
        EXPECT_EQ(sound.rate, c.rate) << c.name;
        const size_t frames = sound.samples.size() / size_t(c.channels);
        // For example, 0.1 s at 22050 Hz is about 2205 frames. The tolerance of 2 frames allows
        // for rounding in each encoder.
        EXPECT_NEAR(double(frames), c.rate * 0.1, 2) << c.name;
        // A half-scale tone: about 16384 at its peak in every format.
        const int16_t loudest = *std::max_element(sound.samples.begin(), sound.samples.end());
        // The 600 tolerance leaves room for 8-bit samples, whose steps are 256 in 16-bit terms,
        // and for Vorbis being lossy.
        EXPECT_NEAR(loudest, 16384, 600) << c.name;
    }
}

TEST_F(SoundDecoder, FloatSamplesAboveFullScaleAreScaledNotClipped) {
    zvtest::ToneSpec spec;
    spec.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    spec.amplitude = 2.0;
    DecodedSound sound;
    std::string printed;
    ASSERT_TRUE(decode(tone(spec), sound, printed));
    const long clipped = std::count(sound.samples.begin(), sound.samples.end(), int16_t(32767));
    // Only samples at the very peaks reach full scale (clipped, two thirds would).
    EXPECT_LT(clipped, long(sound.samples.size() / 100));
    // A peak of at least 32000 shows that the tone over full scale is brought down to just under
    // full scale, not attenuated further.
    EXPECT_GE(*std::max_element(sound.samples.begin(), sound.samples.end()), 32000);
}

TEST_F(SoundDecoder, RefusalsPrintTheirLine) {
    zvtest::ToneSpec three;
    three.channels = 3;
    zvtest::ToneSpec second;
    second.seconds = 1.0;
    const engine::Bytes oneSecond = tone(second); // 22050 frames: 44100 bytes
    struct Case {
        const char* name;
        engine::Bytes bytes;
        uint64_t cap;
        const char* printed;
    };
    // The cap counts decoded bytes. One second of 16-bit mono at 22050 Hz is 44100 bytes, so a cap
    // of 44098 refuses it, and the final check shows that a cap of exactly 44100 accepts it.
    const Case cases[] = {
        {"empty",
         {},
         platform::kMaxDecodedSoundBytes,
         "Audio: ExtAudioFileOpenURL FAILED, Error = "},
        {"text",
         {'h', 'e', 'l', 'l', 'o'},
         platform::kMaxDecodedSoundBytes,
         "Audio: ExtAudioFileOpenURL FAILED, Error = "},
        {"three channels", tone(three), platform::kMaxDecodedSoundBytes,
         "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo\n"},
        {"claims more than the cap", oneSecond, 44098,
         "AudioMaster: ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) FAILED, "
         "Error = 22050\n"},
    };
    for (const Case& c : cases) {
        DecodedSound sound;
        // channels starts at 7, so the later check for 0 shows that a refusal resets the output
        // instead of leaving it untouched.
        sound.channels = 7;
        std::string printed;
        EXPECT_FALSE(decode(c.bytes, sound, printed, c.cap)) << c.name;
        // rfind(prefix, 0) == 0 checks that printed starts with the expected text. This allows for
        // open failures whose lines end with an error value.
        EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << c.name << ": " << printed;
        EXPECT_TRUE(sound.samples.empty());
        EXPECT_EQ(sound.channels, 0);
    }
    DecodedSound sound;
    std::string printed;
    EXPECT_TRUE(decode(oneSecond, sound, printed, 44100)); // exactly the cap
}

TEST_F(SoundDecoder, ATruncatedFileGivesTheFramesItHolds) {
    zvtest::ToneSpec spec;
    spec.seconds = 1.0;
    engine::Bytes bytes = tone(spec);
    // Halving the bytes keeps the header but drops about half the sample data. For mono this means
    // about 11025 samples, give or take 100, instead of a failure or padding.
    bytes.resize(bytes.size() / 2); // the header still claims 22050 frames
    DecodedSound sound;
    std::string printed;
    ASSERT_TRUE(decode(bytes, sound, printed)) << printed;
    EXPECT_LT(sound.samples.size(), 22050u / 2 + 100);
    EXPECT_GT(sound.samples.size(), 22050u / 2 - 100);
}

} // namespace
