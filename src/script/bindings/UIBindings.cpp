#include "script/bindings/UIBindings.h"

#include <cstdio>
#include <string>

#include <luabind/luabind.hpp>

#include "engine/TextFormat.h"
#include "engine/widgets/Anchor.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Window.h"
#include "script/BindClass.h"
#include "script/bindings/Checked.h"
#include "script/bindings/ScriptValueProperty.h"
#include "script/bindings/UIViews.h"

namespace lua {

namespace {

// An anchor point given by a script: a number truncated toward zero and
// clamped to the 32-bit range (every value is a valid AnchorPoint; those
// outside 0..9 lay out as the centre); NaN raises.
struct PointArg {
    engine::Anchor::AnchorPoint value;
    operator engine::Anchor::AnchorPoint() const { return value; }
};

} // namespace
} // namespace lua

namespace luabind {

template <>
struct default_converter<lua::PointArg> : native_converter_base<lua::PointArg> {
    static int compute_score(lua_State* L, int index) {
        return lua_type(L, index) == LUA_TNUMBER ? 0 : -1;
    }
    lua::PointArg from(lua_State* L, int index) {
        const int point =
            lua::checkedInt(static_cast<float>(lua_tonumber(L, index)), "Anchor point");
        return {static_cast<engine::Anchor::AnchorPoint>(point)};
    }
    void to(lua_State* L, lua::PointArg point) { lua_pushinteger(L, point.value); }
};

template <>
struct default_converter<lua::PointArg const&> : default_converter<lua::PointArg> {};

namespace detail {
template <>
struct type_to_string<lua::PointArg> {
    static void get(lua_State* L) { lua_pushliteral(L, "int"); }
};
} // namespace detail

} // namespace luabind

namespace lua {

namespace {

using engine::Anchor;
using engine::Label;
using engine::Window;
using V3 = Vector3<float>;

const char* const kDeletedWindow = "attempt to use the anchor of a deleted Window";
const char* const kDeletedLabel = "attempt to use the format of a deleted Label";

// The tie of a view into `object`, whose script value is argument 1.
ViewTie tieTo(const engine::Anchored& object, const char* deleted) {
    ViewTie tie;
    tie.anchor = object.anchor();
    tie.deleted = deleted;
    if (!tie.anchor) throw std::runtime_error(deleted);
    return tie;
}

int localAnchor(const Anchor& anchor) {
    return anchor.local_anchor;
}
void setLocalAnchor(Anchor& anchor, PointArg point) {
    anchor.local_anchor = point;
}
int ownerAnchor(const Anchor& anchor) {
    return anchor.owner_anchor;
}
void setOwnerAnchor(Anchor& anchor, PointArg point) {
    anchor.owner_anchor = point;
}

// Modifiable even through a read-only view of the anchor.
luabind::object offsetView(const Anchor& anchor, lua_State* L) {
    return viewOf(L, anchor.offset, false, tieOf(L, 1));
}
void setOffset(Anchor& anchor, const V3& offset) {
    anchor.offset = offset;
}

// What luabind's own __tostring would print ("Anchor object: 0x..."), which
// reads the pointer only inside a protected call.
std::string anchorText(const Anchor& anchor, lua_State* L) {
    luabind::detail::object_rep* self = luabind::detail::get_instance(L, 1);
    char text[64];
    std::snprintf(text, sizeof text, "%sAnchor object: %p",
                  self && self->is_const() ? "const " : "", static_cast<const void*>(&anchor));
    return text;
}

luabind::scope bindAnchor() {
    using luabind::value;
    return luabind::class_<Anchor>("Anchor")
        .def(luabind::constructor<>())
        .def(luabind::constructor<PointArg, PointArg, const V3&>())
        .property("local_anchor", &localAnchor, &setLocalAnchor)
        .property("owner_anchor", &ownerAnchor, &setOwnerAnchor)
        .property("offset", &offsetView, &setOffset,
                  luabind::dependency(luabind::result, boost::arg<1>()))
        .def("__tostring", &anchorText)
        .def("__eq", &identityEquals<Anchor>)
        .enum_("AnchorPoint")
            [value("Anchor_TL", Anchor::Anchor_TL), value("Anchor_L", Anchor::Anchor_L),
             value("Anchor_BL", Anchor::Anchor_BL), value("Anchor_T", Anchor::Anchor_T),
             value("Anchor_C", Anchor::Anchor_C), value("Anchor_B", Anchor::Anchor_B),
             value("Anchor_TR", Anchor::Anchor_TR), value("Anchor_R", Anchor::Anchor_R),
             value("Anchor_BR", Anchor::Anchor_BR),
             value("Anchor_Unknown", Anchor::Anchor_Unknown)];
}

luabind::object anchorView(const Window& window, lua_State* L) {
    return viewOf(L, window.anchor, true, tieTo(window, kDeletedWindow));
}
void setAnchor(Window& window, const Anchor& anchor) {
    window.anchor = anchor;
}

template <engine::ScriptValue Window::*Callback>
ScriptValueArg callback(const Window& window) {
    return {window.*Callback};
}
template <engine::ScriptValue Window::*Callback>
void setCallback(Window& window, const ScriptValueArg& value) {
    window.*Callback = value.value;
}

luabind::scope bindWindow() {
    return bindClass<Window, engine::SpriteActor>("Window")
        .def(luabind::constructor<>())
        .property("anchor", &anchorView, &setAnchor,
                  luabind::dependency(luabind::result, boost::arg<1>()))
        .property("on_enter", &callback<&Window::on_enter>, &setCallback<&Window::on_enter>)
        .property("on_hover", &callback<&Window::on_hover>, &setCallback<&Window::on_hover>)
        .property("on_exit", &callback<&Window::on_exit>, &setCallback<&Window::on_exit>)
        .property("on_press", &callback<&Window::on_press>, &setCallback<&Window::on_press>)
        .property("on_release", &callback<&Window::on_release>, &setCallback<&Window::on_release>);
}

std::string labelText(const Label& label) {
    return label.text();
}
void setLabelText(Label& label, const std::string& text) {
    label.text(text);
}
luabind::object formatView(const Label& label, lua_State* L) {
    return viewOf(L, label.format(), true, tieTo(label, kDeletedLabel));
}
void setFormat(Label& label, const engine::TextFormat& format) {
    label.format(format);
}

luabind::scope bindLabel() {
    return bindClass<Label, Window>("Label")
        .def(luabind::constructor<>())
        .property("format", &formatView, &setFormat,
                  luabind::dependency(luabind::result, boost::arg<1>()))
        .property("text", &labelText, &setLabelText);
}

} // namespace

luabind::scope bindUI() {
    return bindAnchor(), bindWindow(),
           bindClass<engine::Dialog, Window>("Dialog").def(luabind::constructor<>()), bindLabel(),
           bindClass<engine::Button, Window>("Button").def(luabind::constructor<>());
}

} // namespace lua
