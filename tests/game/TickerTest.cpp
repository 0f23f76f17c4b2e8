// The digit counter's geometry: digits most significant first, centred on
// the origin, two triangles A,B,C,A,C,D per digit with U from the digit's
// tenth of the strip; rebuilt only when the value changes or a setter marks
// the layout dirty; more digits than max_digits keep the leading ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/RootActor.h"
#include "game/Ticker.h"
#include "support/FakeFillMesh.h"

namespace {

using engine::DynamicMeshVertex;

// One digit quad read back from six vertices, after checking that they
// share the corners the A,B,C,A,C,D order gives.
struct Quad {
    float left, right, bottom, top, u0, u1;
};

Quad quadAt(const std::vector<DynamicMeshVertex>& v, size_t digit) {
    const size_t i = digit * 6;
    const DynamicMeshVertex &a = v[i], &b = v[i + 1], &c = v[i + 2], &d = v[i + 5];
    EXPECT_EQ(v[i + 3].location, a.location);
    EXPECT_EQ(v[i + 4].location, c.location);
    EXPECT_EQ(a.location.x, b.location.x);
    EXPECT_EQ(c.location.x, d.location.x);
    EXPECT_EQ(a.location.y, d.location.y);
    EXPECT_EQ(b.location.y, c.location.y);
    for (const DynamicMeshVertex* corner : {&a, &b, &c, &d})
        EXPECT_EQ(corner->location.z, 0.0f);
    EXPECT_EQ(a.tex_coords, Vector2<float>(a.tex_coords.x, 1.0f));
    EXPECT_EQ(b.tex_coords, Vector2<float>(a.tex_coords.x, 0.0f));
    EXPECT_EQ(c.tex_coords, Vector2<float>(d.tex_coords.x, 0.0f));
    EXPECT_EQ(d.tex_coords.y, 1.0f);
    return {a.location.x, c.location.x, b.location.y, a.location.y, a.tex_coords.x, c.tex_coords.x};
}

class TickerTest : public testing::Test {
protected:
    TickerTest() {
        root.spawn(ticker);
        ticker->setDigitSize(Vector2<float>(10.0f, 20.0f));
    }
    ~TickerTest() override { engine::ActorBase::deleteOwnedTree(&root); }

    test::FakeFillMesh* mesh() const {
        return dynamic_cast<test::FakeFillMesh*>(ticker->getMesh().get());
    }

