#pragma once
// Script references to engine objects that never dangle.
//
// Every bound class that derives from engine::Anchored (actors, actions,
// games, input events, texture instances, meshes) is held in Lua through a ScriptPtr: a weak
// reference that reads null once the engine has deleted the object. Using such a value from a
// script then raises the Lua error "attempt to use a deleted <class>" (the
// script class name of the value, "object" when it has none) instead of
// touching freed memory: as `self` of a method, in a property read or write,
// as an argument of any bound function (casts included). nil still passes as
// a null pointer where a pointer is taken.
//
// Ownership: one small state machine. Each object's state lives in its
// anchor (engine::Anchored::ScriptOwnership) and only the functions of this
// header change it.
//
//   Engine    The engine made it. Scripts only borrow it (every value the
//             engine hands out, from a getter, a cast or a hook argument, is
//             a non-owning ScriptPtr); the collector never deletes it; a
//             script cannot detach such an actor from its owner.
//   Script    A script made it (a constructor, Textures.getTexture) and its
//             one owning script value decides: the object lives at least as
//             long as that value. The value is kept only weakly (the table of
//             script values has weak values), so the collector can take it.
//             The engine may hold the object meanwhile without owning it (an
//             actor attached with setOwner).
//   Adopted   An adopting call handed it to the engine, which deletes it.
//             The object keeps its owning value strongly, so pushing the
//             object gives the script that same value back (fields a script
//             stored on it, the methods of a script-derived class stay).
//   Orphaned  Its owning value is gone (collected, or its state closed)
//             while the engine held it: the engine deletes it, unless it
//             lets go of it.
//   Dying     Nobody holds it: it waits in engine::DeferredDeletion, which
//             deletes it (an actor with its subtree) when no walk or hook can
//             be using it.
//
// Transitions:
//   made by a script           -> Script               owning ScriptPtr
//   adopting call accepted     Script -> Adopted       giveToEngine
//                              Dying -> Orphaned
//   engine lets go of it       Adopted -> Script       returnToScript
//                              Orphaned -> Dying
//   owning value collected     Script -> Orphaned      (the engine holds it)
//                              Script -> Dying         (it does not)
//                              Adopted -> Orphaned     (state closed)
//   deferred deletion runs     Dying -> deleted        (nobody holds it)
//                              Dying -> Orphaned       (the engine does)
// "The engine holds it": an actor with an owner, an action in a container
// (an actor's list is one), a game on a stack or popped and waiting for
// deletion, a mesh always (the cache and the actors showing it share it).
// The collector itself therefore never deletes an engine object: the
// deletion runs when control is back in the host (the end of the frame step
// or of a chunk the host runs), and for all that are left when the state
// closes; never while a binding runs, whatever it allocates.
//
// Adopting calls are small binding functions: check, call the engine, and
// only when the engine accepted the object call giveToEngine. Never use
// luabind's adopt() policy with these classes. A binding through which the
// engine lets go of an object (ActorBase.setOwner(nil)) calls returnToScript.
// Script values belong to the one state lua::state.
//
// Include this header (BindClass.h does) in every translation unit that
// converts pointers or references of these classes between Lua and C++:
// the converters below replace luabind's for them.
//
// Values: an object of a bound class that a binding returns or pushes by
// value (vectors, matrices, colours, boxes, ...) gets a script value of its
// own holding a heap copy. luabind makes the copy and then allocates the
// script value, so a finaliser raising in that allocation would lose the
// copy; ValueConverter allocates first. Include this header as well in
// every translation unit that returns or pushes such values (the same
// conversion must be seen the same way everywhere).

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <luabind/luabind.hpp>

#include "engine/ClassInfo.h"
#include "engine/WeakRef.h"

