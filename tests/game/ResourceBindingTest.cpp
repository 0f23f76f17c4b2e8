// URIs, meshes and textures as scripts see them, on a real GL context: the
// members and their numbers, who owns what a script holds (script-owned
// texture instances die with their value, cache-owned meshes never do), and
// that a value whose object the engine deleted raises a Lua error instead of
// touching freed memory.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

#include <luabind/luabind.hpp>

#include "engine/ActorAssets.h"
#include "engine/ActorBase.h"
#include "engine/DeferredDeletion.h"
#include "engine/Game.h"
#include "engine/SpawnInfo.h"
#include "engine/WeakRef.h"
#include "engine/camera/OrthographicCamera.h"
#include "engine/widgets/SpriteActor.h"
#include "game/support/ScriptBundle.h"
#include "resources/CachedActorAssets.h"
#include "resources/DynamicMesh.h"
#include "resources/Meshes.h"
#include "resources/Renderer.h"
#include "resources/TextureInstance.h"
#include "resources/Textures.h"
#include "script/ScriptPtr.h"
#include "support/GLTestContext.h"
#include "support/ImageWriter.h"

namespace {

using engine::Meshes;
using engine::Textures;
using engine::URI;

// Two frames side by side; "walk" loops over both.
const char* const kSheet = R"({
  "frames": [
    {"name": "a", "offset": {"x": 0.0}, "size": {"x": 0.5, "y": 1}},
    {"name": "b", "offset": {"x": 0.5}, "size": {"x": 0.5, "y": 1}}
  ],
  "animations": [
    {"name": "walk", "key_frames": [{"frame": "a", "duration": 0.1}, {"frame": "b", "duration": 0.2}]},
    {"name": "stand", "key_frames": [{"frame": "a", "duration": 1}]}
  ]
})";

// A bundle with a textures scheme holding "walker" (a 2 x 1 picture with a
// sprite sheet) and "plain" (no sheet), a GL context, the caches as actor
// asset source, and the helper err(f): "ok" when f runs, else its error.
class ResourceBindingTest : public test::ScriptBundle {
protected:
    // Order matters here: the base fixture runs first, the GL context is checked before any
    // texture work, and both PNGs and the sheet are written before start(true). The sheet sits
    // beside walker.png only, so "walker" loads with animations and "plain" without. The previous
    // actor asset source is kept for TearDown, and err() is defined last so every test can use it.
    void SetUp() override {
        test::ScriptBundle::SetUp();
        ASSERT_TRUE(m_gl.ok()) << m_gl.error();
        // Width 2, height 1 and 4 channels give 2 * 1 * 4 = 8 bytes, all 255: two opaque white
        // pixels.
        const std::vector<uint8_t> png =
            test::encodePNG(2, 1, 4, {255, 255, 255, 255, 255, 255, 255, 255});
        ASSERT_FALSE(png.empty());
        file("textures/walker.animation", kSheet);
        ASSERT_TRUE(test::writeFile(root() + "/textures/walker.png", png));
        ASSERT_TRUE(test::writeFile(root() + "/textures/plain.png", png));
        start(true);
        // Actors that take a texture or mesh by name now resolve it through the same caches the
        // scripts use.
        m_previousAssets = engine::setActorAssets(&engine::CachedActorAssets::get());
        run("function err(f) local ok, e = pcall(f) return ok and 'ok' or tostring(e) end");
    }
    // The script state is shut down first so script values stop holding instances and meshes
    // before the caches are emptied. The asset source is then restored, all meshes are destroyed
    // and textures no longer held are dropped.
    void TearDown() override {
        lua::shutdown();
        engine::setActorAssets(m_previousAssets);
        Meshes::get().destroyAll();
        Textures::get().destroyDead();
        test::ScriptBundle::TearDown();
    }

