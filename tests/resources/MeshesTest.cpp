// The mesh cache: loading through the file layer with its log lines, the
// built-in sprite quad (exact buffers and what it draws), failures that are
// never cached, and shared ownership: giving a mesh back, a foreign or stale
// pointer, destroyAll while actors still hold meshes.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/Files.h"
#include "resources/Meshes.h"
#include "support/GLTestContext.h"

namespace {

namespace fs = std::filesystem;
using engine::Meshes;
using engine::URI;

// Tests the Meshes cache. Each test runs in a fresh temporary resource folder whose manifest maps
// a read-only "mesh" scheme and a read-write "saved" scheme, with OBJ files written before the
// manifest is applied. Log lines are captured through a ScopedSink and filtered down to the
// cache's own load and failure lines. Ownership tests hold shared or weak pointers and watch when
// the cache's hold is dropped by destroyMesh or destroyAll. kTriangleObj is one right triangle
// with its right angle at the origin, which lands at the frame centre.
const char* const kTriangleObj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                 "vt 0 0 0\nvt 1 0 0\nvt 0 1 0\n"
                                 "vn 0 0 1\n"
                                 "f 1/1/1 2/2/1 3/3/1\n";

class MeshesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(gl.ok()) << gl.error();
        // mkdtemp rewrites the XXXXXX in place, so `pattern` then names the directory it created.
        char pattern[] = "/tmp/zv-meshes-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        fs::create_directories(m_folder / "meshes");
        fs::create_directories(m_folder / "saved");
        // "mesh" reads from meshes/ and "saved" reads and writes saved/, both with verify off.
        write("manifest.json", R"({"schemes":[{"scheme":"mesh","path":"meshes","mode":"r",)"
                               R"("verify":false},)"
                               R"({"scheme":"saved","path":"saved","mode":"rw","verify":false}]})");
        writeMesh("tri.obj", kTriangleObj);
        writeMesh("empty.obj", "");
        // The face's corners refer to normals 1, 2 and 3, while only two vn lines exist; the tests
        // expect this file to fail to load.
        writeMesh("badnormal.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0 0\nvn 0 0 1\nvn 0 1 0\n"
                                   "f 1/1/1 2/1/2 3/1/3\n");
        // This must come after the files are written, because a read-only scheme lists its files
        // when the manifest is applied.
        loadManifest();
    }

    void TearDown() override {
        Meshes::get().destroyAll(); // while the context that made the buffers is current
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    void write(const std::string& relative, const std::string& text) {
        // Binary mode writes the text byte for byte, newlines included.
        std::ofstream(m_folder / relative, std::ios::binary) << text;
    }
    void writeMesh(const std::string& name, const std::string& text) {
        write("meshes/" + name, text);
    }
    // Read-only schemes list their files when the manifest is applied.
    void loadManifest() {
        engine::Files::get().setResourceFolder(m_folder.string());
        engine::Files::get().loadManifest("manifest.json");
    }

    // The cache's own log lines, in order.
    std::vector<std::string> meshLog() const {
        std::vector<std::string> lines;
        for (const std::string& line : m_log)
            if (line.rfind("loaded mesh:", 0) == 0 || line.rfind("failed to load mesh:", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    void clearLog() { m_log.clear(); }
    bool existsInFolder(const std::string& relative) const {
        return fs::exists(m_folder / relative);
    }

    // Clears to black and draws `mesh` in the current colour `r, g, b`.
    void draw(engine::Mesh& mesh, float r, float g, float b) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(r, g, b, 1);
        mesh.bind();
        mesh.render();
    }

    test::GLTestContext gl{64, 64};
    // This is the process-wide cache shared by every test, so TearDown's destroyAll is what keeps
    // the counts at zero between tests.
    Meshes& meshes = Meshes::get();

private:
    std::vector<std::string> m_log;
    // Declared after m_log, so m_log exists before the sink starts pushing into it, and every log
    // line during the test is caught.
    dbg::ScopedSink m_sink{[this](const std::string& line) { m_log.push_back(line); }};
    fs::path m_folder;
};

using Lines = std::vector<std::string>;

// ---------------------------------------------------------------- the sprite quad

TEST_F(MeshesTest, SpriteRequestedTwiceIsOneMeshNamedBuiltinSprite) {
    // The string form and the scheme/path pair must reach the same cached mesh, with a single load
    // line.
    const auto first = meshes.getMesh(URI("builtin://sprite"));
    const auto second = meshes.getMesh(URI("builtin", "sprite"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->getURI().m_scheme, "builtin");
    EXPECT_EQ(first->getURI().m_path, "sprite");
    EXPECT_EQ(meshLog(), Lines({"loaded mesh: builtin://sprite"}));
    EXPECT_EQ(meshes.getStaticMeshCount(), 1u);
}

TEST_F(MeshesTest, SpriteBuffersHoldTheUnitQuadExactly) {
    const auto sprite = meshes.getMesh(URI("builtin://sprite"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTriangleCount(), 2u);

    // Four vertices of 8 floats make 32 floats, or 128 bytes.
    std::vector<float> vertices(32, -99.0f);
    glBindBuffer(GL_ARRAY_BUFFER, sprite->getVertexBuffer());
    GLint size = 0;
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 128);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, 128, vertices.data());
    const std::vector<float> expected = {
        -0.5f, 0.5f,  0, 0, 0, 1, 0, 1, // position, normal, texture coordinates
        -0.5f, -0.5f, 0, 0, 0, 1, 0, 0, //
        0.5f,  -0.5f, 0, 0, 0, 1, 1, 0, //
        0.5f,  0.5f,  0, 0, 0, 1, 1, 1,
    };
    EXPECT_EQ(vertices, expected);

    // Six 16-bit indices, 12 bytes: triangles 0,1,2 and 0,2,3.
    std::vector<uint16_t> indices(6, 99);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, sprite->getIndexBuffer());
    glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    EXPECT_EQ(size, 12);
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, 12, indices.data());
    EXPECT_EQ(indices, std::vector<uint16_t>({0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshesTest, SpriteDrawsACentredFrontFacingQuadWithItsTextureCorners) {
    const auto sprite = meshes.getMesh(URI("builtin://sprite"));
    ASSERT_NE(sprite, nullptr);
    // 2x2 texture, bottom row first: red, green / blue, white.
    const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Texel rows are read with no padding between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_CULL_FACE); // back faces culled: both triangles must be counter-clockwise

    draw(*sprite, 1, 1, 1);
    // Each quadrant of the quad shows the texture corner it is mapped to, lower left red through
    // upper right white.
    EXPECT_TRUE(test::near(gl.readPixel(20, 20), 255, 0, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(44, 20), 0, 255, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(20, 44), 0, 0, 255, 255));
    EXPECT_TRUE(test::near(gl.readPixel(44, 44), 255, 255, 255, 255));
    // The quad spans -0.5..0.5: pixels 16 to 47.
    EXPECT_TRUE(test::near(gl.readPixel(16, 16), 255, 0, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(47, 47), 255, 255, 255, 255));
    // ndc(15) = -0.515 and ndc(48) = 0.515 fall just outside the -0.5..0.5 quad.
    EXPECT_TRUE(test::near(gl.readPixel(15, 32), 0, 0, 0, 0));
    EXPECT_TRUE(test::near(gl.readPixel(48, 32), 0, 0, 0, 0));
    EXPECT_TRUE(test::near(gl.readPixel(32, 15), 0, 0, 0, 0));
    EXPECT_TRUE(test::near(gl.readPixel(32, 48), 0, 0, 0, 0));

    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------- loading files

TEST_F(MeshesTest, ObjLoadsUnderItsExtensionlessNameOnce) {
    // The scheme resolves "tri" to tri.obj in meshes/; a second request returns the same pointer
    // without a new log line.
    const auto first = meshes.getMesh(URI("mesh://tri"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getURI(), URI("mesh", "tri"));
    EXPECT_EQ(first->getTriangleCount(), 1u);
    EXPECT_EQ(meshes.getMesh(URI("mesh://tri")), first);
    EXPECT_EQ(meshLog(), Lines({"loaded mesh: mesh://tri"}));

    draw(*first, 0, 1, 0); // the triangle's right angle sits at the centre
    EXPECT_TRUE(test::near(gl.readPixel(40, 40), 0, 255, 0, 255));
    // ndc(24) is negative, so this pixel is left of the triangle; (56,56) lies beyond its
    // hypotenuse.
    EXPECT_TRUE(test::near(gl.readPixel(24, 40), 0, 0, 0, 0));
    EXPECT_TRUE(test::near(gl.readPixel(56, 56), 0, 0, 0, 0));
}

TEST_F(MeshesTest, FailuresLogAndAreNeverCached) {
    struct Case {
        const char* uri;
        const char* log;
    };
    const Case cases[] = {
        {"mesh://missing", "failed to load mesh: mesh://missing"},
        {"mesh://badnormal", "failed to load mesh: mesh://badnormal"},
        {"nowhere://tri", "failed to load mesh: nowhere://tri"},
        // The extension is always added: this looks for "tri.obj.obj".
        {"mesh://tri.obj", "failed to load mesh: mesh://tri.obj"},
        {"builtin://square", "failed to load mesh: builtin://square"},
        // A writeable scheme's missing file, in a folder that is not there.
        {"saved://missing", "failed to load mesh: saved://missing"},
        {"saved://sub/missing", "failed to load mesh: saved://sub/missing"},
    };
    // Every URI is tried twice, and two failure lines prove that the failure was not cached.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        clearLog();
        EXPECT_EQ(meshes.getMesh(URI(c.uri)), nullptr);
        EXPECT_EQ(meshes.getMesh(URI(c.uri)), nullptr); // tried again, fails again
        EXPECT_EQ(meshLog(), Lines({c.log, c.log}));
    }
    EXPECT_EQ(meshes.getStaticMeshCount(), 0u);
    EXPECT_FALSE(existsInFolder("saved/sub")); // a load makes no folder
}

TEST_F(MeshesTest, ObjOfAWriteableSchemeLoadsOnceItIsThere) {
    // The first request fails; the file written afterwards is found without reapplying the
    // manifest, unlike a file added under the read-only scheme.
    EXPECT_EQ(meshes.getMesh(URI("saved://later")), nullptr);
    write("saved/later.obj", kTriangleObj);
    const auto mesh = meshes.getMesh(URI("saved://later"));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getTriangleCount(), 1u);
    EXPECT_EQ(meshLog(),
              Lines({"failed to load mesh: saved://later", "loaded mesh: saved://later"}));
}

TEST_F(MeshesTest, EmptyURIFailsWithoutALogLine) {
    // An empty URI and one without a scheme separator fail without writing any log line.
    EXPECT_EQ(meshes.getMesh(URI()), nullptr);
    EXPECT_EQ(meshes.getMesh(URI("no separator")), nullptr);
    EXPECT_TRUE(meshLog().empty());
}

TEST_F(MeshesTest, EmptyObjIsACachedMeshThatDrawsNothing) {
    const auto empty = meshes.getMesh(URI("mesh://empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTriangleCount(), 0u);
    EXPECT_EQ(meshes.getMesh(URI("mesh://empty")), empty);
    EXPECT_EQ(meshLog(), Lines({"loaded mesh: mesh://empty"}));
    // Zero triangles: drawing leaves the clear colour and raises no GL error.
    draw(*empty, 1, 1, 1);
    EXPECT_TRUE(test::near(gl.readPixel(32, 32), 0, 0, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshesTest, ObjWithTooManyDistinctVerticesIsRefused) {
    // 65537 distinct positions are more than 16-bit indices can address. Faces step by 3 with
    // wrap-around (the last is 65536, 65537, 1), so every position is used.
    std::string text = "vt 0 0 0\nvn 0 0 1\n";
    for (int i = 0; i < 65537; ++i)
        text += "v " + std::to_string(i) + " 0 0\n";
    for (int corner = 1; corner <= 65537; corner += 3)
        text += "f " + std::to_string(corner) + "/1/1 " + std::to_string(corner % 65537 + 1) +
                "/1/1 " + std::to_string((corner + 1) % 65537 + 1) + "/1/1\n";
    writeMesh("huge.obj", text);
    // Reapplied so that the read-only scheme lists the newly written file.
    loadManifest();
    EXPECT_EQ(meshes.getMesh(URI("mesh://huge")), nullptr);
    EXPECT_EQ(meshLog(), Lines({"failed to load mesh: mesh://huge"}));
}

TEST_F(MeshesTest, NonFiniteCoordinatesLoadAndDrawBesideFiniteOnes) {
    // A second triangle with NaN and infinite coordinates; it still counts as a triangle, and the
    // finite one still draws at (40,40).
    writeMesh("odd.obj", std::string(kTriangleObj) + "v nan 0 0\nv inf -inf 0\nv 1e38 -1e38 nan\n"
                                                     "f 4/1/1 5/2/1 6/3/1\n");
    loadManifest();
    const auto odd = meshes.getMesh(URI("mesh://odd"));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->getTriangleCount(), 2u);
    draw(*odd, 0, 1, 0);
    EXPECT_TRUE(test::near(gl.readPixel(40, 40), 0, 255, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(24, 24), 0, 0, 0, 0));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------- ownership

TEST_F(MeshesTest, GivenBackStaticMeshStaysUsableForItsHolder) {
    const auto held = meshes.getMesh(URI("builtin://sprite"));
    ASSERT_NE(held, nullptr);
    // destroyMesh drops only the cache's hold; `held` keeps the mesh alive and drawable.
    meshes.destroyMesh(held.get());
    EXPECT_EQ(meshes.getStaticMeshCount(), 0u);

    draw(*held, 1, 0, 0);
    EXPECT_TRUE(test::near(gl.readPixel(32, 32), 255, 0, 0, 255));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The next request loads a new mesh beside the held one.
    clearLog();
    const auto fresh = meshes.getMesh(URI("builtin://sprite"));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, held);
    EXPECT_EQ(meshLog(), Lines({"loaded mesh: builtin://sprite"}));
}

TEST_F(MeshesTest, GivenBackMeshesAreFreedWithTheirLastHolder) {
    // The shared_ptrs returned are temporaries, so the weak pointers observe meshes held only by
    // the cache.
    std::weak_ptr<engine::StaticMesh> sprite = meshes.getMesh(URI("builtin://sprite"));
    std::weak_ptr<engine::DynamicMesh> dynamic =
        meshes.getDynamicMesh(engine::DynamicMeshVertex::VertexType(false, true, false),
                              engine::DynamicMesh::LineList, 8);
    // Only the cache holds them now.
    ASSERT_FALSE(sprite.expired());
    ASSERT_FALSE(dynamic.expired());
    EXPECT_EQ(meshes.getDynamicMeshCount(), 1u);

    // Giving the mesh back removes the last owner, so the weak pointer expires immediately.
    meshes.destroyMesh(dynamic.lock().get());
    EXPECT_TRUE(dynamic.expired());
    EXPECT_EQ(meshes.getDynamicMeshCount(), 0u);
    meshes.destroyMesh(sprite.lock().get());
    EXPECT_TRUE(sprite.expired());
    EXPECT_EQ(meshes.getStaticMeshCount(), 0u);
}

TEST_F(MeshesTest, DynamicMeshComesWithTheRequestedLayout) {
    const engine::DynamicMeshVertex::VertexType type(true, false, true);
    const auto mesh = meshes.getDynamicMesh(type, engine::DynamicMesh::TriangleFan, 12);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getVertexType(), type);
    EXPECT_EQ(mesh->getPrimitiveType(), engine::DynamicMesh::TriangleFan);
    EXPECT_EQ(mesh->getMaxVertices(), 12u);
    // Each getDynamicMesh call makes a new mesh, even with identical arguments, and the cache
    // holds each one.
    EXPECT_NE(meshes.getDynamicMesh(type, engine::DynamicMesh::TriangleFan, 12), mesh);
    EXPECT_EQ(meshes.getDynamicMeshCount(), 2u);
}

TEST_F(MeshesTest, MeshesTheCacheDoesNotHoldAreIgnored) {
    const auto sprite = meshes.getMesh(URI("builtin://sprite"));
    const auto dynamic =
        meshes.getDynamicMesh(engine::DynamicMeshVertex::VertexType(false, false, false),
                              engine::DynamicMesh::TriangleList, 3);
    ASSERT_NE(sprite, nullptr);
    // Made outside the cache, one of them under the cached sprite's very name.
    const auto foreignDynamic = std::make_shared<engine::DynamicMesh>(
        engine::DynamicMeshVertex::VertexType(false, false, false),
        engine::DynamicMesh::TriangleList, 3);
    const auto foreignStatic =
        engine::StaticMesh::create(URI("builtin://sprite"), engine::StaticMeshData());
    ASSERT_NE(foreignStatic, nullptr);

    meshes.destroyMesh(foreignDynamic.get());
    meshes.destroyMesh(foreignStatic.get());
    meshes.destroyMesh(nullptr);
    EXPECT_EQ(meshes.getStaticMeshCount(), 1u);
    EXPECT_EQ(meshes.getDynamicMeshCount(), 1u);
    EXPECT_EQ(meshes.getMesh(URI("builtin://sprite")), sprite);
    EXPECT_EQ(foreignDynamic.use_count(), 1);
    EXPECT_EQ(foreignStatic.use_count(), 1);
}

TEST_F(MeshesTest, PointerToAnAlreadyFreedMeshIsIgnored) {
    const engine::Mesh* stale = nullptr;
    {
        const auto dynamic =
            meshes.getDynamicMesh(engine::DynamicMeshVertex::VertexType(false, false, false),
                                  engine::DynamicMesh::TriangleList, 3);
        stale = dynamic.get();
    }
    meshes.destroyAll(); // frees it: nobody else held it
    const auto sprite = meshes.getMesh(URI("builtin://sprite"));
    // Only compared by address: the sanitizer build would report any read.
    meshes.destroyMesh(stale);
    meshes.destroyMesh(stale);
    EXPECT_EQ(meshes.getStaticMeshCount(), 1u);
    EXPECT_EQ(meshes.getDynamicMeshCount(), 0u);
}

TEST_F(MeshesTest, DestroyAllDropsEveryHoldAndHoldersKeepDrawing) {
    const auto sprite = meshes.getMesh(URI("builtin://sprite"));
    std::weak_ptr<engine::StaticMesh> unheldStatic = meshes.getMesh(URI("mesh://tri"));
    const auto dynamic =
        meshes.getDynamicMesh(engine::DynamicMeshVertex::VertexType(false, true, false),
                              engine::DynamicMesh::TriangleStrip, 4);
    std::weak_ptr<engine::DynamicMesh> unheldDynamic =
        meshes.getDynamicMesh(engine::DynamicMeshVertex::VertexType(false, false, false),
                              engine::DynamicMesh::TriangleList, 3);
    ASSERT_NE(sprite, nullptr);
    ASSERT_FALSE(unheldStatic.expired());

    // destroyAll drops every hold: meshes that nobody else holds expire, while held ones stay
    // usable.
    meshes.destroyAll();
    EXPECT_EQ(meshes.getStaticMeshCount(), 0u);
    EXPECT_EQ(meshes.getDynamicMeshCount(), 0u);
    EXPECT_TRUE(unheldStatic.expired());
    EXPECT_TRUE(unheldDynamic.expired());

    draw(*sprite, 0, 0, 1);
    EXPECT_TRUE(test::near(gl.readPixel(32, 32), 0, 0, 255, 255));
    // Yellow per-vertex colours on four corners drawn as a strip fill the frame, overriding the
    // blue current colour.
    for (const auto& corner : {Vector3<float>(-1, -1, 0), Vector3<float>(1, -1, 0),
                               Vector3<float>(-1, 1, 0), Vector3<float>(1, 1, 0)})
        dynamic->add(engine::DynamicMeshVertex(corner, Vector3<float>(), Color<float>(1, 1, 0, 1),
                                               Vector2<float>()));
    dynamic->flush();
    draw(*dynamic, 0, 0, 1);
    EXPECT_TRUE(test::near(gl.readPixel(5, 60), 255, 255, 0, 255));
    // Giving it back after destroyAll changes nothing.
    meshes.destroyMesh(dynamic.get());
    // Only the test's own pointer remains, so the late destroyMesh took and dropped nothing.
    EXPECT_EQ(dynamic.use_count(), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