namespace lua {

using Ownership = engine::Anchored::ScriptOwnership;

// The engine has just adopted `object` (call it only after the engine
// accepted it). Null: nothing.
void giveToEngine(engine::class_base* object);

// The engine has just let go of `object` (see the transitions above). Null:
// nothing.
void returnToScript(engine::class_base* object);

// The state of `object` (null: Engine).
Ownership ownershipOf(const engine::Anchored* object);

// Whether the value at `index` of `L` is the script value that owns its
// object: a script-made object's own value (not a borrowed one), a class
// call's new instance while its __init runs, or a value held by value (not
// an engine object held by pointer). Values given to it may then be kept in
// its table of values (OwnedValue.h).
bool isOwnScriptValue(lua_State* L, int index);

namespace detail {

// The Anchored part of an object, or null when it has none (a class_base
// that is not Anchored, such as the engine).
template <class T>
const engine::Anchored* anchoredOf(const T* object) {
    if constexpr (std::is_base_of<engine::Anchored, T>::value)
        return object;
    else
        return dynamic_cast<const engine::Anchored*>(object);
}

// The owning script value of `object` (whose anchor is `anchor`) has been
// collected (see the transitions above).
void scriptValueCollected(engine::class_base* object, const engine::Anchored::AnchorRef& anchor);

} // namespace detail

// The luabind holder of every bound Anchored class (and the borrowed form
// of class_base pointers of Anchored objects). Move-only: exactly one
// holder owns a script-made object. Two words, so that luabind keeps its
// holder inside the script value (see pointer_holder below).
template <class T>
class ScriptPtr {
public:
    using element_type = T;

    ScriptPtr() = default;
    // A new object the script owns (null: an empty pointer): Script.
    explicit ScriptPtr(std::unique_ptr<T> owned) : ScriptPtr(owned.release()) {}
    // The same, from the raw pointer luabind's constructors hand over.
    explicit ScriptPtr(T* owned) : m_object(owned) {
        const engine::Anchored* anchored = owned ? detail::anchoredOf(owned) : nullptr;
        engine::Anchored::AnchorRef anchor = anchored ? anchored->anchor() : nullptr;
        if (anchor) anchor->ownership = Ownership::Script;
        m_bits = bitsOf(anchor.release(), owned != nullptr);
    }
    // A non-owning reference; null (and an object that is being destroyed or
    // is not Anchored) gives an empty pointer.
    static ScriptPtr borrow(T* object) {
        ScriptPtr ref;
        const engine::Anchored* anchored = object ? detail::anchoredOf(object) : nullptr;
        engine::Anchored::AnchorRef anchor = anchored ? anchored->anchor() : nullptr;
        ref.m_object = anchor ? object : nullptr;
        ref.m_bits = bitsOf(anchor.release(), false);
        return ref;
    }

    ScriptPtr(ScriptPtr&& other) noexcept : m_bits(other.m_bits), m_object(other.m_object) {
        other.m_bits = 0;
        other.m_object = nullptr;
    }
    ScriptPtr& operator=(ScriptPtr&& other) noexcept {
        ScriptPtr(std::move(other)).swap(*this);
        return *this;
    }
    ScriptPtr(const ScriptPtr&) = delete;
    ScriptPtr& operator=(const ScriptPtr&) = delete;

    // The finaliser of the owning value: see the transitions above.
    ~ScriptPtr() {
        const auto anchor = engine::Anchored::AnchorRef::adopt(block());
        if (isOwning() && anchor && anchor->target)
            detail::scriptValueCollected(
                const_cast<engine::class_base*>(static_cast<const engine::class_base*>(m_object)),
                anchor);
    }

    // The object, or null once it has been deleted.
    T* get() const {
        const engine::Anchored::Anchor* anchor = block();
        return anchor && anchor->target ? m_object : nullptr;
    }
    bool isOwning() const { return (m_bits & kOwning) != 0; }

    void swap(ScriptPtr& other) noexcept {
        std::swap(m_bits, other.m_bits);
        std::swap(m_object, other.m_object);
    }

private:
    // The anchor's block (aligned to more than 2 bytes) with the owning
    // flag in its lowest bit.
    static constexpr uintptr_t kOwning = 1;
    static uintptr_t bitsOf(engine::Anchored::Anchor* anchor, bool owning) {
        return reinterpret_cast<uintptr_t>(anchor) | (anchor && owning ? kOwning : 0);
    }
    engine::Anchored::Anchor* block() const {
        return reinterpret_cast<engine::Anchored::Anchor*>(m_bits & ~kOwning);
    }

