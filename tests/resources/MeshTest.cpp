// Dynamic and static meshes on a real GL context: packed vertex layouts,
// the maximum vertex count, the drawn set across add/flush/clear/reset, the
// client-array state bind leaves, and what each primitive type draws.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/DebugLog.h"
#include "resources/DynamicMesh.h"
#include "resources/StaticMesh.h"
#include "support/GLTestContext.h"

namespace {

using engine::DynamicMesh;
using engine::DynamicMeshVertex;
using VertexType = engine::DynamicMeshVertex::VertexType;

// ---------------------------------------------------------------- layouts

struct LayoutCase {
    // Tests DynamicMesh and StaticMesh against a real 64x64 GL context, reading results back from
    // the GL itself. They read buffer contents with glGetBufferSubData, client-array state with
    // glGet* calls, and drawn pixels with the context's readPixel. The kLayouts table drives two
    // parameterised suites: the byte layout a VertexType reports, and the client-array state that
    // DynamicMesh::bind leaves behind. The helpers turn pixel coordinates into vertex positions
    // through ndc(), so shapes can be placed by pixel and checked by pixel. Every MeshGL test
    // stops in SetUp when the context failed.
    bool normal, color, texCoords;
    // All three values are byte counts, and a part that is absent reports offset 0. With every
    // part present, the 12 position bytes are followed by normal, colour and texture coordinates,
    // giving offsets 12, 24, 40 and stride 12+12+16+8 = 48.
    uint32_t stride, normalOffset, colorOffset, texCoordOffset;
};

// Used by gtest to describe a failing parameter, and shows only the three flags.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << "normal " << c.normal << ", colour " << c.color << ", texture " << c.texCoords;
}

class VertexTypeLayout : public ::testing::TestWithParam<LayoutCase> {};

// Checks that the flag getters echo the constructor arguments and that stride and offsets match
// the table row.
TEST_P(VertexTypeLayout, StrideAndOffsetsFollowThePartsPresent) {
    const LayoutCase& c = GetParam();
    const VertexType type(c.normal, c.color, c.texCoords);
    EXPECT_EQ(type.hasNormal(), c.normal);
    EXPECT_EQ(type.hasColor(), c.color);
    EXPECT_EQ(type.hasTexCoords(), c.texCoords);
    EXPECT_EQ(type.getStride(), c.stride);
    EXPECT_EQ(type.getNormalOffset(), c.normalOffset);
    EXPECT_EQ(type.getColorOffset(), c.colorOffset);
    EXPECT_EQ(type.getTexCoordOffset(), c.texCoordOffset);
}

// Position takes 12 bytes (3 floats), a normal 12, a colour 16 (4 floats) and texture coordinates
// 8 (2 floats), packed in that order. For example, colour plus texture gives a colour offset of
// 12, a texture offset of 12+16 = 28 and a stride of 28+8 = 36.
const LayoutCase kLayouts[] = {
    {false, false, false, 12, 0, 0, 0}, {true, false, false, 24, 12, 0, 0},
    {false, true, false, 28, 0, 12, 0}, {false, false, true, 20, 0, 0, 12},
    {true, true, false, 40, 12, 24, 0}, {true, false, true, 32, 12, 0, 24},
    {false, true, true, 36, 0, 12, 28}, {true, true, true, 48, 12, 24, 40},
};

// The same table also drives DynamicMeshBind further down.
INSTANTIATE_TEST_SUITE_P(AllFlagCombinations, VertexTypeLayout, ::testing::ValuesIn(kLayouts));

// ---------------------------------------------------------------- helpers

class MeshGL : public ::testing::Test {
protected:
    // A failed context aborts the test with the context's own error text, before any GL call runs.
    void SetUp() override { ASSERT_TRUE(gl.ok()) << gl.error(); }

    // Clears to black, binds and renders `mesh` in white.
    void draw(engine::Mesh& mesh) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        mesh.bind();
        mesh.render();
    }
    // lit means the pixel reads near full white, the colour draw() uses; dark means near the zero
    // clear colour.
    bool lit(int x, int y) const { return test::near(gl.readPixel(x, y), 255, 255, 255, 255); }
    bool dark(int x, int y) const { return test::near(gl.readPixel(x, y), 0, 0, 0, 0); }

    // ndc() assumes this 64-pixel size, so changing it moves every pixel-based check.
    test::GLTestContext gl{64, 64};
};

