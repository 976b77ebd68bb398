/*
 * Keeps a process-wide registry of prototype objects that are cloned by type name, and gives scene
 * objects their shared behaviour: loading and saving, showing, transforms, events and an optional
 * list of children. Load and Save both go through SerializeProperties for the fixed data and
 * SerializeAnimatable for values that may change at run time. The registry also supplies the
 * parent ids that IsKindOf follows. An object owns one reference to its child list, while the link
 * to its parent list is a plain pointer.
 */
#include "engine/scene/pxobject.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/pxobjectlist.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/worldbase.h"

namespace {

// Built on first use, so prototypes can be registered during static initialisation in any order.
// The pointers are released only by ClearPrototypes or by a replacement.
std::vector<PxObject*>& Prototypes()
{
    static std::vector<PxObject*> prototypes;
    return prototypes;
}

}  // namespace

// Takes over the caller's reference and keeps one prototype per type id. A second one of the same
// type replaces the first; registering the same object again changes nothing.
void RegisterPrototype(PxObject* prototype)
{
    if (!prototype)
        return;
    const PxTypeId id = prototype->GetTypeId();
    for (PxObject*& slot : Prototypes()) {
        if (slot->GetTypeId() == id) {
            if (slot != prototype) {
                PxObject* old = slot;
                // The slot is switched before the release, so the registry never points to an
                // object being destroyed.
                slot = prototype;
                old->Release();
            }
            return;
        }
    }
    Prototypes().push_back(prototype);
}

PxObject* CreateObjectByTypeName(const char* name)
{
    if (!name)
        return nullptr;
    for (PxObject* prototype : Prototypes())
        if (std::strcmp(prototype->GetTypeName(), name) == 0)
            return prototype->Clone();
    return nullptr;
}

void ClearPrototypes()
{
    std::vector<PxObject*> prototypes;
    // Emptied first, so a destructor that looks into the registry finds nothing instead of a
    // released prototype.
    prototypes.swap(Prototypes());
    for (PxObject* prototype : prototypes)
        prototype->Release();
}

int GetPrototypeCount()
{
    return static_cast<int>(Prototypes().size());
}

PxObject* GetPrototypeAt(int index)
{
    if (index < 0 || index >= GetPrototypeCount())
        return nullptr;
    return Prototypes()[static_cast<size_t>(index)];
}

// Drops the leaf children whose text equals that of the first child of the same name in the
// reference, and answers how many remain. With Show=1, Name=a against Show=1, Name=b, only Name
// stays and the answer is 1. Position, Scale and children with children of their own are kept even
// when equal.
int StripUnchangedProperties(MarkupNode& node, MarkupNode& reference)
{
    MarkupNode::ChildList& children = node.Children();
    for (size_t i = 0; i < children.size();) {
        MarkupNode& child = children[i];
        bool strip = false;
        if (child.ChildCount() == 0 && child.Name() != "Position" && child.Name() != "Scale") {
            const MarkupNode* same = reference.FindChild(child.Name());
            strip = same && same->Value() == child.Value();
        }
        // After an erase the next child has moved to index i, so i advances only when nothing was
        // removed.
        if (strip)
            children.erase(children.begin() + static_cast<long>(i));
        else
            ++i;
    }
    return static_cast<int>(children.size());
}

PxObject::PxObject() : anim_(this), life_(std::make_shared<int>(0)) {}

PxObject::~PxObject()
{
    // Dropped first, so weak pointers to this token already read as expired while the rest is torn
    // down.
    life_.reset();
    if (Child) {
        PxObjectList* child = Child;
        Child = nullptr;
        // Others may still hold the list, so it must lose its pointer to this object before the
        // release.
        child->Owner = nullptr;
        child->Release();
    }
    // Only a broken hand-over gets here while still listed: the list's
    // references are gone, so it must merely forget the object.
    if (Parent)
        Parent->Forget(this);
    anim_.ClearAll();
}

bool PxObject::LoadFromFile(const std::string& path)
{
    // The file's own directory is current while it loads, so relative paths inside it resolve from
    // there. The pop runs on failure too.
    FileSystem::PushDirectory();
    const std::string name = FileSystem::EnterFileDirectory(path);
    MarkupNode root;
    bool ok = root.LoadFile(name);
    if (ok)
        ok = Load(root);
    FileSystem::PopDirectory();
    return ok;
}

