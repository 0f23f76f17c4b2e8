#pragma once
// The one Lua state of the process and its start-up: allocator, standard
// libraries, the script search path, script files read through the file
// layer under the scheme "lua", the message handlers of our protected calls
// and the error report "onLuaError". Main thread only.
//
// Lua raises errors with longjmp: every entry from native code into Lua made
// here runs under lua_pcall, and no Lua error crosses a C++ frame that has
// destructors.

#include <cstddef>
#include <functional>
#include <string>

extern "C" {
#include <lua.h>
}

namespace lua {

// The current state: null until initialize succeeds, null again after a
// failed start-up.
extern lua_State* state;

// Publishes a named scripting event ("onLuaStartup", "onLuaShutdown",
// "onLuaError") with its payload (a bool* for "onLuaShutdown", the message as
// const char* for "onLuaError", null for "onLuaStartup"). Returns true when
// the event had at least one subscriber. By default the system's event
// objects (evt::onLuaStartup, ...) are published; tests may stand in.
using EventPublisher = std::function<bool(const char* event, const void* payload)>;
// Installs `publisher` (empty restores the default) and returns the previous one.
EventPublisher setEventPublisher(EventPublisher publisher);

// Creates a new state (existing null) or adopts `existing`, replacing the
// current one, and prepares it (search path, luabind, core modules, print,
// requestReboot, "onLuaStartup"). An adopted state is used as handed in: no
// library is opened and it is never closed by us. `scriptFolder` is not read:
// scripts always come through the scheme "lua". With `remoteDebugger` the
// module "rdbg" is required (its absence is logged and ignored). Returns false
// when no usable state could be made (lua::state is then null).
bool initialize(bool remoteDebugger, lua_State* existing, const char* scriptFolder);

// Publishes "onLuaShutdown" (false), drops the state's Lua subscribers and
// closes the state when we created it; lua::state becomes null. For tests and
// orderly exits; nothing in the frame loop calls it.
void shutdown();

// Compiles and runs `chunk` (null counts as a chunk that does not compile).
// A compile error returns false silently; a run-time error is reported
// through reportError and returns false. The stack height is unchanged.
// This is an entry of the host into scripts: what the chunk let go of is
// deleted when it returns (engine::DeferredDeletion), unless a frame step
// or another call out is still running below it.
bool doString(const char* chunk);

// The message handler of a protected call.
enum class Handler { Report /* errorHandler */, Luabind /* onLuabindError */ };
// Runs `body(L, data)` under lua_pcall with the message handler `handler`
// beneath it. Nothing is pushed before the protected call starts (the
// function and the handler come from the registry, the data as a light
// userdata), so every allocation of the body, pushes included, runs under
// protection: an error a finaliser raises there is one more script error.
// The top `arguments` values of the caller's stack (values it already
// holds: pushing a copy of one allocates nothing) are moved to the body's
// slots 1 to `arguments`; they are gone from the caller's stack afterwards,
// whatever the status. Returns lua_pcall's status; the stack is otherwise
// as high afterwards as before.
// `body` must not leave a C++ frame with live destructors by a Lua error.
using ProtectedBody = int (*)(lua_State* L, void* data);
int callProtected(lua_State* L, Handler handler, ProtectedBody body, void* data,
                  int arguments = 0);

// As callProtected without a message handler, keeping one value: leaves on
// L's stack (in place of the `arguments` values) the value `body` left on
// its top (nil when none), or the error value when it failed. For code that
// makes a value with allocations (tables, strings, instances) where a Lua
// error must not unwind its own C++ frames: it throws the failure as a C++
// exception, or raises the error value once those frames are gone.
// Returns lua_pcall's status.
int pushProtected(lua_State* L, ProtectedBody body, void* data, int arguments = 0);

// Runs `registration` (classes and functions registered into L) inside a
// protected call, its stack empty: a luabind::error or std::exception it
// throws, or a Lua error it raises, is written to standard error as
// "<caller>: <reason>" and gives false. The stack height is unchanged.
bool registerProtected(lua_State* L, void (*registration)(lua_State*), const char* caller);

// Publishes `message` on "onLuaError" when that event has a subscriber,
// otherwise writes it to the debug log. A report raised while one is being
// published (a failing subscriber) goes to the debug log only. Null is
// reported as the empty text.
//
// Every report is also written to standard error as "script error: <text>",
// where whoever runs the game looks. Each distinct message is written once:
// its repeats, however they alternate with others, are counted instead, and
// the counts are written before the next new message and at exit ("script
// error: last message repeated N times" when the message written last is
// the only one repeated, else "script error: repeated N times: <text>").
// The 64 messages seen most recently are remembered (their first 1024
// characters, beside their length and a hash).
void reportError(const char* message);

// The text of the latest report (empty before any) and the number of reports
// made so far: what a caller that ran a script tells its own user when the
// script failed.
std::string lastError();
unsigned long errorCount();

// Turns the standard-error copy of reportError on (the default) or off (a
// fuzzer that raises thousands of errors); the pending count is written
// first. Returns the previous setting.
bool setErrorEcho(bool on);

// Collector stress, for tests and fuzzing: with `stepMultiplier` above 0
// the collector of `L` never pauses and every allocation check runs a step
// of that size (large values make each step a full cycle), so finalisers
// run at nearly every allocation; 0 restores Lua's defaults.
void setCollectorStress(lua_State* L, int stepMultiplier);

// Collection while the game builds its world (the engine's start-up): what
// scripts make then mostly lives as long as the game, and the temporaries
// made in between (vectors, spawn records) would otherwise pile up until the
// heap has doubled. Collected as they go, their blocks are taken again by
// the next long-lived objects instead of staying behind as holes between
// them, pages that a scene which allocates nothing afterwards keeps for
// good. While a scope lives the collector's pause is at most
// kStartUpPause (a new cycle as soon as one ends); at its end the pause
// that held before is set back, so frames collect at the usual pace. A
// stopped collector stays stopped, a lower pause (collector stress) stays,
// and so does a pause a script set meanwhile.
// Null state: nothing.
class StartUpCollection {
public:
    static constexpr int kStartUpPause = 100;
    explicit StartUpCollection(lua_State* L);
    ~StartUpCollection();
    StartUpCollection(const StartUpCollection&) = delete;
    StartUpCollection& operator=(const StartUpCollection&) = delete;

private:
    lua_State* m_state;
    int m_pause = 0;
};

// Message handler of doString and library start-up: reports the error value
// as text and returns no value. A value that is not text is reported as
// "<source>:<line>: (error object is a <type> value)", with the position
// chosen as onLuabindError chooses it.
int errorHandler(lua_State* L);

// Message handler of every call from native code into Lua (installed as
// luabind's pcall callback too). Formats "%s:%i: %s - %s" (source and line of
// the caller of the raising function, the raising function's name, the error
// text) into a buffer of its own (1023 characters at most), reports it and
// returns it as the error value. A caller that is native code gives the
// raising function's position instead, and when that is native too, the
// nearest Lua function's further up below the engine's entry (a bound
// property set with a wrong value: the script line that set it). Missing
// stack levels or names and error values that are not text get fixed
// fallbacks ("?", -1, "?", "(error object is a <type> value)").
int onLuabindError(lua_State* L);

// The state's allocator: frees on size 0, never moves a shrinking block,
// keeps the old block when growing fails. `userData` is the state's
// LuaBlockPool (a state made by initialize has one, but for sanitizer
// builds), or null for malloc alone.
void* allocate(void* userData, void* block, size_t oldSize, size_t newSize);

// True when the file layer serves "lua://<path>" (a file refused by its
// digest counts as missing). Null path: false.
bool scriptExists(const char* path);

// Loads the script "lua://<path>" as a chunk named by `path` and returns
// Lua's status with the chunk or an error text pushed: LUA_ERRFILE with
// "Failed to open %s" (no file), "Failed to read %s" (no data) or a message
// when `path` is null.
int loadFile(lua_State* L, const char* path);

// Whether a script has called requestReboot() (nothing in the system reads it).
bool rebootRequested();

} // namespace lua
