#pragma once
// Named events. A process-wide registry maps each event name to one entry
// holding its subscribers; every Event object of that name and every
// subscription by name share that list. Entries are created on first mention
// and never removed, so their addresses stay valid for the process's life.
//
// Each name carries one payload type, fixed by the first Event object made
// for it: Event<void> passes null, Event<char> the zero-terminated text,
// Event<bool> a bool*, other events a pointer to their object. An Event of
// another payload type for a claimed name is refused (invalid, logged), so a
// subscriber never receives a payload of the wrong type.
//
// Publishing is re-entrant: a subscriber may publish (the same event too),
// subscribe, unsubscribe itself or others, or reassign callbacks. Removal
// during a publication leaves a tombstone that is skipped and swept once the
// entry's outermost publication ends, so no info is deleted while it runs.

#include <cstddef>
#include <map>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "script/evt/Callback.h"

namespace evt {

// The subscribers of one event name.
struct EventEntry {
    struct Subscriber {
        Callback callback;
        bool removed = false; // tombstone left by a removal during a publication
    };
    std::vector<Subscriber> m_subscribers; // in subscription order
    bool m_hasEvent = false;               // an Event object has claimed this name; never cleared
    std::type_index m_payloadType = typeid(void); // meaningful once m_hasEvent is set
    int m_publishDepth = 0;                       // nested publications running over this entry
    bool m_needsSweep = false;                    // tombstones wait for the outermost publication

    // Live subscribers (tombstones not counted).
    std::size_t subscriberCount() const;
};

using Registry = std::map<std::string, EventEntry>;

// The registry, created on first use (safe from static initialisers).
Registry& registry();

// The entry of `name`, created when missing. Never null.
EventEntry* entryFor(const std::string& name);

// Marks the entry of `name` as having an event object of `payloadType`.
// A second object of the same type logs "WARNING: Multiple event objects have
// been created for the same event!" and shares the entry; one of another type
// is refused with a log line and gets null.
EventEntry* claimEventEntry(const std::string& name, std::type_index payloadType);

// Index of the first live subscriber equal to `callback`, or -1.
int findCallback(const EventEntry& entry, const Callback& callback);
// Appends a copy of `callback` unless an equal one is subscribed.
void addUniqueCallback(EventEntry& entry, const Callback& callback);
// Removes the first equal subscriber (a tombstone during a publication).
void removeCallback(EventEntry& entry, const Callback& callback);
// Removes every subscriber whose info is of kind `typeId` from every entry
// (used when the Lua state goes away).
void removeCallbacksOfKind(int typeId);

// Subscription by name, for components that hold no event object.
void subscribe(const std::string& name, const Callback& callback);
void unsubscribe(const std::string& name, const Callback& callback);

// Calls each subscriber present when the publication starts, once, in
// subscription order, with `payload`. Subscribers added meanwhile wait for
// the next publication; subscribers removed meanwhile are not called.
void publish(EventEntry& entry, void* payload);

// The untyped part of every Event: name, description and the claimed entry.
class EventBase {
public:
    EventBase(std::string name, std::string description, std::type_index payloadType);
    EventBase(const EventBase&) = delete;
    EventBase& operator=(const EventBase&) = delete;

    const std::string& name() const { return m_name; }
    const std::string& description() const { return m_description; }
    // False when the name carries another payload type; such an event
    // subscribes and publishes nothing.
    bool isValid() const { return m_entry != nullptr; }
    // Null when invalid; not owned.
    EventEntry* entry() const { return m_entry; }

    void subscribe(const Callback& callback) const;
    void unsubscribe(const Callback& callback) const;

protected:
    void publishPayload(void* payload) const;

private:
    std::string m_name;
    std::string m_description;
    EventEntry* m_entry;
};

// An event whose payload is a T (see the conventions above).
template <typename T>
class Event : public EventBase {
public:
    Event(std::string name, std::string description)
        : EventBase(std::move(name), std::move(description), typeid(T)) {}
    void publish(T* payload) const { publishPayload(payload); }
};

template <>
class Event<void> : public EventBase {
public:
    Event(std::string name, std::string description)
        : EventBase(std::move(name), std::move(description), typeid(void)) {}
    void publish() const { publishPayload(nullptr); }
};

template <>
class Event<char> : public EventBase {
public:
    Event(std::string name, std::string description)
        : EventBase(std::move(name), std::move(description), typeid(char)) {}
    // Passes `text` (zero-terminated) as the payload; subscribers must not write to it.
    void publish(const char* text) const { publishPayload(const_cast<char*>(text)); }
};

// Holds a subscription by name for its lifetime; may be a static object and
// may exist before any event object of the name.
class ScopedSubscription {
public:
    ScopedSubscription(std::string name, const Callback& callback);
    ~ScopedSubscription();
    ScopedSubscription(const ScopedSubscription&) = delete;
    ScopedSubscription& operator=(const ScopedSubscription&) = delete;

private:
    std::string m_name;
    Callback m_callback;
};

} // namespace evt
