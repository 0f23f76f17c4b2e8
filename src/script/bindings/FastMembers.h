#pragma once
// Quick paths for the hottest script members: plain lua_CFunctions put where
// luabind keeps its own function for a member (the getter and setter of a
// property, the __init of a class), each a closure over the luabind function
// it replaces. A quick function does the plain case itself (the exact
// argument count and types the member's one overload takes, a live and
// mutable object) and hands every other call, arguments untouched, to that
// luabind function, so overload and argument errors, the deleted-object
// error and every other outcome stay luabind's own. Only members that never
// throw get quick paths. A quick function is a plain C function: no C++
// exception may leave it. The one cast that throws (a view whose object is
// gone, Views.h) is caught where it is asked (castOf), and such a view is
// refused with its own Lua error ("attempt to use the anchor of a deleted
// Window") before the call reaches luabind, as every other binding does.
//
// Reading or writing a quick property on an instance skips even luabind's
// call of the getter or setter: the instances' __index and __newindex stand
// in front of luabind's, look the key up as luabind does (the instance's own
// table, then its class table) and run the plain case themselves when what
// they find is the property with its quick getter or setter; every other
// key and case reaches luabind's function unchanged.
//
// A value class with a quick __init is also called quickly (`v3f(1, 2, 3)`):
// the __call of luabind's C++ classes becomes a function that makes the
// value straight from the numbers while the class's __init is still its
// quick one (a script may replace it) and hands every other call to luabind.
//
// Values made on a quick path are ordinary luabind instances of their class
// (same class table, same operators, `==` against any other instance, same
// tostring), with two differences no script can tell: the value sits inside
// the userdata (no separate allocation), and the instance has no finaliser,
// which the value does not need (the metatable is luabind's instance
// metatable without __gc, kept per state). A script's __finalize is still
// honoured: a value class whose script table has one gets luabind's
// instances from then on, and a quick instance given a field __finalize of
// its own becomes one with luabind's metatable; only quick instances made
// before their class got a __finalize are collected without it. Only
// trivially destructible value classes qualify.
//
// The engine object of an instance comes from the ScriptPtr holder (see
// lua::detail::AnyEngineObject) without luabind's cast graph.
//
// What the quick paths only read (a value's type and metatable, the raw
// lookups of the member and the class checks, number arguments) they read
// in place through Lua's object layout (FastMembers.cpp), not through the
// API; what they make or store goes through the API.
//
// Include only in binding translation units.

#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

extern "C" {
#include <lua.h>
}
#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/inheritance.hpp>
#include <luabind/detail/instance_holder.hpp>
#include <luabind/detail/object_rep.hpp>

#include "script/BindClass.h"
#include "script/bindings/Views.h"

namespace lua::fast {

// The upvalues of every quick function: the luabind function it replaces,
// then the value class it makes or takes (pushValueClass).
enum Upvalue : int {
    kGeneral = 1,
    kValueTable, // the class's script table (each instance's uservalue)
    kQuietMetatable,
    kValueClass,  // the class's class_rep, light userdata
    kFinalizeKey, // the string "__finalize"
    kUpvalueCount = kFinalizeKey
};

// luabind's holder for a value stored inside the instance's userdata.
template <class V>
class InlineHolder final : public luabind::detail::instance_holder {
public:
    explicit InlineHolder(const V& value) : instance_holder(false), m_value(value) {
        // The instance buffer is aligned to 8 bytes only (scripts/deps.sh).
        static_assert(alignof(V) <= alignof(luabind::detail::object_rep),
                      "the instance buffer is not aligned for V");
    }

    // The holder of a quiet instance of V's class (see quietValueOf).
    static const InlineHolder* in(luabind::detail::object_rep* instance) {
        return static_cast<const InlineHolder*>(instance->allocate(sizeof(InlineHolder)));
    }
    const V& value() const { return m_value; }

