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

// A smooth path between two places where its rate is known at both (cubic Hermite):
// w from 0 to 1 over an interval of `span` in the rates' time unit.
struct PathPoint {
    Vec3 place;
    Vec3 rate;
};
inline PathPoint Along(const Vec3& p0, const Vec3& v0, const Vec3& p1, const Vec3& v1, double span,
                       double w) {
    const double w2 = w * w;
    const double w3 = w2 * w;
    const double h00 = 2 * w3 - 3 * w2 + 1;
    const double h10 = (w3 - 2 * w2 + w) * span;
    const double h01 = 3 * w2 - 2 * w3;
    const double h11 = (w3 - w2) * span;
    // The same polynomial's derivative, per unit of time.
    const double d00 = (6 * w2 - 6 * w) / span;
    const double d10 = 3 * w2 - 4 * w + 1;
    const double d11 = 3 * w2 - 2 * w;
    PathPoint out{};
    for (std::size_t i = 0; i < 3; ++i) {
        out.place[i] = h00 * p0[i] + h10 * v0[i] + h01 * p1[i] + h11 * v1[i];
        out.rate[i] = d00 * (p0[i] - p1[i]) + d10 * v0[i] + d11 * v1[i];
    }
    return out;
}

} // namespace qlr::sky
