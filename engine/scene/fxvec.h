#pragma once
#include <cmath>

#include "Vexo/base/vec3.h"
#include "engine/device/matrix.h"
#include "engine/device/quaternion.h"

// Small vector arithmetic for the effect objects. Kept in its own namespace
// so that it never collides with operators other code may give Vec3.
namespace fxvec {

inline Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline Vec3 Sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
inline Vec3 Mul(const Vec3& a, float s) { return Vec3(a.x * s, a.y * s, a.z * s); }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
inline float Length(const Vec3& a) { return std::sqrt(Dot(a, a)); }
// Unit length, or a as it is when it has none.
inline Vec3 Normalize(const Vec3& a)
{
    const float l = Length(a);
    return l > 0 ? Mul(a, 1.0f / l) : a;
}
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
