#include "script/bindings/FastMembers.h"

#include <string_view>

extern "C" {
#include <lauxlib.h>
}

#include <luabind/detail/class_registry.hpp>

#include "script/bindings/MetamethodGuards.h"

// Lua's object layout, included last: its macros have plain names (cast,
// getstr, ...). Only reads go through it (the type and the metatable of a
// value, raw lookups of string keys, numbers, upvalues); everything that
// makes, stores or moves values goes through the API.
extern "C" {
#include <internal/lobject.h>
#include <internal/lstate.h>
#include <internal/ltable.h>
}

namespace lua::fast {

namespace {

// The value at `index`, a stack index from 1 or an upvalue index of the
// running C function, in place; null past the top, for a missing upvalue
// and for every other kind of index.
const TValue* slotAt(lua_State* L, int index) {
    if (index > 0) {
        const TValue* value = L->base + (index - 1);
        return value < L->top ? value : nullptr;
    }
    if (index < LUA_GLOBALSINDEX) {
        const CClosure& running = curr_func(L)->c;
        const int n = LUA_GLOBALSINDEX - index;
        return n <= running.nupvalues ? &running.upvalue[n - 1] : nullptr;
    }
    return nullptr;
}

// The block of the full userdata `value` (what lua_touserdata gives).
void* blockOf(const TValue* value) {
    return rawuvalue(value) + 1;
}

// The raw value under string `key` in table `table`.
const TValue* rawField(const TValue* table, const TValue* key) {
    return luaH_getstr(hvalue(table), rawtsvalue(key));
}

using luabind::detail::class_id;
using luabind::detail::class_rep;

// Registry key of what the quick paths keep per state, for the luabind
// registration it was made for (luabind::open again in the same state makes
// new metatables and classes): a table of
//   kSource   luabind's instance metatable it was made from
//   kQuiet    that metatable without __gc
//   kClasses  the list of quick classes (see replaceConstructor)
//   kCall     luabind's __call of C++ classes
//   kIndex, kNewindex  luabind's __index and __newindex of instances
//   kProperties  the list of quick properties (see installFront)
char stateKey = 0;
enum StateField : int { kSource = 1, kQuiet, kClasses, kCall, kIndex, kNewindex, kProperties };

// The __newindex of quiet instances: luabind's (upvalue 1, a C function
// taking no upvalues), except that an instance given a field __finalize of
// its own (which luabind calls when it collects the instance) becomes an
// instance with luabind's metatable (upvalue 2), finaliser included, first.
// Its self is an instance with either metatable (upvalue 4: the quiet one).
int quietNewindex(lua_State* L) {
    if (!argumentHasMetatable(L, 1, lua_topointer(L, lua_upvalueindex(2)),
                              lua_topointer(L, lua_upvalueindex(4))))
        return refuseSelf(L, "__newindex", "an instance");
    if (lua_rawequal(L, 2, lua_upvalueindex(3))) {
        lua_pushvalue(L, lua_upvalueindex(2));
        lua_setmetatable(L, 1);
    }
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// Pushes the state's table of the fields above, made anew when luabind's
// instance metatable is not the one it was made from.
void pushState(lua_State* L) {
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    if (!registry) luaL_error(L, "quick members: luabind is not open");
    lua_rawgetp(L, LUA_REGISTRYINDEX, &stateKey);
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_instance()); // state?, instance metatable
    if (lua_istable(L, -2)) {
        lua_rawgeti(L, -2, kSource);
        const bool current = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 1);
        if (current) {
            lua_pop(L, 1);
            return;
        }
    }
    lua_remove(L, -2);
    lua_createtable(L, 4, 0); // instance metatable, state
    lua_pushvalue(L, -2);
    lua_rawseti(L, -2, kSource);
    // The quiet metatable: every field but __gc (the operators included).
    lua_newtable(L);
    lua_pushnil(L);
    while (lua_next(L, -4)) {
        const bool finaliser =
            lua_type(L, -2) == LUA_TSTRING && std::string_view(lua_tostring(L, -2)) == "__gc";
        if (finaliser) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, -4);
    }
    // Its __newindex: see quietNewindex.
    lua_getfield(L, -1, "__newindex");
    lua_pushvalue(L, -4);
    lua_pushliteral(L, "__finalize");
    lua_pushvalue(L, -4);
    lua_pushcclosure(L, &quietNewindex, 4);
    markSelfChecked(L, -1);
    lua_setfield(L, -2, "__newindex");
    lua_rawseti(L, -2, kQuiet);
    lua_newtable(L);
    lua_rawseti(L, -2, kClasses);
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_class());
    lua_getfield(L, -1, "__call");
    lua_rawseti(L, -3, kCall);
    lua_pop(L, 1);
    lua_getfield(L, -2, "__index");
    lua_rawseti(L, -2, kIndex);
    lua_getfield(L, -2, "__newindex");
    lua_rawseti(L, -2, kNewindex);
    lua_newtable(L);
    lua_rawseti(L, -2, kProperties);
    lua_remove(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &stateKey);
}