// The normalised coordinate of the centre of pixel `p` (64 pixels span -1..1).
float ndc(int p) {
    // Pixel 0 maps to 0.5/32 - 1 = -0.984375, pixel 32 to 0.015625 and pixel 63 to 0.984375, so
    // each vertex lands on a pixel centre.
    return (static_cast<float>(p) + 0.5f) / 32.0f - 1.0f;
}

// Only the location is set. The other fields keep their defaults, which
// DefaultVertexIsWhiteAtTheOrigin shows are a zero normal, a white colour and zero texture
// coordinates.
DynamicMeshVertex at(int x, int y) {
    DynamicMeshVertex v;
    v.location = Vector3<float>(ndc(x), ndc(y), 0.0f);
    return v;
}

void addAll(DynamicMesh& mesh, const std::vector<std::pair<int, int>>& pixels) {
    for (const auto& p : pixels)
        mesh.add(at(p.first, p.second));
}

std::vector<float> bufferFloats(GLuint buffer, GLenum target, size_t count) {
    // The fill value -99 makes floats that were never read stand out from real zeros.
    std::vector<float> floats(count, -99.0f);
    glBindBuffer(target, buffer);
    // Reads count floats from offset 0 and leaves `buffer` bound to `target`.
    glGetBufferSubData(target, 0, static_cast<GLsizeiptr>(count * sizeof(float)), floats.data());
    return floats;
}

GLint bufferParameter(GLuint buffer, GLenum parameter) {
    // Starts at -1 so that a query which writes nothing stays visible.
    GLint value = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, parameter, &value);
    return value;
}

// Position-only layout with a 12-byte stride, three floats per vertex.
const VertexType kPositionOnly(false, false, false);

// Lower-left and upper-right triangles, far apart.
const std::vector<std::pair<int, int>> kLowerLeft = {{4, 4}, {28, 4}, {4, 28}};
// Both are right triangles with 24-pixel legs; kLowerLeft covers pixel (8,8) and kUpperRight
// covers (56,56), and the gap between them stays dark.
const std::vector<std::pair<int, int>> kUpperRight = {{60, 60}, {36, 60}, {60, 36}};

// ---------------------------------------------------------------- packing

struct PackingCase {
    const char* name;
    VertexType type;
    // Holds the first vertex's floats, position first, as the layout should store them.
    std::vector<float> packed; // the first vertex below, as stored
};

void PrintTo(const PackingCase& c, std::ostream* os) {
    *os << c.name;
}

class DynamicMeshPacking : public MeshGL, public ::testing::WithParamInterface<PackingCase> {};

TEST_P(DynamicMeshPacking, StoresOnlyTheLayoutsPartsInOrder) {
    const PackingCase& c = GetParam();
    // Room for 4 vertices, of which only 2 are added.
    DynamicMesh mesh(c.type, DynamicMesh::TriangleList, 4);
    const DynamicMeshVertex first(Vector3<float>(1, 2, 3), Vector3<float>(4, 5, 6),
                                  Color<float>(0.1f, 0.2f, 0.3f, 0.4f), Vector2<float>(7, 8));
    // The second vertex differs only in location, so it should be stored as 9,10,11 followed by
    // the same tail as the first.
    DynamicMeshVertex second = first;
    second.location = Vector3<float>(9, 10, 11);
    mesh.add(first);
    mesh.add(second);
    mesh.flush();
    ASSERT_EQ(mesh.getVertexCount(), 2u);

    // The expected floats are the first vertex, then 9,10,11, then the first vertex's non-position
    // floats. For Normal that gives {1,2,3,4,5,6,9,10,11,4,5,6}.
    std::vector<float> expected = c.packed;
    expected.insert(expected.end(), {9, 10, 11});
    expected.insert(expected.end(), c.packed.begin() + 3, c.packed.end());
    // Reads exactly two vertices' worth of floats, so the unused room left for the other two is
    // not checked.
    EXPECT_EQ(bufferFloats(mesh.getVertexBuffer(), GL_ARRAY_BUFFER, expected.size()), expected);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Covers six of the eight flag combinations, and the lambda turns each case's name into the test
// name.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DynamicMeshPacking,
    ::testing::Values(
        PackingCase{"PositionOnly", VertexType(false, false, false), {1, 2, 3}},
        PackingCase{"Normal", VertexType(true, false, false), {1, 2, 3, 4, 5, 6}},
        PackingCase{"Color", VertexType(false, true, false), {1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f}},
        PackingCase{"TexCoords", VertexType(false, false, true), {1, 2, 3, 7, 8}},
        PackingCase{"ColorAndTexCoords",
                    VertexType(false, true, true),
                    {1, 2, 3, 0.1f, 0.2f, 0.3f, 0.4f, 7, 8}},
        PackingCase{"Everything",
                    VertexType(true, true, true),
                    {1, 2, 3, 4, 5, 6, 0.1f, 0.2f, 0.3f, 0.4f, 7, 8}}),
    [](const ::testing::TestParamInfo<PackingCase>& info) { return info.param.name; });

