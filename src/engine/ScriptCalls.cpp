#include "engine/ScriptCalls.h"

namespace engine {

namespace {
ScriptCaller*& installed() {
    static ScriptCaller* caller = nullptr;
    return caller;
}
} // namespace

ScriptCaller* scriptCaller() { return installed(); }

ScriptCaller* setScriptCaller(ScriptCaller* caller) {
    ScriptCaller* previous = installed();
    installed() = caller;
    return previous;
}

} // namespace engine
