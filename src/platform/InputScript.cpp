/*
 * Reads the step script into m_steps and answers, for any given frame, which SDL events to queue,
 * which screenshots to save and whether to stop. Events go onto SDL's own queue with
 * SDL_PushEvent, tagged with the window ID passed in, so they reach the handlers like real input.
 * Presses from clicks and keys are queued before their frame and their releases before the next
 * frame; window events are queued once. Each query scans all steps, so several steps may share a
 * frame and act in script order.
 */
#include "platform/InputScript.h"

#include <SDL.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

struct NamedWindowEvent {
    const char* name;
    uint8_t event;
};

// The action words of the window-event steps and the SDL window event each one queues.
const NamedWindowEvent kWindowEvents[] = {
    {"focus-lost", SDL_WINDOWEVENT_FOCUS_LOST}, {"focus-gained", SDL_WINDOWEVENT_FOCUS_GAINED},
    {"minimize", SDL_WINDOWEVENT_MINIMIZED},    {"restore", SDL_WINDOWEVENT_RESTORED},
    {"close", SDL_WINDOWEVENT_CLOSE},
};

// Only left-button events are made, each with one click, and the state follows the type as in
// SDL's own events.
void pushButton(uint32_t type, uint32_t windowID, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = windowID;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The scancode is looked up from the key code so that handlers reading either field see the same
// key; the zeroed event carries no modifiers.
void pushKey(uint32_t type, uint32_t windowID, int32_t key) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = windowID;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

} // namespace

bool InputScript::parse(const std::string& text, std::string& error) {
    // Steps are cleared here and again on any bad line, so a failed parse leaves no steps rather
    // than a partial script.
    m_steps.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // The line count is taken before any skipping, so error numbers match the file's lines,
        // with blank and comment lines included.
        ++number;
        std::istringstream words(line);
        std::string first;
        // Once read, first is non-empty, so first[0] exists; a '#' after leading blanks also
        // starts a comment.
        if (!(words >> first) || first[0] == '#') continue;
        Step step;
        std::string action;
        char* end = nullptr;
        errno = 0;
        // The whole first word must be the number. For example, "12x click" stops strtol at 'x',
        // an overflow sets errno, and 0 or anything above kMaxFrame is refused; an action word
        // must follow.
        step.frame = std::strtol(first.c_str(), &end, 10);
        bool good = *end == '\0' && errno == 0 && step.frame > 0 && step.frame <= kMaxFrame &&
                    static_cast<bool>(words >> action);
        if (good && action == "click") {
            step.kind = Step::Kind::Click;
            good = static_cast<bool>(words >> step.x >> step.y);
        } else if (good && action == "key") {
            std::string name;
            step.kind = Step::Kind::Key;
            good = static_cast<bool>(words >> name);
            if (good) step.key = SDL_GetKeyFromName(name.c_str());
            good = good && step.key != SDLK_UNKNOWN;
        } else if (good && action == "screenshot") {
            step.kind = Step::Kind::Screenshot;
            good = static_cast<bool>(words >> step.file);
        } else if (good && action == "quit") {
            step.kind = Step::Kind::Quit;
        } else if (good) {
            // Any other word must match a name in kWindowEvents; an unknown word leaves good
            // false.
            good = false;
            for (const NamedWindowEvent& named : kWindowEvents)
                if (action == named.name) {
                    step.kind = Step::Kind::WindowEvent;
                    step.windowEvent = named.event;
                    good = true;
                }
        }
        std::string extra;
        // A word left over, such as a third number after click, makes the line bad.
        if (good && (words >> extra)) good = false;
        if (!good) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            m_steps.clear();
            return false;
        }
        m_steps.push_back(step);
    }
    return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    // The whole file is read before parsing; an empty file parses to no steps and succeeds.
    text << in.rdbuf();
    return parse(text.str(), error);
}

void InputScript::pushEventsBefore(long frame, uint32_t windowID) const {
    for (const Step& step : m_steps) {
        const bool now = step.frame == frame;
        // A step pressed at frame N is released before frame N + 1. For example, "5 click 10 20"
        // queues a motion and a press before frame 5 and the release before frame 6.
        const bool release = step.frame + 1 == frame;
        switch (step.kind) {
        case Step::Kind::Click:
            if (now) {
                // The motion comes first so the pointer is already at (x, y) when the press
                // arrives, as with a real click.
                SDL_Event motion{};
                motion.type = SDL_MOUSEMOTION;
                motion.motion.windowID = windowID;
                motion.motion.x = step.x;
                motion.motion.y = step.y;
                SDL_PushEvent(&motion);
                pushButton(SDL_MOUSEBUTTONDOWN, windowID, step.x, step.y);
            }
            if (release) pushButton(SDL_MOUSEBUTTONUP, windowID, step.x, step.y);
            break;
        case Step::Kind::Key:
            if (now) pushKey(SDL_KEYDOWN, windowID, step.key);
            if (release) pushKey(SDL_KEYUP, windowID, step.key);
            break;
        case Step::Kind::WindowEvent:
            if (now) {
                SDL_Event e{};
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = windowID;
                e.window.event = step.windowEvent;
                SDL_PushEvent(&e);
            }
            break;
        // Screenshot and quit steps queue nothing here; screenshotsAt and quitsAfter answer for
        // them.
        default:
            break;
        }
    }
}

std::vector<std::string> InputScript::screenshotsAt(long frame) const {
    std::vector<std::string> files;
    for (const Step& step : m_steps)
        if (step.kind == Step::Kind::Screenshot && step.frame == frame) files.push_back(step.file);
    return files;
}

bool InputScript::quitsAfter(long frame) const {
    for (const Step& step : m_steps)
        if (step.kind == Step::Kind::Quit && step.frame == frame) return true;
    return false;
}

} // namespace platform
