#pragma once
#include <utility>
#include <vector>

#include "Vexo/base/cslock.h"
#include "engine/scene/pxobject.h"

// An ordered group of scene objects (XML type "Group"): the scene, attached
// child lists and plain groups. Draws opaque children first in list order,
// then transparent ones from the farthest to the nearest.
class PxObjectList : public PxObject {
public:
    static constexpr PxTypeId kTypeId{1, 0};
    // Levels of "Objects" and "Child" nesting read or written; deeper
    // levels are skipped so that a hostile file cannot exhaust the stack.
    static constexpr int kMaxNesting = 64;

    PxObjectList();
    // Gives up both references of every child.
    ~PxObjectList() override;

    bool SerializeProperties(MarkupNode& node, bool write) override;
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Update(float dt) override;
    void Render() override;
    void SetShow(bool show) override;
    bool PostEvent(const PxEvent& event, PxObject* sender) override;
    void SetWorld(WorldBase* world) override;
    void SetTransform(const Matrix& m) override;
    Matrix GetTransform() const override;
    bool IsTransparent() const override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Group"; }
    PxObject* Clone() const override;
    float GetViewDepth() const override;
    void GetRenderStats(int32_t counters[4]) const override;

    // Takes one reference (the caller's creation reference travels with
    // the object); moves obj out of another list first. False for null or
    // an object already here.
    virtual bool AddChild(PxObject* obj);
    // Gives up the list's reference; the caller now holds the creation one.
    virtual bool RemoveChild(PxObject* obj);
    virtual void RemoveAll();

    // Hands a newly created object (count 1) to the list: added and
    // returned, or released and null when it cannot be added. Nobody else
    // then holds the creation reference.
    PxObject* AdoptChild(PxObject* created);
    // CreateObjectByTypeName + AdoptChild.
    PxObject* CreateChild(const char* typeName);

    // No reference added.
    PxObject* FindChild(const std::string& name) const;
    PxObject* GetChildAt(int index) const;
    int GetChildCount() const { return static_cast<int>(Children.size()); }

    bool NoAlphaSort = false;
    bool InheritPublish = false;
    bool InheritRotation = false;
    PxObject* Owner = nullptr;
    std::vector<PxObject*> Children;
    Matrix InverseTransform;

protected:
    // The group's switches and clones of other's children.
    void CopyListFrom(const PxObjectList& other);
    // Held while the children are walked, so that subclasses walking them
    // lock as the list's own walks do.
    CS_Lock& ChildLock() { return lock_; }

private:
    friend class PxObject;
    // Drops obj from Children without a release (its destructor is running).
    void Forget(PxObject* obj);

    std::vector<std::pair<PxObject*, float>> sortList_;
    Matrix given_;  // the last transform given, kept to avoid re-inverting
    CS_Lock lock_;
};