    // One row of expectCases: a Lua expression and the text tostring gives for it.
    struct Case {
        const char* expression;
        const char* expected;
    };
    // Evaluates each expression (after `setup`, run once) and compares its
    // value as text.
    void expectCases(const char* setup, const std::vector<Case>& cases) {
        run(setup);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.expression);
            // The value is passed through tostring, so nil reads as "nil" here, while global()
            // reports an unset global as "<nil>".
            run(std::string("result = tostring(") + c.expression + ")");
            EXPECT_EQ(global("result"), c.expected);
        }
    }
    // The error text of running `chunk` in err(), "ok" when it runs.
    static std::string errorOf(const std::string& chunk) {
        // err() wraps the chunk in pcall, so a Lua error becomes the returned text instead of
        // failing run().
        run("result = err(function() " + chunk + " end)");
        return global("result");
    }
    // A full collection by the host, which then deletes what it let go of.
    static void collect() {
        // Collecting only finalizes script values. The flush then deletes the objects they
        // released, and only after it do the weak references in the tests see them gone.
        lua_gc(lua::state, LUA_GCCOLLECT, 0);
        engine::DeferredDeletion::flush();
    }

    template <class T>
    static T* globalObject(const char* name) {
        // Reads a script global back as the C++ object it wraps, so tests can check engine state
        // directly.
        return luabind::object_cast<T*>(luabind::globals(lua::state)[name]);
    }

    // A real context; SetUp stops the test if it could not be made.
    test::GLTestContext m_gl;
    // Restored in TearDown so later tests see the asset source they started with.
    engine::ActorAssets* m_previousAssets = nullptr;
};

TEST_F(ResourceBindingTest, URIParsesAndReportsItsParts) {
    expectCases(R"lua(
u = URI("lua://scripts/main.luc")
nested = URI("a://b://c")
bare = URI("no-scheme")
empty = URI()
pair = URI("img", "hero.big.png")
written = URI() written.scheme = "font" written.path = "sans"
)lua",
                {
                    {"u.scheme", "lua"},
                    {"u.path", "scripts/main.luc"},
                    {"u:getURI()", "lua://scripts/main.luc"},
                    {"u:getExtension()", "luc"},
                    {"u:isValid()", "true"},
                    {"nested.scheme .. '|' .. nested.path", "a|b://c"},
                    {"bare:isValid()", "false"},
                    {"bare:getURI()", "://"},
                    {"empty:isValid()", "false"},
                    {"pair:getURI()", "img://hero.big.png"},
                    {"pair:getExtension()", "png"},
                    {"URI('x://dir.d/file'):getExtension()", "d/file"},
                    {"URI('x://a.'):getExtension()", ""},
                    {"URI('://path'):isValid()", "false"},
                    {"written:getURI()", "font://sans"},
                    {"written:isValid()", "true"},
                });
}

TEST_F(ResourceBindingTest, MembersTakingAURIRefuseAString) {
    // Each call passes a string, nil or an actor where a URI, vertex type, mesh or numeric format
    // is expected; luabind must refuse it as an overload mismatch rather than convert it.
    const char* const calls[] = {
        "Textures.get():precache('builtin://white', Texture.Options())",
        "Textures.get():destroyTexture('builtin://white')",
        "Textures.get():getTexture(URI('builtin://white'), Texture.Options())",
        "Textures.get():getTexture('builtin://white')",
        "Meshes.get():getDynamicMesh(nil, 0, 4)",
        "Meshes.get():destroyMesh(ActorBase())",
        "Texture.Options('rgb')",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        EXPECT_NE(errorOf(call).find("No matching overload found, candidates:"), std::string::npos);
    }
    // The same precache and destroyTexture calls succeed once the name is wrapped in URI, and the
    // cache reflects each one.
    run("Textures.get():precache(URI('builtin://white'), Texture.Options())");
    EXPECT_TRUE(Textures::get().isCached(URI("builtin://white")));
    run("Textures.get():destroyTexture(URI('builtin://white'))");
    EXPECT_FALSE(Textures::get().isCached(URI("builtin://white")));
}

