/*
 * Exposes the process-wide UserData record to scripts with no constructor; get() returns the same
 * instance each time.
 */
#include "game/bindings/UserDataBindings.h"

#include <string>

#include "game/UserData.h"
#include "script/bindings/CheckedInt.h"

namespace zv {

namespace {

UserData* instance() {
    return &UserData::get();
}

// lua::CheckedInt converts the script number before setHighScore compares it with the stored
// score.
void setHighScore(UserData& data, const std::string& theme, lua::CheckedInt score) {
    data.setHighScore(theme, score);
}

} // namespace

luabind::scope bindUserData() {
    using namespace luabind;
    return class_<UserData>("UserData")
        .scope[def("get", &instance)]
        .def("getHighScore", &UserData::getHighScore)
        .def("setHighScore", &setHighScore)
        .property("first_time_played", &UserData::first_time_played,
                  &UserData::set_first_time_played)
        .def("flush", &UserData::flush);
}

} // namespace zv
