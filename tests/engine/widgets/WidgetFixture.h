#pragma once
// A game's root with a 256 x 256 orthographic window camera (so window
// world units equal screen pixels exactly) and a plain top Window, plus a
// script caller that records callbacks and can act inside them.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Game.h"
#include "engine/RootActor.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/input/InputEventSet.h"
#include "engine/input/TouchEvent.h"
#include "engine/widgets/Window.h"
#include "support/RecordingScriptCaller.h"

namespace widgets_test {

using V2 = Vector2<float>;
using V3 = Vector3<float>;
using engine::input::TouchEvent;

// Records like RecordingScriptCaller and then runs `inFunction` with the
// name of the function value just called (what a callback does).
class ActingScriptCaller : public test::RecordingScriptCaller {
public:
    bool callFunction(const engine::ScriptValue& function, const engine::ScriptArg* args,
                      std::size_t count) override {
        const bool result = RecordingScriptCaller::callFunction(function, args, count);
        if (inFunction) inFunction(static_cast<Table*>(function.handle())->name);
        return result;
    }
    std::function<void(const std::string& function)> inFunction;
};

class WidgetTest : public testing::Test {
protected:
    WidgetTest() {
        root.setGame(&game);
        camera = new engine::OrthographicCamera;
        root.spawn(camera);
        camera->world_size = V2(256, 256);
        camera->clipping_planes = V2(0, 1);
        game.setWindowCamera(camera);
        top = new engine::Window;
        root.spawn(top);
    }
    ~WidgetTest() override { engine::ActorBase::deleteOwnedTree(&root); }

    // Spawns a new W under `owner` with the given size and location.
    template <class W>
    W* spawn(engine::ActorBase* owner, V2 size = V2(0, 0), V3 location = V3(0, 0, 0)) {
        auto* widget = new W;
        EXPECT_EQ(owner->spawn(widget), widget);
        widget->size = size;
        widget->location = location;
        return widget;
    }

    // Points the five callbacks of `w` at functions named prefix + "enter",
    // "hover", "exit", "press" and "release".
    void attachCallbacks(engine::Window* w, const std::string& prefix = "") {
        w->on_enter = scripts.makeTable(prefix + "enter");
        w->on_hover = scripts.makeTable(prefix + "hover");
        w->on_exit = scripts.makeTable(prefix + "exit");
        w->on_press = scripts.makeTable(prefix + "press");
        w->on_release = scripts.makeTable(prefix + "release");
    }

    // Moves `t` to the window world point (x, y) in state `type`, as the
    // platform does between frames (the per-frame location cache is reset).
    static void set(TouchEvent& t, TouchEvent::InputType type, float x, float y) {
        t.type = type;
        t.location = V2(x / 256.0f, y / 256.0f);
        t.clearCache();
    }

    // One frame of the window tree's input: a fresh set of `events` given to
    // `window` (the top window by default). Returns what is left in the set.
    engine::input::InputEventSet frame(std::vector<engine::input::InputEvent*> events,
                                       engine::Window* window = nullptr, float dt = 0.25f) {
        engine::input::InputEventSet set(events.begin(), events.end());
        (window ? window : top)->onInputEvents(set, dt);
        return set;
    }

    // The recorded calls with the window argument stripped: "enter", ...
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const std::string& call : scripts.calls)
            out.push_back(call.substr(0, call.find('(')));
        return out;
    }

    ActingScriptCaller scripts;
    engine::Game game;
    engine::RootActor root;
    engine::OrthographicCamera* camera = nullptr;
    engine::Window* top = nullptr;
};

} // namespace widgets_test