// The constants run 0 to 5, 0 to 1 and 0 to 1. Options() defaults to Format_Auto (5) without
// mipmaps, and 2.9 truncates to Format_GrayAlpha (2). NaN is refused both by the constructor and
// by assignment to the field.
TEST_F(ResourceBindingTest, TextureConstantsAndOptionsDefaults) {
    expectCases(
        "", {
                {"Texture.Format_RGBA .. Texture.Format_RGB .. Texture.Format_GrayAlpha .. "
                 "Texture.Format_Gray .. Texture.Format_Alpha .. Texture.Format_Auto",
                 "012345"},
                {"Texture.Wrap_ClampToEdge .. Texture.Wrap_Repeat", "01"},
                {"Texture.Filter_Nearest .. Texture.Filter_Linear", "01"},
                {"Texture.Options().format", "5"},
                {"Texture.Options().mipmaps", "false"},
                {"Texture.Options(Texture.Format_RGB).format", "1"},
                {"Texture.Options(Texture.Format_RGB).mipmaps", "false"},
                {"Texture.Options(Texture.Format_Gray, true).mipmaps", "true"},
                {"Texture.Options(2.9).format", "2"},
                {"err(function() return Texture.Options(0/0) end):find('nan') ~= nil", "true"},
                {"err(function() Texture.Options().format = 0/0 end):find('nan') ~= nil", "true"},
            });
}

// Although Options() asked for Auto, the loaded white texture reports format 0 (RGBA) and a 2 x 2
// size with equal memory size. The options it returns are read-only, so assigning fails and the
// value stays 0. A new instance starts with wrap 0 and filter 1, its uri cannot be written, and a
// plain texture is not an AnimatedTextureInstance.
TEST_F(ResourceBindingTest, BuiltinWhiteAndNamesThatNameNothing) {
    expectCases(R"lua(
white = Textures.get():getTexture("builtin://white", Texture.Options())
tex = white:getTexture()
)lua",
                {
                    {"white.uri", "builtin://white"},
                    {"tex:getURI()", "builtin://white"},
                    {"tex:getSize().x .. 'x' .. tex:getSize().y", "2x2"},
                    {"tex:getMemorySize().x .. 'x' .. tex:getMemorySize().y", "2x2"},
                    {"tex:getOptions().format", "0"},
                    {"tex:getOptions().mipmaps", "false"},
                    {"err(function() tex:getOptions().format = 1 end) ~= 'ok'", "true"},
                    {"tex:getOptions().format", "0"},
                    {"white.wrap .. white.filter", "01"},
                    {"err(function() white.uri = 'x://y' end) ~= 'ok'", "true"},
                    {"TextureInstance.exact_cast(white) == white", "true"},
                    {"AnimatedTextureInstance.fast_cast(white)", "nil"},
                });
    // Cleared so that only messages logged by the next lookup are checked.
    lines.clear();
    run("missing = Textures.get():getTexture('no-scheme', Texture.Options())");
    EXPECT_EQ(global("missing"), "<nil>");
    // lines.front() is evaluated only when the expectation fails, and then lines is not empty.
    EXPECT_TRUE(lines.empty()) << lines.front();
    // A known scheme with no such file also yields nil, but unlike a name without a scheme it logs
    // the failure.
    run("unknown = Textures.get():getTexture('textures://nothing', Texture.Options())");
    EXPECT_EQ(global("unknown"), "<nil>");
    EXPECT_TRUE(logged("failed to load texture: textures://nothing"));
}

