#pragma once

// A rotation as x, y, z and the scalar part w; (0, 0, 0, 1) turns nothing.
struct Quaternion {
    Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    float x = 0;
    float y = 0;
    float z = 0;
    float w = 1;
};
