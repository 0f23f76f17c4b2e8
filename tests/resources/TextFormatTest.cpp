// Text styles: defaults, the size range, and the properties that switch the
// shadow, the fill and the outline on.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/TextFormat.h"

namespace {

using engine::TextFormat;
using engine::URI;

// Compares all four channels exactly, which holds here because every expected value is either a
// default or the very float passed to a setter or constructor.
bool sameColor(const Color<float>& c, float r, float g, float b, float a) {
    return c.r == r && c.g == g && c.b == b && c.a == a;
}

TEST(TextFormat, DefaultsAreBlackSize14HelveticaWithEverythingOff) {
    const TextFormat f;
    EXPECT_EQ(f.font().getURI(), "font://HelveticaNeue");
    EXPECT_TRUE(sameColor(f.text_color(), 0, 0, 0, 1));
    EXPECT_EQ(f.text_size(), 14.0f);
    EXPECT_EQ(f.extra_text_spacing(), 0.0f);
    EXPECT_FALSE(f.has_shadow());
    // The default shadow colour is fully transparent, so a shadow switched on by an offset or a
    // blur alone draws nothing visible until it is given a colour.
    EXPECT_TRUE(sameColor(f.shadow_color(), 0, 0, 0, 0));
    EXPECT_EQ(f.shadow_offset().x, 0.0f);
    EXPECT_EQ(f.shadow_offset().y, 0.0f);
    // The blur default of 5 is kept even while the shadow is off; it only matters once some shadow
    // setter switches the shadow on.
    EXPECT_EQ(f.shadow_blur_amount(), 5.0f);
    EXPECT_FALSE(f.hasFillColor());
    EXPECT_TRUE(sameColor(f.fill_color(), 0, 0, 0, 0));
    EXPECT_FALSE(f.has_outline());
    EXPECT_EQ(f.outline_size(), 1.0f);
    EXPECT_TRUE(sameColor(f.outline_color(), 0, 0, 0, 0));
    EXPECT_EQ(f.width_constraint(), 0.0f);
    EXPECT_FALSE(f.has_width_constraint());
}

TEST(TextFormat, ConstructorTakesFontSizeAndColourAndKeepsTheOtherDefaults) {
    const TextFormat f(URI("font://Other"), 30.0f, Color<float>(1, 0.5f, 0.25f, 0.75f));
    EXPECT_EQ(f.font().getURI(), "font://Other");
    EXPECT_EQ(f.text_size(), 30.0f);
    EXPECT_TRUE(sameColor(f.text_color(), 1, 0.5f, 0.25f, 0.75f));
    EXPECT_FALSE(f.has_shadow());
    EXPECT_EQ(f.shadow_blur_amount(), 5.0f);
    EXPECT_FALSE(f.hasFillColor());
    EXPECT_FALSE(f.has_outline());
    EXPECT_EQ(f.outline_size(), 1.0f);
    EXPECT_FALSE(f.has_width_constraint());
}

// Sizes are held within 5 to 200: 3 and -20 are raised to 5, 200.5 and 1e30 are lowered to 200,
// while NaN and both infinities, positive infinity included, end at 5 rather than at the nearer
// bound.
TEST(TextFormat, TextSizeIsKeptWithinItsRangeBySetterAndConstructor) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float requested;
        float stored;
    } cases[] = {
        {3.0f, 5.0f},     {4.9f, 5.0f},    {5.0f, 5.0f},          {5.5f, 5.5f},
        {-20.0f, 5.0f},   {0.0f, 5.0f},    {150.0f, 150.0f},      {200.0f, 200.0f},
        {200.5f, 200.0f}, {1e30f, 200.0f}, {std::nanf(""), 5.0f}, {inf, 5.0f},
        {-inf, 5.0f},
    };
    // Each request goes through both the setter and the three-argument constructor, so the two
    // paths must clamp in the same way.
    for (const auto& c : cases) {
        TextFormat set;
        set.text_size(c.requested);
        EXPECT_EQ(set.text_size(), c.stored) << c.requested;
        const TextFormat made(URI("font://x"), c.requested, Color<float>());
        EXPECT_EQ(made.text_size(), c.stored) << c.requested;
    }
}

// Any one of offset, blur or colour switches has_shadow on; removeShadow clears only that switch,
// so the stored colour survives and the next shadow setter reuses it.
TEST(TextFormat, EachShadowPropertySwitchesTheShadowOnAndRemoveShadowKeepsTheValues) {
    TextFormat offset;
    offset.shadow_offset(Vector2<float>(3, 3));
    EXPECT_TRUE(offset.has_shadow());
    EXPECT_TRUE(sameColor(offset.shadow_color(), 0, 0, 0, 0)); // invisible, but on
    EXPECT_EQ(offset.shadow_blur_amount(), 5.0f);

    TextFormat blur;
    blur.shadow_blur_amount(2.0f);
    EXPECT_TRUE(blur.has_shadow());

    TextFormat color;
    color.shadow_color(Color<float>(1, 0, 0, 1));
    EXPECT_TRUE(color.has_shadow());
    color.removeShadow();
    EXPECT_FALSE(color.has_shadow());
    EXPECT_TRUE(sameColor(color.shadow_color(), 1, 0, 0, 1));
    color.shadow_blur_amount(7.0f); // back on, with the old colour
    EXPECT_TRUE(color.has_shadow());
    EXPECT_TRUE(sameColor(color.shadow_color(), 1, 0, 0, 1));
}

// Fill and outline keep switches of their own: a fill colour turns on neither outline nor shadow,
// and an outline colour alone keeps the default stroke size of 1.
TEST(TextFormat, FillAndOutlinePropertiesSwitchTheirPassOn) {
    TextFormat fill;
    fill.fill_color(Color<float>(0, 0, 1, 1));
    EXPECT_TRUE(fill.hasFillColor());
    EXPECT_FALSE(fill.has_outline());
    EXPECT_FALSE(fill.has_shadow());

    TextFormat size;
    size.outline_size(3.0f);
    EXPECT_TRUE(size.has_outline());
    EXPECT_FALSE(size.hasFillColor());

    TextFormat color;
    color.outline_color(Color<float>(1, 1, 1, 1));
    EXPECT_TRUE(color.has_outline());
    EXPECT_EQ(color.outline_size(), 1.0f);

    TextFormat others; // setters that switch nothing on
    others.text_color(Color<float>(1, 1, 1, 1));
    others.extra_text_spacing(3.0f);
    others.width_constraint(100.0f);
    others.font(URI("font://Other"));
    EXPECT_FALSE(others.has_shadow());
    EXPECT_FALSE(others.hasFillColor());
    EXPECT_FALSE(others.has_outline());
}

// Only a width strictly above zero constrains; zero, negative and NaN widths are stored yet leave
// has_width_constraint false.
TEST(TextFormat, WidthConstraintCountsOnlyWhenPositive) {
    const struct {
        float width;
        bool constrained;
    } cases[] = {{0.0f, false}, {-10.0f, false}, {std::nanf(""), false}, {0.5f, true}, {300, true}};
    for (const auto& c : cases) {
        TextFormat f;
        f.width_constraint(c.width);
        EXPECT_EQ(f.has_width_constraint(), c.constrained) << c.width;
    }
}

} // namespace
