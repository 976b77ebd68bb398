/*
 * Gives effect tests an engine that records drawing calls instead of showing them. SetUp first
 * makes the device, display and textures available, then registers the prototypes and the global
 * scene, and loads the templates last. TearDown undoes this, dropping the global scene pointer
 * before the scene is released.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device/texturemanager.h"
#include "engine/scene/area.h"
#include "engine/scene/dummy.h"
#include "engine/scene/prtsystem.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/sprite.h"
#include "engine/scene/templatelibrary.h"
#include "source/frame/fxscene.h"
#include "support/recordingdisplay.h"
#include "support/recordingdxdevice.h"

// Empties the template registry and the prototypes.
inline void DropTemplatesAndPrototypes()
{
    // Repeats the purge because dropping one template may free others it used. A pass that removes
    // nothing ends the loop, so templates still in use cannot keep it running forever.
    while (TemplateLibrary::Count() > 0) {
        const int before = TemplateLibrary::Count();
        TemplateLibrary::PurgeUnused();
        if (TemplateLibrary::Count() == before)
            break;
    }
    ClearPrototypes();
}

// Effect scenes over a 640 x 360 recording display and device, with a global
// scene whose templates are the program's own fx.xml.
class FxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        DropTemplatesAndPrototypes();
        device.Init(nullptr);
        device.SetSize(640, 360);
        ShapeDisplay::SetCurrent(&display);
        TextureManager::SetGlobal(&textures);
        // The prototypes come before the template file, whose objects are built from them.
        RegisterPrototype(new PxObjectList());
        RegisterPrototype(new Dummy());
        RegisterPrototype(new PrtSystem(100));
        RegisterPrototype(new Sprite());
        scene = new Area();
        FxScene::SetGlobalScene(scene);
        ASSERT_NE(LoadTemplateFile(std::string(MEDIA_DIR) + "/fx/fx.xml"), nullptr);
    }
    void TearDown() override
    {
        FxScene::SetGlobalScene(nullptr);
        scene->Release();
        DropTemplatesAndPrototypes();
        TextureManager::SetGlobal(nullptr);
        ShapeDisplay::SetCurrent(nullptr);
    }

    RecordingDxDevice device;
    RecordingDisplay display{640, 360};
    TextureManager textures;
    Area* scene = nullptr;
};
