/*
 * Draws fire, wind, sprites and halos into an off-screen GL surface and judges them by the pixels
 * read back. FxSceneGlTest builds context, display, device, textures and effect templates in that
 * order and takes them down again; without a headless context its tests are skipped. The fire and
 * wind tests first take a plain frame, then step the effect at 60 updates a second, draw it
 * through Frame() and compare the two pictures, so their limits concern added light, not absolute
 * colour. SpriteGlTest reuses the set-up but draws one object under an FxScene's camera and looks
 * at the centre pixel. Limits are loose where an effect burns and exact where it must leave the
 * picture untouched.
 */
#include <gtest/gtest.h>

#include <GLES/gl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Vexo/base/random15.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/ui/control.h"
#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/halo.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/sprite.h"
#include "engine/scene/templatelibrary.h"
#include "fxfixture.h"
#include "platform/headlessgl.h"
#include "source/frame/fireframescene.h"
#include "source/frame/userprofile.h"
#include "source/frame/windblowscene.h"
#include "support/tempfolder.h"

namespace {

class Panel : public Control {
public:
    ~Panel() override = default;
};

// Byte c of a pixel, counted from the lowest: 0 is red, 1 green, 2 blue, 3 alpha. For kBackground,
// 0xFF261C1B, that gives red 0x1B = 27, green 0x1C = 28 and blue 0x26 = 38.
int Channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }

// The window's own set-up on a pbuffer: no depth buffer, the 2-D display and
// the render device on one context, the program's effect templates.
class FxSceneGlTest : public ::testing::Test {
protected:
    static constexpr int kW = 640;
    static constexpr int kH = 360;
    static constexpr uint32_t kBackground = 0xFF261C1Bu;  // the display's A B G R

    void SetUp() override
    {
        if (!gl.Create(kW, kH, 0))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        // Templates and prototypes are global and outlive a fixture, so they are dropped here as
        // well as in TearDown(): a test must not start with what an earlier one registered.
        DropTemplatesAndPrototypes();
        SetGlProcLookup(&HeadlessGL::ProcAddress);
        ASSERT_TRUE(display.Init(nullptr, kW, kH));
        ShapeDisplay::SetCurrent(&display);
        device = std::make_unique<DxGlesDevice>();
        ASSERT_TRUE(device->Init(nullptr));
        device->SetSize(kW, kH);
        device->SetViewport(nullptr);
        textures = std::make_unique<TextureManager>();
        TextureManager::SetGlobal(textures.get());
        RegisterPrototype(new PxObjectList());
        RegisterPrototype(new Dummy());
        RegisterPrototype(new PrtSystem(100));
        scene = new Area();
        FxScene::SetGlobalScene(scene);
        ASSERT_NE(LoadTemplateFile(std::string(MEDIA_DIR) + "/fx/fx.xml"), nullptr);
        // A fixed seed keeps whatever draws from the global generator the same from run to run;
        // the brightness limits below are checked against that one sequence.
        Random15::SeedGlobal(4242);
        Panel* p = &panel;
        p->Left = 120;
        p->Top = 80;
        p->Width = 400;
        p->Height = 200;
    }
    void TearDown() override
    {
        // The scene is still null when SetUp() skipped for want of a context, and then there is no
        // global state of the scene, display or textures to undo.
        if (!scene)
            return;
        // The global pointer goes before the scene it points to, and the textures go before the
        // device. The display is shut down last, once nothing is left that draws through it.
        FxScene::SetGlobalScene(nullptr);
        scene->Release();
        DropTemplatesAndPrototypes();
        textures.reset();
        device.reset();
        ShapeDisplay::SetCurrent(nullptr);
        display.Shutdown();
    }

    // One frame as a screen draws it: background, the effect, then a 2-D
    // square in the middle of the panel.
    std::vector<uint32_t> Frame(FxScene* fx, bool* rendered = nullptr)
    {
        display.Begin2D();
        display.Clear(kBackground);
        bool drew = false;
        if (fx)
            drew = fx->Render();
        // The square comes after the effect on purpose: if the effect left blending, a texture or
        // a matrix behind in the shared context, these pixels would differ from those of the plain
        // frame. It covers x 300 to 339 and y 160 to 199.
        display.SetColor(0xFF3060A0u);
        display.FillRect(300, 160, 40, 40);
        display.End2D();
        if (rendered)
            *rendered = drew;
        return gl.ReadPixels();
    }

