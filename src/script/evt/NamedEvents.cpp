/*
 * Holds the name and description text of the seven named events and defines the four event objects
 * this layer owns, each built from its own table row. isPublishedBySystemOnly checks a name
 * against five rows of the same table, so renaming a row changes both the event and the check.
 */
#include "script/evt/NamedEvents.h"

namespace evt {

// Rows are in NamedEventIndex order; every maker indexes this array by that enum, so inserting a
// row shifts every later index.
const NamedEventInfo kNamedEvents[kNamedEventCount] = {
    {"onPrint", "Signals that a message was printed out using dbg::print(). Passes the message as "
                "a const char*"},
    {"onLuaStartup",
     "Occurs when lua has been initialized. It is safe to register exports at this point."},
    {"onLuaShutdown", "Occurs right before lua shuts down. A bool is passed indicating if system "
                      "is being rebooted."},
    {"onLuaError", "Occurs when a lua error has occurred, before the lua stack has been unwound"},
    {"onGameEvent", "An event fired from the lua game(s)."},
    {"onStorageBackendReloaded", "Fires when the storage backend is reloaded"},
    {"userDataReloaded", "Event for when user data is cleared and reloaded."},
};

// A linear scan of five string comparisons; a name matching none of those rows gives false.
bool isPublishedBySystemOnly(const std::string& name) {
    for (const NamedEventIndex index :
         {kOnLuaStartup, kOnLuaShutdown, kOnLuaError, kOnStorageBackendReloaded, kUserDataReloaded})
        if (name == kNamedEvents[index].name) return true;
    return false;
}

// Defined in this order on purpose: static initialisation follows it.
Event<char> onPrint(kNamedEvents[kOnPrint].name, kNamedEvents[kOnPrint].description);
Event<void> onLuaStartup(kNamedEvents[kOnLuaStartup].name, kNamedEvents[kOnLuaStartup].description);
Event<bool> onLuaShutdown(kNamedEvents[kOnLuaShutdown].name,
                          kNamedEvents[kOnLuaShutdown].description);
Event<char> onLuaError(kNamedEvents[kOnLuaError].name, kNamedEvents[kOnLuaError].description);

} // namespace evt