TEST_F(ResourceBindingTest, WrapAndFilterAreNumbersAndRefuseNaN) {
    // Wrap and filter are set from the script and then checked on the C++ instance, so the fields
    // write through rather than into a copy.
    run(R"lua(
inst = Textures.get():getTexture("builtin://white", Texture.Options())
inst.wrap = Texture.Wrap_Repeat
inst.filter = Texture.Filter_Nearest
)lua");
    auto* instance = globalObject<engine::TextureInstance>("inst");
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->wrap(), engine::Texture::Wrap_Repeat);
    EXPECT_EQ(instance->filter(), engine::Texture::Filter_Nearest);
    EXPECT_NE(errorOf("inst.wrap = 0/0").find("nan"), std::string::npos);
    EXPECT_NE(errorOf("inst.filter = 0/0").find("nan"), std::string::npos);
    // 1e30 is beyond int range and saturates to 2147483647 instead of raising, unlike NaN.
    run("inst.wrap = 1e30");
    EXPECT_EQ(int(instance->wrap()), 2147483647); // kept; binds as clamp to edge
    // bind() applies the out-of-range wrap; the parameter read back from the bound GL texture
    // shows the fallback.
    run("inst:bind()");
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
}

TEST_F(ResourceBindingTest, SpriteSheetTexturesComeAsAnimatedInstances) {
    // A texture with a sheet comes back as AnimatedTextureInstance, so exact_cast to the base type
    // gives nil while fast_cast up succeeds. The state starts on the first animation, "walk", at
    // key frame 0 and running. A key frame of -3 is stored as 0, NaN is refused, and a default
    // State has an empty animation and timer 0.
    expectCases(R"lua(
walker = Textures.get():getTexture("textures://walker", Texture.Options())
plain = Textures.get():getTexture("textures://plain", Texture.Options())
state = walker:getState()
jumped = AnimatedTextureInstance.State()
jumped.animation = "stand"
jumped.key_frame = -3
)lua",
                {
                    {"AnimatedTextureInstance.fast_cast(walker) == walker", "true"},
                    {"AnimatedTextureInstance.exact_cast(walker) == walker", "true"},
                    {"TextureInstance.fast_cast(walker) == walker", "true"},
                    {"TextureInstance.exact_cast(walker)", "nil"},
                    {"AnimatedTextureInstance.fast_cast(plain)", "nil"},
                    {"AnimatedTextureInstance.exact_cast(plain)", "nil"},
                    {"walker.uri", "textures://walker"},
                    {"state.animation .. state.key_frame .. tostring(state.paused)", "walk0false"},
                    {"jumped.key_frame", "0"},
                    {"err(function() jumped.key_frame = 0/0 end):find('nan') ~= nil", "true"},
                    {"AnimatedTextureInstance.State().animation == ''", "true"},
                    {"AnimatedTextureInstance.State().timer", "0"},
                });
    // reset with a state switches to its animation, and pause is reflected in the next getState.
    run("walker:reset(jumped) walker:pause() after = walker:getState()");
    expectCases("", {{"after.animation", "stand"}, {"after.paused", "true"}});
    // reset with no argument goes back to the first animation, "walk", and after resume the state
    // is no longer paused.
    run("walker:resume() walker:reset() again = walker:getState()");
    expectCases("", {{"again.animation", "walk"}, {"again.paused", "false"}});
    // getState hands out a copy: changing it leaves the instance as it is.
    run("again.animation = 'stand'");
    expectCases("", {{"walker:getState().animation", "walk"}});
}

// The instance is watched through a WeakRef so its deletion is seen from C++ without touching it.
TEST_F(ResourceBindingTest, CollectedScriptInstanceIsDeletedAndReleasesItsTexture) {
    run("inst = Textures.get():getTexture('builtin://white', Texture.Options())");
    engine::WeakRef<engine::TextureInstance> instance(
        globalObject<engine::TextureInstance>("inst"));
    ASSERT_TRUE(instance);
    // A second script value of the same instance (a cast) does not own it.
    run("view = TextureInstance.fast_cast(inst) inst = nil");
    collect();
    EXPECT_FALSE(instance) << "collected script-owned instance not deleted";
    // The view outlives its object and reports the deletion as a Lua error.
    EXPECT_NE(errorOf("return view.uri").find("attempt to use a deleted TextureInstance"),
              std::string::npos);
    // With its only instance deleted the texture is dead, and destroyDead removes it from the
    // cache.
    Textures::get().destroyDead();
    EXPECT_FALSE(Textures::get().isCached(URI("builtin://white")));
}

