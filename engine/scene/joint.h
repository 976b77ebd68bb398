#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/vec3.h"
#include "engine/scene/pxobjectlist.h"

class Entity;
class JointList;

// A group that follows one bone of its entity's skeleton: every update it
// places each child exactly at the bone's world matrix with its axes
// remapped, scaled, turned and offset. Effects are hung on bones this way.
class Joint : public PxObjectList {
public:
    static constexpr PxTypeId kTypeId{17, 1};
    // Axis selectors: which signed bone axis becomes a joint axis.
    enum Axis { kX, kY, kZ, kMinusX, kMinusY, kMinusZ };

    explicit Joint(const std::string& name = std::string());
    Joint(const Joint& other);
    // Leaves its joint list; the children go with the group.
    ~Joint() override;

    // Copies the group's settings and children and the joint's own keys;
    // the copy has no owner.
    void Assign(const Joint& other);

    // Keys "Name", "AxisX", "AxisY", "AxisZ", "BoneIndex", "BoneName",
    // "Scale", "Offset", "BoneRotation", then the group's.
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // Places every child at GetTransform, then updates it.
    void Update(float dt) override;
    // To the entity when the joint has one, else to its own OnEvent.
    bool PostEvent(const PxEvent& event, PxObject* sender) override;
    Matrix GetTransform() const override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Joint"; }
    PxObject* Clone() const override { return new Joint(*this); }
    // An added object starts at the bone (identity local transform).
    bool AddChild(PxObject* obj) override;

    JointList* GetJointList() const { return jointList_; }
    void SetJointList(JointList* list) { jointList_ = list; }

    int32_t BoneIndex = -1;
    std::string BoneName;
    Vec3 Offset{0, 0, 0};
    float Scale = 1.0f;
    int32_t AxisX = kX;
    int32_t AxisY = kY;
    int32_t AxisZ = kZ;
    Vec3 BoneRotation{0, 0, 0};

private:
    // The entity the joint follows, or null when free-standing.
    Entity* GetEntity() const;

    JointList* jointList_ = nullptr;
};
