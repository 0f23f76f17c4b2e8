/*
 * Runs the frame loop over a stack of games and a queue of input events that persists across
 * frames. runFrame wraps step in a deferred-deletion scope. step measures and clamps dt, passes
 * the queue to the top game and ticks games from the top down until one survives its tick, then
 * renders and purges that one. Afterwards it deletes destroyed and popped games. Popped games are
 * parked in m_popped rather than deleted, so a game can pop itself from inside its own tick.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

#include "engine/DeferredDeletion.h"
#include "engine/Game.h"
#include "engine/GameRenderer.h"
#include "engine/ScriptCalls.h"
#include "engine/Timer.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/MouseEvent.h"
#include "engine/input/ScrollWheelEvent.h"
#include "engine/input/TouchEvent.h"

namespace engine {

ZV_DEFINE_CLASS(Engine, class_base, "Engine")

namespace {
// Pointer-identity test that pushGame uses to refuse a game already on the stack or already
// waiting in m_popped.
bool contains(const std::vector<Game*>& games, const Game* game) {
    return std::find(games.begin(), games.end(), game) != games.end();
}
} // namespace

Engine::Engine() = default;

// Without this call, a game popped after the last frame step would never be deleted.
Engine::~Engine() { deletePoppedGames(); }

void Engine::initialize() {
    delta_time_cap = 1.0f / 60.0f;
    m_lastFrameTime = timer::getTime();
    callScriptMember(lua, "initialize", this);
}

void Engine::created() {
    ClassInfo::buildRegistry();
    callScriptMember(lua, "created", this);
}

void Engine::destroy() {
    callScriptMember(lua, "destroy", this);
    // Hooks may push or pop games meanwhile: walk a copy taken now.
    std::vector<Game*> games;
    // The swap leaves m_games empty while the games' hooks run, so getCurrentGame reads null
    // during them.
    games.swap(m_games);
    for (Game* game : games) {
        // The engine pointer is cleared first, so the game's destroy hook sees no engine.
        game->setEngine(nullptr);
        game->destroy();
        delete game;
    }
    // Games popped by any hook in the loop above are deleted here.
    deletePoppedGames();
    clearInputEvents();
}

void Engine::removeDestroyedGames() {
    // Index loop, because erase shifts later games down. With [A, B, C] and B destroyed, i = 1
    // erases B, and C, now at index 1, is checked next.
    for (size_t i = 0; i < m_games.size();) {
        Game* game = m_games[i];
        if (game->isDestroyed()) {
            m_games.erase(m_games.begin() + static_cast<std::ptrdiff_t>(i));
            game->setEngine(nullptr);
            delete game;
        } else {
            ++i;
        }
    }
}

Game* Engine::pushGame(Game* game) {
    // Refusing games in m_popped matters: a game re-pushed while waiting there would be deleted at
    // the end of the frame while still on the stack.
    if (!game || contains(m_games, game) || contains(m_popped, game))
        return nullptr;
    // Pushed before its hooks run, so getCurrentGame returns this game inside initialize and
    // created.
    m_games.push_back(game);
    game->setEngine(this);
    game->initialize();
    game->created();
    return game;
}

void Engine::popGame() {
    if (m_games.empty())
        return;
    Game* game = m_games.back();
    m_games.pop_back();
    // Parked, not deleted: the caller may be this game's own tick or hook, whose frames are still
    // on the call stack.
    m_popped.push_back(game);
    // Destroyed after leaving the stack, so getCurrentGame inside its hook returns the game below
    // it.
    game->destroy();
    game->setEngine(nullptr);
}

Game* Engine::getCurrentGame() const { return m_games.empty() ? nullptr : m_games.back(); }

void Engine::runFrame() {
    {
        // Objects scripts drop during the step are deleted once it is over.
        const DeferredDeletion::Scope walking;
        step();
    }
    // Runs only after the scope has closed, so nothing dropped during the step is freed while the
    // step is still running.
    DeferredDeletion::flush();
}

void Engine::step() {
    const double now = timer::getTime();
    // On the first frame, this is the time since initialize read the clock.
    float dt = static_cast<float>(now - m_lastFrameTime);
    m_lastFrameTime = now;
    // std::min keeps dt when the cap is NaN: a NaN cap (like a NaN step) gives 0.
    dt = std::max(std::min(dt, delta_time_cap), 0.0f);
    // NaN fails every comparison, so this test catches a NaN dt that slipped through both clamps.
    if (!(dt >= 0.0f) || std::isnan(delta_time_cap)) dt = 0.0f;

    processInputEvents(m_events, dt);

    // Walk the stack as it was when the walk began: games pushed meanwhile
    // wait for the next frame, games popped meanwhile are destroyed (and
    // alive until the end of the frame), so they are passed over.
    m_walk = m_games;
    for (auto it = m_walk.rbegin(); it != m_walk.rend(); ++it) {
        Game* game = *it;
        game->tickScaled(dt);
        // A game destroyed by its own tick is passed over, so the game below it is ticked this
        // same frame.
        if (game->isDestroyed())
            continue;
        if (m_renderer)
            m_renderer->render(*game);
        game->removeDestroyedActors();
        // Only the first game still live after its tick is rendered. With [A, B] and B live, A is
        // neither ticked nor drawn.
        break;
    }
    m_walk.clear();

    // Deletion waits until the walk is over, because m_walk holds raw pointers to these games.
    removeDestroyedGames();
    deletePoppedGames();
}

void Engine::processInputEvents(input::InputEventSet& events, float dt) {
    if (events.empty())
        return;
    for (input::InputEvent* event : events) {
        event->update(dt);
        if (auto* located = kindCast<input::NormalizedScreenLocationEvent>(event))
            located->clearCache();
    }
    // The stages erase eaten events from this copy only, so the queue still holds every event for
    // retireInputEvents.
    input::InputEventSet copy = events;
    if (handleInputEvents(copy, dt))
        input::eraseEatenEvents(copy);
    if (Game* top = getCurrentGame())
        top->onInputEvents(copy, dt);
    // Retirement runs over the full queue, including events that the stages ate from the copy.
    retireInputEvents();
}

bool Engine::handleInputEvents(input::InputEventSet&, float) { return false; }

void Engine::addInputEvent(input::InputEvent* event) {
    if (!event)
        return;
    auto found = m_events.find(event->getId());
    if (found != m_events.end()) {
        // Adding the same pointer twice keeps it; a different object with a queued id is deleted,
        // and the first event stays.
        if (*found != event) // a different object with a queued id cannot be adopted twice
            delete event;
        return;
    }
    m_events.insert(event);
}

bool Engine::hasInputEvent(int32_t id) const { return m_events.find(id) != m_events.end(); }

input::InputEvent* Engine::findInputEvent(int32_t id) const {
    auto found = m_events.find(id);
    return found == m_events.end() ? nullptr : *found;
}

void Engine::clearInputEvents() {
    input::InputEventSet events;
    // The swap empties m_events before any event destructor runs.
    events.swap(m_events);
    for (input::InputEvent* event : events)
        delete event;
}

void Engine::retireInputEvents() {
    using namespace input;
    for (auto it = m_events.begin(); it != m_events.end();) {
        InputEvent* event = *it;
        // Resetting eaten lets next frame's stages see every event unclaimed again.
        event->eaten = false;
        bool retire = false;
        if (auto* touch = kindCast<TouchEvent>(event)) {
            if (touch->type == TouchEvent::TouchEnd || touch->type == TouchEvent::TouchCancelled)
                retire = true;
            else if (touch->type == TouchEvent::TouchStart)
                touch->type = TouchEvent::Touching;
            else
                touch->last_location = touch->location;
        } else if (auto* mouse = kindCast<MouseEvent>(event)) {
            if (mouse->type == MouseEvent::MouseUp)
                retire = true;
            else
                mouse->last_location = mouse->location;
        } else if (kindCast<ScrollWheelEvent>(event)) {
            // A scroll-wheel event lasts exactly one frame.
            retire = true;
        } else if (auto* key = kindCast<KeyEvent>(event)) {
            // Kinds not matched above keep retire false and stay queued indefinitely.
            retire = key->type == KeyEvent::KeyUp;
        }
        if (retire) {
            // Erased before it is deleted, so the set never holds a freed pointer.
            it = m_events.erase(it);
            delete event;
        } else {
            ++it;
        }
    }
}

void Engine::deletePoppedGames() {
    std::vector<Game*> popped;
    popped.swap(m_popped);
    for (Game* game : popped)
        delete game;
}

} // namespace engine
