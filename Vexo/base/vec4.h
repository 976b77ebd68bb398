#pragma once

// Four floats: a homogeneous position or a rectangle.
struct Vec4 {
    Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    bool operator!=(const Vec4& o) const { return !(*this == o); }

    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;
};
