#include "script/bindings/NetBindings.h"

#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <luabind/adopt_policy.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "net/Connection.h"
#include "net/ConnectionInfo.h"
#include "net/HostLookup.h"
#include "net/ServiceFinder.h"
#include "net/ServiceManager.h"
#include "net/ServiceSearch.h"
#include "script/LuaState.h"
#include "script/OwnedValue.h"
#include "script/ScriptPtr.h"
#include "script/bindings/CheckedInt.h"

namespace lua {

namespace {

using net::Connection;
using net::ConnectionInfo;
using net::ServiceSearch;

// A port from a script: negative values become one no call accepts.
unsigned portArg(CheckedInt port) {
    return port.value < 0 ? UINT_MAX : static_cast<unsigned>(port.value);
}

std::string ipText(const ConnectionInfo& info) { return info.ipText(); }
void setIpText(ConnectionInfo& info, const std::string& text) { info.setIpText(text); }
unsigned infoPort(const ConnectionInfo& info) { return info.port; }
void setInfoPort(ConnectionInfo& info, CheckedInt port) {
    info.port = port.value < 0 ? 0u : static_cast<unsigned>(port.value);
}

std::string infoText(const ConnectionInfo&) { return "ConnectionInfo"; }
std::string searchText(const ServiceSearch&) { return "ServiceSearch"; }
std::string connectionText(const Connection&) { return "Connection"; }

ConnectionInfo lookupHost(const std::string& host, CheckedInt port) {
    return net::lookupHost(host, portArg(port));
}
std::string localName() { return net::getLocalName(); }

bool startService(const std::string& type, CheckedInt port) {
    return net::ServiceManager::startService(type, portArg(port));
}
void stopService(const std::string& type, CheckedInt port) {
    net::ServiceManager::stopService(type, portArg(port));
}

void quitSearch(ServiceSearch& search) { search.quit = true; }

// What the protected part of callFound works on.
struct FoundCall {
    const ServiceSearch* search;
    bool quit;  // the copy's quit flag after the call
    int status; // the found function's
};

// Protected: slot 1 holds the found function. Makes the script-owned copy
// of the search (a new value the script may keep), calls the function with
// it and reads the copy's quit flag, also after the function failed.
int foundBody(lua_State* L, void* data) {
    auto* call = static_cast<FoundCall*>(data);
    if (!lua_checkstack(L, 4)) return 0;
    try {
        ServiceSearch* none = nullptr;
        detail::pushNewValue<std::unique_ptr<ServiceSearch>>(
            L, none, [call] { return std::make_unique<ServiceSearch>(*call->search); });
    } catch (const std::exception& error) {
        dbg::print("%s", error.what());
        return 0;
    }
    const int copy = lua_gettop(L);
    lua_pushcfunction(L, onLuabindError);
    const int handler = lua_gettop(L);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, copy);
    call->status = lua_pcall(L, 1, 0, handler);
    if (luabind::detail::object_rep* instance = luabind::detail::get_instance(L, copy)) {
        const std::pair<void*, int> found =
            instance->get_instance(luabind::detail::registered_class<ServiceSearch>::id);
        if (found.second >= 0 && found.first)
            call->quit = static_cast<const ServiceSearch*>(found.first)->quit;
    }
    return 0;
}

// Calls the found function at stack slot `function` with a script-owned
// copy of `search`, then copies its quit flag back. Everything that can
// allocate (and so run a finaliser that raises) runs inside one protected
// call. Errors are reported, never raised.
void callFound(lua_State* L, int function, ServiceSearch& search) {
    if (!L || !lua_checkstack(L, 6)) return;
    lua_pushvalue(L, function);
    FoundCall call{&search, false, 0};
    const int status = callProtected(L, Handler::Luabind, foundBody, &call, 1);
    if (status != 0 || call.status != 0) dbg::print("lua runtime error");
    search.quit = search.quit || call.quit;
}

// The key of the found function in a finder's own table of values: an
// address no script can make.
void* foundKey() {
    static const char key = 0;
    return const_cast<char*>(&key);
}

// The finder scripts make. Its found function is kept in the finder's own
// table of values (its script value's environment), not in a reference the
// registry holds: a function that refers back to its finder then forms a
// cycle the collector sees and frees, which stops the browse. The browse's
// callbacks run only inside update(), which puts the function on the stack
// for them.
class ScriptServiceFinder final : public net::ServiceFinder {
public:
    int foundSlot = 0; // the found function's stack slot during update(); 0 outside
    lua_State* foundThread = nullptr; // the thread whose stack holds that slot
};

ScriptServiceFinder* newFinder() { return new ScriptServiceFinder(); }

// The finder's own script value is the call's first argument. Returns its
// stack slot, or 0 when the first argument is not `finder`.
int finderSlot(lua_State* L, const ScriptServiceFinder& finder) {
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TUSERDATA) return 0;
    luabind::object self(luabind::from_stack(L, 1));
    const ScriptServiceFinder* held =
        luabind::object_cast_nothrow<ScriptServiceFinder*>(self).get_value_or(nullptr);
    return held == &finder ? 1 : 0;
}

