#include "engine/scene/area.h"

#include <set>

#include "Vexo/files/path.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/light.h"
#include "engine/scene/scenexml.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dcworld.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/camera.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "engine/scene/meshpartition.h"
#include "engine/scene/pxeventdispatcher.h"
#include "Vexo/files/countingfilesystem.h"
#include "Vexo/files/filesystem.h"
#include "engine/scene/templatelibrary.h"
#include "engine/scene/worldbase.h"

Area::Area()
{
    Scene = this;
}

namespace {

std::string& LightmapPathValue()
{
    static std::string path;
    return path;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const size_t n = std::char_traits<char>::length(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char a = text[text.size() - n + i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i])
            return false;
    }
    return true;
}

}  // namespace

std::string Area::GetLightmapPath()
{
    return LightmapPathValue();
}

Area::~Area()
{
    Area::RemoveAll();
    if (World && World->Scene == this)
        World->Scene = nullptr;
}

void Area::RemoveAll()
{
    StaticObjects.Clear();
    PxObjectList::RemoveAll();
    WorldMaterials.Clear();
    delete EventDispatcher;
    EventDispatcher = nullptr;
    SetSky(nullptr);
    SetMainCamera(nullptr);
    if (MainLight) {
        MainLight->Release();
        MainLight = nullptr;
    }
    SetMainEntity(nullptr);
    if (World && World->Scene == this)
        World->Scene = nullptr;
    World = nullptr;
    if (Terrain)
        SetTerrainMapTexture(nullptr);
    Terrain = nullptr;
    WorldMaterials.SetWorld(nullptr);
    delete ownedWorld_;
    ownedWorld_ = nullptr;
}

void Area::SetOwnedWorld(WorldBase* world)
{
    if (world == ownedWorld_)
        return;
    WorldBase* old = ownedWorld_;
    SetSceneWorld(world);
    ownedWorld_ = world;
    delete old;
}

void Area::SetMainEntity(PxObject* entity)
{
    if (entity)
        entity->AddRef();
    if (MainEntity)
        MainEntity->Release();
    MainEntity = entity;
    if (!entity) {
        if (MainCamera)
            MainCamera->SetTarget(nullptr);
        return;
    }
    if (!entity->IsKindOf(Entity::kTypeId))
        return;
    Entity* main = static_cast<Entity*>(entity);
    if (MainCamera) {
        Vec3 centre;
        float radius = 0;
        main->GetBoundingSphere(&centre, &radius);
        MainCamera->TargetOffset = Vec3(0, 1.2f * radius, 0);
        MainCamera->SetTarget(entity);
    }
    // The main entity's shadow follows the light every frame.
    if (DxShadow* shadow = main->GetShadow()) {
        shadow->Recreate();
        shadow->KeepFresh = true;
    }
}

bool Area::SetMainEntityByName(const std::string& name)
{
    if (name.empty()) {
        SetMainEntity(nullptr);
        return true;
    }
    PxObject* obj = FindChild(name);
    if (!obj || !obj->IsKindOf(PxTypeId{2, 0}))
        return false;
    SetMainEntity(obj);
    return true;
}

void Area::GetRenderStats(int32_t counters[4]) const
{
    for (int i = 0; i < 4; ++i)
        counters[i] = 0;
    if (World) {
        int32_t c[4] = {0, 0, 0, 0};
        World->GetRenderStats(c);
        for (int i = 0; i < 4; ++i)
            counters[i] += c[i];
    }
    // Instances of one template share its resources: count one of them.
    std::set<std::string> seen;
    auto add = [&](const PxObject* obj) {
        if (!seen.insert(obj->TemplateName).second)
            return;
        int32_t c[4] = {0, 0, 0, 0};
        obj->GetRenderStats(c);
        for (int i = 0; i < 4; ++i)
            counters[i] += c[i];
    };
    for (PxObject* child : Children)
        add(child);
    for (PxObject* obj : StaticObjects.Objects)
        add(obj);
}

bool Area::SerializeProperties(MarkupNode& node, bool write)
{
    PxObject::SerializeProperties(node, write);
    if (write)
        WriteScene(node);
    else
        ReadScene(node);
    return true;
}