    // Runs the fire to the given time at 60 frames a second.
    void RunTo(FireFrameScene& fire, float& t, float until)
    {
        // The sum of many 1/60 steps in a float does not land exactly on the target. The slack of
        // 1e-4 stops a sum just short of it from costing one more step; it is far below a step's
        // 0.0167. As t is a reference, a later call goes on from where the last one stopped.
        while (t + 1e-4f < until) {
            fire.PlaceAlongRect(&panel);
            fire.Update(1.0f / 60);
            t += 1.0f / 60;
        }
        fire.PlaceAlongRect(&panel);
    }

    // A band along one of the panel's edges (120, 80, 400 x 200).
    struct Band {
        const char* edge;
        int x0, y0, x1, y1;
    };
    // 360 x 40 pixels lying 20 to each side of the edge at y 80, and ending 20 short of the
    // panel's corners, so that the fire of the left and right edges counts for little here. The
    // far bounds x1 and y1 are not included.
    static constexpr Band kTopBand = {"top", 140, 60, 500, 100};

    // Summed red, green and blue over a band (the top edge's by default).
    static void EdgeSum(const std::vector<uint32_t>& px, long sum[3], const Band& band = kTopBand)
    {
        sum[0] = sum[1] = sum[2] = 0;
        for (int y = band.y0; y < band.y1; ++y)
            for (int x = band.x0; x < band.x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum[c] += Channel(px[static_cast<size_t>(y) * kW + x], c);
    }

    // Declared first and so destroyed last: the display, device and textures below still have
    // their context while they are destroyed.
    HeadlessGL gl;
    glesDisplay display;
    std::unique_ptr<DxGlesDevice> device;
    std::unique_ptr<TextureManager> textures;
    Area* scene = nullptr;
    Panel panel;
};

TEST_F(FxSceneGlTest, FireBurnsAlongTheEdgesFadesAndEnds)
{
    const std::vector<uint32_t> plain = Frame(nullptr);
    // Any pixel would do, as the plain frame is background here. The check settles the byte order
    // that Channel() relies on before any colour is summed.
    ASSERT_EQ(plain[10], kBackground) << "read back as the display was given it";
    long base[3];
    EdgeSum(plain, base);

    FireFrameScene fire(0);
    fire.Init();
    fire.Start(5);
    float t = 0;
    RunTo(fire, t, 1.0f);
    bool drew = false;
    std::vector<uint32_t> px = Frame(&fire, &drew);
    EXPECT_TRUE(drew);
    long lit[3];
    EdgeSum(px, lit);
    const long addR = lit[0] - base[0], addG = lit[1] - base[1], addB = lit[2] - base[2];
    // The limit is a mean of 4 levels of red a pixel: 360 x 40 x 4 = 57600 over the band.
    EXPECT_GT(addR, 360L * 40 * 4) << "the top edge is brighter";
    EXPECT_GT(addR, 2 * addG) << "and redder";
    EXPECT_GT(addR, 2 * addB);
    // The other three edges burn too.
    const Band others[] = {{"bottom", 140, 260, 500, 300}, {"left", 100, 100, 140, 260}, {"right", 500, 100, 540, 260}};
    for (const Band& band : others) {
        long b0[3], b1[3];
        EdgeSum(plain, b0, band);
        EdgeSum(px, b1, band);
        const long area = static_cast<long>(band.x1 - band.x0) * (band.y1 - band.y0);
        EXPECT_GT(b1[0] - b0[0], area * 4) << band.edge;
        EXPECT_GT(b1[0] - b0[0], 2 * (b1[1] - b0[1])) << band.edge;
    }
    // Centre of the panel, the 2-D square drawn after the effect, and far
    // outside: as without the effect.
    for (auto xy : {std::pair<int, int>{320, 230}, {320, 180}, {10, 10}, {630, 350}})
        EXPECT_EQ(px[static_cast<size_t>(xy.second) * kW + xy.first], plain[static_cast<size_t>(xy.second) * kW + xy.first])
            << xy.first << "," << xy.second;

    // The fire was started for 5 seconds, so these are one second and half a second before its
    // end. The background is taken off both sums first; left in, it would pull the ratio towards 1
    // and hide the fade.
    RunTo(fire, t, 4.0f);
    long at4[3];
    EdgeSum(Frame(&fire), at4);
    RunTo(fire, t, 4.5f);
    long at45[3];
    EdgeSum(Frame(&fire), at45);
    const double ratio = double(at45[0] - base[0]) / double(at4[0] - base[0]);
    EXPECT_GT(ratio, 0.3) << "about half as bright";
    EXPECT_LT(ratio, 0.7) << "about half as bright";

    // Three steps past the end. From here the effect must report that it drew nothing, and the
    // whole picture must equal the plain one, pixel for pixel.
    RunTo(fire, t, 5.05f);
    EXPECT_FALSE(fire.IsActive());
    px = Frame(&fire, &drew);
    EXPECT_FALSE(drew);
    EXPECT_EQ(px, plain);
}

TEST_F(FxSceneGlTest, GreenVariantAndEffectsSwitchedOff)
{
    const std::vector<uint32_t> plain = Frame(nullptr);
    long base[3];
    EdgeSum(plain, base);
    FireFrameScene green(1);
    green.Init();
    green.Start(5);
    float t = 0;
    RunTo(green, t, 1.0f);
    long lit[3];
    EdgeSum(Frame(&green), lit);
    EXPECT_GT(lit[1] - base[1], 2 * (lit[0] - base[0])) << "green, not red";

    TempFolder folder;
    // The fire below is never handed this profile, so switching ShowFX off here has to reach it by
    // itself. The green fire above has already been drawn by then.
    UserProfile profile(folder.Path());
    profile.ShowFX = false;
    FireFrameScene off(0);
    off.Init();
    off.Start(5);
    t = 0;
    RunTo(off, t, 1.0f);
    // Starts as true, so that the false expected below can only have come from Frame().
    bool drew = true;
    EXPECT_EQ(Frame(&off, &drew), plain);
    EXPECT_FALSE(drew);
}

// Red added over the background per screen column, and its centre.
struct ColumnSums {
    std::vector<long> red;
    double centre = 0;
    long total = 0;
};

// The centre is the mean column weighted by added red. With 10 added at x 100 and 30 at x 200 it
// is (1000 + 6000) / 40 = 175. When nothing was added the centre is -1, which is no column, so
// callers check the total first.
ColumnSums AddedRed(const std::vector<uint32_t>& px, const std::vector<uint32_t>& plain, int w, int h)
{
    ColumnSums sums;
    sums.red.assign(static_cast<size_t>(w), 0);
    double moment = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x);
            const long add = Channel(px[i], 0) - Channel(plain[i], 0);
            // Pixels that got darker are left out: negative weights would cancel real light in the
            // total and could push the centre off the screen.
            if (add <= 0)
                continue;
            sums.red[static_cast<size_t>(x)] += add;
            sums.total += add;
            moment += static_cast<double>(add) * x;
        }
    sums.centre = sums.total > 0 ? moment / static_cast<double>(sums.total) : -1;
    return sums;
}

