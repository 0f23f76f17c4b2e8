#pragma once
// Runs its children one after another, `count` cycles. Each update walks
// the children as a sequence does; a walk that reaches the end finishes a
// cycle (every child is stopped and the next cycle begins with the next
// update). Done when no cycle is left; a count of 0 or less is done as soon
// as the loop starts, and an empty loop with count n is done after n updates.

#include <cstdint>

#include "engine/actions/ContainerAction.h"

namespace engine::actions {

class FiniteLoopAction : public ContainerAction {
    ZV_DECLARE_CLASS()
public:
    // Any count is accepted; 0 and negative counts mean no cycle at all.
    explicit FiniteLoopAction(int32_t count);

    // loops left <= 0.
    bool isDone() const override;
    // As the container's start, and loops left = count.
    void start() override;
    void update(float dt) override;

    // The count for a script's number: truncated toward zero, clamped to
    // the int32 range, NaN as 0 (no cycle).
    static int32_t countFromScript(float number);

    int32_t getCount() const { return m_count; }
    // Cycles not yet finished (count until the first start).
    int32_t getLoopsLeft() const { return m_loopsLeft; }

private:
    int32_t m_count;
    int32_t m_loopsLeft;
};

} // namespace engine::actions