    // One reference to the block (released by the destructor).
    uintptr_t m_bits = 0;
    T* m_object = nullptr;
};

// Found by argument-dependent lookup (luabind's holders ask it).
template <class T>
T* get_pointer(const ScriptPtr<T>& pointer) {
    return pointer.get();
}

namespace detail {

// The score the holder of a ScriptPtr instance gives every class once its
// object is deleted: no parameter of any class matches it (the checked
// converters read it and raise the deleted-object error).
constexpr int kDeletedScore = -2;

// The class id under which the holder of every ScriptPtr instance answers
// with its object as an engine::class_base* (score 0), or kDeletedScore once
// the object is deleted, without luabind's cast graph. No other holder knows
// it (they answer with a negative score).
struct AnyEngineObject {};

} // namespace detail
} // namespace lua

namespace luabind::detail {

// The holder of every ScriptPtr instance: luabind's pointer_holder, except
// that an instance whose object is gone gives lua::detail::kDeletedScore for
// every class instead of a null pointer that matches (luabind's holder scores
// a null pointer 0, so a parameter of any class, a v3f reference for one,
// would be handed a null reference).
template <class T, class Pointee>
class pointer_holder<lua::ScriptPtr<T>, Pointee> : public instance_holder {
public:
    pointer_holder(lua::ScriptPtr<T> p, class_id dynamic_id, void* /*dynamic_ptr*/)
        : instance_holder(check_const_pointer(false ? get_pointer(p) : nullptr)),
          m_dynamic_id(compactId(dynamic_id)), m_p(std::move(p)) {
        // luabind keeps holders of up to 32 bytes in the value's own block.
        static_assert(sizeof(pointer_holder) <= 32, "the holder no longer fits in its value");
    }

    std::pair<void*, int> get(cast_graph const& casts, class_id target) const override {
        if (target == registered_class<lua::ScriptPtr<T>>::id) return {&m_p, 0};
        T* object = get_pointer(m_p);
        void* naked = const_cast<void*>(static_cast<void const*>(object));
        if (!naked) return {nullptr, lua::detail::kDeletedScore};
        if (target == registered_class<lua::detail::AnyEngineObject>::id)
            return {const_cast<engine::class_base*>(static_cast<const engine::class_base*>(object)),
                    0};
        // The most-derived object, as luabind found it when the value was made.
        void* dynamic = nullptr;
        if constexpr (std::is_polymorphic<T>::value)
            dynamic = dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(object));
        else
            dynamic = naked;
        return casts.cast(naked, static_class_id(false ? get_pointer(m_p) : nullptr), target,
                          fullId(m_dynamic_id), dynamic);
    }

    // Never adopted through luabind (see the header comment).
    void release() override { release_ownership(m_p); }

private:
    // luabind numbers its classes from 0; unknown_class is the largest id.
    static uint32_t compactId(class_id id) {
        return id >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(id);
    }
    static class_id fullId(uint32_t id) { return id == UINT32_MAX ? unknown_class : id; }

    // Declared first: it fits beside the base's flag.
    uint32_t m_dynamic_id;
    mutable lua::ScriptPtr<T> m_p;
};

} // namespace luabind::detail

namespace lua {

// The part of a script-made object that knows its script value. Every
// object a script constructor makes is a ScriptObject<T> (the luabind
// wrapper of T), so that pushing it gives back the value that owns it.
class ScriptObjectBase {
public:
    ScriptObjectBase(const ScriptObjectBase&) = delete;
    ScriptObjectBase& operator=(const ScriptObjectBase&) = delete;

    // Remembers the userdata at `index` of `L` as this object's script value,
    // weakly (the collector may still take it).
    void attachSelf(lua_State* L, int index);
    // Pushes the script value on `L` and returns true while it is alive;
    // false (nothing pushed) otherwise.
    bool pushSelf(lua_State* L) const;
    // Holds the script value strongly from now on (the engine adopted the
    // object); released when the object is deleted.
    void keepSelf() { moveSelf(true); }
    // Holds the script value weakly again (the object is the script's again).
    void releaseSelf() { moveSelf(false); }
    // The script-made object `object` is, or null.
    static ScriptObjectBase* find(engine::class_base* object);

protected:
    ScriptObjectBase() : m_slot(0), m_kept(0) {}
    ~ScriptObjectBase();

private:
    // True while the value was remembered in the current state.
    bool isAttached() const;
    // Moves the value to the table of kept values (`kept`) or back.
    void moveSelf(bool kept);

