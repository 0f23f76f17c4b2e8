// The interpolated action classes: constructors (duration, curve type, value).

#include "script/bindings/ActionBindings.h"

#include "engine/actions/AlphaAction.h"
#include "engine/actions/AlphaOffsetAction.h"
#include "engine/actions/ColorAction.h"
#include "engine/actions/ColorOffsetAction.h"
#include "engine/actions/DeltaTimeAction.h"
#include "engine/actions/MoveAction.h"
#include "engine/actions/MoveOffsetAction.h"
#include "engine/actions/RotateAction.h"
#include "engine/actions/RotateOffsetAction.h"
#include "engine/actions/ScaleAction.h"
#include "engine/actions/ScaleOffsetAction.h"
#include "engine/actions/ZoomFactorAction.h"
#include "engine/actions/ZoomFactorOffsetAction.h"
#include "script/BindClass.h"
#include "script/bindings/ActionBindingsArgs.h"

namespace lua {

namespace {

using engine::actions::InterpAction;

// One interpolated class whose only constructor is (duration, type, V).
template <class T, class V>
luabind::scope interpClass(const char* name) {
    // Each class gets InterpAction as its script base and exactly one constructor: a duration
    // number, a curve type argument, then the target value of type V. A script call with any other
    // argument list matches no overload and raises a Lua error.
    return bindClass<T, InterpAction>(name).def(luabind::constructor<float, CurveTypeArg, V>());
}

} // namespace

// Joins the eleven registrations into one scope with luabind's comma operator, so the caller
// registers every interpolated action with a single call.
luabind::scope bindInterpActions() {
    using namespace engine::actions;
    using V3 = const Vector3<float>&;
    // The scale, move and rotate actions take a three-component float vector, the colour actions a
    // Color or ColorOffset, and the alpha and delta-time actions a plain number.
    return interpClass<ScaleAction, V3>("ScaleAction"),
           interpClass<ScaleOffsetAction, V3>("ScaleOffsetAction"),
           interpClass<MoveAction, V3>("MoveAction"),
           interpClass<MoveOffsetAction, V3>("MoveOffsetAction"),
           interpClass<RotateAction, V3>("RotateAction"),
           interpClass<RotateOffsetAction, V3>("RotateOffsetAction"),
           interpClass<ColorAction, const Color<float>&>("ColorAction"),
           interpClass<ColorOffsetAction, const ColorOffset<float>&>("ColorOffsetAction"),
           interpClass<AlphaAction, float>("AlphaAction"),
           interpClass<AlphaOffsetAction, float>("AlphaOffsetAction"),
           interpClass<DeltaTimeAction, float>("DeltaTimeAction");
}

// Returned as a scope apart from bindInterpActions, so the caller decides where and when these two
// are registered.
luabind::scope bindZoomActions() {
    using namespace engine::actions;
    // Both zoom actions take a single number as their target value. They share the same
    // construction rule as every other interpolated action: duration, curve type, value.
    return interpClass<ZoomFactorAction, float>("ZoomFactorAction"),
           interpClass<ZoomFactorOffsetAction, float>("ZoomFactorOffsetAction");
}

} // namespace lua