TEST_F(MeshGL, DefaultVertexIsWhiteAtTheOrigin) {
    DynamicMesh mesh(VertexType(true, true, true), DynamicMesh::TriangleList, 1);
    mesh.add(DynamicMeshVertex());
    mesh.flush();
    // Everything layout: position 0,0,0, normal 0,0,0, colour 1,1,1,1 and texture coordinates 0,0,
    // which is 12 floats or 48 bytes.
    const std::vector<float> expected = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(bufferFloats(mesh.getVertexBuffer(), GL_ARRAY_BUFFER, 12), expected);
}

// ---------------------------------------------------------------- buffer

TEST_F(MeshGL, BufferHoldsMaximumTimesStrideForDynamicDraw) {
    // Colour plus texture gives a stride of 36, so room for 10 vertices is 360 bytes.
    DynamicMesh mesh(VertexType(false, true, true), DynamicMesh::TriangleList, 10);
    EXPECT_NE(mesh.getVertexBuffer(), 0u);
    EXPECT_EQ(bufferParameter(mesh.getVertexBuffer(), GL_BUFFER_SIZE), 360);
    EXPECT_EQ(bufferParameter(mesh.getVertexBuffer(), GL_BUFFER_USAGE), GL_DYNAMIC_DRAW);

    // reset replaces layout, primitive type and maximum, and resizes the buffer: normal only gives
    // stride 24, times 5 = 120 bytes.
    mesh.reset(VertexType(true, false, false), DynamicMesh::LineLoop, 5);
    EXPECT_EQ(mesh.getVertexType(), VertexType(true, false, false));
    EXPECT_EQ(mesh.getPrimitiveType(), DynamicMesh::LineLoop);
    EXPECT_EQ(mesh.getMaxVertices(), 5u);
    EXPECT_EQ(bufferParameter(mesh.getVertexBuffer(), GL_BUFFER_SIZE), 120);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshGL, MaximumAboveTheLimitIsLoweredWithALogLine) {
    std::vector<std::string> log;
    dbg::ScopedSink sink([&](const std::string& line) { log.push_back(line); });
    // A maximum above kVertexLimit is lowered to the limit, the buffer is sized as limit x 12
    // bytes, and exactly one log line is written.
    DynamicMesh mesh(kPositionOnly, DynamicMesh::TriangleList, 0xffffffffu);
    EXPECT_EQ(mesh.getMaxVertices(), DynamicMesh::kVertexLimit);
    EXPECT_EQ(bufferParameter(mesh.getVertexBuffer(), GL_BUFFER_SIZE),
              static_cast<GLint>(DynamicMesh::kVertexLimit * 12));
    EXPECT_EQ(log.size(), 1u);

    log.clear();
    // A maximum exactly at the limit is kept and logs nothing.
    mesh.reset(kPositionOnly, DynamicMesh::TriangleList, DynamicMesh::kVertexLimit);
    EXPECT_EQ(mesh.getMaxVertices(), DynamicMesh::kVertexLimit);
    EXPECT_TRUE(log.empty());
}

TEST_F(MeshGL, DeletingTheMeshDeletesItsBuffer) {
    GLuint name = 0;
    {
        DynamicMesh mesh(kPositionOnly, DynamicMesh::TriangleList, 3);
        name = mesh.getVertexBuffer();
        // The buffer name is live while the mesh exists; the destructor must delete it, so
        // glIsBuffer turns false once the scope ends.
        ASSERT_TRUE(glIsBuffer(name));
    }
    EXPECT_FALSE(glIsBuffer(name));
}

// ---------------------------------------------------------------- drawn set

