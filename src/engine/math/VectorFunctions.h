#pragma once
// project and reflect for Vector2 and Vector3 of int, float or double.
// Both normalise their second argument with the element type's own rules:
// a zero float direction gives NaN, and an integer direction is kept only
// when its length truncates to 1 (any other becomes zero; see Vector2.h).

#include "engine/math/ElementMath.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// The projection of a onto the direction of b: n (a . n), n = b normalised.
template <typename T>
Vector2<T> project(const Vector2<T>& a, const Vector2<T>& b) {
    const Vector2<T> n = b.normalized();
    return n * Vector2<T>::dot(a, n);
}
template <typename T>
Vector3<T> project(const Vector3<T>& a, const Vector3<T>& b) {
    const Vector3<T> n = b.normalized();
    return n * Vector3<T>::dot(a, n);
}

// v mirrored about the line through the origin along n:
// 2 (v . m) m - v, m = n normalised.
template <typename T>
Vector2<T> reflect(const Vector2<T>& v, const Vector2<T>& n) {
    const Vector2<T> m = n.normalized();
    return m * engine::math::mul(T(2), Vector2<T>::dot(v, m)) - v;
}
template <typename T>
Vector3<T> reflect(const Vector3<T>& v, const Vector3<T>& n) {
    const Vector3<T> m = n.normalized();
    return m * engine::math::mul(T(2), Vector3<T>::dot(v, m)) - v;
}
