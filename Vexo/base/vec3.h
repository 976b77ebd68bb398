#pragma once
#include <cmath>
#include <iosfwd>

// Three floats: a position, a direction or a scale.
struct Vec3 {
    Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    float x = 0;
    float y = 0;
    float z = 0;
};

// Component-wise arithmetic, in the one order of operations every user
// relies on for equal results.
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

// Reads x, y, z; once one fails the later ones are left as they were.
std::istream& ReadVector3(std::istream& in, Vec3& v);
// Writes x, " ", y, " ", z with the stream's float format.
std::ostream& WriteVector3(std::ostream& out, const Vec3& v);