// Pushes field `field` of the state's table.
void pushStateField(lua_State* L, int field) {
    pushState(L);
    lua_rawgeti(L, -1, field);
    lua_remove(L, -2);
}

// The position in the list at `list` of the entry whose field `field` is
// the value at the top (popped), else the position after the last entry:
// binding a member again replaces its entry.
int entryFor(lua_State* L, int list, int field) {
    const int count = static_cast<int>(lua_objlen(L, list));
    int at = 1;
    for (; at <= count; ++at) {
        lua_rawgeti(L, list, at);
        lua_rawgeti(L, -1, field);
        const bool same = lua_rawequal(L, -1, -3) != 0;
        lua_pop(L, 2);
        if (same) break;
    }
    lua_pop(L, 1);
    return at;
}

class_rep* findClass(lua_State* L, class_id id) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &luabind::detail::class_map_tag);
    const auto* classes = static_cast<const luabind::detail::class_map*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    class_rep* found = classes ? classes->get(id) : nullptr;
    if (!found) luaL_error(L, "quick members: a class is not registered");
    return found;
}

// Replaces upvalue `n` of the function at the top with `quick` closed over
// the function it replaces and value class `value`.
void replaceUpvalue(lua_State* L, int n, class_id value, lua_CFunction quick) {
    lua_getupvalue(L, -1, n);
    if (lua_isnil(L, -1)) luaL_error(L, "quick members: nothing to replace");
    pushValueClass(L, value);
    lua_pushcclosure(L, quick, kUpvalueCount);
    lua_setupvalue(L, -2, n);
}

// The upvalues of quickClassCall: the ClassCall, the quiet metatable,
// "__init", "__finalize", then per quick class the ones of ClassUpvalue.
constexpr int kMaxClasses = 16;
enum ClassCallUpvalue : int {
    kClassCall = 1,
    kCallMetatable,
    kInitKey,
    kCallFinalizeKey,
    kFirstClass
};
enum ClassUpvalue : int { kClassRep, kClassTable, kClassInit, kClassUpvalues };

struct ClassCall {
    lua_CFunction general; // luabind's __call (it takes no upvalues)
    // Identities of the C++ and the Lua classes' metatables: a self of
    // neither is refused.
    const void* cppClasses;
    const void* luaClasses;
    int count;
    // The class whose script table is quickClassCall's environment (the last
    // one), so that its new values need no lua_setfenv.
    int environmentClass;
    struct Class {
        const void* cls;  // the class_rep
        const void* init; // identity of its quick __init
        QuickConstruct construct;
    } classes[kMaxClasses];
};

// The __call of C++ classes: a quick class whose __init is still its quick
// one gets its value straight from numbers; every other call goes to
// luabind's __call with the stack as it came.
int quickClassCall(lua_State* L) {
    const TValue* upvalues = curr_func(L)->c.upvalue - 1; // upvalue n at upvalues + n
    const auto& call = *static_cast<const ClassCall*>(blockOf(upvalues + kClassCall));
    if (!argumentHasMetatable(L, 1, call.cppClasses, call.luaClasses))
        return refuseSelf(L, "__call", "a class");
    const int top = static_cast<int>(L->top - L->base);
    const void* called = top > 0 && ttisuserdata(L->base) ? blockOf(L->base) : nullptr;
    for (int i = 0; i < call.count; ++i) {
        if (call.classes[i].cls != called) continue;
        const int first = kFirstClass + i * kClassUpvalues;
        const ValueSlots slots{lua_upvalueindex(first + kClassTable),
                               lua_upvalueindex(kCallMetatable),
                               lua_upvalueindex(first + kClassRep),
                               lua_upvalueindex(kCallFinalizeKey),
                               0,
                               nullptr,
                               nullptr,
                               call.classes[i].cls,
                               i == call.environmentClass};
        // The class's __init is still the quick one and it has no
        // __finalize (quietValuesAllowed), both read in one go.
        const TValue* table = upvalues + first + kClassTable;
        const TValue* init = rawField(table, upvalues + kInitKey);
        const bool quick = ttisfunction(init) && clvalue(init) == call.classes[i].init &&
                           ttisnil(rawField(table, upvalues + kCallFinalizeKey));
        if (quick && call.classes[i].construct(L, 2, top - 1, slots)) return 1;
        break;
    }
    return call.general(L);
}

