// Where the ground is under a point, which way it faces, whether it may be
// walked on, and the triangle queries of picking and placement.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/scene/fxvec.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dcworld.h"

namespace {

int Round(float v) { return static_cast<int>(v + 0.5f); }
float Clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return Add(a, Mul(Sub(b, a), t)); }

// Clips the x/z projection of a..b to the unit square; false when nothing is left.
bool ClipUnitSquare(const Vec3& a, const Vec3& b, float* t0, float* t1)
{
    float lo = 0, hi = 1;
    const float p[4] = {-(b.x - a.x), b.x - a.x, -(b.z - a.z), b.z - a.z};
    const float q[4] = {a.x, 1 - a.x, a.z, 1 - a.z};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const float r = q[i] / p[i];
        if (p[i] < 0)
            lo = std::max(lo, r);
        else
            hi = std::min(hi, r);
    }
    if (!(lo <= hi))
        return false;
    *t0 = lo;
    *t1 = hi;
    return true;
}

}  // namespace

uint16_t DcTerrain::GetSample(int x, int z) const
{
    if (samples_.empty())
        return 0;
    x = std::clamp(x, 0, width_);
    z = std::clamp(z, 0, height_);
    return samples_[static_cast<size_t>(z) * (width_ + 1) + x];
}

float DcTerrain::GetSampleHeight(float u, float v) const
{
    u = Clamp01(u);
    v = Clamp01(v);
    const int column = Round(u / extentX_ * width_);
    const int row = Round(v / extentZ_ * height_);
    if (samples_.empty() || column < 0 || row < 0 || column > width_ || row > height_)
        return 0;
    return samples_[static_cast<size_t>(row) * (width_ + 1) + column] / 65535.0f;
}

uint8_t DcTerrain::GetMapValue(float u, float v, int slot) const
{
    const DcTerrainMap* map = nullptr;
    if (slot >= 0) {
        if (const DcTerrainLayer* layer = GetLayer(slot))
            map = &layer->Map;
    } else if (-1 - slot < kAuxCount) {
        map = &aux_[-1 - slot].Map;
    }
    if (!map || !map->HasData() || !std::isfinite(u) || !std::isfinite(v))
        return 0;
    const float cx = (map->Width - 1) * u, cz = (map->Height - 1) * v;
    if (cx < -0.5f || cz < -0.5f || cx > map->Width || cz > map->Height)
        return 0;
    return map->ValueAt(Round(cx), Round(cz), MapSetValue);
}

float DcTerrain::GetHeightAt(float x, float z, bool interpolate) const
{
    const Vec3 local = ToLocal(Vec3(x, 0, z));
    const float u = Clamp01(local.x), v = Clamp01(local.z);
    float height = 0;
    if (!interpolate) {
        height = GetSampleHeight(u, v);
    } else {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        const float ua = std::floor(w * u) / w, va = std::floor(h * v) / h;
        const float a = GetSampleHeight(ua, va), b = GetSampleHeight(ua, va + 1 / h);
        const float c = GetSampleHeight(ua + 1 / w, va), d = GetSampleHeight(ua + 1 / w, va + 1 / h);
        const float fu = (u - ua) * w, fv = (v - va) * h;
        const float near = a + (c - a) * fu, far = b + (d - b) * fu;
        height = near + (far - near) * fv;
    }
    return ToWorld(Vec3(u, height, v)).y;
}

Vec3 DcTerrain::GetGroundNormal(float x, float z) const
{
    const Vec3 local = ToLocal(Vec3(x, 0, z));
    const float u = Clamp01(local.x), v = Clamp01(local.z);
    // The local heights lie in [0, 1]: a bounded vertical segment meets the
    // same triangle as an unbounded one.
    std::vector<Vec3> found;
    if (CollectTrianglesOnSegment(Vec3(u, 2, v), Vec3(u, -1, v), width_ * u, height_ * v, 2, found) == 4)
        return Cross(Sub(found[2], found[1]), Sub(found[3], found[1]));
    const int column = std::clamp(Round(u / extentX_ * width_), 0, width_);
    const int row = std::clamp(Round(v / extentZ_ * height_), 0, height_);
    const size_t index = static_cast<size_t>(row) * (width_ + 1) + column;
    return index < normals_.size() ? normals_[index] : Vec3(0, 1, 0);
}

