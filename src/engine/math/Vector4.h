#pragma once
// Vector4<T>: a homogeneous vector (Vector4<float>). The constructors that
// take one or three values set w to 1; the argument-less one gives
// (0, 0, 0, 0). Length and normalisation use x, y and z only and leave w as
// it is; dot sums all four products. There is no division.

#include "engine/math/ElementMath.h"

template <typename T>
struct Vector4 {
    T x;
    T y;
    T z;
    T w;

    Vector4() : x(0), y(0), z(0), w(0) {}
    explicit Vector4(T s) : x(s), y(s), z(s), w(1) {}
    Vector4(T x_, T y_, T z_) : x(x_), y(y_), z(z_), w(1) {}
    Vector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}

    // Length of (x, y, z).
    T length() const { return engine::math::lengthFromSquare(lengthSqrd()); }
    T lengthSqrd() const {
        using namespace engine::math;
        return add(add(mul(x, x), mul(y, y)), mul(z, z));
    }

    // Scales x, y and z by the reciprocal of their length; w is kept.
    void normalize() {
        using namespace engine::math;
        const T r = reciprocal(length());
        x = mul(x, r);
        y = mul(y, r);
        z = mul(z, r);
    }
    Vector4 normalized() const {
        Vector4 v(*this);
        v.normalize();
        return v;
    }

    // All four products.
    static T dot(const Vector4& a, const Vector4& b) {
        using namespace engine::math;
        return add(add(add(mul(a.x, b.x), mul(a.y, b.y)), mul(a.z, b.z)), mul(a.w, b.w));
    }

    // Negates x, y and z; w is kept.
    Vector4 operator-() const {
        using namespace engine::math;
        return Vector4(negate(x), negate(y), negate(z), w);
    }
    // x, y and z only; the result keeps this vector's w.
    Vector4 operator+(const Vector4& o) const {
        using namespace engine::math;
        return Vector4(add(x, o.x), add(y, o.y), add(z, o.z), w);
    }
    Vector4 operator-(const Vector4& o) const {
        using namespace engine::math;
        return Vector4(sub(x, o.x), sub(y, o.y), sub(z, o.z), w);
    }
    // All four components.
    Vector4 operator*(const Vector4& o) const {
        using namespace engine::math;
        return Vector4(mul(x, o.x), mul(y, o.y), mul(z, o.z), mul(w, o.w));
    }
    // x, y and z scaled; w is kept.
    Vector4 operator*(T s) const {
        using namespace engine::math;
        return Vector4(mul(x, s), mul(y, s), mul(z, s), w);
    }

    // Numeric comparison of all four components.
    bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vector4& o) const { return !(*this == o); }
};