// Makes quickClassCall over the list at `classes` the __call of C++
// classes.
void installClassCall(lua_State* L, int classes) {
    luabind::detail::class_registry* registry = luabind::detail::class_registry::get_registry(L);
    const int count = static_cast<int>(lua_objlen(L, classes));
    if (count > kMaxClasses) luaL_error(L, "quick members: too many classes");
    const int upvalues = kFirstClass - 1 + count * kClassUpvalues;
    luaL_checkstack(L, upvalues + 4, "quick members");
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->cpp_class());
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry->lua_class());
    const void* luaClasses = lua_topointer(L, -1);
    lua_pop(L, 1);
    auto* call = static_cast<ClassCall*>(lua_newuserdata(L, sizeof(ClassCall)));
    pushStateField(L, kCall);
    *call =
        ClassCall{lua_tocfunction(L, -1), lua_topointer(L, -3), luaClasses, count, count - 1, {}};
    lua_pop(L, 1);
    if (!call->general) luaL_error(L, "quick members: unexpected class metatable");
    pushStateField(L, kQuiet);
    lua_pushliteral(L, "__init");
    lua_pushliteral(L, "__finalize");
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, classes, i);
        lua_rawgeti(L, -1, 4);
        call->classes[i - 1] = {nullptr, nullptr,
                                *static_cast<const QuickConstruct*>(lua_touserdata(L, -1))};
        lua_pop(L, 1);
        for (int field = 1; field <= kClassUpvalues; ++field)
            lua_rawgeti(L, -field, field);
        call->classes[i - 1].cls = lua_touserdata(L, -kClassUpvalues + kClassRep);
        call->classes[i - 1].init = lua_topointer(L, -kClassUpvalues + kClassInit);
        lua_remove(L, -kClassUpvalues - 1);
    }
    lua_pushcclosure(L, &quickClassCall, upvalues);
    markSelfChecked(L, -1);
    lua_rawgeti(L, classes, count);
    lua_rawgeti(L, -1, kClassTable + 1);
    lua_setfenv(L, -3);
    lua_pop(L, 1);
    lua_setfield(L, -2, "__call");
    lua_pop(L, 1);
}

// The instances' __index and __newindex in front of luabind's: a read or a
// write of a quick property's key looks the member up the way luabind does
// (the instance's own table, then its metatable: the class table) and, when
// it finds the property with the quick getter or setter in it, runs the
// plain case right here instead of luabind calling that closure. Every other
// key, member or case goes to luabind's function with the stack as it came.
//
// Upvalues: the Front, the quiet metatable, "__finalize", luabind's instance
// metatable, then per quick property the ones of PropertyUpvalue.
constexpr int kMaxProperties = 16;
enum FrontUpvalue : int {
    kFront = 1,
    kFrontMetatable,
    kFrontFinalizeKey,
    kFrontInstances,
    kFirstProperty
};
enum PropertyUpvalue : int {
    kKey,
    kGetter,
    kSetter,
    kPropertyTable, // the value class's script table
    kPropertyClass, // its class_rep
    kPropertyUpvalues
};

struct Front {
    lua_CFunction index;
    lua_CFunction newindex;
    // Identities of the quiet metatable and luabind's instance metatable.
    const void* quiet;
    const void* instances;
    int count;
    struct Property {
        const char* key; // the interned key string
        QuickRead read;
        QuickWrite write;
        // Identities of the quick getter and setter closures and of the
        // value class's class_rep.
        const void* getter;
        const void* setter;
        const void* cls;
    } properties[kMaxProperties];
};

