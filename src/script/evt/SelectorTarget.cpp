/*
 * Builds and runs callbacks that forward an event's payload to a SelectorTarget by selector name.
 * makeSelectorCallback packs the selector and target into a callback info, and invokeSelector
 * unpacks it and calls perform.
 */
#include "script/evt/SelectorTarget.h"

#include "engine/DebugLog.h"

namespace evt {

void invokeSelector(const ICallbackInfo* info, void* payload) {
    using Info = CallbackInfo<SelectorCallbackRecord>;
    // Checking the kind id before the static_cast keeps infos of other kinds from being read as
    // selector records.
    if (info == nullptr || info->typeId() != Info::kindId()) return;
    const SelectorCallbackRecord& r = static_cast<const Info*>(info)->record();
    if (r.target == nullptr) return;
    // Copy the selector: the target may drop this callback (and its info)
    // while it performs.
    const std::string selector = r.selector;
    if (!r.target->perform(selector, payload))
        dbg::print("ERROR: Callback target does not answer selector '%s'", selector.c_str());
}

Callback makeSelectorCallback(const std::string& selector, SelectorTarget* target) {
    if (target == nullptr) return Callback();
    return Callback(
        new CallbackInfo<SelectorCallbackRecord>(SelectorCallbackRecord{selector, target}),
        &invokeSelector);
}

} // namespace evt
