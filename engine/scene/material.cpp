/*
 * Turns one scene-description override into changes on a loaded mesh material. Serialize and
 * SerializeColors read the fields and adjust the texture and colour bits to what was found;
 * UpdateTracks feeds animated values through the same SerializeColors reader; Apply then writes
 * the fields into the target, most of them only when their bit is on. Model and world targets
 * share Apply and differ in how the mesh material is found and where texture offsets go.
 */
#include "engine/scene/material.h"

#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/device/meshmaterial.h"
#include "engine/scene/entitymodel.h"
#include "engine/scene/scenexml.h"
#include "engine/scene/track.h"
#include "engine/scene/worldbase.h"

namespace {

// A sampler slot is read when the element names a file, either as its own
// text or (as our writer leaves it) in a "FileName" child.
bool ReadSampler(MarkupNode& node, const char* key, TextureSampler& sampler)
{
    MarkupNode* element = node.FindChild(key);
    if (!element)
        return false;
    MarkupNode* fileName = element->FindChild("FileName");
    // An element with neither text nor a file name counts as absent, which lets the caller switch
    // its flag off.
    if (element->Value().empty() && (!fileName || fileName->Value().empty()))
        return false;
    return sampler.Serialize(*element, false);
}

void WriteSampler(MarkupNode& node, const char* key, TextureSampler& sampler)
{
    if (!sampler.GetTexture())
        return;
    sampler.Serialize(node.AddChild(key), true);
}

void ReadPair(MarkupNode& node, const char* key, float uv[2])
{
    MarkupNode* child = node.FindChild(key);
    if (!child)
        return;
    std::string rest = ParseValue(child->Value(), &uv[0]);
    ParseValue(rest, &uv[1]);
}

void WritePair(MarkupNode& node, const char* key, const float uv[2])
{
    std::string text;
    AppendValue(text, uv[0]);
    AppendValue(text, uv[1]);
    node.AddChild(key, std::move(text));
}

// The alpha reference of a threshold: 0..1 to 0..255, truncated; a NaN gives 0.
uint8_t AlphaReference(float threshold)
{
    const float value = threshold * 255.0f;
    // Written as a negated test because a NaN fails every comparison, and the cast below is
    // undefined for values that do not fit. A threshold of 0.5 gives 127.5, stored as 127.
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<uint8_t>(value);
}

// Places the further maps of a chain in the slots after the first occupied
// one, closing the gap when the second map is empty. Returns the slot each
// map went to (-1 for none).
template <class Slot>
void PlaceFurtherMaps(const TextureSampler chain[3], Slot* slots, int first, int placed[2])
{
    // With chain[1] empty, chain[2] moves up: for {A, none, C} and first = 1, C lands in slot 1,
    // slot 2 becomes null and placed is {1, -1}. Empty places are written as null too, which
    // clears a map left from before.
    DcTexture* maps[2] = {chain[1].GetTexture(), chain[2].GetTexture()};
    if (!maps[0]) {
        maps[0] = maps[1];
        maps[1] = nullptr;
    }
    for (int i = 0; i < 2; ++i) {
        const int slot = first + i;
        placed[i] = -1;
        if (slot > 2)
            continue;
        slots[slot] = maps[i];
        if (maps[i])
            placed[i] = slot;
    }
}

}  // namespace

void Material::CopyFrom(const Material& other)
{
    Name = other.Name;
    for (int i = 0; i < 3; ++i) {
        Color[i] = other.Color[i];
        Chain0[i].CopyFrom(other.Chain0[i]);
        Chain1[i].CopyFrom(other.Chain1[i]);
    }
    Opacity = other.Opacity;
    for (int i = 0; i < 2; ++i) {
        uvOffset0[i] = other.uvOffset0[i];
        uvOffset1[i] = other.uvOffset1[i];
    }
    Tracks.CopyFrom(other.Tracks);
    AlphaTestThreshold = other.AlphaTestThreshold;
    BlendFactor = other.BlendFactor;
    RefMaterial = other.RefMaterial;
    Flags = other.Flags;
}

void Material::Serialize(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::WriteText(node, "Name", Name);
        scenexml::Write(node, "RefMaterial", RefMaterial);
        scenexml::Write(node, "Flags", Flags);
        WriteSampler(node, "Texture0", Chain0[0]);
        WriteSampler(node, "Texture1", Chain1[0]);
        if (Tracks.GetTrackCount() > 0)
            Tracks.Serialize(node.AddChild("Tracks"), true);
        if (AlphaTestThreshold > 0)
            scenexml::Write(node, "AlphaTestThreshold", AlphaTestThreshold);
        return;
    }
    // Cleared first, so a missing element leaves no texture from an earlier read. Just the first
    // map of each chain is stored here; the further two are not touched.
    Chain0[0] = TextureSampler();
    Chain1[0] = TextureSampler();
    scenexml::ReadText(node, "Name", &Name);
    scenexml::Read(node, "RefMaterial", &RefMaterial);
    scenexml::Read(node, "Flags", &Flags);
    // Corrects the bits after Flags has been read, so the order matters: Flags = 6 with only
    // "Texture0" present ends as 2.
    if (ReadSampler(node, "Texture0", Chain0[0]))
        Flags |= kTexture0;
    else
        Flags &= ~kTexture0;
    if (ReadSampler(node, "Texture1", Chain1[0]))
        Flags |= kTexture1;
    else
        Flags &= ~kTexture1;
    if (MarkupNode* tracks = node.FindChild("Tracks")) {
        Tracks.Serialize(*tracks, false);
        Tracks.Restart();
    }
    scenexml::Read(node, "AlphaTestThreshold", &AlphaTestThreshold);
}

