/*
 * Keeps an ordered set of scene objects and passes updates, drawing, visibility, world and
 * transforms down to them, while events go up to the owner. AddChild links a child, fixes its
 * local transform against InverseTransform and takes the list's reference; SetTransform later
 * rebuilds the child's world transform from that local one. Loading creates children by element
 * name and adds them through AddChild. Update, Render, AddChild and RemoveChild work under the
 * same lock_.
 */
#include "engine/scene/pxobjectlist.h"

#include <algorithm>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/area.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/worldbase.h"

namespace {

// Nesting of the list readers and writers on this thread.
thread_local int t_nesting = 0;

// Counts one list level for as long as the guard lives, so early returns restore the count too.
// Level 64 is still handled; the 65th reports TooDeep.
struct NestingGuard {
    NestingGuard() { ++t_nesting; }
    ~NestingGuard() { --t_nesting; }
    bool TooDeep() const { return t_nesting > PxObjectList::kMaxNesting; }
};

}  // namespace

PxObjectList::PxObjectList() = default;

PxObjectList::~PxObjectList()
{
    RemoveAll();
}

bool PxObjectList::SerializeProperties(MarkupNode& node, bool write)
{
    if (!PxObject::SerializeProperties(node, write))
        return false;
    NestingGuard nesting;
    if (write) {
        scenexml::Write(node, "NoAlphaSort", NoAlphaSort);
        scenexml::Write(node, "InheritPublish", InheritPublish);
        scenexml::Write(node, "InheritRotation", InheritRotation);
        MarkupNode& objects = node.AddChild("Objects");
        if (nesting.TooDeep())
            return true;
        objects.Reserve(Children.size());
        for (PxObject* child : Children) {
            MarkupNode element(child->GetTypeName());
            if (child->Save(element))
                objects.AddChild(std::move(element));
        }
        return true;
    }
    scenexml::Read(node, "NoAlphaSort", &NoAlphaSort);
    scenexml::Read(node, "InheritPublish", &InheritPublish);
    scenexml::Read(node, "InheritRotation", &InheritRotation);
    MarkupNode* objects = node.FindChild("Objects");
    if (!objects)
        return true;
    // Reached only when "Objects" is present, so data without it keeps the current children, while
    // an empty element clears them.
    RemoveAll();
    if (nesting.TooDeep())
        return true;
    Children.reserve(objects->ChildCount());
    for (MarkupNode& element : objects->Children()) {
        // A whole scene inside a group would re-read templates and files
        // behind its owner's back: scenes are only read by their owner.
        if (element.Name() == "Area")
            continue;
        PxObject* obj = CreateObjectByTypeName(element.Name().c_str());
        if (!obj)
            continue;
        // The creation reference becomes the list's second reference.
        if (!AddChild(obj)) {
            obj->Release();
            continue;
        }
        if (!obj->Load(element)) {
            // RemoveChild drops the list's reference and Release the creation one, so a child that
            // fails to load goes from 2 to 0 unless someone else holds it.
            RemoveChild(obj);
            obj->Release();
        }
    }
    return true;
}

// Writing covers the group's own values. Reading does nothing unless InheritPublish is set; then
// the same node is applied to the group and to each child.
bool PxObjectList::SerializeAnimatable(MarkupNode& node, bool write)
{
    if (write)
        return PxObject::SerializeAnimatable(node, true);
    if (!InheritPublish)
        return true;
    PxObject::SerializeAnimatable(node, false);
    for (PxObject* child : Children)
        child->SerializeAnimatable(node, false);
    return true;
}

void PxObjectList::Update(float dt)
{
    CS_Lock::Guard guard(lock_);
    for (size_t i = 0; i < Children.size(); ++i)
        Children[i]->Update(dt);
}

