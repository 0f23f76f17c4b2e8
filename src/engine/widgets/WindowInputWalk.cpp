/*
 * Runs a window tree's input visits as a loop. m_next holds the one window to visit now, and
 * m_levels is a stack of windows whose children remain. The loop visits m_next when it is set;
 * otherwise it takes the next child slot of the top level, refreshing that level's transform if a
 * script ran since it was taken. Levels that are finished, or whose window was deleted, are
 * popped.
 */
#include "engine/widgets/WindowInputWalk.h"

#include "engine/ScriptCalls.h"
#include "engine/widgets/Window.h"

namespace engine {

namespace {
WindowInputWalk::Storage& usable(WindowInputWalk::Storage* storage, WindowInputWalk::Storage& own,
                                 bool inUse) {
    // A walk started from a callback while the game's storage is in use gets its own, so it cannot
    // clear the outer walk's levels.
    return storage && !inUse ? *storage : own;
}
} // namespace

WindowInputWalk::WindowInputWalk(input::InputEventSet& events, Storage* storage)
    : m_events(events), m_storage(usable(storage, m_own, storage && storage->m_inUse)),
      m_levels(m_storage.m_levels) {
    m_storage.m_inUse = true;
    m_levels.clear();
}

WindowInputWalk::~WindowInputWalk() {
    m_levels.clear();
    m_storage.m_inUse = false;
}

void WindowInputWalk::run(Window& first, float dt) {
    m_next.reset(&first);
    m_nextDt = dt;
    takeOwnerOf(first);
    for (;;) {
        if (Window* window = m_next.get()) {
            m_next.reset();
            window->visitInput(*this, m_events, m_nextDt); // may set m_next or push a level
            continue;
        }
        if (m_levels.empty()) return;
        Level& level = m_levels.back();
        Window* window = level.window.get();
        // The slots present when its stages ended; none once it is deleted.
        if (!window || level.next >= level.count) {
            m_levels.pop_back();
            continue;
        }
        // Slots that are null or hold a non-Window actor are skipped; the slot index still
        // advances.
        Window* child = kindCast<Window>(window->getOwned(level.next++));
        if (!child) continue;
        refresh(level);
        m_next.reset(child);
        m_nextDt = level.d;
        m_ownerToWorld = level.localToWorld;
        m_worldToOwner = level.worldToLocal;
        m_game = level.game;
        m_scriptCalls = level.scriptCalls;
    }
}

void WindowInputWalk::visitChildren(Window& window, float d) {
    // A child's owner-to-world transform is this window's local-to-world transform, so the child's
    // hit test inverts it instead of walking up the owner chain.
    const Matrix4<float> localToWorld = m_ownerToWorld * window.getLocalToOwnerMx();
    m_levels.push_back({WeakRef<Window>(&window), d, window.getNumOwned(), 0, localToWorld,
                        localToWorld.inverted(), m_game, m_scriptCalls});
}

void WindowInputWalk::handOver(Window& window, Window& child, float dt) {
    // When a script has run since the transform was taken, the child's owner transform is read
    // from scratch. Otherwise the current one is extended by one step through window's local
    // transform.
    if (m_scriptCalls != scriptCallsMade()) {
        takeOwnerOf(child);
    } else {
        m_ownerToWorld = m_ownerToWorld * window.getLocalToOwnerMx();
        m_worldToOwner = m_ownerToWorld.inverted();
    }
    m_next.reset(&child);
    m_nextDt = dt;
}

void WindowInputWalk::takeOwnerOf(const Window& window) {
    m_ownerToWorld = window.getOwnerToWorldMx();
    m_worldToOwner = window.getWorldToOwnerMx();
    m_game = window.getGame();
    m_scriptCalls = scriptCallsMade();
}

void WindowInputWalk::refresh(Level& level) {
    const uint64_t calls = scriptCallsMade();
    if (level.scriptCalls == calls) return;
    const Window* window = level.window.get();
    level.localToWorld = window->getLocalToWorldMx();
    level.worldToLocal = level.localToWorld.inverted();
    level.game = window->getGame();
    level.scriptCalls = calls;
}

} // namespace engine
