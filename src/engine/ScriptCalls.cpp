/*
 * Keeps the one installed ScriptCaller, which setScriptCaller swaps, and a counter of calls into
 * scripts that native code compares before and after calling out.
 */
#include "engine/ScriptCalls.h"

namespace engine {

namespace {
// A function-local static, so the pointer is null even for code that runs during static
// initialization.
ScriptCaller*& installed() {
    static ScriptCaller* caller = nullptr;
    return caller;
}
} // namespace

ScriptCaller* scriptCaller() {
    return installed();
}

namespace {
uint64_t g_scriptCalls = 0;
} // namespace

uint64_t scriptCallsMade() {
    return g_scriptCalls;
}

void countScriptCall() {
    ++g_scriptCalls;
}

// Returning the previous caller lets a temporary install restore it afterwards.
ScriptCaller* setScriptCaller(ScriptCaller* caller) {
    ScriptCaller* previous = installed();
    installed() = caller;
    return previous;
}

} // namespace engine
