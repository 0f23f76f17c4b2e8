#include "script/LuaState.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

#include "engine/AddressSanitizer.h"
#include "engine/DebugLog.h"
#include "engine/DeferredDeletion.h"
#include "resources/Files.h"
#include "script/CollectorRecovery.h"
#include "script/EvtModule.h"
#include "script/InstanceOperators.h"
#include "script/JsonModule.h"
#include "script/LuaBlockPool.h"
#include "script/LuaCallbackInfo.h"
#include "script/LuaScriptCaller.h"
#include "script/LuaValue.h"
#include "script/bindings/DeviceBindings.h"
#include "script/bindings/MathBindings.h"
#include "script/bindings/MetamethodGuards.h"
#include "script/bindings/NetBindings.h"
#include "script/bindings/ScalarVectorBindings.h"
#include "script/bindings/VectorBindings.h"
#include "script/evt/NamedEvents.h"

namespace lua {

lua_State* state = nullptr;

namespace {

// Whether lua::state was created here (closed on replacement) or handed in
// (left to its owner).
bool g_ownsState = false;
// The small-block pool of the state we own (its allocator's user data).
// Deleted only when that state is closed: a process that ends with the
// state open keeps both, as the leak checker expects of reachable memory.
LuaBlockPool* g_pool = nullptr;
bool g_rebootRequested = false;
// True while "onLuaError" is being published.
bool g_publishingError = false;

// The default: the system's event objects. "onLuaError" counts as heard only
// when it has a subscriber.
bool publishSystemEvent(const char* event, const void* payload) {
    if (std::strcmp(event, "onLuaStartup") == 0) {
        evt::onLuaStartup.publish();
    } else if (std::strcmp(event, "onLuaShutdown") == 0) {
        evt::onLuaShutdown.publish(static_cast<bool*>(const_cast<void*>(payload)));
    } else if (std::strcmp(event, "onLuaError") == 0) {
        const evt::EventEntry* entry = evt::onLuaError.entry();
        if (!entry || entry->subscriberCount() == 0) return false;
        evt::onLuaError.publish(static_cast<const char*>(payload));
    }
    return true;
}

EventPublisher& publisher() {
    static EventPublisher instance = publishSystemEvent;
    return instance;
}

bool publish(const char* event, const void* payload) {
    const EventPublisher& current = publisher();
    return current && current(event, payload);
}

// The standard-error copy of the reports (see reportError). Each distinct
// message is written once; its repeats are counted and the counts written
// before the next new message and at exit. At most kRemembered messages are
// remembered (the one seen least recently is forgotten first; its count has
// been written by then), each by its length, a hash and its first kKeptText
// characters, so memory stays bounded whatever scripts report.
struct ErrorEcho {
    static constexpr std::size_t kRemembered = 64;
    static constexpr std::size_t kKeptText = 1024;

    struct Seen {
        std::size_t length = 0;
        std::size_t hash = 0;
        std::string text; // the first kKeptText characters
        unsigned long repeats = 0;
        unsigned long lastSeen = 0;
    };

    bool on = true;
    bool exitHooked = false;
    std::vector<Seen> seen; // in the order first written
    const Seen* lastWritten = nullptr;
    unsigned long clock = 0;
    // Every report, written or not (lastError, errorCount).
    std::string latest;
    unsigned long reports = 0;

