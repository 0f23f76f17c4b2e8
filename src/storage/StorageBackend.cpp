/*
 * Defines the event declared in the header, with its name and description taken from the
 * named-event table.
 */
#include "storage/StorageBackend.h"

#include "script/evt/NamedEvents.h"

namespace storage {

evt::Event<StorageBackend>
    onStorageBackendReloaded(evt::kNamedEvents[evt::kOnStorageBackendReloaded].name,
                             evt::kNamedEvents[evt::kOnStorageBackendReloaded].description);

} // namespace storage
