#pragma once
// Reader of the Wavefront ".obj" subset that static meshes are made from.
// Pure CPU work (no GL), so it runs in tests and under the fuzzer.
//
// Each line (split at '\n'; the last may lack one) is matched with the C
// library's sscanf against, in order, " v %f %f %f " (a position),
// " vt %f %f %f " (texture coordinates from the first two values; a line
// with only two numbers is ignored), " vn %f %f %f " (a normal) and
// " f %i/%i/%i %i/%i/%i %i/%i/%i " (a triangle of position/texture/normal
// index triples); a line wins with the first pattern that fills every value,
// and any other line is ignored. So a face with more corners keeps its first
// three, and a face without texture indices ("1//1") or with positions only
// is ignored. Numbers follow sscanf: exponents, "nan" and "inf", octal and
// hexadecimal indices; the numeric locale must be "C".
//
// After all lines, every corner is resolved in file order: its indices are
// 1-based and must lie within the positions, texture coordinates and normals
// read (anywhere in the file); zero, negative (relative) and too large
// indices fail the whole text. Corners whose eight floats compare equal
// (0 equals -0, NaN equals nothing) share one vertex, numbered in order of
// first use. More than StaticMeshData::kMaxVertices distinct vertices fail.
//
// Bounds: a text of more than kMaxObjBytes fails unread; more than
// kMaxObjListed positions, texture coordinates or normals, or more than
// kMaxObjTriangles faces, fail the text when the line over the cap is met.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "resources/StaticMesh.h"

namespace engine {

constexpr size_t kMaxObjBytes = size_t(16) << 20;
constexpr size_t kMaxObjListed = size_t(1) << 20;
// What one draw of a mesh may ask for (Mesh::kMaxDrawPrimitives).
constexpr size_t kMaxObjTriangles = Mesh::kMaxDrawPrimitives;

// The mesh in `size` bytes at `data`, or nothing when the text fails (no log
// line: the caller reports). Text without faces gives a mesh with no
// triangles.
std::optional<StaticMeshData> parseObj(const uint8_t* data, size_t size);
std::optional<StaticMeshData> parseObj(const std::vector<uint8_t>& bytes);

} // namespace engine