    // The value's place in the state's tables of script values (see
    // ScriptPtr.cpp): in the kept one (m_kept) or the weak one, valid in the
    // state of `m_generation` (0: none).
    uint32_t m_slot : 31;
    uint32_t m_kept : 1;
    uint32_t m_generation = 0;
};

// The class luabind constructs for T when a script calls T's constructor
// (declared as T's wrapper by bindClass). Behaves exactly as T.
template <class T>
class ScriptObject : public T, public ScriptObjectBase {
public:
    template <class... Args>
    explicit ScriptObject(Args&&... args)
        : T(std::forward<Args>(args)...) {}
    ~ScriptObject() override { this->releaseAnchor(); }
};

// luabind's constructors call this (found by argument-dependent lookup)
// with the new object while its userdata is argument 1.
template <class T>
void inject_backref(lua_State* L, ScriptObject<T>* object, ScriptObjectBase*) {
    object->attachSelf(L, 1);
}

namespace detail {

// Bound classes whose pointers and references go through the checked
// converters: every Anchored class, and class_base (the parameter of the
// casts and of calls into scripts).
template <class T>
struct IsChecked
    : std::integral_constant<bool,
                             std::is_base_of<engine::Anchored, std::remove_cv_t<T>>::value ||
                                 std::is_same<engine::class_base, std::remove_cv_t<T>>::value> {};

// Raises the Lua error for the deleted object behind the value at `index`.
[[noreturn]] void throwDeleted(lua_State* L, int index);

// Pushes a new script value holding the pointer-like value `make()`
// returns, as luabind's make_instance does, but with `make` called after the
// value's allocation: a finaliser that raises there ends the binding by a Lua
// error, which skips C++ destructors, and then leaves no pointer of ours
// behind. Nothing from `make` on allocates in Lua. The value's class is
// `object`'s most-derived registered class (its static class when that one
// is unregistered); a null `object` stands for the new object of exactly
// class T that `make` creates. Throws std::runtime_error when no class is
// registered.
template <class Pointer, class T, class Make>
void pushNewValue(lua_State* L, T* object, Make make) {
    using namespace luabind::detail;
    std::pair<class_id, void*> dynamic(registered_class<T>::id, nullptr);
    if (object) dynamic = get_dynamic_class(L, object);
    class_rep* cls = get_pointee_class(L, object, dynamic.first);
    if (!cls) throw std::runtime_error("Trying to use unregistered class");
    object_rep* instance = push_new_instance(L, cls);
    using Holder = pointer_holder<Pointer>;
    void* storage = instance->allocate(sizeof(Holder));
    if (!storage) throw std::bad_alloc();
    Pointer pointer = make();
    if (!dynamic.second)
        dynamic.second = const_cast<void*>(static_cast<const void*>(pointer.get()));
    instance->set_instance(new (storage) Holder(std::move(pointer), dynamic.first, dynamic.second));
}

// Pushes `object`: nil for null; the script value of a script-made object
// while it lives; else a borrowed ScriptPtr of the object's most-derived
// registered class (the static class when that one is unregistered); a
// class_base that is not Anchored as luabind pushes raw pointers.
template <class T>
void pushObject(lua_State* L, T* object) {
    if (!object) {
        lua_pushnil(L);
        return;
    }
    const engine::Anchored* anchored = anchoredOf(object);
    if (!anchored) {
        luabind::detail::make_instance(L, object);
        return;
    }
    // Only objects a script made can have a script value of their own.
    if constexpr (std::is_polymorphic<T>::value) {
        if (anchored->scriptOwnership() != Ownership::Engine)
            if (const auto* self = dynamic_cast<const ScriptObjectBase*>(object))
                if (self->pushSelf(L)) return;
    }
    if (!ScriptPtr<T>::borrow(object).get()) {
        lua_pushnil(L); // being destroyed
        return;
    }
    pushNewValue<ScriptPtr<T>>(L, object, [object] { return ScriptPtr<T>::borrow(object); });
}

// The score of the value at `index` for a T (possibly const) parameter;
// `result` receives the object. A value whose object is gone raises.
template <class T>
int matchObject(lua_State* L, int index, void*& result) {
    luabind::detail::object_rep* instance = luabind::detail::get_instance(L, index);
    if (!instance) return -1;
    if (!std::is_const<T>::value && instance->is_const()) return -1;
    std::pair<void*, int> found =
        instance->get_instance(luabind::detail::registered_class<std::remove_cv_t<T>>::id);
    if (found.second == kDeletedScore || (found.second >= 0 && !found.first))
        throwDeleted(L, index);
    if (std::is_const<T>::value && found.second >= 0 && !instance->is_const())
        found.second += 10; // as luabind ranks a const parameter for a mutable object
    result = found.first;
    return found.second;
}

// T* and T const*: nil converts to null.
template <class T>
struct CheckedPointerConverter {
    using type = CheckedPointerConverter;
    using is_native = boost::mpl::false_;
    void* result = nullptr;

