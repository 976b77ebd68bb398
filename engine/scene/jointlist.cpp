/*
 * Keeps two things in step for each joint: its place in the array and its link back to the list.
 * Add and Remove change both together. The link must be cleared before the last reference goes,
 * because a joint's destructor calls Remove on the list it still points at.
 */
#include "engine/scene/jointlist.h"

#include <algorithm>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/entity.h"
#include "engine/scene/joint.h"

JointList::~JointList()
{
    Clear();
}

bool JointList::Add(Joint* joint)
{
    // A joint already in this list finds its own name here and is refused too.
    if (!joint || FindByName(joint->Name))
        return false;
    if (JointList* old = joint->GetJointList(); old && old != this)
        old->Remove(joint);
    joint->SetJointList(this);
    joints_.push_back(joint);
    return true;
}

bool JointList::Remove(Joint* joint)
{
    auto it = std::find(joints_.begin(), joints_.end(), joint);
    if (it == joints_.end())
        return false;
    joint->SetJointList(nullptr);
    joints_.erase(it);
    return true;
}

void JointList::Clear()
{
    // The array is emptied first, so nothing that runs during a release finds a joint on its way
    // out.
    std::vector<Joint*> joints;
    joints.swap(joints_);
    for (Joint* joint : joints) {
        joint->SetJointList(nullptr);
        joint->Release();
    }
}

Joint* JointList::FindByName(const std::string& name) const
{
    for (Joint* joint : joints_)
        if (joint->Name == name)
            return joint;
    return nullptr;
}

Joint* JointList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return joints_[static_cast<size_t>(index)];
}

void JointList::Assign(const JointList& other)
{
    if (&other == this)
        return;
    Clear();
    for (Joint* joint : other.joints_) {
        Joint* copy = new Joint(*joint);
        // The copy arrives with the source list's link; clearing it keeps Add from calling Remove
        // on that list.
        copy->SetJointList(nullptr);
        if (!Add(copy))
            copy->Release();
    }
    // Passes the entity's world on to the new joints. In the copy constructor entity_ is still
    // null, so no world is passed there.
    SetEntity(entity_);
}

void JointList::SetEntity(Entity* entity)
{
    entity_ = entity;
    if (entity)
        SetWorld(entity->GetWorld());
}

void JointList::SetWorld(WorldBase* world)
{
    for (Joint* joint : joints_)
        joint->SetWorld(world);
}

void JointList::Update(float dt)
{
    for (Joint* joint : joints_)
        joint->Update(dt);
}

void JointList::Render()
{
    for (Joint* joint : joints_)
        joint->Render();
}

bool JointList::IsTransparent() const
{
    return std::any_of(joints_.begin(), joints_.end(), [](const Joint* j) { return j->IsTransparent(); });
}

void JointList::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        for (Joint* joint : joints_)
            joint->Save(node.AddChild("Joint"));
        return;
    }
    for (MarkupNode& element : node.Children()) {
        if (element.Name() != "Joint")
            continue;
        std::string name;
        if (MarkupNode* n = element.FindChild("Name"))
            name = n->Value();
        Joint* joint = FindByName(name);
        const bool isNew = joint == nullptr;
        if (isNew)
            joint = new Joint();
        // Loading needs the link in place, since reading the properties computes the bone inverse
        // only when the entity can be reached.
        joint->SetJointList(this);
        if (!joint->Load(element)) {
            if (isNew) {
                joint->SetJointList(nullptr);
                joint->Release();
            }
            continue;
        }
        if (!isNew)
            continue;
        // Add refuses a name taken meanwhile; the link must not stay behind.
        joint->SetJointList(nullptr);
        if (!Add(joint))
            joint->Release();
    }
}
