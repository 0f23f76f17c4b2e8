#pragma once
// Callbacks: a description of whom to call (the "info", one of several kinds)
// paired with an invoker that knows how to call that kind. Events keep lists of
// callbacks; single-callback users (the JSON reader, the service browser) call
// `invoke` directly. The payload is an untyped pointer whose meaning is fixed
// by whoever invokes (see Event.h for the events' conventions).

#include <memory>

namespace evt {

// One kind of callback description. Each kind has a process-wide id (see
// nextCallbackKindId); `equals` must return false for infos of another kind
// and for null.
class ICallbackInfo {
public:
    virtual ~ICallbackInfo() = default;
    // The kind's id: unique per kind, never 0.
    virtual int typeId() const = 0;
    // Address of the kind's record (owned by this info).
    virtual const void* data() const = 0;
    // A new heap copy; the caller owns it.
    virtual ICallbackInfo* clone() const = 0;
    // True when `other` is of this kind and describes the same target.
    virtual bool equals(const ICallbackInfo* other) const = 0;
};

// Hands out kind ids from a process-wide counter starting at 1. Kinds outside
// this file (the Lua kind) take their id from here once (function-local static).
int nextCallbackKindId();

// An info holding one record of kind K. K needs a copy constructor and
// operator==. The kind id is taken on first use, never 0.
template <typename K>
class CallbackInfo final : public ICallbackInfo {
public:
    explicit CallbackInfo(const K& record) : m_record(record) {}

    static int kindId() {
        static const int id = nextCallbackKindId();
        return id;
    }
    int typeId() const override { return kindId(); }
    const void* data() const override { return &m_record; }
    const K& record() const { return m_record; }
    ICallbackInfo* clone() const override { return new CallbackInfo<K>(m_record); }
    bool equals(const ICallbackInfo* other) const override {
        if (other == nullptr || other->typeId() != kindId()) return false;
        return m_record == static_cast<const CallbackInfo<K>*>(other)->m_record;
    }

private:
    K m_record;
};

// A callback: an owned info plus an invoker. Copies clone the info; moves
// transfer it (so a list of callbacks may reallocate while one of them runs).
// Two callbacks are equal when their invokers are the same function and both
// infos are null or the first info `equals` the second.
class Callback {
public:
    // Called with the callback's info (may be null) and the payload.
    using Invoker = void (*)(const ICallbackInfo* info, void* payload);

    // Member function of class C taking a pointer to P (P may be const or
    // void). The object is not owned: unsubscribe before destroying it.
    template <typename C, typename P>
    struct MfnInfo {
        void (C::*function)(P*);
        C* object;
        bool operator==(const MfnInfo& other) const {
            return function == other.function && object == other.object;
        }
    };

    // Plain function with user data (not owned).
    struct PfnInfo {
        void (*function)(void* user, void* payload);
        void* user;
        bool operator==(const PfnInfo& other) const {
            return function == other.function && user == other.user;
        }
    };

    Callback() = default;
    // Takes ownership of `info` (may be null); `invoker` may be null (then
    // invoke does nothing).
    Callback(ICallbackInfo* info, Invoker invoker) : m_info(info), m_invoker(invoker) {}
    Callback(const Callback& other);
    Callback(Callback&& other) noexcept;
    // Copy-and-swap: assigning a callback to itself keeps it intact.
    Callback& operator=(const Callback& other);
    Callback& operator=(Callback&& other) noexcept;
    ~Callback() = default;

    // Calls the invoker with the info and `payload` when the invoker is set.
    void invoke(void* payload) const;

    bool operator==(const Callback& other) const;
    bool operator!=(const Callback& other) const { return !(*this == other); }

    const ICallbackInfo* info() const { return m_info.get(); }
    Invoker invoker() const { return m_invoker; }

private:
    std::unique_ptr<ICallbackInfo> m_info;
    Invoker m_invoker = nullptr;
};

// Invoker of Callback::MfnInfo<C, P>: calls object->*function(payload as P*);
// virtual member functions resolve through the object's class. An info of
// another kind (or null) is ignored.
template <typename C, typename P>
void invokeMfn(const ICallbackInfo* info, void* payload) {
    using Info = CallbackInfo<Callback::MfnInfo<C, P>>;
    if (info == nullptr || info->typeId() != Info::kindId()) return;
    const auto& r = static_cast<const CallbackInfo<Callback::MfnInfo<C, P>>*>(info)->record();
    (r.object->*r.function)(static_cast<P*>(payload));
}

// Invoker of Callback::PfnInfo: calls function(user, payload). An info of
// another kind (or null) is ignored.
void invokePfn(const ICallbackInfo* info, void* payload);

// A callback calling `function` on `object` with the payload as P*.
// A null object or function gives a callback with no invoker (never called).
template <typename C, typename P>
Callback makeCallback(C* object, void (C::*function)(P*)) {
    if (object == nullptr || function == nullptr) return Callback();
    using Info = CallbackInfo<Callback::MfnInfo<C, P>>;
    return Callback(new Info(Callback::MfnInfo<C, P>{function, object}), &invokeMfn<C, P>);
}

// A callback calling `function(user, payload)`. A null function gives a
// callback with no invoker.
Callback makeCallback(void (*function)(void* user, void* payload), void* user);

} // namespace evt