TEST_F(MeshGL, FlushCutsTheVerticesBeyondTheMaximum) {
    // Six vertices go into room for four: pending stops at four, and flush stores those four.
    DynamicMesh mesh(kPositionOnly, DynamicMesh::TriangleList, 4);
    addAll(mesh, kLowerLeft);
    addAll(mesh, kUpperRight);
    EXPECT_EQ(mesh.getPendingVertexCount(), 4u);
    mesh.flush();
    EXPECT_EQ(mesh.getVertexCount(), 4u);
    EXPECT_EQ(mesh.getPendingVertexCount(), 0u);
    // The fourth vertex stored is the first of the second triangle.
    const std::vector<float> stored = bufferFloats(mesh.getVertexBuffer(), GL_ARRAY_BUFFER, 12);
    // Floats 9 to 11 are the fourth stored vertex, the first corner of kUpperRight at pixel
    // (60,60).
    EXPECT_EQ(stored[9], ndc(60));
    EXPECT_EQ(stored[10], ndc(60));

    draw(mesh);
    EXPECT_TRUE(lit(8, 8));
    // A triangle list draws 4/3 = 1 triangle, so the lone fourth vertex draws nothing.
    EXPECT_TRUE(dark(56, 56)); // the second triangle lost two corners
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshGL, RenderBeforeAnyFlushDrawsNothing) {
    // Vertices only become the drawn set at flush, so rendering before the first flush draws an
    // empty set.
    DynamicMesh mesh(kPositionOnly, DynamicMesh::TriangleList, 6);
    addAll(mesh, kLowerLeft);
    draw(mesh);
    EXPECT_TRUE(dark(8, 8));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshGL, ClearDropsPendingVerticesAndKeepsTheDrawnSet) {
    DynamicMesh mesh(kPositionOnly, DynamicMesh::TriangleList, 6);
    addAll(mesh, kLowerLeft);
    mesh.flush();
    addAll(mesh, kUpperRight);
    // clear discards only the pending vertices; the set drawn by the earlier flush stays, so the
    // lower-left triangle still shows.
    mesh.clear();
    EXPECT_EQ(mesh.getPendingVertexCount(), 0u);
    draw(mesh);
    EXPECT_TRUE(lit(8, 8));
    EXPECT_TRUE(dark(56, 56));

    // Flushing nothing makes an empty drawn set.
    mesh.flush();
    // A flush with nothing pending replaces the drawn set with an empty one.
    EXPECT_EQ(mesh.getVertexCount(), 0u);
    draw(mesh);
    EXPECT_TRUE(dark(8, 8));
}

TEST_F(MeshGL, ResetDropsTheDrawnSetAndRestoresLineWidth) {
    DynamicMesh mesh(kPositionOnly, DynamicMesh::TriangleList, 6);
    addAll(mesh, kLowerLeft);
    mesh.flush();
    addAll(mesh, kUpperRight);
    mesh.line_width = 4.0f;
    // reset empties both the drawn and the pending vertices and puts line_width back to 1, even
    // with unchanged arguments.
    mesh.reset(kPositionOnly, DynamicMesh::TriangleList, 6);
    EXPECT_EQ(mesh.getVertexCount(), 0u);
    EXPECT_EQ(mesh.getPendingVertexCount(), 0u);
    EXPECT_EQ(mesh.line_width, 1.0f);
    draw(mesh);
    EXPECT_TRUE(dark(8, 8));
}

TEST_F(MeshGL, PerVertexColoursReplaceTheCurrentColour) {
    // Four corner vertices as a strip cover the whole frame. Green per-vertex colours against a
    // red current colour show that the colour array wins.
    DynamicMesh mesh(VertexType(false, true, false), DynamicMesh::TriangleStrip, 4);
    for (const auto& p : std::vector<std::pair<int, int>>{{0, 0}, {63, 0}, {0, 63}, {63, 63}}) {
        DynamicMeshVertex v = at(p.first, p.second);
        v.color = Color<float>(0, 1, 0, 1);
        mesh.add(v);
    }
    mesh.flush();
    // glClearColor is not set here, so the clear uses whatever clear colour is current.
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 0, 0, 1);
    mesh.bind();
    mesh.render();
    EXPECT_TRUE(test::near(gl.readPixel(32, 32), 0, 255, 0, 255));
    EXPECT_TRUE(test::near(gl.readPixel(3, 60), 0, 255, 0, 255));
}

// ---------------------------------------------------------------- primitive types

