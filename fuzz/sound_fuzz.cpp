// Arbitrary bytes decoded as a sound file through the decoder the sound
// service uses, with a small size cap so that the refusal paths are reached
// too. A decoded sound must be mono or stereo, have a rate, hold whole
// frames and stay under the cap.
//
// libsndfile itself leaks a little when an Ogg file fails to open; those
// leaks (inside libsndfile and the Vorbis and Ogg libraries) are suppressed
// for this target only.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sound/SoundDecoder.h"

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libsndfile.so\nleak:libvorbis.so\nleak:libogg.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The decoder's failure lines go to standard output.
    if (!std::freopen("/dev/null", "w", stdout)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::Bytes bytes(data, data + size);
    constexpr uint64_t kCap = uint64_t(1) << 20;
    platform::DecodedSound sound;
    if (platform::decodeSound(bytes, sound, kCap)) {
        if (sound.channels < 1 || sound.channels > 2 || sound.rate < 1 || sound.samples.empty() ||
            sound.samples.size() % static_cast<size_t>(sound.channels) != 0 ||
            sound.samples.size() * sizeof(int16_t) > kCap)
            std::abort();
    } else if (!sound.samples.empty() || sound.channels != 0) {
        std::abort();
    }
    return 0;
}
