#pragma once
// The analytics hook table the application installs at launch. Nothing in
// the engine reports through it; it exists so the host can switch the
// default console hooks to the silent ones.

struct AnalyticsHooks {
    int (*event)(const char* name);
    void (*param)(const char* key, const char* value);
    void (*end)();
};

// Copies the three hooks of `table` into the current table; null installs the
// console hooks (which print to standard output).
void setAnalyticsHooks(const AnalyticsHooks* table);
// The current table (the console hooks until something else is installed).
const AnalyticsHooks& getAnalyticsHooks();
// A table whose event hook returns 0 and whose other hooks do nothing.
const AnalyticsHooks* getSilentAnalyticsHooks();