    std::pair<void*, int> get(luabind::detail::cast_graph const& casts,
                              luabind::detail::class_id target) const override {
        const luabind::detail::class_id id = luabind::detail::registered_class<V>::id;
        void* self = const_cast<V*>(&m_value);
        if (target == id) return {self, 0};
        return casts.cast(self, id, target, id, self);
    }
    // The value cannot leave its userdata (luabind's adopt).
    void release() override {
        throw std::runtime_error("luabind: smart pointer does not allow ownership transfer");
    }

private:
    V m_value;
};

// Pushes the upvalues kValueTable.. kFinalizeKey of class `id` (a registered
// value class) and returns their count; raises a Lua error when the class is
// not registered.
int pushValueClass(lua_State* L, luabind::detail::class_id id);

// Pushes the quiet metatable of `L`, made first when there is none yet (a
// Lua error when luabind is not open in `L`).
void pushQuietMetatable(lua_State* L);

// Calls the upvalue kGeneral with the whole stack; returns its results.
int callGeneral(lua_State* L);

// Where a quick function finds its value class: stack or upvalue indices of
// the class's script table, the quiet metatable, the class_rep (light
// userdata) and the key "__finalize".
struct ValueSlots {
    int table;
    int metatable;
    int cls;
    int finalizeKey;
    // luabind's instance metatable, when known (0: not).
    int instances = 0;
    // Where known, the identities (lua_topointer) of luabind's instance
    // metatable, the quiet metatable and the class_rep, which the caller
    // keeps alive: compared without touching the stack.
    const void* instancesId = nullptr;
    const void* metatableId = nullptr;
    const void* clsId = nullptr;
    // The running function's environment is the class's script table: a new
    // userdata gets it as its environment by itself (lua_newuserdata).
    bool tableIsEnvironment = false;
};

// The value class among the upvalues of the running quick function.
inline ValueSlots upvalueSlots() {
    return {lua_upvalueindex(kValueTable), lua_upvalueindex(kQuietMetatable),
            lua_upvalueindex(kValueClass), lua_upvalueindex(kFinalizeKey)};
}

// Whether the value class may get a quick instance (its script table has no
// __finalize).
bool quietValuesAllowed(lua_State* L, const ValueSlots& slots);

inline luabind::detail::class_rep* valueClass(lua_State* L, const ValueSlots& slots) {
    if (slots.clsId)
        return static_cast<luabind::detail::class_rep*>(const_cast<void*>(slots.clsId));
    return static_cast<luabind::detail::class_rep*>(lua_touserdata(L, slots.cls));
}

// Pushes a new instance of the value class holding `value`
// (quietValuesAllowed must have said yes).
template <class V>
void pushValue(lua_State* L, const V& value, const ValueSlots& slots) {
    using luabind::detail::object_rep;
    static_assert(std::is_trivially_destructible<V>::value, "a quick value is never destroyed");
    static_assert(sizeof(InlineHolder<V>) <= 32, "a quick value fits luabind's instance buffer");
    object_rep* instance =
        new (lua_newuserdata(L, sizeof(object_rep))) object_rep(nullptr, valueClass(L, slots));
    instance->set_instance(new (instance->allocate(sizeof(InlineHolder<V>)))
                               InlineHolder<V>(value));
    if (!slots.tableIsEnvironment) {
        lua_pushvalue(L, slots.table);
        lua_setfenv(L, -2);
    }
    lua_pushvalue(L, slots.metatable);
    lua_setmetatable(L, -2);
}

// Reads the `count` arguments from `first` on (stack indices, from 1) into
// `numbers` when each is a number (as luabind's float parameters take them).
bool readNumbers(lua_State* L, int first, int count, float* numbers);

// The luabind instance at `index`, else null. Where `slots` know luabind's
// instance metatable, only instances with that one or the quiet one count
// (a quick path passes the others on to luabind); `quiet` then says which.
//
// knownInstanceAt is the case where the identities are known and `index`
// is a stack index from 1: it reads the value's metatable in place.
luabind::detail::object_rep* knownInstanceAt(lua_State* L, int index, const ValueSlots& slots,
                                             bool* quiet);

inline luabind::detail::object_rep* instanceAt(lua_State* L, int index, const ValueSlots& slots,
                                               bool* quiet = nullptr) {
    if (quiet) *quiet = false;
    if (!slots.instances) return luabind::detail::get_instance(L, index);
    if (slots.instancesId && index > 0) return knownInstanceAt(L, index, slots, quiet);
    if (!lua_getmetatable(L, index)) return nullptr;
    bool known;
    bool isQuiet;
    if (slots.instancesId) {
        const void* metatable = lua_topointer(L, -1);
        isQuiet = metatable == slots.metatableId;
        known = isQuiet || metatable == slots.instancesId;
    } else {
        isQuiet = lua_rawequal(L, -1, slots.metatable) != 0;
        known = isQuiet || lua_rawequal(L, -1, slots.instances);
    }
    lua_pop(L, 1);
    if (quiet) *quiet = isQuiet;
    return known ? static_cast<luabind::detail::object_rep*>(lua_touserdata(L, index)) : nullptr;
}

// instance->get_instance(target), or {null, -1} where the holder refuses
// with an exception (a view whose object is gone refuses every cast): the
// quick functions are plain C functions, which no exception may leave; they
// hand such a value to luabind, which raises the refusal as a Lua error.
inline std::pair<void*, int> castOf(const luabind::detail::object_rep* instance,
                                    luabind::detail::class_id target) noexcept {
    try {
        return instance->get_instance(target);
    } catch (...) {
        return {nullptr, -1};
    }
}

// The live, mutable engine object of class T (or derived) at `index`, else
// null.
template <class T>
T* liveObject(lua_State* L, int index, const ValueSlots& slots) {
    luabind::detail::object_rep* instance = instanceAt(L, index, slots);
    if (!instance || instance->is_const()) return nullptr;
    const std::pair<void*, int> found =
        castOf(instance, luabind::detail::registered_class<lua::detail::AnyEngineObject>::id);
    if (found.second != 0 || !found.first) return nullptr;
    auto* object = static_cast<engine::class_base*>(found.first);
    // Whether a class is a kind of T never changes: the last class found to
    // be one (a scene's objects are mostly of one class) is not asked again.
    static const engine::ClassInfo* lastKind = nullptr;
    const engine::ClassInfo* info = object->getClassInfo();
    if (info == lastKind) return static_cast<T*>(object);
    if (!engine::ClassInfo::isKindOf(info, &T::staticClassInfo())) return nullptr;
    lastKind = info;
    return static_cast<T*>(object);
}

// The value at `index` when it is an instance of exactly the value class at
// `slots`, else null.
//
// A quiet instance of exactly that class holds an InlineHolder<V> in its
// buffer: only pushValue and FromNumbers::init give an instance the quiet
// metatable, and both put the holder there first. Its value is read without
// the holder's virtual cast.
template <class V>
const V* valueAt(lua_State* L, int index, const ValueSlots& slots) {
    bool quiet = false;
    luabind::detail::object_rep* instance = instanceAt(L, index, slots, &quiet);
    if (!instance || instance->crep() != valueClass(L, slots)) return nullptr;
    if (quiet) return &InlineHolder<V>::in(instance)->value();
    const std::pair<void*, int> found = castOf(instance, luabind::detail::registered_class<V>::id);
    return found.second >= 0 ? static_cast<const V*>(found.first) : nullptr;
}

template <class F>
struct Accessor;
template <class T, class V>
struct Accessor<V (*)(const T&)> {
    using Object = T;
    using Value = V;
};
template <class T, class V>
struct Accessor<void (*)(T&, const V&)> {
    using Object = T;
    using Value = V;
};

// The plain case of a property read through `get` (a free function taking
// the object by const reference and returning the value): pushes the value
// of the object at index 1 and says true, or pushes nothing and says false.
template <auto get>
bool readInto(lua_State* L, const ValueSlots& slots) {
    using A = Accessor<decltype(get)>;
    if (!quietValuesAllowed(L, slots)) return false;
    const typename A::Object* object = liveObject<typename A::Object>(L, 1, slots);
    if (!object) return false;
    pushValue(L, get(*object), slots);
    return true;
}

// The plain case of a property written through `set` (a free function
// taking the object and the value by reference): sets the object at index 1
// to the value at `valueIndex` and says true, or says false.
template <auto set>
bool writeFrom(lua_State* L, int valueIndex, const ValueSlots& slots) {
    using A = Accessor<decltype(set)>;
    typename A::Object* object = liveObject<typename A::Object>(L, 1, slots);
    if (!object) return false;
    const typename A::Value* value = valueAt<typename A::Value>(L, valueIndex, slots);
    if (!value) return false;
    set(*object, *value);
    return true;
}

using QuickRead = bool (*)(lua_State* L, const ValueSlots& slots);
using QuickWrite = bool (*)(lua_State* L, int valueIndex, const ValueSlots& slots);

// The getter of a property read through `get`.
// Raises the error of a stale view among the first `count` arguments (see
// refuseStaleView), where the quick case refused them.
inline void refuseStaleViews(lua_State* L, int count) {
    for (int i = 1; i <= count && i <= lua_gettop(L); ++i)
        refuseStaleView(L, i);
}

template <auto get>
int quickGet(lua_State* L) {
    if (lua_gettop(L) == 1 && readInto<get>(L, upvalueSlots())) return 1;
    refuseStaleViews(L, 1);
    return callGeneral(L);
}

// The setter of a property written through `set`.
template <auto set>
int quickSet(lua_State* L) {
    if (lua_gettop(L) == 2 && writeFrom<set>(L, 2, upvalueSlots())) return 0;
    refuseStaleViews(L, 2);
    return callGeneral(L);
}

// A value class constructed from numbers: V's constructors from 0 to
// maxNumbers number arguments are make(numbers, count).
template <class V, int maxNumbers, V (*make)(const float*, int)>
struct FromNumbers {
    // Pushes the value made from the `count` arguments from `first` on, when
    // they are numbers and as many as a constructor takes; else false.
    static bool push(lua_State* L, int first, int count, const ValueSlots& slots) {
        float numbers[maxNumbers > 0 ? maxNumbers : 1] = {};
        if (count < 0 || count > maxNumbers || !readNumbers(L, first, count, numbers)) return false;
        pushValue(L, make(numbers, count), slots);
        return true;
    }

