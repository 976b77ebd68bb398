/*
 * Runs a group of effect objects under a camera of its own and draws them in 3D in the middle of a
 * window's 2D drawing. Init comes first: without it LoadEffect gives null and ScreenToGround the
 * origin. Start sets the clock that Update advances, and templates come from one global scene
 * shared by all instances. The static helpers turn a template's emission into a rate per unit of
 * length and apply it to an edge.
 */
#include "source/frame/fxscene.h"

#include <atomic>
#include <cmath>

#include "Vexo/display/framedigest.h"
#include "Vexo/display/shapedisplay.h"
#include "engine/device/dxdevice.h"
#include "engine/scene/area.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/prtsystem.h"
#include "source/frame/eventdispatcher.h"
#include "source/frame/userprofile.h"

namespace {

std::atomic<Area*> g_globalScene{nullptr};

float Distance(const Vec3& a, const Vec3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool ShowFX()
{
    UserProfile* profile = UserProfile::Get();
    return !profile || profile->ShowFX;
}

}  // namespace

void FxScene::SetGlobalScene(Area* scene) { g_globalScene.store(scene); }
Area* FxScene::GetGlobalScene() { return g_globalScene.load(); }

FxScene::FxScene() = default;

FxScene::~FxScene() { FxScene::Release(); }

void FxScene::Init()
{
    // Root and camera are made only when absent, so a repeated Init keeps the loaded effects and
    // just refreshes the viewport and projection.
    if (!Root) {
        Root = new EventDispatcher(GetGlobalScene());
        Root->NoAlphaSort = true;
    }
    if (!Camera)
        Camera = std::make_unique<DcCamera>();
    int w = 0, h = 0;
    if (ShapeDisplay* display = ShapeDisplay::Current())
        display->GetSize(w, h);
    else if (DxDevice* device = DxDevice::Get())
        device->GetSize(&w, &h);
    // A minimised window reports no size; one pixel keeps the projection
    // defined until the next resize.
    if (w <= 0)
        w = 1;
    if (h <= 0)
        h = 1;
    Camera->Viewport.left = 0;
    Camera->Viewport.top = 0;
    Camera->Viewport.right = w;
    Camera->Viewport.bottom = h;
    Camera->Target = Vec3(0, 0, 0);
    Camera->Eye = Vec3(0, 0, 1000);
    const float d = Distance(Camera->Eye, Camera->Target);
    // The eye is 1000 from the target, so the clip planes lie 500 and 2000 away, with the plane z
    // = 0 between them.
    Camera->ZFar = 2 * d;
    Camera->ZNear = 0.5f * d;
    Camera->Fov = 5.0f;
    Camera->UpdateProjection();
    Camera->UpdateFrustum();
    Camera->UpdateView();
}

void FxScene::Release()
{
    if (Root) {
        Root->RemoveAll();
        Root->Release();
        Root = nullptr;
    }
    Camera.reset();
}

void FxScene::Start(float duration)
{
    if (ShowFX()) {
        Elapsed = 0;
        Duration = std::isfinite(duration) ? duration : 0;
    } else {
        Duration = 0;
    }
}

void FxScene::Update(float dt)
{
    if (!std::isfinite(dt))
        dt = 0;
    if (Root && IsActive())
        Root->UpdateAll(dt, nullptr);
    if (Duration > 0)
        Elapsed += dt;
}

bool FxScene::Render()
{
    if (!IsActive())
        return false;
    // An effect moves by itself: a window showing one keeps drawing.
    FrameDigest::MarkLive();
    // A dry run leaves before the device or the 2D pass is touched.
    if (FrameDigest::DryRun())
        return true;
    ShapeDisplay* display = ShapeDisplay::Current();
    // The 2D pass is closed for the 3D drawing and reopened at the end even when nothing was
    // drawn, so the caller can go on in 2D; a failed reopening gives false.
    if (display) {
        display->SetClipRect(nullptr);
        display->End2D();
    }
    DxDevice* device = DxDevice::Get();
    int w = 0, h = 0;
    if (device) {
        if (display)
            display->GetSize(w, h);
        else
            device->GetSize(&w, &h);
    }
    // A minimised window has nothing to draw into.
    if (device && w > 0 && h > 0) {
        device->SetSize(w, h);
        device->SetViewport(nullptr);
        if (device->BeginScene()) {
            const uint8_t black[4] = {0, 0, 0, 0};
            // Only depth is cleared, so the effects are drawn over the picture already there.
            device->Clear(kClearDepth, black, 1.0f, 0);
            const float white[4] = {1, 1, 1, 1};
            device->SetAmbient(white);
            device->SetRenderState(kRsCullFace, false);
            if (Camera)
                Camera->Apply(true);
            if (Root)
                Root->Render();
            device->EndScene();
        }
    }
    if (display)
        return display->Begin2D() == 0;
    return true;
}

PxObject* FxScene::LoadEffect(const std::string& templateName)
{
    Area* scene = GetGlobalScene();
    if (!scene || !Root)
        return nullptr;
    PxObject* obj = scene->CreateFromTemplate(templateName);
    if (!obj)
        return nullptr;
    return Root->AdoptChild(obj);
}

Vec3 FxScene::ScreenToGround(int x, int y) const
{
    if (!Camera)
        return Vec3(0, 0, 0);
    Vec3 n, f;
    if (!Camera->GetPickRay(x, y, &n, &f))
        return Vec3(0, 0, 0);
    const Vec3 d(f.x - n.x, f.y - n.y, f.z - n.z);
    if (d.z == 0)
        return Vec3(0, 0, 0);
    // Solves n.z + t * d.z = 0 for the point where the pick ray meets z = 0: from z 500 to z
    // -1000, t is 500 / 1500 = 1/3.
    const float t = -n.z / d.z;
    // Written as a negation so that a NaN is rejected too.
    if (!(t >= 0 && t <= 1))
        return Vec3(0, 0, 0);
    return Vec3(n.x + t * d.x, n.y + t * d.y, n.z + t * d.z - 1);
}

int FxScene::Pixel(float v)
{
    if (!std::isfinite(v))
        return 0;
    const float limit = 1.0e6f;
    // Clamped first because converting a float beyond int's range is undefined.
    v = v < -limit ? -limit : (v > limit ? limit : v);
    return static_cast<int>(std::floor(v + 0.5f));
}

float FxScene::RatePerUnit(const PrtSystem* effect)
{
    if (!effect)
        return 0;
    const float length = Distance(effect->BBoxMin, effect->BBoxMax);
    const float rate = std::isfinite(effect->EmitRate) ? effect->EmitRate : 0.0f;
    // Without a usable box length the rate is returned undivided; otherwise a rate of 50 over a
    // diagonal of 10 gives 5 per unit.
    if (!(length > 0) || !std::isfinite(length))
        return rate;
    return rate / length;
}

void FxScene::PlaceEmitter(PrtSystem* effect, const Vec3& a, const Vec3& b, float ratePerUnit)
{
    if (!effect)
        return;
    effect->BBoxMin = a;
    effect->BBoxMax = b;
    const float length = Distance(a, b);
    // Rescaling the current rate by new / old length would divide by zero
    // for an empty edge and never recover; the template's rate per unit of
    // length times this edge's length cannot.
    const float rate = ratePerUnit * length;
    // At 5 per unit an edge 40 long emits 200, and an edge of no length emits nothing.
    effect->EmitRate = std::isfinite(rate) && rate > 0 ? rate : 0.0f;
}
