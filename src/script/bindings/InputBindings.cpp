/*
 * Registers the input event classes for scripts and the conversions their methods need. Each event
 * class is bound through bindClass under its base. Its __tostring text is built with formatString,
 * and enumeration or narrow fields are read through small functions that return plain ints.
 * Modifier masks reach hasModifier as a CheckedInt and hasModifiers as a MaskTable, whose
 * converter accepts only Lua tables. Both end in the holder's own hasModifier with a uint32_t
 * mask. bindInput chains the scopes in the header's order and ends with InputEventSet.
 */
#include "script/bindings/InputBindings.h"

#include <cstdint>
#include <stdexcept>
#include <string>

#include <luabind/luabind.hpp>

#include "engine/Format.h"
#include "engine/Game.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyEvent.h"
#include "engine/input/KeyModifierState.h"
#include "engine/input/MouseEvent.h"
#include "engine/input/NormalizedScreenLocationEvent.h"
#include "engine/input/ScrollWheelEvent.h"
#include "engine/input/TouchEvent.h"
#include "script/BindClass.h"
#include "script/ScriptPtr.h"
#include "script/bindings/Checked.h"
#include "script/bindings/CheckedInt.h"
#include "script/bindings/EventLocationView.h"
#include "script/bindings/InputEventSetBindings.h"
#include "script/bindings/ScriptValueProperty.h"

namespace lua {

namespace {

// The argument of hasModifiers: a Lua table, read lazily (values are checked
// only as the walk reaches them).
struct MaskTable {
    // A reference to the script's table, so its values can be walked after the converter has
    // returned.
    luabind::object table;
};

} // namespace
} // namespace lua

namespace luabind {

// Lets luabind take a MaskTable argument straight from a Lua value, so the table reaches
// allModifiers unconverted.
template <>
struct default_converter<lua::MaskTable> : native_converter_base<lua::MaskTable> {
    static int compute_score(lua_State* L, int index) {
        // A score of 0 matches any table, and -1 rules the overload out, so a non-table argument
        // ends in luabind's no-matching-overload error.
        return lua_type(L, index) == LUA_TTABLE ? 0 : -1;
    }
    // Wraps the stack slot without reading the table's contents; its values are read only during
    // the walk.
    lua::MaskTable from(lua_State* L, int index) { return {object(from_stack(L, index))}; }
    void to(lua_State* L, const lua::MaskTable& masks) { masks.table.push(L); }
};

// Functions take the mask table as const MaskTable&, which luabind looks up as a type of its own;
// this specialization reuses the value converter for it.
template <>
struct default_converter<lua::MaskTable const&> : default_converter<lua::MaskTable> {};

namespace detail {
template <>
struct type_to_string<lua::MaskTable> {
    // The name shown for this parameter in the candidate list of an overload error.
    static void get(lua_State* L) { lua_pushliteral(L, "table"); }
};
} // namespace detail

} // namespace luabind

