/*
 * Binds the UI widget classes and the Anchor value type. Anchor points leave as int and enter
 * through IntArg. Widget members that hold a value, a window's anchor and a label's format, are
 * read as views from viewOf. These views are tied to the widget with tieTo and carry an error text
 * for a deleted widget, while Anchor's own offset view is tied to argument 1 with tieOf. Window
 * callbacks use the script-value argument types from ScriptValueProperty.h. bindUI joins the
 * registrations with each base before the classes that derive from it.
 */
#include "script/bindings/UIBindings.h"

#include <string>

#include <luabind/luabind.hpp>

#include "engine/TextFormat.h"
#include "engine/widgets/Anchor.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/Label.h"
#include "engine/widgets/Window.h"
#include "script/BindClass.h"
#include "script/bindings/CheckedInt.h"
#include "script/bindings/ScriptValueProperty.h"
#include "script/bindings/Views.h"

namespace lua {

namespace {

using engine::Anchor;
using engine::Label;
using engine::Window;
using V3 = Vector3<float>;
// An anchor point given by a script: every value is a valid AnchorPoint;
// those outside 0..9 lay out as the centre.
using PointArg = IntArg<Anchor::AnchorPoint>;

// Passed to tieTo with the widget, as the error text for a view that outlives its widget.
const char* const kDeletedWindow = "attempt to use the anchor of a deleted Window";
const char* const kDeletedLabel = "attempt to use the format of a deleted Label";

int localAnchor(const Anchor& anchor) {
    return anchor.local_anchor;
}
// PointArg converts the script number to an AnchorPoint, and the assignment stores it with no
// range check.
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
    // Passes false where every other view passes true, so the offset's x, y and z stay writable.
    // tieOf(L, 1) ties the view to the anchor's script value.
    return viewOf(L, anchor.offset, false, tieOf(L, 1));
}
void setOffset(Anchor& anchor, const V3& offset) {
    anchor.offset = offset;
}

luabind::scope bindAnchor() {
    using luabind::value;
    // __eq uses identityEquals, so two separate anchors with equal fields are not equal.
    // Anchor_Unknown is bound with the nine layout points.
    return luabind::class_<Anchor>("Anchor")
        .def(luabind::constructor<>())
        .def(luabind::constructor<PointArg, PointArg, const V3&>())
        .property("local_anchor", &localAnchor, &setLocalAnchor)
        .property("owner_anchor", &ownerAnchor, &setOwnerAnchor)
        .property("offset", &offsetView, &setOffset,
                  luabind::dependency(luabind::result, boost::arg<1>()))
        .def("__tostring", &defaultText<Anchor>)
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
    // Tied to the window object through tieTo rather than to argument 1, so a view kept after the
    // engine deletes the window raises kDeletedWindow.
    return viewOf(L, window.anchor, true, tieTo(window, kDeletedWindow));
}
void setAnchor(Window& window, const Anchor& anchor) {
    window.anchor = anchor;
}

// One instance per ScriptValue member pointer gives each callback property its own getter and
// setter pair.
template <engine::ScriptValue Window::*Callback>
ScriptValueArg callback(const Window& window) {
    return {window.*Callback};
}
template <engine::ScriptValue Window::*Callback>
void setCallback(Window& window, const OwnedValueArg& value) {
    // OwnedValueArg builds the value with makeArgumentValue. A callback set through the window's
    // own script value is therefore kept by that value, and a function that refers back to the
    // window is collected with it.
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

// As with Window.anchor, the dependency keeps the label's script value alive for as long as a
// format view returned from it.
luabind::scope bindLabel() {
    return bindClass<Label, Window>("Label")
        .def(luabind::constructor<>())
        .property("format", &formatView, &setFormat,
                  luabind::dependency(luabind::result, boost::arg<1>()))
        .property("text", &labelText, &setLabelText);
}

} // namespace

// Anchor is registered first. Window comes before Dialog, Label and Button, which derive from it.
luabind::scope bindUI() {
    return bindAnchor(), bindWindow(),
           bindClass<engine::Dialog, Window>("Dialog").def(luabind::constructor<>()), bindLabel(),
           bindClass<engine::Button, Window>("Button").def(luabind::constructor<>());
}

} // namespace lua
