// The ".obj" reader on small texts: what each line kind contributes, how
// corners become shared vertices, and which texts fail as a whole.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "resources/ObjReader.h"

namespace {

using engine::parseObj;
using engine::StaticMeshData;

// A vertex as eight floats: position, normal, texture coordinates.
using Floats = std::vector<float>;

// Passes the string's bytes and `size()` as the length, so an embedded NUL byte stays inside the
// text the reader sees; the LineStopsAtAnEmbeddedNul case needs this.
std::optional<StaticMeshData> parseText(const std::string& text) {
    return parseObj(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Flattens a vertex in the same order as the rows of the expected data: position, then normal,
// then texture coordinates. The float index `k` reported by `hasVertices` counts in this order, so
// 6 and 7 are the texture coordinates.
Floats floatsOf(const engine::StaticMeshVertex& v) {
    return {v.position.x, v.position.y, v.position.z,  v.normal.x,
            v.normal.y,   v.normal.z,   v.texCoords.x, v.texCoords.y};
}

// Equal as stored: NaN matches NaN, and the sign of zero counts.
bool sameFloat(float a, float b) {
    // Handles NaN first because `==` is false for NaN against anything. This lets an expected NaN
    // row match a stored NaN, as the NaN corners case needs.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // `==` treats -0 and 0 as equal, so `signbit` also has to agree. The negative-zero case relies
    // on this to check that the -0 written first is the value kept.
    return a == b && std::signbit(a) == std::signbit(b);
}

::testing::AssertionResult hasVertices(const StaticMeshData& mesh,
                                       const std::vector<Floats>& expected) {
    // Compares the counts first so the loop below never indexes past the end of either list.
    if (mesh.vertices.size() != expected.size())
        return ::testing::AssertionFailure()
               << mesh.vertices.size() << " vertices, expected " << expected.size();
    // Stops at the first mismatch and names it. For example, "vertex 3 float 6 is 0, expected 1"
    // means the fourth vertex has the wrong first texture coordinate.
    for (size_t i = 0; i < expected.size(); ++i) {
        const Floats actual = floatsOf(mesh.vertices[i]);
        for (size_t k = 0; k < 8; ++k)
            if (!sameFloat(actual[k], expected[i][k]))
                return ::testing::AssertionFailure()
                       << "vertex " << i << " float " << k << " is " << actual[k] << ", expected "
                       << expected[i][k];
    }
    return ::testing::AssertionSuccess();
}

// Three corners of a triangle in the xy plane, normal +z, and their
// texture coordinates.
const char* const kTriangleData = "v 0 0 0\n"
                                  "v 1 0 0\n"
                                  "v 0 1 0\n"
                                  "vt 0 0 0\n"
                                  "vt 1 0 0\n"
                                  "vt 0 1 0\n"
                                  "vn 0 0 1\n";
// Corner i takes position i, texture coordinate i and normal 1 of `kTriangleData`. The third
// number of each "vt" line is dropped: "vt 1 0 0" becomes texture (1, 0), which gives the row {1,
// 0, 0, 0, 0, 1, 1, 0}.
const std::vector<Floats> kTriangleVertices = {
    {0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 0, 1, 0, 1}};

// One accepted text with the vertices and 16-bit indices it must yield exactly. `name` is both the
// printed value and the generated test name, so it must be unique and contain only letters and
// digits.
struct ValidCase {
    const char* name;
    std::string text;
    std::vector<Floats> vertices;
    std::vector<uint16_t> indices;
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const ValidCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjReaderValid : public ::testing::TestWithParam<ValidCase> {};

// Vertices are compared float by float with `sameFloat`, and indices must match exactly and in
// order.
TEST_P(ObjReaderValid, GivesExactVerticesAndIndices) {
    const ValidCase& c = GetParam();
    const std::optional<StaticMeshData> mesh = parseText(c.text);
    // ASSERT rather than EXPECT, so a failed parse ends the test before `*mesh` is read.
    ASSERT_TRUE(mesh.has_value());
    EXPECT_TRUE(hasVertices(*mesh, c.vertices));
    EXPECT_EQ(mesh->indices, c.indices);
}

// Used in expected rows, where `sameFloat` matches them against the parsed "inf" and "nan" values.
const float kInf = INFINITY;
const float kNaN = NAN;

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjReaderValid,
    ::testing::Values(
        ValidCase{"SingleTriangle",
                  std::string(kTriangleData) + "f 1/1/1 2/2/1 3/3/1\n",
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"QuadKeepsItsFirstThreeCorners",
                  std::string(kTriangleData) + "v 1 1 0\nf 1/1/1 2/2/1 3/3/1 4/1/1\n",
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"IdenticalCornersShareOneVertex",
                  std::string(kTriangleData) +
                      "v 1 1 0\nf 1/1/1 2/2/1 3/3/1\nf 3/3/1 2/2/1 4/1/1\n",
                  {kTriangleVertices[0],
                   kTriangleVertices[1],
                   kTriangleVertices[2],
                   {1, 1, 0, 0, 0, 1, 0, 0}},
                  {0, 1, 2, 2, 1, 3}},
        ValidCase{"SamePositionWithOtherTexCoordsIsASecondVertex",
                  std::string(kTriangleData) + "f 1/1/1 2/2/1 3/3/1\nf 1/2/1 2/2/1 3/3/1\n",
                  {kTriangleVertices[0],
                   kTriangleVertices[1],
                   kTriangleVertices[2],
                   {0, 0, 0, 0, 0, 1, 1, 0}},
                  {0, 1, 2, 3, 1, 2}},
        // Sharing compares the stored floats, not the indices written.
        ValidCase{"EqualValuesUnderOtherIndicesShareOneVertex",
                  "v 5 6 7\nv 5 6 7\nvt 0.5 0.25 1\nvt 0.5 0.25 9\nvn 0 1 0\nvn 0 1 0\n"
                  "f 1/1/1 2/2/2 1/2/1\n",
                  {{5, 6, 7, 0, 1, 0, 0.5f, 0.25f}},
                  {0, 0, 0}},
        ValidCase{"NegativeZeroEqualsZeroAndTheFirstIsKept",
                  "v -0 0 0\nv 0 0 0\nv 1 0 0\nvt 0 0 0\nvn 0 0 1\n"
                  "f 1/1/1 2/1/1 3/1/1\n",
                  {{-0.0f, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0, 0}},
                  {0, 0, 1}},
        ValidCase{
            "NaNCornersNeverShareAVertex",
            "v nan 0 0\nvt 0 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n",
            {{kNaN, 0, 0, 0, 0, 1, 0, 0}, {kNaN, 0, 0, 0, 0, 1, 0, 0}, {kNaN, 0, 0, 0, 0, 1, 0, 0}},
            {0, 1, 2}},
        ValidCase{"InfinitiesAreKeptAndShared",
                  "v inf -inf 0\nvt 0 0 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n",
                  {{kInf, -kInf, 0, 0, 0, 1, 0, 0}},
                  {0, 0, 0}},
        ValidCase{"OtherLineKindsAreIgnored",
                  "# a comment\nmtllib a.mtl\no thing\ng group\nusemtl red\ns 1\nl 1 2\n" +
                      std::string(kTriangleData) + "f 1/1/1 2/2/1 3/3/1\n",
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"TexCoordLineWithTwoNumbersIsNotCounted",
                  "v 0 0 0\nvt 9 9\nvt 0.5 0.5 0\nvn 0 0 1\nf 1/1/1 1/1/1 1/1/1\n",
                  {{0, 0, 0, 0, 0, 1, 0.5f, 0.5f}},
                  {0, 0, 0}},
        ValidCase{"FacesWithoutTexCoordIndicesAreIgnored",
                  std::string(kTriangleData) + "f 1//1 2//1 3//1\nf 1 2 3\nf 1/1 2/2 3/3\n",
                  {},
                  {}},
        ValidCase{"OctalAndHexadecimalIndices",
                  std::string(kTriangleData) + "f 01/0x1/1 02/0x2/01 03/0X3/0x1\n",
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"FacesMayComeBeforeWhatTheyIndex",
                  "f 1/1/1 2/2/1 3/3/1\n" + std::string(kTriangleData),
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"BlanksCarriageReturnsExponentsAndNoFinalNewline",
                  "  v 0 0 0\r\n\tv 1e0 0 0\r\nv 0 10e-1 0\r\nvt 0 0 0\r\nvt 1 0 0\r\n"
                  "vt 0 1 0\r\nvn 0 0 1\r\n  f 1/1/1   2/2/1 3/3/1",
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"KeywordNeedsNoBlankBeforeTheFirstNumber",
                  "v0 0 0\nv1 0 0\nv 0 1 0\nvt0 0 0\nvt 1 0 0\nvt 0 1 0\nvn0 0 1\n"
                  "f1/1/1 2/2/1 3/3/1\n",
                  kTriangleVertices,
                  {0, 1, 2}},
        // A line ends its values at a NUL byte; the next line is read as usual.
        ValidCase{"LineStopsAtAnEmbeddedNul",
                  "v 0 0 0\nv 5 5" + std::string(1, '\0') + " 5\n" +
                      std::string(kTriangleData).substr(8) + "f 1/1/1 2/2/1 3/3/1\n",
                  kTriangleVertices,
                  {0, 1, 2}},
        ValidCase{"EmptyTextIsAMeshWithoutTriangles", "", {}, {}},
        ValidCase{"VerticesWithoutFacesGiveNoVertices", kTriangleData, {}, {}}),
    [](const ::testing::TestParamInfo<ValidCase>& info) { return info.param.name; });

// A text the reader must reject. Only the name and the text are needed, because no partial mesh
// may come back.
struct InvalidCase {
    const char* name;
    std::string text;
};

void PrintTo(const InvalidCase& c, std::ostream* os) {
    *os << c.name;
}

class ObjReaderInvalid : public ::testing::TestWithParam<InvalidCase> {};

// A single bad index anywhere rejects the whole text. In BadCornerInALaterFace the first face is
// valid, and the text still yields no mesh.
TEST_P(ObjReaderInvalid, FailsTheWholeText) {
    EXPECT_FALSE(parseText(GetParam().text).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjReaderInvalid,
    ::testing::Values(
        InvalidCase{"PositionIndexZero", std::string(kTriangleData) + "f 0/1/1 2/2/1 3/3/1\n"},
        InvalidCase{"PositionIndexPastTheEnd",
                    std::string(kTriangleData) + "f 1/1/1 2/2/1 4/3/1\n"},
        InvalidCase{"NegativeRelativePositionIndex",
                    std::string(kTriangleData) + "f -1/1/1 2/2/1 3/3/1\n"},
        InvalidCase{"TexCoordIndexPastTheEnd",
                    std::string(kTriangleData) + "f 1/1/1 2/4/1 3/3/1\n"},
        InvalidCase{"NegativeTexCoordIndex", std::string(kTriangleData) + "f 1/-3/1 2/2/1 3/3/1\n"},
        InvalidCase{"NormalThreeWithTwoNormals",
                    std::string(kTriangleData) + "vn 0 1 0\nf 1/1/1 2/2/2 3/3/3\n"},
        InvalidCase{"NormalIndexZero", std::string(kTriangleData) + "f 1/1/1 2/2/0 3/3/1\n"},
        InvalidCase{"OnlyTwoValueTexCoords",
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n"},
        InvalidCase{"HexIndexPastTheEnd", std::string(kTriangleData) + "f 1/1/1 2/2/1 0x10/3/1\n"},
        InvalidCase{"BadCornerInALaterFace",
                    std::string(kTriangleData) + "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 2/2/1 3/3/2\n"},
        InvalidCase{"FaceWithoutAnyVertexData", "f 1/1/1 1/1/1 1/1/1\n"}),
    [](const ::testing::TestParamInfo<InvalidCase>& info) { return info.param.name; });

// `count` distinct positions (one texture coordinate, one normal) used by
// faces that walk through them in order, wrapping to the first ones.
std::string textWithDistinctVertices(size_t count) {
    // Position i is written as "v i 0 0", so every position differs and a vertex's x reveals which
    // line it came from.
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += "v " + std::to_string(i) + " 0 0\n";
    text += "vt 0 0 0\nvn 0 0 1\n";
    // Steps three corners at a time, so the face count is count / 3 rounded up. For 65536 that is
    // 21846 faces.
    for (size_t corner = 0; corner < count; corner += 3) {
        text += "f";
        for (size_t k = 0; k < 3; ++k)
            text += " " + std::to_string((corner + k) % count + 1) + "/1/1";
        text += "\n";
    }
    return text;
}

// 65536 distinct vertices are exactly as many as 16-bit indices can address, 0 to 65535.
TEST(ObjReaderLimit, SixtyFiveThousandFiveHundredThirtySixVerticesFit) {
    const std::optional<StaticMeshData> mesh = parseText(textWithDistinctVertices(65536));
    ASSERT_TRUE(mesh.has_value());
    ASSERT_EQ(mesh->vertices.size(), 65536u);
    // 21846 faces of three corners give 65538 indices. This is two more than the vertex count,
    // because the last face wraps.
    ASSERT_EQ(mesh->indices.size(), 3u * 21846u);
    // The last face is the last vertex and then the first two again.
    const size_t n = mesh->indices.size();
    // n - 4 is the last corner of the second-to-last face. That face is corners 65532 to 65534.
    EXPECT_EQ(mesh->indices[n - 4], 65534);
    EXPECT_EQ(mesh->indices[n - 3], 65535);
    EXPECT_EQ(mesh->indices[n - 2], 0);
    EXPECT_EQ(mesh->indices[n - 1], 1);
    // x equals the position's number, so this confirms vertex 65535 came from the last "v" line.
    EXPECT_EQ(mesh->vertices[65535].position.x, 65535.0f);
}

// A 65537th distinct vertex cannot be indexed in 16 bits. The test expects no mesh at all, not a
// truncated one.
TEST(ObjReaderLimit, OneMoreDistinctVertexFailsTheText) {
    EXPECT_FALSE(parseText(textWithDistinctVertices(65537)).has_value());
}

// Calls `parseObj` directly because `parseText` always passes a non-null pointer. A null pointer
// with length 0 must give the same empty mesh as the empty text.
TEST(ObjReaderInput, NullDataIsAnEmptyText) {
    const std::optional<StaticMeshData> mesh = parseObj(nullptr, 0);
    ASSERT_TRUE(mesh.has_value());
    EXPECT_TRUE(mesh->vertices.empty());
    EXPECT_TRUE(mesh->indices.empty());
}

} // namespace
