#pragma once
// One walk of a window tree's input stage over one event set (see
// Window::onInputEvents): each window's own stages (Window::visitInput),
// then its child windows in list order, to any depth, by a loop over a stack
// of levels instead of recursion: deep window trees cost heap, not call
// stack. The walk is an object on the stack of the call that starts it; its
// levels live in storage kept by the game (from frame to frame), or in its
// own when there is no game or the game's is in use by another walk.
//
// Each level keeps its window's local-to-world transform, so a child's hit
// test takes its owner's transform from there instead of walking up the
// owner chain. A callback (any call into a script) may move or re-own
// anything: a level whose transform was taken before a call into a script
// takes it afresh (with the game) before its next child is visited.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/WeakRef.h"
#include "engine/input/InputEventSet.h"
#include "engine/math/Matrix4.h"

namespace engine {

class Game;
class Window;

class WindowInputWalk {
public:
    // One window whose own stages have run and whose children are still to
    // be visited.
    struct Level {
        WeakRef<Window> window;
        float d;   // the children's owner step
        int count; // slots present when its stages ended
        int next;  // the next slot to visit
        Matrix4<float> localToWorld;
        Matrix4<float> worldToLocal;
        const Game* game;
        uint64_t scriptCalls; // scriptCallsMade() when the transform was taken
    };

    // The levels of the walks of one owner, kept between walks.
    class Storage {
    public:
        Storage() = default;
        Storage(const Storage&) = delete;
        Storage& operator=(const Storage&) = delete;

    private:
        friend class WindowInputWalk;
        std::vector<Level> m_levels;
        bool m_inUse = false;
    };

    // A walk over `events` in `storage` (null: storage of its own).
    WindowInputWalk(input::InputEventSet& events, Storage* storage);
    ~WindowInputWalk();
    WindowInputWalk(const WindowInputWalk&) = delete;
    WindowInputWalk& operator=(const WindowInputWalk&) = delete;

    // Visits `first` with its owner's step `dt`, then every window the
    // visits lead to.
    void run(Window& first, float dt);

    // For the window being visited (Window::visitInput): its owner's
    // world-to-owner transform and the game its hit test reads.
    const Matrix4<float>& worldToOwner() const { return m_worldToOwner; }
    const Game* game() const { return m_game; }
    // After its own stages: its child windows are visited next, each with
    // owner step `d`.
    void visitChildren(Window& window, float d);
    // Instead of its own stages: `child` (owned by `window`) is visited in
    // its place, with owner step `dt` (a dialog's active dialog).
    void handOver(Window& window, Window& child, float dt);

private:
    // Sets the transforms for a visit of `window` from scratch.
    void takeOwnerOf(const Window& window);
    // Takes `level`'s transform and game afresh when a script ran since.
    static void refresh(Level& level);

    input::InputEventSet& m_events;
    Storage m_own;
    Storage& m_storage;
    std::vector<Level>& m_levels;
    // The next window to visit and its owner step (set by run, handOver and
    // the loop), with its owner's transforms.
    WeakRef<Window> m_next;
    float m_nextDt = 0.0f;
    Matrix4<float> m_ownerToWorld;
    Matrix4<float> m_worldToOwner;
    const Game* m_game = nullptr;
    uint64_t m_scriptCalls = 0;
};

} // namespace engine