    Seen* find(const std::string& message, std::size_t hash) {
        for (Seen& s : seen)
            if (s.length == message.size() && s.hash == hash &&
                message.compare(0, s.text.size(), s.text) == 0)
                return &s;
        return nullptr;
    }
    void writeRepeats() {
        std::size_t pending = 0;
        for (const Seen& s : seen)
            pending += s.repeats > 0;
        for (Seen& s : seen) {
            if (s.repeats == 0) continue;
            const char* plural = s.repeats == 1 ? "" : "s";
            if (pending == 1 && &s == lastWritten)
                std::fprintf(stderr, "script error: last message repeated %lu time%s\n", s.repeats,
                             plural);
            else
                std::fprintf(stderr, "script error: repeated %lu time%s: %s%s\n", s.repeats, plural,
                             s.text.c_str(), s.text.size() < s.length ? "..." : "");
            s.repeats = 0;
        }
    }
    void forget() {
        writeRepeats();
        seen.clear();
        lastWritten = nullptr;
    }
    void write(const std::string& message) {
        if (!on) return;
        if (!exitHooked) {
            exitHooked = true;
            std::atexit([] { echo().writeRepeats(); });
        }
        ++clock;
        const std::size_t hash = std::hash<std::string>()(message);
        if (Seen* known = find(message, hash)) {
            ++known->repeats;
            known->lastSeen = clock;
            return;
        }
        writeRepeats();
        std::fprintf(stderr, "script error: %s\n", message.c_str());
        if (seen.size() >= kRemembered) {
            const auto oldest =
                std::min_element(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
                    return a.lastSeen < b.lastSeen;
                });
            seen.erase(oldest);
        }
        seen.push_back(Seen{message.size(), hash, message.substr(0, kKeptText), 0, clock});
        lastWritten = &seen.back();
    }
    // Never destroyed: written from an exit handler.
    static ErrorEcho& echo() {
        static ErrorEcho* instance = new ErrorEcho();
        return *instance;
    }
};

int onPanic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    dbg::print("lua: unprotected error, the process ends - %s", message ? message : "?");
    return 0;
}

int requestRebootFunction(lua_State*) {
    g_rebootRequested = true;
    return 0;
}

// loadfile([name]): the chunk, or nil and the error text.
int loadfileFunction(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    if (loadFile(L, name) == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

// dofile([name]): runs the chunk and returns its results; load errors are raised.
int dofileFunction(lua_State* L) {
    const char* name = luaL_optstring(L, 1, nullptr);
    const int base = lua_gettop(L);
    if (loadFile(L, name) != 0) return lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - base;
}

// The module searcher for script files: tries every template of
// package.path with '?' replaced by the module name (dots become slashes)
// through the file test and loads the first that exists. Returns the loader,
// or the list of names tried.
int searchScript(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* modulePath = luaL_gsub(L, name, ".", "/");
    lua_getglobal(L, "package");
    if (!lua_istable(L, -1)) return luaL_error(L, "'package' must be a table");
    lua_getfield(L, -1, "path");
    const char* templates = lua_tostring(L, -1);
    if (!templates) return luaL_error(L, "'package.path' must be a string");
    // The names tried so far, kept as one string so any number of templates
    // needs two stack slots.
    lua_pushliteral(L, "");
    while (*templates) {
        if (*templates == ';') {
            ++templates;
            continue;
        }
        const char* end = std::strchr(templates, ';');
        const size_t length = end ? static_cast<size_t>(end - templates) : std::strlen(templates);
        lua_pushlstring(L, templates, length);
        templates += length;
        const char* fileName = luaL_gsub(L, lua_tostring(L, -1), "?", modulePath);
        lua_remove(L, -2);
        if (scriptExists(fileName)) {
            if (loadFile(L, fileName) != 0)
                return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s",
                                  lua_tostring(L, 1), fileName, lua_tostring(L, -1));
            return 1;
        }
        lua_pushfstring(L, "\n\tno file '%s'", fileName);
        lua_remove(L, -2);
        lua_concat(L, 2);
    }
    return 1;
}

// Run under protection once the libraries are open: script files come only
// through the file layer, and the globals of the state are added.
int installCoreGlobals(lua_State* L) {
    lua_pushcfunction(L, loadfileFunction);
    lua_setglobal(L, "loadfile");
    lua_pushcfunction(L, dofileFunction);
    lua_setglobal(L, "dofile");
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaders");
        if (lua_istable(L, -1)) {
            lua_pushcfunction(L, searchScript);
            lua_rawseti(L, -2, 2);
        }
        lua_pop(L, 1);
        // The native-module searchers try the disk: give them no templates.
        lua_pushliteral(L, "");
        lua_setfield(L, -2, "cpath");
    }
    lua_pop(L, 1);
    return 0;
}

