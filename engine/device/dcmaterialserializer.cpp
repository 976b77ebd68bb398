/*
 * Reads and writes materials as nested chunks: an outer chunk with the colours, then one chunk for
 * each map. Reading starts with a plain material and replaces it with a more specific kind when a
 * second diffuse map, a bump environment map or a light map turns up. Writing asks the material
 * for its kind and emits the matching chunks in the same field order, so the two sides must be
 * changed together. The chunk ids come from the caller, and textures are stored by name and looked
 * up in the texture manager.
 */
#include "engine/device/dcmaterialserializer.h"

#include <memory>

#include "engine/device/boundingbox.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"

void DcMaterialSerializer::Say(const std::string& text) const { DebugOutput::Write(logPrefix_ + text); }

// Reads a header and opens the chunk if it has the expected id. end is set only on success, so
// callers must not use it after a false result.
bool DcMaterialSerializer::EnterExpected(uint16_t expected, const char* failure, int* end)
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    if (id != expected) {
        Say(failure);
        // Skip the chunk so that a caller that goes on stays in step.
        LeaveChunk(EnterChunk(size));
        return false;
    }
    *end = EnterChunk(size);
    return true;
}

// The position is compared with the limit first because the unsigned difference would wrap to a
// huge value if the position were past it.
size_t DcMaterialSerializer::Remaining() const
{
    const InputStream* in = Input();
    return in && in->Limit() > in->Tell() ? in->Limit() - in->Tell() : 0;
}

bool DcMaterialSerializer::SkipChunk()
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    return LeaveChunk(EnterChunk(size));
}

DcTexture* DcMaterialSerializer::FindTexture(const std::string& name)
{
    TextureManager* manager = TextureManager::Get();
    return manager && !name.empty() ? manager->GetTexture(name) : nullptr;
}

// Codes 0 and 1 are swapped against the address values and 2 is the same in both. An unknown code
// leaves the value untouched, so the texture keeps its current mode.
bool DcMaterialSerializer::AddressFromCode(uint8_t code, int* value)
{
    switch (code) {
    case 0: *value = 1; return true;
    case 1: *value = 0; return true;
    case 2: *value = 2; return true;
    default: return false;
    }
}

