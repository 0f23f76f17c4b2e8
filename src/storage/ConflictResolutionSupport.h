#pragma once
// storage::ConflictResolutionSupport: settings a backend that merges
// concurrent copies of its store may offer, a default mode and a mode per
// group. A user asks for it with a dynamic cast and skips it when absent;
// no backend of this system implements it.

namespace storage {

class ConflictResolutionSupport {
public:
    virtual ~ConflictResolutionSupport() = default;
    virtual void setDefaultConflictResolution(int mode) = 0;
    virtual void setConflictResolution(const char* group, int mode) = 0;
};

} // namespace storage
