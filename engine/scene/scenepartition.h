#pragma once
#include <string>
#include <vector>

#include "engine/scene/objectpartition.h"

class Area;
class PxObject;

// The scene's static objects in a box tree. Each object's box is the point
// of its translation united with the boxes of its attached objects.
class ScenePartition : public ObjectPartition {
public:
    explicit ScenePartition(Area* scene = nullptr) : Scene(scene) {}
    ~ScenePartition() override;

    // Takes a reference.
    void Add(PxObject* object);
    // Releases every object; empties the list and the tree. (The tree-only
    // ObjectPartition::Clear stays reachable by its qualified name.)
    void Clear();
    PxObject* FindByName(const std::string& name) const;
    void Rebuild();
    int GetObjectCount() const { return static_cast<int>(Objects.size()); }
    static void BoxOf(void* item, BoundingBox* box);

    std::vector<PxObject*> Objects;  // one reference each
    Area* Scene = nullptr;
    bool Dirty = false;
};