void Material::SerializeColors(MarkupNode& node, bool write)
{
    if (write) {
        scenexml::Write(node, "Color", Vec3(Color[0], Color[1], Color[2]));
        scenexml::Write(node, "Opacity", Opacity);
        WritePair(node, "uvOffset0", uvOffset0);
        WritePair(node, "uvOffset1", uvOffset1);
        scenexml::Write(node, "BlendFactor", BlendFactor);
        return;
    }
    Vec3 color(Color[0], Color[1], Color[2]);
    if (scenexml::Read(node, "Color", &color)) {
        Color[0] = color.x;
        Color[1] = color.y;
        Color[2] = color.z;
        Flags |= kColor;
    }
    // Opacity alone also turns on the colour bit, and Apply then writes Color too, at whatever
    // value it holds.
    if (scenexml::Read(node, "Opacity", &Opacity))
        Flags |= kColor;
    ReadPair(node, "uvOffset0", uvOffset0);
    ReadPair(node, "uvOffset1", uvOffset1);
    scenexml::Read(node, "BlendFactor", &BlendFactor);
}

void Material::UpdateTracks(float dt)
{
    if (!Tracks.Playing)
        return;
    const float t = Tracks.AdvanceTime(Tracks.Time + dt * Tracks.PlaySpeed);
    if (Tracks.GetTrackCount() == 0)
        return;
    MarkupNode values("Values");
    for (int i = 0; i < Tracks.GetTrackCount(); ++i) {
        Track* track = Tracks.GetTrackAt(i);
        // Tracks sharing a name share one child, so the last one in the list sets the value.
        MarkupNode* child = values.FindChild(track->Name);
        if (!child)
            child = &values.AddChild(track->Name);
        child->SetValue(track->Evaluate(t));
    }
    // Goes by name: a track has an effect only if it is called like a key that SerializeColors
    // reads, and a "Color" or "Opacity" track can turn the colour bit on.
    SerializeColors(values, false);
}

void Material::ApplyToModel(EntityModel& model)
{
    if (MeshMaterial* m = model.GetMeshMaterial(RefMaterial))
        Apply(*m, &model, nullptr);
}

void Material::ApplyToWorld(WorldBase& world)
{
    // RefMaterial can come from the scene description, so it is checked against the world's list
    // before the lookup.
    if (RefMaterial < 0 || RefMaterial >= world.GetMaterialCount())
        return;
    if (MeshMaterial* m = world.GetMaterial(RefMaterial))
        Apply(*m, nullptr, &world);
}

void Material::SetStageOffset(int stage, const float uv[2], EntityModel* model, WorldBase* world)
{
    if (model)
        model->SetMaterialUVOffset(RefMaterial, stage, uv[0], uv[1]);
    else if (world)
        world->SetMaterialUVOffset(RefMaterial, stage, uv[0], uv[1]);
}

void Material::Apply(MeshMaterial& m, EntityModel* model, WorldBase* world)
{
    if (Flags & kColor) {
        m.Colors.diffuse[0] = Color[0];
        m.Colors.diffuse[1] = Color[1];
        m.Colors.diffuse[2] = Color[2];
        m.Colors.diffuse[3] = Opacity;
        m.ExplicitColor = 1;
    }
    if (Flags & kTexture0) {
        // first is the slot after the chain's own texture; without one the further maps start at
        // slot 0.
        int first = 0;
        if (DcTexture* texture = Chain0[0].GetTexture()) {
            m.Textures[0] = texture;
            first = 1;
        }
        int placed[2];
        PlaceFurtherMaps(Chain0, m.Textures, first, placed);
    } else {
        m.Textures[1] = nullptr;
    }
    if (m.GetKind() == MeshMaterial::kDualTexture) {
        auto& dual = static_cast<DualTextureMaterial&>(m);
        if (Flags & kTexture1) {
            dual.Maps[0] = Chain1[0].GetTexture();
            dual.Masks[0] = nullptr;
            dual.BlendFactors[0] = BlendFactor;
            dual.ModulateAfterBlend = (Flags & kNoModulateAfterBlend) ? 0 : 1;
            dual.FullStrength = (Flags & kNoFullStrength) ? 0 : 1;
            int placed[2];
            PlaceFurtherMaps(Chain1, dual.Maps, dual.Maps[0] ? 1 : 0, placed);
            // The bits follow the order after the gap is closed: with {B, none, D}, D sits in map
            // 1 and obeys kUVOffsetMap1.
            const int offsetBits[2] = {kUVOffsetMap1, kUVOffsetMap2};
            for (int i = 0; i < 2; ++i) {
                if (placed[i] < 0)
                    continue;
                // A further map uses the texture coordinates of map 0. Map slot k is moved through
                // stage k + 1, because stage 0 takes the offset of the first chain, so map 1 moves
                // stage 2.
                dual.MapTexCoordSets[placed[i]] = dual.MapTexCoordSets[0];
                if (Flags & offsetBits[i])
                    SetStageOffset(placed[i] + 1, uvOffset1, model, world);
            }
        } else {
            dual.Maps[1] = nullptr;
        }
    }
    // A running UV animation owns the stage matrices of a model.
    if (!model || !model->IsUVAnimated()) {
        if (Flags & kUVOffset0)
            SetStageOffset(0, uvOffset0, model, world);
        if (Flags & kUVOffset1)
            SetStageOffset(1, uvOffset1, model, world);
    }
    // Both are written whatever the other flags say: without kNoDepthWrite depth writing is turned
    // on, and a threshold of 0 sets the alpha reference to 0.
    m.DepthWrite = (Flags & kNoDepthWrite) ? 0 : 1;
    m.AlphaRef = AlphaReference(AlphaTestThreshold);
}
