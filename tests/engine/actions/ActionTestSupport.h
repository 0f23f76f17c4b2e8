#pragma once
// Helpers shared by the action tests: actions that record what their
// containers do to them, an action that runs native code in its update
// (to re-enter the scene the way script callbacks do), a scene whose actors
// are deleted at the end, and a log capture.

#include <functional>
#include <string>
#include <vector>

#include "engine/ActorBase.h"
#include "engine/ClassInfo.h"
#include "engine/DebugLog.h"
#include "engine/actions/TimedAction.h"

namespace actions_test {

// A timed action that records its starts, updates, stops and deletion into
// a shared log as "<name>:start", "<name>:update", "<name>:stop",
// "<name>:deleted".
class ProbeAction : public engine::actions::TimedAction {
public:
    ProbeAction(std::string name, float duration, std::vector<std::string>* log)
        : TimedAction(duration), m_name(std::move(name)), m_log(log) {}
    ~ProbeAction() override {
        releaseAnchor();
        m_log->push_back(m_name + ":deleted");
    }
    void start() override {
        m_log->push_back(m_name + ":start");
        TimedAction::start();
    }
    void update(float dt) override {
        m_log->push_back(m_name + ":update");
        TimedAction::update(dt);
    }
    void stop() override {
        m_log->push_back(m_name + ":stop");
        TimedAction::stop();
    }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

// Runs `hook` in every update (before counting its time down), like a
// script callback would.
class HookAction : public engine::actions::TimedAction {
public:
    HookAction(float duration, std::function<void()> hook)
        : TimedAction(duration), m_hook(std::move(hook)) {}
    ~HookAction() override { releaseAnchor(); }
    void update(float dt) override {
        // A copy: the hook may clear the container that owns this action.
        const std::function<void()> hook = m_hook;
        if (hook) hook();
        TimedAction::update(dt);
    }

private:
    std::function<void()> m_hook;
};

// A root actor that deletes everything below it at the end of the test.
struct Scene {
    Scene() { engine::ClassInfo::buildRegistry(); }
    ~Scene() { engine::ActorBase::deleteOwnedTree(&root); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    template <class A = engine::ActorBase>
    A* spawn(engine::ActorBase* owner = nullptr) {
        A* actor = new A();
        (owner ? owner : &root)->spawn(actor);
        return actor;
    }
    // One frame of the tree below the root: tick, then purge.
    void frame(float dt) {
        for (int i = 0; i < root.getNumOwned(); ++i)
            engine::ActorBase::tickTree(root.getOwned(i), dt);
        engine::ActorBase::removeDestroyedOwned(&root);
    }

    engine::ActorBase root;
};

// Collects debug log lines for its lifetime.
struct LogCapture {
    std::vector<std::string> lines;
    dbg::ScopedSink sink{[this](const std::string& line) { lines.push_back(line); }};
};

} // namespace actions_test
