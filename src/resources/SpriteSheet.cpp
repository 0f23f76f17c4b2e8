/*
 * Turns JSON text into an immutable sprite sheet in fixed stages: load fetches the bytes, parse
 * checks the size, then the JSON syntax, then the array counts, then reads the members into a new
 * sheet and validates it. Any failing stage returns null, and load then leaves the caller's table
 * alone. The readers in the anonymous namespace never throw and fall back to defaults. Names stay
 * strings until validate resolves each key frame's name to a frame index, so reading order between
 * frames and animations does not matter.
 */
#include "resources/SpriteSheet.h"

#include <json/json.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#include "engine/DebugLog.h"
#include "resources/File.h"
#include "resources/Files.h"

namespace engine {

namespace {

// Typed reads that never throw: a member of the wrong type, or a member of
// something that is not an object, gives the default.

const Json::Value* member(const Json::Value& object, const char* key) {
    // A non-object yields null, so every reader below sees a missing member and returns its
    // default.
    if (!object.isObject()) return nullptr;
    return object.find(key, key + std::strlen(key));
}

std::string readString(const Json::Value& object, const char* key) {
    const Json::Value* value = member(object, key);
    return value && value->isString() ? value->asString() : std::string();
}

bool readBool(const Json::Value& object, const char* key, bool fallback) {
    const Json::Value* value = member(object, key);
    return value && value->isBool() ? value->asBool() : fallback;
}

// A JSON number as a float, limited to the float range (a double beyond it
// has no float value).
float toFloat(double value) {
    // NaN becomes 0 and infinities clamp like any out-of-range value, e.g. 1e40 gives FLT_MAX, so
    // every stored number is finite.
    if (std::isnan(value)) return 0.0f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

float readNumber(const Json::Value& object, const char* key) {
    const Json::Value* value = member(object, key);
    if (!value) return 0.0f;
    // A boolean counts as a number, so "duration": true reads as 1 second.
    if (value->isBool()) return value->asBool() ? 1.0f : 0.0f;
    if (value->isNumeric()) return toFloat(value->asDouble());
    return 0.0f;
}

Vector2<float> readVector(const Json::Value& object, const char* key) {
    const Json::Value* value = member(object, key);
    // A non-object vector, or missing x or y, gives zeros for the missing parts rather than
    // failing.
    if (!value || !value->isObject()) return Vector2<float>();
    return Vector2<float>(readNumber(*value, "x"), readNumber(*value, "y"));
}

// Calls visit(element) for each object element of the array object[key]; a
// null element is visited as an empty object, anything else is skipped.
template <class Visit>
void forEachObject(const Json::Value& object, const char* key, const char* what, Visit visit) {
    const Json::Value* array = member(object, key);
    if (!array || !array->isArray()) return;
    for (Json::ArrayIndex i = 0; i < array->size(); ++i) {
        const Json::Value& element = (*array)[i];
        // A null element reaches visit and reads as all defaults. For frames, animations and key
        // frames alike, that leaves an empty name, which validate later rejects.
        if (element.isObject() || element.isNull())
            visit(element);
        else
            dbg::print("animated texture json: %s %u is not an object, skipped", what, i);
    }
}

bool parseJson(const char* text, size_t length, Json::Value& root) {
    // A null pointer is parsed as text that starts at an empty string.
    if (!text) text = "";
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // The reader throws once nesting passes the stack limit. The catch below turns that into an
    // ordinary parse failure.
    builder["stackLimit"] = SpriteSheet::kMaxDepth;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        return reader->parse(text, text + length, &root, &errors);
    } catch (const std::exception&) {
        return false; // nesting beyond the reader's depth limit
    }
}

size_t arraySize(const Json::Value& object, const char* key) {
    const Json::Value* array = member(object, key);
    return array && array->isArray() ? array->size() : 0;
}

// Checks the counts against the caps before anything is built.
bool withinCounts(const Json::Value& root) {
    const size_t frames = arraySize(root, "frames");
    const size_t animations = arraySize(root, "animations");
    size_t keyFrames = 0;
    // Frames and animations are capped before the key-frame loop, so that loop visits at most
    // kMaxAnimations elements.
    if (frames > SpriteSheet::kMaxFrames || animations > SpriteSheet::kMaxAnimations) {
        dbg::print("animated texture json error: %zu frames and %zu animations, more than %zu "
                   "and %zu!",
                   frames, animations, SpriteSheet::kMaxFrames, SpriteSheet::kMaxAnimations);
        return false;
    }
    forEachObject(root, "animations", "animation", [&](const Json::Value& element) {
        // The raw array size includes elements that read will skip, so this sum is an upper bound
        // on the key frames built.
        keyFrames += arraySize(element, "key_frames");
    });
    if (keyFrames > SpriteSheet::kMaxKeyFrames) {
        dbg::print("animated texture json error: %zu key frames, more than %zu!", keyFrames,
                   SpriteSheet::kMaxKeyFrames);
        return false;
    }
    return true;
}

void read(const Json::Value& root, SpriteSheet& sheet) {
    forEachObject(root, "frames", "frame", [&](const Json::Value& element) {
        SpriteSheet::Frame frame;
        frame.name = readString(element, "name");
        frame.offset = readVector(element, "offset");
        frame.size = readVector(element, "size");
        // Scale first, then translate. With offset (0.5, 0.25) and size (0.5, 0.5), texture
        // coordinate (1, 1) maps to (1.0, 0.75). The translate's z of 1 is carried into the matrix
        // as given.
        frame.matrix = Matrix4<float>::createTranslate(frame.offset.x, frame.offset.y, 1.0f) *
                       Matrix4<float>::createScale(frame.size.x, frame.size.y, 1.0f);
        sheet.frames.push_back(std::move(frame));
    });
    forEachObject(root, "animations", "animation", [&](const Json::Value& element) {
        // The reference to back() stays valid inside the nested visit, because that visit appends
        // only to this animation's key_frames and never to sheet.animations.
        sheet.animations.emplace_back();
        SpriteSheet::Animation& animation = sheet.animations.back();
        animation.name = readString(element, "name");
        animation.loops = readBool(element, "loops", true);
        forEachObject(element, "key_frames", "key frame", [&](const Json::Value& keyElement) {
            SpriteSheet::KeyFrame key;
            key.name = readString(keyElement, "frame");
            key.duration = readNumber(keyElement, "duration");
            animation.key_frames.push_back(std::move(key));
        });
    });
}

} // namespace

bool SpriteSheet::load(std::shared_ptr<const SpriteSheet>& table, const URI& uri) {
    const FilePtr file = Files::get().getFile(uri);
    if (!file) return false;
    Bytes bytes;
    // The byte cap is handed to the file layer. An empty result, whatever its cause, fails here
    // without a log line.
    file->getData(bytes, kMaxTextBytes);
    if (bytes.empty()) return false;
    std::shared_ptr<const SpriteSheet> sheet =
        parse(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!sheet) return false;
    // The table is assigned only after parse succeeded, so a failed reload keeps the previous
    // sheet.
    table = std::move(sheet);
    return true;
}

std::shared_ptr<const SpriteSheet> SpriteSheet::parse(const char* text, size_t length) {
    // The size is checked before any parsing, so an oversized text costs no JSON work.
    if (length > kMaxTextBytes) {
        dbg::print("animated texture json error: %zu bytes, more than %zu!", length, kMaxTextBytes);
        return nullptr;
    }
    Json::Value root;
    if (!parseJson(text, length, root)) {
        dbg::print("animated texture json error: parsing failed!");
        return nullptr;
    }
    // Counts are checked on the parsed tree before read allocates any frame or animation.
    if (!withinCounts(root)) return nullptr;
    auto sheet = std::make_shared<SpriteSheet>();
    read(root, *sheet);
    // Structural rules are checked only after everything is read, since key frames may name frames
    // in any order.
    if (!sheet->validate()) return nullptr;
    return sheet;
}

bool SpriteSheet::validate() {
    if (frames.empty()) {
        dbg::print("animated texture json error: at least one frame must exist!");
        return false;
    }
    std::unordered_map<std::string, int32_t> frameIndex;
    for (size_t i = 0; i < frames.size(); ++i) {
        const std::string& name = frames[i].name;
        if (name.empty()) {
            dbg::print("animated texture json error: frame name cannot be an empty string!");
            return false;
        }
        // Indices fit in int32 because frames are capped at kMaxFrames. A repeated name fails the
        // insert and rejects the sheet rather than shadowing the earlier frame.
        if (!frameIndex.emplace(name, static_cast<int32_t>(i)).second) {
            dbg::print("animated texture json error: duplicate frame '%s' found!", name.c_str());
            return false;
        }
    }
    if (animations.empty()) {
        dbg::print("animated texture json error: at least one animation must exist!");
        return false;
    }
    std::unordered_set<std::string> animationNames;
    for (Animation& animation : animations) {
        const char* name = animation.name.c_str();
        if (animation.name.empty()) {
            dbg::print("animated texture json error: animation name cannot be an empty string!");
            return false;
        }
        if (!animationNames.insert(animation.name).second) {
            dbg::print("animated texture json error: duplicate animation '%s' found!", name);
            return false;
        }
        if (animation.key_frames.empty()) {
            dbg::print("animated texture json error: animation '%s' must have at least one "
                       "keyframe!",
                       name);
            return false;
        }
        for (KeyFrame& key : animation.key_frames) {
            if (key.name.empty()) {
                dbg::print(
                    "animated texture json error: keyframe frame cannot be an empty string!");
                return false;
            }
            const auto found = frameIndex.find(key.name);
            if (found == frameIndex.end()) {
                dbg::print("animated texture json error: keyframe frame '%s' does not exist in "
                           "frame list!",
                           key.name.c_str());
                return false;
            }
            // Resolving here fills key.frame, which read left at 0. A sheet that passes validation
            // has every key frame pointing at a real frame.
            key.frame = found->second;
        }
    }
    return true;
}

} // namespace engine
