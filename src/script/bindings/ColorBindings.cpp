/*
 * Registers three colour value types with luabind under the script names coloru8, coloroffsetf and
 * colorf, each with constructors, r/g/b/a fields, a __tostring built by a formatting helper, and
 * operators mapped to the engine's C++ operators. The coloru8 fields go through free getter and
 * setter functions, so a read widens a channel to int and a write keeps only its low byte. The two
 * float types expose their members directly. bindColorTypes joins the three scopes so that a
 * caller registers them all with one module call.
 */
#include "script/bindings/ColorBindings.h"

#include <string>

#include <luabind/luabind.hpp>
#include <luabind/operator.hpp>

#include "engine/Format.h"
#include "engine/math/Color.h"
#include "engine/math/ColorOffset.h"
#include "script/bindings/CheckedInt.h"

using ColorU8 = Color<unsigned char>;
using ColorF = Color<float>;
using ColorOffsetF = ColorOffset<float>;

namespace lua {

namespace {

std::string coloru8Text(const ColorU8& c) {
    // Each channel is cast to unsigned to match %u in the variadic format, so a channel of 7
    // prints as 7 and not as a character.
    return formatString("coloru(%u, %u, %u, %u)", unsigned(c.r), unsigned(c.g), unsigned(c.b),
                        unsigned(c.a));
}
std::string coloroffsetfText(const ColorOffsetF& c) {
    return formatString("coloroffsetf(%g, %g, %g, %g)", double(c.r), double(c.g), double(c.b),
                        double(c.a));
}
std::string colorfText(const ColorF& c) {
    return formatString("colorf(%g, %g, %g, %g)", double(c.r), double(c.g), double(c.b),
                        double(c.a));
}

// coloru8 channels: read as numbers 0..255, written as the low eight bits.
unsigned char lowByte(int v) {
    // Masking the unsigned image of the int keeps its low eight bits: 300 gives 44 and -2 gives
    // 254.
    return static_cast<unsigned char>(static_cast<unsigned>(v) & 0xffu);
}
// Widened to int so the script reads a number from 0 to 255.
int channelR(const ColorU8& c) {
    return c.r;
}
int channelG(const ColorU8& c) {
    return c.g;
}
int channelB(const ColorU8& c) {
    return c.b;
}
int channelA(const ColorU8& c) {
    return c.a;
}
// The CheckedInt converts to int here before lowByte wraps it into a channel.
void setChannelR(ColorU8& c, CheckedInt v) {
    c.r = lowByte(v);
}
void setChannelG(ColorU8& c, CheckedInt v) {
    c.g = lowByte(v);
}
void setChannelB(ColorU8& c, CheckedInt v) {
    c.b = lowByte(v);
}
void setChannelA(ColorU8& c, CheckedInt v) {
    c.a = lowByte(v);
}

luabind::scope bindColorU8() {
    using namespace luabind;
    // coloru8 is the only one of the three whose fields are properties rather than direct members;
    // == maps to Color's operator==.
    return class_<ColorU8>("coloru8")
        .def(constructor<CheckedInt, CheckedInt, CheckedInt, CheckedInt>())
        .def(constructor<CheckedInt, CheckedInt, CheckedInt>())
        .def(constructor<CheckedInt>())
        .def(constructor<const ColorF&>())
        .property("r", &channelR, &setChannelR)
        .property("g", &channelG, &setChannelG)
        .property("b", &channelB, &setChannelB)
        .property("a", &channelA, &setChannelA)
        .def("__tostring", &coloru8Text)
        .def(const_self == const_self);
}

luabind::scope bindColorOffsetF() {
    using namespace luabind;
    return class_<ColorOffsetF>("coloroffsetf")
        .def(constructor<float, float, float, float>())
        .def(constructor<const ColorOffsetF&>())
        .def_readwrite("r", &ColorOffsetF::r)
        .def_readwrite("g", &ColorOffsetF::g)
        .def_readwrite("b", &ColorOffsetF::b)
        .def_readwrite("a", &ColorOffsetF::a)
        .def("__tostring", &coloroffsetfText)
        .def(const_self + other<const ColorOffsetF&>())
        .def(const_self - other<const ColorOffsetF&>())
        .def(const_self * other<const ColorOffsetF&>())
        .def(const_self / other<const ColorOffsetF&>())
        .def(const_self + float())
        .def(const_self - float())
        .def(const_self * float())
        .def(const_self / float());
}

luabind::scope bindColorF() {
    using namespace luabind;
    // colorf arithmetic takes only a coloroffsetf on the right; the overloads taking a float exist
    // only on coloroffsetf.
    return class_<ColorF>("colorf")
        .def(constructor<float, float, float, float>())
        .def(constructor<float, float, float>())
        .def(constructor<float>())
        .def(constructor<const ColorU8&>())
        .def(constructor<const ColorOffsetF&>())
        .def_readwrite("r", &ColorF::r)
        .def_readwrite("g", &ColorF::g)
        .def_readwrite("b", &ColorF::b)
        .def_readwrite("a", &ColorF::a)
        .def("__tostring", &colorfText)
        .def(const_self == const_self)
        .def(const_self + other<const ColorOffsetF&>())
        .def(const_self - other<const ColorOffsetF&>())
        .def(const_self * other<const ColorOffsetF&>())
        .def(const_self / other<const ColorOffsetF&>());
}

} // namespace

luabind::scope bindColorTypes() {
    // The comma operator of luabind::scope chains the three into one scope, registered in this
    // order.
    return bindColorU8(), bindColorOffsetF(), bindColorF();
}

} // namespace lua
