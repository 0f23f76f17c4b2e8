/*
 * Decodes a whole sound from memory or from a file stream into interleaved 16-bit PCM. Both entry
 * points wrap their source in a SndfileMemory and share decodeInto, which opens the file, checks
 * channels, rate and claimed length against the byte cap, and only then attaches a ShortReader and
 * reads fixed-size chunks until a short read. Any failure prints one line and leaves `out` empty.
 */
#include "sound/SoundDecoder.h"

#include <cstdio>

#include "sound/SndfileMemory.h"

namespace platform {

namespace {

// Frames read per call.
constexpr sf_count_t kChunkFrames = 16384;

// Closes the open file on every return from decodeInto.
struct SndfileCloser {
    SNDFILE* file;
    ~SndfileCloser() { sf_close(file); }
};

// Prints the length line and returns false, so a refusal can be returned in one statement.
bool lengthRefused(long long value) {
    std::printf("AudioMaster: ExtAudioFileGetProperty(kExtAudioFileProperty_FileLengthFrames) "
                "FAILED, Error = %lld\n",
                value);
    return false;
}

// `memory` is taken by value: libsndfile reads through this local copy, whose read budget is then
// checked after the loop. The closer is a local, so the file is closed before the parameter goes
// away.
bool decodeInto(SndfileMemory memory, DecodedSound& out, uint64_t maxBytes) {
    SF_INFO info{};
    SNDFILE* file = openSndfileMemory(memory, info);
    if (!file) {
        std::printf("Audio: ExtAudioFileOpenURL FAILED, Error = %ld\n",
                    static_cast<long>(sf_error(nullptr)));
        return false;
    }
    SndfileCloser closer{file};
    if (info.channels < 1 || !playableRate(info.samplerate)) {
        std::printf("Audio: ExtAudioFileGetProperty(kExtAudioFileProperty_FileDataFormat) FAILED, "
                    "Error = %ld\n",
                    static_cast<long>(SF_ERR_UNRECOGNISED_FORMAT));
        return false;
    }
    if (info.channels > 2) {
        std::puts(
            "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo");
        return false;
    }
    const uint64_t bytesPerFrame = 2u * static_cast<uint64_t>(info.channels);
    // For example, the 64 MiB cap on a stereo file gives 4 bytes per frame and 16777216 frames.
    const uint64_t maxFrames = maxBytes / bytesPerFrame;
    if (info.frames < 0 || static_cast<uint64_t>(info.frames) > maxFrames)
        return lengthRefused(static_cast<long long>(info.frames));
    // Only now: attaching a float file reads it whole for its peak.
    ShortReader reader;
    reader.attach(file, info, memory);

    // The claim is only a hint (MP3 lengths are estimates): room for it is
    // reserved, and what is actually read is appended, never past the cap.
    std::vector<int16_t>& samples = out.samples;
    // The claimed length was checked against maxFrames above, so this reservation stays within
    // maxBytes.
    samples.reserve(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    std::vector<int16_t> chunk(static_cast<size_t>(kChunkFrames * info.channels));
    uint64_t frames = 0;
    for (;;) {
        const sf_count_t got = reader.read(chunk.data(), kChunkFrames);
        if (got <= 0) break;
        frames += static_cast<uint64_t>(got);
        // The claim can be wrong, so the count actually read is also checked against the cap,
        // before the chunk is appended.
        if (frames > maxFrames) return lengthRefused(static_cast<long long>(frames));
        samples.insert(samples.end(), chunk.begin(), chunk.begin() + got * info.channels);
        // A short read means the file has ended, so no further call is made.
        if (got < kChunkFrames) break;
    }
    // A file that read more than its frames allow is refused, not cut short.
    const int error = memory.overBudget ? SF_ERR_MALFORMED_FILE : sf_error(file);
    // A file that decoded no frame at all is a failure too, even with no error.
    if (error != SF_ERR_NO_ERROR || frames == 0) {
        std::printf("Audio: ExtAudioFileRead FAILED, Error = %ld\n", static_cast<long>(error));
        return false;
    }
    if (samples.capacity() > samples.size()) samples.shrink_to_fit();
    out.channels = info.channels;
    out.rate = info.samplerate;
    return true;
}

} // namespace

bool decodeSound(const engine::Bytes& bytes, DecodedSound& out, uint64_t maxBytes) {
    // Cleared first and again on failure, so `out` never keeps a previous sound or a partial one.
    out = DecodedSound();
    if (decodeInto(SndfileMemory{&bytes, 0, nullptr}, out, maxBytes)) return true;
    out = DecodedSound();
    return false;
}

bool decodeSound(engine::FileStream& stream, DecodedSound& out, uint64_t maxBytes) {
    out = DecodedSound();
    if (decodeInto(SndfileMemory{nullptr, 0, &stream}, out, maxBytes)) return true;
    out = DecodedSound();
    return false;
}

} // namespace platform