TEST_F(ResourceBindingTest, TextureAndItsViewsKeepTheTextureAlive) {
    // Only the size and options values read from the texture are kept once the instance is
    // dropped.
    run(R"lua(
inst = Textures.get():getTexture("builtin://white", Texture.Options())
size = inst:getTexture():getSize()
options = inst:getTexture():getOptions()
inst = nil
)lua");
    collect();
    Textures::get().destroyDead();
    // The size and options values alone keep the texture cached after its instance is collected.
    EXPECT_TRUE(Textures::get().isCached(URI("builtin://white"))) << "views did not keep it";
    run("tex = Textures.get():getTexture('builtin://white', Texture.Options()):getTexture()");
    // The texture is removed from the cache while tex, size and options still refer to it.
    run("Textures.get():destroyTexture(URI('builtin://white'))");
    collect();
    // All three values still read correctly after removal from the cache; size.x * size.y is 2 * 2
    // = 4.
    expectCases("", {{"size.x * size.y", "4"},
                     {"options.format", "0"},
                     {"tex:getSize().x", "2"},
                     {"tex:getURI()", "builtin://white"}});
    // Once the views are dropped and collected, the URI is still not cached.
    run("size, options = nil, nil");
    collect();
    Textures::get().destroyDead();
    EXPECT_FALSE(Textures::get().isCached(URI("builtin://white")));
}

TEST_F(ResourceBindingTest, ActorsInstanceStaysTheActorsAndRaisesOnceReplaced) {
    // Assigning a string loads an instance the actor owns; reading it back gives the script a view
    // of it.
    run(R"lua(
actor = ActorBase()
actor.texture = "builtin://white"
seen = actor.texture
)lua");
    auto* actor = globalObject<engine::ActorBase>("actor");
    ASSERT_NE(actor, nullptr);
    engine::ActorTexture* own = actor->getTexture();
    ASSERT_NE(own, nullptr);
    // Collecting the view must leave the actor's own instance in place.
    run("seen = nil");
    collect();
    EXPECT_EQ(actor->getTexture(), own) << "the collector took the actor's instance";
    // The plain white texture gives a non-animated instance, so the cast is nil.
    run("seen = actor.texture other = AnimatedTextureInstance.fast_cast(seen)");
    EXPECT_EQ(global("other"), "<nil>");
    // setTexture replaces the actor's instance and deletes the old one, so the view taken earlier
    // now refers to a deleted object.
    run("actor:setTexture('builtin://white', Texture.Options(Texture.Format_RGBA))");
    EXPECT_NE(actor->getTexture(), own);
    // Both a field write and a method call on the stale view raise, while a fresh read of
    // actor.texture works.
    EXPECT_NE(errorOf("seen.wrap = 1").find("attempt to use a deleted TextureInstance"),
              std::string::npos);
    EXPECT_NE(errorOf("seen:bind()").find("attempt to use a deleted TextureInstance"),
              std::string::npos);
    EXPECT_EQ(errorOf("return actor.texture.uri"), "ok");
}