uint8_t DcTerrain::GetLayerValueAt(float x, float z, int slot) const
{
    const Vec3 local = ToLocal(Vec3(x, 0, z));
    return GetMapValue(Clamp01(local.x), Clamp01(local.z), slot);
}

bool DcTerrain::IsWalkableAt(float x, float z) const
{
    return GetLayerValueAt(x, z, -1) > 1;
}

void DcTerrain::CellTriangles(float u, float v, float du, float dv, int row, Vec3 out[2][3]) const
{
    const Vec3 c00(u, GetSampleHeight(u, v), v);
    const Vec3 c10(u + du, GetSampleHeight(u + du, v), v);
    const Vec3 c01(u, GetSampleHeight(u, v + dv), v + dv);
    const Vec3 c11(u + du, GetSampleHeight(u + du, v + dv), v + dv);
    if (row % 2 == 0) {
        out[0][0] = c00, out[0][1] = c01, out[0][2] = c11;
        out[1][0] = c00, out[1][1] = c11, out[1][2] = c10;
    } else {
        out[0][0] = c00, out[0][1] = c01, out[0][2] = c10;
        out[1][0] = c01, out[1][1] = c11, out[1][2] = c10;
    }
}

int DcTerrain::CollectTrianglesOnSegment(const Vec3& localStart, const Vec3& localEnd, float column, float row,
                                         float reach, std::vector<Vec3>& out) const
{
    if (samples_.empty())
        return 0;
    const float du = 1.0f / (width_ + 1), dv = 1.0f / (height_ + 1);
    const float u0 = Clamp01((column - reach) * du), u1 = Clamp01((column + reach) * du);
    const float v0 = Clamp01((row - reach) * dv), v1 = Clamp01((row + reach) * dv);
    const float length = std::sqrt(Dot(Sub(localEnd, localStart), Sub(localEnd, localStart)));
    const int rows = static_cast<int>((v1 - v0) / dv) + 1;
    const int columns = static_cast<int>((u1 - u0) / du) + 1;
    for (int i = 0; i < rows; ++i) {
        const float v = v0 + i * dv;
        const int number = static_cast<int>(std::floor((height_ + 1) * v));
        for (int j = 0; j < columns; ++j) {
            const float u = u0 + j * du;
            Vec3 triangles[2][3];
            CellTriangles(u, v, du, dv, number, triangles);
            for (auto& triangle : triangles) {
                const float d = IntersectSegmentTriangle(localStart, localEnd, triangle);
                if (d < 0)
                    continue;
                const Vec3 hit = length > 0 ? Lerp(localStart, localEnd, d / length) : localStart;
                out.push_back(ToWorld(hit));
                for (const Vec3& corner : triangle)
                    out.push_back(ToWorld(corner));
                return 4;
            }
        }
    }
    return 0;
}