// The quick property the key at index 2 names, or -1.
int frontProperty(lua_State* L, const Front& front) {
    const TValue* key = slotAt(L, 2);
    if (!key || !ttisstring(key)) return -1;
    const char* name = getstr(rawtsvalue(key));
    for (int i = 0; i < front.count; ++i)
        if (front.properties[i].key == name) return ttisuserdata(L->base) ? i : -1;
    return -1;
}

const Front& frontOf(lua_State* L) {
    return *static_cast<const Front*>(blockOf(slotAt(L, lua_upvalueindex(kFront))));
}

ValueSlots propertySlots(const Front& front, int property) {
    const int first = kFirstProperty + property * kPropertyUpvalues;
    return {lua_upvalueindex(first + kPropertyTable),
            lua_upvalueindex(kFrontMetatable),
            lua_upvalueindex(first + kPropertyClass),
            lua_upvalueindex(kFrontFinalizeKey),
            lua_upvalueindex(kFrontInstances),
            front.instances,
            front.quiet,
            front.properties[property].cls};
}

// What luabind finds under the key at index 2 for the instance at index 1.
enum class Found {
    kQuick,    // the property with the quick getter or setter
    kProperty, // another property; its getter or setter (maybe nil) is pushed
    kOther     // no property; the value found (maybe nil) is pushed
};

// Whether luabind finds quick `property` with its quick getter (`closure`
// 1) or setter (2) under the key at index 2 of the instance at index 1 (a
// full userdata), read in place; false says only that find must decide.
bool findsQuick(lua_State* L, const Front::Property& property, int closure) {
    const TValue* key = L->base + 1;
    Table* table = uvalue(L->base)->env;
    const TValue* found = luaH_getstr(table, rawtsvalue(key));
    if (ttisnil(found)) {
        if (!table->metatable) return false;
        found = luaH_getstr(table->metatable, rawtsvalue(key));
    }
    if (!ttisfunction(found) || !clvalue(found)->c.isC ||
        clvalue(found)->c.f != &luabind::detail::property_tag ||
        clvalue(found)->c.nupvalues < closure)
        return false;
    const TValue* accessor = &clvalue(found)->c.upvalue[closure - 1];
    return ttisfunction(accessor) &&
           clvalue(accessor) == (closure == 1 ? property.getter : property.setter);
}

// Looks the key up as luabind does (pushing the tables it looked in too)
// for the getter (`closure` 1) or the setter (2) of quick `property`.
Found find(lua_State* L, const Front::Property& property, int closure) {
    lua_getfenv(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    lua_CFunction found = lua_tocfunction(L, -1);
    if (!found && lua_isnil(L, -1) && lua_getmetatable(L, -2)) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        found = lua_tocfunction(L, -1);
    }
    if (found != &luabind::detail::property_tag) return Found::kOther;
    lua_getupvalue(L, -1, closure);
    return lua_topointer(L, -1) == (closure == 1 ? property.getter : property.setter)
               ? Found::kQuick
               : Found::kProperty;
}

// A hot key found under something else ends as luabind's lookup would
// from there: a property's getter is called, any other value is the result.
int frontIndex(lua_State* L) {
    const Front& front = frontOf(L);
    if (!argumentHasMetatable(L, 1, front.instances, front.quiet))
        return refuseSelf(L, "__index", "an instance");
    const int property = frontProperty(L, front);
    if (property < 0 || lua_gettop(L) != 2) return front.index(L);
    const Front::Property& hot = front.properties[property];
    switch (findsQuick(L, hot, 1) ? Found::kQuick : find(L, hot, 1)) {
    case Found::kQuick:
        if (front.properties[property].read(L, propertySlots(front, property))) return 1;
        lua_settop(L, 2);
        refuseStaleViews(L, 1);
        return front.index(L);
    case Found::kProperty:
        lua_pushvalue(L, 1);
        lua_call(L, 1, 1);
        return 1;
    case Found::kOther:
        break;
    }
    return 1;
}

