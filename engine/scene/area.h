#pragma once
#include "engine/scene/pxobjectlist.h"

class WorldBase;

// The scene: the root list of a 3-D scene, with its world and its time of
// day. Objects in it see it through their Scene link; it also holds the
// world that lights and meshes register with.
class Area : public PxObjectList {
public:
    static constexpr PxTypeId kTypeId{18, 1};

    Area();
    ~Area() override;

    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Area"; }
    PxObject* Clone() const override;

    // Takes the world (not owned) and tells every object about it.
    void SetSceneWorld(WorldBase* world);
    WorldBase* GetWorld() const { return World; }
    // A fraction of the day, negative when the scene has no day cycle.
    float GetTimeOfDay() const { return TimeOfDay; }
    void SetTimeOfDay(float t) { TimeOfDay = t; }

    WorldBase* World = nullptr;
    float TimeOfDay = -1.0f;
};