void Area::WriteScene(MarkupNode& node)
{
    scenexml::WriteText(node, "Name", Name);
    if (World && !World->Name.empty() && World->Name.find('.') != std::string::npos) {
        const std::string path = Path::RelativeToCurrentDirectory(World->Name);
        // ".bsp" files are written under their own key and read back alike.
        const char* key = EndsWithNoCase(World->Name, ".bsp") ? "BSP" : "P2W";
        scenexml::WriteText(node, World == Terrain ? "Terrain" : key, path);
    }
    for (int i = 0; i < TemplateLibrary::Count(); ++i) {
        TemplateLibrary* library = TemplateLibrary::GetAt(i);
        // Relative to the current directory when below it, else as loaded;
        // the folder keeps its case (file systems here are case-sensitive).
        const std::string current = FileSystem::GetCurrentDirectory();
        std::string folder = library->Directory;
        if (!current.empty() && folder.compare(0, current.size(), current) == 0)
            folder = folder.substr(current.size());
        node.AddChild("Templates", folder + library->FileName);
    }
    scenexml::Write(node, "Ambient", Ambient);
    scenexml::Write(node, "FogColor", FogColor);
    scenexml::Write(node, "FogNear", FogNear);
    scenexml::Write(node, "FogFar", FogFar);
    scenexml::Write(node, "FogDensity", FogDensity);
    scenexml::Write(node, "BloomLumiThreshold", BloomLumiThreshold);
    scenexml::WriteText(node, "ImagePath", ImagePath);
    scenexml::Write(node, "PartitionViewTestDist", PartitionViewTestDist);
    scenexml::Write(node, "RenderWorldAlphaLast", RenderWorldAlphaLast);
    scenexml::Write(node, "DrawBackground", DrawBackground);
    scenexml::Write(node, "BackgroundColor", BackgroundColor);
    scenexml::Write(node, "EstimatedOpenFiles", static_cast<int>(EstimatedOpenFiles));
    WorldMaterials.Serialize(node.AddChild("WorldMaterials"), true);
    scenexml::WriteText(node, "LightmapPath", LightmapPath);
    if (MainCamera)
        scenexml::WriteText(node, "MainCamera", MainCamera->TemplateName);
    if (MainLight)
        scenexml::WriteText(node, "MainLight", MainLight->TemplateName);
    if (Sky)
        scenexml::WriteText(node, "Sky", Sky->TemplateName);
    if (MainEntity)
        scenexml::WriteText(node, "MainEntity", MainEntity->Name);
    MarkupNode& objects = node.AddChild("Objects");
    for (PxObject* child : Children) {
        if (child == static_cast<PxObject*>(MainLight) || child == static_cast<PxObject*>(MainCamera))
            continue;
        MarkupNode element;
        child->SerializeAnimatable(element, true);
        if (TemplateLibrary::Find(child->TemplateName)) {
            if (PxObject* fresh = CreateFromTemplate(child->TemplateName)) {
                MarkupNode scratch;
                fresh->SerializeAnimatable(scratch, true);
                fresh->Release();
                MarkupNode::ChildList& kids = element.Children();
                for (size_t i = 0; i < kids.size();) {
                    MarkupNode& k = kids[i];
                    MarkupNode* same = k.ChildCount() == 0 && k.Name() != "Position" && k.Name() != "Scale"
                                           ? scratch.FindChild(k.Name())
                                           : nullptr;
                    if (same && same->Value() == k.Value())
                        kids.erase(kids.begin() + static_cast<long>(i));
                    else
                        ++i;
                }
            }
        }
        element.SetName(child->GetTypeName());
        element.AddChild("Name", child->Name);
        element.AddChild("Template", child->TemplateName);
        objects.AddChild(std::move(element));
    }
}