bool PxObject::SaveToFile(const std::string& path, bool binary)
{
    MarkupNode root(GetTypeName());
    if (!Save(root))
        return false;
    return root.SaveFile(path, binary, true);
}

void PxObject::PushChildTransform()
{
    if (!ChildTransformDirty)
        return;
    if (Child)
        Child->SetTransform(GetTransform());
    ChildTransformDirty = false;
}

bool PxObject::Load(MarkupNode& node)
{
    if (!SerializeProperties(node, false))
        return false;
    if (MarkupNode* child = node.FindChild("Child"))
        GetOrCreateChild()->SerializeProperties(*child, false);
    // Read after the child list exists, so that a rotation from the node can be passed on to the
    // children by the push below.
    SerializeAnimatable(node, false);
    PushChildTransform();
    return true;
}

bool PxObject::Save(MarkupNode& node)
{
    if (!SerializeProperties(node, true))
        return false;
    if (Child) {
        PushChildTransform();
        // An empty list is not written.
        if (!Child->Children.empty()) {
            MarkupNode element("Child");
            Child->SerializeProperties(element, true);
            node.AddChild(std::move(element));
        }
    }
    SerializeAnimatable(node, true);
    return true;
}

bool PxObject::SerializeProperties(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::WriteText(node, "Name", Name);
        scenexml::Write(node, "ShowTime", static_cast<int>(ShowTime));
        if (anim_.GetTrackCount() > 0 || !anim_.Events().empty())
            anim_.Serialize(node.AddChild("Tracks"), true);
        return true;
    }
    scenexml::ReadText(node, "Name", &Name);
    // Starts outside the valid range; a missing key or a number other than 0, 1 or 2 leaves
    // ShowTime as it was.
    int showTime = -1;
    if (scenexml::Read(node, "ShowTime", &showTime) && showTime >= 0 && showTime <= 2)
        ShowTime = showTime;
    if (MarkupNode* tracks = node.FindChild("Tracks"))
        anim_.Serialize(*tracks, false);
    return true;
}

bool PxObject::SerializeAnimatable(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::Write(node, "Show", Show);
        if (HasRotation) {
            const Quaternion q = GetRotation();
            scenexml::Write(node, "Rotation", Vec4(q.x, q.y, q.z, q.w));
        }
        return true;
    }
    bool show = Show;
    if (scenexml::Read(node, "Show", &show)) {
        // Set beforehand, so the base SetShow sees no change and returns: a read neither restarts
        // the tracks nor touches the children. An override still gets the call.
        Show = show;
        SetShow(show);
    }
    Vec4 q(0, 0, 0, 1);
    if (scenexml::Read(node, "Rotation", &q))
        SetRotation(Quaternion(q.x, q.y, q.z, q.w));
    return true;
}

void PxObject::Update(float dt)
{
    if (Child) {
        // The children get the current transform before they update. Tracks run afterwards, so a
        // move they make reaches the children with a later push.
        PushChildTransform();
        Child->Update(dt);
    }
    anim_.Update(dt);
}

// Draws only the children, and does not test whether this object itself is visible.
void PxObject::Render()
{
    if (Child && Child->IsVisible())
        Child->Render();
}

void PxObject::SetShow(bool show)
{
    if (show == Show)
        return;
    Show = show;
    // Only the change from hidden to shown restarts the tracks; a repeated call has returned
    // above.
    if (show && anim_.AutoPlay)
        anim_.Restart();
    if (Child)
        Child->SetShow(show);
}

bool PxObject::PostEvent(const PxEvent& event, PxObject* sender)
{
    if (!sender)
        sender = this;
    // Handlers may drop the last other reference to this object.
    RefPtr<PxObject> hold(this);
    // The scene comes first, then the parent list, and only an object with neither handles the
    // event at once. The test against this keeps a scene that is its own Scene from calling itself
    // for ever.
    if (Scene && Scene != this)
        return Scene->PostEvent(event, sender);
    if (Parent)
        return Parent->PostEvent(event, sender);
    return OnEvent(sender, event);
}

