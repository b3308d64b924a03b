#pragma once

// The little vector arithmetic the sky's frames need, on ERFA's three-vectors and matrices.

#include "erfa_calls.h"

#include <cmath>
#include <cstddef>

namespace qlr::sky {

using erfa::Mat3;
using erfa::Vec3;

inline Vec3 Times(const Mat3& m, const Vec3& v) {
    Vec3 out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
    }
    return out;
}

inline double Dot(const Vec3& a, const Vec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

inline double Norm(const Vec3& v) {
    return std::sqrt(Dot(v, v));
}

inline Vec3 Scaled(const Vec3& v, double k) {
    return {v[0] * k, v[1] * k, v[2] * k};
}

inline Vec3 Minus(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// a + (b - a) w: linear between two places.
inline Vec3 Between(const Vec3& a, const Vec3& b, double w) {
    return {a[0] + (b[0] - a[0]) * w, a[1] + (b[1] - a[1]) * w, a[2] + (b[2] - a[2]) * w};
}

} // namespace qlr::sky
