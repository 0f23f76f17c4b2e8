/*
 * Registers the timer and dbg script namespaces as thin wrappers over the engine's clock, sleep
 * and debug print.
 */
#include "script/bindings/DebugTimerBindings.h"

#include <string>

#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "engine/Timer.h"
#include "script/bindings/CheckedInt.h"

namespace lua {

namespace {

// CheckedInt converts to the int that timer::sleep takes.
void sleepMs(CheckedInt ms) {
    timer::sleep(ms);
}

void printText(const std::string& text) {
    dbg::print("%s", text.c_str());
}

} // namespace

luabind::scope bindTimer() {
    using namespace luabind;
    return namespace_("timer")[def("getTime", &timer::getTime), def("sleep", &sleepMs)];
}

luabind::scope bindDebug() {
    using namespace luabind;
    return namespace_("dbg")[def("print", &printText)];
}

} // namespace lua