TEST_F(FxSceneGlTest, WindColumnMovesRightWithTheClock)
{
    const std::vector<uint32_t> plain = Frame(nullptr);
    WindBlowScene wind;
    wind.Init();
    wind.Setup(&panel, 0, 1);
    wind.Start(5);
    // The line sweeps the panel's 400 pixels from its left edge in 5 s:
    // x = 120 + 80 t.
    struct Moment {
        float t;
        double lo, hi;
    } moments[] = {{1.0f, 130, 230}, {3.0f, 290, 390}};
    float t = 0;
    double last = 0;
    // The line stands at x 200 after 1 s and at 360 after 3 s. Each range reaches 70 pixels behind
    // it but only 30 ahead, since the burning column trails the line. Time runs on between the two
    // moments; the effect is not started again.
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.t);
        while (t + 1e-4f < m.t) {
            wind.Place(1, 0);
            wind.Update(1.0f / 60);
            t += 1.0f / 60;
        }
        wind.Place(1, 0);
        bool drew = false;
        const ColumnSums lit = AddedRed(Frame(&wind, &drew), plain, kW, kH);
        EXPECT_TRUE(drew);
        ASSERT_GT(lit.total, 0) << "the column burns";
        EXPECT_GT(lit.centre, m.lo);
        EXPECT_LT(lit.centre, m.hi);
        EXPECT_GT(lit.centre, last + 100) << "it moved right";
        last = lit.centre;
        // Ahead of the line nothing has burnt yet.
        const int ahead = static_cast<int>(120 + 80 * m.t) + 60;
        long beyond = 0;
        for (int x = ahead; x < kW; ++x)
            beyond += lit.red[static_cast<size_t>(x)];
        EXPECT_EQ(beyond, 0) << "beyond x " << ahead;
    }
    wind.Release();
}