void Area::ReadScene(MarkupNode& node)
{
    RemoveAll();
    Ambient = Vec3(0.2f, 0.2f, 0.2f);
    Name.clear();
    scenexml::ReadText(node, "Name", &Name);
    std::string imagePath;
    if (scenexml::ReadText(node, "ImagePath", &imagePath))
        SetImagePath(imagePath);
    scenexml::Read(node, "PartitionViewTestDist", &PartitionViewTestDist);
    scenexml::Read(node, "RenderWorldAlphaLast", &RenderWorldAlphaLast);
    scenexml::Read(node, "DrawBackground", &DrawBackground);
    scenexml::Read(node, "BackgroundColor", &BackgroundColor);
    int openFiles = EstimatedOpenFiles;
    if (scenexml::Read(node, "EstimatedOpenFiles", &openFiles))
        EstimatedOpenFiles = openFiles;
    scenexml::ReadText(node, "LightmapPath", &LightmapPath);
    LightmapPathValue() = LightmapPath;

    // The files this load opens are counted on this thread only: the shared
    // file system stays as it is for every other thread.
    CountingFileSystem fileCounter(FileSystem::Get());
    IFileSystem* threadFileSystem = FileSystem::SetForThisThread(&fileCounter);

    TextureManager* textures = TextureManager::Get();
    std::string savedPath;
    if (textures) {
        savedPath = textures->GetSearchPath();
        textures->SetSearchPath(savedPath + ";" + ImageSearchPath);
    }

    // The world: "P2W", else a ".bsp" written by a save, else an empty one.
    std::string worldPath;
    if (!scenexml::ReadText(node, "P2W", &worldPath))
        scenexml::ReadText(node, "BSP", &worldPath);
    DcWorld* world = nullptr;
    if (!worldPath.empty()) {
        world = new DcWorld();
        if (!world->Load(worldPath)) {
            delete world;
            world = nullptr;
        }
    }
    // Otherwise a terrain named by "Terrain".
    DcTerrain* terrain = nullptr;
    std::string terrainPath;
    if (!world && scenexml::ReadText(node, "Terrain", &terrainPath) && !terrainPath.empty()) {
        terrain = new DcTerrain();
        if (!terrain->Load(terrainPath)) {
            delete terrain;
            terrain = nullptr;
        }
    }
    if (!world && !terrain) {
        world = new DcWorld();
        world->Create(Vec3(-10000, -10000, -10000), Vec3(10000, 10000, 10000));
    }
    SetOwnedWorld(terrain ? static_cast<WorldBase*>(terrain) : world);
    Terrain = terrain;
    WorldMaterials.SetWorld(World);
    if (MarkupNode* materials = node.FindChild("WorldMaterials"))
        WorldMaterials.Serialize(*materials, false);

    // The registry ends up holding exactly the listed libraries (and any
    // that something else holds).
    if (MarkupNode* t = node.FindChild("Templates")) {
        do {
            TemplateLibrary* library = LoadTemplateFile(t->Value());
            if (library && library->RefCount() == 1)
                library->AddRef();
        } while ((t = node.FindNextChild()) != nullptr);
    }
    TemplateLibrary::PurgeUnused();

    scenexml::Read(node, "Ambient", &Ambient);
    scenexml::Read(node, "FogColor", &FogColor);
    scenexml::Read(node, "FogFar", &FogFar);
    scenexml::Read(node, "FogNear", &FogNear);
    scenexml::Read(node, "FogDensity", &FogDensity);
    scenexml::Read(node, "BloomLumiThreshold", &BloomLumiThreshold);

    if (MarkupNode* objects = node.FindChild("Objects")) {
        for (MarkupNode& element : objects->Children()) {
            MarkupNode* templ = element.FindChild("Template");
            if (!templ)
                continue;
            PxObject* obj = CreateFromTemplate(templ->Value());
            if (!obj)
                continue;
            obj->SerializeProperties(element, false);
            obj->SerializeAnimatable(element, false);
            obj->Update(0);
            if (!AddChild(obj))
                obj->Release();
        }
    }

    std::string name;
    if (scenexml::ReadText(node, "MainCamera", &name)) {
        PxObject* obj = CreateFromTemplate(name);
        if (obj && obj->IsKindOf(Camera::kTypeId))
            SetMainCamera(static_cast<Camera*>(obj));
        else if (obj)
            obj->Release();
    }
    if (scenexml::ReadText(node, "MainLight", &name)) {
        PxObject* obj = CreateChildFromTemplate(name, nullptr);
        if (obj && obj->IsKindOf(Light::kTypeId)) {
            obj->AddRef();
            MainLight = static_cast<Light*>(obj);
        } else if (obj && RemoveChild(obj)) {
            obj->Release();
        }
    }
    if (scenexml::ReadText(node, "Sky", &name)) {
        // Only an entity can be the sky.
        PxObject* obj = CreateFromTemplate(name);
        if (obj && obj->IsKindOf(Entity::kTypeId))
            SetSky(static_cast<Entity*>(obj));
        else if (obj)
            obj->Release();
    }
    name.clear();
    scenexml::ReadText(node, "MainEntity", &name);
    SetMainEntityByName(name);
    SetEventDispatcher(CreateEventDispatcher());
    if (PxObject* water = CreateFromTemplate("WaterSurface"))
        water->Release();  // no water surface kind in this build
    if (World) {
        World->CollisionMeshes->Rebuild();
        World->BlockingMeshes->Rebuild();
        World->WalkableMeshes->Rebuild();
    }
    if (World && World->Lights)
        World->Lights->Rebuild();
    if (World && World->EntityLights)
        World->EntityLights->Rebuild();
    FileSystem::SetForThisThread(threadFileSystem);
    EstimatedOpenFiles = fileCounter.Closes();
    if (textures)
        textures->SetSearchPath(savedPath);
    // The mesh materials' terrain-map stages read the terrain's map texture.
    SetTerrainMapTexture(nullptr);
    if (Terrain)
        SetTerrainMapTexture(Terrain->GetMapTexture());
}

