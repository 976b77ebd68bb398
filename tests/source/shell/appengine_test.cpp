/*
 * Starts and stops the engine on a device that records its calls, then checks their order, the
 * scene that results and how the fire effects bear missing, broken or extreme templates. The
 * fixture installs the packed archive as the file system and gives the engine a device factory;
 * each test calls Init itself and reads the record. Scene, texture manager and device are also
 * reachable through process-wide accessors, so state left by one engine would be seen by the next.
 * They are released in that order, the device last. Two tests swap the archive for a temporary
 * folder and restore the working directory at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "../frame/fxfixture.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "Vexo/ui/control.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/templatelibrary.h"
#include "engine/scene/worldbase.h"
#include "source/frame/fireframescene.h"
#include "source/frame/fxscene.h"
#include "source/shell/appengineimp.h"
#include "support/recordingdxdevice.h"
#include "support/tempfolder.h"

namespace {

// A plain control the test can make on the stack and size by hand before the fire is placed along
// it.
class Panel : public Control {
public:
    ~Panel() override = default;
};

// The program's fx.xml with every element named key given the text value.
std::string WithValue(std::string xml, const std::string& key, const std::string& value)
{
    // [^<]* matches plain text only, so an element with children is left alone. The key goes into
    // the pattern and the value into the replacement unescaped, which suits the plain names and
    // numbers used here.
    const std::regex element("<" + key + ">[^<]*</" + key + ">");
    return std::regex_replace(xml, element, "<" + key + ">" + value + "</" + key + ">");
}

// The engine started on a recording device with the packed media archive as
// the file system, as the program starts it.
class AppEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Templates and prototypes are process-wide; leftovers from another test would upset the
        // exact counts checked below.
        DropTemplatesAndPrototypes();
        if (!archive.MountArchive(MEDIA_ARCHIVE, "media", nullptr))
            GTEST_SKIP() << "media.zip not built";
        FileSystem::Set(&archive);
        engine.SetDeviceFactory([this] {
            // Each Init that asks for a device gets a fresh one, and the pointer follows the
            // latest. Tests read it only between Init and ReleaseDevice.
            device = new RecordingDxDevice();
            return device;
        });
    }
    void TearDown() override
    {
        // This also runs after a skip and after tests that have already released everything, so
        // the three calls must bear finding nothing to release.
        engine.ReleaseScene();
        engine.ReleaseTextureManager();
        engine.ReleaseDevice();
        // The archive is a member of this fixture, so the global pointer to it has to go before
        // the fixture does.
        FileSystem::Set(nullptr);
        DropTemplatesAndPrototypes();
    }

    // Declared before the engine and therefore destroyed after it.
    ZipFileSystem archive;
    AppEngineImp engine;
    RecordingDxDevice* device = nullptr;
};

TEST_F(AppEngineTest, StartUpInOrderWithItsValues)
{
    const std::string root = FileSystem::GetCurrentDirectory();
    EXPECT_EQ(root, "/media/") << "textures are looked up under the archive's mount";
    engine.Init(640, 360, nullptr, root);
    ASSERT_TRUE(engine.HasDevice());
    ASSERT_EQ(engine.GetDevice(), device);
    const std::vector<std::string>& calls = device->Calls();
    const std::vector<std::string> first = {"Init", "SetSize 640 360", "SetViewport null", "SetRenderState 12 1",
                                            "SetRenderState 0 1", "SetRenderState 11 1"};
    // The range below reaches six calls in; with fewer recorded it would run past the end, so this
    // check is fatal.
    ASSERT_GE(calls.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6), first);
    EXPECT_EQ(device->Count("LightEnable"), 8) << "the light cache is sent";

    ASSERT_EQ(TextureManager::Get(), engine.GetTextureManager());
    EXPECT_EQ(engine.GetTextureManager()->GetRootFolder(), root);

    const std::vector<std::string> types = {"Entity", "Light",    "Camera", "Group", "Dummy",   "TexEffect", "PrtSystem",
                                            "Sprite", "Radiance", "Halo",   "Area",  "Emitter", "Label"};
    // Fatal because the loop indexes types by the prototype count. The list also fixes the order
    // of registration, not just the set.
    ASSERT_EQ(GetPrototypeCount(), static_cast<int>(types.size()));
    for (int i = 0; i < GetPrototypeCount(); ++i)
        EXPECT_EQ(GetPrototypeAt(i)->GetTypeName(), types[i]);
    PxObject* made = CreateObjectByTypeName("PrtSystem");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(static_cast<PrtSystem*>(made)->GetMaxParticles(), 100);
    made->Release();

    Area* scene = engine.GetScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(FxScene::GetGlobalScene(), scene);
    ASSERT_NE(scene->GetWorld(), nullptr);
    Vec3 mn, mx;
    scene->GetWorld()->GetBounds(&mn, &mx);
    EXPECT_EQ(mn, Vec3(-100, -100, -100));
    EXPECT_EQ(mx, Vec3(100, 100, 100));
    Camera* camera = scene->MainCamera;
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->Name, "MainCamera");
    EXPECT_FLOAT_EQ(camera->Fov, 53);
    EXPECT_FLOAT_EQ(camera->ZNear, 2);
    EXPECT_FLOAT_EQ(camera->ZFar, 500);
    EXPECT_FALSE(camera->Enabled);
    // Eye and target differ only in z, 120 against 0, so the camera looks straight down the z
    // axis.
    EXPECT_EQ(camera->Eye, Vec3(-3, 48, 120));
    EXPECT_EQ(camera->Target, Vec3(-3, 48, 0));
    EXPECT_EQ(scene->Ambient, Vec3(1, 1, 1));

    // The packed effects: four particle systems, each with an edge to burn along.
    for (const char* name : {"fire_h", "fire_v", "fire_gh", "fire_gv"}) {
        SCOPED_TRACE(name);
        // The caller holds the new object and gives it back with Release at the end of the loop.
        PxObject* obj = scene->CreateFromTemplate(name);
        ASSERT_NE(obj, nullptr);
        auto* p = dynamic_cast<PrtSystem*>(obj);
        ASSERT_NE(p, nullptr);
        EXPECT_NE(p->BBoxMin, p->BBoxMax);
        EXPECT_GT(p->EmitRate, 0);
        EXPECT_EQ(p->BlendFunction, 0u);
        EXPECT_EQ(p->BillboardType, 0u);
        EXPECT_GT(p->GetMaxParticles(), 0);
        EXPECT_LE(p->GetMaxParticles(), PrtSystem::kMaxParticleLimit);
        // Slots for the longest edge a screen asks for (a full-width panel on
        // a wide window) at the template's density and longest life.
        const float kLongestEdge = 155;
        // Particles alive at once are births per second times longest life. With 2 per unit of
        // edge and a life of 1 + 0.5 seconds, an edge of 155 needs 2 * 155 * 1.5 = 465 slots; with
        // fewer, the flame would thin out on wide panels.
        EXPECT_GE(static_cast<float>(p->GetMaxParticles()),
                  FxScene::RatePerUnit(p) * kLongestEdge * (p->LifeSpan + p->LifeSpanVar));
        EXPECT_NE(p->Texture().GetTexture(), nullptr) << "its texture is in the archive";
        obj->Release();
    }
}

TEST_F(AppEngineTest, ResizePauseResumeAndShutDownInOrder)
{
    engine.Init(640, 360, nullptr, FileSystem::GetCurrentDirectory());
    device->ClearCalls();
    engine.Resize(1280, 720);
    EXPECT_EQ(device->Calls(), (std::vector<std::string>{"SetSize 1280 720", "SetViewport null"}));
    // Pause: the lights go out (the cache's black default light in their
    // place), then the device is lost; resume restores it before the lights.
    device->ClearCalls();
    engine.Pause();
    ASSERT_FALSE(device->Calls().empty());
    EXPECT_EQ(device->Calls().back(), "ReleaseAll");
    EXPECT_EQ(device->Count("ReleaseAll"), 1);
    // Either call counts as sending the lights. ReleaseAll was the last entry, so whatever is
    // counted here came before it.
    EXPECT_GT(device->Count("LightEnable") + device->Count("SetLight"), 0) << "the lights are sent before";
    device->ClearCalls();
    engine.Resume();
    ASSERT_FALSE(device->Calls().empty());
    EXPECT_EQ(device->Calls().front(), "Restore");
    EXPECT_EQ(device->Count("LightEnable"), 8) << "the light cache is sent again";

    engine.ReleaseScene();
    EXPECT_EQ(engine.GetScene(), nullptr);
    EXPECT_EQ(FxScene::GetGlobalScene(), nullptr);
    EXPECT_EQ(GetPrototypeCount(), 0) << "prototypes go with the context, not at exit";
    EXPECT_EQ(TemplateLibrary::Count(), 0);
    // The device has to outlive the scene and the texture manager, and is gone only after its own
    // release below.
    EXPECT_NE(DxDevice::Get(), nullptr);
    engine.ReleaseTextureManager();
    EXPECT_EQ(TextureManager::Get(), nullptr);
    engine.ReleaseDevice();
    EXPECT_FALSE(engine.HasDevice());
    EXPECT_EQ(DxDevice::Get(), nullptr);
}

TEST_F(AppEngineTest, MissingOrBrokenTemplatesLeaveTheEffectsOff)
{
    // A file system without fx.xml: the engine still starts.
    FileSystem::Set(nullptr);
    // Remembers the working directory, which PopDirectory brings back at the end of the test.
    FileSystem::PushDirectory();
    TempFolder empty;
    ASSERT_EQ(FileSystem::Get()->SetCurrentDirectory(empty.Path().c_str()), 0);
    engine.Init(320, 200, nullptr, empty.Path());
    ASSERT_NE(engine.GetScene(), nullptr);
    EXPECT_EQ(engine.GetScene()->CreateFromTemplate("fire_h"), nullptr);
    FireFrameScene fire(0);
    fire.Init();
    // With no template there is no effect object, yet Start, Update and Render must still pass
    // over the empty slot.
    EXPECT_EQ(fire.GetEffect(0), nullptr);
    fire.Start(5);
    fire.Update(0.1f);
    fire.Render();
    // A broken one neither.
    engine.ReleaseScene();
    // The text breaks off inside MaxParticles, with a value that is no number and no closing tags.
    empty.Write("fx/fx.xml", "<Templates><Objects><PrtSystem><Name>fire_h</Name><MaxParticles>nan");
    AppEngineImp second;
    second.SetDeviceFactory([] { return new RecordingDxDevice(); });
    // The first engine gives up its texture manager and device before the second starts, because
    // both engines share the process-wide accessors.
    engine.ReleaseTextureManager();
    engine.ReleaseDevice();
    second.Init(320, 200, nullptr, empty.Path());
    FireFrameScene again(0);
    again.Init();
    again.Start(5);
    again.Update(0.1f);
    again.Render();
    // The effects are let go before the scene of the engine they were made with.
    again.Release();
    second.ReleaseScene();
    FileSystem::PopDirectory();
}

TEST_F(AppEngineTest, HostileTemplatesNeverBreakTheFrame)
{
    // The effect templates from a plain folder: no textures beside them, and
    // values no author meant. The fire runs, is placed on odd rectangles,
    // gets an absurd frame time and draws; its rates stay finite and its
    // particles within their slots.
    FileSystem::Set(nullptr);
    FileSystem::PushDirectory();
    TempFolder folder;
    ASSERT_EQ(FileSystem::Get()->SetCurrentDirectory(folder.Path().c_str()), 0);
    const std::string real = TempFolder::Read(std::string(MEDIA_DIR) + "/fx/fx.xml");
    // Without this check a failed read would give empty templates, and the cases that pass over
    // missing effects would prove nothing.
    ASSERT_NE(real.find("fire_gv"), std::string::npos);
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"no textures", real},
        {"not numbers", WithValue(WithValue(WithValue(real, "BBoxMin", "nan nan nan"), "EmitRate", "nan"), "LifeSpan",
                                  "nan")},
        {"huge", WithValue(WithValue(WithValue(WithValue(real, "EmitRate", "1e38"), "MaxParticles", "2000000000"),
                                     "Speed", "1e38"),
                           "SizeStart", "1e38 1e38")},
        {"empty box", WithValue(WithValue(real, "BBoxMin", "0 0 -1"), "BBoxMax", "0 0 -1")},
        {"negative", WithValue(WithValue(real, "MaxParticles", "-5"), "LifeSpan", "-1")},
    };
    // An ordinary panel, one with negative sizes, an empty one, and one whose right edge,
    // 2000000000 + 2000000000, does not fit in a 32-bit int.
    struct Rect {
        int l, t, w, h;
    } rects[] = {{120, 80, 400, 200}, {50, 50, -30, -10}, {0, 0, 0, 0}, {2000000000, 0, 2000000000, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.Write("fx/fx.xml", c.xml);
        // The templates are replaced on disk before this call, so each case starts the engine anew
        // to pick up its own.
        engine.Init(640, 360, nullptr, folder.Path());
        ASSERT_NE(engine.GetScene(), nullptr);
        {
            // The inner block ends the fire's life before the scene it draws from is released.
            FireFrameScene fire(0);
            fire.Init();
            fire.Start(5);
            Panel panel;
            for (const Rect& r : rects) {
                panel.Left = r.l;
                panel.Top = r.t;
                panel.Width = r.w;
                panel.Height = r.h;
                for (int i = 0; i < 10; ++i) {
                    fire.PlaceAlongRect(&panel);
                    fire.Update(1.0f / 60);
                }
                // A single frame of a billion seconds; the fire is then started and placed again
                // and has to draw as usual.
                fire.Update(1e9f);
                fire.Start(5);
                fire.PlaceAlongRect(&panel);
                fire.Update(1.0f / 60);
                EXPECT_TRUE(fire.Render());
                for (int i = 0; i < 4; ++i) {
                    auto* p = dynamic_cast<PrtSystem*>(fire.GetEffect(i));
                    // A case may leave an effect without an object, which is accepted here; the
                    // first case checks below that its effect exists.
                    if (!p)
                        continue;
                    EXPECT_TRUE(std::isfinite(p->EmitRate) && p->EmitRate >= 0) << p->EmitRate;
                    EXPECT_LE(p->GetMaxParticles(), PrtSystem::kMaxParticleLimit);
                    // MaxParticles is set to -5 in one case; the limit is then taken as 0, so no
                    // particle may be alive.
                    EXPECT_LE(p->GetLiveCount(), std::max(p->GetMaxParticles(), 0));
                }
            }
            if (std::string(c.name) == "no textures") {
                ASSERT_NE(fire.GetEffect(0), nullptr);
                EXPECT_EQ(dynamic_cast<PrtSystem*>(fire.GetEffect(0))->Texture().GetTexture(), nullptr);
                EXPECT_GT(device->Count("DrawIndexedPrimitiveUP"), 0) << "drawn untextured";
            }
        }
        // The same engine is started again for the next case, so it is taken down fully and in
        // order here.
        engine.ReleaseScene();
        engine.ReleaseTextureManager();
        engine.ReleaseDevice();
    }
    // Leaves the temporary folder while it still exists, before its object goes out of scope.
    FileSystem::PopDirectory();
}

}  // namespace