// Single effects under the effect camera, over a grey background.
class SpriteGlTest : public FxSceneGlTest {
protected:
    // The FxScene only lends its camera; the object is rendered directly. Apply(true) and
    // Apply(false) go in pairs around the drawing. Culling is off so that a quad facing the other
    // way still shows, and the grey is 0x64 = 100 in each colour.
    uint32_t Draw(PxObject& obj)
    {
        FxScene fx;
        fx.Init();
        display.Begin2D();
        display.Clear(0xFF646464u);
        display.End2D();
        device->BeginScene();
        fx.GetCamera()->Apply(true);
        device->SetRenderState(kRsCullFace, false);
        obj.Render();
        device->EndScene();
        fx.GetCamera()->Apply(false);
        return gl.ReadPixel(kW / 2, kH / 2);
    }

    // One pixel gives the same colour wherever the quad samples it, so the result depends on the
    // blending alone. The alpha value is used only for kFmtRGBA8; the other format is uploaded as
    // three bytes a row.
    RefPtr<DcTexture> Texel(int format, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
    {
        auto tex = RefPtr<DxTexture>::Adopt(device->CreateTexture());
        const uint8_t rgba[4] = {r, g, b, a};
        const uint8_t rgb[3] = {r, g, b};
        EXPECT_TRUE(tex->Create(1, 1, 1, format, 0));
        EXPECT_TRUE(tex->UpdateLevel(0, 1, 1, format, format == kFmtRGBA8 ? 4 : 3,
                                     format == kFmtRGBA8 ? static_cast<const void*>(rgba) : rgb));
        auto file = RefPtr<DcTexture>::Adopt(new DcTexture());
        file->Attach(tex.Get(), "texel");
        return file;
    }
};

TEST_F(SpriteGlTest, BlendFunctionsOverTheBackground)
{
    struct Case {
        unsigned blend;
        int format;
        int r, g;  // expected red and green at the centre (grey 100 below)
    } cases[] = {
        {0, kFmtRGBA8, 227, 100},  // 100 + 255 x 0.5
        {1, kFmtRGBA8, 177, 50},   // 255 x 0.5 + 100 x 0.5
        {2, kFmtRGBA8, 255, 50},   // the alpha pass, then the additive one
        {2, kFmtRGB8, 228, 100},   // no alpha: one additive pass of 128
    };
    // An alpha of 128 is 128 / 255 = 0.502, not quite a half, and the tolerance of 3 takes up the
    // difference. In the third case the alpha pass leaves 177 and the additive one brings 128
    // more, which is cut off at 255; green stays at 50.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blend " << c.blend << " format " << c.format);
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<Sprite> s(kind == 0 ? new Sprite() : new Halo());
            // One layer makes the halo comparable with the sprite; further layers would blend over
            // the same pixel again.
            if (kind == 1)
                static_cast<Halo*>(s.get())->SetLayerCount(1);
            s->BlendFunction = c.blend;
            s->Quad.Size = {10, 10};
            s->Texture().SetTexture(
                (c.format == kFmtRGBA8 ? Texel(kFmtRGBA8, 255, 0, 0, 128) : Texel(kFmtRGB8, 128, 0, 0, 255)).Get());
            const uint32_t p = Draw(*s);
            EXPECT_NEAR(Channel(p, 0), c.r, 3) << (kind ? "halo" : "sprite");
            EXPECT_NEAR(Channel(p, 1), c.g, 3) << (kind ? "halo" : "sprite");
            // The pointer gives up ownership first, so the object ends through its own Release()
            // and is not deleted a second time.
            s.release()->Release();
        }
    }
}

TEST_F(SpriteGlTest, CollapsedBillboardDrawsNothingAndLayersAddUp)
{
    Sprite none;
    none.BillboardType = 3;
    // Opaque white, so that anything drawn at the centre would show against the grey.
    none.Texture().SetTexture(Texel(kFmtRGBA8, 255, 255, 255, 255).Get());
    EXPECT_EQ(Draw(none), 0xFF646464u);

    Halo one, three;
    one.SetLayerCount(1);
    three.SetLayerCount(3);
    for (Halo* h : {&one, &three}) {
        h->Quad.Size = {10, 10};
        // Each layer adds 0.2 x 255 = 51. Three layers come to 253, still below 255, so a lost
        // layer would show as 202 instead of being hidden by the cut-off.
        h->Quad.Color[3] = 0.2f;
    }
    const int single = Channel(Draw(one), 0);
    const int stacked = Channel(Draw(three), 0);
    EXPECT_NEAR(single, 100 + 51, 3);
    EXPECT_NEAR(stacked, 100 + 3 * 51, 4) << "every layer covers the centre";
}

}  // namespace
