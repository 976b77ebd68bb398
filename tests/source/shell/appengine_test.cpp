#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/zipfilesystem.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/templatelibrary.h"
#include "engine/scene/worldbase.h"
#include "fxfixture.h"
#include "source/shell/appengineimp.h"
#include "source/shell/fireframescene.h"
#include "source/shell/fxscene.h"
#include "support/tempfolder.h"
#include "support/recordingdxdevice.h"

namespace {

// The engine started on a recording device with the packed media archive as
// the file system, as the program starts it.
class AppEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DropTemplatesAndPrototypes();
        if (!archive.MountArchive(MEDIA_ARCHIVE, "media", nullptr))
            GTEST_SKIP() << "media.zip not built";
        FileSystem::Set(&archive);
        engine.SetDeviceFactory([this] {
            device = new RecordingDxDevice();
            return device;
        });
    }
    void TearDown() override
    {
        engine.ReleaseScene();
        engine.ReleaseTextureManager();
        engine.ReleaseDevice();
        FileSystem::Set(nullptr);
        DropTemplatesAndPrototypes();
    }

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
    ASSERT_GE(calls.size(), first.size());
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 6), first);
    EXPECT_EQ(device->Count("LightEnable"), 8) << "the light cache is sent";

    ASSERT_EQ(TextureManager::Get(), engine.GetTextureManager());
    EXPECT_EQ(engine.GetTextureManager()->GetRootFolder(), root);

    const std::vector<std::string> types = {"Entity", "Light",    "Camera", "Group", "Dummy",   "TexEffect", "PrtSystem",
                                            "Sprite", "Radiance", "Halo",   "Area",  "Emitter", "Label"};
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
    EXPECT_EQ(camera->Eye, Vec3(-3, 48, 120));
    EXPECT_EQ(camera->Target, Vec3(-3, 48, 0));
    EXPECT_EQ(scene->Ambient, Vec3(1, 1, 1));

    // The packed effects: four particle systems, each with an edge to burn along.
    for (const char* name : {"fire_h", "fire_v", "fire_gh", "fire_gv"}) {
        SCOPED_TRACE(name);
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
    device->ClearCalls();
    engine.Pause();
    EXPECT_TRUE(device->Called("ReleaseAll"));
    engine.Resume();
    EXPECT_TRUE(device->Called("Restore"));

    engine.ReleaseScene();
    EXPECT_EQ(engine.GetScene(), nullptr);
    EXPECT_EQ(FxScene::GetGlobalScene(), nullptr);
    EXPECT_EQ(GetPrototypeCount(), 0) << "prototypes go with the context, not at exit";
    EXPECT_EQ(TemplateLibrary::Count(), 0);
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
    FileSystem::PushDirectory();
    TempFolder empty;
    ASSERT_EQ(FileSystem::Get()->SetCurrentDirectory(empty.Path().c_str()), 0);
    engine.Init(320, 200, nullptr, empty.Path());
    ASSERT_NE(engine.GetScene(), nullptr);
    EXPECT_EQ(engine.GetScene()->CreateFromTemplate("fire_h"), nullptr);
    FireFrameScene fire(0);
    fire.Init();
    EXPECT_EQ(fire.GetEffect(0), nullptr);
    fire.Start(5);
    fire.Update(0.1f);
    fire.Render();
    // A broken one neither.
    engine.ReleaseScene();
    empty.Write("fx/fx.xml", "<Templates><Objects><PrtSystem><Name>fire_h</Name><MaxParticles>nan");
    AppEngineImp second;
    second.SetDeviceFactory([] { return new RecordingDxDevice(); });
    engine.ReleaseTextureManager();
    engine.ReleaseDevice();
    second.Init(320, 200, nullptr, empty.Path());
    FireFrameScene again(0);
    again.Init();
    again.Start(5);
    again.Update(0.1f);
    again.Render();
    again.Release();
    second.ReleaseScene();
    FileSystem::PopDirectory();
}

}  // namespace
