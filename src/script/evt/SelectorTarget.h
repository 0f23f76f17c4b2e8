#pragma once
// Target-and-selector callbacks: an object that answers named selectors. The
// application shell subscribes one of these to "onGameEvent"; the selector is
// looked up when the callback runs, not when it is made.

#include <string>

#include "script/evt/Callback.h"

namespace evt {

// An object that can be asked to perform a named selector with a payload.
class SelectorTarget {
public:
    virtual ~SelectorTarget() = default;
    // Performs `selector` with `payload` (the event's payload pointer, may be
    // null). Returns false when this target does not answer `selector`.
    virtual bool perform(const std::string& selector, void* payload) = 0;
};

// The record of a selector callback. The target is not owned: whoever
// subscribes it unsubscribes before destroying the target.
struct SelectorCallbackRecord {
    std::string selector;
    SelectorTarget* target;
    bool operator==(const SelectorCallbackRecord& other) const {
        return target == other.target && selector == other.selector;
    }
};

// Invoker of the selector kind: asks the target to perform the selector; a
// target that does not answer it is logged and skipped.
void invokeSelector(const ICallbackInfo* info, void* payload);

// A callback asking `target` to perform `selector`; equal to another when the
// target and the selector are the same. A null target gives a callback with no
// invoker (never called).
Callback makeSelectorCallback(const std::string& selector, SelectorTarget* target);

} // namespace evt