TEST_F(ResourceBindingTest, DynamicMeshBelongsToTheCacheUntilGivenBack) {
    // The cache holds every dynamic mesh it creates, and dropping the script value does not give
    // it back.
    run(R"lua(
layout = DynamicMeshVertex.VertexType(false, true, false)
mesh = Meshes.get():getDynamicMesh(layout, DynamicMesh.TriangleList, 3)
)lua");
    ASSERT_EQ(Meshes::get().getDynamicMeshCount(), 1u);
    // TriangleList reads as 5, and line_width starts at 1. A dynamic mesh casts to DynamicMesh and
    // not to StaticMesh.
    expectCases("", {{"mesh:getPrimitiveType()", "5"},
                     {"mesh:getMaxVertices()", "3"},
                     {"mesh.line_width", "1"},
                     {"DynamicMesh.fast_cast(mesh) == mesh", "true"},
                     {"StaticMesh.fast_cast(mesh)", "nil"}});
    run("mesh = nil");
    collect();
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), 1u) << "the collector gave the mesh back";

    // The vertex type read here belongs to the mesh, which is given back on the next line.
    run("mesh = Meshes.get():getDynamicMesh(layout, DynamicMesh.LineStrip, 2)"
        " kept = mesh:getVertexType()");
    run("Meshes.get():destroyMesh(mesh)");
    // The count returns to 1 because the first mesh is still held by the cache.
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), 1u);
    const char* const uses[] = {"mesh:flush()",
                                "mesh:add(DynamicMeshVertex())",
                                "mesh:render()",
                                "mesh.line_width = 2",
                                "Meshes.get():destroyMesh(mesh)",
                                "return DynamicMesh.fast_cast(mesh)"};
    // Every member, a second destroyMesh and even a cast must raise on the given-back mesh instead
    // of using freed memory.
    for (const char* use : uses) {
        SCOPED_TRACE(use);
        EXPECT_NE(errorOf(use).find("attempt to use a deleted DynamicMesh"), std::string::npos);
    }
    // The layout read earlier is a view of the mesh's own: it goes with it.
    EXPECT_NE(errorOf("return Meshes.get():getDynamicMesh(kept, DynamicMesh.LineLoop, 2)")
                  .find("attempt to use the vertex type of a deleted DynamicMesh"),
              std::string::npos);
    // destroyMesh(nil) is accepted, and destroyAll then empties the cache so that any mesh still
    // held by a script raises.
    run("again = Meshes.get():getDynamicMesh(layout, DynamicMesh.LineLoop, 2)");
    run("Meshes.get():destroyMesh(nil) Meshes.get():destroyAll()");
    EXPECT_EQ(Meshes::get().getDynamicMeshCount(), 0u);
    EXPECT_NE(errorOf("again:clear()").find("attempt to use a deleted DynamicMesh"),
              std::string::npos);
}

TEST_F(ResourceBindingTest, ActorSharesAScriptsDynamicMeshAndGivesItBack) {
    // The actor takes a share of the script's mesh before the script gives it back to the cache.
    run(R"lua(
actor = ActorBase()
mesh = Meshes.get():getDynamicMesh(DynamicMeshVertex.VertexType(false, false, false), 4, 8)
actor:setMesh(mesh)
Meshes.get():destroyMesh(mesh)
)lua");
    // Giving the mesh back while the actor still shares it leaves it usable.
    EXPECT_EQ(errorOf("mesh:flush()"), "ok") << "the actor's share did not keep the mesh";
    expectCases("", {{"actor.mesh == mesh", "true"}});
    // Once the actor drops its share, the given-back mesh is deleted and the script value raises.
    run("actor:setMesh(nil) collectgarbage()");
    EXPECT_NE(errorOf("mesh:flush()").find("attempt to use a deleted DynamicMesh"),
              std::string::npos);
    // A deleted mesh cannot be handed to an actor either. On failure, the actual error text is
    // printed.
    EXPECT_NE(errorOf("actor:setMesh(mesh)").find("attempt to use a deleted DynamicMesh"),
              std::string::npos)
        << errorOf("actor:setMesh(mesh)");
}