struct PrimitiveCase {
    const char* name;
    DynamicMesh::PrimitiveType type;
    std::vector<std::pair<int, int>> vertices;
    // Pixels that only this primitive type should fill.
    std::vector<std::pair<int, int>> lit;  // pixels only this type fills
    // Pixels that some other type fed the same vertices would fill.
    std::vector<std::pair<int, int>> dark; // pixels other types would fill
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) {
    *os << c.name;
}

class DynamicMeshPrimitive : public MeshGL, public ::testing::WithParamInterface<PrimitiveCase> {};

TEST_P(DynamicMeshPrimitive, DrawsTheShapeOfItsType) {
    const PrimitiveCase& c = GetParam();
    // A line width of 3 makes a line through a pixel centre reliably light that pixel; 16 is room
    // enough for every case.
    DynamicMesh mesh(kPositionOnly, c.type, 16);
    mesh.line_width = 3.0f;
    addAll(mesh, c.vertices);
    mesh.flush();
    draw(mesh);
    for (const auto& p : c.lit)
        EXPECT_TRUE(lit(p.first, p.second)) << p.first << "," << p.second;
    for (const auto& p : c.dark)
        EXPECT_TRUE(dark(p.first, p.second)) << p.first << "," << p.second;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Worked geometry: for the line cases, (32,32) lies on the segment from (56,48) to (8,16), which
// only the loop closes. For LineList it lies on (56,16) to (8,48), which only a strip would draw.
// The strip and fan orderings both cover the square from 8 to 56, and values 6 and -1, outside the
// types, must draw nothing and raise no GL error.
INSTANTIATE_TEST_SUITE_P(
    Types, DynamicMeshPrimitive,
    ::testing::Values(PrimitiveCase{"LineStrip",
                                    DynamicMesh::LineStrip,
                                    {{8, 16}, {56, 16}, {56, 48}},
                                    {{32, 16}, {56, 32}},
                                    {{32, 32}}},
                      PrimitiveCase{"LineLoop",
                                    DynamicMesh::LineLoop,
                                    {{8, 16}, {56, 16}, {56, 48}},
                                    {{32, 16}, {56, 32}, {32, 32}},
                                    {{40, 24}}},
                      PrimitiveCase{"LineList",
                                    DynamicMesh::LineList,
                                    {{8, 16}, {56, 16}, {8, 48}, {56, 48}},
                                    {{32, 16}, {32, 48}},
                                    {{32, 32}}},
                      PrimitiveCase{"TriangleStrip",
                                    DynamicMesh::TriangleStrip,
                                    {{8, 8}, {56, 8}, {8, 56}, {56, 56}},
                                    {{50, 40}, {40, 50}, {12, 12}},
                                    {{2, 2}, {61, 61}}},
                      PrimitiveCase{"TriangleFan",
                                    DynamicMesh::TriangleFan,
                                    {{8, 8}, {56, 8}, {56, 56}, {8, 56}},
                                    {{14, 40}, {50, 20}},
                                    {{2, 2}, {61, 61}}},
                      PrimitiveCase{"TriangleList",
                                    DynamicMesh::TriangleList,
                                    {{4, 4}, {28, 4}, {4, 28}, {60, 60}, {36, 60}, {60, 36}},
                                    {{8, 8}, {56, 56}},
                                    {{32, 32}, {56, 8}}},
                      PrimitiveCase{"ValueAboveTheTypesDrawsNothing",
                                    static_cast<DynamicMesh::PrimitiveType>(6),
                                    {{8, 8}, {56, 8}, {56, 56}, {8, 56}},
                                    {},
                                    {{14, 40}, {50, 20}, {32, 8}}},
                      PrimitiveCase{"NegativeValueDrawsNothing",
                                    static_cast<DynamicMesh::PrimitiveType>(-1),
                                    {{8, 8}, {56, 8}, {56, 56}, {8, 56}},
                                    {},
                                    {{14, 40}, {50, 20}, {32, 8}}}),
    [](const ::testing::TestParamInfo<PrimitiveCase>& info) { return info.param.name; });

// bind sets GL_LINE_WIDTH only for line types: the triangle fan's width of 7 is ignored, and the 5
// left by the line loop's bind remains.
TEST_F(MeshGL, BindSetsLineWidthForLineTypesOnly) {
    DynamicMesh lines(kPositionOnly, DynamicMesh::LineLoop, 2);
    lines.line_width = 5.0f;
    lines.bind();
    GLfloat width = 0;
    // Reads back the GL state directly, not the mesh field.
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);

    DynamicMesh triangles(kPositionOnly, DynamicMesh::TriangleFan, 3);
    triangles.line_width = 7.0f;
    triangles.bind();
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 5.0f);
}