int installRequestReboot(lua_State* L) {
    lua_register(L, "requestReboot", requestRebootFunction);
    return 0;
}

// Runs `function` under lua_pcall with errorHandler; true on success.
bool runProtected(lua_State* L, lua_CFunction function) {
    const auto body = [](lua_State* L, void* data) {
        return reinterpret_cast<lua_CFunction>(data)(L);
    };
    return callProtected(L, Handler::Report, body, reinterpret_cast<void*>(function)) == 0;
}

// Registry keys (addresses) of the closures callProtected pushes.
char g_reportKey;
char g_luabindKey;
char g_runnerKey;
char g_keepingRunnerKey;

// The function callProtected runs: the body and its data are the first two
// (light userdata) arguments, the body's own arguments follow.
int runBody(lua_State* L) {
    const auto body = reinterpret_cast<ProtectedBody>(lua_touserdata(L, 1));
    void* data = lua_touserdata(L, 2);
    lua_remove(L, 1);
    lua_remove(L, 1);
    body(L, data);
    return 0;
}

// The runner of pushProtected: as runBody, returning the body's top value
// (nil when it left none).
int runBodyKeeping(lua_State* L) {
    runBody(L);
    if (lua_gettop(L) == 0) lua_pushnil(L);
    return 1;
}

// Stores the closures of callProtected in the registry (run by lua_cpcall:
// the allocations are protected).
int storeClosures(lua_State* L) {
    const std::pair<char*, lua_CFunction> closures[] = {{&g_reportKey, errorHandler},
                                                        {&g_luabindKey, onLuabindError},
                                                        {&g_runnerKey, runBody},
                                                        {&g_keepingRunnerKey, runBodyKeeping}};
    for (const auto& [key, function] : closures) {
        lua_pushlightuserdata(L, key);
        lua_pushcfunction(L, function);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return 0;
}

// Pushes the closure stored under `key` without allocating; false when the
// registry does not hold it (yet).
bool pushStored(lua_State* L, char* key) {
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

// Shuts the current state down: "onLuaShutdown" with `replaced`, its Lua
// subscribers dropped, closed when we made it. lua::state is null afterwards.
void shutdownCurrent(bool replaced) {
    if (state) publish("onLuaShutdown", &replaced);
    dropLuaCallbacks();
    // Values still held (also by objects that closing collects) stop
    // touching the state before it goes.
    if (state) retireStateValues();
    lua_State* outgoing = state;
    state = nullptr;
    if (outgoing && g_ownsState) {
        lua_close(outgoing);
        delete g_pool;
        g_pool = nullptr;
    }
    g_ownsState = false;
    // What the scripts owned goes now (or when the running frame step or
    // hook is over).
    engine::DeferredDeletion::flush();
}

bool openStandardLibraries(lua_State* L) {
    static const lua_CFunction libraries[] = {luaopen_base,    luaopen_table, luaopen_string,
                                              luaopen_math,    luaopen_os,    luaopen_io,
                                              luaopen_package, luaopen_debug};
    for (lua_CFunction open : libraries) {
        const int top = lua_gettop(L);
        lua_pushcfunction(L, errorHandler);
        lua_pushcfunction(L, open);
        const int status = lua_pcall(L, 0, 0, top + 1);
        lua_settop(L, top);
        if (status != 0) return false;
    }
    return true;
}

// The process-wide debugger connection (made by the first call) becomes
// dbg.connection; the same object after every reboot.
void bindDebuggerConnection() {
    try {
        publishDebuggerConnection(state);
    } catch (const std::exception& error) {
        dbg::print("lua::bindDebuggerConnection: %s", error.what());
    }
}

const char* const kPrintChunk =
    "print = function(...)\n"
    "  local text = ''\n"
    "  for _, value in ipairs({...}) do text = text .. tostring(value) .. '\\t' end\n"
    "  dbg.print(string.sub(text, 1, -2))\n"
    "end";

// The core script modules, in registration order. The math registration
// makes the table dbg (with dbg.print) before bindEvents adds dbg.onPrint to
// the same table.
void registerCoreModules(lua_State* L) {
    luabind::open(L);
    guardInstanceOperators(L);
    luabind::module(L)[bindScalarVectors(), bindMath(), bindNet()];
    // Before the quick constructors, which fall back on the guarded ones.
    guardConstructors(L);
    quickenVectorTypes(L);
    bindJson(L);
    luabind::module(L)[bindDevice()];
    bindEvents(L);
    bindJsonConstants(L);
    bindDeviceConstants(L);
}

// The body of registerProtected, run by lua_cpcall with the registration as
// its light userdata.
int runRegistration(lua_State* L) {
    const auto registration = reinterpret_cast<void (*)(lua_State*)>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    {
        std::string failure;
        try {
            registration(L);
            return 0;
        } catch (const luabind::error&) {
            failure = lua_isstring(L, -1) ? lua_tostring(L, -1) : "a registration failed";
        } catch (const std::exception& error) {
            failure = error.what();
        }
        lua_pushstring(L, failure.c_str());
    }
    return lua_error(L); // outside every C++ frame with live destructors
}

// The core modules, the globals and print. A failure is written to stderr
// (start-up must not seem to succeed with modules missing) and gives false.
bool bindCoreModules(lua_State* L) {
    if (!registerProtected(L, registerCoreModules, "lua::bindCoreModules")) return false;
    if (!runProtected(L, installCoreGlobals) || !doString(kPrintChunk)) {
        std::fprintf(stderr, "lua::bindCoreModules: the core globals could not be installed\n");
        return false;
    }
    return true;
}

} // namespace

bool registerProtected(lua_State* L, void (*registration)(lua_State*), const char* caller) {
    const int top = lua_gettop(L);
    const bool registered =
        lua_cpcall(L, runRegistration, reinterpret_cast<void*>(registration)) == 0;
    if (!registered) {
        const char* message = lua_tostring(L, -1);
        std::fprintf(stderr, "%s: %s\n", caller, message ? message : "a registration failed");
    }
    lua_settop(L, top);
    return registered;
}

EventPublisher setEventPublisher(EventPublisher next) {
    EventPublisher previous = std::move(publisher());
    publisher() = next ? std::move(next) : EventPublisher(publishSystemEvent);
    return previous;
}

bool initialize(bool remoteDebugger, lua_State* existing, const char* /*scriptFolder*/) {
    if (!existing) {
        // Under AddressSanitizer the state takes its blocks from malloc, each
        // with its own red zones, and the leak checker needs no root regions
        // for it at exit; the pool's own tests run it under the sanitizer.
        auto pool = !ZV_ASAN ? std::make_unique<LuaBlockPool>() : nullptr;
        lua_State* fresh = lua_newstate(allocate, pool.get());
        shutdownCurrent(true);
        if (!fresh) {
            reportError("Unable to create lua state!");
            return false;
        }
        state = fresh;
        g_ownsState = true;
        g_pool = pool.release();
        lua_atpanic(state, onPanic);
        if (!openStandardLibraries(state)) {
            shutdownCurrent(false);
            return false;
        }
    } else {
        // Handing in the current state again must not close it.
        const bool ownsExisting = existing == state && g_ownsState;
        g_ownsState = g_ownsState && !ownsExisting;
        shutdownCurrent(true);
        state = existing;
        g_ownsState = ownsExisting;
        lua_atpanic(state, onPanic);
    }
    doString("package.path = [[?.lua;?.luc]]");
    luabind::set_pcall_callback(onLuabindError);
    if (!bindCoreModules(state)) {
        shutdownCurrent(false);
        return false;
    }
    bindDebuggerConnection();
    runProtected(state, installRequestReboot);
    installScriptCaller();
    publish("onLuaStartup", nullptr);
    // Every class registered so far, the subscribers' included.
    guardConstructors(state);
    guardMetamethods(state);
    if (remoteDebugger && !doString("require 'rdbg'"))
        dbg::print("lua::initialize: Error requiring remote debugger, skipping...");
    return true;
}

void shutdown() {
    shutdownCurrent(false);
    uninstallScriptCaller();
}

namespace {

// callProtected and pushProtected: the runner `runnerKey` names calls the
// body with its arguments under lua_pcall, with the message handler stored
// under `handlerKey` beneath (none when null); `results` values are kept.
int protectedRun(lua_State* L, char* handlerKey, char* runnerKey, ProtectedBody body, void* data,
                 int arguments, int results) {
    if (arguments < 0) arguments = 0;
    if (arguments > lua_gettop(L)) arguments = lua_gettop(L);
    const int top = lua_gettop(L) - arguments;
    if (!lua_checkstack(L, 4 + results)) {
        lua_settop(L, top);
        return LUA_ERRMEM;
    }
    if (!pushStored(L, runnerKey)) {
        const int stored = lua_cpcall(L, storeClosures, nullptr);
        if (stored != 0 || !pushStored(L, runnerKey)) {
            lua_settop(L, top);
            return stored != 0 ? stored : LUA_ERRMEM;
        }
    }
    // Beneath the arguments: the handler (if any), the runner, the body, its data.
    int handler = 0;
    if (handlerKey) {
        pushStored(L, handlerKey);
        lua_insert(L, top + 1);
        handler = top + 1;
    }
    const int runner = top + 1 + (handlerKey ? 1 : 0);
    lua_insert(L, runner);
    lua_pushlightuserdata(L, reinterpret_cast<void*>(body));
    lua_insert(L, runner + 1);
    lua_pushlightuserdata(L, data);
    lua_insert(L, runner + 2);
    const int status = lua_pcall(L, arguments + 2, results, handler);
    if (handler != 0) lua_remove(L, handler);
    return status;
}

} // namespace

int callProtected(lua_State* L, Handler handler, ProtectedBody body, void* data, int arguments) {
    char* handlerKey = handler == Handler::Luabind ? &g_luabindKey : &g_reportKey;
    const int top = lua_gettop(L) - std::clamp(arguments, 0, lua_gettop(L));
    const int status = protectedRun(L, handlerKey, &g_runnerKey, body, data, arguments, 0);
    lua_settop(L, top);
    resumeStalledCollector(L);
    return status;
}

int pushProtected(lua_State* L, ProtectedBody body, void* data, int arguments) {
    const int top = lua_gettop(L) - std::clamp(arguments, 0, lua_gettop(L));
    const int status = protectedRun(L, nullptr, &g_keepingRunnerKey, body, data, arguments, 1);
    // One value on top of what was there: a LUA_ERRMEM before the call
    // pushed nothing.
    if (lua_gettop(L) == top) lua_pushnil(L);
    resumeStalledCollector(L);
    return status;
}

bool doString(const char* chunk) {
    lua_State* L = state;
    if (!L || !chunk) return false;
    struct Run {
        const char* chunk;
        bool compiled;
    } run{chunk, false};
    const auto body = [](lua_State* L, void* data) {
        auto* run = static_cast<Run*>(data);
        // A chunk that does not compile is not reported.
        if (luaL_loadstring(L, run->chunk) != 0) return 0;
        run->compiled = true;
        lua_call(L, 0, 0);
        return 0;
    };
    int status = 0;
    {
        const engine::DeferredDeletion::Scope running;
        status = callProtected(L, Handler::Report, body, &run);
    }
    engine::DeferredDeletion::flush();
    return status == 0 && run.compiled;
}

void reportError(const char* message) {
    if (!message) message = "";
    ErrorEcho& echo = ErrorEcho::echo();
    echo.latest = message;
    ++echo.reports;
    echo.write(message);
    if (g_publishingError) {
        dbg::print("%s", message);
        return;
    }
    // Cleared on every way out, a subscriber that throws included.
    struct Publishing {
        Publishing() { g_publishingError = true; }
        ~Publishing() { g_publishingError = false; }
    };
    bool heard = false;
    {
        const Publishing publishing;
        heard = publish("onLuaError", message);
    }
    if (!heard) dbg::print("%s", message);
}

std::string lastError() {
    return ErrorEcho::echo().latest;
}

unsigned long errorCount() {
    return ErrorEcho::echo().reports;
}

bool setErrorEcho(bool on) {
    ErrorEcho& echo = ErrorEcho::echo();
    echo.forget();
    const bool previous = echo.on;
    echo.on = on;
    return previous;
}

void setCollectorStress(lua_State* L, int stepMultiplier) {
    if (!L) return;
    // Lua's defaults (luaconf.h: LUAI_GCPAUSE, LUAI_GCMUL).
    lua_gc(L, LUA_GCSETPAUSE, stepMultiplier > 0 ? 0 : 200);
    lua_gc(L, LUA_GCSETSTEPMUL, stepMultiplier > 0 ? stepMultiplier : 200);
    // The pause takes effect when a cycle ends, and the threshold set at the
    // last one may be far off: the collector runs from the next allocation
    // on (this runs no step and so no finaliser).
    lua_gc(L, LUA_GCRESTART, 0);
}

StartUpCollection::StartUpCollection(lua_State* L) : m_state(L) {
    if (!m_state) return;
    // Setting the pause runs no step: it takes effect when the running
    // cycle ends, which in a state that has just been made comes after a
    // few hundred kilobytes at most.
    m_pause = lua_gc(m_state, LUA_GCSETPAUSE, kStartUpPause);
    if (m_pause < kStartUpPause) lua_gc(m_state, LUA_GCSETPAUSE, m_pause);
}

StartUpCollection::~StartUpCollection() {
    // The state may have been closed and replaced meanwhile.
    if (!m_state || m_state != state) return;
    // A pause a script set meanwhile stays.
    const int now = lua_gc(m_state, LUA_GCSETPAUSE, m_pause);
    if (now != std::min(m_pause, kStartUpPause)) lua_gc(m_state, LUA_GCSETPAUSE, now);
}

namespace {

bool isNative(const lua_Debug& level) {
    return std::strcmp(level.what ? level.what : "C", "C") == 0;
}

// Whether the function at stack `level` is the engine's entry into Lua
// (runBody or runBodyKeeping, under every call callProtected or
// pushProtected makes).
bool isEngineEntry(lua_State* L, lua_Debug& level) {
    if (!lua_getinfo(L, "f", &level)) return false;
    const lua_CFunction function = lua_tocfunction(L, -1);
    const bool entry = function == runBody || function == runBodyKeeping;
    lua_pop(L, 1);
    return entry;
}

// Where the error a message handler runs for was raised: the raising
// function (stack level 1) and its position. A caller that is Lua code
// gives the position (the raiser is then often `error`, which knows no
// line); otherwise the raising function's own. When both are native (a
// property of a bound class set with a value of the wrong type: the setter
// under the instance's __newindex), the nearest Lua function further up,
// below the engine's entry, gives it: the line the script wrote.
struct ErrorPlace {
    lua_Debug raiser{};
    lua_Debug caller{};
    lua_Debug nearest{};
    const char* source = "?";
    int line = -1;
    const char* function = "?";

    explicit ErrorPlace(lua_State* L) {
        const bool hasRaiser = lua_getstack(L, 1, &raiser) && lua_getinfo(L, "nSl", &raiser);
        const bool hasCaller = lua_getstack(L, 2, &caller) && lua_getinfo(L, "Sl", &caller);
        const lua_Debug* where = nullptr;
        if (hasCaller && !isNative(caller))
            where = &caller;
        else if (hasRaiser && !isNative(raiser))
            where = &raiser;
        else if (hasCaller && lua_checkstack(L, 1) && !isEngineEntry(L, caller) &&
                 findNearestScript(L))
            where = &nearest;
        else if (hasRaiser)
            where = &raiser;
        if (where) {
            source = where->short_src;
            line = where->currentline;
        }
        if (hasRaiser && raiser.name) function = raiser.name;
        m_raisedByNative = hasRaiser && isNative(raiser);
    }

    // Whether the raising function is native (a bound function, a library
    // function).
    bool raisedByNative() const { return m_raisedByNative; }

private:
    bool m_raisedByNative = false;

    // A few levels are enough for the bindings' own native frames.
    bool findNearestScript(lua_State* L) {
        for (int level = 3; level < 8 && lua_getstack(L, level, &nearest); ++level) {
            if (!lua_getinfo(L, "Sl", &nearest)) return false;
            const char* what = nearest.what ? nearest.what : "C";
            if (std::strcmp(what, "Lua") == 0 || std::strcmp(what, "main") == 0) return true;
            if (isEngineEntry(L, nearest)) return false;
        }
        return false;
    }
};

// Whether `message` holds a script position anywhere (":<line>:", as in
// "[string \"x.lua\"]:12: boom", also inside a longer text such as a
// module's loading error).
bool hasPosition(const char* message) {
    for (const char* p = std::strchr(message, ':'); p; p = std::strchr(p + 1, ':')) {
        const char* digits = p + 1;
        while (*digits >= '0' && *digits <= '9')
            ++digits;
        if (digits > p + 1 && *digits == ':') return true;
    }
    return false;
}

} // namespace

int errorHandler(lua_State* L) {
    if (lua_isstring(L, -1)) {
        const char* message = lua_tostring(L, -1);
        // An error a bound function raised (a wrong argument: the binding
        // library's text has no position) gets the position of the script
        // line that called it, as Lua's own errors have.
        const ErrorPlace place(L);
        if (place.raisedByNative() && place.line > 0 && !hasPosition(message)) {
            char text[1024];
            std::snprintf(text, sizeof text, "%s:%i: %s", place.source, place.line, message);
            reportError(text);
            return 0;
        }
        reportError(message);
        return 0;
    }
    // An error value that is no text (error({...}), error()) carries no
    // position either: say where it was raised and what it was. Its
    // metamethods are not run here (one could fail or yield in turn).
    const ErrorPlace place(L);
    char text[1024];
    std::snprintf(text, sizeof text, "%s:%i: (error object is a %s value)", place.source,
                  place.line, luaL_typename(L, -1));
    reportError(text);
    return 0;
}

int onLuabindError(lua_State* L) {
    const ErrorPlace place(L);
    const char* source = place.source;
    const int line = place.line;
    const char* function = place.function;

    char text[1024];
    const char* message = lua_isstring(L, -1) ? lua_tostring(L, -1) : nullptr;
    if (message)
        std::snprintf(text, sizeof text, "%s:%i: %s - %s", source, line, function, message);
    else
        std::snprintf(text, sizeof text, "%s:%i: %s - (error object is a %s value)", source, line,
                      function, luaL_typename(L, -1));
    lua_pop(L, 1);
    reportError(text);
    lua_pushstring(L, text);
    return 1;
}

void* allocate(void* userData, void* block, size_t oldSize, size_t newSize) {
    if (userData) return static_cast<LuaBlockPool*>(userData)->reallocate(block, oldSize, newSize);
    if (newSize == 0) {
        std::free(block);
        return nullptr;
    }
    if (block && oldSize >= newSize) return block;
    void* grown = std::malloc(newSize);
    if (!grown) return nullptr;
    if (block && oldSize != 0) std::memcpy(grown, block, oldSize);
    std::free(block);
    return grown;
}

bool scriptExists(const char* path) {
    if (!path) return false;
    return static_cast<bool>(engine::Files::get().getFile(engine::URI("lua", path)));
}

int loadFile(lua_State* L, const char* path) {
    if (!path) {
        lua_pushliteral(L, "Failed to open (no file name given)");
        return LUA_ERRFILE;
    }
    dbg::print("luaL_loadfile: lua://%s", path);
    engine::Bytes data;
    {
        engine::FilePtr file = engine::Files::get().getFile(engine::URI("lua", path));
        if (!file) {
            lua_pushfstring(L, "Failed to open %s", path);
            return LUA_ERRFILE;
        }
        file->getData(data);
    }
    if (data.empty()) {
        lua_pushfstring(L, "Failed to read %s", path);
        return LUA_ERRFILE;
    }
    return luaL_loadbuffer(L, reinterpret_cast<const char*>(data.data()), data.size(), path);
}

bool rebootRequested() {
    return g_rebootRequested;
}

} // namespace lua
