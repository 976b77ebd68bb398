/*
 * Brings up the effects engine on the window's GL context and takes it down again. Init builds in
 * order of need: device, lights, textures, prototypes, scene, effect templates. The device pointer
 * doubles as the started flag: Init returns at once when it is set, while Resize, Pause and Resume
 * do nothing until it is. Release goes backwards, with the device last.
 */
#include "source/shell/appengineimp.h"

#include "engine/device/dxglesdevice.h"
#include "engine/device/glextensions.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/camera.h"
#include "engine/scene/dummy.h"
#include "engine/scene/emitter.h"
#include "engine/scene/entity.h"
#include "engine/scene/halo.h"
#include "engine/scene/label3d.h"
#include "engine/scene/light.h"
#include "engine/scene/lightstate.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/radiance.h"
#include "engine/scene/sprite.h"
#include "engine/scene/templatelibrary.h"
#include "engine/scene/texeffect.h"
#include "engine/world/dcworld.h"
#include "platform/glprocaddress.h"
#include "source/frame/fxscene.h"

AppEngineImp::AppEngineImp() = default;

// Each of the three steps copes with finding nothing left, so this may follow a shut-down that
// already ran them.
AppEngineImp::~AppEngineImp()
{
    ReleaseScene();
    ReleaseTextureManager();
    ReleaseDevice();
}

void AppEngineImp::Init(int width, int height, void* window, const std::string& rootFolder)
{
    if (device_)
        return;
    // 1. The device on the window's context.
    if (deviceFactory_) {
        device_ = deviceFactory_();
    } else {
        // Set before the device is made and started; a device from the factory does not get this
        // lookup.
        SetGlProcLookup(&GlProcAddress);
        device_ = new DxGlesDevice();
    }
    // A factory may answer null: nothing further is built, and a later Init can try again.
    if (!device_)
        return;
    device_->Init(window);
    device_->SetSize(width, height);
    device_->SetViewport(nullptr);
    device_->SetRenderState(kRsCullFace, true);
    device_->SetRenderState(kRsDepthTest, true);
    device_->SetRenderState(kRsNormalize, true);
    // 2. The lights as the cache has them.
    ReapplyLights();
    // 3. Textures, found under the media root.
    textures_ = std::make_unique<TextureManager>();
    TextureManager::SetGlobal(textures_.get());
    textures_->SetRootFolder(rootFolder);
    // 4. What XML may name by type. The world's water and grass are not
    // part of this program's effects.
    RegisterPrototype(new Entity());
    RegisterPrototype(new Light());
    RegisterPrototype(new Camera());
    RegisterPrototype(new PxObjectList());
    RegisterPrototype(new Dummy());
    RegisterPrototype(new TexEffect());
    RegisterPrototype(new PrtSystem(100));
    RegisterPrototype(new Sprite());
    RegisterPrototype(new Radiance());
    RegisterPrototype(new Halo());
    RegisterPrototype(new Area());
    RegisterPrototype(new Emitter(100));
    RegisterPrototype(new Label3D());
    // 5. The global scene with an empty world.
    scene_ = new Area();
    DcWorld* world = new DcWorld();
    scene_->SetOwnedWorld(world);
    world->Create(Vec3(-100, -100, -100), Vec3(100, 100, 100));
    // 6. Its main camera.
    Camera* camera = new Camera();
    camera->Name = "MainCamera";
    camera->Fov = 53.0f;
    camera->ZNear = 2.0f;
    camera->ZFar = 500.0f;
    camera->Enabled = false;
    // Looks straight along z from 120 units away. Clip planes at 2 and 500 cover z from 118 down
    // to -380, so the target at z 0 lies well inside.
    camera->Eye = Vec3(-3, 48, 120);
    camera->Target = Vec3(-3, 48, 0);
    scene_->SetMainCamera(camera);
    // 7. Ambient light.
    scene_->Ambient = Vec3(1, 1, 1);
    FxScene::SetGlobalScene(scene_);
    // 8. The effects.
    LoadTemplateFile(kTemplateFile);
}

void AppEngineImp::Resize(int width, int height)
{
    if (!device_)
        return;
    // Size first, because the null viewport means the whole device at its current size.
    device_->SetSize(width, height);
    device_->SetViewport(nullptr);
}

void AppEngineImp::Pause()
{
    if (!device_)
        return;
    DcLight* none[8] = {};
    SetLights(none, 8, false);
    device_->ReleaseAll();
}

void AppEngineImp::Resume()
{
    if (!device_)
        return;
    // The device comes back before the resources that live on it; the lights Pause put out follow
    // last.
    device_->Restore();
    DeviceResource::RestoreAll();
    ReapplyLights();
}

void AppEngineImp::ReleaseScene()
{
    if (scene_) {
        // Another scene may have become the global one since Init, and that one is left in place.
        if (FxScene::GetGlobalScene() == scene_)
            FxScene::SetGlobalScene(nullptr);
        scene_->Release();
        scene_ = nullptr;
    }
    // Prototypes and built templates hold textures: they must not outlive
    // the context by waiting for the end of the process.
    ClearPrototypes();
    TemplateLibrary::PurgeUnused();
}

void AppEngineImp::ReleaseTextureManager() { textures_.reset(); }

void AppEngineImp::ReleaseDevice()
{
    if (!device_)
        return;
    device_->Release();
    device_ = nullptr;
}
