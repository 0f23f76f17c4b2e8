// Cameras: defaults and the initialize override, projection matrices, the
// visible world area and the mapping from screen positions into the world.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/RootActor.h"
#include "engine/SpawnInfo.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/camera/PerspectiveCamera.h"
#include "support/RecordingScriptCaller.h"

namespace {

using engine::ActorBase;
using engine::Camera;
using engine::OrthographicCamera;
using engine::PerspectiveCamera;
using M4 = Matrix4<float>;
using V2 = Vector2<float>;
using V3 = Vector3<float>;

// Element-wise comparison by value, so -0 equals 0.
void expectSameValues(const M4& actual, const M4& expected) {
    // Each of the 16 floats is compared on its own, so a failure names the element index; under
    // float equality a NaN element never matches.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

TEST(CameraDefaults, ConstructorsGiveZeroVectorsZoomOneAndFov45) {
    OrthographicCamera ortho;
    PerspectiveCamera persp;
    // The braced list holds Camera base pointers so both concrete kinds are checked against the
    // same five vector fields in one loop body.
    for (const Camera* c :
         {static_cast<const Camera*>(&ortho), static_cast<const Camera*>(&persp)}) {
        EXPECT_EQ(c->viewport_offset, V2(0, 0));
        EXPECT_EQ(c->viewport_size, V2(0, 0));
        EXPECT_EQ(c->screen_size, V2(0, 0));
        EXPECT_EQ(c->world_size, V2(0, 0));
        EXPECT_EQ(c->clipping_planes, V2(0, 0));
    }
    EXPECT_EQ(ortho.zoom_factor, 1.0f);
    EXPECT_EQ(persp.fov, 45.0f);
}

// Sets every camera field a script can reach to `v`.
void setAll(Camera* c, float v) {
    c->viewport_offset = c->viewport_size = c->screen_size = V2(v, v);
    c->world_size = c->clipping_planes = V2(v, v);
    // kindCast gives null for the wrong kind, so only the field that belongs to the camera's
    // actual class is written.
    if (auto* o = engine::kindCast<OrthographicCamera>(c)) o->zoom_factor = v;
    if (auto* p = engine::kindCast<PerspectiveCamera>(c)) p->fov = v;
}

// The script's "initialize" runs before the camera's own defaults, so values
// it sets are lost; "created" runs after them and keeps its values.
TEST(CameraDefaults, ScriptInitializeValuesAreLostCreatedValuesStay) {
    test::RecordingScriptCaller scripts;
    engine::RootActor root;
    // Both cameras are spawned under the root and owned by it; deleteOwnedTree at the end frees
    // them, so the test never deletes them itself.
    Camera* cameras[] = {new OrthographicCamera, new PerspectiveCamera};
    for (Camera* cam : cameras) {
        // With a script table assigned, spawn calls its members through the recording caller,
        // whose onCall hook runs the lambda below with the member name.
        cam->lua = scripts.makeTable("cam");
        setAll(cam, 9.0f); // set before spawning: lost as well
        // The -1 sentinels also prove that "created" ran at all: had it not been called, both
        // expectations below would fail on -1.
        V2 worldSeenInCreated(-1, -1);
        float zoomOrFovSeenInCreated = -1;
        // onCall is replaced before each spawn, and the lambda captures cam, so each hook acts on
        // the camera being spawned in that iteration.
        scripts.onCall = [&](const std::string& member) {
            if (member == "initialize") {
                setAll(cam, 7.0f);
            } else if (member == "created") {
                worldSeenInCreated = cam->world_size;
                if (auto* o = engine::kindCast<OrthographicCamera>(cam))
                    zoomOrFovSeenInCreated = o->zoom_factor;
                if (auto* p = engine::kindCast<PerspectiveCamera>(cam))
                    zoomOrFovSeenInCreated = p->fov;
                setAll(cam, 3.0f);
            }
        };
        root.spawn(cam);
        const bool ortho = engine::isKindOf<OrthographicCamera>(cam);
        // (0, 0) here and zoom 1 or fov 45 below are the constructor defaults, so both the 9s set
        // before spawning and the 7s set in initialize were overwritten before created ran.
        EXPECT_EQ(worldSeenInCreated, V2(0, 0)) << ortho;
        EXPECT_EQ(zoomOrFovSeenInCreated, ortho ? 1.0f : 45.0f);
        // Only two fields are spot-checked; created set every field to 3, and nothing after
        // created resets them.
        EXPECT_EQ(cam->viewport_offset, V2(3, 3));
        EXPECT_EQ(cam->clipping_planes, V2(3, 3));
    }
    ActorBase::deleteOwnedTree(&root);
}

// screenToWorld is the only member this class supplies, so getProjectionMx on it is the base
// class's own.
class AnyCamera : public Camera {
public:
    V3 screenToWorld(const V2&) const override { return V3(); }
};

TEST(CameraProjection, BaseCameraProjectsWithTheIdentity) {
    AnyCamera c;
    c.world_size = V2(3, 4);
    // world_size is set to non-zero values to show that the base projection does not use it.
    EXPECT_EQ(c.getProjectionMx(), M4::createIdentity());
}

TEST(CameraProjection, OrthographicOfUnitWorldAndPlanesIsTheIdentity) {
    OrthographicCamera c;
    c.world_size = V2(2, 2);
    c.clipping_planes = V2(-1, 1);
    // With width and height 2 the scale terms are 2/2 = 1; with planes (-1, 1) the z term is 2/2 =
    // 1 and the offset (1 + -1)/(-1 - 1) = -0, hence the by-value comparison.
    expectSameValues(c.getProjectionMx(), M4::createIdentity());
}

TEST(CameraProjection, OrthographicKeepsTheSignOfZAndIgnoresZoom) {
    OrthographicCamera c;
    c.world_size = V2(320, 480);
    c.clipping_planes = V2(-10, 100);
    // Only the two scale terms and the two z terms differ from the identity; with n = -10 and f =
    // 100 these are 2/320, 2/480, 2/110 and 90/-110.
    M4 expected = M4::createIdentity();
    expected.m[0] = 2.0f / 320.0f;
    expected.m[5] = 2.0f / 480.0f;
    expected.m[10] = 2.0f / 110.0f;   // +2 / (f - n)
    expected.m[11] = 90.0f / -110.0f; // (f + n) / (n - f)
    expectSameValues(c.getProjectionMx(), expected);
    // Doubling the zoom leaves every element unchanged: the projection depends only on world_size
    // and clipping_planes, and the round-trip test below applies zoom in the view matrix instead.
    c.zoom_factor = 2.0f;
    expectSameValues(c.getProjectionMx(), expected);
}

TEST(CameraProjection, PerspectiveOfQuarterTurnSquareWorld) {
    PerspectiveCamera c;
    // Half of this angle has a tangent of about 1, and the square world gives aspect 1, so both
    // scale terms come out as 1.
    c.fov = 1.5707964f;
    c.world_size = V2(50, 50);
    c.clipping_planes = V2(1, 100);
    const M4 m = c.getProjectionMx();
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[5], 1.0f);
    EXPECT_EQ(m.getRow(0), Vector4<float>(m.m[0], 0, 0, 0));
    EXPECT_EQ(m.getRow(1), Vector4<float>(0, m.m[5], 0, 0));
    // With n = 1 and f = 100: -(f + n)/(f - n) = -101/99 and -2fn/(f - n) = -200/99.
    EXPECT_FLOAT_EQ(m.m[10], -101.0f / 99.0f);
    EXPECT_FLOAT_EQ(m.m[11], -200.0f / 99.0f);
    EXPECT_EQ(m.m[8], 0.0f);
    EXPECT_EQ(m.m[9], 0.0f);
    // The bottom row copies -z into w for the perspective divide.
    EXPECT_EQ(m.getRow(3), Vector4<float>(0, 0, -1, 0));
}

// The field of view goes into the tangent as it is: 45 means 45 radians.
TEST(CameraProjection, PerspectiveFovIsUsedAsRadiansUnconverted) {
    PerspectiveCamera c;
    c.world_size = V2(4, 3);
    c.clipping_planes = V2(1, 10);
    // The tangent is taken in double and then narrowed, and m[0] and m[5] are compared exactly, so
    // this pins the order of float operations as well as the formula.
    const float t = static_cast<float>(1.0f * std::tan(45.0f * 0.5));
    // Aspect is width over height from world_size: 4/3.
    const float a = 4.0f / 3.0f;
    const M4 m = c.getProjectionMx();
    EXPECT_EQ(m.m[5], 2.0f / (t + t));
    EXPECT_EQ(m.m[0], 2.0f / (a * t + a * t));
    // -(f + n)/(f - n) with n = 1 and f = 10 is -11/9.
    EXPECT_FLOAT_EQ(m.m[10], -11.0f / 9.0f);
}

TEST(CameraProjection, DegenerateSizesGiveNonFiniteValuesNotFailures) {
    // With world_size (0, 0), the orthographic m[0] is 2/0, which is infinite, and the perspective
    // aspect is 0/0, which is NaN and carries into m[0]; the test checks only that the values are
    // not finite, not that anything throws.
    OrthographicCamera ortho; // world size (0, 0)
    PerspectiveCamera persp;
    const M4 o = ortho.getProjectionMx();
    const M4 p = persp.getProjectionMx();
    EXPECT_FALSE(std::isfinite(o.m[0]));
    EXPECT_FALSE(std::isfinite(p.m[0]));
}

TEST(OrthographicScreenToWorld, MapsTheScreenOntoTheVisibleWorldArea) {
    struct Case {
        const char* name;
        V3 location;
        float zoom;
        V2 point;
        V3 expected;
    };
    // Screen points run from -0.5 to 0.5 and map to location plus point × size / zoom: "moved"
    // lower left is 100 + (-0.5)(320) = -60, and zoom 2 halves the span, giving -80 and -120. z is
    // -1 in every case, camera z 50 included.
    const Case cases[] = {
        {"lower left", {0, 0, 0}, 1, {-0.5f, -0.5f}, {-160, -240, -1}},
        {"upper right", {0, 0, 0}, 1, {0.5f, 0.5f}, {160, 240, -1}},
        {"centre", {0, 0, 0}, 1, {0, 0}, {0, 0, -1}},
        {"zoom 2 lower left", {0, 0, 0}, 2, {-0.5f, -0.5f}, {-80, -120, -1}},
        {"zoom 2 upper right", {0, 0, 0}, 2, {0.5f, 0.5f}, {80, 120, -1}},
        {"moved", {100, 0, 0}, 1, {-0.5f, -0.5f}, {-60, -240, -1}},
        {"moved upper right", {100, 0, 0}, 1, {0.5f, 0.5f}, {260, 240, -1}},
        {"camera z ignored", {0, 0, 50}, 1, {0.25f, 0}, {80, 0, -1}},
    };
    for (const Case& c : cases) {
        OrthographicCamera cam;
        cam.world_size = V2(320, 480);
        cam.clipping_planes = V2(-1, 100);
        cam.location = c.location;
        cam.zoom_factor = c.zoom;
        EXPECT_EQ(cam.screenToWorld(c.point), c.expected) << c.name;
    }
}

TEST(OrthographicScreenToWorld, UsesTheCamerasWorldLocationThroughItsOwners) {
    engine::RootActor root;
    auto* holder = new ActorBase;
    auto* cam = new OrthographicCamera;
    // Spawn offsets add up: the holder at (50, 20) plus the camera at (50, 0) under it gives world
    // (100, 20), which the mapping and the bounds use in place of the local location.
    root.spawn(holder, engine::SpawnInfo(V3(50, 20, 0)));
    holder->spawn(cam, engine::SpawnInfo(V3(50, 0, 0)));
    cam->world_size = V2(320, 480);
    EXPECT_EQ(cam->screenToWorld(V2(0, 0)), V3(100, 20, 0));
    const engine::AABB bounds = cam->visibleWorldBounds();
    EXPECT_EQ(bounds.center(), V2(100, 20));
    ActorBase::deleteOwnedTree(&root);
}

TEST(OrthographicScreenToWorld, VisibleBoundsGrowAsZoomShrinks) {
    OrthographicCamera cam;
    cam.world_size = V2(320, 480);
    cam.location = V3(10, -10, 0);
    cam.zoom_factor = 0.5f;
    const engine::AABB bounds = cam.visibleWorldBounds();
    // Zoom 0.5 doubles the span: 320/0.5 = 640 and 480/0.5 = 960. Centred on (10, -10), the
    // corners are (10 - 320, -10 - 480) = (-310, -490) and (330, 470).
    EXPECT_EQ(bounds.size(), V2(640, 960));
    EXPECT_EQ(bounds.bl(), V2(-310, -490));
    EXPECT_EQ(bounds.tr(), V2(330, 470));
}

TEST(OrthographicScreenToWorld, ZeroZoomGivesNonFiniteResultsNotFailures) {
    OrthographicCamera cam;
    cam.world_size = V2(320, 480);
    cam.zoom_factor = 0.0f;
    // A zero zoom divides the world size by zero, so the width and the mapped x (0.25 × 320 / 0)
    // are infinite; only non-finiteness is asserted.
    EXPECT_FALSE(std::isfinite(cam.visibleWorldBounds().width()));
    const V3 p = cam.screenToWorld(V2(0.25f, 0.25f));
    EXPECT_FALSE(std::isfinite(p.x));
}

// A world point drawn through the camera (view = zoom x world-to-camera,
// then the projection) lands at the screen position that maps back to it.
TEST(OrthographicScreenToWorld, RoundTripsWithTheProjection) {
    const V3 points[] = {{0, 0, 0}, {100, 50, 0}, {-37.5f, 12.25f, 0}, {150, -200, 0}};
    for (float zoom : {1.0f, 2.0f, 0.5f}) {
        OrthographicCamera cam;
        cam.world_size = V2(320, 480);
        cam.clipping_planes = V2(-1, 1);
        cam.location = V3(30, -20, 0);
        cam.zoom_factor = zoom;
        // getProjectionMx ignores zoom, so the view scales by zoom after the world-to-camera
        // transform; without that scale the round trip fails for zooms 2 and 0.5.
        const M4 view = M4::createScale(zoom, zoom, 1) * cam.getWorldToLocalMx();
        for (const V3& p : points) {
            const V3 clip = cam.getProjectionMx() * (view * p);
            // Clip space spans -1 to 1 while screen points span -0.5 to 0.5, so halving clip x and
            // y gives the screen position.
            const V3 back = cam.screenToWorld(V2(clip.x * 0.5f, clip.y * 0.5f));
            EXPECT_NEAR(back.x, p.x, 1e-3f) << zoom;
            EXPECT_NEAR(back.y, p.y, 1e-3f) << zoom;
        }
    }
}

TEST(PerspectiveScreenToWorld, EveryPointMapsToTheOrigin) {
    PerspectiveCamera cam;
    cam.world_size = V2(4, 3);
    cam.clipping_planes = V2(1, 100);
    cam.location = V3(5, 5, 5);
    for (const V2& p : {V2(0, 0), V2(-0.5f, 0.5f), V2(0.3f, -0.1f)})
        EXPECT_EQ(cam.screenToWorld(p), V3(0, 0, 0));
}

} // namespace
