// A scene driven by bytes: spawning, re-owning, destroying actors, adding
// and clearing actions, and running frames (tick the tree, then purge), with
// script hooks ("tick", "destroy", action callbacks) that reach back into
// the scene with further operations. Under AddressSanitizer and UBSan this
// checks that nothing a script can do crashes, reads freed memory or leaks;
// it also checks that no action writes NaN into a location (they all start
// finite), whatever the durations, time steps and time factors.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/ClassInfo.h"
#include "engine/ScriptCalls.h"
#include "engine/WeakRef.h"
#include "engine/actions/DeltaTimeAction.h"
#include "engine/actions/DestroyAction.h"
#include "engine/actions/FiniteLoopAction.h"
#include "engine/actions/FollowActorAction.h"
#include "engine/actions/HideAction.h"
#include "engine/actions/LoopAction.h"
#include "engine/actions/LuaAction.h"
#include "engine/actions/LuaGlobalAction.h"
#include "engine/actions/LuaMemberAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/MoveOffsetAction.h"
#include "engine/actions/SequenceAction.h"
#include "engine/actions/SetOwnerAction.h"
#include "engine/actions/SleepAction.h"
#include "engine/actions/SplitAction.h"

namespace {

using engine::ActorBase;
using engine::WeakRef;
using namespace engine::actions;

void check(bool condition) {
    if (!condition) std::abort();
}

// The input, read a byte at a time; zeros once it is used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    uint8_t next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A time or duration: mostly small steps, sometimes 0, negative, huge,
    // infinite or NaN.
    float time() {
        const uint8_t b = next();
        switch (b % 16) {
        case 0:
            return 0.0f;
        case 1:
            return -0.5f;
        case 2:
            return INFINITY;
        case 3:
            return NAN;
        case 4:
            return 1e30f;
        default:
            return static_cast<float>(b) / 256.0f;
        }
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

struct Table : engine::ScriptValue::Handle {};

class Scene;

// The scripting layer's stand-in: every hook call and action callback may
// run one more scene operation.
class HookCaller : public engine::ScriptCaller {
public:
    explicit HookCaller(Scene& scene) : m_scene(scene) {}
    bool callMember(const engine::ScriptValue&, const char*, const engine::ScriptArg*,
                    std::size_t) override;
    bool callFunction(const engine::ScriptValue&, const engine::ScriptArg*, std::size_t) override;
    bool callGlobal(const char*, const engine::ScriptArg*, std::size_t) override;

private:
    bool hook();
    Scene& m_scene;
};

class Scene {
public:
    static constexpr size_t kMaxActors = 64;
    static constexpr int kMaxHookDepth = 2;

    explicit Scene(Bytes& bytes) : m_bytes(bytes), m_caller(*this) {
        m_previous = engine::setScriptCaller(&m_caller);
        m_table = engine::ScriptValue(std::make_shared<Table>());
    }
    ~Scene() {
        engine::setScriptCaller(m_previous);
        // Delete everything: the tree below the root, then whatever was left
        // without an owner (with its own tree).
        ActorBase::deleteOwnedTree(&m_root);
        for (const WeakRef<ActorBase>& ref : m_actors) {
            ActorBase* actor = ref.get();
            if (actor && !actor->getOwner()) {
                ActorBase::deleteOwnedTree(actor);
                delete actor;
            }
        }
        for (const WeakRef<ActorBase>& ref : m_actors)
            check(!ref.get());
        for (const WeakRef<Action>& ref : m_actions)
            check(!ref.get());
    }

    void run() {
        for (int ops = 0; ops < 4000 && !m_bytes.empty(); ++ops)
            operation(true);
    }

    // One operation; frames only at the top level (scripts cannot run one).
    void operation(bool topLevel) {
        switch (m_bytes.next() % 12) {
        case 0:
        case 1:
            spawn();
            break;
        case 2:
            reown();
            break;
        case 3:
            if (ActorBase* a = pickActor()) a->destroy();
            break;
        case 4:
        case 5:
            if (ActorBase* a = pickActor()) adopt(a, makeAction(2));
            break;
        case 6:
            if (ActorBase* a = pickActor()) a->clearActions();
            break;
        case 7:
            containerOperation();
            break;
        case 8:
            secondOwner();
            break;
        case 9:
            if (ActorBase* a = pickActor()) a->delta_time_factor = m_bytes.time() * 4.0f;
            break;
        default:
            if (topLevel) frame(m_bytes.time());
            break;
        }
    }

    // Runs a hook's operation unless hooks are nested too deeply already.
    bool hook() {
        if (m_hookDepth >= kMaxHookDepth || m_bytes.next() % 3 != 0) return true;
        ++m_hookDepth;
        operation(false);
        --m_hookDepth;
        return true;
    }

private:
    ActorBase* pickActor() {
        if (m_actors.empty()) return nullptr;
        const size_t i = m_bytes.next() % (m_actors.size() + 1);
        return i < m_actors.size() ? m_actors[i].get() : nullptr;
    }

    Action* pickAction() {
        if (m_actions.empty()) return nullptr;
        return m_actions[m_bytes.next() % m_actions.size()].get();
    }

    void spawn() {
        if (m_actors.size() >= kMaxActors) return;
        ActorBase* owner = pickActor();
        if (!owner || owner->isDestroyed()) owner = &m_root;
        auto* actor = new ActorBase();
        actor->lua = m_table;
        actor->location = Vector3<float>(m_bytes.next(), m_bytes.next(), 0);
        m_actors.emplace_back(actor);
        if (!owner->spawn(actor)) {
            ActorBase::deleteOwnedTree(actor);
            delete actor;
        }
    }

    void reown() {
        ActorBase* actor = pickActor();
        if (!actor) return;
        switch (m_bytes.next() % 4) {
        case 0:
            actor->setOwner(nullptr); // a script keeps it; deleted at the end
            break;
        case 1:
            actor->setOwner(&m_root);
            break;
        default:
            actor->setOwner(pickActor());
            break;
        }
    }

    // A new action: plain or a container of up to three (depth-limited).
    Action* makeAction(int depth) {
        const float d = m_bytes.time();
        const int32_t type = static_cast<int32_t>(m_bytes.next() % 6) - 1;
        Action* action = nullptr;
        switch (m_bytes.next() % (depth > 0 ? 16 : 11)) {
        case 0:
            action = new SleepAction(d);
            break;
        case 1:
            action = new MoveAction(d, type, Vector3<float>(m_bytes.next(), 0, 1));
            break;
        case 2:
            action = new MoveOffsetAction(d, type, Vector3<float>(1, m_bytes.next(), 0));
            break;
        case 3:
            action = new FollowActorAction(pickActor(), Vector3<float>(1, 2, 3));
            break;
        case 4:
            action = new SetOwnerAction(pickActor());
            break;
        case 5:
            action = new DestroyAction(d);
            break;
        case 6:
            action =
                new LuaAction(d, m_table, m_bytes.next() % 2 ? m_table : engine::ScriptValue());
            break;
        case 7:
            action = new LuaMemberAction(d, "member");
            break;
        case 8:
            action = new LuaGlobalAction(d, "global", m_table);
            break;
        case 9:
            action = new DeltaTimeAction(d, type, m_bytes.time());
            break;
        case 10:
            action = new HideAction(d, m_bytes.next() % 2);
            break;
        case 11:
        case 12:
            action = fill(new SequenceAction(), depth);
            break;
        case 13:
            action = fill(new LoopAction(), depth);
            break;
        case 14:
            action = fill(new SplitAction(), depth);
            break;
        default:
            action = fill(new FiniteLoopAction(static_cast<int8_t>(m_bytes.next())), depth);
            break;
        }
        m_actions.emplace_back(action);
        return action;
    }

    ContainerAction* fill(ContainerAction* container, int depth) {
        const int n = m_bytes.next() % 4;
        for (int i = 0; i < n; ++i)
            container->addAction(makeAction(depth - 1));
        return container;
    }

    // Hands `action` to `actor`; an action nobody took is the script's, which
    // lets it go.
    void adopt(ActorBase* actor, Action* action) {
        actor->addAction(action);
        if (!action->getOwner()) delete action;
    }

    // What a script holding a container can do to it.
    void containerOperation() {
        auto* container = engine::kindCast<ContainerAction>(pickAction());
        if (!container) return;
        if (m_bytes.next() % 2) {
            container->clearActions();
            return;
        }
        Action* child = m_bytes.next() % 2 ? makeAction(1) : pickAction();
        const bool wasOwned = child && child->getOwner();
        if (child && !container->addAction(child) && !wasOwned) delete child;
    }

    // Giving an action that has an owner to another actor is refused.
    void secondOwner() {
        Action* action = pickAction();
        ActorBase* actor = pickActor();
        if (!action || !actor || !action->getOwner()) return;
        ContainerAction* owner = action->getOwner();
        actor->addAction(action);
        check(action->getOwner() == owner);
    }

    void frame(float dt) {
        for (int i = 0; i < m_root.getNumOwned(); ++i)
            ActorBase::tickTree(m_root.getOwned(i), dt);
        ActorBase::removeDestroyedOwned(&m_root);
        // Forget what is gone so picks keep finding live objects.
        eraseDead(m_actors);
        eraseDead(m_actions);
        // Locations start finite and only actions move them.
        for (const WeakRef<ActorBase>& ref : m_actors) {
            const Vector3<float>& p = ref->location;
            check(!std::isnan(p.x) && !std::isnan(p.y) && !std::isnan(p.z));
        }
    }

    template <class T>
    static void eraseDead(std::vector<WeakRef<T>>& refs) {
        size_t kept = 0;
        for (size_t i = 0; i < refs.size(); ++i)
            if (refs[i].get()) refs[kept++] = refs[i];
        refs.resize(kept);
    }

    Bytes& m_bytes;
    HookCaller m_caller;
    engine::ScriptCaller* m_previous = nullptr;
    engine::ScriptValue m_table;
    ActorBase m_root;
    std::vector<WeakRef<ActorBase>> m_actors;
    std::vector<WeakRef<Action>> m_actions;
    int m_hookDepth = 0;
};

bool HookCaller::callMember(const engine::ScriptValue&, const char*, const engine::ScriptArg*,
                            std::size_t) {
    return hook();
}
bool HookCaller::callFunction(const engine::ScriptValue&, const engine::ScriptArg*, std::size_t) {
    return hook();
}
bool HookCaller::callGlobal(const char*, const engine::ScriptArg*, std::size_t) {
    return hook();
}
bool HookCaller::hook() {
    return m_scene.hook();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::ClassInfo::buildRegistry();
    Bytes bytes(data, size);
    Scene scene(bytes);
    scene.run();
    return 0;
}
