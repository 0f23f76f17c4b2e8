#pragma once
// Matrix4<T>: a 4x4 affine or projective transform (Matrix4<float>).
//
// The 16 elements are stored row by row: row r, column c is m[4 * r + c].
// Points are column vectors multiplied on the right (p' = M p), so A * B
// transforms by B first and by A second; the translation of an affine matrix
// sits in m[3], m[7] and m[11]. The in-place translate, scale and rotate
// operations multiply on the right (M = M X): X acts on a point before the
// transform already in M. getGLMatrix gives the column-major copy for GL.
//
// Angles are radians. Elements are computed in T with sinf, cosf and tanf for
// float; the argument-less constructor gives the zero matrix.

#include "engine/math/ElementMath.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace engine::math {
// Writes the singular-inverse line to the debug log (Matrix4.cpp).
void reportSingularInverse();
} // namespace engine::math

template <typename T>
struct Matrix4 {
    static_assert(std::is_floating_point_v<T>, "Matrix4 holds floating elements");

    T m[16];

    Matrix4() { zero(); }

    void zero() {
        for (T& e : m)
            e = 0;
    }
    void identity() {
        zero();
        m[0] = m[5] = m[10] = m[15] = 1;
    }

    // Row i (elements 4i to 4i+3); (0, 0, 0, 0) for an index outside 0..3.
    Vector4<T> getRow(int i) const {
        if (i < 0 || i > 3) return Vector4<T>(0, 0, 0, 0);
        return Vector4<T>(m[4 * i], m[4 * i + 1], m[4 * i + 2], m[4 * i + 3]);
    }
    // Column i (elements i, i+4, i+8, i+12); (0, 0, 0, 0) outside 0..3.
    Vector4<T> getCol(int i) const {
        if (i < 0 || i > 3) return Vector4<T>(0, 0, 0, 0);
        return Vector4<T>(m[i], m[i + 4], m[i + 8], m[i + 12]);
    }
    // Sets row i to (v.x, v.y, v.z, v.w); an index outside 0..3 does nothing.
    void setRow(int i, const Vector4<T>& v) {
        if (i < 0 || i > 3) return;
        m[4 * i] = v.x;
        m[4 * i + 1] = v.y;
        m[4 * i + 2] = v.z;
        m[4 * i + 3] = v.w;
    }
    // Sets column i to (v.x, v.y, v.z, v.w); an index outside 0..3 does nothing.
    void setCol(int i, const Vector4<T>& v) {
        if (i < 0 || i > 3) return;
        m[i] = v.x;
        m[i + 4] = v.y;
        m[i + 8] = v.z;
        m[i + 12] = v.w;
    }

    void translate(const Vector3<T>& t) { *this = *this * createTranslate(t.x, t.y, t.z); }
    void scale(const Vector3<T>& s) { *this = *this * createScale(s.x, s.y, s.z); }
    void rotateX(T radians) { *this = *this * createRotateX(radians); }
    void rotateY(T radians) { *this = *this * createRotateY(radians); }
    void rotateZ(T radians) { *this = *this * createRotateZ(radians); }

    // (m[3], m[7], m[11]).
    Vector3<T> getTranslation() const { return Vector3<T>(m[3], m[7], m[11]); }
    // The diagonal (m[0], m[5], m[10]): the scale only while there is no rotation.
    Vector3<T> getScale() const { return Vector3<T>(m[0], m[5], m[10]); }

    void transpose() {
        swap(1, 4);
        swap(2, 8);
        swap(6, 9);
        swap(3, 12);
        swap(7, 13);
        swap(11, 14);
    }

    // General inverse by cofactors: every element becomes its adjugate entry
    // times 1 / determinant. A determinant that is 0, -0 or NaN writes
    // "Error: Trying to inverse matrix with determinant 0" to the debug log and
    // the matrix is still overwritten (with infinities or NaN).
    void inverseGeneral();
    // Same as inverseGeneral.
    void inverse() { inverseGeneral(); }
    // Same as inverseGeneral (no orthogonal shortcut is taken).
    void inverseOrthogonal() { inverseGeneral(); }
    Matrix4 invertedGeneral() const {
        Matrix4 r(*this);
        r.inverseGeneral();
        return r;
    }
    Matrix4 inverted() const { return invertedGeneral(); }
    Matrix4 invertedOrthogonal() const { return invertedGeneral(); }

