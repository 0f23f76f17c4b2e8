/*
 * Registers engine::TextFormat as a script value class. Numbers and flags go through small
 * templates that forward to the style's getter and setter member pointers. Colors, the font and
 * the shadow offset are read as views from viewOf, tied to the style's script value at argument 1
 * and kept alive by a luabind dependency. Properties are added to one class_ in several statements
 * because viewProperty takes and returns the class by reference instead of continuing the chain.
 */
#include "script/bindings/TextFormatBindings.h"

#include <string>

#include <luabind/luabind.hpp>

#include "engine/TextFormat.h"
#include "engine/URI.h"
#include "script/bindings/Views.h"

namespace lua {

namespace {

using engine::TextFormat;
using ColorF = Color<float>;
using V2 = Vector2<float>;

// Every style prints the same fixed name and shows none of its fields.
std::string text(const TextFormat&) {
    return "TextFormat";
}

// A view of a value member of the style at argument 1, tied as the style is.
template <const ColorF& (TextFormat::*Get)() const>
luabind::object colorView(const TextFormat& style, lua_State* L) {
    // Passes true, as every view in this class does, unlike the anchor offset in the UI bindings,
    // which passes false to stay modifiable.
    return viewOf(L, (style.*Get)(), true, tieOf(L, 1));
}

luabind::object shadowOffsetView(const TextFormat& style, lua_State* L) {
    return viewOf(L, style.shadow_offset(), true, tieOf(L, 1));
}

luabind::object fontView(const TextFormat& style, lua_State* L) {
    return viewOf(L, style.font(), true, tieOf(L, 1));
}

// Wraps the overloaded setter member pointer, so luabind sees an ordinary free function with one
// fixed signature.
template <void (TextFormat::*Set)(const ColorF&)>
void setColor(TextFormat& style, const ColorF& color) {
    (style.*Set)(color);
}
void setFont(TextFormat& style, const engine::URI& font) {
    style.font(font);
}
void setShadowOffset(TextFormat& style, const V2& offset) {
    style.shadow_offset(offset);
}

// Each float getter gets its own instance, and setNumber makes the matching setter, so each number
// becomes one read/write property.
template <float (TextFormat::*Get)() const>
float number(const TextFormat& style) {
    return (style.*Get)();
}
template <void (TextFormat::*Set)(float)>
void setNumber(TextFormat& style, float value) {
    (style.*Set)(value);
}

// Flags are bound without a setter, so scripts can only read them.
template <bool (TextFormat::*Get)() const>
bool flag(const TextFormat& style) {
    return (style.*Get)();
}

// Every view getter keeps the style's script value (argument 1) alive.
template <class Class, class Getter, class Setter>
Class& viewProperty(Class& cls, const char* name, Getter get, Setter set) {
    // dependency(result, _1) keeps argument 1, the style's script value, alive for as long as the
    // returned view. Without it, a view could outlive a style that the script owns.
    return cls.property(name, get, set, luabind::dependency(luabind::result, boost::arg<1>()));
}

} // namespace

luabind::scope bindTextFormat() {
    using luabind::constructor;
    // std::string converts to engine::URI through its parsing constructor.
    luabind::class_<TextFormat> cls("TextFormat");
    // Only the three-argument constructor is registered, so TextFormat() finds no matching
    // overload. __eq uses identityEquals rather than comparing fields.
    cls.def(constructor<const std::string&, float, const ColorF&>())
        .def("__tostring", &text)
        .def("__eq", &identityEquals<TextFormat>);
    viewProperty(cls, "font", &fontView, &setFont);
    viewProperty(cls, "text_color", &colorView<&TextFormat::text_color>,
                 &setColor<&TextFormat::text_color>);
    cls.property("text_size", &number<&TextFormat::text_size>, &setNumber<&TextFormat::text_size>)
        .property("extra_text_spacing", &number<&TextFormat::extra_text_spacing>,
                  &setNumber<&TextFormat::extra_text_spacing>)
        .property("has_shadow", &flag<&TextFormat::has_shadow>)
        .def("removeShadow", &TextFormat::removeShadow);
    viewProperty(cls, "shadow_color", &colorView<&TextFormat::shadow_color>,
                 &setColor<&TextFormat::shadow_color>);
    viewProperty(cls, "shadow_offset", &shadowOffsetView, &setShadowOffset);
    cls.property("shadow_blur_amount", &number<&TextFormat::shadow_blur_amount>,
                 &setNumber<&TextFormat::shadow_blur_amount>)
        .property("hasFillColor", &flag<&TextFormat::hasFillColor>);
    viewProperty(cls, "fill_color", &colorView<&TextFormat::fill_color>,
                 &setColor<&TextFormat::fill_color>);
    cls.property("has_outline", &flag<&TextFormat::has_outline>)
        .property("outline_size", &number<&TextFormat::outline_size>,
                  &setNumber<&TextFormat::outline_size>);
    viewProperty(cls, "outline_color", &colorView<&TextFormat::outline_color>,
                 &setColor<&TextFormat::outline_color>);
    cls.property("has_width_constraint", &flag<&TextFormat::has_width_constraint>)
        .property("width_constraint", &number<&TextFormat::width_constraint>,
                  &setNumber<&TextFormat::width_constraint>);
    // Returning the class_ turns it into the luabind::scope that the caller registers.
    return cls;
}

} // namespace lua
