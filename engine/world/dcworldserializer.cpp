#include "engine/world/dcworldserializer.h"

#include <memory>
#include <vector>

#include "engine/device/boundingbox.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/world/dcworld.h"

namespace {

// The smallest chunks of a set's elements, to refuse counts the data cannot
// hold. A material may be cut short (its slot is left empty), so only its
// header is sure.
constexpr size_t kMinMaterialChunk = 6;
constexpr size_t kMinVertexTankChunk = 6 + 4;
constexpr size_t kMinFaceTankChunk = 6 + 4;

}  // namespace

bool DcWorldSerializer::SkipChunk()
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    return LeaveChunk(EnterChunk(size));
}

// ---------------------------------------------------------------- reading

bool DcWorldSerializer::ReadWorld()
{
    if (!world_)
        return false;
    int end = 0;
    if (!EnterExpected(kWorld, "Read world failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    while (Tell() >= 0 && Tell() < end) {
        const uint16_t id = PeekChunkId();
        bool ok = true;
        if (id == kMaterialSet) {
            ok = ReadMaterialSet();
        } else if (id == kSector) {
            DcWorldSector* root = world_->GetRoot() ? world_->GetRoot() : world_->MakeRoot();
            ok = ReadSector(root);
        } else if (id == kVertexTankSet) {
            ok = ReadVertexTankSet();
        } else {
            ok = SkipChunk();
        }
        if (!ok)
            return false;
    }
    // Faces are checked once everything is read: the chunks may come in any order.
    if (world_->GetRoot() && !FacesInRange(world_->GetRoot(), 0)) {
        Say("Face index out of its vertex tank.\n");
        return false;
    }
    return true;
}

bool DcWorldSerializer::FacesInRange(const DcWorldSector* sector, int depth) const
{
    if (depth > kMaxSectorDepth)
        return false;
    for (const auto& faces : sector->FaceTanks) {
        DcWorldVertexTank* tank = world_->GetVertexTank(faces->VertexTankIndex);
        if (!tank)
            continue;  // the world skips faces of a missing tank when drawing
        for (uint16_t index : faces->Indices)
            if (index >= tank->VertexCount)
                return false;
    }
    for (const auto& child : sector->Children)
        if (child && !FacesInRange(child.get(), depth + 1))
            return false;
    return true;
}

bool DcWorldSerializer::ReadMaterialSet()
{
    int end = 0;
    if (!EnterExpected(kMaterialSet, "Read material set failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t count = 0;
    if (!ReadU16Array(&count, 1))
        return false;
    if (static_cast<size_t>(count) * kMinMaterialChunk > Remaining())
        return false;
    if (world_->GetMaterialCount() < count)
        world_->AddMaterials(count - world_->GetMaterialCount());
    for (int i = 0; i < count; ++i) {
        MeshMaterial* old = world_->GetMaterial(i);
        MeshMaterial* read = ReadMaterial(old);
        if (read != old)
            world_->SetMaterial(i, read);
    }
    return true;
}

MeshMaterial* DcWorldSerializer::ReadMaterial(MeshMaterial* material)
{
    // The slot may be empty after an earlier failed read.
    std::unique_ptr<MeshMaterial> made(material ? nullptr : new MeshMaterial());
    MeshMaterial* current = material ? material : made.get();
    int end = 0;
    if (!EnterExpected(kMaterial, "Read material failed(invalid chunk id).\n", &end))
        return nullptr;
    ChunkScope scope(this, end);
    if (!ReadMaterialColors(current->Colors))
        return nullptr;
    int maps = 0;
    while (Tell() >= 0 && Tell() < end) {
        const uint16_t id = PeekChunkId();
        if (id == kDiffuseMap && maps != 1) {
            if (ReadDiffuseMap(current, maps))
                ++maps;
        } else if (id == kDiffuseMap) {
            std::unique_ptr<DualTextureMaterial> dual(new DualTextureMaterial());
            dual->CopyFrom(*current);
            if (ReadDiffuseMap(dual.get(), 1)) {
                made.reset(dual.release());
                current = made.get();
                maps = 2;
            }
        } else if (id == kBumpEnvMap) {
            std::unique_ptr<BumpEnvMaterial> bump(new BumpEnvMaterial());
            bump->CopyFrom(*current);
            if (ReadBumpEnvMap(bump.get())) {
                made.reset(bump.release());
                current = made.get();
            }
        } else if (!SkipChunk()) {
            break;
        }
    }
    made.release();
    return current;
}

bool DcWorldSerializer::ReadDiffuseMap(MeshMaterial* material, int index)
{
    return ReadDiffuseMapChunk(kDiffuseMap, material, index);
}

void DcWorldSerializer::UseAlphaMask(DualTextureMaterial* dual, int index, DcTexture* texture,
                                     const std::string& maskName)
{
    if (maskName.empty()) {
        dual->Masks[index - 1] = nullptr;
    } else if (DcTexture* mask = FindTexture(maskName)) {
        if (!TextureFormatHasAlpha(mask->GetFormat()) && !mask->ConvertToAlphaMap())
            DebugOutput::Write("DcMeshSerializer: convert alpha map " + maskName + " failed.\n");
        if (mask != texture) {
            mask->AddressU = texture->AddressU;
            mask->AddressV = texture->AddressV;
        }
        dual->Masks[index - 1] = mask;
    } else {
        Say("Read alpha map " + maskName + " failed.\n");
    }
}

bool DcWorldSerializer::ReadBumpEnvMap(MeshMaterial* material)
{
    return ReadBumpEnvMapChunk(kBumpEnvMap, material);
}

bool DcWorldSerializer::ReadVertexTankSet()
{
    int end = 0;
    if (!EnterExpected(kVertexTankSet, "Read vertex-tank set failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t head[2] = {0, 0};
    if (!ReadU16Array(head, 2))
        return false;
    if (static_cast<size_t>(head[0]) * kMinVertexTankChunk > Remaining())
        return false;
    world_->SetVertexTankCount(head[0], head[1]);
    for (int i = 0; i < head[0]; ++i)
        if (!ReadVertexTank(world_->GetVertexTank(i)))
            return false;
    return true;
}

bool DcWorldSerializer::ReadVertexTank(DcWorldVertexTank* tank)
{
    int end = 0;
    if (!EnterExpected(kVertexTank, "Read vertex tank failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t head[2] = {0, 0};
    if (!ReadU16Array(head, 2))
        return false;
    const int n = head[0];
    if (n == 0) {
        Say("No vertices in vertex tank.\n");
        return false;
    }
    tank->Create(n, head[1]);
    if (!tank->Lock()) {
        Say("Lock vertex tank failed.\n");
        return false;
    }
    bool ok = true;
    if (!ReadVec3Array(tank->GetPositions(), n)) {
        Say("Read vertex tank's positions failed.\n");
        ok = false;
    } else if (tank->GetNormals() && !ReadVec3Array(tank->GetNormals(), n)) {
        Say("Read vertex tank's normals failed.\n");
        ok = false;
    } else if (tank->GetColors() && !ReadU32Array(tank->GetColors(), n)) {
        Say("Read vertex tank's colors failed.\n");
        ok = false;
    } else if (tank->GetTexCoords(0) && !ReadVec2Array(tank->GetTexCoords(0), n)) {
        Say("Read vertex tank's uv#0 failed.\n");
        ok = false;
    } else if (tank->GetTexCoords(1) && !ReadVec2Array(tank->GetTexCoords(1), n)) {
        Say("Read vertex tank's uv#1 failed.\n");
        ok = false;
    }
    // Unlocked on failure too, so the buffer is never left mapped.
    tank->Unlock();
    return ok;
}

bool DcWorldSerializer::ReadSector(DcWorldSector* sector, int depth)
{
    int end = 0;
    if (!EnterExpected(kSector, "Read world sector failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    if (depth >= kMaxSectorDepth) {
        Say("Read world sector failed(too deep).\n");
        return false;
    }
    uint8_t head[2] = {0, 0};
    if (!ReadBytes(head, 2))
        return false;
    BoundingBox box;
    if (!ReadBox(box))
        return false;
    sector->SplitAxis = head[0];
    sector->SetBox(box);
    if (!ReadFaceTankSet(sector))
        return false;
    for (int slot = 0; slot < 2; ++slot) {
        if (!(head[1] & (1 << slot)))
            continue;
        if (!ReadSector(sector->MakeChild(slot), depth + 1))
            return false;
    }
    return true;
}

bool DcWorldSerializer::ReadBox(BoundingBox& box) { return ReadBoxChunk(kBox, box); }

bool DcWorldSerializer::ReadFaceTankSet(DcWorldSector* sector)
{
    int end = 0;
    if (!EnterExpected(kFaceTankSet, "Read face-tank set failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t count = 0;
    if (!ReadU16Array(&count, 1))
        return false;
    if (static_cast<size_t>(count) * kMinFaceTankChunk > Remaining())
        return false;
    sector->SetFaceTankCount(count);
    for (int i = 0; i < count; ++i)
        if (!ReadFaceTank(sector->FaceTanks[static_cast<size_t>(i)].get()))
            return false;
    return true;
}

bool DcWorldSerializer::ReadFaceTank(DcWorldFaceTank* faces)
{
    int end = 0;
    if (!EnterExpected(kFaceTank, "Read face-tank failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t head[2] = {0, 0};
    if (!ReadU16Array(head, 2))
        return false;
    if (head[1] == 0) {
        Say("No faces in the face tank.\n");
        return false;
    }
    if (static_cast<size_t>(head[1]) * 6 > Remaining()) {
        Say("Read face tank's indices failed.\n");
        return false;
    }
    faces->Create(head[1], head[0]);
    if (!ReadU16Array(faces->Indices.data(), static_cast<int>(faces->Indices.size()))) {
        Say("Read face tank's indices failed.\n");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- writing

bool DcWorldSerializer::WriteWorld()
{
    if (!world_)
        return false;
    const int start = Tell();
    bool ok = WriteChunkHeader(kWorld, 0);
    ok = WriteMaterialSet() && ok;
    ok = WriteVertexTankSet() && ok;
    if (world_->GetRoot())
        ok = WriteSector(world_->GetRoot()) && ok;
    return EndChunk(start) && ok && Output() && Output()->Good();
}

bool DcWorldSerializer::WriteMaterialSet()
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kMaterialSet, 0);
    if (world_->GetMaterialCount() > 0xFFFF)
        return false;
    const uint16_t count = static_cast<uint16_t>(world_->GetMaterialCount());
    ok = WriteU16Array(&count, 1) && ok;
    // An empty slot (a material that failed to read) is written as a
    // default material so that the slots keep their numbers.
    MeshMaterial plain;
    for (int i = 0; i < count; ++i) {
        const MeshMaterial* m = world_->GetMaterial(i);
        ok = WriteMaterial(m ? m : &plain) && ok;
    }
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteMaterial(const MeshMaterial* m)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kMaterial, 0);
    const MaterialColors& c = m->Colors;
    const float values[14] = {c.diffuse[0],  c.diffuse[1],  c.diffuse[2],  c.diffuse[3], c.specular[0],
                              c.specular[1], c.specular[2], c.power,       c.ambient[0], c.ambient[1],
                              c.ambient[2],  c.emissive[0], c.emissive[1], c.emissive[2]};
    ok = WriteFloatArray(values, 14) && ok;
    if (m->Textures[0])
        ok = WriteDiffuseMap(m, 0) && ok;
    if (m->GetKind() == MeshMaterial::kDualTexture) {
        const auto* dual = static_cast<const DualTextureMaterial*>(m);
        for (int i = 0; i < 3 && dual->Maps[i]; ++i)
            ok = WriteDiffuseMap(m, i + 1) && ok;
    } else if (m->GetKind() == MeshMaterial::kBumpEnv) {
        if (static_cast<const BumpEnvMaterial*>(m)->EnvironmentMap)
            ok = WriteBumpEnvMap(m) && ok;
    }
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteDiffuseMap(const MeshMaterial* m, int index)
{
    const auto* dual = dynamic_cast<const DualTextureMaterial*>(m);
    DcTexture* texture = index == 0 ? m->Textures[0].Get() : (dual ? dual->Maps[index - 1].Get() : nullptr);
    const int start = Tell();
    bool ok = WriteChunkHeader(kDiffuseMap, 0);
    ok = WriteString(texture ? texture->GetName() : std::string()) && ok;
    const uint8_t codes[3] = {texture ? CodeFromAddress(texture->AddressU) : uint8_t(0),
                              texture ? CodeFromAddress(texture->AddressV) : uint8_t(0),
                              index == 0 ? m->TexCoordSet : (dual ? dual->MapTexCoordSets[index - 1] : uint8_t(0))};
    ok = WriteBytes(codes, 3) && ok;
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

bool DcWorldSerializer::WriteBumpEnvMap(const MeshMaterial* m)
{
    const auto* bump = dynamic_cast<const BumpEnvMaterial*>(m);
    const int start = Tell();
    bool ok = WriteChunkHeader(kBumpEnvMap, 0);
    ok = WriteString(bump && bump->EnvironmentMap ? bump->EnvironmentMap->GetName() : std::string()) && ok;
    if (bump && bump->BumpMap) {
        ok = WriteString(bump->BumpMap->GetName()) && ok;
        ok = WriteFloatArray(&bump->Bumpiness, 1) && ok;
    } else {
        ok = WriteString(std::string()) && ok;
    }
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteVertexTankSet()
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kVertexTankSet, 0);
    if (world_->GetVertexTankCount() > 0xFFFF)
        return false;
    const uint16_t head[2] = {static_cast<uint16_t>(world_->GetVertexTankCount()),
                              static_cast<uint16_t>(world_->GetFormatFlags())};
    ok = WriteU16Array(head, 2) && ok;
    for (int i = 0; i < head[0]; ++i)
        ok = WriteVertexTank(world_->GetVertexTank(i)) && ok;
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteVertexTank(DcWorldVertexTank* tank)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kVertexTank, 0);
    // A tank the reader would refuse is not written as if it were sound.
    if (tank->VertexCount == 0 || tank->VertexCount > 0xFFFF || tank->MaterialIndex > 0xFFFF)
        ok = false;
    const int n = static_cast<int>(tank->VertexCount & 0xFFFF);
    const uint16_t head[2] = {static_cast<uint16_t>(n), static_cast<uint16_t>(tank->MaterialIndex)};
    ok = WriteU16Array(head, 2) && ok;
    if (n > 0) {
        ok = WriteVec3Array(tank->GetPositions(), n) && ok;
        if (tank->GetNormals())
            ok = WriteVec3Array(tank->GetNormals(), n) && ok;
        if (tank->GetColors())
            ok = WriteU32Array(tank->GetColors(), n) && ok;
        if (tank->GetTexCoords(0))
            ok = WriteVec2Array(tank->GetTexCoords(0), n) && ok;
        if (tank->GetTexCoords(1))
            ok = WriteVec2Array(tank->GetTexCoords(1), n) && ok;
    }
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteSector(const DcWorldSector* sector)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kSector, 0);
    const uint8_t head[2] = {static_cast<uint8_t>(sector->SplitAxis),
                             static_cast<uint8_t>((sector->Children[0] ? 1 : 0) | (sector->Children[1] ? 2 : 0))};
    ok = WriteBytes(head, 2) && ok;
    ok = WriteBox(sector->Box) && ok;
    ok = WriteFaceTankSet(sector) && ok;
    for (const auto& child : sector->Children)
        if (child)
            ok = WriteSector(child.get()) && ok;
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteBox(const BoundingBox& box)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kBox, 0);
    const Vec3 corners[2] = {box.Min(), box.Max()};
    ok = WriteVec3Array(corners, 2) && ok;
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteFaceTankSet(const DcWorldSector* sector)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kFaceTankSet, 0);
    if (sector->FaceTanks.size() > 0xFFFF)
        return false;
    const uint16_t count = static_cast<uint16_t>(sector->FaceTanks.size());
    ok = WriteU16Array(&count, 1) && ok;
    for (const auto& faces : sector->FaceTanks)
        ok = WriteFaceTank(faces.get()) && ok;
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteFaceTank(const DcWorldFaceTank* faces)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kFaceTank, 0);
    if (faces->FaceCount == 0 || faces->Indices.size() != static_cast<size_t>(faces->FaceCount) * 3)
        ok = false;
    const uint16_t head[2] = {faces->VertexTankIndex, faces->FaceCount};
    ok = WriteU16Array(head, 2) && ok;
    ok = WriteU16Array(faces->Indices.data(), static_cast<int>(faces->Indices.size())) && ok;
    return EndChunk(start) && ok;
}
