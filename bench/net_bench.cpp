// Loopback throughput of the TCP connection in 4 KiB and 64 KiB chunks,
// natively and through the script module's read and write (which copy
// through Lua strings), and the cost of one update() per frame.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "net/Connection.h"
#include "script/LuaState.h"
#include "script/bindings/NetBindings.h"

namespace {

using net::Connection;

// `a` listening, `b` connected to it, both CONNECTED.
bool link(Connection& a, Connection& b) {
    if (!a.waitForConnection(0)) return false;
    net::ConnectionInfo info;
    info.setIpText("127.0.0.1");
    info.port = a.localPort();
    if (!b.connect(info)) return false;
    for (int i = 0; i < 100000; ++i) {
        a.update();
        b.update();
        if (a.state() == Connection::CONNECTED && b.state() == Connection::CONNECTED) return true;
    }
    return false;
}

// Moves `chunk` bytes from `from` to `to`: one write, then reads until all arrived.
void transfer(Connection& from, Connection& to, const std::string& chunk,
              std::vector<char>& buffer) {
    int left = from.write(chunk.data(), static_cast<int>(chunk.size()));
    while (left > 0)
        left -= to.read(buffer.data(), static_cast<int>(buffer.size()));
}

void BM_LoopbackNative(benchmark::State& state) {
    Connection a, b;
    if (!link(a, b)) {
        state.SkipWithError("no loopback link");
        return;
    }
    const std::string chunk(static_cast<size_t>(state.range(0)), 'x');
    std::vector<char> buffer(65536);
    for (auto _ : state)
        transfer(b, a, chunk, buffer);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopbackNative)->Arg(4096)->Arg(65536);

// A fresh Lua state whose dbg.connection is linked to `peer`, with `setup`
// run in it (its one %d is the chunk size). Ends the link and the state.
class ScriptedLink {
public:
    ScriptedLink(const char* setup, int chunkSize) {
        lua::initialize(false, nullptr, "scripts");
        m_linked = link(lua::debuggerConnection(), peer);
        char chunk[200];
        std::snprintf(chunk, sizeof chunk, setup, chunkSize);
        lua::doString(chunk);
    }
    ~ScriptedLink() {
        lua::debuggerConnection().disconnect();
        lua::shutdown();
    }
    bool linked() const { return m_linked; }

    Connection peer;

private:
    bool m_linked = false;
};

// The script writes `chunk` through dbg.connection; native code drains it.
void BM_LoopbackLuaWrite(benchmark::State& state) {
    ScriptedLink scripted("chunk = string.rep('x', %d) c = dbg.connection",
                          static_cast<int>(state.range(0)));
    if (!scripted.linked()) {
        state.SkipWithError("no loopback link");
        return;
    }
    luaL_loadstring(lua::state, "return c:write(chunk)");
    const int chunk = luaL_ref(lua::state, LUA_REGISTRYINDEX);
    std::vector<char> buffer(65536);
    for (auto _ : state) {
        lua_rawgeti(lua::state, LUA_REGISTRYINDEX, chunk);
        lua_call(lua::state, 0, 1);
        int left = static_cast<int>(lua_tonumber(lua::state, -1));
        lua_pop(lua::state, 1);
        while (left > 0)
            left -= scripted.peer.read(buffer.data(), static_cast<int>(buffer.size()));
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopbackLuaWrite)->Arg(4096)->Arg(65536);

// Native code writes `chunk`; the script reads it back with read(n).
void BM_LoopbackLuaRead(benchmark::State& state) {
    ScriptedLink scripted(
        "c = dbg.connection function drain(n) while n > 0 do n = n - #c:read(%d) end end",
        static_cast<int>(state.range(0)));
    if (!scripted.linked()) {
        state.SkipWithError("no loopback link");
        return;
    }
    const std::string chunk(static_cast<size_t>(state.range(0)), 'y');
    for (auto _ : state) {
        const int sent = scripted.peer.write(chunk.data(), static_cast<int>(chunk.size()));
        lua_getglobal(lua::state, "drain");
        lua_pushinteger(lua::state, sent);
        lua_call(lua::state, 1, 0);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopbackLuaRead)->Arg(4096)->Arg(65536);

// One frame's poll of a connected, idle link.
void BM_UpdateConnected(benchmark::State& state) {
    Connection a, b;
    if (!link(a, b)) {
        state.SkipWithError("no loopback link");
        return;
    }
    for (auto _ : state)
        a.update();
}
BENCHMARK(BM_UpdateConnected);

void BM_UpdateListening(benchmark::State& state) {
    Connection a;
    a.waitForConnection(0);
    for (auto _ : state)
        a.update();
}
BENCHMARK(BM_UpdateListening);

} // namespace

BENCHMARK_MAIN();
