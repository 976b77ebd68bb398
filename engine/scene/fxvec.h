#pragma once
#include <cmath>

#include "Vexo/base/vec3.h"
#include "engine/device/matrix.h"
#include "engine/device/quaternion.h"

// Vector and matrix helpers of the effect objects: the arithmetic of
// Vexo/base/vec3.h, and rows, directions and turns.
namespace fxvec {

using ::Add;
using ::Cross;
using ::Dot;
using ::Length;
using ::Mul;
using ::Normalize;
using ::Sub;

inline Vec3 Row(const Matrix& m, int r) { return Vec3(m.m[r][0], m.m[r][1], m.m[r][2]); }
inline void SetRow(Matrix& m, int r, const Vec3& v)
{
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
}
inline Vec3 TransformDir(const Matrix& m, const Vec3& v)
{
    Vec3 out;
    m.TransformNormal(out, v);
    return out;
}

// v turned about the unit axis n by the angle whose half is half (radians):
// q v q^-1 with q = (n sin half, cos half).
inline Vec3 Rotate(const Vec3& v, const Vec3& n, float half)
{
    const float s = std::sin(half), c = std::cos(half);
    Vec3 q(n.x * s, n.y * s, n.z * s);
    float w = c;
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + w * w);
    if (len > 0) {
        q = Mul(q, 1.0f / len);
        w /= len;
    }
    // v' = v + 2w (q x v) + 2 q x (q x v)
    const Vec3 t = Mul(Cross(q, v), 2.0f);
    return Add(Add(v, Mul(t, w)), Cross(q, t));
}

}  // namespace fxvec
