#pragma once
#include <cfloat>
#include <memory>
#include <string>

#include "Vexo/base/vec3.h"
#include "engine/scene/materialset.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/scenepartition.h"

class Camera;
class DcCamera;
class DcTerrain;
class Entity;
class NavGraph;
class NavMesh;
class Light;
class PxEventDispatcher;
class SceneWaterSurface;
class WorldBase;

// The scene: the root list of a 3-D scene, with its world and its time of
// day. Objects in it see it through their Scene link; it also holds the
// world that lights and meshes register with, the main camera, the event
// dispatcher, and instantiates objects from the loaded templates.
class Area : public PxObjectList {
public:
    static constexpr PxTypeId kTypeId{18, 1};

    Area();
    ~Area() override;

    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Area"; }
    PxObject* Clone() const override;
    // The scene file: reading empties the scene and rebuilds it in a fixed
    // order (world, templates, objects, main objects, dispatcher).
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // Per distinct template, one instance's figures, plus the world's.
    void GetRenderStats(int32_t counters[4]) const override;
    // Empties the scene completely: objects, main objects, dispatcher and
    // the world it owns.
    void RemoveAll() override;
    // Queued on the dispatcher (this scene as sender when none is given);
    // false, and dropped, without one.
    bool PostEvent(const PxEvent& event, PxObject* sender) override;

    // Takes the world (not owned) and tells every object about it.
    void SetSceneWorld(WorldBase* world);
    // The same, the scene owning the world: the world it owned before is
    // destroyed, so replacing worlds leaks nothing.
    void SetOwnedWorld(WorldBase* world);
    // A main entity must be a direct child of the entity kind; null clears.
    bool SetMainEntityByName(const std::string& name);
    // The first static object of that name, or null.
    PxObject* FindStaticObject(const std::string& name) const { return StaticObjects.FindByName(name); }
    void SetMainEntity(PxObject* entity);
    WorldBase* GetWorld() const { return World; }
    // A fraction of the day, negative when the scene has no day cycle.
    float GetTimeOfDay() const { return TimeOfDay; }
    void SetTimeOfDay(float t) { TimeOfDay = t; }

    virtual PxEventDispatcher* CreateEventDispatcher();
    // Destroys the old dispatcher when d differs from it.
    void SetEventDispatcher(PxEventDispatcher* d);
    // Takes the caller's reference; the scene keeps one of its own too.
    void SetMainCamera(Camera* camera);
    // The entity drawn behind everything; held like the main camera.
    void SetSky(Entity* sky);
    // The folder list the scene's templates search for images, as the
    // texture manager normalises it.
    void SetImagePath(const std::string& path);

    // A clone of the named template (owned by the caller), not added to the
    // scene; null when no library has it or it does not build.
    PxObject* CreateFromTemplate(const std::string& name);
    // CreateFromTemplate, renamed when name is given, added to the scene.
    PxObject* CreateChildFromTemplate(const std::string& templateName, const std::string* name);

    WorldBase* World = nullptr;
    // The same object as World when the world is a terrain, else null.
    DcTerrain* Terrain = nullptr;
    // Overrides laid over the world's materials, bound to World.
    MaterialSet WorldMaterials;
    float TimeOfDay = -1.0f;
    Camera* MainCamera = nullptr;  // two references: its creator's and ours
    Entity* Sky = nullptr;         // two references, like the camera; not a child
    PxEventDispatcher* EventDispatcher = nullptr;
    // Drawn after the opaque world with its reflection; one reference, not
    // a child.
    SceneWaterSurface* WaterSurface = nullptr;
    std::string ImagePath;
    std::string ImageSearchPath;
    Light* MainLight = nullptr;     // a child, plus our own reference
    PxObject* MainEntity = nullptr;  // our own reference
    Vec3 Ambient{0.2f, 0.2f, 0.2f};
    Vec3 FogColor{0.5f, 0.5f, 0.5f};
    float FogNear = 1000.0f;
    float FogFar = 8000.0f;
    float FogDensity = 0.0f;
    float BloomLumiThreshold = 0.06f;
    float PartitionViewTestDist = 4000.0f;
    bool RenderWorldAlphaLast = true;
    bool DrawBackground = false;
    Vec3 BackgroundColor{0.2f, 0.2f, 0.2f};
    std::string LightmapPath;
    int32_t EstimatedOpenFiles = 0;
    ScenePartition StaticObjects{this};

    // Terrain steps of the scene's passes: the river's time step in the
    // update, and the water reflection drawn before anything else in the
    // render (false when there is no terrain or nothing was reflected).
    void UpdateTerrain(float dt);
    bool RenderTerrainReflection();

    // The light-map path of the scene file read last.
    static std::string GetLightmapPath();

    // ---- Running the scene: the frame's passes, picks and walks.

    // What PickRay hit first; Distance is FLT_MAX when nothing was.
    struct PickResult {
        int32_t Kind = 0;
        PxObject* Object = nullptr;  // the picked object (kind 1), not owned
        Vec3 Point{0, 0, 0};
        float Distance = FLT_MAX;
    };
    enum PickFlag { kPickObjects = 1, kPickGround = 2, kPickWorld = 4 };
    enum PickKind { kPickedNothing = 0, kPickedObject = 1, kPickedGround = 2, kPickedWorld = 3 };

    // Events, the water surface, static objects, entities walking on the ground, the sky, the
    // follow camera and its push out of walls, the world's materials.
    void Update(float dt) override;
    // Background, sky, opaque world, water surface, opaque objects, translucent world,
    // transparent objects farthest first, the camera's attachments. A scene
    // without a main camera draws nothing.
    void Render() override;
    // The first selectable entity, walkable ground or world geometry along
    // the segment, by flags.
    PickResult PickRay(const Vec3& start, const Vec3& end, int flags);
    // True when the straight walk is free; otherwise reached (when given)
    // receives where it stops.
    bool TraceWalk(const Vec3& start, const Vec3& end, Vec3* reached);
    // A walking entity's move was refused; the scene leaves it where its
    // own movement put it, subclasses may put it back.
    virtual void OnEntityBlocked(Entity* entity);
    // Loads (or, with an empty path, drops) the scene's navigation files;
    // a file that does not load leaves the scene without it.
    bool LoadNavMesh(const std::string& path);
    bool LoadNavGraph(const std::string& path);

    std::unique_ptr<::NavMesh> NavMesh;
    std::unique_ptr<::NavGraph> NavGraph;

private:
    void GroundStep(Entity* entity, const Vec3& bmin, const Vec3& bmax);
    void PushCamera(float dt);
    // A terrain walk that stopped at from goes on over the walkable meshes
    // whose outline starts there, the stretches between them walked on the
    // terrain; stop receives where a failing stretch ends.
    bool TraceWalkOverMeshes(Vec3 from, const Vec3& end, Vec3* stop);
    void UpdateStaticObjects(float dt, const DcCamera& culling);
    void RenderStaticObjects(const DcCamera& culling);
    // The active camera with its far plane cut to PartitionViewTestDist.
    bool MakeCullingCamera(DcCamera* out) const;
    std::vector<std::pair<PxObject*, float>> sortList_;

    void ReadScene(MarkupNode& node);
    // The steps of ReadScene, in its order.
    void ReadSceneSettings(MarkupNode& node);
    void ReadSceneWorld(MarkupNode& node);
    void ReadSceneTemplates(MarkupNode& node);
    void ReadSceneObjects(MarkupNode& node);
    void ReadSceneRoles(MarkupNode& node);
    void RebuildWorldIndexes();
    void WriteScene(MarkupNode& node);

    WorldBase* ownedWorld_ = nullptr;
};