    int consumed_args() const { return 1; }
    template <class Tag>
    int match(lua_State* L, Tag, int index) {
        result = nullptr;
        if (lua_isnil(L, index)) return 0;
        return matchObject<T>(L, index, result);
    }
    template <class Tag>
    T* apply(lua_State*, Tag, int) {
        return static_cast<T*>(result);
    }
    void apply(lua_State* L, T* object) { pushObject(L, object); }
    template <class Tag>
    void converter_postcall(lua_State*, Tag, int) {}
};

// T& and T const&: nil does not match.
template <class T>
struct CheckedReferenceConverter {
    using type = CheckedReferenceConverter;
    using is_native = boost::mpl::false_;
    void* result = nullptr;

    int consumed_args() const { return 1; }
    template <class Tag>
    int match(lua_State* L, Tag, int index) {
        result = nullptr;
        return matchObject<T>(L, index, result);
    }
    template <class Tag>
    T& apply(lua_State*, Tag, int) {
        return *static_cast<T*>(result);
    }
    void apply(lua_State* L, T& object) { pushObject(L, &object); }
    template <class Tag>
    void converter_postcall(lua_State*, Tag, int) {}
};

// Class templates with a luabind converter of their own (argument types
// read straight from numbers) specialise this as true.
template <class T>
struct HasOwnConverter : std::false_type {};

// Bound classes held by value (possibly const): class types that are
// neither pointer-like (luabind holds those as they are), nor luabind's own
// wrappers of Lua values, nor Anchored, nor converted their own way.
template <class T, class Value = std::remove_cv_t<T>>
struct IsHeldByValue
    : std::integral_constant<bool, std::is_class<Value>::value && !IsChecked<Value>::value &&
                                       !HasOwnConverter<Value>::value &&
                                       !luabind::detail::has_get_pointer<Value>::value &&
                                       !luabind::is_value_wrapper_arg<Value>::value &&
                                       std::is_copy_constructible<Value>::value> {};

// luabind's value converter, pushing through pushNewValue: the copy is
// made after its script value is allocated.
template <class T>
struct ValueConverter : luabind::detail::value_converter {
    using type = ValueConverter;
    using value_converter::apply;
    void apply(lua_State* L, const T& value) {
        pushNewValue<std::unique_ptr<T>>(L, static_cast<T*>(nullptr),
                                         [&value] { return std::make_unique<T>(value); });
    }
};

} // namespace detail
} // namespace lua

namespace luabind {

template <class T>
struct default_converter<T, std::enable_if_t<lua::detail::IsHeldByValue<T>::value>>
    : lua::detail::ValueConverter<std::remove_cv_t<T>> {};

template <class T>
struct default_converter<T*, std::enable_if_t<lua::detail::IsChecked<T>::value>>
    : lua::detail::CheckedPointerConverter<T> {};

template <class T>
struct default_converter<T&, std::enable_if_t<lua::detail::IsChecked<T>::value>>
    : lua::detail::CheckedReferenceConverter<T> {};

} // namespace luabind
