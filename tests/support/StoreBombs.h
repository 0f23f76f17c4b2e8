#pragma once
// Structure bombs for the player's stores and the sound decoder, in the
// shape of InputBombs.h: the largest input each bound allows and one more.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/SndfileMemory.h"
#include "sound/SoundDecoder.h"
#include "support/Bomb.h"
#include "support/SoundFiles.h"
#include "support/TempFolder.h"
#include "system/PlistXml.h"

namespace bombs {

// `count` keys built from "Ez" and "FY", which share libplist's hash buckets.
inline std::string plistKeys(size_t count) {
    std::string text = "<plist><dict>";
    for (size_t i = 0; i < count; ++i) {
        text += "<key>";
        for (int bit = 0; bit < 11; ++bit)
            text += (i >> bit) & 1 ? "Ez" : "FY";
        text += "</key><true/>";
    }
    return text + "</dict></plist>";
}

// An array holding `count - 1` empty arrays: `count` containers.
inline std::string plistContainers(size_t count) {
    std::string text = "<plist><array>";
    for (size_t i = 1; i < count; ++i)
        text += "<array/>";
    return text + "</array></plist>";
}

inline std::string plistNested(int levels) {
    std::string text = "<plist>";
    for (int i = 0; i < levels; ++i)
        text += "<array>";
    for (int i = 0; i < levels; ++i)
        text += "</array>";
    return text + "</plist>";
}

// `body` in the document the writer makes, without its blanks (the form it
// writes when its indented one would be over the size cap).
inline std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD "
           "PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist "
           "version=\"1.0\">" +
           body + "</plist>";
}

// A string value padding the text to exactly `size` bytes.
inline std::string plistOfSize(size_t size) {
    std::string text = plistDocument("<string></string>");
    text.insert(text.size() - std::string("</string></plist>").size(), size - text.size(), 'x');
    return text;
}

// An array of `strings` strings sharing `entities` "&lt;" at their starts,
// each padded with 'x' to `run` bytes from its "string>" to the next '<'
// (libplist moves the rest of that run for each entity it replaces).
inline std::string plistEntities(size_t strings, size_t entities, size_t run) {
    std::string body = "<array>";
    for (size_t i = 0; i < strings; ++i) {
        std::string item = "<string>";
        for (size_t e = 0; e < entities / strings + (i < entities % strings); ++e)
            item += "&lt;";
        if (item.size() - 1 < run) item.append(run - (item.size() - 1), 'x');
        body += item + "</string>";
    }
    return plistDocument(body + "</array>");
}

inline bool loadPlist(const Bytes& bytes) {
    return platform::parsePlistXml(reinterpret_cast<const char*>(bytes.data()), bytes.size())
        .has_value();
}

// A mono 16-bit WAV of `frames` frames of silence at `rate` Hz.
inline Bytes wav(uint32_t rate, uint32_t frames) {
    const uint32_t data = frames * 2;
    Bytes out;
    const auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + data, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(data, 4);
    out.resize(out.size() + data, 0);
    return out;
}

// Half a second of Ogg Opus with `zeros` zero bytes before its last page,
// as an interrupted download leaves it (its length is read from that page).
inline Bytes opusWithZeros(size_t zeros) {
    const zvtest::TempFolder folder;
    zvtest::ToneSpec tone;
    tone.seconds = 0.5;
    tone.rate = 48000;
    tone.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    if (!zvtest::writeTone(folder.file("t.opus"), tone)) return Bytes();
    const std::optional<std::string> text = folder.read("t.opus");
    if (!text) return Bytes();
    const size_t last = text->rfind("OggS");
    if (last == std::string::npos || last == 0) return Bytes();
    Bytes out(text->begin(), text->begin() + long(last));
    out.resize(out.size() + zeros, 0);
    out.insert(out.end(), text->begin() + long(last), text->end());
    return out;
}

inline bool loadSound(const Bytes& bytes) {
    platform::DecodedSound sound;
    return platform::decodeSound(bytes, sound);
}

inline std::vector<Bomb> storeAndSoundBombs() {
    const uint32_t capFrames = uint32_t(platform::kMaxDecodedSoundBytes / 2);
    return {
        {"plist most keys", true, [] { return bytesOf(plistKeys(platform::kMaxPlistKeys)); },
         loadPlist},
        {"plist most keys + 1", false,
         [] { return bytesOf(plistKeys(platform::kMaxPlistKeys + 1)); }, loadPlist},
        {"plist most containers", true,
         [] { return bytesOf(plistContainers(platform::kMaxPlistContainers)); }, loadPlist},
        {"plist most containers + 1", false,
         [] { return bytesOf(plistContainers(platform::kMaxPlistContainers + 1)); }, loadPlist},
        {"plist deepest", true, [] { return bytesOf(plistNested(platform::kMaxPlistDepth)); },
         loadPlist},
        {"plist deepest + 1", false,
         [] { return bytesOf(plistNested(platform::kMaxPlistDepth + 1)); }, loadPlist},
        {"plist longest text", true, [] { return bytesOf(plistOfSize(platform::kMaxPlistBytes)); },
         loadPlist},
        {"plist longest text + 1", false,
         [] { return bytesOf(plistOfSize(platform::kMaxPlistBytes + 1)); }, loadPlist},
        // The slowest entities within the caps: all of them, at the starts
        // of 15 runs of the longest (16 do not fit in 1 MiB).
        {"plist most entities", true,
         [] {
             return bytesOf(
                 plistEntities(15, platform::kMaxPlistEntities, platform::kMaxPlistEntityText));
         },
         loadPlist},
        {"plist most entities + 1", false,
         [] {
             return bytesOf(
                 plistEntities(15, platform::kMaxPlistEntities + 1, platform::kMaxPlistEntityText));
         },
         loadPlist},
        {"plist longest text holding an entity", true,
         [] { return bytesOf(plistEntities(1, 1, platform::kMaxPlistEntityText)); }, loadPlist},
        {"plist longest text holding an entity + 1", false,
         [] { return bytesOf(plistEntities(1, 1, platform::kMaxPlistEntityText + 1)); }, loadPlist},
        // 1 MiB of "&lt;" in one string: 11 s in libplist before the caps.
        {"plist text of entities", false,
         [] { return bytesOf(plistEntities(1, (platform::kMaxPlistBytes - 300) / 4, 0)); },
         loadPlist},
        {"sound highest rate", true, [] { return wav(platform::kMaxSampleRate, 1000); }, loadSound},
        {"sound highest rate + 1", false, [] { return wav(platform::kMaxSampleRate + 1, 1000); },
         loadSound},
        {"sound largest decoded", true, [=] { return wav(44100, capFrames); }, loadSound},
        {"sound largest decoded + 1 frame", false, [=] { return wav(44100, capFrames + 1); },
         loadSound},
        // The zeros are read while the budget lasts: its base, and a little
        // for the frames decoded before them.
        {"sound zeros before its last page, within the read budget", true,
         [] { return opusWithZeros(size_t(platform::kReadBaseBytes) - (size_t(1) << 20)); },
         loadSound},
        {"sound zeros before its last page, past the read budget", false,
         [] { return opusWithZeros(size_t(platform::kReadBaseBytes) + (size_t(2) << 20)); },
         loadSound},
    };
}

} // namespace bombs
