#pragma once
// Scripted input for unattended runs (the end-to-end tests, `make run`
// without a display): a text file of steps, one a line, each starting with
// the frame before which it happens:
//
//   <frame> click <x> <y>       left button pressed at window point (x, y),
//                               released one frame later
//   <frame> key <name>          key pressed, released one frame later (SDL
//                               key names: "Escape", "Space", "Left", "A")
//   <frame> focus-lost | focus-gained | minimize | restore | close
//                               the window event of that name
//   <frame> screenshot <file>   the picture of that frame saved as PNG
//   <frame> quit                the run ends after that frame
//
// Blank lines and lines starting with '#' are skipped; frames count from 1
// to kMaxFrame.
// A line that cannot be read is an error naming the line. Main thread only.

#include <SDL_events.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class InputScript {
public:
    struct Step {
        enum class Kind { Click, Key, WindowEvent, Screenshot, Quit };
        long frame = 0;
        Kind kind = Kind::Quit;
        int x = 0;
        int y = 0;
        int32_t key = 0;         // SDL_Keycode
        uint8_t windowEvent = 0; // SDL_WINDOWEVENT_* (SDL_WINDOWEVENT_CLOSE for close)
        std::string file;
    };

    // The last frame a step may name (about 190 days at 60 frames a second).
    static constexpr long kMaxFrame = 1000000000;

    // Reads `text`; false with `error` set ("line N: ...") when a line is bad.
    bool parse(const std::string& text, std::string& error);
    // Reads the file at `path`.
    bool load(const std::string& path, std::string& error);

    const std::vector<Step>& steps() const { return m_steps; }

    // Queues the SDL events due before frame `frame` for window `windowID`
    // (presses of this frame, releases of the previous frame's presses).
    void pushEventsBefore(long frame, uint32_t windowID) const;
    // The screenshot files of frame `frame`.
    std::vector<std::string> screenshotsAt(long frame) const;
    // Whether the run ends after frame `frame`.
    bool quitsAfter(long frame) const;

private:
    std::vector<Step> m_steps;
};

} // namespace platform
