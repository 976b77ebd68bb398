/*
 * Checks the effect scenes drawn over the 2-D screens: a fire frame along a widget's edges and a
 * glow that sweeps across a chart. The tests follow the path from Init, which builds the camera
 * and the effects, through Start and Update, which run the clock, to placing and Render. Widget
 * pixels are turned into points on a ground plane, and these give the particle emitters their
 * extent and rate. Further tests cover the queue through which effects spawn others and the
 * teardown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Vexo/ui/control.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/prtsystem.h"
#include "fxfixture.h"
#include "source/frame/eventdispatcher.h"
#include "source/frame/eventdispatchermgr.h"
#include "source/frame/fireframescene.h"
#include "source/frame/userprofile.h"
#include "source/frame/windblowscene.h"
#include "support/tempfolder.h"

namespace {

// A plain widget rectangle on the stack.
class Panel : public Control {
public:
    ~Panel() override = default;
};

float Length(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Fills the caller's control in place and returns its address, so that a rectangle can be written
// inside a call.
Control* Widget(Control& c, int l, int t, int w, int h)
{
    c.Left = l;
    c.Top = t;
    c.Width = w;
    c.Height = h;
    return &c;
}

using FxSceneTest = FxFixture;

TEST_F(FxSceneTest, CameraSeesAboutEightySevenUnitsAndMapsPixelsToTheGround)
{
    FxScene fx;
    EXPECT_EQ(fx.ScreenToGround(320, 180), Vec3(0, 0, 0)) << "no camera yet";
    fx.Init();
    ASSERT_NE(fx.GetCamera(), nullptr);
    EXPECT_FLOAT_EQ(fx.GetCamera()->Fov, 5);
    EXPECT_FLOAT_EQ(fx.GetCamera()->ZNear, 500);
    EXPECT_FLOAT_EQ(fx.GetCamera()->ZFar, 2000);
    const Vec3 centre = fx.ScreenToGround(320, 180);
    EXPECT_NEAR(centre.x, 0, 0.15);
    EXPECT_NEAR(centre.y, 0, 0.15);
    EXPECT_FLOAT_EQ(centre.z, -1);
    const Vec3 top = fx.ScreenToGround(320, 0), bottom = fx.ScreenToGround(320, 360);
    // 87.3 is 2 x tan(2.5 degrees) x 1000: a field of view of 5 degrees seen from about 1000 units
    // away.
    EXPECT_NEAR(top.y - bottom.y, 87.3, 0.5);
    EXPECT_GT(top.y, 0) << "screen y grows downwards, scene y upwards";
    const Vec3 left = fx.ScreenToGround(0, 180), right = fx.ScreenToGround(640, 180);
    // The camera looks down the z axis from +z: screen right is scene -x.
    EXPECT_NEAR(left.x - right.x, 87.3 * 640 / 360, 1.0);

    // Rays that run along the plane, or meet it behind the eye or past the
    // far plane, map to the origin.
    struct Case {
        Vec3 eye, target;
    } cases[] = {{Vec3(0, 0, 5), Vec3(100, 0, 5)}, {Vec3(0, 0, -1000), Vec3(0, 0, -3000)},
                 {Vec3(0, 0, 5000), Vec3(0, 0, 4000)}};
    // In turn: a ray parallel to the plane z = -1, an eye below the plane looking further down,
    // and a plane 5001 units away with the far limit at 2000.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.eye.x << " " << c.eye.y << " " << c.eye.z);
        fx.GetCamera()->Eye = c.eye;
        fx.GetCamera()->Target = c.target;
        // Brings the changed eye and target into the view before the pixel is mapped.
        fx.GetCamera()->UpdateView();
        EXPECT_EQ(fx.ScreenToGround(320, 180), Vec3(0, 0, 0));
    }
}

TEST_F(FxSceneTest, ResizeReinitsTheCameraAndKeepsTheEffects)
{
    FireFrameScene fire(0);
    fire.Init();
    EventDispatcher* root = fire.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->NoAlphaSort);
    ASSERT_EQ(root->GetChildCount(), 4);
    // Kept to prove that a second Init leaves the existing effects in place instead of making new
    // ones.
    PxObject* top = fire.GetEffect(0);
    display.SetSize(1280, 720);
    fire.Init();
    EXPECT_EQ(fire.GetRoot(), root);
    EXPECT_EQ(root->GetChildCount(), 4);
    EXPECT_EQ(fire.GetEffect(0), top);
    EXPECT_EQ(fire.GetCamera()->Viewport.right, 1280);
    EXPECT_EQ(fire.GetCamera()->Viewport.bottom, 720);
    // A display that reports no size does not break the camera.
    display.SetSize(0, 0);
    fire.Init();
    // With no width or height the aspect ratio would be 0 / 0, and a result that is not a number
    // would spread into every placed effect.
    EXPECT_TRUE(std::isfinite(fire.ScreenToGround(0, 0).x));
    fire.Start(5);
    fire.Update(0.1f);
    device.ClearCalls();
    display.ClearCalls();
    fire.Render();
    EXPECT_FALSE(device.Called("BeginScene")) << "nothing to draw into";
    EXPECT_EQ(display.Count("Begin2D"), 1) << "the 2-D frame goes on";
}

TEST_F(FxSceneTest, VariantsUseTheirTemplatesAndMissingOnesAreRetried)
{
    struct Case {
        int variant;
        const char* horizontal;
        const char* vertical;
    } cases[] = {{0, "fire_h", "fire_v"}, {1, "fire_gh", "fire_gv"}, {7, "fire_gh", "fire_gv"}};
    for (const Case& c : cases) {
        FireFrameScene fire(c.variant);
        fire.Init();
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(fire.GetEffect(i), nullptr);
            // Effects 0 and 1 are the horizontal edges, 2 and 3 the vertical ones. Variants 1 and
            // 7 give the same templates.
            EXPECT_EQ(fire.GetEffect(i)->Name, i < 2 ? c.horizontal : c.vertical);
            EXPECT_NE(dynamic_cast<PrtSystem*>(fire.GetEffect(i)), nullptr);
        }
    }
    // No global scene: nothing is made, and the next Init tries again.
    FxScene::SetGlobalScene(nullptr);
    FireFrameScene later(0);
    later.Init();
    EXPECT_EQ(later.GetEffect(0), nullptr);
    Panel panel;
    later.PlaceAlongRect(Widget(panel, 10, 10, 100, 50));  // nothing to place
    FxScene::SetGlobalScene(scene);
    later.Init();
    EXPECT_NE(later.GetEffect(0), nullptr);
}

TEST_F(FxSceneTest, EdgesGetTheTemplatesDensityWhateverTheWidgetWas)
{
    FireFrameScene fire(0);
    fire.Init();
    auto* top = dynamic_cast<PrtSystem*>(fire.GetEffect(0));
    ASSERT_NE(top, nullptr);
    // Read before any placement, as the template's own density to compare with.
    const float perUnit = FxScene::RatePerUnit(top);
    ASSERT_GT(perUnit, 0);
    Panel panel;
    struct Case {
        int l, t, w, h;
    } cases[] = {{120, 80, 400, 200}, {0, 0, 0, 0}, {50, 50, -30, -10}, {120, 80, 400, 200}, {0, 0, 1, 1}};
    // The empty and negative rectangles come before 400 x 200 is used again. If the rate were
    // scaled from the previous edge length, a length of zero would leave it at 0 or not finite
    // from then on.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        fire.PlaceAlongRect(Widget(panel, c.l, c.t, c.w, c.h));
        for (int i = 0; i < 4; ++i) {
            auto* p = dynamic_cast<PrtSystem*>(fire.GetEffect(i));
            const float length = Length(p->BBoxMin, p->BBoxMax);
            EXPECT_TRUE(std::isfinite(p->EmitRate));
            // The tolerance has a fixed part for edges of no length and a relative part for long
            // ones.
            EXPECT_NEAR(p->EmitRate, perUnit * length, 1e-3 + perUnit * length * 1e-4) << i;
        }
    }
    // The top edge of the 400 x 200 rectangle lies along its top on the plane.
    fire.PlaceAlongRect(Widget(panel, 120, 80, 400, 200));
    EXPECT_EQ(top->BBoxMin, fire.ScreenToGround(120, 80));
    // The right end is 120 + 400 = 520; the lower end of the right edge below is 80 + 200 = 280.
    EXPECT_EQ(top->BBoxMax, fire.ScreenToGround(520, 80));
    auto* right = dynamic_cast<PrtSystem*>(fire.GetEffect(3));
    EXPECT_EQ(right->BBoxMin, fire.ScreenToGround(520, 80));
    EXPECT_EQ(right->BBoxMax, fire.ScreenToGround(520, 280));
}

TEST_F(FxSceneTest, FireFadesOverTheLastFifth)
{
    // For a run of 5 s the last fifth starts at 4 s: at 4.5 s the opacity is (5 - 4.5) / 1 = 0.5,
    // and at 4.9 s it is 0.1. At 5 s the scene is no longer active.
    struct Case {
        float elapsed, opacity;
        bool active;
    } cases[] = {{0, 1, true}, {3.9f, 1, true}, {4.0f, 1, true}, {4.5f, 0.5f, true}, {4.9f, 0.1f, true},
                 {5.0f, 0, false}, {6.0f, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        FireFrameScene fire(0);
        fire.Init();
        fire.Start(5);
        // Steps of at most 0.1 s to the moment.
        float t = 0;
        while (t + 0.1f < c.elapsed) {
            fire.Update(0.1f);
            t += 0.1f;
        }
        // The last step covers what is left, so the clock ends on the wanted moment up to the
        // rounding of the added floats, which the tolerance below allows for.
        fire.Update(c.elapsed - t);
        Panel panel;
        fire.PlaceAlongRect(Widget(panel, 120, 80, 400, 200));
        EXPECT_NEAR(fire.FadeOpacity(), c.opacity, 2e-3);
        EXPECT_NEAR(dynamic_cast<PrtSystem*>(fire.GetEffect(1))->Opacity, c.opacity, 2e-3);
        EXPECT_EQ(fire.IsActive(), c.active);
    }
}

TEST_F(FxSceneTest, ClockAndActivity)
{
    FxScene fx;
    fx.Init();
    EXPECT_FALSE(fx.IsActive()) << "inactive after construction";
    fx.Start(2);
    EXPECT_TRUE(fx.IsActive());
    fx.Update(1.5f);
    fx.Update(1.0f);
    EXPECT_FALSE(fx.IsActive());
    EXPECT_FLOAT_EQ(fx.GetElapsed(), 2.5f) << "the clock runs on after the end";
    // A negative duration means endless: the scene stays active and its clock stays at 0 until
    // Stop.
    fx.Start(-1);
    EXPECT_TRUE(fx.IsActive());
    fx.Update(3);
    EXPECT_TRUE(fx.IsActive());
    EXPECT_FLOAT_EQ(fx.GetElapsed(), 0) << "an endless scene does not count";
    fx.Stop();
    EXPECT_FALSE(fx.IsActive());
    // Comparisons with NaN are false, so a duration that is not a number could slip past a range
    // check; it must leave the scene inactive.
    fx.Start(NAN);
    EXPECT_FALSE(fx.IsActive());

    TempFolder folder;
    {
        // The profile is not handed to the scene, yet its ShowFX setting decides whether Start has
        // an effect. The block limits the profile's life to these checks.
        UserProfile profile(folder.Path());
        profile.ShowFX = false;
        fx.Start(5);
        EXPECT_FALSE(fx.IsActive());
        display.ClearCalls();
        device.ClearCalls();
        EXPECT_FALSE(fx.Render());
        // A scene that is switched off must not touch the display at all, not even to end and
        // reopen the 2-D frame.
        EXPECT_TRUE(display.Calls().empty());
        EXPECT_TRUE(device.Calls().empty());
        profile.ShowFX = true;
        fx.Start(5);
        EXPECT_TRUE(fx.IsActive());
    }
}

TEST_F(FxSceneTest, RenderBracketsTheSceneInsideTheTwoDimensionalFrame)
{
    FireFrameScene fire(0);
    fire.Init();
    fire.Start(5);
    Panel panel;
    fire.PlaceAlongRect(Widget(panel, 120, 80, 400, 200));
    fire.Update(0.5f);
    display.ClearCalls();
    device.ClearCalls();
    EXPECT_TRUE(fire.Render());
    std::vector<std::string> ops;
    for (const auto& call : display.Calls())
        ops.push_back(call.op);
    // The 3-D drawing has to happen between End2D and Begin2D, and clipping is lifted first. The
    // closing Begin2D lets the caller go on drawing its widgets.
    ASSERT_EQ(ops, (std::vector<std::string>{"SetClipRect", "End2D", "Begin2D"}));
    EXPECT_EQ(display.Calls()[0].ints, (std::vector<int>{-1, -1, -1, -1})) << "clipping off";
    const std::vector<std::string>& calls = device.Calls();
    // Gives the index of the first device call that starts with the prefix, or -1 when there is
    // none; comparing indexes checks the order.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < calls.size(); ++i)
            if (calls[i].rfind(prefix, 0) == 0)
                return static_cast<int>(i);
        return -1;
    };
    // ASSERT_EQ, because the lines after it rely on this being the start of the recorded sequence.
    ASSERT_EQ(calls[0], "SetSize 640 360");
    EXPECT_EQ(calls[1], "SetViewport null");
    EXPECT_EQ(calls[2], "BeginScene");
    // Only the beginning of the call is compared, so the remaining values are left open.
    EXPECT_EQ(calls[3].rfind("Clear 2 ", 0), 0u) << calls[3];
    EXPECT_LT(at("SetAmbient 1 1 1 1"), at("SetRenderState 12 0"));
    EXPECT_LT(at("SetRenderState 12 0"), at("SetTransform 1 matrix")) << "then the camera's view";
    EXPECT_LT(at("SetTransform 1 matrix"), at("SetTransform 2 matrix"));
    EXPECT_LT(at("SetTransform 2 matrix"), at("DrawIndexedPrimitiveUP")) << "and projection before drawing";
    EXPECT_GT(at("DrawIndexedPrimitiveUP"), 0);
    EXPECT_EQ(calls.back(), "EndScene");

    // An inactive scene leaves the 2-D frame alone.
    fire.Stop();
    display.ClearCalls();
    EXPECT_FALSE(fire.Render());
    EXPECT_EQ(display.Count("Begin2D"), 0);
}

TEST_F(FxSceneTest, WindSweepsAndFades)
{
    WindBlowScene wind;
    wind.Init();
    Panel chart;
    Widget(chart, 100, 50, 400, 100);
    wind.Setup(&chart, 100, 400);
    ASSERT_NE(wind.GetEffect(), nullptr);
    EXPECT_EQ(wind.GetEffect()->Name, "fire_v");
    // 100 of a total of 400 is a start ratio of 0.25, so the sweep begins a quarter of the way
    // across the chart.
    EXPECT_FLOAT_EQ(wind.GetStartRatio(), 0.25f);
    wind.Start(5);
    // The lit column moves right with the clock.
    float last = -1e9f;
    // Ten samples half a second apart, from 0 to 4.5 s, all within the run of 5 s; each must lie
    // strictly to the right of the one before.
    for (int i = 0; i < 10; ++i) {
        const float x = wind.SweepX(1, 0);
        EXPECT_GT(x, last);
        last = x;
        wind.Update(0.5f);
    }
    // Fades at the sides: f = 100 x 0.2 = 20.
    struct Case {
        float x, opacity;
    } cases[] = {{-10, 0.5f}, {-20, 0}, {-40, 0}, {0, 1}, {200, 1}, {400, 1}, {410, 0.5f}, {420, 0}, {500, 0}};
    WindBlowScene fresh;
    fresh.Init();
    fresh.Setup(&chart, 0, 1);
    fresh.Start(5);
    for (const Case& c : cases)
        EXPECT_NEAR(fresh.SweepOpacity(c.x, 1), c.opacity, 1e-5) << c.x;
    // End fade over the last tenth, times the side fade.
    for (int i = 0; i < 47; ++i)
        fresh.Update(0.1f);
    // After 47 steps the clock is at 4.7 s. The last tenth starts at 4.5 s, which gives (5 - 4.7)
    // / 0.5 = 0.6; ten units outside the chart this is halved to 0.3.
    EXPECT_NEAR(fresh.SweepOpacity(200, 1), 0.6f, 0.02);
    EXPECT_NEAR(fresh.SweepOpacity(-10, 1), 0.3f, 0.02);
    // A flat rectangle has no fade width: outside is dark, inside lit.
    Panel flat;
    // A height of 0 makes the fade width 0, so dividing by it has to be avoided. Setup leaves the
    // clock running, which is why the inside is still at 0.6 below.
    fresh.Setup(Widget(flat, 0, 0, 100, 0), 0, 0);
    EXPECT_FLOAT_EQ(fresh.GetStartRatio(), 0) << "no total, no ratio";
    EXPECT_FLOAT_EQ(fresh.SweepOpacity(-1, 1), 0);
    EXPECT_NEAR(fresh.SweepOpacity(50, 1), 0.6f, 0.02);
}

TEST_F(FxSceneTest, WindPlacesAVerticalLineAndSetupReplacesTheEffect)
{
    WindBlowScene wind;
    wind.Init();
    Panel chart;
    wind.Setup(Widget(chart, 100, 50, 400, 100), 0, 1);
    PxObject* first = wind.GetEffect();
    // The token expires when the effect is destroyed, so its end can be seen without touching the
    // freed object.
    std::weak_ptr<void> firstLife = first->GetLifeToken();
    wind.Start(-1);
    // With a ratio of 0 and the clock at 0 the line stands on the chart's left side, x = 100, from
    // y = 50 to 50 + 100 = 150.
    wind.Place(1, 0);
    auto* p = dynamic_cast<PrtSystem*>(wind.GetEffect());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->BBoxMin, wind.ScreenToGround(100, 50));
    EXPECT_EQ(p->BBoxMax, wind.ScreenToGround(100, 150));
    EXPECT_NEAR(p->EmitRate, FxScene::RatePerUnit(p) * Length(p->BBoxMin, p->BBoxMax), 1e-2);
    wind.Update(1);
    EXPECT_TRUE(wind.IsActive());
    EXPECT_FLOAT_EQ(wind.GetElapsed(), 0);
    EXPECT_FLOAT_EQ(wind.SweepX(1, 0), 0) << "an endless sweep stays at its start";

    wind.Setup(&chart, 200, 400);
    EXPECT_TRUE(firstLife.expired()) << "the old effect is destroyed at once";
    EXPECT_EQ(wind.GetRoot()->GetChildCount(), 1);
    // A chart scaled and offset by the screen.
    wind.Start(4);
    wind.Update(2);
    // The sweep starts at 200 of the 400 wide chart and after 2 of 4 s has covered half of the
    // other 200, so it is at 300. Scale 2 and offset 10 make that 610.
    EXPECT_FLOAT_EQ(wind.SweepX(2, 10), (200 + 200 * 0.5f) * 2 + 10);
}

TEST_F(FxSceneTest, EffectEventsAreQueuedAndSpawnIntoTheEffectScene)
{
    FxScene fx;
    fx.Init();
    EventDispatcher* root = fx.GetRoot();
    PxObject* effect = fx.LoadEffect("fire_h");
    ASSERT_NE(effect, nullptr);
    Matrix m;
    // Row 3 of the matrix holds the translation, so this puts the sender at x = 7.
    m.m[3][0] = 7;
    effect->SetTransform(m);
    fx.Start(5);

    // In the argument the first word is passed over and the second names the template. Three
    // numbers may follow as a position; without them the new object takes the sender's place.
    EXPECT_TRUE(effect->PostEvent({0, "create_at_scene", "ignored fire_gv"}, effect));
    EXPECT_TRUE(effect->PostEvent({0, "create_at_scene", "named fire_v 1 2 3"}, effect));
    EXPECT_TRUE(effect->PostEvent({0, "no_such_command", "x"}, effect));
    EXPECT_TRUE(effect->PostEvent({0, "create_at_scene", "x not_a_template"}, effect));
    // The unknown command and the unknown template are queued like the others. They fail only when
    // the queue runs, and then add nothing.
    EXPECT_EQ(root->GetDispatcher()->GetQueueCount(), 4);
    EXPECT_EQ(root->GetChildCount(), 1) << "nothing happens before the update";
    const int sceneChildren = scene->GetChildCount();
    fx.Update(0.016f);
    EXPECT_EQ(root->GetDispatcher()->GetQueueCount(), 0);
    // The effect itself and the two valid spawns; their order under the root is the order of
    // posting.
    ASSERT_EQ(root->GetChildCount(), 3);
    EXPECT_EQ(scene->GetChildCount(), sceneChildren) << "spawns go to the effect scene";
    PxObject* spawned = root->GetChildAt(1);
    EXPECT_EQ(spawned->Name, "fire_gv") << "the template's name is kept";
    EXPECT_FLOAT_EQ(spawned->GetTransform().m[3][0], 7) << "placed at the sender";
    PxObject* placed = root->GetChildAt(2);
    // The given position is used as it stands: x is 1, not 1 added to the sender's 7.
    EXPECT_FLOAT_EQ(placed->GetTransform().m[3][0], 1);
    EXPECT_FLOAT_EQ(placed->GetTransform().m[3][2], 3);
}

TEST_F(FxSceneTest, UpdateAllSkipsTheExceptedChildThenRunsTheQueue)
{
    FxScene fx;
    fx.Init();
    auto* first = dynamic_cast<PrtSystem*>(fx.LoadEffect("fire_h"));
    auto* second = dynamic_cast<PrtSystem*>(fx.LoadEffect("fire_h"));
    ASSERT_TRUE(first && second);
    EventDispatcher* root = fx.GetRoot();
    EXPECT_TRUE(first->PostEvent({0, "create_at_scene", "x fire_v"}, first));
    // The event was posted by the child that is updated, and the queue is emptied in the same
    // call.
    root->UpdateAll(0.1f, second);
    EXPECT_GT(first->GetLiveCount(), 0);
    EXPECT_EQ(second->GetLiveCount(), 0) << "the excepted child stands still";
    EXPECT_EQ(root->GetChildCount(), 3) << "the queue ran after the children";
    EXPECT_EQ(root->GetDispatcher()->GetQueueCount(), 0);
    root->UpdateAll(0.1f, nullptr);
    // The second child was skipped, not stopped: it emits as soon as an update includes it.
    EXPECT_GT(second->GetLiveCount(), 0);
}

TEST_F(FxSceneTest, ReleaseDestroysEffectsAndInitBuildsAgain)
{
    FireFrameScene fire(1);
    fire.Init();
    // Taken before Release, because afterwards GetEffect gives null and the object is gone.
    std::weak_ptr<void> life = fire.GetEffect(2)->GetLifeToken();
    fire.Release();
    EXPECT_TRUE(life.expired());
    EXPECT_EQ(fire.GetRoot(), nullptr);
    EXPECT_EQ(fire.GetEffect(2), nullptr);
    // Release leaves the scene ready for another Init, which builds the root and the effects anew.
    fire.Init();
    EXPECT_NE(fire.GetEffect(2), nullptr);
}

}  // namespace
