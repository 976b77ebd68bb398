#pragma once
#include <cmath>

// A directed edge in the ground plane (x, z): direction (dx, dz) from its
// start (x0, z0) to its end, normal (dz, -dx) and the constant that makes
// Evaluate zero on the edge's line.
struct NavEdge2D {
    float dx = 0, dz = 0;
    float x0 = 0, z0 = 0;
    float nx = 0, nz = 0;
    float c = 0;

    static NavEdge2D FromPoints(float ax, float az, float bx, float bz)
    {
        NavEdge2D e;
        e.dx = bx - ax;
        e.dz = bz - az;
        e.x0 = ax;
        e.z0 = az;
        e.nx = e.dz;
        e.nz = -e.dx;
        e.c = e.dx * az - e.dz * ax;
        return e;
    }

    float EndX() const { return x0 + dx; }
    float EndZ() const { return z0 + dz; }
    // Edge function: zero on the line, its sign tells the side.
    float Evaluate(float x, float z) const { return dz * x - dx * z + c; }
    float SignedDistance(float x, float z) const
    {
        const float length = std::sqrt(dx * dx + dz * dz);
        return length > 0 ? ((x - x0) * dz - (z - z0) * dx) / length : 0.0f;
    }
    // 2 on the inner side beyond the tolerance, 1 on the outer side, 0 on the line.
    int Classify(float x, float z, float tolerance) const
    {
        const float d = SignedDistance(x, z);
        return d > tolerance ? 2 : (d < -tolerance ? 1 : 0);
    }
    // Where the segment from (sx, sz) along (vx, vz) meets this edge's line:
    // 2 when both parameters lie in [0, 1], 3 when only the edge's does, 4
    // when only the segment's does, 1 when neither; 5 for parallel lines
    // apart, 0 for the same line. point receives the crossing.
    int Intersect(float sx, float sz, float vx, float vz, float* px, float* pz) const
    {
        const float wx = sx - x0, wz = sz - z0;
        const float cross = vx * dz - vz * dx;
        const float k = dx * wz - dz * wx;
        if (cross == 0)
            return k != 0 ? 5 : 0;
        const float u = k / cross;
        const float t = (vx * wz - vz * wx) / cross;
        *px = sx + u * vx;
        *pz = sz + u * vz;
        const bool uIn = u >= 0 && u <= 1;
        const bool tIn = t >= 0 && t <= 1;
        if (uIn && tIn)
            return 2;
        if (tIn)
            return 3;
        return uIn ? 4 : 1;
    }
};

// A point in the ground plane.
struct PointXZ {
    float x = 0, z = 0;
};
