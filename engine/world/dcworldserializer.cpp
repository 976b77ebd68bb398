/*
 * Moves a DcWorld between memory and nested chunks: a world chunk holds the materials, the vertex
 * tanks and one sector tree, and each sector's chunk holds its box, its face tanks and its
 * children. The readers enter the chunk they expect, open a ChunkScope on its end, and compare
 * each set's count with the bytes left before making room for it. The writers mirror that order: a
 * header with length 0, the body, then EndChunk with the chunk's start position. Neither side tags
 * the arrays inside a tank, so reader and writer must change together.
 */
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
// A chunk header plus the two 16-bit values, vertex count and material index, that come before the
// arrays.
constexpr size_t kMinVertexTankChunk = 6 + 4;
// Likewise a header plus the vertex tank index and the face count.
constexpr size_t kMinFaceTankChunk = 6 + 4;

}  // namespace

// ---------------------------------------------------------------- reading

bool DcWorldSerializer::ReadWorld()
{
    if (!world_)
        return false;
    int end = 0;
    if (!EnterExpected(kWorld, "Read world failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    // A negative position also ends the loop. The id is only peeked at, because each reader below
    // enters its own chunk header.
    while (Tell() >= 0 && Tell() < end) {
        const uint16_t id = PeekChunkId();
        bool ok = true;
        if (id == kMaterialSet) {
            ok = ReadMaterialSet();
        } else if (id == kSector) {
            // A root the caller has made is filled in place; without one, a root is made here, so
            // ReadSector has a sector to fill.
            DcWorldSector* root = world_->GetRoot() ? world_->GetRoot() : world_->MakeRoot();
            ok = ReadSector(root);
        } else if (id == kVertexTankSet) {
            ok = ReadVertexTankSet();
        } else {
            // Unknown chunks are passed over rather than refused.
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

// An index must be below the vertex count: a tank of 4 vertices takes 0 to 3. One bad index
// anywhere in the tree fails the whole check. The depth starts at 0 for the root and bounds the
// recursion.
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
    // A count of 1000 needs at least 6000 bytes here; otherwise it is refused before any slot is
    // added.
    if (static_cast<size_t>(count) * kMinMaterialChunk > Remaining())
        return false;
    // The list only grows, so slots beyond the count in the file stay as they were.
    if (world_->GetMaterialCount() < count)
        world_->AddMaterials(count - world_->GetMaterialCount());
    for (int i = 0; i < count; ++i) {
        MeshMaterial* old = world_->GetMaterial(i);
        // The slot's present material goes in and the one to keep comes back; the slot is set only
        // when the two pointers differ.
        MeshMaterial* read = ReadMaterialChunk(kMaterialChunks, old);
        if (read != old)
            world_->SetMaterial(i, read);
    }
    return true;
}

// The index counts from 1, hence index - 1 for the mask slot. An empty name clears the slot, while
// a name that is not found is reported and leaves the slot as it was.
void DcWorldSerializer::UseAlphaMask(DualTextureMaterial* dual, int index, DcTexture* texture,
                                     const std::string& maskName)
{
    if (maskName.empty()) {
        dual->Masks[index - 1] = nullptr;
    } else if (DcTexture* mask = FindTexture(maskName)) {
        // Only a format without alpha is converted. A failed conversion is reported, but the mask
        // is still put to use.
        if (!TextureFormatHasAlpha(mask->GetFormat()) && !mask->ConvertToAlphaMap())
            DebugOutput::Write("DcMeshSerializer: convert alpha map " + maskName + " failed.\n");
        // The mask takes over the texture's address modes so that both wrap or clamp alike; when
        // they are the same object there is nothing to copy.
        if (mask != texture) {
            mask->AddressU = texture->AddressU;
            mask->AddressV = texture->AddressV;
        }
        dual->Masks[index - 1] = mask;
    } else {
        Say("Read alpha map " + maskName + " failed.\n");
    }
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
    // head[0] is the tank count and head[1] the format flags. This comes before any tank is read,
    // because the tanks must exist and their chunks do not say which arrays they hold.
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
    // An empty tank would have no position array to read into, since GetPositions gives null for
    // it.
    if (n == 0) {
        Say("No vertices in vertex tank.\n");
        return false;
    }
    tank->Create(n, head[1]);
    // The lock comes before the arrays are read because Unlock interleaves them into the locked
    // buffer.
    if (!tank->Lock()) {
        Say("Lock vertex tank failed.\n");
        return false;
    }
    // The arrays follow each other untagged: positions, normals, colors, uv#0, uv#1. A null getter
    // means the tank has no such array and nothing is read for it, so the order and the conditions
    // must match WriteVertexTank. The chain stops at the first failed read.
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

// Reads one sector and, by recursion, the children nested in its chunk. The order is fixed: two
// head bytes, the box, the face tanks, then the children.
bool DcWorldSerializer::ReadSector(DcWorldSector* sector, int depth)
{
    int end = 0;
    if (!EnterExpected(kSector, "Read world sector failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    // The root is depth 0, so the deepest sector accepted is at depth kMaxSectorDepth - 1.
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
    // Bit 0 of head[1] announces a child for slot 0 and bit 1 one for slot 1. The chunks carry no
    // slot number: with a value of 2 the single child that follows goes to slot 1, with 3 the
    // first goes to slot 0.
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
    // The face tanks must exist before the loop, which fills them in place.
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
    // Each face takes three 16-bit indices, 6 bytes: 100 faces need 600 bytes. Checking first
    // keeps a false count from sizing the index array.
    if (static_cast<size_t>(head[1]) * 6 > Remaining()) {
        Say("Read face tank's indices failed.\n");
        return false;
    }
    // The file holds the tank index first and the face count second, the reverse of Create's
    // parameters.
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
    // Here and in the other writers the call stands left of "&& ok", so it still runs after an
    // earlier failure and the failure is kept to the end.
    bool ok = WriteChunkHeader(kWorld, 0);
    ok = WriteMaterialSet() && ok;
    ok = WriteVertexTankSet() && ok;
    if (world_->GetRoot())
        ok = WriteSector(world_->GetRoot()) && ok;
    // EndChunk comes first so that the chunk is ended even when a part of it failed. The output's
    // own state is asked last.
    return EndChunk(start) && ok && Output() && Output()->Good();
}

bool DcWorldSerializer::WriteMaterialSet()
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kMaterialSet, 0);
    // The count is stored in 16 bits; a larger one would be cut and no longer match the chunks
    // after it.
    if (world_->GetMaterialCount() > 0xFFFF)
        return false;
    const uint16_t count = static_cast<uint16_t>(world_->GetMaterialCount());
    ok = WriteU16Array(&count, 1) && ok;
    // An empty slot (a material that failed to read) is written as a
    // default material so that the slots keep their numbers.
    MeshMaterial plain;
    for (int i = 0; i < count; ++i) {
        const MeshMaterial* m = world_->GetMaterial(i);
        ok = WriteMaterialChunk(kMaterialChunks, m ? m : &plain) && ok;
    }
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteVertexTankSet()
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kVertexTankSet, 0);
    if (world_->GetVertexTankCount() > 0xFFFF)
        return false;
    // The flags are stored in 16 bits; the WorldFormat values all lie in the low byte.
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
    // The masked count sizes both the head and the arrays, so the two agree even for a tank
    // already marked as failed: 65537 vertices would give a count of 1 and one element per array.
    const int n = static_cast<int>(tank->VertexCount & 0xFFFF);
    const uint16_t head[2] = {static_cast<uint16_t>(n), static_cast<uint16_t>(tank->MaterialIndex)};
    ok = WriteU16Array(head, 2) && ok;
    if (n > 0) {
        ok = WriteVec3Array(tank->GetPositions(), n) && ok;
        // A missing array is left out without a mark. The reader finds out from the format flags
        // of the set, not from this chunk.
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
    // The second byte tells the reader which slots are filled: 1 for slot 0, 2 for slot 1, 3 for
    // both.
    const uint8_t head[2] = {static_cast<uint8_t>(sector->SplitAxis),
                             static_cast<uint8_t>((sector->Children[0] ? 1 : 0) | (sector->Children[1] ? 2 : 0))};
    ok = WriteBytes(head, 2) && ok;
    ok = WriteBox(sector->Box) && ok;
    ok = WriteFaceTankSet(sector) && ok;
    // Children go inside this sector's chunk, before EndChunk, and in slot order, as ReadSector
    // expects them.
    for (const auto& child : sector->Children)
        if (child)
            ok = WriteSector(child.get()) && ok;
    return EndChunk(start) && ok;
}

bool DcWorldSerializer::WriteBox(const BoundingBox& box)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(kBox, 0);
    // The least corner first, then the greatest.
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
    // The reader refuses a tank without faces and takes exactly three indices per face, so
    // anything else counts as a failure here.
    if (faces->FaceCount == 0 || faces->Indices.size() != static_cast<size_t>(faces->FaceCount) * 3)
        ok = false;
    const uint16_t head[2] = {faces->VertexTankIndex, faces->FaceCount};
    ok = WriteU16Array(head, 2) && ok;
    ok = WriteU16Array(faces->Indices.data(), static_cast<int>(faces->Indices.size())) && ok;
    return EndChunk(start) && ok;
}
