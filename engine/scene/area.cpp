/*
 * Builds a scene from a markup node, runs and draws it frame by frame, writes it back, and answers
 * picks and walks against it. ReadScene empties the scene, then brings in settings, world,
 * templates, objects and the main roles in that order, since later steps look up what earlier ones
 * brought in. Update moves entities over the navigation mesh or terrain before the camera follows
 * them, and Render queues transparent objects for a sorted pass. World, Terrain and the world
 * materials must change together, which SetSceneWorld and SetOwnedWorld see to.
 */
#include "engine/scene/area.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Vexo/files/countingfilesystem.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/path.h"
#include "engine/device/dxdevice.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/camera.h"
#include "engine/scene/clumpbatch.h"
#include "engine/scene/dxshadow.h"
#include "engine/scene/entity.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/grassswitch.h"
#include "engine/scene/light.h"
#include "engine/scene/meshpartition.h"
#include "engine/scene/pxeventdispatcher.h"
#include "engine/scene/scenewatersurface.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/templatelibrary.h"
#include "engine/scene/worldbase.h"
#include "engine/world/dcterrain.h"
#include "engine/world/dcworld.h"
#include "engine/world/navgraph.h"
#include "engine/world/navmesh.h"

Area::Area()
{
    Scene = this;
}

namespace {

// One value for the whole process: ReadSceneSettings overwrites it, so GetLightmapPath answers for
// the scene read last, not for the one it is called on.
std::string& LightmapPathValue()
{
    static std::string path;
    return path;
}

// Only the text is folded to lower case, and only A to Z, so the suffix has to be given in lower
// case: "MAP.BSP" ends with ".bsp", but nothing ends with ".BSP".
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

// Empties the scene for the destructor and for a reload. Objects go first, while the world still
// exists, and the world materials let go of the world before it is deleted. The camera goes before
// the main entity, so SetMainEntity finds no camera to retarget. The light and main entity outlive
// the child list because the scene holds a reference of its own to each.
void Area::RemoveAll()
{
    StaticObjects.Clear();
    PxObjectList::RemoveAll();
    WorldMaterials.Clear();
    if (WaterSurface) {
        WaterSurface->Release();
        WaterSurface = nullptr;
    }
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
    // Only a world handed to SetOwnedWorld is deleted; one given straight to SetSceneWorld stays
    // with its owner.
    delete ownedWorld_;
    ownedWorld_ = nullptr;
    NavMesh.reset();
    NavGraph.reset();
    Terrain = nullptr;
}

void Area::SetOwnedWorld(WorldBase* world)
{
    if (world == ownedWorld_)
        return;
    WorldBase* old = ownedWorld_;
    // SetSceneWorld still writes to the old world to clear its Scene, so the old one is deleted
    // only after the switch.
    SetSceneWorld(world);
    ownedWorld_ = world;
    delete old;
}

void Area::SetMainEntity(PxObject* entity)
{
    // Taken before the old one is released, so setting the same entity again cannot drop its last
    // reference.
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
        // The camera aims above the entity's position by 1.2 times its bounding radius: a radius
        // of 2 gives an offset of 2.4. PushCamera also sizes its probes from this offset.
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
    if (NavMesh)
        counters[3] += 276 * NavMesh->GetTriangleCount();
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
    // A world name without a dot is not taken for a file and gets no key; with no key to go by,
    // ReadSceneWorld makes an empty world.
    if (World && !World->Name.empty() && World->Name.find('.') != std::string::npos) {
        const std::string path = Path::RelativeToCurrentDirectory(World->Name);
        // ".bsp" files are written under their own key and read back alike.
        const char* key = EndsWithNoCase(World->Name, ".bsp") ? "BSP" : "P2W";
        scenexml::WriteText(node, World == Terrain ? "Terrain" : key, path);
    }
    if (NavMesh && !NavMesh->GetFilePath().empty())
        scenexml::WriteText(node, "NAV", Path::RelativeToCurrentDirectory(NavMesh->GetFilePath()));
    if (NavGraph && !NavGraph->GetFilePath().empty())
        scenexml::WriteText(node, "NavGraph", Path::RelativeToCurrentDirectory(NavGraph->GetFilePath()));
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
        // The light and camera have keys of their own above, and ReadSceneRoles creates them from
        // those; written here as well, they would be loaded twice.
        if (child == static_cast<PxObject*>(MainLight) || child == static_cast<PxObject*>(MainCamera))
            continue;
        MarkupNode element;
        child->SerializeAnimatable(element, true);
        // Values that a fresh object of the same template also has are left out, since loading
        // starts from that template. Position, Scale and nodes with children of their own are kept
        // without comparison.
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
        // Name and Template are added after the comparison, so it cannot strip them;
        // ReadSceneObjects skips an element without a Template.
        element.SetName(child->GetTypeName());
        element.AddChild("Name", child->Name);
        element.AddChild("Template", child->TemplateName);
        objects.AddChild(std::move(element));
    }
}

