/*
 * Keeps a process-wide map from event name to entry. Each entry holds its subscriber list and
 * records whether an event object has claimed it, and with which payload type. Subscribing appends
 * a callback unless an equal live one is already present, and publishing calls each live
 * subscriber in order. A removal made while a publish is running only marks the subscriber and
 * flags the entry. The outermost publish then sweeps the marked subscribers out, so indices stay
 * valid through nested publishes.
 */
#include "script/evt/Event.h"

#include <algorithm>
#include <utility>

#include "engine/DebugLog.h"

namespace evt {

std::size_t EventEntry::subscriberCount() const {
    return static_cast<std::size_t>(std::count_if(m_subscribers.begin(), m_subscribers.end(),
                                                  [](const Subscriber& s) { return !s.removed; }));
}

Registry& registry() {
    static Registry instance;
    return instance;
}

EventEntry* entryFor(const std::string& name) {
    return &registry()[name];
}

// A second claim with the same payload type still succeeds and shares the entry, with a warning. A
// different type returns null, and that EventBase then ignores subscribe, unsubscribe and publish.
EventEntry* claimEventEntry(const std::string& name, std::type_index payloadType) {
    EventEntry* entry = entryFor(name);
    if (entry->m_hasEvent && entry->m_payloadType != payloadType) {
        dbg::print("ERROR: Event '%s' already exists with another payload type", name.c_str());
        return nullptr;
    }
    if (entry->m_hasEvent)
        dbg::print("WARNING: Multiple event objects have been created for the same event!");
    entry->m_hasEvent = true;
    entry->m_payloadType = payloadType;
    return entry;
}

// Marked subscribers are skipped, so a callback removed during a publish can be subscribed again
// and is appended as a new element.
int findCallback(const EventEntry& entry, const Callback& callback) {
    for (std::size_t i = 0; i < entry.m_subscribers.size(); ++i) {
        const EventEntry::Subscriber& s = entry.m_subscribers[i];
        if (!s.removed && s.callback == callback) return static_cast<int>(i);
    }
    return -1;
}

void addUniqueCallback(EventEntry& entry, const Callback& callback) {
    if (findCallback(entry, callback) >= 0) return;
    entry.m_subscribers.push_back(EventEntry::Subscriber{callback, false});
}

namespace {

void removeAt(EventEntry& entry, std::size_t index) {
    // m_publishDepth counts nested publishes of this entry, and erasing while one runs would shift
    // the indices its loop walks.
    if (entry.m_publishDepth > 0) {
        entry.m_subscribers[index].removed = true;
        entry.m_needsSweep = true;
    } else {
        entry.m_subscribers.erase(entry.m_subscribers.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void sweep(EventEntry& entry) {
    // Runs only after the outermost publish has finished and something was marked.
    if (entry.m_publishDepth > 0 || !entry.m_needsSweep) return;
    entry.m_needsSweep = false;
    // Move the dead out first: deleting an info may run arbitrary destructors.
    std::vector<EventEntry::Subscriber> dead;
    auto& subs = entry.m_subscribers;
    auto live = std::stable_partition(subs.begin(), subs.end(),
                                      [](const EventEntry::Subscriber& s) { return !s.removed; });
    dead.insert(dead.end(), std::make_move_iterator(live), std::make_move_iterator(subs.end()));
    subs.erase(live, subs.end());
}

} // namespace

void removeCallback(EventEntry& entry, const Callback& callback) {
    const int index = findCallback(entry, callback);
    if (index >= 0) removeAt(entry, static_cast<std::size_t>(index));
}

void removeCallbacksOfKind(int typeId) {
    for (auto& named : registry()) {
        EventEntry& entry = named.second;
        // Walks backwards, so an erase at i leaves the indices still to visit unchanged.
        for (std::size_t i = entry.m_subscribers.size(); i-- > 0;) {
            const ICallbackInfo* info = entry.m_subscribers[i].callback.info();
            if (!entry.m_subscribers[i].removed && info != nullptr && info->typeId() == typeId)
                removeAt(entry, i);
        }
    }
}

void subscribe(const std::string& name, const Callback& callback) {
    addUniqueCallback(*entryFor(name), callback);
}

void unsubscribe(const std::string& name, const Callback& callback) {
    removeCallback(*entryFor(name), callback);
}

void publish(EventEntry& entry, void* payload) {
    // Because count is fixed first, subscribers added by a callback during this publish are not
    // called until the next publish.
    const std::size_t count = entry.m_subscribers.size();
    ++entry.m_publishDepth;
    for (std::size_t i = 0; i < count && i < entry.m_subscribers.size(); ++i) {
        // Copy out what the call needs: the list may grow (and move) meanwhile.
        // Infos of removed subscribers stay alive until the sweep below.
        const EventEntry::Subscriber& s = entry.m_subscribers[i];
        if (s.removed) continue;
        const Callback::Invoker invoker = s.callback.invoker();
        const ICallbackInfo* info = s.callback.info();
        if (invoker != nullptr) invoker(info, payload);
    }
    --entry.m_publishDepth;
    sweep(entry);
}

EventBase::EventBase(std::string name, std::string description, std::type_index payloadType)
    : m_name(std::move(name)), m_description(std::move(description)),
      m_entry(claimEventEntry(m_name, payloadType)) {}

void EventBase::subscribe(const Callback& callback) const {
    if (m_entry != nullptr) addUniqueCallback(*m_entry, callback);
}

void EventBase::unsubscribe(const Callback& callback) const {
    if (m_entry != nullptr) removeCallback(*m_entry, callback);
}

void EventBase::publishPayload(void* payload) const {
    if (m_entry != nullptr) publish(*m_entry, payload);
}

ScopedSubscription::ScopedSubscription(std::string name, const Callback& callback)
    : m_name(std::move(name)), m_callback(callback) {
    evt::subscribe(m_name, m_callback);
}

// Matching is by equality. If an equal callback was already subscribed, the constructor added
// nothing, and this call removes that earlier subscriber.
ScopedSubscription::~ScopedSubscription() {
    evt::unsubscribe(m_name, m_callback);
}

} // namespace evt
