#pragma once
// Views: script values that refer to a value living inside another object
// (a window's anchor, a label's style, a colour inside a style, a camera's
// vectors, an event's location, a mesh's URI) instead of holding a copy, so
// that they show later changes of that value. Every binding that hands out a
// reference into an object uses this one holder:
//   getter:  return viewOf(L, object.member, isConst, tieTo(object, "..."));
//   a member of a view:  viewOf(L, view.member, isConst, tieOf(L, 1))
// and declares the getter with luabind::dependency(result, _1) when the
// owner's script value must stay alive as long as the view.
//
// A view is tied to what it lives in:
// - inside an engine object (a window): the view keeps that object's script
//   value alive (through luabind's dependency policy on the getter), and
//   once the engine has deleted the object every use of the view, and of
//   views read from it, raises the Lua error given by the tie (for example
//   "attempt to use the anchor of a deleted Window") instead of touching
//   freed memory;
// - inside a script-owned value (a TextFormat or Anchor a script made): the
//   dependency policy keeps the value alive as long as the view, so the view
//   never goes stale.
//
// luabind's own fallbacks of __eq and __tostring read an instance's pointer
// outside any protected call, so a view may only be made of a class that
// defines both (see identityEquals for classes with no equality of their
// own).
//
// Include only in binding translation units (luabind is heavy to compile).

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <luabind/luabind.hpp>

#include "engine/WeakRef.h"

namespace lua {

// What a view lives in.
struct ViewTie {
    // The block of the engine object the view lives in; null for a view into
    // a script-owned value.
    engine::Anchored::AnchorRef anchor;
    // The error raised once that object is deleted: `deleted` followed by
    // `subject` (both with static storage: literals, class names).
    const char* deleted = "attempt to use a view of a deleted object";
    const char* subject = "";

    bool alive() const { return !anchor || anchor->target; }
    // Throws the error above when the object is gone.
    void check() const;
};

// The tie of a view into the engine object `object`. An object being
// destroyed (its references already read null) raises the tie's error.
ViewTie tieTo(const engine::Anchored& object, const char* deleted, const char* subject = "");

// The tie of the value at `index` of `L` when it is a view (the new view of
// a member inherits it); an empty tie for anything else.
ViewTie tieOf(lua_State* L, int index);

// Raises the tie's error (a Lua error) when the value at `index` is a view
// whose object is gone; returns otherwise. For plain C functions (no C++
// frame with destructors may be alive in the caller), which may not let the
// exception of such a view's casts escape.
void refuseStaleView(lua_State* L, int index);

// A new view of the object at `object`, of the registered class `rep`
// (null: "Trying to use unregistered class") with class id `cls`. `isConst`
// makes the view read-only (its changing members refuse it with "No
// matching overload found"). A tie whose object is gone raises its error.
luabind::object makeView(lua_State* L, luabind::detail::class_rep* rep, void* object,
                         luabind::detail::class_id cls, bool isConst, ViewTie tie);

// A view of `member`, a T registered with luabind.
template <class T>
luabind::object viewOf(lua_State* L, const T& member, bool isConst, ViewTie tie) {
    const luabind::detail::class_id cls = luabind::detail::registered_class<T>::id;
    luabind::detail::class_rep* rep =
        luabind::detail::get_pointee_class(L, static_cast<const T*>(nullptr), cls);
    return makeView(L, rep, const_cast<T*>(&member), cls, isConst, std::move(tie));
}

// The __tostring of a class that has none of its own, as luabind's fallback
// words it ("[const ]<class> object: <address>"), read inside the bound call
// (luabind's fallback reads the pointer unprotected, so a stale view could
// not refuse it).
std::string instanceText(lua_State* L, const void* object);

template <class T>
std::string defaultText(const T& self, lua_State* L) {
    return instanceText(L, &self);
}

// The __eq of a class that has no equality of its own: true when the value
// at index 2 of `L` is the same C++ object as `self` (what luabind's own
// fallback answers), false for any other value. A stale view as the other
// operand raises its tie's error.
template <class T>
bool identityEquals(const T& self, const luabind::argument&, lua_State* L) {
    luabind::detail::object_rep* other = luabind::detail::get_instance(L, 2);
    if (!other) return false;
    const std::pair<void*, int> found =
        other->get_instance(luabind::detail::registered_class<T>::id);
    return found.second >= 0 && found.first == &self;
}

} // namespace lua