void Area::ReadScene(MarkupNode& node)
{
    RemoveAll();
    ReadSceneSettings(node);

    // The files this load opens are counted on this thread only: the shared
    // file system stays as it is for every other thread.
    CountingFileSystem fileCounter(FileSystem::Get());
    // The counter lives on this stack frame, so the thread's former file system has to be back in
    // place before ReadScene returns; a return added in between would leave a dangling pointer.
    IFileSystem* threadFileSystem = FileSystem::SetForThisThread(&fileCounter);

    TextureManager* textures = TextureManager::Get();
    std::string savedPath;
    if (textures) {
        savedPath = textures->GetSearchPath();
        textures->SetSearchPath(savedPath + ";" + ImageSearchPath);
    }

    ReadSceneWorld(node);
    ReadSceneTemplates(node);
    scenexml::Read(node, "Ambient", &Ambient);
    scenexml::Read(node, "FogColor", &FogColor);
    scenexml::Read(node, "FogFar", &FogFar);
    scenexml::Read(node, "FogNear", &FogNear);
    scenexml::Read(node, "FogDensity", &FogDensity);
    scenexml::Read(node, "BloomLumiThreshold", &BloomLumiThreshold);
    // Objects need the templates registered above, the main entity is looked up among these
    // objects, and the indexes are rebuilt once everything is in.
    ReadSceneObjects(node);
    ReadSceneRoles(node);
    RebuildWorldIndexes();

    FileSystem::SetForThisThread(threadFileSystem);
    EstimatedOpenFiles = fileCounter.Closes();
    if (textures)
        textures->SetSearchPath(savedPath);
    // The mesh materials' terrain-map stages read the terrain's map texture.
    SetTerrainMapTexture(nullptr);
    if (Terrain)
        SetTerrainMapTexture(Terrain->GetMapTexture());
}

void Area::ReadSceneSettings(MarkupNode& node)
{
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
}

// The world: "P2W", else a ".bsp" written by a save, else a terrain named by
// "Terrain", else an empty world; then its navigation and materials.
void Area::ReadSceneWorld(MarkupNode& node)
{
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
    DcTerrain* terrain = nullptr;
    std::string terrainPath;
    if (!world && scenexml::ReadText(node, "Terrain", &terrainPath) && !terrainPath.empty()) {
        terrain = new DcTerrain();
        if (!terrain->Load(terrainPath)) {
            delete terrain;
            terrain = nullptr;
        }
    }
    // Neither a world nor a terrain could be had: an empty world reaching from -10000 to 10000 on
    // each axis takes their place, so the scene still gets a world.
    if (!world && !terrain) {
        world = new DcWorld();
        world->Create(Vec3(-10000, -10000, -10000), Vec3(10000, 10000, 10000));
    }
    SetOwnedWorld(terrain ? static_cast<WorldBase*>(terrain) : world);
    // Set after SetOwnedWorld, because SetSceneWorld clears Terrain whenever the new world is a
    // different object.
    Terrain = terrain;
    WorldMaterials.SetWorld(World);
    std::string navPath;
    if (scenexml::ReadText(node, "NAV", &navPath))
        LoadNavMesh(navPath);
    navPath.clear();
    if (scenexml::ReadText(node, "NavGraph", &navPath))
        LoadNavGraph(navPath);
    if (MarkupNode* materials = node.FindChild("WorldMaterials"))
        WorldMaterials.Serialize(*materials, false);
}

// The registry ends up holding exactly the listed libraries (and any that
// something else holds).
void Area::ReadSceneTemplates(MarkupNode& node)
{
    if (MarkupNode* t = node.FindChild("Templates")) {
        do {
            TemplateLibrary* library = LoadTemplateFile(t->Value());
            // Only a library with a single reference gets another, so one that is already held
            // twice does not gain a reference with each load. PurgeUnused then finds the listed
            // ones in use.
            if (library && library->RefCount() == 1)
                library->AddRef();
        } while ((t = node.FindNextChild()) != nullptr);
    }
    TemplateLibrary::PurgeUnused();
}

void Area::ReadSceneObjects(MarkupNode& node)
{
    MarkupNode* objects = node.FindChild("Objects");
    if (!objects)
        return;
    for (MarkupNode& element : objects->Children()) {
        MarkupNode* templ = element.FindChild("Template");
        if (!templ)
            continue;
        PxObject* obj = CreateFromTemplate(templ->Value());
        if (!obj)
            continue;
        obj->SerializeProperties(element, false);
        obj->SerializeAnimatable(element, false);
        // A step of zero time lets the object take in the values just read before it joins the
        // scene.
        obj->Update(0);
        // On success the child list takes over the reference from CreateFromTemplate; if it
        // refuses, that reference is dropped here.
        if (!AddChild(obj))
            obj->Release();
    }
}

