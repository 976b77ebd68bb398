#pragma once
#include <cstdint>

#include "Vexo/base/vec3.h"
#include "engine/device/matrix.h"

// The engine's view: eye, target, projection parameters and viewport, with
// the matrices and frustum planes derived from them. Applying a camera makes
// it the active camera, which every culling test, billboard and depth sort
// of the engine reads.
class DcCamera {
public:
    // A frustum plane a*x + b*y + c*z + d = 0; its normal points inwards.
    struct Plane {
        float a = 0;
        float b = 0;
        float c = 0;
        float d = 0;
    };
    enum PlaneIndex { kLeft, kRight, kTop, kBottom, kNear, kFar, kPlaneCount };
    // Pixels: left, top, right, bottom.
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 800;
        int32_t bottom = 600;
    };

    DcCamera();
    DcCamera(const DcCamera&) = default;
    DcCamera& operator=(const DcCamera&) = default;
    // Stops being the active camera.
    virtual ~DcCamera();

    // The camera last applied, or null.
    static DcCamera* Active();

    // World matrix from Eye and Target (rows right, up, forward, eye).
    void UpdateView();
    // World = m, view = its inverse.
    void SetViewMatrix(const Matrix& m);
    // Off-centre perspective cropped to the device's render size. An empty
    // viewport leaves the matrices as they are.
    void UpdateProjection();
    void UpdateFrustum();
    // on: become the active camera, take the device's viewport, rebuild the
    // projection and planes, send view and projection. off: no active camera.
    void Apply(bool on);

    bool IsBoxVisible(const Vec3& min, const Vec3& max) const;
    bool IsSphereVisible(const Vec3& centre, float radius) const;
    // The world points under pixel (x, y) on the near and far planes.
    bool GetPickRay(int x, int y, Vec3* nearPoint, Vec3* farPoint) const;
    // x, y in pixels from the viewport's top-left corner, z the projected depth.
    Vec3& Project(const Vec3& point, Vec3& out) const;
    float GetDepth(const Vec3& point) const;

    Vec3 Eye{0, 0, 0};
    Vec3 Target{0, 0, 1};
    float ZNear = 10.0f;
    float ZFar = 10000.0f;
    float Fov = 53.0f;  // vertical, degrees
    Rect Viewport;
    Matrix WorldMatrix;
    Matrix ViewMatrix;
    Matrix ProjectionMatrix;
    Matrix ViewProjection;
    Plane Planes[kPlaneCount];
};