// Reverses AddressFromCode for 0, 1 and 2. Any other address value is stored as code 2 and so
// reads back as 2.
uint8_t DcMaterialSerializer::CodeFromAddress(int value)
{
    switch (value) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

// The box is set only when both corners were read; otherwise it keeps its old value.
bool DcMaterialSerializer::ReadBoxChunk(uint16_t id, BoundingBox& box)
{
    int end = 0;
    if (!EnterExpected(id, "Read bbox failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    Vec3 corners[2];
    if (!ReadVec3Array(corners, 2))
        return false;
    box.Set(corners[0], corners[1]);
    return true;
}

bool DcMaterialSerializer::ReadMaterialColors(MaterialColors& colors)
{
    // Read into a local array first, so a short read leaves the colours unchanged. The order is
    // diffuse with alpha, specular, power, ambient, emissive, and WriteMaterialChunk lists the
    // same 14 values.
    float c[14];
    if (!ReadFloatArray(c, 14))
        return false;
    colors.diffuse[0] = c[0];
    colors.diffuse[1] = c[1];
    colors.diffuse[2] = c[2];
    colors.diffuse[3] = c[3];
    colors.specular[0] = c[4];
    colors.specular[1] = c[5];
    colors.specular[2] = c[6];
    colors.power = c[7];
    colors.ambient[0] = c[8];
    colors.ambient[1] = c[9];
    colors.ambient[2] = c[10];
    colors.emissive[0] = c[11];
    colors.emissive[1] = c[12];
    colors.emissive[2] = c[13];
    return true;
}

// Index 0 is the material's own texture; 1 to 3 go to slots 0 to 2 of a DualTextureMaterial. A
// texture that cannot be found is reported but does not fail the chunk, so the map still counts
// and its slot is null.
bool DcMaterialSerializer::ReadDiffuseMapChunk(uint16_t id, MeshMaterial* material, int index)
{
    int end = 0;
    if (!EnterExpected(id, "Read diffuse-map failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    std::string name;
    uint8_t codes[3] = {0, 0, 0};
    float t[6] = {1, 0, 0, 1, 0, 0};
    if (!ReadString(name) || !ReadBytes(codes, 3) || !ReadFloatArray(t, 6))
        return false;
    DcTexture* texture = nullptr;
    if (!name.empty()) {
        texture = FindTexture(name);
        if (!texture) {
            Say("Read texture " + name + " failed.\n");
        } else {
            // The modes are set on the texture object the manager returned, not on the material.
            AddressFromCode(codes[0], &texture->AddressU);
            AddressFromCode(codes[1], &texture->AddressV);
        }
    }
    if (index > 3) {
        Say("number of diffuse map exceeding MAX_DUAL_TEXTURES.\n");
        return true;
    }
    // The comparison is exact: only the values 1, 0, 0, 1, 0, 0 switch the transform off.
    const bool identity = t[0] == 1 && t[1] == 0 && t[2] == 0 && t[3] == 1 && t[4] == 0 && t[5] == 0;
    material->EnableTextureTransform(index, !identity);
    if (!identity) {
        // The six values are the upper 2x2 part and the first two entries of row 3. For 2, 0, 0,
        // 2, 0.5, 0 the map is scaled by 2 and (3, 0) becomes 0.5. WriteDiffuseMapChunk picks the
        // same elements.
        if (Matrix* m = material->GetTextureTransform(index)) {
            (*m)(0, 0) = t[0];
            (*m)(0, 1) = t[1];
            (*m)(1, 0) = t[2];
            (*m)(1, 1) = t[3];
            (*m)(3, 0) = t[4];
            (*m)(3, 1) = t[5];
        }
    }
    if (index == 0) {
        material->Textures[0] = texture;
        material->TexCoordSet = codes[2];
        return true;
    }
    auto* dual = dynamic_cast<DualTextureMaterial*>(material);
    if (!dual)
        return false;
    dual->Maps[index - 1] = texture;
    dual->MapTexCoordSets[index - 1] = codes[2];
    // The mask name is optional: WriteDiffuseMapChunk adds it only when there is a mask, so its
    // presence is known from bytes being left in the chunk.
    if (texture && Tell() < end) {
        std::string maskName;
        if (!ReadString(maskName))
            return false;
        UseAlphaMask(dual, index, texture, maskName);
    }
    return true;
}

// The environment map is required and its absence fails the chunk; the bump map is optional, and
// without it the material is still accepted.
bool DcMaterialSerializer::ReadBumpEnvMapChunk(uint16_t id, MeshMaterial* material)
{
    auto* bump = dynamic_cast<BumpEnvMaterial*>(material);
    int end = 0;
    if (!EnterExpected(id, "Read bump-env-map failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    std::string envName;
    // The kind of material is tested only after the chunk was entered, so the header has been
    // consumed even when this fails.
    if (!bump || !ReadString(envName) || envName.empty())
        return false;
    DcTexture* environment = FindTexture(envName);
    if (!environment) {
        Say("Read enviornment map " + envName + " failed.\n");
        return false;
    }
    bump->EnvironmentMap = environment;
    std::string bumpName;
    // An empty name is how WriteBumpEnvMapChunk stores a missing bump map; no bumpiness follows
    // it.
    if (!ReadString(bumpName) || bumpName.empty())
        return true;
    DcTexture* bumpMap = FindTexture(bumpName);
    if (!bumpMap) {
        Say("Read bump map " + bumpName + " failed.\n");
        return true;
    }
    bump->BumpMap = bumpMap;
    float bumpiness = 1;
    if (ReadFloatArray(&bumpiness, 1))
        bump->Bumpiness = bumpiness;
    // The texture may already have been converted for another material that uses it, so the
    // conversion is not repeated.
    if (!bumpMap->IsConverted() && !bumpMap->ConvertHeightMapFormat(0))
        Say("convert bump map " + bumpName + " failed.\n");
    return true;
}

bool DcMaterialSerializer::ReadLightMapChunk(uint16_t id, MeshMaterial* material)
{
    auto* light = dynamic_cast<LightmapMaterial*>(material);
    int end = 0;
    if (!EnterExpected(id, "Read light-map-map failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    if (!light)
        return false;
    uint8_t set = 0;
    // The set number is present only if the writer had a light map; an empty chunk leaves the
    // material's default.
    if (Tell() < end && ReadBytes(&set, 1))
        light->LightMapTexCoordSet = set;
    return true;
}

// Fills the given material, or a new one if null is passed. The result can be a different object
// from the one passed in, because a later chunk may call for another kind, so callers must go on
// with the returned pointer. Returns null if the header or the colours cannot be read.
MeshMaterial* DcMaterialSerializer::ReadMaterialChunk(const MaterialChunkIds& ids, MeshMaterial* material)
{
    // Holds only materials created here; one passed in by the caller is never deleted by this
    // method.
    std::unique_ptr<MeshMaterial> made(material ? nullptr : new MeshMaterial());
    MeshMaterial* current = material ? material : made.get();
    int end = 0;
    if (!EnterExpected(ids.material, "Read material failed(invalid chunk id).\n", &end))
        return nullptr;
    ChunkScope scope(this, end);
    if (!ReadMaterialColors(current->Colors))
        return nullptr;
    // The material of another kind takes over when its chunk reads.
    const auto takeOver = [&](std::unique_ptr<MeshMaterial> upgraded, bool read) {
        // Moving into made deletes an earlier material created here, which is fine only because
        // its contents were already copied into the new one. If the chunk failed, the new material
        // is destroyed and the current one stays.
        if (read) {
            made = std::move(upgraded);
            current = made.get();
        }
        return read;
    };
    int maps = 0;
    while (Tell() >= 0 && Tell() < end) {
        const uint16_t id = PeekChunkId();
        // maps is the index of the next diffuse map. Index 0 fits any material, and from 2 on the
        // dual material normally exists already; only the second map, with maps at 1, needs the
        // change of kind below.
        if (id == ids.diffuseMap && maps != 1) {
            if (ReadDiffuseMapChunk(ids.diffuseMap, current, maps))
                ++maps;
        } else if (id == ids.diffuseMap) {
            std::unique_ptr<MeshMaterial> dual(new DualTextureMaterial());
            dual->CopyFrom(*current);
            // The raw pointer is taken beforehand because the order in which arguments are
            // evaluated is not fixed: the unique_ptr may already be empty when the read runs.
            MeshMaterial* read = dual.get();
            if (takeOver(std::move(dual), ReadDiffuseMapChunk(ids.diffuseMap, read, 1)))
                maps = 2;
        } else if (id == ids.bumpEnvMap) {
            std::unique_ptr<MeshMaterial> bump(new BumpEnvMaterial());
            bump->CopyFrom(*current);
            MeshMaterial* read = bump.get();
            takeOver(std::move(bump), ReadBumpEnvMapChunk(ids.bumpEnvMap, read));
        } else if (ids.lightMap != 0 && id == ids.lightMap) {
            std::unique_ptr<MeshMaterial> light(new LightmapMaterial());
            light->CopyFrom(*current);
            MeshMaterial* read = light.get();
            takeOver(std::move(light), ReadLightMapChunk(ids.lightMap, read));
        } else if (!SkipChunk()) {
            break;
        }
    }
    // Ownership passes to the caller. If the caller's own material was used throughout, made is
    // empty and this does nothing.
    made.release();
    return current;
}

bool DcMaterialSerializer::WriteMaterialChunk(const MaterialChunkIds& ids, const MeshMaterial* m)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(ids.material, 0);
    const MaterialColors& c = m->Colors;
    const float values[14] = {c.diffuse[0],  c.diffuse[1],  c.diffuse[2],  c.diffuse[3], c.specular[0],
                              c.specular[1], c.specular[2], c.power,       c.ambient[0], c.ambient[1],
                              c.ambient[2],  c.emissive[0], c.emissive[1], c.emissive[2]};
    // The write stands to the left of && so that it runs even after an earlier failure; the other
    // way round it would be skipped. The same holds for the writes below.
    ok = WriteFloatArray(values, 14) && ok;
    if (m->Textures[0])
        ok = WriteDiffuseMapChunk(ids.diffuseMap, m, 0) && ok;
    if (const auto* dual = dynamic_cast<const DualTextureMaterial*>(m)) {
        // Map chunks carry no index, only their order, so writing stops at the first empty slot.
        for (int i = 0; i < 3 && dual->Maps[i]; ++i)
            ok = WriteDiffuseMapChunk(ids.diffuseMap, m, i + 1) && ok;
    }
    if (const auto* bump = dynamic_cast<const BumpEnvMaterial*>(m)) {
        if (bump->EnvironmentMap)
            ok = WriteBumpEnvMapChunk(ids.bumpEnvMap, m) && ok;
    }
    if (ids.lightMap != 0 && dynamic_cast<const LightmapMaterial*>(m))
        ok = WriteLightMapChunk(ids.lightMap, m) && ok;
    return EndChunk(start) && ok;
}

// An index of 1 to 3 refers to slot index - 1 of a dual material, matching ReadDiffuseMapChunk.
// Without a texture the name is empty and both address codes are 0.
bool DcMaterialSerializer::WriteDiffuseMapChunk(uint16_t id, const MeshMaterial* m, int index)
{
    const auto* dual = dynamic_cast<const DualTextureMaterial*>(m);
    DcTexture* texture = index == 0 ? m->Textures[0].Get() : (dual ? dual->Maps[index - 1].Get() : nullptr);
    const int start = Tell();
    bool ok = WriteChunkHeader(id, 0);
    ok = WriteString(texture ? texture->GetName() : std::string()) && ok;
    const uint8_t codes[3] = {texture ? CodeFromAddress(texture->AddressU) : uint8_t(0),
                              texture ? CodeFromAddress(texture->AddressV) : uint8_t(0),
                              index == 0 ? m->TexCoordSet : (dual ? dual->MapTexCoordSets[index - 1] : uint8_t(0))};
    ok = WriteBytes(codes, 3) && ok;
    // These identity values are written when the material has no transform for this map, and the
    // reader then turns the transform off.
    float t[6] = {1, 0, 0, 1, 0, 0};
    if (const Matrix* matrix = m->GetTextureTransform(index)) {
        const Matrix& x = *matrix;
        t[0] = x(0, 0);
        t[1] = x(0, 1);
        t[2] = x(1, 0);
        t[3] = x(1, 1);
        t[4] = x(3, 0);
        t[5] = x(3, 1);
    }
    ok = WriteFloatArray(t, 6) && ok;
    if (index > 0 && dual && dual->Masks[index - 1])
        ok = WriteString(dual->Masks[index - 1]->GetName()) && ok;
    return EndChunk(start) && ok;
}

bool DcMaterialSerializer::WriteBumpEnvMapChunk(uint16_t id, const MeshMaterial* m)
{
    const auto* bump = dynamic_cast<const BumpEnvMaterial*>(m);
    const int start = Tell();
    bool ok = WriteChunkHeader(id, 0);
    ok = WriteString(bump && bump->EnvironmentMap ? bump->EnvironmentMap->GetName() : std::string()) && ok;
    if (bump && bump->BumpMap) {
        ok = WriteString(bump->BumpMap->GetName()) && ok;
        ok = WriteFloatArray(&bump->Bumpiness, 1) && ok;
    } else {
        // The empty name tells the reader that there is no bump map.
        ok = WriteString(std::string()) && ok;
    }
    return EndChunk(start) && ok;
}

bool DcMaterialSerializer::WriteLightMapChunk(uint16_t id, const MeshMaterial* m)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(id, 0);
    if (const auto* light = dynamic_cast<const LightmapMaterial*>(m)) {
        // Without a light map the chunk is left empty, but it is still written, and reading it is
        // enough to give the material its kind again.
        if (light->LightMap)
            ok = WriteBytes(&light->LightMapTexCoordSet, 1) && ok;
    }
    return EndChunk(start) && ok;
}
