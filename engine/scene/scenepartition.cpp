/*
 * Keeps a list of referenced scene objects and builds the inherited box tree over them on demand.
 * Add appends and sets Dirty, and the tree stays as it was until Rebuild, which merges the
 * objects' boxes into a root box and hands the list to Build. Clear empties both list and tree.
 */
#include "engine/scene/scenepartition.h"

#include "engine/scene/pxobjectlist.h"

namespace {

constexpr int kLeafLimit = 32;
constexpr int kDepthLimit = 10;

void MergeObject(const PxObject* object, BoundingBox* box, int depth)
{
    const Matrix m = object->GetTransform();
    box->Merge(Vec3(m.m[3][0], m.m[3][1], m.m[3][2]));
    const PxObjectList* child = object->GetChildList();
    // An object past the nesting limit still adds its own point; its children are left out, which
    // also ends the recursion on a cyclic attachment.
    if (!child || depth > PxObjectList::kMaxNesting)
        return;
    for (const PxObject* c : child->Children)
        MergeObject(c, box, depth + 1);
}

}  // namespace

ScenePartition::~ScenePartition()
{
    Clear();
}

void ScenePartition::BoxOf(void* item, BoundingBox* box)
{
    box->SetEmpty();
    MergeObject(static_cast<const PxObject*>(item), box, 0);
}

void ScenePartition::Add(PxObject* object)
{
    if (!object)
        return;
    object->AddRef();
    Objects.push_back(object);
    Dirty = true;
}

void ScenePartition::Clear()
{
    // The tree goes first, since its items are plain pointers to the objects released below.
    ObjectPartition::Clear();
    std::vector<PxObject*> objects;
    objects.swap(Objects);
    for (PxObject* object : objects)
        object->Release();
    Dirty = false;
}

PxObject* ScenePartition::FindByName(const std::string& name) const
{
    for (PxObject* object : Objects)
        if (object->Name == name)
            return object;
    return nullptr;
}

void ScenePartition::Rebuild()
{
    if (!Dirty)
        return;
    Dirty = false;
    if (Objects.empty()) {
        ObjectPartition::Clear();
        return;
    }
    BoundingBox root;
    for (PxObject* object : Objects) {
        BoundingBox b;
        BoxOf(object, &b);
        root.Merge(b);
    }
    std::vector<void*> items(Objects.begin(), Objects.end());
    Build(items.data(), static_cast<int>(items.size()), kLeafLimit, root, BoxOf, kDepthLimit);
}