bool DcTerrain::TraceWalk(const Vec3& start, const Vec3& end, Vec3* reached) const
{
    const DcTerrainMap& nav = aux_[kNavLayer].Map;
    if (!nav.HasData())
        return false;
    const Vec3 s = ToLocal(start), e = ToLocal(end);
    float t0 = 0, t1 = 0;
    if (!ClipUnitSquare(s, e, &t0, &t1))
        return false;
    const Vec3 cs = Lerp(s, e, t0), ce = Lerp(s, e, t1);
    const float sx = static_cast<float>(nav.Width - 1), sz = static_cast<float>(nav.Height - 1);
    const int x0 = Round(sx * cs.x), z0 = Round(sz * cs.z);
    const int x1 = Round(sx * ce.x), z1 = Round(sz * ce.z);
    auto passable = [&](int x, int z) { return nav.ValueAt(x, z, MapSetValue) >= 2; };
    // Bresenham from the start cell (not tested) to the end cell; (px, pz)
    // trails one cell behind (x, z).
    int x = x0, z = z0, px = x0, pz = z0, passed = 0;
    bool blocked = false;
    const int dx = std::abs(x1 - x0), dz = std::abs(z1 - z0);
    const int stepX = x1 >= x0 ? 1 : -1, stepZ = z1 >= z0 ? 1 : -1;
    const bool xMajor = dx >= dz;
    const int major = xMajor ? dx : dz, minor = xMajor ? dz : dx;
    int error = major / 2;
    for (int i = 0; i < major; ++i) {
        px = x;
        pz = z;
        if (xMajor)
            x += stepX;
        else
            z += stepZ;
        error -= minor;
        if (error < 0) {
            if (xMajor)
                z += stepZ;
            else
                x += stepX;
            error += major;
        }
        if (!passable(x, z)) {
            blocked = true;
            break;
        }
        ++passed;
    }
    if (!blocked) {
        if (GetMapValue(ce.x, ce.z, -1) > 1)
            return true;
        // The end cell itself blocks: the walk stops before it.
        if (passed > 0)
            --passed;
    }
    if (!reached)
        return false;
    if (passed == 0) {
        *reached = start;
        return false;
    }
    const int lastX = px, lastZ = pz;
    // The border between the last passable cell and the blocking one.
    const float bu = sx > 0 ? (lastX + x) * 0.5f / sx : 0.0f;
    const float bv = sz > 0 ? (lastZ + z) * 0.5f / sz : 0.0f;
    float dirX = e.x - s.x, dirZ = e.z - s.z;
    const float len = std::sqrt(dirX * dirX + dirZ * dirZ);
    if (!(len > 0)) {
        *reached = start;
        return false;
    }
    dirX /= len;
    dirZ /= len;
    const float distance = std::sqrt((bu - cs.x) * (bu - cs.x) + (bv - cs.z) * (bv - cs.z));
    const float u = cs.x + dirX * distance, v = cs.z + dirZ * distance;
    *reached = ToWorld(Vec3(u, GetSampleHeight(u, v), v));
    return false;
}

void DcTerrain::ForEachTriangleOnRay(const Vec3& start, const Vec3& end, TriangleCallback callback, void* user)
{
    if (samples_.empty() || !callback)
        return;
    const Vec3 s = ToLocal(start), e = ToLocal(end);
    float t0 = 0, t1 = 0;
    if (!ClipUnitSquare(s, e, &t0, &t1))
        return;
    const Vec3 a = Lerp(s, e, t0), b = Lerp(s, e, t1);
    const float m = static_cast<float>(std::max(width_, height_));
    const float span = std::max(std::fabs(b.x - a.x), std::fabs(b.z - a.z)) * m;
    const int steps = std::max(1, static_cast<int>(std::ceil(std::min(span, 1e6f))));
    float previous = 0;
    int hitColumn = -1, hitRow = -1;
    for (int i = 0; i <= steps; ++i) {
        const Vec3 p = Lerp(a, b, static_cast<float>(i) / steps);
        const float diff = p.y - GetSampleHeight(p.x, p.z);
        if (i > 0 && ((previous >= 0 && diff <= 0) || (previous <= 0 && diff >= 0))) {
            hitColumn = Round(Clamp01(p.x) / extentX_ * width_);
            hitRow = Round(Clamp01(p.z) / extentZ_ * height_);
            break;
        }
        previous = diff;
    }
    if (hitColumn < 0)
        return;
    std::vector<Vec3> found;
    if (CollectTrianglesOnSegment(s, e, hitColumn * extentX_, hitRow * extentZ_, 2, found) != 4)
        return;
    const Vec3 hitLocal = ToLocal(found[0]);
    if (GetMapValue(hitLocal.x, hitLocal.z, 0) <= 1)
        return;  // layer 0's map is the terrain's hole mask
    const Vec3 corners[3] = {found[1], found[2], found[3]};
    callback(corners, Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])), user);
}

