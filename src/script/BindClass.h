#pragma once
// Declaring engine classes to scripts. bindClass<T, B>("Name") returns the
// luabind declaration of T under its script name with its direct base B and
// the class-scope functions Name.exact_cast(obj) and Name.fast_cast(obj):
// the object typed as T when its class is exactly T (exact) or T or derived
// from it (fast), else nil. nil gives nil; a value that is not an engine
// object raises "No matching overload found, candidates:". A cast never
// copies the object nor changes who owns it.
//
// Include only in binding translation units (luabind is heavy to compile).

#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"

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

template <class T, class B>
luabind::class_<T, luabind::bases<B>> bindClass(const char* name) {
    return luabind::class_<T, luabind::bases<B>>(name)
        .scope[luabind::def("exact_cast", &exact_cast<T>),
               luabind::def("exact_cast", &exact_cast_const<T>),
               luabind::def("fast_cast", &fast_cast<T>),
               luabind::def("fast_cast", &fast_cast_const<T>)];
}

} // namespace lua
