/*
 * Holds one process-wide hook table, which starts as a copy of the console hooks; setting copies a
 * table in and reading returns it. The console hooks print one line per event: the name, then each
 * key=value pair, ended by the end hook.
 */
#include "engine/Analytics.h"

#include <cstdio>

namespace {

int consoleEvent(const char* name) {
    std::printf("Event: %s", name ? name : "");
    return 0;
}
void consoleParam(const char* key, const char* value) {
    std::printf(", %s=%s", key ? key : "", value ? value : "");
}
void consoleEnd() { std::printf("\n"); }

int silentEvent(const char*) { return 0; }
void silentParam(const char*, const char*) {}
void silentEnd() {}

const AnalyticsHooks kConsoleHooks = {consoleEvent, consoleParam, consoleEnd};
const AnalyticsHooks kSilentHooks = {silentEvent, silentParam, silentEnd};

AnalyticsHooks& current() {
    static AnalyticsHooks hooks = kConsoleHooks;
    return hooks;
}

} // namespace

// Copies the three hooks, so the caller's table need not outlive the call.
void setAnalyticsHooks(const AnalyticsHooks* table) { current() = table ? *table : kConsoleHooks; }

const AnalyticsHooks& getAnalyticsHooks() { return current(); }

const AnalyticsHooks* getSilentAnalyticsHooks() { return &kSilentHooks; }