void Area::UpdateTerrain(float dt)
{
    if (Terrain)
        Terrain->UpdateRiver(dt);
}

bool Area::RenderTerrainReflection()
{
    return Terrain && Terrain->RenderWaterReflection(this);
}

PxObject* Area::Clone() const
{
    // A scene is not copied with its objects: each scene is built from its file.
    return new Area();
}

bool Area::PostEvent(const PxEvent& event, PxObject* sender)
{
    if (!EventDispatcher)
        return false;
    return EventDispatcher->PostEvent(sender ? sender : this, event);
}

void Area::SetSceneWorld(WorldBase* world)
{
    if (World && World->Scene == this)
        World->Scene = nullptr;
    World = world;
    if (world != Terrain)
        Terrain = nullptr;
    // The overrides never outlive the world they write into.
    WorldMaterials.SetWorld(world);
    if (world)
        world->Scene = this;
    PxObjectList::SetWorld(world);
    Scene = this;
}

PxEventDispatcher* Area::CreateEventDispatcher()
{
    return new PxEventDispatcher(this);
}

void Area::SetEventDispatcher(PxEventDispatcher* d)
{
    if (d == EventDispatcher)
        return;
    delete EventDispatcher;
    EventDispatcher = d;
}

void Area::SetMainCamera(Camera* camera)
{
    Camera* old = MainCamera;
    MainCamera = camera;
    if (camera)
        camera->AddRef();
    if (old) {
        old->Release();
        old->Release();
    }
}

void Area::SetSky(Entity* sky)
{
    Entity* old = Sky;
    Sky = sky;
    if (sky)
        sky->AddRef();
    if (old) {
        old->Release();
        old->Release();
    }
}

void Area::SetImagePath(const std::string& path)
{
    ImagePath = path;
    TextureManager* textures = TextureManager::Get();
    if (!textures) {
        ImageSearchPath = path;
        return;
    }
    std::string saved = textures->GetSearchPath();
    textures->SetSearchPath(path);
    ImageSearchPath = textures->GetSearchPath();
    textures->SetSearchPath(saved);
}

PxObject* Area::CreateFromTemplate(const std::string& name)
{
    TemplateEntry* entry = TemplateLibrary::Find(name);
    if (!entry)
        return nullptr;
    TextureManager* textures = TextureManager::Get();
    std::string saved;
    if (textures) {
        saved = textures->GetSearchPath();
        textures->SetSearchPath(saved + ";" + ImageSearchPath);
    }
    PxObject* prototype = entry->GetPrototype(true);
    if (textures)
        textures->SetSearchPath(saved);
    if (!prototype)
        return nullptr;
    PxObject* clone = prototype->Clone();
    prototype->Release();
    if (clone)
        clone->TemplateName = name;
    return clone;
}

PxObject* Area::CreateChildFromTemplate(const std::string& templateName, const std::string* name)
{
    PxObject* obj = CreateFromTemplate(templateName);
    if (!obj)
        return nullptr;
    if (name)
        obj->Name = *name;
    if (!AddChild(obj)) {
        obj->Release();
        return nullptr;
    }
    return obj;
}