// ---------------------------------------------------------------- client arrays

GLint integer(GLenum name) {
    // -1 stays if glGetIntegerv writes nothing.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

// With a buffer bound, array pointers are byte offsets into it, so they are compared as integers.
uintptr_t pointer(GLenum name) {
    void* value = nullptr;
    glGetPointerv(name, &value);
    return reinterpret_cast<uintptr_t>(value);
}

class DynamicMeshBind : public MeshGL, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DynamicMeshBind, EnablesExactlyTheArraysOfTheLayout) {
    const LayoutCase& c = GetParam();
    DynamicMesh mesh(VertexType(c.normal, c.color, c.texCoords), DynamicMesh::TriangleList, 3);
    // Leave every array enabled and another texture unit selected first.
    glClientActiveTexture(GL_TEXTURE1);
    // Every array is enabled on unit 1, texture coordinates on unit 0 as well, and unit 1 is left
    // active. bind must therefore select unit 0 and switch off each array the layout lacks.
    for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY})
        glEnableClientState(array);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);

    mesh.bind();
    // bind leaves texture unit 0 as the client-active unit.
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(static_cast<GLuint>(integer(GL_ARRAY_BUFFER_BINDING)), mesh.getVertexBuffer());
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_SIZE), 3);
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_STRIDE), static_cast<GLint>(c.stride));
    // Positions start at byte 0 of the bound vertex buffer.
    EXPECT_EQ(pointer(GL_VERTEX_ARRAY_POINTER), 0u);
    // Each optional array must be enabled exactly when the layout has that part.
    EXPECT_EQ(glIsEnabled(GL_NORMAL_ARRAY) == GL_TRUE, c.normal);
    EXPECT_EQ(glIsEnabled(GL_COLOR_ARRAY) == GL_TRUE, c.color);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_COORD_ARRAY) == GL_TRUE, c.texCoords);
    if (c.normal) {
        EXPECT_EQ(integer(GL_NORMAL_ARRAY_STRIDE), static_cast<GLint>(c.stride));
        EXPECT_EQ(pointer(GL_NORMAL_ARRAY_POINTER), c.normalOffset);
    }
    if (c.color) {
        EXPECT_EQ(integer(GL_COLOR_ARRAY_SIZE), 4);
        EXPECT_EQ(integer(GL_COLOR_ARRAY_STRIDE), static_cast<GLint>(c.stride));
        EXPECT_EQ(pointer(GL_COLOR_ARRAY_POINTER), c.colorOffset);
    }
    if (c.texCoords) {
        EXPECT_EQ(integer(GL_TEXTURE_COORD_ARRAY_SIZE), 2);
        EXPECT_EQ(integer(GL_TEXTURE_COORD_ARRAY_STRIDE), static_cast<GLint>(c.stride));
        EXPECT_EQ(pointer(GL_TEXTURE_COORD_ARRAY_POINTER), c.texCoordOffset);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(AllFlagCombinations, DynamicMeshBind, ::testing::ValuesIn(kLayouts));

// ---------------------------------------------------------------- static meshes

engine::StaticMeshData squareData(size_t vertexCount, std::vector<uint16_t> indices) {
    // Vertices are default-constructed; only the count and the indices matter to the checks that
    // use this.
    engine::StaticMeshData data;
    data.vertices.resize(vertexCount);
    data.indices = std::move(indices);
    return data;
}

TEST_F(MeshGL, StaticMeshRefusesInconsistentData) {
    const engine::URI uri("mesh", "test");
    // Refused: index 3 with only 3 vertices, 4 indices (not a multiple of 3), and 65537 vertices,
    // one past what 16-bit indices can reach. Accepted: 65536 vertices using index 65535, and a
    // completely empty mesh.
    EXPECT_EQ(engine::StaticMesh::create(uri, squareData(3, {0, 1, 3})), nullptr);
    EXPECT_EQ(engine::StaticMesh::create(uri, squareData(3, {0, 1, 2, 0})), nullptr);
    EXPECT_EQ(engine::StaticMesh::create(uri, squareData(65537, {})), nullptr);
    EXPECT_NE(engine::StaticMesh::create(uri, squareData(65536, {0, 65535, 1})), nullptr);
    EXPECT_NE(engine::StaticMesh::create(uri, squareData(0, {})), nullptr);
}

// One draw asks the driver for at most Mesh::kMaxDrawPrimitives primitives
// (each may cover the whole frame): a dynamic mesh flushed with more draws
// only its first ones, counted by the driver; a static mesh with more
// triangles is refused.
TEST_F(MeshGL, OneDrawAsksForAtMostTheDrawCap) {
    // Each case gives the vertex count that makes exactly kCap primitives: a triangle strip with
    // kCap+2 vertices forms kCap triangles, and a line loop with kCap vertices forms kCap lines.
    constexpr uint32_t kCap = engine::Mesh::kMaxDrawPrimitives;
    struct Case {
        DynamicMesh::PrimitiveType type;
        uint32_t verticesAtCap; // the vertices that make kCap primitives
    };
    const Case cases[] = {
        {DynamicMesh::TriangleList, 3 * kCap}, {DynamicMesh::TriangleStrip, kCap + 2},
        {DynamicMesh::TriangleFan, kCap + 2},  {DynamicMesh::LineList, 2 * kCap},
        {DynamicMesh::LineStrip, kCap + 1},    {DynamicMesh::LineLoop, kCap}};
    GLuint query = 0;
    glGenQueries(1, &query);
    for (const Case& c : cases) {
        // Six vertices below, at and above the cap. For a triangle list, 3*kCap+6 vertices would
        // make kCap+2 triangles, and the query should report only kCap.
        for (uint32_t vertices : {c.verticesAtCap - 6, c.verticesAtCap, c.verticesAtCap + 6}) {
            SCOPED_TRACE(testing::Message()
                         << "type " << c.type << ", " << vertices << " vertices");
            DynamicMesh mesh(kPositionOnly, c.type, vertices);
            for (uint32_t i = 0; i < vertices; ++i)
                mesh.add(engine::DynamicMeshVertex());
            mesh.flush();
            glBeginQuery(GL_PRIMITIVES_GENERATED, query);
            draw(mesh);
            glEndQuery(GL_PRIMITIVES_GENERATED);
            GLuint primitives = 0;
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &primitives);
            // The uncapped primitive count per type; list types drop a remainder through integer
            // division.
            const uint32_t expected = c.type == DynamicMesh::TriangleList ? vertices / 3
                                      : c.type == DynamicMesh::LineList   ? vertices / 2
                                      : c.type == DynamicMesh::LineLoop   ? vertices
                                      : c.type == DynamicMesh::LineStrip  ? vertices - 1
                                                                          : vertices - 2;
            EXPECT_EQ(primitives, std::min(expected, kCap));
        }
    }
    glDeleteQueries(1, &query);
    const engine::URI uri("mesh", "test");
    // 3*kCap indices make kCap triangles and are accepted; three more indices make kCap+1
    // triangles, which is refused.
    std::vector<uint16_t> indices(3 * size_t(kCap), 0);
    EXPECT_NE(engine::StaticMesh::create(uri, squareData(3, indices)), nullptr);
    indices.resize(indices.size() + 3, 0);
    EXPECT_EQ(engine::StaticMesh::create(uri, squareData(3, indices)), nullptr);
}

