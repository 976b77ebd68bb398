/*
 * Turns eye, target, lens and viewport into view and projection matrices, and uses them to cull,
 * pick and project. UpdateView and UpdateProjection each refresh the combined ViewProjection. The
 * frustum planes follow only when UpdateFrustum runs, as Apply does, so the visibility tests
 * answer for the planes as last extracted. Apply also makes the camera the active one and hands
 * its matrices to the device.
 */
#include "engine/scene/dccamera.h"

#include <cmath>

#include "engine/device/dxdevice.h"

namespace {

// Plain process-wide state: the engine runs on the main thread only.
DcCamera* g_activeCamera = nullptr;

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

DcCamera::DcCamera()
{
    UpdateView();
    UpdateProjection();
}

DcCamera::~DcCamera()
{
    // Keeps Active from returning a destroyed camera.
    if (g_activeCamera == this)
        g_activeCamera = nullptr;
}

DcCamera* DcCamera::Active()
{
    return g_activeCamera;
}

void DcCamera::UpdateView()
{
    Vec3 f = Sub(Target, Eye);
    const float fl = Length(f);
    // With eye and target at the same point there is no direction to normalise, so the camera
    // looks along +Z.
    f = fl > 0 ? Mul(f, 1 / fl) : Vec3(0, 0, 1);
    // world up x forward; straight up or down it vanishes, and any right
    // vector perpendicular to the view will do.
    Vec3 r(f.z, 0, -f.x);
    const float rl = Length(r);
    r = rl > 0 ? Mul(r, 1 / rl) : Vec3(1, 0, 0);
    // Forward x right gives up: looking along +Z with right +X yields +Y, and looking straight
    // down yields +Z as the top of the picture.
    const Vec3 u = Cross(f, r);
    const Matrix world(r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, Eye.x, Eye.y, Eye.z, 1);
    SetViewMatrix(world);
}

// WorldMatrix keeps m as given, while the view is inverted from a copy. Depth convention 0 negates
// the copy's right and forward rows, a half turn about up that preserves handedness. GetPickRay
// starts from the unturned WorldMatrix, so it has to mirror x itself.
void DcCamera::SetViewMatrix(const Matrix& m)
{
    WorldMatrix = m;
    Matrix source = m;
    if (GetDepthConvention() == 0)
        source.ScaleRows(Vec3(-1, 1, -1));
    MatrixInverse(source, ViewMatrix);
    MatrixMultiply(ViewMatrix, ViewProjection, ProjectionMatrix);
}

void DcCamera::UpdateProjection()
{
    const float vw = static_cast<float>(Viewport.right - Viewport.left);
    const float vh = static_cast<float>(Viewport.bottom - Viewport.top);
    // An empty viewport has no aspect; keep the last good projection.
    if (!(vw > 0) || !(vh > 0))
        return;
    int W = 0, H = 0;
    if (DxDevice* device = DxDevice::Get())
        device->GetSize(&W, &H);
    // Fov is the full vertical angle in degrees, and dividing by 360 halves it: at 90 the tangent
    // is 1 and h equals ZNear.
    const float h = std::tan(Fov * kPi / 360.0f) * ZNear;
    const float w = vw / vh * h;
    float left = -w, right = w, bottom = -h, top = h;
    if (Viewport.left < 0)
        left = left - 2.0f * Viewport.left * w / vw;
    // Without a render size (no device yet) there is nothing to crop to.
    if (W > 0 && Viewport.right > W)
        right = right - 2.0f * (Viewport.right - W) * w / vw;
    if (Viewport.top < 0)
        top = h + 2.0f * Viewport.top * h / vh;
    if (H > 0 && Viewport.bottom > H)
        bottom = bottom + 2.0f * (Viewport.bottom - H) * h / vh;
    Matrix projection;
    projection.PerspectiveOffCenter(left, right, bottom, top, ZNear, ZFar);
    if (!projection.IsFinite())
        return;
    ProjectionMatrix = projection;
    MatrixMultiply(ViewMatrix, ViewProjection, ProjectionMatrix);
}

// Reads the planes out of ViewProjection's columns. With row vectors, column 0 gives clip x and
// column 3 gives w, so the left plane is w + x >= 0. Normals point inward.
void DcCamera::UpdateFrustum()
{
    const Matrix& M = ViewProjection;
    auto column = [&M](int j, float sign, Plane& p) {
        p.a = M.m[0][3] + sign * M.m[0][j];
        p.b = M.m[1][3] + sign * M.m[1][j];
        p.c = M.m[2][3] + sign * M.m[2][j];
        p.d = M.m[3][3] + sign * M.m[3][j];
    };
    column(0, 1, Planes[kLeft]);
    column(0, -1, Planes[kRight]);
    column(1, -1, Planes[kTop]);
    column(1, 1, Planes[kBottom]);
    column(2, 1, Planes[kNear]);
    column(2, -1, Planes[kFar]);
    for (Plane& p : Planes) {
        // Unit normals make p.d and the plane sums real distances, which IsSphereVisible needs to
        // compare with a radius.
        const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (length > 0) {
            p.a /= length;
            p.b /= length;
            p.c /= length;
            p.d /= length;
        }
    }
}

void DcCamera::Apply(bool on)
{
    if (!on) {
        g_activeCamera = nullptr;
        return;
    }
    g_activeCamera = this;
    DxDevice* device = DxDevice::Get();
    if (device) {
        const DxViewport& v = device->GetViewport();
        Viewport = Rect{v.left, v.top, v.right, v.bottom};
    }
    // The order matters: the projection depends on the viewport just read, the planes on the
    // projection, and the device must receive the finished matrices.
    UpdateProjection();
    UpdateFrustum();
    if (device) {
        device->SetTransform(kTsView, &ViewMatrix);
        device->SetTransform(kTsProjection, &ProjectionMatrix);
    }
}

bool DcCamera::IsBoxVisible(const Vec3& min, const Vec3& max) const
{
    for (const Plane& p : Planes) {
        // Picks the corner farthest along the plane's normal; if even that one is behind, the
        // whole box is. A box that straddles several planes outside the frustum may still pass.
        const float x = p.a >= 0 ? max.x : min.x;
        const float y = p.b >= 0 ? max.y : min.y;
        const float z = p.c >= 0 ? max.z : min.z;
        if (p.a * x + p.b * y + p.c * z + p.d < 0)
            return false;
    }
    return true;
}

bool DcCamera::IsSphereVisible(const Vec3& c, float radius) const
{
    for (const Plane& p : Planes)
        if (p.a * c.x + p.b * c.y + p.c * c.z + p.d < -radius)
            return false;
    return true;
}

bool DcCamera::GetPickRay(int x, int y, Vec3* nearPoint, Vec3* farPoint) const
{
    const float vw = static_cast<float>(Viewport.right - Viewport.left);
    const float vh = static_cast<float>(Viewport.bottom - Viewport.top);
    // Pixels count from the viewport's corner: x = 600 of 800 gives 0.5. Dividing by the
    // projection's scale below turns this into a slope per unit of forward distance.
    float sx = vw > 0 ? 2.0f * x / vw - 1 : 0;
    if (GetDepthConvention() == 0)
        sx = -sx;
    float sy = vh > 0 ? 1 - 2.0f * y / vh : 0;
    if (ProjectionMatrix.m[0][0] != 0)
        sx /= ProjectionMatrix.m[0][0];
    if (ProjectionMatrix.m[1][1] != 0)
        sy /= ProjectionMatrix.m[1][1];
    const Vec3 R(WorldMatrix.m[0][0], WorldMatrix.m[0][1], WorldMatrix.m[0][2]);
    const Vec3 U(WorldMatrix.m[1][0], WorldMatrix.m[1][1], WorldMatrix.m[1][2]);
    const Vec3 F(WorldMatrix.m[2][0], WorldMatrix.m[2][1], WorldMatrix.m[2][2]);
    const Vec3 P(WorldMatrix.m[3][0], WorldMatrix.m[3][1], WorldMatrix.m[3][2]);
    // Not normalised: d's forward part is 1, so the points land on the planes.
    const Vec3 d = Add(Add(Mul(R, sx), Mul(U, sy)), F);
    if (nearPoint)
        *nearPoint = Add(P, Mul(d, ZNear));
    if (farPoint)
        *farPoint = Add(P, Mul(d, ZFar));
    return true;
}

Vec3& DcCamera::Project(const Vec3& p, Vec3& out) const
{
    const Matrix& M = ViewProjection;
    Vec3 q;
    M.TransformCoord(q, p);
    const float w = p.x * M.m[0][3] + p.y * M.m[1][3] + p.z * M.m[2][3] + M.m[3][3];
    if (w != 0) {
        q.x /= w;
        q.y /= w;
        q.z /= w;
    }
    const float vw = static_cast<float>(Viewport.right - Viewport.left);
    const float vh = static_cast<float>(Viewport.bottom - Viewport.top);
    // Maps -1..1 to pixels with y turned downward: (0.5, 0.5) in an 800 by 600 viewport lands at
    // (600, 150), relative to the viewport's corner. z stays the divided depth, as GetDepth
    // returns it.
    out = Vec3(vw * (0.5f * q.x + 0.5f), vh * (0.5f - 0.5f * q.y), q.z);
    return out;
}

float DcCamera::GetDepth(const Vec3& p) const
{
    const Matrix& M = ViewProjection;
    const float z = p.x * M.m[0][2] + p.y * M.m[1][2] + p.z * M.m[2][2] + M.m[3][2];
    const float w = p.x * M.m[0][3] + p.y * M.m[1][3] + p.z * M.m[2][3] + M.m[3][3];
    return w != 0 ? z / w : z;
}
