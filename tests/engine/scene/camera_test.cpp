/*
 * Checks a camera's matrices, culling and picking against a recording device with an 800 by 600
 * target. A new camera takes its viewport from that device, so the fixture sizes the device before
 * a test builds one. The tests write Eye and Target and call UpdateView to get the world and view
 * matrices, or write Viewport and call UpdateProjection to get the projection. Apply sends view
 * and projection to the device and makes the camera the active one. That active camera is shared
 * by all cameras, so the order of Apply calls and destructors matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/dccamera.h"
#include "support/recordingdxdevice.h"

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Matrices act on row vectors here: rows 0 and 2 of a world matrix are the right and forward axes
// and row 3 is the position.
Vec3 Row(const Matrix& m, int r)
{
    return Vec3(m.m[r][0], m.m[r][1], m.m[r][2]);
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetDepthConvention(1);
        device.Init(nullptr);
        device.SetSize(800, 600);
        device.SetViewport(nullptr);
    }
    RecordingDxDevice device;
};

TEST_F(CameraTest, ANewCameraLooksDownZWithIdentityMatrices)
{
    DcCamera camera;
    EXPECT_EQ(camera.WorldMatrix, Matrix());
    EXPECT_EQ(camera.ViewMatrix, Matrix());
    EXPECT_EQ(camera.ZNear, 10.0f);
    EXPECT_EQ(camera.ZFar, 10000.0f);
    EXPECT_EQ(camera.Fov, 53.0f);
    EXPECT_EQ(camera.Viewport.right, 800);
    EXPECT_TRUE(camera.ProjectionMatrix.IsFinite());

    struct Case {
        Vec3 eye, target, forward, right;
    };
    const float s = std::sqrt(0.5f);
    // The first case has no direction, and the vertical ones have no horizontal part to derive a
    // right axis from; all must still give finite unit axes. For (3, 0, 3) the forward is (s, 0,
    // s), with s about 0.7071.
    const Case cases[] = {
        {{5, 5, 5}, {5, 5, 5}, {0, 0, 1}, {1, 0, 0}},       // eye = target
        {{0, 0, 0}, {10, 0, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 0}, {3, 0, 3}, {s, 0, s}, {s, 0, -s}},
        {{0, 0, 0}, {0, 5, 0}, {0, 1, 0}, {1, 0, 0}},       // straight up
        {{1, 9, 1}, {1, -9, 1}, {0, -1, 0}, {1, 0, 0}},     // straight down
    };
    for (const Case& c : cases) {
        // One camera runs through the cases in order, so the straight-up case follows a turned
        // view and must give the x axis as right, not the leftover (s, 0, -s).
        camera.Eye = c.eye;
        camera.Target = c.target;
        camera.UpdateView();
        EXPECT_TRUE(camera.WorldMatrix.IsFinite());
        EXPECT_TRUE(camera.ViewMatrix.IsFinite());
        EXPECT_TRUE(camera.ViewProjection.IsFinite());
        ExpectNear(Row(camera.WorldMatrix, 2), c.forward, 1e-6f, "forward");
        ExpectNear(Row(camera.WorldMatrix, 0), c.right, 1e-6f, "right");
        ExpectNear(Row(camera.WorldMatrix, 3), c.eye, 0, "position");
        // View undoes world.
        Matrix product;
        // The middle argument receives the product.
        MatrixMultiply(camera.WorldMatrix, product, camera.ViewMatrix);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(product.m[r][k], r == k ? 1 : 0, 1e-5f);
    }
}

TEST_F(CameraTest, AnEmptyViewportKeepsTheLastProjection)
{
    DcCamera camera;
    const Matrix projection = camera.ProjectionMatrix;
    // The sides are left, top, right, bottom: zero width, zero height, then a right side (5) lying
    // before the left (10).
    for (DcCamera::Rect r : {DcCamera::Rect{0, 0, 0, 600}, DcCamera::Rect{0, 0, 800, 0}, DcCamera::Rect{10, 10, 5, 20}}) {
        camera.Viewport = r;
        camera.UpdateProjection();
        camera.UpdateFrustum();
        EXPECT_EQ(camera.ProjectionMatrix, projection);
        EXPECT_TRUE(camera.ViewProjection.IsFinite());
        Vec3 nearPoint, farPoint;
        // The viewport is still empty here, so picking must not divide by its width or height.
        EXPECT_TRUE(camera.GetPickRay(1, 1, &nearPoint, &farPoint));
        EXPECT_TRUE(std::isfinite(nearPoint.x) && std::isfinite(farPoint.y));
    }
    // Through the device too: an empty device viewport.
    const DxViewport empty{0, 0, 0, 0};
    device.SetViewport(&empty);
    camera.Apply(true);
    EXPECT_EQ(camera.ProjectionMatrix, projection);
    camera.Apply(false);
}

TEST_F(CameraTest, ApplyCullAndPick)
{
    DcCamera camera;
    // Drops the calls logged so far, because the text compared below must hold Apply's two calls
    // and nothing else.
    device.ClearCalls();
    camera.Apply(true);
    EXPECT_EQ(DcCamera::Active(), &camera);
    EXPECT_EQ(device.Text(), "SetTransform 1 matrix\nSetTransform 2 matrix\n");
    Matrix sent;
    device.GetTransform(kTsProjection, &sent);
    EXPECT_EQ(sent, camera.ProjectionMatrix);

    struct Box {
        Vec3 min, max;
        bool visible;
        const char* what;
    };
    // The default camera looks down z from the origin. At z = 100 it sees about 66.5 to either
    // side (100 * tan 26.5 degrees * 800 / 600) and 49.9 up and down, so a box starting at 30
    // crosses a side plane and one starting at 80 is outside.
    const Box boxes[] = {
        {{-1, -1, 5}, {1, 1, 15}, true, "across the near plane"},
        {{-1, -1, -20}, {1, 1, -10}, false, "behind"},
        {{-1, -1, 100}, {1, 1, 200}, true, "ahead"},
        {{-1, -1, 20000}, {1, 1, 20001}, false, "past the far plane"},
        {{5000, -1, 100}, {5001, 1, 101}, false, "far to the right"},
        {{-1, 5000, 100}, {1, 5001, 101}, false, "far above"},
        // Lying across each side plane, and just past two of them: each plane
        // must test the box corner furthest along its normal.
        {{30, -1, 100}, {200, 1, 101}, true, "across the right plane"},
        {{-200, -1, 100}, {-30, 1, 101}, true, "across the left plane"},
        {{-1, 30, 100}, {1, 200, 101}, true, "across the top plane"},
        {{-1, -200, 100}, {1, -30, 101}, true, "across the bottom plane"},
        {{80, -1, 100}, {200, 1, 101}, false, "just past the right plane"},
        {{-1, -200, 100}, {1, -80, 101}, false, "just past the bottom plane"},
    };
    for (const Box& b : boxes)
        EXPECT_EQ(camera.IsBoxVisible(b.min, b.max), b.visible) << b.what;
    // The near plane is at z = 10. The first sphere reaches z = 11, the second only -9, and the
    // third reaches 15 although its centre is behind the eye.
    EXPECT_TRUE(camera.IsSphereVisible(Vec3(0, 0, 5), 6));
    EXPECT_FALSE(camera.IsSphereVisible(Vec3(0, 0, -10), 1));
    EXPECT_TRUE(camera.IsSphereVisible(Vec3(0, 0, -10), 25));

    // A camera looking elsewhere: the centre ray runs along the view, its
    // points sit on the near and far planes and project back to the centre.
    DcCamera turned;
    turned.Eye = Vec3(1, 2, 3);
    // The offset (3, 0, 4) has length 5, which gives the forward (0.6, 0, 0.8) used in the
    // expected points.
    turned.Target = Vec3(4, 2, 7);
    turned.UpdateView();
    turned.Apply(true);
    EXPECT_EQ(DcCamera::Active(), &turned);
    Vec3 nearPoint, farPoint;
    ASSERT_TRUE(turned.GetPickRay(400, 300, &nearPoint, &farPoint));
    ExpectNear(nearPoint, Vec3(1 + 0.6f * 10, 2, 3 + 0.8f * 10), 1e-3f, "near");
    // The tolerance is far wider than for the near point, because float error grows with the
    // distance of 10000.
    ExpectNear(farPoint, Vec3(1 + 0.6f * 10000, 2, 3 + 0.8f * 10000), 1.0f, "far");
    Vec3 screen;
    turned.Project(nearPoint, screen);
    EXPECT_NEAR(screen.x, 400, 0.01f);
    EXPECT_NEAR(screen.y, 300, 0.01f);
    EXPECT_NEAR(screen.z, 0, 1e-4f) << "the near plane is depth 0";
    turned.Project(farPoint, screen);
    EXPECT_NEAR(screen.x, 400, 0.05f);
    EXPECT_NEAR(screen.z, 1, 1e-3f);
    EXPECT_NEAR(turned.GetDepth(nearPoint), 0, 1e-4f);
    // A corner pixel round-trips too.
    ASSERT_TRUE(turned.GetPickRay(0, 0, &nearPoint, &farPoint));
    turned.Project(nearPoint, screen);
    EXPECT_NEAR(screen.x, 0, 0.01f);
    EXPECT_NEAR(screen.y, 0, 0.01f);

    // Not the active camera any more once another is applied, switched off or gone.
    {
        // A copy is a camera of its own: applying it replaces turned, and its destructor must
        // clear the active pointer, which would otherwise dangle. The earlier camera does not come
        // back by itself.
        DcCamera temporary(turned);
        temporary.Apply(true);
        EXPECT_EQ(DcCamera::Active(), &temporary);
    }
    EXPECT_EQ(DcCamera::Active(), nullptr);
    turned.Apply(true);
    turned.Apply(false);
    EXPECT_EQ(DcCamera::Active(), nullptr);
}

TEST_F(CameraTest, AViewportPastTheTargetIsCropped)
{
    DcCamera camera;
    // The viewport is 1600 by 700, but only 800 by 600 of it lies on the target: the right half
    // and the top 100 rows fall outside.
    camera.Viewport = DcCamera::Rect{0, -100, 1600, 600};
    camera.UpdateProjection();
    const float vw = 1600, vh = 700;
    // Half the field of view in radians, times the near distance: h is about 4.99 and w about
    // 11.40.
    const float h = std::tan(53.0f * 3.14159265358979f / 360.0f) * 10.0f;
    const float w = vw / vh * h;
    Matrix expected;
    // Only the cut sides move. The right side becomes w - w = 0 and the top h - 2h / 7, about
    // 3.56, so the visible part keeps its scale instead of being squeezed.
    expected.PerspectiveOffCenter(-w, w - 2 * 800 * w / vw, -h, h + 2 * -100 * h / vh, 10, 10000);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(camera.ProjectionMatrix.m[r][c], expected.m[r][c], 1e-5f);
}

}  // namespace
