#pragma once
// SpriteSheet: the parsed ".animation" file that may come with a texture. It
// cuts the picture into named frames and strings frames into named, timed
// animations (the first is the default). Shared read-only (std::shared_ptr
// to const) by the texture cache entry and every animated instance of the
// texture; never changed after loading. Parsing needs no GL.
//
// The file is a JSON object:
//   "frames":     [{"name": string, "offset": {"x", "y"}, "size": {"x", "y"}}]
//   "animations": [{"name": string, "loops": bool,
//                   "key_frames": [{"frame": string, "duration": seconds}]}]
// A member is taken only when it has the expected type (strings for names, a
// boolean for "loops", a number or boolean (0 or 1) for numbers); otherwise
// it keeps its default ("", true, 0). A null array element counts as an empty
// object; other non-object elements are skipped with a log line. Offsets and
// sizes are fractions of the picture, origin at its bottom-left corner.
// Numbers beyond the float range are limited to it.
//
// Bounds: a sheet's text is at most kMaxTextBytes (a larger file is not read),
// JSON nesting at most kMaxDepth; at most kMaxFrames frames, kMaxAnimations
// animations and kMaxKeyFrames key frames in all, counted from the parsed
// arrays before any frame is built. A sheet over a bound fails with a log line.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/URI.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector2.h"

namespace engine {

class SpriteSheet {
public:
    struct Frame {
        std::string name;
        Vector2<float> offset; // lower-left corner, in fractions of the picture
        Vector2<float> size;   // width and height, same units
        // Translation by (offset, 1) times scale by (size, 1): maps a texture
        // coordinate (u, v) to offset + size * (u, v).
        Matrix4<float> matrix = Matrix4<float>::createIdentity();
    };
    struct KeyFrame {
        int32_t frame = 0;  // index into frames, resolved from `name`
        std::string name;   // the frame's name as written
        float duration = 0; // seconds shown; zero or less passes at once
    };
    struct Animation {
        std::string name;
        bool loops = true;
        std::vector<KeyFrame> key_frames;
    };

    static constexpr size_t kMaxTextBytes = size_t(1) << 20;
    static constexpr unsigned kMaxDepth = 64;
    static constexpr size_t kMaxFrames = 4096;
    static constexpr size_t kMaxAnimations = 1024;
    static constexpr size_t kMaxKeyFrames = 16384;

    std::vector<Frame> frames;
    std::vector<Animation> animations;

    // Reads the sheet named by `uri` through the file layer, parses and
    // validates it. On success `table` holds the new sheet and the result is
    // true; otherwise `table` is unchanged. A missing or empty file fails
    // silently; a parse or validation failure logs its reason.
    static bool load(std::shared_ptr<const SpriteSheet>& table, const URI& uri);
    // Parses and validates `length` bytes of JSON text. Null (and the reason
    // in the log) when the text is not JSON or the sheet is not valid: at
    // least one frame and one animation, unique non-empty frame and animation
    // names, at least one key frame per animation, each naming a frame.
    static std::shared_ptr<const SpriteSheet> parse(const char* text, size_t length);

private:
    bool validate();
};

} // namespace engine
