#pragma once
// The system's named events. Four are objects of this layer, created during
// static initialisation in the order onPrint, onLuaStartup, onLuaShutdown,
// onLuaError; the other three are made by the components that own their
// payload types, with the names and descriptions listed here.

#include <cstddef>
#include <string>

#include "script/evt/Event.h"

namespace evt {

// Name and description text of one named event.
struct NamedEventInfo {
    const char* name;
    const char* description;
};

// The seven named events, in the order above followed by onGameEvent,
// onStorageBackendReloaded and userDataReloaded.
constexpr std::size_t kNamedEventCount = 7;
extern const NamedEventInfo kNamedEvents[kNamedEventCount];

// Indices into kNamedEvents for the makers of the last three.
enum NamedEventIndex : std::size_t {
    kOnPrint,
    kOnLuaStartup,
    kOnLuaShutdown,
    kOnLuaError,
    kOnGameEvent,
    kOnStorageBackendReloaded,
    kUserDataReloaded,
};

// Whether `name` is one of the named events that only the system itself
// publishes: onLuaStartup, onLuaShutdown, onLuaError, onStorageBackendReloaded
// and userDataReloaded. Scripts may subscribe to them but not publish them
// (a publication would run the system's own handlers, the start-up
// registration among them, at a time of the script's choosing). onGameEvent
// is the scripts' own channel and onPrint is published by nobody; both stay
// open to scripts, as do the events scripts name themselves.
bool isPublishedBySystemOnly(const std::string& name);

// A message printed through the debug log (nothing publishes it yet).
extern Event<char> onPrint;
// The Lua state is up; exports may be registered.
extern Event<void> onLuaStartup;
// The Lua state is about to close; true when it is being replaced (reboot),
// false when start-up failed.
extern Event<bool> onLuaShutdown;
// A script error's text, published before the Lua stack unwinds.
extern Event<char> onLuaError;

} // namespace evt