TEST_F(MeshGL, StaticMeshUploadsVerticesAndIndicesAndDeletesThem) {
    engine::StaticMeshData data;
    // Each static vertex is a position, a normal and texture coordinates, 8 floats or 32 bytes;
    // the third vertex is default-constructed.
    data.vertices = {
        {Vector3<float>(1, 2, 3), Vector3<float>(4, 5, 6), Vector2<float>(7, 8)},
        {Vector3<float>(9, 10, 11), Vector3<float>(12, 13, 14), Vector2<float>(15, 16)},
        {}};
    data.indices = {2, 0, 1};
    auto mesh = engine::StaticMesh::create(engine::URI("mesh", "three"), data);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getURI(), engine::URI("mesh", "three"));
    EXPECT_EQ(mesh->getTriangleCount(), 1u);
    // Reads three vertices (24 floats) but compares only the first two, leaving the default
    // vertex's values unchecked.
    const std::vector<float> vertices = bufferFloats(mesh->getVertexBuffer(), GL_ARRAY_BUFFER, 24);
    EXPECT_EQ(std::vector<float>(vertices.begin(), vertices.begin() + 16),
              std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    uint16_t indices[3] = {};
    // Indices are stored as 16-bit values, in the order given.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->getIndexBuffer());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof(indices), indices);
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 0);
    EXPECT_EQ(indices[2], 1);
    EXPECT_EQ(bufferParameter(mesh->getVertexBuffer(), GL_BUFFER_USAGE), GL_STATIC_DRAW);

    const GLuint vertexBuffer = mesh->getVertexBuffer();
    const GLuint indexBuffer = mesh->getIndexBuffer();
    // Releasing the only shared_ptr must delete both the vertex buffer and the index buffer.
    mesh.reset();
    EXPECT_FALSE(glIsBuffer(vertexBuffer));
    EXPECT_FALSE(glIsBuffer(indexBuffer));
}