TEST_F(ResourceBindingTest, MeshCountsAndTypesAreChecked) {
    // A negative count and a NaN count or type raise, both when creating and in reset.
    run("layout = DynamicMeshVertex.VertexType(true, true, true)");
    const Case refused[] = {
        {"Meshes.get():getDynamicMesh(layout, 0, -1)", "cannot be negative"},
        {"Meshes.get():getDynamicMesh(layout, 0, 0/0)", "nan"},
        {"Meshes.get():getDynamicMesh(layout, 0/0, 4)", "nan"},
        {"Meshes.get():getDynamicMesh(layout, 0, 4):reset(layout, 0, -5)", "cannot be negative"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.expression);
        EXPECT_NE(errorOf(c.expression).find(c.expected), std::string::npos);
    }
    // Accepted extremes: 1e30 vertices is capped at kVertexLimit and type 99 is stored. reset then
    // takes type -1 and a count of 2.7, which truncates to 2.
    expectCases(R"lua(
big = Meshes.get():getDynamicMesh(layout, 99, 1e30)
big:reset(layout, -1, 2.7)
)lua",
                {{"Meshes.get():getDynamicMesh(layout, 0, 1e30):getMaxVertices()",
                  std::to_string(engine::DynamicMesh::kVertexLimit).c_str()},
                 {"big:getMaxVertices()", "2"},
                 {"big:getPrimitiveType()", "-1"},
                 {"DynamicMesh.LineStrip .. DynamicMesh.LineLoop .. DynamicMesh.LineList .. "
                  "DynamicMesh.TriangleStrip .. DynamicMesh.TriangleFan .. "
                  "DynamicMesh.TriangleList",
                  "012345"}});
    // Adding, flushing, binding and rendering a mesh with an unknown primitive type is run in
    // full.
    run("big:add(DynamicMeshVertex()) big:flush() big:bind() big:render()");
}

TEST_F(ResourceBindingTest, VertexPartsAreTheVertexsOwnValues) {
    // A default vertex is white and at the origin. Writing v.location.x changes v itself, not a
    // copy. A part read from a temporary vertex survives a collection as its own value. full joins
    // 3, 1 and 0.5 into "310.5".
    expectCases(R"lua(
v = DynamicMeshVertex()
v.location.x = 3
v.color = colorf(0.5, 0.25, 0, 1)
full = DynamicMeshVertex(v3f(1, 2, 3), v3f(0, 0, 1), colorf(1, 0, 0, 1), v2f(0.5, 1))
loc = DynamicMeshVertex(v3f(7, 8, 9), v3f(), colorf(1, 1, 1, 1), v2f()).location
collectgarbage()
)lua",
                {{"DynamicMeshVertex().color.r + DynamicMeshVertex().color.a", "2"},
                 {"DynamicMeshVertex().location.x", "0"},
                 {"v.location.x", "3"},
                 {"v.color.g", "0.25"},
                 {"full.location.z .. full.normal.z .. full.tex_coords.x", "310.5"},
                 {"loc.y", "8"}});
}

// Draws with identity matrices on a cleared framebuffer; the script draws.
class MeshDrawing : public ResourceBindingTest {
protected:
    // Identity matrices map the [-1, 1] range onto the whole framebuffer. Texturing, blending and
    // depth tests are off and the colour is opaque white, so only vertex colour decides the
    // pixels.
    void draw(const std::string& chunk) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        run(chunk);
        // glFinish makes the drawing complete before pixels are read back.
        glFinish();
    }
};