// A hot key found under another property with a setter calls that setter,
// as luabind does; everything else (a read-only property, a value that is
// itself a property_tag function, which luabind stores instead, members
// that are no properties) goes to luabind's function.
int frontNewindex(lua_State* L) {
    const Front& front = frontOf(L);
    if (!argumentHasMetatable(L, 1, front.instances, front.quiet))
        return refuseSelf(L, "__newindex", "an instance");
    const int property = frontProperty(L, front);
    if (property < 0 || lua_gettop(L) != 3) return front.newindex(L);
    const Front::Property& hot = front.properties[property];
    switch (findsQuick(L, hot, 2) ? Found::kQuick : find(L, hot, 2)) {
    case Found::kQuick:
        if (front.properties[property].write(L, 3, propertySlots(front, property))) return 0;
        lua_settop(L, 3);
        refuseStaleViews(L, 3);
        break;
    case Found::kProperty:
        if (lua_isnil(L, -1) || lua_tocfunction(L, 3) == &luabind::detail::property_tag) break;
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 3);
        lua_call(L, 2, 0);
        return 0;
    case Found::kOther:
        break;
    }
    lua_settop(L, 3);
    return front.newindex(L);
}

// What a quick property's entry in the state's list keeps besides its
// upvalues (fields 1 to kPropertyUpvalues, in PropertyUpvalue order).
struct PropertyCode {
    QuickRead read;
    QuickWrite write;
};
constexpr int kPropertyCode = kPropertyUpvalues + 1;

// Puts frontIndex and frontNewindex over the state's quick properties in
// luabind's instance metatable.
void installFront(lua_State* L) {
    const int top = lua_gettop(L);
    pushState(L);
    const int state = top + 1;
    lua_rawgeti(L, state, kSource);
    lua_rawgeti(L, state, kProperties);
    const int properties = top + 3;
    const int count = static_cast<int>(lua_objlen(L, properties));
    if (count > kMaxProperties) luaL_error(L, "quick members: too many properties");
    const int upvalues = kFirstProperty - 1 + count * kPropertyUpvalues;
    luaL_checkstack(L, 2 * upvalues + 4, "quick members");
    auto* front = static_cast<Front*>(lua_newuserdata(L, sizeof(Front)));
    lua_rawgeti(L, state, kIndex);
    lua_rawgeti(L, state, kNewindex);
    *front = Front{lua_tocfunction(L, -2),
                   lua_tocfunction(L, -1),
                   nullptr,
                   lua_topointer(L, top + 2),
                   count,
                   {}};
    lua_pop(L, 2);
    if (!front->index || !front->newindex) luaL_error(L, "quick members: unexpected metatable");
    lua_rawgeti(L, state, kQuiet);
    front->quiet = lua_topointer(L, -1);
    lua_pushliteral(L, "__finalize");
    lua_pushvalue(L, top + 2);
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, properties, i);
        lua_rawgeti(L, -1, kPropertyCode);
        const auto* code = static_cast<const PropertyCode*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        const int entry = lua_gettop(L);
        for (int field = 0; field < kPropertyUpvalues; ++field)
            lua_rawgeti(L, entry, field + 1);
        lua_remove(L, entry);
        front->properties[i - 1] = {lua_tostring(L, -kPropertyUpvalues + kKey),
                                    code->read,
                                    code->write,
                                    lua_topointer(L, -kPropertyUpvalues + kGetter),
                                    lua_topointer(L, -kPropertyUpvalues + kSetter),
                                    lua_touserdata(L, -kPropertyUpvalues + kPropertyClass)};
    }
    // Both functions close over the same upvalues: copy them once more.
    for (int i = 0; i < upvalues; ++i)
        lua_pushvalue(L, -upvalues);
    lua_pushcclosure(L, &frontIndex, upvalues);
    markSelfChecked(L, -1);
    lua_setfield(L, top + 2, "__index");
    lua_pushcclosure(L, &frontNewindex, upvalues);
    markSelfChecked(L, -1);
    lua_setfield(L, top + 2, "__newindex");
    lua_settop(L, top);
}

} // namespace

bool quietValuesAllowed(lua_State* L, const ValueSlots& slots) {
    const TValue* table = slotAt(L, slots.table);
    const TValue* key = slotAt(L, slots.finalizeKey);
    if (table && key && ttistable(table) && ttisstring(key)) return ttisnil(rawField(table, key));
    lua_pushvalue(L, slots.finalizeKey);
    lua_rawget(L, slots.table);
    const bool allowed = lua_isnil(L, -1);
    lua_pop(L, 1);
    return allowed;
}

bool readNumbers(lua_State* L, int first, int count, float* numbers) {
    for (int i = 0; i < count; ++i) {
        const TValue* value = first > 0 ? slotAt(L, first + i) : nullptr;
        if (!value || !ttisnumber(value)) return false;
        numbers[i] = static_cast<float>(nvalue(value));
    }
    return true;
}