    test::FakeMeshAssets assets;
    engine::RootActor root;
    zv::Ticker* ticker = new zv::Ticker;
};

TEST_F(TickerTest, CreatedMakesAMeshOfEightDigitsAndShowsZero) {
    ASSERT_EQ(assets.requests.size(), 1u);
    EXPECT_EQ(assets.requests[0].type, DynamicMeshVertex::VertexType(false, false, true));
    EXPECT_EQ(assets.requests[0].primitive, engine::DynamicActorMesh::TriangleList);
    EXPECT_EQ(assets.requests[0].maxVertices, 48u);
    ASSERT_NE(mesh(), nullptr);
    EXPECT_EQ(mesh()->drawn.size(), 6u);
}

// Each value is laid out with digit_size (10, 20): the quads' edges and U
// ranges in digit order.
TEST_F(TickerTest, DigitLayoutTable) {
    struct Case {
        uint32_t value;
        std::vector<int> digits;
    };
    const Case cases[] = {
        {0, {0}},
        {7, {7}},
        {1234, {1, 2, 3, 4}},
        {90, {9, 0}},
        {4294967295u, {4, 2, 9, 4, 9, 6, 7, 2}}, // ten digits: the first eight stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ticker->setValue(c.value);
        const size_t all = c.value == 4294967295u ? 10 : c.digits.size();
        ASSERT_EQ(mesh()->added.back(), all * 6);
        ASSERT_EQ(mesh()->drawn.size(), c.digits.size() * 6);
        for (size_t i = 0; i < c.digits.size(); ++i) {
            SCOPED_TRACE(i);
            const Quad q = quadAt(mesh()->drawn, i);
            const float left = static_cast<float>(all) * 10.0f * -0.5f + 10.0f * i;
            EXPECT_FLOAT_EQ(q.left, left);
            EXPECT_FLOAT_EQ(q.right, left + 10.0f);
            EXPECT_EQ(q.bottom, -10.0f);
            EXPECT_EQ(q.top, 10.0f);
            EXPECT_EQ(q.u0, static_cast<float>(c.digits[i]) * 0.1f);
            EXPECT_EQ(q.u1, static_cast<float>(c.digits[i] + 1) * 0.1f);
        }
    }
}

TEST_F(TickerTest, SameValueRebuildsNothingAndSizeChangesLayOutAgain) {
    ticker->setValue(1234);
    const int flushes = mesh()->flushes;
    ticker->setValue(1234);
    EXPECT_EQ(mesh()->flushes, flushes);

    ticker->setDigitSize(Vector2<float>(4.0f, 6.0f));
    EXPECT_EQ(mesh()->flushes, flushes + 1);
    const Quad first = quadAt(mesh()->drawn, 0);
    EXPECT_EQ(first.left, -8.0f);
    EXPECT_EQ(first.top, 3.0f);
    EXPECT_EQ(ticker->getValue(), 1234u);
}

TEST_F(TickerTest, MaxDigitsReplacesTheMeshWithinItsCap) {
    ticker->setValue(12345);
    test::FakeFillMesh* old = mesh();
    ticker->setMaxDigits(3);
    ASSERT_EQ(assets.requests.back().maxVertices, 18u);
    EXPECT_EQ(assets.released, std::vector<const engine::ActorMesh*>{old});
    EXPECT_EQ(mesh()->drawn.size(), 18u); // 1, 2, 3 of five digits
    EXPECT_EQ(quadAt(mesh()->drawn, 0).left, -25.0f);

    for (uint32_t huge : {11u, 715827883u, 4294967295u}) {
        ticker->setMaxDigits(huge);
        EXPECT_EQ(ticker->getMaxDigits(), zv::Ticker::kMaxDigitsLimit);
        EXPECT_EQ(assets.requests.back().maxVertices, 60u);
    }
}

TEST_F(TickerTest, InitializeRestoresTheDefaults) {
    auto* fresh = new zv::Ticker;
    fresh->setValue(55);
    fresh->setDigitSize(Vector2<float>(1.0f, 1.0f));
    root.spawn(fresh);
    EXPECT_EQ(fresh->getValue(), 0u);
    EXPECT_EQ(fresh->getDigitSize(), Vector2<float>(0.0f, 0.0f));
    EXPECT_EQ(fresh->getMaxDigits(), 8u);
}

// A mesh the ticker cannot fill (a plain static one, or none) keeps the
// value only: the mesh stays the one given, the earlier fill mesh is left
// as it was, and the next fill mesh shows the stored value.
TEST_F(TickerTest, WithoutAFillableMeshTheValueIsOnlyStored) {
    class StaticMesh : public engine::ActorMesh {};
    ticker->setValue(7);
    const std::shared_ptr<engine::ActorMesh> fill = ticker->getMesh();
    auto* filled = dynamic_cast<test::FakeFillMesh*>(fill.get());
    ASSERT_NE(filled, nullptr);
    const int flushes = filled->flushes;
    const size_t drawn = filled->drawn.size();

    for (const bool none : {false, true}) {
        SCOPED_TRACE(none ? "no mesh" : "static mesh");
        const auto still = none ? nullptr : std::make_shared<StaticMesh>();
        ticker->setMesh(still);
        ticker->setValue(none ? 4321u : 42u);
        EXPECT_EQ(ticker->getValue(), none ? 4321u : 42u);
        EXPECT_EQ(ticker->getMesh(), still);
        EXPECT_EQ(filled->flushes, flushes);
        EXPECT_EQ(filled->drawn.size(), drawn);
    }

    // A fill mesh made again (the digit cap changes) shows the stored value.
    ticker->setMaxDigits(6);
    ASSERT_NE(mesh(), nullptr);
    EXPECT_EQ(mesh()->drawn.size(), 4u * 6u);
}

} // namespace