    // Transposed copy: column-major order for OpenGL.
    Matrix4 getGLMatrix() const {
        Matrix4 r(*this);
        r.transpose();
        return r;
    }

    // this * o; each element summed over k = 0..3 in that order.
    Matrix4 operator*(const Matrix4& o) const {
        Matrix4 r{Unset()};
#if defined(__SSE__)
        if constexpr (std::is_same_v<T, float>) {
            // A row of the product at a time: the same products and sums, in
            // the same order, per element.
            const __m128 b0 = _mm_loadu_ps(o.m), b1 = _mm_loadu_ps(o.m + 4);
            const __m128 b2 = _mm_loadu_ps(o.m + 8), b3 = _mm_loadu_ps(o.m + 12);
            for (int i = 0; i < 4; ++i) {
                const float* a = m + 4 * i;
                __m128 row = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(a[0]), b0),
                                        _mm_mul_ps(_mm_set1_ps(a[1]), b1));
                row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a[2]), b2));
                row = _mm_add_ps(row, _mm_mul_ps(_mm_set1_ps(a[3]), b3));
                _mm_storeu_ps(r.m + 4 * i, row);
            }
            return r;
        }
#endif
        for (int i = 0; i < 4; ++i) {
            const T* a = m + 4 * i;
            for (int j = 0; j < 4; ++j)
                r.m[4 * i + j] =
                    a[0] * o.m[j] + a[1] * o.m[4 + j] + a[2] * o.m[8 + j] + a[3] * o.m[12 + j];
        }
        return r;
    }
    // The point (x, y, 0, 1): (m0 x + m1 y + m3, m4 x + m5 y + m7).
    Vector2<T> operator*(const Vector2<T>& v) const {
        return Vector2<T>(m[0] * v.x + m[1] * v.y + m[3], m[4] * v.x + m[5] * v.y + m[7]);
    }
    // The point (x, y, z, 1); rows 0 to 2, no division by w.
    Vector3<T> operator*(const Vector3<T>& v) const {
        return Vector3<T>(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3],
                          m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                          m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]);
    }
    // Full product.
    Vector4<T> operator*(const Vector4<T>& v) const {
        return Vector4<T>(m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w,
                          m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7] * v.w,
                          m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11] * v.w,
                          m[12] * v.x + m[13] * v.y + m[14] * v.z + m[15] * v.w);
    }

    // Bit-for-bit comparison of the 16 elements: 0 and -0 differ, a NaN
    // equals the same NaN.
    bool operator==(const Matrix4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }
    bool operator!=(const Matrix4& o) const { return !(*this == o); }

    static Matrix4 createIdentity() {
        Matrix4 r{Unset()};
        r.setRows(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        return r;
    }
    static Matrix4 createTranslate(T x, T y, T z) {
        Matrix4 r{Unset()};
        r.setRows(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
        return r;
    }
    static Matrix4 createScale(T x, T y, T z) {
        Matrix4 r{Unset()};
        r.setRows(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
        return r;
    }
    static Matrix4 createRotateX(T radians) {
        const T c = engine::math::cosOf(radians);
        const T s = engine::math::sinOf(radians);
        Matrix4 r{Unset()};
        r.setRows(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
        return r;
    }
    static Matrix4 createRotateY(T radians) {
        const T c = engine::math::cosOf(radians);
        const T s = engine::math::sinOf(radians);
        Matrix4 r{Unset()};
        r.setRows(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
        return r;
    }
    static Matrix4 createRotateZ(T radians) {
        const T c = engine::math::cosOf(radians);
        const T s = engine::math::sinOf(radians);
        Matrix4 r{Unset()};
        r.setRows(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
        return r;
    }
    // y' = y + x tan a + z tan b.
    static Matrix4 createSkewY(T a, T b) {
        Matrix4 r = createIdentity();
        r.m[4] = tanOf(a);
        r.m[6] = tanOf(b);
        return r;
    }
    // Orthographic projection. Note the signs: m[10] = +2 / (far - near) and
    // m[11] = (far + near) / (near - far); the orthographic camera relies on them.
    static Matrix4 createOrtho(T left, T right, T bottom, T top, T near, T far) {
        Matrix4 r;
        r.m[0] = 2 / (right - left);
        r.m[3] = (right + left) / (left - right);
        r.m[5] = 2 / (top - bottom);
        r.m[7] = (top + bottom) / (bottom - top);
        r.m[10] = 2 / (far - near);
        r.m[11] = (far + near) / (near - far);
        r.m[15] = 1;
        return r;
    }
    // Perspective projection onto the near plane; m[14] = -1, m[15] = 0.
    static Matrix4 createFrustum(T left, T right, T bottom, T top, T near, T far) {
        Matrix4 r;
        r.m[0] = (near + near) / (right - left);
        r.m[2] = (right + left) / (right - left);
        r.m[5] = (near + near) / (top - bottom);
        r.m[6] = (top + bottom) / (top - bottom);
        r.m[10] = (far + near) / (near - far);
        r.m[11] = far * near * -2 / (far - near);
        r.m[14] = -1;
        return r;
    }
    // `fov` is the full vertical field of view in radians. h = near tan(fov / 2),
    // the tangent taken in double precision and the product rounded to T; then
    // createFrustum(-aspect h, aspect h, -h, h, near, far).
    static Matrix4 createPerspective(T fov, T aspect, T near, T far) {
        const T h = static_cast<T>(near * std::tan(fov * 0.5));
        return createFrustum(-aspect * h, aspect * h, -h, h, near, far);
    }

private:
    // A matrix whose elements are all about to be written.
    struct Unset {};
    explicit Matrix4(Unset) {}

    // All 16 elements, row by row. A float matrix is written a row at a
    // time, so that a product reading its rows at once finds them whole.
    void setRows(T a0, T a1, T a2, T a3, T b0, T b1, T b2, T b3, T c0, T c1, T c2, T c3, T d0,
                 T d1, T d2, T d3) {
#if defined(__SSE__)
        if constexpr (std::is_same_v<T, float>) {
            _mm_storeu_ps(m, _mm_setr_ps(a0, a1, a2, a3));
            _mm_storeu_ps(m + 4, _mm_setr_ps(b0, b1, b2, b3));
            _mm_storeu_ps(m + 8, _mm_setr_ps(c0, c1, c2, c3));
            _mm_storeu_ps(m + 12, _mm_setr_ps(d0, d1, d2, d3));
            return;
        }
#endif
        const T all[16] = {a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, d0, d1, d2, d3};
        for (int i = 0; i < 16; ++i)
            m[i] = all[i];
    }
    void swap(int a, int b) {
        const T t = m[a];
        m[a] = m[b];
        m[b] = t;
    }
    static float tanOf(float x) { return tanf(x); }
    static double tanOf(double x) { return std::tan(x); }
};

template <typename T>
void Matrix4<T>::inverseGeneral() {
    const T* a = m;
    // 2x2 minors of rows 0-1 (s) and rows 2-3 (c); the determinant is their
    // Laplace expansion and each cofactor is a combination of them.
    const T s0 = a[0] * a[5] - a[4] * a[1];
    const T s1 = a[0] * a[6] - a[4] * a[2];
    const T s2 = a[0] * a[7] - a[4] * a[3];
    const T s3 = a[1] * a[6] - a[5] * a[2];
    const T s4 = a[1] * a[7] - a[5] * a[3];
    const T s5 = a[2] * a[7] - a[6] * a[3];
    const T c5 = a[10] * a[15] - a[14] * a[11];
    const T c4 = a[9] * a[15] - a[13] * a[11];
    const T c3 = a[9] * a[14] - a[13] * a[10];
    const T c2 = a[8] * a[15] - a[12] * a[11];
    const T c1 = a[8] * a[14] - a[12] * a[10];
    const T c0 = a[8] * a[13] - a[12] * a[9];

    const T det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (det == 0 || std::isnan(det)) engine::math::reportSingularInverse();
    const T r = 1 / det;

    T inv[16];
    inv[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * r;
    inv[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * r;
    inv[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * r;
    inv[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * r;
    inv[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * r;
    inv[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * r;
    inv[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * r;
    inv[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * r;
    inv[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * r;
    inv[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * r;
    inv[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * r;
    inv[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * r;
    inv[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * r;
    inv[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * r;
    inv[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * r;
    inv[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * r;
    std::memcpy(m, inv, sizeof m);
}