luabind::detail::object_rep* knownInstanceAt(lua_State* L, int index, const ValueSlots& slots,
                                             bool* quiet) {
    const TValue* value = slotAt(L, index);
    if (!value || !ttisuserdata(value)) return nullptr;
    const Table* metatable = uvalue(value)->metatable;
    const bool isQuiet = metatable && metatable == slots.metatableId;
    if (quiet) *quiet = isQuiet;
    if (!metatable || (!isQuiet && metatable != slots.instancesId)) return nullptr;
    return static_cast<luabind::detail::object_rep*>(blockOf(value));
}

void pushQuietMetatable(lua_State* L) {
    pushStateField(L, kQuiet);
}

int pushValueClass(lua_State* L, class_id id) {
    class_rep* value = findClass(L, id);
    value->get_table(L);
    pushStateField(L, kQuiet);
    lua_pushlightuserdata(L, value);
    lua_pushliteral(L, "__finalize");
    return kUpvalueCount - 1;
}

int callGeneral(lua_State* L) {
    const int count = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(kGeneral));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    return lua_gettop(L);
}

void replaceProperty(lua_State* L, class_id owner, const char* name, class_id value,
                     lua_CFunction get, lua_CFunction set, QuickRead read, QuickWrite write) {
    const int top = lua_gettop(L);
    findClass(L, owner)->get_table(L);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (lua_tocfunction(L, -1) != &luabind::detail::property_tag)
        luaL_error(L, "quick members: %s is not a property", name);
    const int property = top + 2;
    replaceUpvalue(L, 1, value, get);
    replaceUpvalue(L, 2, value, set);
    // The property's entry for installFront.
    pushStateField(L, kProperties);
    lua_createtable(L, kPropertyCode, 0);
    lua_pushstring(L, name);
    lua_rawseti(L, -2, kKey + 1);
    lua_getupvalue(L, property, 1);
    lua_rawseti(L, -2, kGetter + 1);
    lua_getupvalue(L, property, 2);
    lua_rawseti(L, -2, kSetter + 1);
    pushValueClass(L, value); // table, quiet metatable, class, "__finalize"
    lua_pop(L, 1);
    lua_rawseti(L, -4, kPropertyClass + 1);
    lua_pop(L, 1);
    lua_rawseti(L, -2, kPropertyTable + 1);
    *static_cast<PropertyCode*>(lua_newuserdata(L, sizeof(PropertyCode))) = {read, write};
    lua_rawseti(L, -2, kPropertyCode);
    const int list = lua_gettop(L) - 1;
    lua_pushstring(L, name);
    lua_rawseti(L, list, entryFor(L, list, kKey + 1));
    lua_settop(L, top);
    installFront(L);
}

void replaceConstructor(lua_State* L, class_id value, lua_CFunction init,
                        QuickConstruct construct) {
    const int top = lua_gettop(L);
    class_rep* cls = findClass(L, value);
    cls->get_table(L);
    lua_pushliteral(L, "__init");
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    if (lua_isnil(L, -1)) luaL_error(L, "quick members: the class has no constructor");
    pushValueClass(L, value);
    lua_pushcclosure(L, init, kUpvalueCount); // table, "__init", quick __init
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, top + 1);
    // The class's entry: class_rep, script table, quick __init, construct,
    // class id.
    pushStateField(L, kClasses);
    lua_createtable(L, 5, 0);
    lua_pushlightuserdata(L, cls);
    lua_rawseti(L, -2, 1);
    lua_pushvalue(L, top + 1);
    lua_rawseti(L, -2, 2);
    lua_pushvalue(L, top + 3);
    lua_rawseti(L, -2, 3);
    *static_cast<QuickConstruct*>(lua_newuserdata(L, sizeof(QuickConstruct))) = construct;
    lua_rawseti(L, -2, 4);
    lua_pushinteger(L, static_cast<lua_Integer>(value));
    lua_rawseti(L, -2, 5);
    lua_pushinteger(L, static_cast<lua_Integer>(value));
    lua_rawseti(L, top + 4, entryFor(L, top + 4, 5));
    installClassCall(L, top + 4);
    lua_settop(L, top);
}

} // namespace lua::fast