// The main camera, light, sky and entity, the event dispatcher and the
// water surface.
void Area::ReadSceneRoles(MarkupNode& node)
{
    std::string name;
    // The camera is not made a child: the reference from CreateFromTemplate passes to
    // SetMainCamera, which is why only an object of the wrong kind is released here.
    if (scenexml::ReadText(node, "MainCamera", &name)) {
        PxObject* obj = CreateFromTemplate(name);
        if (obj && obj->IsKindOf(Camera::kTypeId))
            SetMainCamera(static_cast<Camera*>(obj));
        else if (obj)
            obj->Release();
    }
    if (scenexml::ReadText(node, "MainLight", &name)) {
        // The light is a child and also MainLight, so it carries two references: one for the list
        // and one added here, which RemoveAll drops.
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
    if (PxObject* water = CreateFromTemplate("WaterSurface")) {
        // Only the water surface kind can be the scene's water.
        auto* surface = water->IsKindOf(SceneWaterSurface::kTypeId) ? dynamic_cast<SceneWaterSurface*>(water) : nullptr;
        if (surface)
            WaterSurface = surface;
        else
            water->Release();
    }
}

void Area::RebuildWorldIndexes()
{
    if (World) {
        World->CollisionMeshes->Rebuild();
        World->BlockingMeshes->Rebuild();
        World->WalkableMeshes->Rebuild();
    }
    if (World && World->Lights)
        World->Lights->Rebuild();
    if (World && World->EntityLights)
        World->EntityLights->Rebuild();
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
    // The old world's back pointer is cleared only while it still points here; another scene may
    // have taken the world over since.
    if (World && World->Scene == this)
        World->Scene = nullptr;
    World = world;
    // Terrain is the same world seen as a terrain, so it must be null whenever World is something
    // else.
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

// The scene keeps two references to its camera: the one the caller hands over and one added here.
// Both are dropped for the old camera, so a caller that wants to go on using the object needs
// another of its own.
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

// Counts references as SetMainCamera does: the caller's own passes to the scene.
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
    // The manager is set to the path only to read back the form it keeps. That form is what later
    // loads append, and the former search path is restored.
    ImageSearchPath = textures->GetSearchPath();
    textures->SetSearchPath(saved);
}

// Makes a new object from a named template and gives the caller its reference, or null if the name
// is unknown or no prototype can be had. Getting the prototype may load textures, so the scene's
// image folders join the search path for just that call. The name is stamped on the clone because
// WriteScene saves it.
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

// The pointer returned belongs to the child list, not to the caller, who must add a reference to
// keep it, as ReadSceneRoles does for the light.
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

// ---- Running the scene: the frame's passes, picks and walks.

namespace {

uint8_t ColorByte(float c)
{
    const float v = c * 255.0f;
    // Written this way round so that NaN, like zero and negative values, becomes 0. The rest is
    // cut, not rounded: 0.5 gives 127.5 and so 127.
    if (!(v > 0))
        return 0;
    return v >= 255.0f ? 255 : static_cast<uint8_t>(v);
}

// Every object of the nodes that the culling camera sees; a node out of
// view is skipped with its subtree.
template <typename Visit>
void WalkVisibleNodes(const PartitionNode* node, const DcCamera& culling, Visit&& visit)
{
    if (!node || !culling.IsBoxVisible(node->Box.Min(), node->Box.Max()))
        return;
    for (void* item : node->Items)
        if (item)
            visit(static_cast<PxObject*>(item));
    WalkVisibleNodes(node->Left.get(), culling, visit);
    WalkVisibleNodes(node->Right.get(), culling, visit);
}

// The static entities that a pick segment reaches.
struct StaticPick {
    Vec3 start;
    Vec3 end;
    float best = FLT_MAX;
    PxObject* object = nullptr;
};

bool PickStaticNode(PartitionNode* node, void* user)
{
    StaticPick* pick = static_cast<StaticPick*>(user);
    for (void* item : node->Items) {
        PxObject* obj = static_cast<PxObject*>(item);
        if (!obj || !obj->IsKindOf(Entity::kTypeId))
            continue;
        Entity* entity = static_cast<Entity*>(obj);
        if (!entity->Selectable)
            continue;
        const float d = entity->IntersectRay(pick->start, pick->end, nullptr);
        // A miss is expected as FLT_MAX, which can never be below best. The nearest hit so far
        // carries over from node to node in pick.
        if (d < pick->best) {
            pick->best = d;
            pick->object = obj;
        }
    }
    return true;
}

float DistanceXZ(const Vec3& a, const Vec3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

bool Area::MakeCullingCamera(DcCamera* out) const
{
    const DcCamera* active = DcCamera::Active();
    if (!active)
        return false;
    *out = *active;
    // Shortens the view of the copy and leaves the active camera alone: with a far plane of 1000
    // and a test distance of 400, static objects beyond 400 are skipped, while a far plane of 200
    // stays. The frustum follows from the projection, so the projection is updated first.
    if (out->ZFar > PartitionViewTestDist) {
        out->ZFar = PartitionViewTestDist;
        out->UpdateProjection();
        out->UpdateFrustum();
    }
    return true;
}

void Area::UpdateStaticObjects(float dt, const DcCamera& culling)
{
    PxObject* target = MainCamera ? MainCamera->GetTargetObject() : nullptr;
    DcLight* light = MainLight ? static_cast<DcLight*>(MainLight) : nullptr;
    WalkVisibleNodes(StaticObjects.Root(), culling, [&](PxObject* obj) {
        if (target && obj->IsKindOf(Entity::kTypeId)) {
            Entity* entity = static_cast<Entity*>(obj);
            if (entity->SeeThrough)
                entity->UpdateSeeThrough(MainCamera->Target, MainCamera->Eye);
            entity->SetShadowLight(light);
        }
        obj->Update(dt);
    });
}

// One step of the scene. Events are handled before the objects below are updated, children are
// grounded before their own update, and the sky and camera come afterwards so that they follow
// this frame's positions, not the last frame's. World materials are applied at the end.
void Area::Update(float dt)
{
    PxObject::Update(dt);
    UpdateTerrain(dt);
    if (EventDispatcher) {
        CS_Lock::Guard guard(ChildLock());
        EventDispatcher->ProcessEvents(dt);
    }
    if (WaterSurface)
        WaterSurface->Update(dt);
    // The first update of a scene runs before any camera was applied: the
    // static objects wait for one.
    DcCamera culling;
    if (StaticObjects.Root() && MakeCullingCamera(&culling))
        UpdateStaticObjects(dt, culling);
    Vec3 bmin, bmax;
    // Without a world the bounds stay as constructed; GroundStep reads them only when the world
    // has walkable meshes.
    if (World)
        World->GetBounds(&bmin, &bmax);
    {
        CS_Lock::Guard guard(ChildLock());
        PxObject* target = MainCamera ? MainCamera->GetTargetObject() : nullptr;
        DcLight* light = MainLight ? static_cast<DcLight*>(MainLight) : nullptr;
        for (size_t i = 0; i < Children.size(); ++i) {
            PxObject* child = Children[i];
            if (child->IsKindOf(Entity::kTypeId)) {
                Entity* entity = static_cast<Entity*>(child);
                if (entity->Walkable && entity->GetPosition() != entity->GetLastPosition())
                    GroundStep(entity, bmin, bmax);
                if (target && entity->SeeThrough && child != target)
                    entity->UpdateSeeThrough(MainCamera->Target, MainCamera->Eye);
                entity->SetShadowLight(light);
            }
            child->Update(dt);
        }
    }
    if (Sky && MainEntity && MainEntity->IsKindOf(Entity::kTypeId))
        Sky->SetPosition(static_cast<Entity*>(MainEntity)->GetPosition());
    if (MainCamera) {
        if (MainCamera->GetTargetObject())
            PushCamera(dt);
        MainCamera->Update(dt);
    }
    WorldMaterials.Update(dt);
    WorldMaterials.Apply();
}

// Puts a moved entity on the ground, or refuses the step. The height comes from the navigation
// mesh if there is one, or else from the terrain, and a walkable mesh can raise it. With neither
// navigation mesh nor terrain the position stays, and only the up vector may change. Blocking
// meshes stop the main entity alone.
void Area::GroundStep(Entity* entity, const Vec3& bmin, const Vec3& bmax)
{
    Vec3 p = entity->GetPosition();
    const Vec3 last = entity->GetLastPosition();
    Vec3 normal(0, 1, 0);
    bool meshHit = false;
    float g = 0;
    if (World && World->WalkableMeshes) {
        Vec3 corners[3];
        const float t = World->WalkableMeshes->IntersectSegment(Vec3(p.x, bmax.y, p.z), Vec3(p.x, bmin.y, p.z),
                                                                entity->AlignToGround ? corners : nullptr);
        if (t < FLT_MAX) {
            meshHit = true;
            // t runs downwards from the top of the world: with a top of 100 and a hit at 70, the
            // mesh is at height 30.
            g = bmax.y - t;
            if (entity->AlignToGround)
                normal = fxvec::Cross(fxvec::Sub(corners[1], corners[0]), fxvec::Sub(corners[2], corners[0]));
        }
    }
    const bool blocked = entity == MainEntity && World && World->BlockingMeshes &&
                         World->BlockingMeshes->TraceSegmentXZ(last, p, nullptr);
    if (NavMesh) {
        NavTriangle* standing = static_cast<NavTriangle*>(entity->StandingTriangle);
        NavTriangle* t = standing ? standing : NavMesh->FindNearestTriangle(p);
        if (t && t->Contains(p) && !blocked) {
            t->ProjectToPlane(p);
            if (meshHit && g > p.y)
                p.y = g;  // standing on the walkable mesh above the ground
            else
                normal = t->Normal();
            entity->SetPosition(p);
            entity->StandingTriangle = t;
        } else if (t) {
            Vec3 q = p;
            NavTriangle* reached = t;
            // The entity has left its triangle or is blocked. MoveAlong follows the path from the
            // last position and reports the triangle reached; ending in the same one means that no
            // way out was found.
            NavMesh->MoveAlong(last, t, q, &reached);
            entity->StandingTriangle = reached;
            if (!blocked && reached != t) {
                if (meshHit && g > q.y)
                    q.y = g;
                else
                    normal = t->Normal();
                entity->SetPosition(q);
            } else {
                if (!blocked)
                    entity->SetLastPosition(q);
                OnEntityBlocked(entity);
                // After OnEntityBlocked the entity may be elsewhere than at q. The triangle
                // reached then says nothing about where it stands, and null makes the next step
                // search again.
                if (entity->GetPosition() != q)
                    entity->StandingTriangle = nullptr;
            }
        }
    } else if (Terrain) {
        const bool walkable = Terrain->IsWalkableAt(p.x, p.z);
        if (blocked || (!meshHit && !walkable)) {
            OnEntityBlocked(entity);
        } else {
            const float h = Terrain->GetHeightAt(p.x, p.z, true);
            // With the mesh at 8 and the terrain at 5 the entity stands at 8, as on a bridge; with
            // the mesh at 3 it stands on the terrain. Where the terrain may not be walked, the
            // mesh wins at either height.
            if (meshHit && (!walkable || g > h)) {
                p.y = g;  // on the walkable mesh: above the terrain, or where it may not be walked
            } else {
                p.y = h;
                normal = Terrain->GetGroundNormal(p.x, p.z);
            }
            entity->SetPosition(p);
        }
    }
    if (entity->AlignToGround)
        entity->SetUpVector(normal);
}

// Brings the eye in front of whatever lies between it and its target. Rays go from the target to
// five points around the eye, since a single ray would miss a wall just beside the view, and the
// nearest hit decides. Update calls this before the camera's own update, so the spring value set
// here already applies there.
void Area::PushCamera(float dt)
{
    Camera* camera = MainCamera;
    const Vec3 look = camera->Target;
    const Vec3 eye = camera->Eye;
    float best = FLT_MAX;
    Vec3 probe;
    if (camera->Collidable) {
        const Matrix view = camera->GetTransform();
        const Vec3 r1 = fxvec::Row(view, 0), r2 = fxvec::Row(view, 1), r3 = fxvec::Row(view, 2);
        const Vec3 offsets[5] = {fxvec::Mul(r3, -0.2f), fxvec::Sub(r3, r2), fxvec::Add(r3, r2), fxvec::Sub(r3, r1),
                                 fxvec::Add(r3, r1)};
        // The probes spread with the target offset's height: 2 gives k = 1, and 0 puts all five on
        // the eye.
        const float k = 0.5f * camera->TargetOffset.y;
        for (const Vec3& o : offsets) {
            const Vec3 p = fxvec::Add(eye, fxvec::Mul(o, k));
            const float t1 = World ? World->IntersectRay(look, p, nullptr) : FLT_MAX;
            if (t1 < best) {
                best = t1;
                probe = p;
            }
            const float t2 =
                World && World->CollisionMeshes ? World->CollisionMeshes->IntersectSegment(look, p, nullptr) : FLT_MAX;
            if (t2 < best) {
                best = t2;
                probe = p;
            }
        }
    }
    if (best < FLT_MAX) {
        const float a = std::max(camera->ZNear, best);
        // The share of the way from target to eye that is left: a hit at 4 on a probe ray of
        // length 10 gives 0.4, if ZNear is smaller than 4. The inner max keeps the share at 1 or
        // less, so the eye is never pushed outwards.
        const float s = a / std::max(a, fxvec::Length(fxvec::Sub(look, probe)));
        const Vec3 pushed = fxvec::Sub(look, fxvec::Mul(fxvec::Sub(look, eye), s));
        if (pushed != look)
            camera->Eye = pushed;
        camera->SpringConst = 0;  // the spring must not pull the eye back into the wall
        return;
    }
    // Once the view is free the spring returns gradually: from 0 it is back at its limit of 1
    // after dt adds up to 2.
    camera->SpringConst = std::min(1.0f, camera->SpringConst + 0.5f * dt);
}

void Area::RenderStaticObjects(const DcCamera& culling)
{
    WalkVisibleNodes(StaticObjects.Root(), culling, [this](PxObject* obj) {
        if (!obj->IsVisible())
            return;
        if (obj->IsTransparent())
            sortList_.emplace_back(obj, obj->GetViewDepth());
        else
            obj->Render();
    });
}

// Draws one frame in passes: reflection, background, sky, world, water, opaque objects, then the
// transparent ones, the camera and the queued clumps. The sky has a BeginScene pair of its own;
// the passes from the world on share another, so drawing added to them has to stay before the last
// EndScene.
void Area::Render()
{
    DxDevice* device = DxDevice::Get();
    // Without a camera there is no view to draw.
    if (!MainCamera || !device)
        return;
    MainCamera->Apply(true);
    // The water's reflection goes into its own target before anything else
    // is drawn; the nested render finds the pass begun and starts no other.
    RenderTerrainReflection();
    if (DrawBackground) {
        const uint8_t color[4] = {ColorByte(BackgroundColor.x), ColorByte(BackgroundColor.y),
                                  ColorByte(BackgroundColor.z), 255};
        device->Clear(kClearTarget, color, 1.0f, 0);
    }
    if (Sky) {
        // The sky is never fogged and never hides what comes after it.
        device->SetRenderState(kRsFog, false);
        MainCamera->Apply(true);
        if (device->BeginScene()) {
            device->SetRenderState(kRsDepthTest, true);
            device->SetRenderState(kRsDepthWrite, false);
            Sky->Render();
            device->SetRenderState(kRsDepthWrite, true);
            device->EndScene();
        }
    }
    if (!device->BeginScene())
        return;
    const float ambient[4] = {Ambient.x, Ambient.y, Ambient.z, 1.0f};
    device->SetAmbient(ambient);
    FogRecord fog;
    fog.mode = kFogLinear;
    fog.color[0] = FogColor.x;
    fog.color[1] = FogColor.y;
    fog.color[2] = FogColor.z;
    fog.color[3] = 1.0f;
    fog.start = FogNear;
    fog.end = FogFar;
    fog.density = FogDensity;
    device->SetFog(&fog);
    // The fog runs linearly from FogNear to FogFar; the density serves here as the switch, and 0
    // or less turns the fog off.
    device->SetRenderState(kRsFog, FogDensity > 0);
    MainCamera->Apply(true);
    if (World) {
        // With RenderWorldAlphaLast the world is split: pass 0 now and pass 1 after the opaque
        // objects. A world that answers false to pass 0 is drawn with Render here instead.
        if (!RenderWorldAlphaLast)
            World->Render();
        else if (!World->RenderPass(0))
            World->Render();
    }
    if (WaterSurface && WaterSurface->IsVisible()) {
        // Grass is left out of the water's reflection.
        GrassSwitch::SetEnabled(false);
        WaterSurface->RenderWithReflection(this);
        GrassSwitch::SetEnabled(true);
    }
    {
        CS_Lock::Guard guard(ChildLock());
        sortList_.clear();
        DcCamera culling;
        if (StaticObjects.Root() && MakeCullingCamera(&culling))
            RenderStaticObjects(culling);
        for (size_t i = 0; i < Children.size(); ++i) {
            PxObject* child = Children[i];
            if (!child->IsVisible())
                continue;
            if (child->IsTransparent())
                sortList_.emplace_back(child, child->GetViewDepth());
            else
                child->Render();
        }
    }
    if (World && RenderWorldAlphaLast)
        World->RenderPass(1);
    // Farthest first, so nearer surfaces blend over those behind: depths 5, 20 and 12 are drawn as
    // 20, 12, 5. The stable sort keeps equal depths in the order they were queued, static objects
    // before children, so the sort itself never swaps them.
    if (sortList_.size() > 1)
        std::stable_sort(sortList_.begin(), sortList_.end(),
                         [](const std::pair<PxObject*, float>& a, const std::pair<PxObject*, float>& b) {
                             return a.second > b.second;
                         });
    for (const auto& entry : sortList_)
        entry.first->Render();
    MainCamera->Render();
    // Entities far enough away queue their clumps for one instanced draw.
    ClumpBatch::Get().Flush([](const std::string&, EntityModel* model) {
        if (model)
            model->ApplyMaterialColors();
    });
    device->EndScene();
}

// Finds the nearest object, ground or world surface along the segment, as the flags ask. The value
// best passes from stage to stage, and a later kind replaces an earlier one only by being nearer.
// With no hit, Distance is FLT_MAX.
Area::PickResult Area::PickRay(const Vec3& start, const Vec3& end, int flags)
{
    PickResult result;
    float best = FLT_MAX;
    const Vec3 dir = fxvec::Normalize(fxvec::Sub(end, start));
    auto pointAt = [&](float d) { return fxvec::Add(start, fxvec::Mul(dir, d)); };
    if (flags & kPickObjects) {
        {
            CS_Lock::Guard guard(ChildLock());
            for (PxObject* child : Children) {
                if (!child->IsKindOf(Entity::kTypeId))
                    continue;
                Entity* entity = static_cast<Entity*>(child);
                if (!entity->Selectable || !child->IsVisible())
                    continue;
                const float d = entity->IntersectRay(start, end, nullptr);
                if (d < best) {
                    result.Kind = kPickedObject;
                    result.Object = child;
                    best = d;
                }
            }
        }
        StaticPick pick;
        pick.start = start;
        pick.end = end;
        StaticObjects.VisitSegment(start, end, PickStaticNode, &pick);
        if (pick.best < best) {
            result.Kind = kPickedObject;
            result.Object = pick.object;
            best = pick.best;
        }
        if (best < FLT_MAX)
            result.Point = pointAt(best);
    }
    if (flags & kPickGround) {
        float g = FLT_MAX;
        Vec3 ground;
        bool onWalk = false;
        if (NavMesh) {
            Vec3 hit;
            if (NavMesh->IntersectSegment(start, end, &hit)) {
                ground = hit;
                // Ground counts as 1 percent nearer than it is, so that it wins over a world
                // surface at the same place: a hit at 100 competes as 99.
                g = fxvec::Length(fxvec::Sub(hit, start)) * 0.99f;
                onWalk = g < best;
            }
        } else if (Terrain) {
            g = Terrain->IntersectRay(start, end, nullptr);
            if (g < best) {
                ground = pointAt(g);
                onWalk = Terrain->IsWalkableAt(ground.x, ground.z);
            }
        }
        bool isGround = onWalk;
        const float w0 = World && World->WalkableMeshes ? World->WalkableMeshes->IntersectSegment(start, end, nullptr)
                                                        : FLT_MAX;
        if (w0 < FLT_MAX) {
            const float w = w0 * 0.99f;
            // The mesh must beat the ground if there is one, else the nearest object. With ground
            // at 50 and the mesh at 60 the ground stays; with no ground and an object at 40, a
            // mesh at 60 is hidden and the object keeps the pick.
            if (onWalk && !(w < g)) {
                // the ground in front of the mesh keeps the hit
            } else if (!onWalk && !(w < best)) {
                isGround = false;
            } else {
                ground = pointAt(w);
                g = w;
                isGround = true;
            }
        }
        if (isGround && World && World->BlockingMeshes) {
            Vec3 bmin, bmax;
            World->GetBounds(&bmin, &bmax);
            if (World->BlockingMeshes->IntersectSegment(Vec3(ground.x, bmax.y, ground.z),
                                                        Vec3(ground.x, bmin.y, ground.z), nullptr) < FLT_MAX)
                isGround = false;  // under a roof: not ground one can stand on
        }
        if (isGround) {
            result.Kind = kPickedGround;
            result.Object = nullptr;
            result.Point = ground;
            best = g;
        }
    }
    if ((flags & kPickWorld) && World) {
        const float d = World->IntersectRay(start, end, nullptr);
        if (d < best) {
            result.Kind = kPickedWorld;
            result.Object = nullptr;
            result.Point = pointAt(d);
            best = d;
        }
        const float c = World->CollisionMeshes ? World->CollisionMeshes->IntersectSegment(start, end, nullptr) : FLT_MAX;
        if (c < best) {
            result.Kind = kPickedWorld;
            result.Object = nullptr;
            result.Point = pointAt(c);
            best = c;
        }
    }
    result.Distance = best;
    return result;
}

// Tells whether one can walk straight from start to end. True leaves reached unwritten; false
// writes the point where the walk stops, if the caller gave a place for it. Without reached, a
// blocking mesh in the way ends the test early; with it, the ground must still be traced to learn
// which obstacle comes first.
bool Area::TraceWalk(const Vec3& start, const Vec3& end, Vec3* reached)
{
    Vec3 stop = end;
    Vec3 blockPoint = end;
    bool meshBlocked = false;
    MeshPartition* blocking = World ? World->BlockingMeshes.get() : nullptr;
    if (blocking) {
        if (!reached) {
            if (blocking->TraceSegmentXZ(start, end, nullptr))
                return false;
        } else {
            std::vector<PointXZ> crossings;
            if (blocking->TraceSegmentXZ(start, end, &crossings) && !crossings.empty()) {
                blockPoint = Vec3(crossings.front().x, 0, crossings.front().z);
                meshBlocked = true;
            }
        }
    }
    bool ok = false;
    if (NavMesh) {
        NavTriangle* t = NavMesh->FindTriangle(start);
        ok = t && NavMesh->TraceLine(t, start, end, &stop);
    } else if (Terrain) {
        // If the terrain walk stops short, stop is where the meshes have to take over, such as at
        // the foot of a bridge.
        ok = Terrain->TraceWalk(start, end, &stop) || TraceWalkOverMeshes(stop, end, &stop);
    }
    if (!reached)
        return ok;
    if (ok && !meshBlocked)
        return true;
    if (DistanceXZ(start, stop) > DistanceXZ(start, blockPoint))
        stop = blockPoint;
    // The height is taken from the line between start and end: from x 0, y 0 to x 10, y 5, a stop
    // at x 4 gives y 2. z serves when x does not change, because the fraction would divide by
    // zero.
    if (end.x != start.x) {
        const float f = (stop.x - start.x) / (end.x - start.x);
        *reached = Vec3(stop.x, start.y + (end.y - start.y) * f, stop.z);
    } else if (end.z != start.z) {
        const float f = (stop.z - start.z) / (end.z - start.z);
        *reached = Vec3(stop.x, start.y + (end.y - start.y) * f, stop.z);
    } else {
        *reached = start;  // nowhere to walk: it stops where it stands
    }
    return false;
}

// Carries on a walk that the terrain stopped, by crossing walkable meshes and tracing the terrain
// in the gaps. The parameter from has to be a copy: TraceWalk passes the same variable that stop
// points to, and the traces here are given stop to write to.
bool Area::TraceWalkOverMeshes(Vec3 from, const Vec3& end, Vec3* stop)
{
    MeshPartition* walkable = World ? World->WalkableMeshes.get() : nullptr;
    std::vector<PointXZ> c;
    if (!walkable || !walkable->TraceSegmentXZ(from, end, &c) || c.empty())
        return false;
    // Only a mesh whose outline starts where the terrain walk stopped
    // carries the walk on.
    if (c.front().x != from.x || c.front().z != from.z)
        return false;
    auto along = [&](const PointXZ& q) { return DistanceXZ(from, Vec3(q.x, 0, q.z)); };
    // Crossings alternate: c0 -> c1 on a mesh, c1 -> c2 off it, and so on.
    float reach = 0;
    // With crossings at distances 0, 3, 7 and 9 and the end at 12, the mesh carries 0 to 3 and 7
    // to 9. The terrain must allow 3 to 7 in this loop and 9 to 12 after it.
    for (size_t i = 0; i + 1 < c.size(); i += 2) {
        reach = std::max(reach, along(c[i + 1]));
        // A next mesh that starts no farther than the reach leaves no gap, so no terrain is
        // tested.
        if (i + 2 >= c.size() || !(along(c[i + 2]) > reach))
            continue;
        if (!Terrain->TraceWalk(Vec3(c[i + 1].x, end.y, c[i + 1].z), Vec3(c[i + 2].x, end.y, c[i + 2].z), stop))
            return false;
        reach = along(c[i + 2]);
    }
    if (!(DistanceXZ(from, end) > reach))
        return true;
    return Terrain->TraceWalk(Vec3(c.back().x, end.y, c.back().z), end, stop);
}

// GroundStep calls this for a refused step. It does nothing here, so the entity's position stays
// as GroundStep found it.
void Area::OnEntityBlocked(Entity*) {}

bool Area::LoadNavMesh(const std::string& path)
{
    // Walkers keep pointers into the old mesh.
    for (PxObject* child : Children)
        if (child->IsKindOf(Entity::kTypeId))
            static_cast<Entity*>(child)->StandingTriangle = nullptr;
    // The old mesh goes even when the new one cannot be loaded, so an empty path serves to unload;
    // that call returns false as well.
    NavMesh.reset();
    if (path.empty())
        return false;
    auto mesh = std::make_unique<::NavMesh>();
    if (!mesh->Load(path))
        return false;
    NavMesh = std::move(mesh);
    return true;
}

bool Area::LoadNavGraph(const std::string& path)
{
    NavGraph.reset();
    if (path.empty())
        return false;
    auto graph = std::make_unique<::NavGraph>(true);
    if (!graph->Load(path))
        return false;
    // Stored only after a good load, so a graph that failed to load never gets into NavGraph,
    // which stays null.
    NavGraph = std::move(graph);
    return true;
}
