#include "game/GameContext.h"

extern "C" {
#include <lua.h>
}

#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace zv {

namespace {

constexpr int kMessageAttempts = 8;

struct MessageRead {
    const engine::ScriptValue* context;
    std::string* message;
};

// Protected: the host's handler runs inside a publication, and pushing the
// key may run the collector, whose finaliser may raise.
int readMessage(lua_State* L, void* data) {
    const auto* read = static_cast<const MessageRead*>(data);
    lua::pushValue(L, *read->context);
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    lua_pushliteral(L, "message");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TSTRING) return 0;
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    read->message->assign(text, length);
    return 0;
}

} // namespace

std::string GameContext::getMessage() const {
    lua_State* L = lua::state;
    if (!L || context.isEmpty()) return std::string();
    std::string message;
    MessageRead read{&context, &message};
    // A failure is a finaliser's error (reported), and that finaliser has
    // run: the read is tried again, a few times (a finaliser may make more
    // that fail), so the host still gets the request.
    for (int attempt = 0; attempt < kMessageAttempts; ++attempt)
        if (lua::callProtected(L, lua::Handler::Report, readMessage, &read) == 0) break;
    return message;
}

} // namespace zv
