#pragma once
#include <memory>
#include <vector>

#include "engine/scene/material.h"

class EntityModel;
class MarkupNode;
class WorldBase;

// The ordered overrides an entity's model or the scene's world geometry
// gets every frame: Update advances their clips and the set's time, Apply
// writes them into the mesh materials just before drawing. Bound to a model
// or to a world, never both.
class MaterialSet {
public:
    explicit MaterialSet(EntityModel* model = nullptr) : model_(model) {}
    MaterialSet(const MaterialSet&) = delete;
    MaterialSet& operator=(const MaterialSet&) = delete;
    ~MaterialSet();

    // Reading replaces the list with the "Material" children and picks a new
    // random time phase; writing appends one "Material" per override.
    void Serialize(MarkupNode& node, bool write);
    // Clones every override of other; a new time phase.
    void CopyFrom(const MaterialSet& other);
    void Clear();
    // Takes ownership, out of the set that held the material before.
    void Add(Material* material);
    // Gives the material back to the caller; false when it is not here.
    bool Remove(Material* material);

    // Binds to a model (an entity's) or a world and unbinds the other.
    void SetModel(EntityModel* model);
    void SetWorld(WorldBase* world);
    EntityModel* GetModel() const { return model_; }
    WorldBase* GetWorld() const { return world_; }

    void Update(float dt);
    void Apply();

    int GetCount() const { return static_cast<int>(materials_.size()); }
    Material* GetAt(int index) const;
    // The phase given to the model's UV animation, in seconds.
    float Time = 0;

private:
    std::vector<std::unique_ptr<Material>> materials_;
    EntityModel* model_ = nullptr;
    WorldBase* world_ = nullptr;
};