    // The class's __init: fills the new instance (argument 1) in the plain
    // case.
    static int init(lua_State* L) {
        const int count = lua_gettop(L) - 1;
        const ValueSlots slots = upvalueSlots();
        float numbers[maxNumbers > 0 ? maxNumbers : 1] = {};
        if (count >= 0 && count <= maxNumbers && quietValuesAllowed(L, slots)) {
            luabind::detail::object_rep* instance = luabind::detail::get_instance(L, 1);
            if (instance && instance->crep() == valueClass(L, slots) &&
                castOf(instance, luabind::detail::registered_class<V>::id).second < 0 &&
                readNumbers(L, 2, count, numbers)) {
                instance->set_instance(new (instance->allocate(sizeof(InlineHolder<V>)))
                                           InlineHolder<V>(make(numbers, count)));
                lua_pushvalue(L, slots.metatable);
                lua_setmetatable(L, 1);
                return 0;
            }
        }
        refuseStaleViews(L, 1);
        return callGeneral(L);
    }
};

// Pushes a new instance of the class from the `count` arguments from
// `first` on (see FromNumbers::push).
using QuickConstruct = bool (*)(lua_State* L, int first, int count, const ValueSlots& slots);

// Puts `get` and `set` in place of the getter and setter of property `name`
// of class `owner`, as closures over luabind's function and value class
// `value`; and makes reading and writing the property on an instance (the
// instances' __index and __newindex) run `read` and `write` (the plain cases
// of `get` and `set`) directly when luabind would call those closures.
// Raises a Lua error when the class or the property is missing.
void replaceProperty(lua_State* L, luabind::detail::class_id owner, const char* name,
                     luabind::detail::class_id value, lua_CFunction get, lua_CFunction set,
                     QuickRead read, QuickWrite write);

template <auto get, auto set>
void replaceProperty(lua_State* L, const char* name) {
    using A = Accessor<decltype(get)>;
    using B = Accessor<decltype(set)>;
    static_assert(std::is_same<typename A::Object, typename B::Object>::value &&
                      std::is_same<typename A::Value, typename B::Value>::value,
                  "one object, one value");
    replaceProperty(L, luabind::detail::registered_class<typename A::Object>::id, name,
                    luabind::detail::registered_class<typename A::Value>::id, &quickGet<get>,
                    &quickSet<set>, &readInto<get>, &writeFrom<set>);
}

// Puts `init` in place of the __init of value class `value`, as a closure
// over luabind's one; and makes calls of the class (`v3f(1, 2, 3)`) go to
// `construct` directly while the class's __init is still `init`.
void replaceConstructor(lua_State* L, luabind::detail::class_id value, lua_CFunction init,
                        QuickConstruct construct);

template <class V, int maxNumbers, V (*make)(const float*, int)>
void replaceConstructor(lua_State* L) {
    using Quick = FromNumbers<V, maxNumbers, make>;
    replaceConstructor(L, luabind::detail::registered_class<V>::id, &Quick::init, &Quick::push);
}

} // namespace lua::fast