bool find(ScriptServiceFinder& finder, const luabind::object& function, const std::string& type,
          const std::string& name, double timeout) {
    if (luabind::type(function) != LUA_TFUNCTION)
        throw std::invalid_argument(std::string("bad argument #2 to 'find' (function expected, got ") +
                                    lua_typename(function.interpreter(), luabind::type(function)) +
                                    ")");
    lua_State* L = function.interpreter();
    const int slot = finderSlot(L, finder);
    if (slot == 0 || !lua_checkstack(L, 4))
        throw std::invalid_argument("bad argument #1 to 'find' (ServiceFinder expected)");
    // Protected (the finder's table is made here, and a finaliser may raise
    // then): slot 1 the finder, slot 2 the function. A failure is reported
    // and starts nothing.
    const auto keep = [](lua_State* L, void*) {
        pushOwnTable(L, 1);
        lua_pushlightuserdata(L, foundKey());
        lua_pushvalue(L, 2);
        lua_rawset(L, -3);
        return 0;
    };
    lua_pushvalue(L, slot);
    function.push(L);
    if (callProtected(L, Handler::Luabind, keep, nullptr, 2) != 0) {
        dbg::print("lua runtime error");
        return false;
    }
    ScriptServiceFinder* self = &finder;
    return finder.find(
        [self](ServiceSearch& search) {
            if (self->foundSlot != 0) callFound(self->foundThread, self->foundSlot, search);
        },
        type, name, timeout);
}

// Polls the browse with the found function on the stack for its callbacks:
// the stack of the thread that calls (a coroutine's when a coroutine polls),
// where the found function then runs.
void updateFinder(ScriptServiceFinder& finder, lua_State* L) {
    const int slot = L && state ? finderSlot(L, finder) : 0;
    if (slot == 0 || !lua_checkstack(L, 4)) {
        finder.update();
        return;
    }
    const int top = lua_gettop(L);
    lua_getfenv(L, slot);
    lua_pushlightuserdata(L, foundKey());
    lua_rawget(L, -2);
    const int previousSlot = finder.foundSlot;
    lua_State* const previousThread = finder.foundThread;
    finder.foundSlot = lua_isfunction(L, -1) ? lua_gettop(L) : 0;
    finder.foundThread = L;
    finder.update();
    finder.foundSlot = previousSlot;
    finder.foundThread = previousThread;
    lua_settop(L, top);
}
void stopFinder(ScriptServiceFinder& finder) { finder.stop(); }
std::string finderText(const ScriptServiceFinder&) { return "ServiceFinder"; }
ConnectionInfo resolve(ServiceSearch& search, double timeout) {
    return net::ServiceFinder::resolve(search, timeout);
}

const ConnectionInfo* connectionInfo(const Connection& connection) { return &connection.info(); }
int connectionState(const Connection& connection) { return connection.state(); }
bool waitForConnection(Connection& connection, CheckedInt port) {
    return connection.waitForConnection(portArg(port));
}
bool connectTo(Connection& connection, const ConnectionInfo& info) {
    return connection.connect(info);
}

std::string readBytes(Connection& connection, lua_Number count) {
    static std::string buffer;
    if (!(count >= 1)) return std::string(); // NaN, zero, negative
    const int size = count >= kMaxReadPerCall ? kMaxReadPerCall : static_cast<int>(count);
    buffer.resize(static_cast<size_t>(size));
    const int got = connection.read(&buffer[0], size);
    buffer.resize(static_cast<size_t>(got));
    return buffer;
}

int writeBytes(Connection& connection, const std::string& bytes) {
    const int length = bytes.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes.size());
    return connection.write(bytes.data(), length);
}

} // namespace

luabind::scope bindNet() {
    using namespace luabind;
    return namespace_("net")[
        class_<ConnectionInfo>("ConnectionInfo")
            .def_readwrite("name", &ConnectionInfo::name)
            .property("port", &infoPort, &setInfoPort)
            .property("ip", &ipText, &setIpText)
            .def("__tostring", &infoText),
        def("lookupHost", &lookupHost),
        def("getLocalName", &localName),
        class_<net::ServiceManager>("ServiceManager")
            .scope[def("startService", &startService), def("stopService", &stopService),
                   def("stopAllServices", &net::ServiceManager::stopAllServices)],
        class_<ServiceSearch>("ServiceSearch")
            .def("__tostring", &searchText)
            .def("quit", &quitSearch),
        class_<ScriptServiceFinder>("ServiceFinder")
            .scope[def("new", &newFinder, adopt(result)), def("resolve", &resolve)]
            .def("find", &find)
            .def("stop", &stopFinder)
            .def("update", &updateFinder)
            .def("__tostring", &finderText),
        class_<Connection>("Connection")
            .enum_("State")[value("DISCONNECTED", Connection::DISCONNECTED),
                            value("LISTENING", Connection::LISTENING),
                            value("CONNECTING", Connection::CONNECTING),
                            value("CONNECTED", Connection::CONNECTED)]
            .def("__tostring", &connectionText)
            .property("info", &connectionInfo)
            .property("state", &connectionState)
            .def("waitForConnection", &waitForConnection)
            .def("connect", &connectTo)
            .def("disconnect", &Connection::disconnect)
            .def("update", &Connection::update)
            .def("read", &readBytes)
            .def("write", &writeBytes)];
}

net::Connection& debuggerConnection() {
    static net::Connection connection;
    return connection;
}

void publishDebuggerConnection(lua_State* L) {
    luabind::object dbg = luabind::globals(L)["dbg"];
    if (luabind::type(dbg) != LUA_TTABLE) return;
    dbg["connection"] = &debuggerConnection();
}

} // namespace lua