void PxObjectList::Render()
{
    CS_Lock::Guard guard(lock_);
    sortList_.clear();
    for (size_t i = 0; i < Children.size(); ++i) {
        PxObject* child = Children[i];
        if (!child->IsVisible())
            continue;
        if (!NoAlphaSort && child->IsTransparent())
            sortList_.emplace_back(child, child->GetViewDepth());
        else
            child->Render();
    }
    if (sortList_.size() >= 2) {
        // Stable, so children of equal depth keep list order: depths 3, 9, 9 draw as the first 9,
        // the second 9, then 3.
        std::stable_sort(sortList_.begin(), sortList_.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
    }
    for (const auto& entry : sortList_)
        entry.first->Render();
}

// A child's Show flag doubles as its own setting, which hiding the group must not lose. With A
// shown and B hidden, hiding calls A's SetShow(false) and puts its flag back to true; showing
// again finds A and still skips B.
void PxObjectList::SetShow(bool show)
{
    CS_Lock::Guard guard(lock_);
    Show = show;
    for (size_t i = 0; i < Children.size(); ++i) {
        PxObject* child = Children[i];
        if (!child->Show)
            continue;
        if (show) {
            // Cleared first so that the call takes effect (AutoPlay, lists).
            child->Show = false;
            child->SetShow(true);
        } else {
            child->SetShow(false);
            child->Show = true;
        }
    }
}

bool PxObjectList::PostEvent(const PxEvent& event, PxObject* sender)
{
    if (!sender)
        sender = this;
    if (Owner)
        return Owner->PostEvent(event, sender);
    return OnEvent(sender, event);
}

void PxObjectList::SetWorld(WorldBase* world)
{
    CS_Lock::Guard guard(lock_);
    Scene = world ? world->Scene : nullptr;
    for (size_t i = 0; i < Children.size(); ++i)
        Children[i]->SetWorld(world);
}

// The inverse is stored even for an empty list because placing a later child needs it. A child's
// world matrix is its LocalTransform times m; SettingFromParent is raised around the call so that
// the child does not recompute that local transform.
void PxObjectList::SetTransform(const Matrix& m)
{
    given_ = m;
    MatrixInverse(m, InverseTransform);
    if (Children.empty())
        return;
    CS_Lock::Guard guard(lock_);
    for (size_t i = 0; i < Children.size(); ++i) {
        PxObject* child = Children[i];
        Matrix world;
        MatrixMultiply(child->LocalTransform, world, m);
        child->SettingFromParent = true;
        child->SetTransform(world);
        child->SettingFromParent = false;
    }
}

Matrix PxObjectList::GetTransform() const
{
    if (Owner)
        return Owner->GetTransform();
    return given_;
}

bool PxObjectList::IsTransparent() const
{
    for (PxObject* child : Children)
        if (child->IsTransparent())
            return true;
    return false;
}

PxObject* PxObjectList::Clone() const
{
    PxObjectList* copy = new PxObjectList();
    copy->CopyListFrom(*this);
    return copy;
}

// Appends to what is already here. Clone gives a count of 1 and AddRef makes it 2, the pair
// RemoveAll later releases. Going round AddChild leaves the clones' local transforms untouched and
// sets no world on them.
void PxObjectList::CopyListFrom(const PxObjectList& other)
{
    NoAlphaSort = other.NoAlphaSort;
    InheritPublish = other.InheritPublish;
    InheritRotation = other.InheritRotation;
    Children.reserve(Children.size() + other.Children.size());
    for (PxObject* child : other.Children) {
        PxObject* clone = child->Clone();
        if (!clone)
            continue;
        clone->Parent = this;
        clone->AddRef();
        Children.push_back(clone);
    }
}

float PxObjectList::GetViewDepth() const
{
    // Starting at 0 makes it the floor: children at -2 and 5 give 5, a lone child at -2 gives 0.
    float depth = 0.0f;
    for (PxObject* child : Children)
        depth = std::max(depth, child->GetViewDepth());
    return depth;
}

void PxObjectList::GetRenderStats(int32_t counters[4]) const
{
    for (PxObject* child : Children) {
        int32_t c[4] = {0, 0, 0, 0};
        child->GetRenderStats(c);
        for (int i = 0; i < 4; ++i)
            counters[i] += c[i];
    }
}

// A new object goes from count 1 to 2; one moved from another list drops to 1 in that list's
// RemoveChild and returns to 2 here. On false the caller still owns its reference.
bool PxObjectList::AddChild(PxObject* obj)
{
    if (!obj || obj->Parent == this || obj == this)
        return false;
    // Keeps obj alive across the move even if its creation reference was
    // (wrongly) given up already.
    RefPtr<PxObject> hold(obj);
    if (obj->Parent)
        obj->Parent->RemoveChild(obj);
    CS_Lock::Guard guard(lock_);
    // Parent must be set before UpdateLocalTransform, which works against the parent's inverse;
    // the object keeps its world place while its local transform changes.
    obj->Parent = this;
    obj->UpdateLocalTransform(obj->GetTransform());
    obj->SetWorld(Scene ? Scene->GetWorld() : nullptr);
    obj->AddRef();
    Children.push_back(obj);
    return true;
}

bool PxObjectList::RemoveChild(PxObject* obj)
{
    CS_Lock::Guard guard(lock_);
    auto it = std::find(Children.begin(), Children.end(), obj);
    if (it == Children.end())
        return false;
    Children.erase(it);
    obj->Parent = nullptr;
    obj->Release();
    return true;
}

void PxObjectList::RemoveAll()
{
    CS_Lock::Guard guard(lock_);
    std::vector<PxObject*> children;
    // Children is emptied first, so destructors run by the releases below find no half-removed
    // entries. Both references belong to the list, so the pointer stays valid up to the second
    // Release.
    children.swap(Children);
    sortList_.clear();
    for (PxObject* child : children) {
        if (child->Parent == this)
            child->Parent = nullptr;
        child->Release();
        child->Release();
    }
}

PxObject* PxObjectList::AdoptChild(PxObject* created)
{
    if (!created)
        return nullptr;
    if (!AddChild(created)) {
        created->Release();
        return nullptr;
    }
    return created;
}

PxObject* PxObjectList::CreateChild(const char* typeName)
{
    return AdoptChild(CreateObjectByTypeName(typeName));
}

PxObject* PxObjectList::FindChild(const std::string& name) const
{
    for (PxObject* child : Children)
        if (child->Name == name)
            return child;
    return nullptr;
}

PxObject* PxObjectList::GetChildAt(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= Children.size())
        return nullptr;
    return Children[static_cast<size_t>(index)];
}

void PxObjectList::Forget(PxObject* obj)
{
    CS_Lock::Guard guard(lock_);
    auto it = std::find(Children.begin(), Children.end(), obj);
    if (it != Children.end())
        Children.erase(it);
    // sortList_ keeps its raw pointers after Render until the next one, so a dying object has to
    // leave it as well.
    sortList_.erase(std::remove_if(sortList_.begin(), sortList_.end(),
                                   [obj](const auto& e) { return e.first == obj; }),
                    sortList_.end());
}
