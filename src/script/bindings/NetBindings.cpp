#include "script/bindings/NetBindings.h"

#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include <luabind/adopt_policy.hpp>
#include <luabind/luabind.hpp>

#include "engine/DebugLog.h"
#include "engine/ScriptValue.h"
#include "net/Connection.h"
#include "net/ConnectionInfo.h"
#include "net/HostLookup.h"
#include "net/ServiceFinder.h"
#include "net/ServiceManager.h"
#include "net/ServiceSearch.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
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

// Calls the script's found function with a script-owned copy of `search`,
// then copies its quit flag back. Errors are reported, never raised.
void callFound(const engine::ScriptValue& function, ServiceSearch& search) {
    lua_State* L = state;
    if (!L || !lua_checkstack(L, 4)) return;
    const int top = lua_gettop(L);
    luabind::object copy(L, search); // a new value the script may keep
    lua_pushcfunction(L, onLuabindError);
    pushValue(L, function);
    copy.push(L);
    const int status = lua_pcall(L, 1, 0, top + 1);
    lua_settop(L, top);
    if (status != 0) dbg::print("lua runtime error");
    if (const ServiceSearch* kept = luabind::object_cast_nothrow<ServiceSearch*>(copy).get_value_or(nullptr))
        search.quit = search.quit || kept->quit;
}

// The finder scripts make: the found function lives in the callback it
// hands to the browse (released with the finder or the next find).
class ScriptServiceFinder final : public net::ServiceFinder {};

ScriptServiceFinder* newFinder() { return new ScriptServiceFinder(); }

bool find(ScriptServiceFinder& finder, const luabind::object& function, const std::string& type,
          const std::string& name, double timeout) {
    if (luabind::type(function) != LUA_TFUNCTION)
        throw std::invalid_argument(std::string("bad argument #2 to 'find' (function expected, got ") +
                                    lua_typename(function.interpreter(), luabind::type(function)) +
                                    ")");
    lua_State* L = function.interpreter();
    function.push(L);
    engine::ScriptValue value = makeValue(L, -1);
    lua_pop(L, 1);
    return finder.find([value](ServiceSearch& search) { callFound(value, search); }, type, name,
                       timeout);
}

void updateFinder(ScriptServiceFinder& finder) { finder.update(); }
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
