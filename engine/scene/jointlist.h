#pragma once
#include <string>
#include <vector>

class Entity;
class Joint;
class MarkupNode;
class WorldBase;

// The joints of one entity, in insertion order. The list holds each
// joint's creation reference; names are unique within it.
class JointList {
public:
    explicit JointList(Entity* entity = nullptr) : entity_(entity) {}
    JointList(const JointList& other) { Assign(other); }
    JointList& operator=(const JointList&) = delete;
    virtual ~JointList();

    // Takes the caller's reference; false (nothing taken) when another
    // joint has that name. The joint leaves the list it was in first.
    bool Add(Joint* joint);
    // Gives the list's reference back to the caller.
    bool Remove(Joint* joint);
    void Clear();
    Joint* FindByName(const std::string& name) const;
    Joint* GetAt(int index) const;
    int GetCount() const { return static_cast<int>(joints_.size()); }
    // Copies of other's joints, bound to this list's entity.
    void Assign(const JointList& other);

    // Gives every joint the entity's world.
    void SetEntity(Entity* entity);
    Entity* GetEntity() const { return entity_; }
    void SetWorld(WorldBase* world);
    void Update(float dt);
    void Render();
    bool IsTransparent() const;

    // Writing: one "Joint" element per joint. Reading: each "Joint" element
    // re-reads the joint of that name, or makes a new one; unreadable and
    // refused joints are dropped.
    void Serialize(MarkupNode& node, bool write);

private:
    std::vector<Joint*> joints_;
    Entity* entity_ = nullptr;
};
