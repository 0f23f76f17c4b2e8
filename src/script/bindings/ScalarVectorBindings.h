#pragma once
// The script containers of plain numbers: vectori (std::vector<int>) and
// vectorf (std::vector<float>), registered in that order. Their members are
// those of bindVectorClass (VectorContainerBindings.h); elements print with
// std::ostream default formatting ("vectorf{ 1, 2.5, 1e+10 }").

#include <luabind/scope.hpp>

namespace lua {

luabind::scope bindScalarVectors();

} // namespace lua
