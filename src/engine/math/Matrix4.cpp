/*
 * Defines the debug-log report that Matrix4's inverseGeneral makes when a determinant is zero or
 * NaN.
 */
#include "engine/math/Matrix4.h"

#include "engine/DebugLog.h"

namespace engine::math {

void reportSingularInverse() {
    dbg::print("Error: Trying to inverse matrix with determinant 0\n");
}

} // namespace engine::math
