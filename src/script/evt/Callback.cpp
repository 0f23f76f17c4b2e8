/*
 * Implements how a Callback owns its info. Copies clone the info, and moves hand it over and clear
 * the source's invoker, so a moved-from callback does nothing when invoked. Equality compares the
 * invokers first, then the infos through their kind's equals. The plain-function kind wraps a
 * function pointer and a user pointer in a CallbackInfo and pairs it with invokePfn, which checks
 * the kind id before casting.
 */
#include "script/evt/Callback.h"

#include <utility>

namespace evt {

int nextCallbackKindId() {
    // Pre-increment makes the first id 1, so 0 never names a kind.
    static int counter = 0;
    return ++counter;
}

Callback::Callback(const Callback& other)
    : m_info(other.m_info ? other.m_info->clone() : nullptr), m_invoker(other.m_invoker) {}

Callback::Callback(Callback&& other) noexcept
    : m_info(std::move(other.m_info)), m_invoker(other.m_invoker) {
    other.m_invoker = nullptr;
}

Callback& Callback::operator=(const Callback& other) {
    Callback copy(other);
    std::swap(m_info, copy.m_info);
    std::swap(m_invoker, copy.m_invoker);
    return *this;
}

Callback& Callback::operator=(Callback&& other) noexcept {
    if (this != &other) {
        m_info = std::move(other.m_info);
        m_invoker = other.m_invoker;
        other.m_invoker = nullptr;
    }
    return *this;
}

void Callback::invoke(void* payload) const {
    if (m_invoker != nullptr) m_invoker(m_info.get(), payload);
}

bool Callback::operator==(const Callback& other) const {
    if (m_invoker != other.m_invoker) return false;
    // Null infos match only each other: both null gives true, and exactly one null gives false.
    if (!m_info || !other.m_info) return !m_info && !other.m_info;
    return m_info->equals(other.m_info.get());
}

void invokePfn(const ICallbackInfo* info, void* payload) {
    using Info = CallbackInfo<Callback::PfnInfo>;
    if (info == nullptr || info->typeId() != Info::kindId()) return;
    const auto& r = static_cast<const CallbackInfo<Callback::PfnInfo>*>(info)->record();
    r.function(r.user, payload);
}

Callback makeCallback(void (*function)(void* user, void* payload), void* user) {
    if (function == nullptr) return Callback();
    return Callback(new CallbackInfo<Callback::PfnInfo>(Callback::PfnInfo{function, user}),
                    &invokePfn);
}

} // namespace evt