namespace lua {

namespace {

using engine::Game;
using engine::input::InputEvent;
using engine::input::KeyEvent;
using engine::input::KeyModifierState;
using engine::input::MouseEvent;
using engine::input::NormalizedScreenLocationEvent;
using engine::input::ScrollWheelEvent;
using engine::input::TouchEvent;

const char* boolText(bool value) {
    return value ? "true" : "false";
}

// Turns a script number into mask bits through checkedInt, whose messages carry `what`; for
// example Shift, 131072 (1 << 17), gives bit 17 alone.
uint32_t maskBits(float mask, const char* what) {
    return static_cast<uint32_t>(checkedInt(mask, what));
}

// hasModifier of `holder` for every value of `masks`, in pairs order,
// stopping at the first failure.
template <class Holder>
bool allModifiers(const Holder& holder, const MaskTable& masks) {
    for (luabind::iterator it(masks.table), end; it != end; ++it) {
        const luabind::object value = *it;
        // Only a real number passes: a numeric string such as "1" is refused here even though Lua
        // could convert it, and the message names the value's type.
        const int type = luabind::type(value);
        if (type != LUA_TNUMBER)
            throw std::runtime_error(std::string("hasModifiers: mask expected, got ") +
                                     lua_typename(value.interpreter(), type));
        // Masks up to 1 << 20 are exact as floats, so the modifier constants survive the trip
        // unchanged.
        const float mask = luabind::object_cast<float>(value);
        // With {Shift, Control} and only Shift held, the first test passes, and the second returns
        // false without reading any further values.
        if (!holder.hasModifier(maskBits(mask, "hasModifiers"))) return false;
    }
    // An empty table has no failing mask, so it gives true.
    return true;
}

template <class Holder>
bool hasModifier(const Holder& holder, CheckedInt mask) {
    // The CheckedInt converter has already refused NaN and truncated the number, so only the cast
    // to unsigned bits is left.
    return holder.hasModifier(static_cast<uint32_t>(mask.value));
}

template <class Holder>
bool hasModifiers(const Holder& holder, const MaskTable& masks) {
    return allModifiers(holder, masks);
}

// Texts of __tostring.
std::string inputEventText(const InputEvent& e) {
    return formatString("InputEvent{ id=%d, eaten=%s }", e.getId(), boolText(e.eaten));
}

std::string touchText(const TouchEvent& e) {
    return formatString("TouchEvent{ id=%d, eaten=%s, tapcount=%d, type=%d }", e.getId(),
                        boolText(e.eaten), e.taps, static_cast<int>(e.type));
}

std::string mouseText(const MouseEvent& e) {
    return formatString(
        "MouseEvent{ id=%d, x,y=(%f, %f), l_x,l_y=(%f, %f), eaten=%s, tapcount=%d, type=%d }",
        e.getId(), double(e.location.x), double(e.location.y), double(e.last_location.x),
        double(e.last_location.y), boolText(e.eaten), e.clicks, static_cast<int>(e.type));
}

std::string scrollText(const ScrollWheelEvent& e) {
    return formatString("ScrollWheelEvent{ id=%d, eaten=%s, dx=%f, dy=%f, dz=%f }", e.getId(),
                        boolText(e.eaten), double(e.dx), double(e.dy), double(e.dz));
}

// `value` goes in as a character: a 0 value puts a NUL byte into the text,
// which the string keeps (its length is passed on).
std::string keyText(const KeyEvent& e) {
    return formatString("KeyEvent{ id=%d, eaten=%s, type=%d, keycode=%d, value=%c }", e.getId(),
                        boolText(e.eaten), static_cast<int>(e.type), e.keycode,
                        static_cast<int>(e.value));
}

std::string modifierStateText(const KeyModifierState& s) {
    // Each bit tested here is one of the KeyEvent constants, CapsLock (1 << 16) through Command (1
    // << 20), so the text shows 1 or 0 per modifier.
    auto bit = [&s](uint32_t mask) { return s.hasModifier(mask) ? 1 : 0; };
    return formatString("KeyModifierState{ capslock=%d, shift=%d, control=%d, alt=%d, command=%d }",
                        bit(1u << 16), bit(1u << 17), bit(1u << 18), bit(1u << 19), bit(1u << 20));
}

// Readers of the enumeration-typed and narrow fields as plain numbers.
int32_t eventId(const InputEvent& e) {
    return e.getId();
}
// Enumeration values come back as ints so that a script compares them with the class's numeric
// constants, for example e.type == TouchEvent.TouchEnd.
int touchType(const TouchEvent& e) {
    return static_cast<int>(e.type);
}
int mouseType(const MouseEvent& e) {
    return static_cast<int>(e.type);
}
int keyType(const KeyEvent& e) {
    return static_cast<int>(e.type);
}
int keyValue(const KeyEvent& e) {
    return e.value;
}

// Free-function forms, so luabind binds them as methods taking the Game a script passes; the
// engine's event does the conversion.
Vector3<float> sceneLocation(NormalizedScreenLocationEvent& e, const Game* game) {
    return e.getSceneLocation(game);
}
Vector3<float> windowLocation(NormalizedScreenLocationEvent& e, const Game* game) {
    return e.getWindowLocation(game);
}

luabind::scope bindInputEvent() {
    // id has only a getter, so assigning it from a script raises. eaten is the one plain field
    // scripts may write, and lua goes through the script-value getter and setter.
    return bindClass<InputEvent, engine::class_base>("InputEvent")
        .def("__tostring", &inputEventText)
        .property("id", &eventId)
        .def_readwrite("eaten", &InputEvent::eaten)
        .property("lua", &getScriptValue<InputEvent>, &setScriptValue<InputEvent>)
        .def_readonly("duration", &InputEvent::duration);
}

luabind::scope bindNormalizedScreenLocationEvent() {
    using E = NormalizedScreenLocationEvent;
    // Registered after InputEvent and before the touch and mouse classes that name it as their
    // base.
    return bindClass<E, InputEvent>("NormalizedScreenLocationEvent")
        .def("getWindowLocation", &windowLocation)
        .def("getSceneLocation", &sceneLocation)
        .property("location", &eventVector<E, &E::location>);
}

luabind::scope bindTouchEvent() {
    using luabind::value;
    // luabind does not use the enum_ name: each value becomes a member of the class table, read as
    // TouchEvent.TouchStart.
    return bindClass<TouchEvent, NormalizedScreenLocationEvent>("TouchEvent")
        .enum_("constants")[value("TouchStart", TouchEvent::TouchStart),
                            value("Touching", TouchEvent::Touching),
                            value("TouchEnd", TouchEvent::TouchEnd),
                            value("TouchCancelled", TouchEvent::TouchCancelled),
                            value("TouchUnknown", TouchEvent::TouchUnknown)]
        .def("__tostring", &touchText)
        .property("type", &touchType)
        .property("last_location", &eventVector<TouchEvent, &TouchEvent::last_location>)
        .def_readonly("taps", &TouchEvent::taps);
}

luabind::scope bindMouseEvent() {
    using luabind::value;
    // Button and phase constants share one table: button_index compares with Button_*, and type
    // compares with MouseDown, MouseDragging and MouseUp.
    return bindClass<MouseEvent, NormalizedScreenLocationEvent>("MouseEvent")
        .enum_("constants")[value("Button_Left", MouseEvent::Button_Left),
                            value("Button_Right", MouseEvent::Button_Right),
                            value("Button_Middle", MouseEvent::Button_Middle),
                            value("MouseDown", MouseEvent::MouseDown),
                            value("MouseDragging", MouseEvent::MouseDragging),
                            value("MouseUp", MouseEvent::MouseUp)]
        .def("__tostring", &mouseText)
        .property("type", &mouseType)
        .def_readonly("button_index", &MouseEvent::button_index)
        .property("last_location", &eventVector<MouseEvent, &MouseEvent::last_location>)
        .def_readonly("clicks", &MouseEvent::clicks);
}

luabind::scope bindScrollWheelEvent() {
    // Based directly on InputEvent, so a scroll event has no location or getSceneLocation, and its
    // deltas are read-only.
    return bindClass<ScrollWheelEvent, InputEvent>("ScrollWheelEvent")
        .def("__tostring", &scrollText)
        .def_readonly("dx", &ScrollWheelEvent::dx)
        .def_readonly("dy", &ScrollWheelEvent::dy)
        .def_readonly("dz", &ScrollWheelEvent::dz);
}

// Key codes are the desktop's virtual key codes. F10, F11, F12, Insert,
// Home, Begin and End carry that desktop's function-key character codes
// instead, which no key event's keycode or value ever holds. The last five
// are the modifier-flag masks.
luabind::scope bindKeyEvent() {
    using luabind::value;
    // keycode compares with the key constants below, type with KeyDown and KeyUp, and hasModifier
    // and hasModifiers take the last five.
    return bindClass<KeyEvent, InputEvent>("KeyEvent")
        .def("__tostring", &keyText)
        .property("type", &keyType)
        .def_readonly("keycode", &KeyEvent::keycode)
        .property("value", &keyValue)
        .def("hasModifier", &hasModifier<KeyEvent>)
        .def("hasModifiers", &hasModifiers<KeyEvent>)
        .enum_("constants")[value("KeyDown", KeyEvent::KeyDown), value("KeyUp", KeyEvent::KeyUp),
                            value("F1", 122), value("F2", 120), value("F3", 99), value("F4", 118),
                            value("F5", 96), value("F6", 97), value("F7", 98), value("F8", 100),
                            value("F9", 101), value("F10", 63245), value("F11", 63246),
                            value("F12", 63247), value("UpArrow", 126), value("DownArrow", 125),
                            value("LeftArrow", 123), value("RightArrow", 124), value("Space", 49),
                            value("Backspace", 51), value("Escape", 53), value("Insert", 63271),
                            value("Delete", 117), value("Home", 63273), value("Begin", 63274),
                            value("End", 63275), value("PageUp", 116), value("PageDown", 121),
                            value("CapsLock", 1 << 16), value("Shift", 1 << 17),
                            value("Control", 1 << 18), value("Alt", 1 << 19),
                            value("Command", 1 << 20)];
}

// KeyModifierState values belong to the script that made them and are not
// Anchored: a cast's result keeps the value it was cast from alive, so it
// never outlives the object.
luabind::scope bindKeyModifierState() {
    using luabind::def;
    using luabind::dependency;
    using luabind::result;
    using T = KeyModifierState;
    // Placeholder for argument 1 of each cast, the value being cast, which dependency ties to the
    // result.
    const boost::arg<1> source;
    // Bound with plain class_ and a public constructor, so scripts can make a state with
    // KeyModifierState() and test masks on it.
    return luabind::class_<T, luabind::bases<engine::class_base>>("KeyModifierState")
        .scope[def("exact_cast", &exact_cast<T>, dependency(result, source)),
               def("exact_cast", &exact_cast_const<T>, dependency(result, source)),
               def("fast_cast", &fast_cast<T>, dependency(result, source)),
               def("fast_cast", &fast_cast_const<T>, dependency(result, source))]
        .def(luabind::constructor<>())
        .def("__tostring", &modifierStateText)
        .def("hasModifier", &hasModifier<T>)
        .def("hasModifiers", &hasModifiers<T>);
}

} // namespace

luabind::scope bindInput() {
    // luabind scopes joined with the comma operator register in the order written, each base
    // before the classes derived from it.
    return bindInputEvent(), bindNormalizedScreenLocationEvent(), bindTouchEvent(),
           bindMouseEvent(), bindScrollWheelEvent(), bindKeyEvent(), bindKeyModifierState(),
           bindInputEventSet();
}

} // namespace lua
