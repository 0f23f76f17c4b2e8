#pragma once
// Declaring engine classes to scripts. bindClass<T, B>("Name") returns the
// luabind declaration of T under its script name with its direct base B and
// the class-scope functions Name.exact_cast(obj) and Name.fast_cast(obj):
// the object typed as T when its class is exactly T (exact) or T or derived
// from it (fast), else nil. nil gives nil; a value that is not an engine
// object raises "No matching overload found, candidates:". A cast never
// copies the object nor changes who owns it.
//
// A class derived from engine::Anchored is held through lua::ScriptPtr (see
// ScriptPtr.h): script values of it never dangle, a deleted object raises
// "attempt to use a deleted <class>" (casts included), and what its script
// constructors make is a lua::ScriptObject<T> owned by the script until an
// adopting call hands it to the engine. Other classes are held as luabind
// holds them (plain pointers for engine objects).
//
// Include only in binding translation units (luabind is heavy to compile).

#include <type_traits>

#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"
#include "engine/WeakRef.h"
#include "script/ScriptPtr.h"

namespace lua {

// Null for null or when the object's class is not exactly T.
template <class T>
T* exact_cast(engine::class_base* object) {
    if (!object) return nullptr;
    return object->getClassInfo()->firstId() == T::staticClassInfo().firstId()
               ? static_cast<T*>(object)
               : nullptr;
}

// Null for null or when the object's class is neither T nor derived from T.
template <class T>
T* fast_cast(engine::class_base* object) {
    if (!object) return nullptr;
    const engine::ClassInfo* node = object->getClassInfo();
    const engine::ClassInfo& kind = T::staticClassInfo();
    return kind.firstId() <= node->firstId() && node->lastId() <= kind.lastId()
               ? static_cast<T*>(object)
               : nullptr;
}

// The const forms take a reference: luabind scores nil equally for a pointer
// and a const pointer, so nil would be ambiguous between two pointer forms;
// a const reference refuses nil and leaves it to the pointer form.
template <class T>
const T* exact_cast_const(const engine::class_base& object) {
    return exact_cast<T>(const_cast<engine::class_base*>(&object));
}

template <class T>
const T* fast_cast_const(const engine::class_base& object) {
    return fast_cast<T>(const_cast<engine::class_base*>(&object));
}

// The luabind declaration bindClass returns for T with base B.
template <class T, class B, bool = std::is_base_of<engine::Anchored, T>::value>
struct BoundClass {
    using type = luabind::class_<T, luabind::bases<B>>;
};
template <class T, class B>
struct BoundClass<T, B, true> {
    using type = luabind::class_<T, luabind::bases<B>, ScriptPtr<T>, ScriptObject<T>>;
};

template <class T, class B>
typename BoundClass<T, B>::type bindClass(const char* name) {
    return typename BoundClass<T, B>::type(name)
        .scope[luabind::def("exact_cast", &exact_cast<T>),
               luabind::def("exact_cast", &exact_cast_const<T>),
               luabind::def("fast_cast", &fast_cast<T>),
               luabind::def("fast_cast", &fast_cast_const<T>)];
}

} // namespace lua
