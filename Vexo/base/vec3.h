#pragma once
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

// Reads x, y, z; once one fails the later ones are left as they were.
std::istream& ReadVector3(std::istream& in, Vec3& v);
// Writes x, " ", y, " ", z with the stream's float format.
std::ostream& WriteVector3(std::ostream& out, const Vec3& v);
