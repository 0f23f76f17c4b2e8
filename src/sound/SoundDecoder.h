#pragma once
// Decodes a sound file held in memory or read from a stream (any format libsndfile reads: WAV,
// AIFF, CAF, FLAC, Ogg Vorbis and Opus, MP3) to interleaved 16-bit
// native-endian PCM, mono or stereo, at the file's own sample rate. Float
// sources are scaled to the integer range rather than clipped.
//
// Hostile files are expected: the decoded size is computed in 64 bits and
// refused above kMaxDecodedSoundBytes whatever the header claims, frames are
// read in bounded chunks, and the count actually read is what is kept. Each
// failure writes one line to standard output:
//   "Audio: ExtAudioFileOpenURL FAILED, Error = <libsndfile error>"
//   "Audio: ExtAudioFileGetProperty(kExtAudioFileProperty_FileDataFormat) FAILED, Error = <n>"
//      (no channels, or a sample rate outside kMinSampleRate..kMaxSampleRate)
//   "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo"
//   "AudioMaster: ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) FAILED, Error =
//   <frames>"
//      (a length that is negative or above the cap, claimed or read)
//   "Audio: ExtAudioFileRead FAILED, Error = <libsndfile error>" (a read
//      error, no frame at all, or a file that read more than its frames
//      allow, see SndfileMemory.h: SF_ERR_MALFORMED_FILE)

#include <cstdint>
#include <vector>

#include "resources/File.h"

namespace platform {

// The most PCM bytes one sound may decode to (64 MiB: over 6 minutes of
// 44.1 kHz stereo).
constexpr uint64_t kMaxDecodedSoundBytes = uint64_t(64) << 20;

struct DecodedSound {
    std::vector<int16_t> samples; // interleaved, channels per frame
    int channels = 0;             // 1 or 2
    int rate = 0;                 // Hz
};

// False (with its line) when the bytes give no sound; `out` is then empty.
// `maxBytes` lowers the cap (tests).
bool decodeSound(const engine::Bytes& bytes, DecodedSound& out,
                 uint64_t maxBytes = kMaxDecodedSoundBytes);
// The same from a file's stream, read a piece at a time: the file is never
// held whole, and the cap is checked against the header before any sample
// is read.
bool decodeSound(engine::FileStream& stream, DecodedSound& out,
                 uint64_t maxBytes = kMaxDecodedSoundBytes);

} // namespace platform
