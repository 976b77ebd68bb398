#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/matrix.h"
#include "engine/device/quaternion.h"
#include "engine/scene/animcontroller.h"
#include "engine/scene/pxevent.h"

class Area;
class MarkupNode;
class PxObjectList;
class WorldBase;

// The identity of a scene class: its own id and its parent class's id
// (0 = derives from the base directly).
struct PxTypeId {
    int32_t id = 0;
    int32_t parentId = 0;
    bool operator==(const PxTypeId& o) const { return id == o.id && parentId == o.parentId; }
    bool operator!=(const PxTypeId& o) const { return !(*this == o); }
};

// The base of everything in a 3-D scene: a reference-counted node with a
// name, a show flag and a time-of-day rule, an embedded keyframe clip, an
// optional attached child list, and links to its parent list and scene.
// Objects load and save themselves as XML elements (every property a child
// element) and are created by type name from registered prototypes.
//
// Ownership: a list holds each child by two references, the creator's
// (handed over by adding it) and its own. Code that creates an object and
// adds it does not release it; PxObjectList::AdoptChild does both steps.
class PxObject : public RefCountable {
public:
    PxObject();
    PxObject(const PxObject&) = delete;
    PxObject& operator=(const PxObject&) = delete;
    // Releases the attached list and leaves the parent list.
    ~PxObject() override;

    // Loads the file with its own folder as the current directory.
    virtual bool LoadFromFile(const std::string& path);
    virtual bool SaveToFile(const std::string& path, bool binary);
    // Properties, the attached list ("Child"), then the animatable values.
    virtual bool Load(MarkupNode& node);
    virtual bool Save(MarkupNode& node);
    // Keys a template or file fixes: "Name", "ShowTime", "Tracks".
    virtual bool SerializeProperties(MarkupNode& node, bool write);
    // Keys tracks and commands drive: "Show", "Rotation".
    virtual bool SerializeAnimatable(MarkupNode& node, bool write);
    virtual void Update(float dt);
    virtual void Render();
    virtual void SetShow(bool show);
    // Upwards: to the scene's queue, else the parent list, else OnEvent.
    virtual bool PostEvent(const PxEvent& event, PxObject* sender);
    virtual void SetWorld(WorldBase* world);
    virtual void Touch() {}
    virtual void SetTransform(const Matrix& m) = 0;
    virtual Matrix GetTransform() const = 0;
    // Replaces the 3 x 3 part of the local transform.
    virtual void SetRotation(const Quaternion& q);
    virtual Quaternion GetRotation() const;
    virtual bool IsVisible() const;
    virtual bool IsTransparent() const;
    virtual PxTypeId GetTypeId() const = 0;
    virtual const char* GetTypeName() const = 0;
    // A new object (count 1, owned by the caller) with this one's settings.
    virtual PxObject* Clone() const = 0;
    virtual float GetViewDepth() const { return 0.0f; }
    virtual void SetLodEnabled(bool) {}
    virtual int GetLodLevel() const { return 0; }
    virtual void GetRenderStats(int32_t counters[4]) const;
    // The entity or joint whose attached list holds this object.
    virtual PxObject* GetOwnerEntity() const;
    virtual bool OnEvent(PxObject* sender, const PxEvent& event);

    // Exact pair, or a registered ancestor's id.
    bool IsKindOf(PxTypeId t) const;
    PxObjectList* GetOrCreateChild();
    PxObjectList* GetChildList() const { return Child; }
    // Local = world x the parent's inverse (world itself with no parent),
    // unless the parent is the one pushing the transform.
    void UpdateLocalTransform(const Matrix& world);
    void CopyFrom(const PxObject& other);

    AnimController& Anim() { return anim_; }
    const AnimController& Anim() const { return anim_; }

    // A token that lives exactly as long as the object, for holders that
    // must not keep it alive but must learn that it is gone.
    std::weak_ptr<void> GetLifeToken() const { return life_; }

    std::string Name;
    std::string TemplateName;
    int32_t ShowTime = 0;  // 0 always, 1 by day, 2 by night
    bool Show = true;
    bool ChildTransformDirty = false;
    bool HasRotation = false;
    bool SettingFromParent = false;
    PxObjectList* Parent = nullptr;
    PxObjectList* Child = nullptr;  // one reference
    Area* Scene = nullptr;
    Matrix LocalTransform;

private:
    void PushChildTransform();

    AnimController anim_;
    std::shared_ptr<int> life_;
};

// The prototype registry: one object per class, filled at start-up. The
// registry keeps the caller's reference. An equal type-id pair replaces the
// earlier prototype in its place.
void RegisterPrototype(PxObject* prototype);
// A clone of the first prototype whose type name matches exactly, or null.
PxObject* CreateObjectByTypeName(const char* name);
// Releases every prototype (shut-down, tests).
void ClearPrototypes();
int GetPrototypeCount();
PxObject* GetPrototypeAt(int index);

// Removes every leaf element of node, other than "Position" and "Scale",
// whose value equals the same-named element of reference. Returns the number
// of elements left.
int StripUnchangedProperties(MarkupNode& node, MarkupNode& reference);