TEST_F(MeshGL, StaticMeshBindUsesThirtyTwoByteVerticesWithoutColourArray) {
    auto mesh = engine::StaticMesh::create(engine::URI("mesh", "one"), squareData(3, {0, 1, 2}));
    ASSERT_NE(mesh, nullptr);
    // The colour array is enabled and unit 1 made active beforehand, so bind must switch both
    // back.
    glEnableClientState(GL_COLOR_ARRAY);
    glClientActiveTexture(GL_TEXTURE1);
    mesh->bind();
    EXPECT_EQ(static_cast<GLuint>(integer(GL_ARRAY_BUFFER_BINDING)), mesh->getVertexBuffer());
    EXPECT_EQ(static_cast<GLuint>(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING)),
              mesh->getIndexBuffer());
    EXPECT_EQ(integer(GL_CLIENT_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    // Static vertices use a fixed 32-byte stride, with the normal at byte 12 and the texture
    // coordinates at byte 24.
    EXPECT_EQ(integer(GL_VERTEX_ARRAY_STRIDE), 32);
    EXPECT_EQ(integer(GL_NORMAL_ARRAY_STRIDE), 32);
    EXPECT_EQ(integer(GL_TEXTURE_COORD_ARRAY_STRIDE), 32);
    EXPECT_EQ(integer(GL_TEXTURE_COORD_ARRAY_SIZE), 2);
    EXPECT_EQ(pointer(GL_VERTEX_ARRAY_POINTER), 0u);
    EXPECT_EQ(pointer(GL_NORMAL_ARRAY_POINTER), 12u);
    EXPECT_EQ(pointer(GL_TEXTURE_COORD_ARRAY_POINTER), 24u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---------------------------------------------------------------- class tree

TEST(MeshClassTree, BothKindsAreMeshesAndNotEachOther) {
    // Each class reports its own name, and isKindOf(a, b) holds when a is b's class or derives
    // from it, never the other way round.
    EXPECT_STREQ(engine::Mesh::staticClassInfo().name(), "Mesh");
    EXPECT_STREQ(engine::StaticMesh::staticClassInfo().name(), "StaticMesh");
    EXPECT_STREQ(DynamicMesh::staticClassInfo().name(), "DynamicMesh");
    const engine::ClassInfo* mesh = &engine::Mesh::staticClassInfo();
    const engine::ClassInfo* stat = &engine::StaticMesh::staticClassInfo();
    const engine::ClassInfo* dyn = &DynamicMesh::staticClassInfo();
    EXPECT_TRUE(engine::ClassInfo::isKindOf(mesh, &engine::class_base::staticClassInfo()));
    EXPECT_TRUE(engine::ClassInfo::isKindOf(stat, mesh));
    EXPECT_TRUE(engine::ClassInfo::isKindOf(dyn, mesh));
    EXPECT_FALSE(engine::ClassInfo::isKindOf(stat, dyn));
    EXPECT_FALSE(engine::ClassInfo::isKindOf(dyn, stat));
    EXPECT_FALSE(engine::ClassInfo::isKindOf(mesh, stat));
}

TEST_F(MeshGL, OnlyDynamicMeshesAreHandedBackByActors) {
    const DynamicMesh dynamic(kPositionOnly, DynamicMesh::TriangleList, 3);
    const auto fixed = engine::StaticMesh::create(engine::URI("mesh", "one"), squareData(0, {}));
    ASSERT_NE(fixed, nullptr);
    // Both meshes are viewed through the ActorMesh interface, where only isDynamic tells them
    // apart.
    const engine::ActorMesh& dynamicView = dynamic;
    const engine::ActorMesh& staticView = *fixed;
    EXPECT_TRUE(dynamicView.isDynamic());
    EXPECT_FALSE(staticView.isDynamic());
}

} // namespace
