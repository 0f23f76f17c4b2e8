// Anchor points of a sprite's box and the layout a window's tick applies
// inside its owner window.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "WidgetFixture.h"
#include "engine/widgets/Anchor.h"
#include "engine/widgets/SpriteActor.h"
#include "engine/widgets/Window.h"

namespace {

using engine::Anchor;
using engine::Window;
using widgets_test::V2;
using widgets_test::V3;

// Casts any integer, in range or not, to a point, so getPoint and Anchor can be fed values outside
// the enumeration.
Anchor::AnchorPoint point(int32_t value) {
    return static_cast<Anchor::AnchorPoint>(value);
}

TEST(AnchorPoint, EachPointOfTheUnscaledBoxAndTheCentreForAnythingElse) {
    engine::SpriteActor sprite;
    sprite.size = V2(40, 20);
    sprite.scale = V3(3, 5, 1); // not used
    struct Case {
        int32_t point;
        V2 expected;
    };
    // Half of 40 x 20 gives ±20 in x and ±10 in y, with top at positive y; every value that is not
    // a named point, and a null sprite, gives the centre.
    const Case cases[] = {
        {Anchor::Anchor_TL, V2(-20, 10)},
        {Anchor::Anchor_L, V2(-20, 0)},
        {Anchor::Anchor_BL, V2(-20, -10)},
        {Anchor::Anchor_T, V2(0, 10)},
        {Anchor::Anchor_C, V2(0, 0)},
        {Anchor::Anchor_B, V2(0, -10)},
        {Anchor::Anchor_TR, V2(20, 10)},
        {Anchor::Anchor_R, V2(20, 0)},
        {Anchor::Anchor_BR, V2(20, -10)},
        {Anchor::Anchor_Unknown, V2(0, 0)},
        {-1, V2(0, 0)},
        {10, V2(0, 0)},
        {std::numeric_limits<int32_t>::min(), V2(0, 0)},
        {std::numeric_limits<int32_t>::max(), V2(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(Anchor::getPoint(&sprite, point(c.point)), c.expected);
        EXPECT_EQ(Anchor::getPoint(nullptr, point(c.point)), V2(0, 0));
    }
}

TEST(AnchorPoint, ScriptNumbersConvertWithoutOverflow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double number;
        int32_t expected;
    };
    // 0 is top-left and 8 bottom-right. Numbers are cut toward zero (8.9 to 8, -0.5 to 0); whole
    // numbers in int32 range pass through even when they are not a named point, as -3 does;
    // anything beyond that range, infinite or NaN is Unknown.
    const Case cases[] = {
        {0.0, Anchor::Anchor_TL},
        {8.0, Anchor::Anchor_BR},
        {8.9, Anchor::Anchor_BR},
        {-0.5, Anchor::Anchor_TL},
        {-3.0, -3},
        {2147483647.0, std::numeric_limits<int32_t>::max()},
        {-2147483648.0, std::numeric_limits<int32_t>::min()},
        {2147483648.0, Anchor::Anchor_Unknown},
        {-2147483649.0, Anchor::Anchor_Unknown},
        {1e30, Anchor::Anchor_Unknown},
        {inf, Anchor::Anchor_Unknown},
        {-inf, Anchor::Anchor_Unknown},
        {nan, Anchor::Anchor_Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(Anchor::pointFromNumber(c.number), c.expected);
    }
}

// An owner window of 200 x 100 with a 40 x 20 child.
class AnchorLayoutTest : public widgets_test::WidgetTest {
protected:
    // The owner's own location of (500, 500) never enters the results below, since the child is
    // placed in the owner's local space.
    AnchorLayoutTest() {
        owner = spawn<Window>(top, V2(200, 100), V3(500, 500, 0));
        child = spawn<Window>(owner, V2(40, 20), V3(7, 8, 9));
    }
    Window* owner;
    Window* child;
};

TEST_F(AnchorLayoutTest, TickPlacesTheLocalPointOnTheOwnersPointPlusOffset) {
    struct Case {
        int32_t local, ownerPoint;
        V3 offset;
        V3 expected;
    };
    // Location is the owner's point minus the child's own point plus the offset, with z from the
    // offset alone: TL on TL with (5, -5, 2) is (-100, 50) - (-20, 10) + (5, -5) = (-75, 35), z 2.
    const Case cases[] = {
        {Anchor::Anchor_TL, Anchor::Anchor_TL, V3(5, -5, 2), V3(-75, 35, 2)},
        {Anchor::Anchor_BR, Anchor::Anchor_BR, V3(0, 0, 0), V3(80, -40, 0)},
        {Anchor::Anchor_C, Anchor::Anchor_C, V3(1, 2, 3), V3(1, 2, 3)},
        {Anchor::Anchor_L, Anchor::Anchor_R, V3(0, 0, 0), V3(120, 0, 0)},
        {Anchor::Anchor_T, Anchor::Anchor_B, V3(0, 0, -1), V3(0, -60, -1)},
        {Anchor::Anchor_BL, Anchor::Anchor_TR, V3(0.5f, 0, 0), V3(120.5f, 60, 0)},
        // Out-of-range points are the centre.
        {42, Anchor::Anchor_TL, V3(0, 0, 0), V3(-100, 50, 0)},
        {Anchor::Anchor_R, -7, V3(0, 0, 0), V3(-20, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local << " on " << c.ownerPoint);
        child->anchor = Anchor(point(c.local), point(c.ownerPoint), c.offset);
        // Reset for each case so every expectation rests on that case's layout alone.
        child->location = V3(7, 8, 9);
        child->tick(0.0f);
        EXPECT_EQ(child->location, c.expected);
    }
}

TEST_F(AnchorLayoutTest, ScalesOfOwnerAndChildDoNotChangeTheLayout) {
    owner->scale = V3(2, 3, 1);
    child->scale = V3(4, 4, 1);
    child->anchor = Anchor(Anchor::Anchor_TL, Anchor::Anchor_TL, V3(0, 0, 0));
    // (-100, 50) - (-20, 10), from the unscaled 200 x 100 and 40 x 20 boxes, as if neither scale
    // were set.
    child->tick(0.0f);
    EXPECT_EQ(child->location, V3(-80, 40, 0));
}

TEST_F(AnchorLayoutTest, UnknownPointOrNonWindowOwnerLeavesTheLocationAlone) {
    const Anchor unknownOwner(Anchor::Anchor_TL, Anchor::Anchor_Unknown, V3(1, 1, 1));
    const Anchor unknownLocal(Anchor::Anchor_Unknown, Anchor::Anchor_TL, V3(1, 1, 1));
    for (const Anchor& anchor : {unknownOwner, unknownLocal, Anchor()}) {
        child->anchor = anchor;
        child->tick(0.0f);
        // Still the (7, 8, 9) the fixture spawned the child at.
        EXPECT_EQ(child->location, V3(7, 8, 9));
    }

    // Under a plain actor (which has no size to anchor to) and with no owner.
    auto* plain = new engine::ActorBase;
    top->spawn(plain);
    auto* underPlain = spawn<Window>(plain, V2(10, 10), V3(3, 4, 5));
    underPlain->anchor = Anchor(Anchor::Anchor_TL, Anchor::Anchor_TL, V3(0, 0, 0));
    underPlain->tick(0.0f);
    EXPECT_EQ(underPlain->location, V3(3, 4, 5));

    Window alone;
    alone.location = V3(3, 4, 5);
    alone.anchor = Anchor(Anchor::Anchor_TL, Anchor::Anchor_TL, V3(0, 0, 0));
    alone.tick(0.0f);
    EXPECT_EQ(alone.location, V3(3, 4, 5));
}

// The owner ticks before its children, so a size the owner's script sets in
// its "tick" is the one its child is laid out against in the same frame;
// a location the child's own script writes is overwritten.
TEST_F(AnchorLayoutTest, LayoutFollowsTheOwnersSizeOfTheSameFrameAndOverridesScripts) {
    owner->lua = scripts.makeTable("owner");
    child->lua = scripts.makeTable("child");
    child->anchor = Anchor(Anchor::Anchor_BR, Anchor::Anchor_BR, V3(0, 0, 0));
    int ticks = 0;
    scripts.onCall = [&](const std::string& member) {
        if (member != "tick") return;
        if (++ticks == 1)
            owner->size = V2(400, 300); // the owner's hook runs first
        else
            child->location = V3(1000, 1000, 1000);
    };
    // Ticks the owner and then its child, each running its script's tick once.
    engine::ActorBase::tickTree(owner, 0.25f);
    EXPECT_EQ(ticks, 2);
    // 400 x 300 puts the owner's BR at (200, -150); minus the child's BR (20, -10) this gives
    // (180, -140), with z 0 from the offset, replacing the script's (1000, 1000, 1000).
    EXPECT_EQ(child->location, V3(180, -140, 0));
}

} // namespace