float DcTerrain::IntersectRay(const Vec3& start, const Vec3& end, Vec3* hit)
{
    struct First {
        bool found = false;
        Vec3 corners[3];
    } first;
    ForEachTriangleOnRay(
        start, end,
        [](const Vec3* points, const Vec3&, void* user) {
            First* f = static_cast<First*>(user);
            f->found = true;
            std::copy(points, points + 3, f->corners);
            return false;
        },
        &first);
    if (!first.found)
        return FLT_MAX;
    if (hit)
        std::copy(first.corners, first.corners + 3, hit);
    const Vec3 normal = Cross(Sub(first.corners[1], first.corners[0]), Sub(first.corners[2], first.corners[0]));
    const float denominator = Dot(normal, Sub(end, start));
    float t = -1;
    if (denominator != 0)
        t = Dot(normal, Sub(first.corners[0], start)) / denominator;
    const Vec3 point = (t >= 0 && t <= 1) ? Lerp(start, end, t) : first.corners[0];
    return std::sqrt(Dot(Sub(point, start), Sub(point, start)));
}

template <class Visit>
void DcTerrain::ForEachCellTriangle(const Vec3& a, const Vec3& b, Visit visit) const
{
    const Vec3 lo(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    const Vec3 hi(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    if (!std::isfinite(lo.x) || !std::isfinite(lo.z) || !std::isfinite(hi.x) || !std::isfinite(hi.z))
        return;
    const float w = static_cast<float>(width_), h = static_cast<float>(height_);
    const float u0 = Clamp01(std::floor(w * lo.x) / w), u1 = Clamp01(std::floor(w * hi.x) / w);
    const float v0 = Clamp01(std::floor(h * lo.z) / h), v1 = Clamp01(std::floor(h * hi.z) / h);
    const int rows = Round((v1 - v0) * h) + 1, columns = Round((u1 - u0) * w) + 1;
    for (int i = 0; i < rows; ++i) {
        const float v = v0 + i / h;
        const int number = static_cast<int>(std::floor(h * v));
        for (int j = 0; j < columns; ++j) {
            Vec3 triangles[2][3];
            CellTriangles(u0 + j / w, v, 1 / w, 1 / h, number, triangles);
            for (auto& triangle : triangles) {
                if (!std::any_of(triangle, triangle + 3,
                                 [&](const Vec3& c) { return c.y >= lo.y && c.y <= hi.y; }))
                    continue;
                if (!visit(triangle))
                    break;
            }
        }
    }
}

void DcTerrain::ForEachTriangleInBox(const Vec3& min, const Vec3& max, TriangleCallback callback, void* user)
{
    if (samples_.empty() || !callback)
        return;
    ForEachCellTriangle(ToLocal(min), ToLocal(max), [&](const Vec3* triangle) {
        Vec3 corners[3];
        for (int k = 0; k < 3; ++k) {
            corners[k] = ToWorld(triangle[k]);
            corners[k].y += 0.1f;
        }
        Vec3 normal = Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
        const float length = std::sqrt(Dot(normal, normal));
        if (length > 0)
            normal = Mul(normal, 1.0f / length);
        return callback(corners, normal, user);
    });
}

void DcTerrain::ForEachTriangleInSphere(const Vec3& centre, float radius, TriangleCallback callback, void* user)
{
    if (samples_.empty() || !callback || !(radius >= 0))
        return;
    const Vec3 a = ToLocal(Sub(centre, Vec3(radius, radius, radius)));
    const Vec3 b = ToLocal(Add(centre, Vec3(radius, radius, radius)));
    const float r2 = radius * radius;
    ForEachCellTriangle(a, b, [&](const Vec3* triangle) {
        Vec3 corners[3];
        bool near = false;
        for (int k = 0; k < 3; ++k) {
            corners[k] = ToWorld(triangle[k]);
            near = near || Dot(Sub(corners[k], centre), Sub(corners[k], centre)) <= r2;
        }
        if (!near)
            return true;
        return callback(corners, Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0])), user);
    });
}

void DcTerrain::GetBounds(Vec3* min, Vec3* max) const
{
    const Vec3 a = ToWorld(Vec3(0, 0, 0)), b = ToWorld(Vec3(1, 1, 1));
    if (min)
        *min = a;
    if (max)
        *max = b;
}