void PxObject::SetWorld(WorldBase* world)
{
    Scene = world ? world->Scene : nullptr;
    if (Child)
        Child->SetWorld(world);
}

void PxObject::SetRotation(const Quaternion& q)
{
    LocalTransform.FromQuaternion(q);
    // While this is set UpdateLocalTransform returns at once, so SetTransform cannot replace the
    // local transform just built with one worked back from the world.
    SettingFromParent = true;
    if (PxObject* owner = GetOwnerEntity()) {
        Matrix world;
        MatrixMultiply(LocalTransform, world, owner->GetTransform());
        SetTransform(world);
    } else {
        SetTransform(LocalTransform);
    }
    HasRotation = true;
    SettingFromParent = false;
}

Quaternion PxObject::GetRotation() const
{
    Quaternion q;
    LocalTransform.GetRotation(q);
    return q;
}

// ShowTime 0 shows at any hour, 1 from 0.25 to 0.75 of the day with both ends included, and 2
// outside that. At 0.8 an object with 2 is visible and one with 1 is not. Without a scene, or with
// a negative time, the hour does not count.
bool PxObject::IsVisible() const
{
    if (!Show)
        return false;
    if (ShowTime == 0 || !Scene)
        return true;
    const float t = Scene->GetTimeOfDay();
    if (t < 0)
        return true;
    const bool day = t >= 0.25f && t <= 0.75f;
    return ShowTime == 1 ? day : !day;
}

bool PxObject::IsTransparent() const
{
    return Show && Child && Child->IsTransparent();
}

void PxObject::GetRenderStats(int32_t counters[4]) const
{
    for (int i = 0; i < 4; ++i)
        counters[i] = 0;
    if (Child)
        Child->GetRenderStats(counters);
}

PxObject* PxObject::GetOwnerEntity() const
{
    return Parent ? Parent->Owner : nullptr;
}

bool PxObject::OnEvent(PxObject*, const PxEvent&)
{
    return false;
}

// Climbs the parent ids through the registry. PrtSystem is {34, 32}, so asking for id 32 succeeds
// at the first step; going higher needs a registered prototype with id 32, and without one the
// answer is false.
bool PxObject::IsKindOf(PxTypeId t) const
{
    const PxTypeId own = GetTypeId();
    if (t == own)
        return true;
    int32_t e = own.parentId;
    // Bounded by the registry's size, so a cycle of parent ids cannot hang.
    for (int steps = 0; e != 0 && steps <= GetPrototypeCount(); ++steps) {
        if (t.id == e)
            return true;
        const PxObject* found = nullptr;
        for (PxObject* prototype : Prototypes()) {
            if (prototype->GetTypeId().id == e) {
                found = prototype;
                break;
            }
        }
        if (!found)
            return false;
        e = found->GetTypeId().parentId;
    }
    return false;
}

PxObjectList* PxObject::GetOrCreateChild()
{
    if (Child)
        return Child;
    // The reference from new belongs to this object and is released by the destructor or CopyFrom.
    Child = new PxObjectList();
    Child->Owner = this;
    Child->Scene = Scene;
    if (ChildTransformDirty)
        Child->SetTransform(GetTransform());
    return Child;
}

void PxObject::UpdateLocalTransform(const Matrix& world)
{
    if (SettingFromParent)
        return;
    if (Parent)
        MatrixMultiply(world, LocalTransform, Parent->InverseTransform);
    else
        LocalTransform = world;
}

void PxObject::CopyFrom(const PxObject& other)
{
    // Copying onto itself would release the child list before it could be cloned.
    if (&other == this)
        return;
    Name = other.Name;
    ShowTime = other.ShowTime;
    Show = other.Show;
    ChildTransformDirty = other.ChildTransformDirty;
    HasRotation = other.HasRotation;
    anim_.CopyFrom(other.anim_);
    LocalTransform = other.LocalTransform;
    if (Child) {
        PxObjectList* old = Child;
        Child = nullptr;
        old->Owner = nullptr;
        old->Release();
    }
    if (other.Child) {
        // Cloned, not shared, so the two objects' lists change independently. Parent and Scene are
        // not copied; the new list takes this object's Scene.
        Child = static_cast<PxObjectList*>(other.Child->Clone());
        Child->Owner = this;
        Child->Scene = Scene;
    }
}