TEST_F(MeshDrawing, SpriteStaticMeshBindsAndRendersLikeADynamicMesh) {
    // A builtin sprite assigned to an actor is a StaticMesh, and the script reads the actor's mesh
    // to draw with.
    run(R"lua(
actor = ActorBase()
actor.mesh = "builtin://sprite"
sprite = actor.mesh
white = Textures.get():getTexture("builtin://white", Texture.Options())
)lua");
    // getURI returns the same URI each time, so the two reads compare equal.
    expectCases("", {{"StaticMesh.fast_cast(sprite) == sprite", "true"},
                     {"sprite:getURI():getURI()", "builtin://sprite"},
                     {"sprite:getURI() == sprite:getURI()", "true"},
                     {"DynamicMesh.fast_cast(sprite)", "nil"}});
    // The URI read is the mesh's own, read-only.
    EXPECT_NE(errorOf("sprite:getURI().path = 'x'").find("No matching overload found"),
              std::string::npos);
    expectCases("", {{"sprite:getURI().path", "sprite"}});
    // Bound and rendered, the sprite covers the centre pixel in white and leaves a corner pixel
    // black.
    draw("white:bind() sprite:bind() sprite:render()");
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 255, 255, 255, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(4, 4), 0, 0, 0, 255));

    // The same quad through a script-filled dynamic mesh, in red.
    draw(R"lua(
quad = Meshes.get():getDynamicMesh(DynamicMeshVertex.VertexType(false, true, false),
                                   DynamicMesh.TriangleFan, 4)
for _, p in ipairs({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) do
  quad:add(DynamicMeshVertex(v3f(p[1], p[2], 0), v3f(), colorf(1, 0, 0, 1), v2f()))
end
quad:flush()
quad:bind()
quad:render()
)lua");
    EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), 255, 0, 0, 255));
    EXPECT_TRUE(test::near(m_gl.readPixel(4, 4), 0, 0, 0, 255));
}

// The renderer's batched runs draw from client-side arrays and leave no
// index buffer bound; a script that renders a mesh in its own code after
// such a frame, without binding it just before, still draws that mesh.
TEST_F(MeshDrawing, ScriptRenderAfterABatchedFrameDrawsItsOwnMesh) {
    // The sprite and the red quad are prepared before the game exists. The quad is flushed here
    // and is not bound again before it is rendered.
    run(R"lua(
actor = ActorBase()
actor.mesh = "builtin://sprite"
sprite = actor.mesh
white = Textures.get():getTexture("builtin://white", Texture.Options())
quad = Meshes.get():getDynamicMesh(DynamicMeshVertex.VertexType(false, true, false),
                                   DynamicMesh.TriangleFan, 4)
for _, p in ipairs({{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}) do
  quad:add(DynamicMeshVertex(v3f(p[1], p[2], 0), v3f(), colorf(1, 0, 0, 1), v2f()))
end
quad:flush()
)lua");
    // A scene with an orthographic camera 64 units wide and high and three 8 x 8 white sprites at
    // y = 20, so the renderer has sprites to batch.
    engine::Game game;
    game.created();
    auto* camera = new engine::OrthographicCamera();
    game.getScene()->spawn(camera);
    camera->viewport_size = Vector2<float>(64, 64);
    camera->world_size = Vector2<float>(64, 64);
    camera->clipping_planes = Vector2<float>(-10, 10);
    game.scene_camera = camera;
    for (float x : {-24.0f, 0.0f, 24.0f}) {
        engine::SpawnInfo info(Vector3<float>(x, 20, 0));
        info.texture = "builtin://white";
        auto* made = new engine::SpriteActor();
        game.getScene()->spawn(made, info);
        made->size = Vector2<float>(8, 8);
    }
    struct Case {
        const char* chunk;
        int r, g, b;
    };
    // Each case renders the game with a new renderer and then runs a chunk that does not bind the
    // mesh it renders.
    for (const Case& c :
         {Case{"white:bind() sprite:render()", 255, 255, 255}, Case{"quad:render()", 255, 0, 0}}) {
        SCOPED_TRACE(c.chunk);
        engine::Renderer renderer;
        renderer.render(&game);
        // A batched draw must have happened, otherwise the case would not follow a batched frame.
        ASSERT_GT(renderer.drawCounts().batchDraws, 0);
        // draw clears the framebuffer, so the pixels checked come only from the script's own mesh.
        draw(c.chunk);
        EXPECT_TRUE(test::near(m_gl.readPixel(32, 32), c.r, c.g, c.b, 255));
        EXPECT_TRUE(test::near(m_gl.readPixel(4, 4), 0, 0, 0, 255));
    }
}

} // namespace
