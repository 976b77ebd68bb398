/*
 * Owns a list of overrides and drives them for one target. Update advances the overrides' clips
 * and then the shared time; Apply writes the overrides in list order, so where two write the same
 * field of one mesh material the later one stands. Membership is kept on both sides: the list owns
 * the material and owner_ points back to the set, so Add, Remove and Clear change the two
 * together.
 */
#include "engine/scene/materialset.h"

#include <algorithm>

#include "Vexo/base/random15.h"
#include "Vexo/markup/markupnode.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/worldbase.h"

namespace {

// Sets read or cloned together still animate out of step.
float RandomPhase() { return static_cast<float>(Random15::Rand()) * 0.1f; }

}  // namespace

MaterialSet::~MaterialSet() { Clear(); }

void MaterialSet::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        for (const auto& material : materials_) {
            MarkupNode& element = node.AddChild("Material");
            material->Serialize(element, true);
            material->SerializeColors(element, true);
        }
        return;
    }
    Clear();
    for (MarkupNode& element : node.Children()) {
        if (element.Name() != "Material")
            continue;
        auto material = std::make_unique<Material>();
        material->Serialize(element, false);
        material->SerializeColors(element, false);
        // Gives up the local ownership, since Add puts the raw pointer under the list's own.
        Add(material.release());
    }
    Time = RandomPhase();
}

void MaterialSet::CopyFrom(const MaterialSet& other)
{
    // Without this test a self-copy would clear the very list it is about to read.
    if (&other == this)
        return;
    Clear();
    for (const auto& source : other.materials_) {
        auto material = std::make_unique<Material>();
        material->CopyFrom(*source);
        Add(material.release());
    }
    Time = RandomPhase();
}

void MaterialSet::Clear()
{
    for (auto& material : materials_)
        material->owner_ = nullptr;
    materials_.clear();
}

void MaterialSet::Add(Material* material)
{
    if (!material)
        return;
    // Remove gives the material up without deleting it, so one owner remains; adding it to its own
    // set again moves it to the end.
    if (material->owner_)
        material->owner_->Remove(material);
    material->owner_ = this;
    materials_.emplace_back(material);
}

bool MaterialSet::Remove(Material* material)
{
    auto it = std::find_if(materials_.begin(), materials_.end(),
                           [material](const std::unique_ptr<Material>& m) { return m.get() == material; });
    if (it == materials_.end())
        return false;
    // Lets go before erase, which would otherwise delete the material the caller is to receive.
    it->release();
    materials_.erase(it);
    material->owner_ = nullptr;
    return true;
}

void MaterialSet::SetModel(EntityModel* model)
{
    model_ = model;
    world_ = nullptr;
}

void MaterialSet::SetWorld(WorldBase* world)
{
    world_ = world;
    model_ = nullptr;
}

Material* MaterialSet::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? materials_[static_cast<size_t>(index)].get() : nullptr;
}

void MaterialSet::Update(float dt)
{
    for (auto& material : materials_)
        material->UpdateTracks(dt);
    Time += dt;
}

void MaterialSet::Apply()
{
    if (model_) {
        // Only a model is given the set's time; overrides on a world are animated by their clips
        // alone.
        model_->SetUVAnimationTime(Time);
        for (auto& material : materials_)
            material->ApplyToModel(*model_);
        return;
    }
    if (!world_)
        return;
    for (auto& material : materials_)
        material->ApplyToWorld(*world_);
}
