#pragma once
// Sound files made by the tests themselves with libsndfile: a sine tone of
// a given length, channel count, rate and file format.

#include <sndfile.h>

#include <cmath>
#include <string>
#include <vector>

namespace zvtest {

struct ToneSpec {
    double seconds = 0.1;
    int channels = 1;
    int rate = 22050;
    int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    double amplitude = 0.5;
};

// Writes the tone to `path`; false when libsndfile refuses the format.
inline bool writeTone(const std::string& path, const ToneSpec& spec = ToneSpec()) {
    SF_INFO info{};
    info.samplerate = spec.rate;
    info.channels = spec.channels;
    info.format = spec.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(spec.seconds * spec.rate);
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(spec.channels));
    for (sf_count_t i = 0; i < frames; ++i)
        for (int c = 0; c < spec.channels; ++c)
            samples[static_cast<size_t>(i * spec.channels + c)] = static_cast<float>(
                spec.amplitude * std::sin(2.0 * M_PI * 440.0 * (c + 1) * double(i) / spec.rate));
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    sf_close(file);
    return ok;
}

} // namespace zvtest
