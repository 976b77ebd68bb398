/*
 * Turns a chunked model file into a clump and back. Reading runs from ReadClump, which fills the
 * frame tree and then the atomics; an atomic looks its frame up by name or id in that tree, so the
 * frames have to come first. The geometry readers write straight into the buffers that
 * ReadGeometry creates and locks, and check counts from the file against that geometry or the
 * bytes remaining. The write half walks the same objects and emits the same layout, so a change to
 * a field's order or width on one side needs the same change on the other.
 */
#include "engine/scene/dcmeshserializer.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/device/boundingbox.h"
#include "engine/device/boundingsphere.h"
#include "engine/device/dcgeometry.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dcatomic.h"
#include "engine/scene/dcclump.h"
#include "engine/scene/dcframe.h"

namespace {


// A single NaN or infinity refuses the whole array. ReadFrame relies on this to keep such numbers
// out of a local matrix, from where they would spread into world matrices and bounds.
bool Finite(const float* values, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

}  // namespace

// The matrix handed to the target is offset * bone world * inverse(frame world). When the first
// bone is frame itself, the two world matrices cancel and the offset alone remains. The caller
// holds the lock on target, as ReadAtomic does.
bool ComputeSkinnedBounds(DcGeometry* geometry, DcMorphTarget* target, DcFrame* frame)
{
    DcSkin* skin = geometry ? geometry->GetSkin() : nullptr;
    if (!frame || !target || !skin || skin->GetBoneCount() < 1)
        return false;
    const SkinInfo::Bone* first = skin->GetInfo()->GetBone(0);
    // The bone is looked for in three steps: frame itself, then the root of its tree, then a
    // search by name from that root. A bone that is not in this tree leaves the bounds as they
    // were.
    DcFrame* bone = frame;
    if (!FrameNamesEqual(frame->Name, first->name)) {
        DcFrame* root = frame->GetRoot();
        bone = FrameNamesEqual(root->Name, first->name) ? root : root->FindByName(first->name);
        if (!bone)
            return false;
    }
    // Both World matrices are read below, so the whole tree is brought up to date first; after a
    // load only the Local matrices have been filled in.
    frame->GetRoot()->UpdateWorldMatrix();
    Matrix inverse;
    MatrixInverse(frame->World, inverse);
    Matrix m;
    MatrixMultiply(first->offset, m, bone->World);
    MatrixMultiply(m, m, inverse);
    target->ComputeBoundsTransformed(m);
    return true;
}

// ---- Reading ---------------------------------------------------------------------

bool DcMeshSerializer::ReadBody() { return clump_ && ReadClump(); }

bool DcMeshSerializer::ReadClump()
{
    // EnterExpected checks the chunk id and gives the position where the chunk ends. The scope
    // built on that end covers the early returns, which is why none of the readers leaves its
    // chunk by hand.
    int end = 0;
    if (!EnterExpected(kClump, "Read clump failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    if (!clump_->GetFrameHierarchy())
        clump_->SetFrameHierarchy(new DcFrame());
    if (!ReadFrame(clump_->GetFrameHierarchy(), nullptr)) {
        Say("Read clump failed(invalid frame).\n");
        return false;
    }
    // The atomic count follows the frame chunk directly and has no chunk of its own.
    uint16_t count = 0;
    if (!ReadU16Array(&count, 1))
        return false;
    // ReadAtomic fails only when its chunk header, name or id cannot be read; a missing frame or
    // geometry is just reported. The failed atomic is deleted here because the clump does not have
    // it yet, while those added before it stay in the clump.
    for (int i = 0; i < count; ++i) {
        auto* atomic = new DcAtomic();
        if (!ReadAtomic(atomic)) {
            delete atomic;
            Say("Read clump failed(invalid atomic).\n");
            return false;
        }
        clump_->AddAtomic(atomic);
    }
    return true;
}

// Siblings are nested like children: a parent P with children A and B is stored as P holding A,
// and A holding B. A's flags are then 1 and P's are 2. Each step of either kind adds one to depth,
// so a long row of siblings uses up kMaxFrameDepth just as a deep tree does.
bool DcMeshSerializer::ReadFrame(DcFrame* frame, DcFrame* parent, int depth)
{
    int end = 0;
    if (!EnterExpected(kFrame, "Read frame failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    if (depth >= kMaxFrameDepth) {
        Say("Read frame failed(frames nested too deep).\n");
        return false;
    }
    uint16_t id = 0;
    std::string name;
    if (!ReadU16Array(&id, 1) || !ReadString(name))
        return false;
    frame->Id = id;
    frame->Name = name;
    // The matrix goes through a temporary so that Local changes only once all 16 values have been
    // read and found finite.
    float tm[16];
    if (!ReadFloatArray(tm, 16) || !Finite(tm, 16)) {
        Say("Read frame failed(invalid TM).\n");
        return false;
    }
    std::memcpy(frame->Local.Data(), tm, sizeof(tm));
    uint8_t flags = 0;
    if (!ReadBytes(&flags, 1))
        return false;
    // Bit 1 announces a sibling, bit 2 a child, and the sibling's chunk comes first. A sibling is
    // attached to the parent of this frame, so the bit cannot be honoured on the top frame, which
    // ReadClump reads with a null parent.
    if (flags & 1) {
        if (!parent) {
            Say("Sibling frame ignored (no parent frame).\n");
            return false;
        }
        auto* sibling = new DcFrame();
        parent->AddChild(sibling);
        if (!ReadFrame(sibling, parent, depth + 1)) {
            delete sibling;  // leaves the parent's children as it goes
            return false;
        }
    }
    if (flags & 2) {
        // The child is attached before it is read, so that its own siblings find this frame as
        // their parent. After a failure it is deleted here and the error travels up to ReadClump.
        auto* child = new DcFrame();
        frame->AddChild(child);
        if (!ReadFrame(child, frame, depth + 1)) {
            delete child;
            return false;
        }
    }
    return true;
}

bool DcMeshSerializer::ReadAtomic(DcAtomic* atomic)
{
    int end = 0;
    if (!EnterExpected(kAtomic, "Read atomic failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    std::string name;
    uint16_t id = 0;
    if (!ReadString(name) || !ReadU16Array(&id, 1))
        return false;
    // The name decides first; the id is tried only when the name is empty or matches no frame. In
    // both lookups the root is compared separately before the search.
    DcFrame* root = clump_->GetFrameHierarchy();
    DcFrame* frame = nullptr;
    if (!name.empty() && root)
        frame = FrameNamesEqual(root->Name, name) ? root : root->FindByName(name);
    if (!frame && root)
        frame = root->Id == id ? root : root->FindById(id);
    if (frame)
        atomic->SetFrame(frame);
    else
        Say("Atomic has no frame.\n");

    // The frame is already set at this point, since the skinned bounds are measured relative to
    // it. A geometry chunk that is absent or fails to read leaves the atomic without geometry but
    // does not fail the clump.
    auto* geometry = new DcGeometry();
    if (Tell() < end && ReadGeometry(geometry)) {
        atomic->SetGeometry(geometry);
        // For a skinned geometry these bounds replace the ones ReadMorphTarget set from the file
        // or the raw positions. Without a skin or a frame ComputeSkinnedBounds returns false and
        // the earlier bounds stay.
        DcMorphTarget* first = geometry->GetMorphTarget(0);
        if (first && first->Lock(true)) {
            ComputeSkinnedBounds(geometry, first, atomic->GetFrame());
            first->Unlock();
        }
    } else {
        Say("Atomic has no geometry.\n");
    }
    // Gives up the reference from creation on both paths; after a success the atomic's hold is
    // what keeps the geometry.
    geometry->Release();
    return true;
}

// The sub-chunks may come in any order, and each of them may be absent. An unknown one is stepped
// over but still fails the geometry, unlike in ReadMorphTarget, where unknown chunks are passed
// by.
bool DcMeshSerializer::ReadGeometry(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kGeometry, "Read geometry failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint32_t counts[2] = {0, 0};
    uint16_t flags = 0;
    if (!ReadU32Array(counts, 2) || !ReadU16Array(&flags, 1))
        return false;
    // A vertex takes at least 12 bytes (three floats) and a face 10 (a 4-byte material and three
    // 2-byte corners), so 100 vertices and 50 faces need 1200 + 500 = 1700 bytes. The 64-bit type
    // keeps these products from wrapping for any pair of 32-bit counts.
    const uint64_t vertices = counts[0], faces = counts[1];
    // Every vertex needs a position and every face its corners in this
    // chunk, so counts the chunk cannot hold are refused before anything
    // is allocated for them.
    if (vertices == 0 || faces == 0 || vertices * 12 + faces * 10 > Remaining()) {
        Say("Read geometry failed(invalid vertex/face count).\n");
        return false;
    }
    if (!geometry->Create(static_cast<int>(vertices), static_cast<int>(faces), flags)) {
        Say("create geometry failed.\n");
        return false;
    }
    if (!geometry->Lock(DcGeometry::kLockAll))
        return false;
    // Failures inside the loop are collected in ok instead of returned, so that Unlock below runs
    // on every path that got the lock.
    bool ok = true;
    while (ok && Tell() >= 0 && Tell() < end) {
        switch (PeekChunkId()) {
        case kMaterialSet: ok = ReadMaterialSet(geometry); break;
        case kFaces: ok = ReadFaces(geometry); break;
        case kVertexColors: ok = geometry->GetVertexColors() != nullptr && ReadVertexColors(geometry); break;
        case kTexCoords: ok = ReadTexCoords(geometry); break;
        case kMorphTargetSet: ok = ReadMorphTargetSet(geometry); break;
        case kSkin: ok = ReadSkin(geometry); break;
        default: {
            uint16_t id = 0;
            uint32_t size = 0;
            if (ReadChunkHeader(id, size))
                LeaveChunk(EnterChunk(size));
            ok = false;
            break;
        }
        }
    }
    geometry->Unlock();
    return ok;
}

// The smallest material is 6 bytes of header plus 14 * 4 bytes of colour, 62 in all, so a count of
// 3 needs at least 186 bytes. Materials are added only up to the count; a geometry that already
// has more keeps the rest.
bool DcMeshSerializer::ReadMaterialSet(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kMaterialSet, "Read material set failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t count = 0;
    if (!ReadU16Array(&count, 1))
        return false;
    // A material chunk holds at least its header and 14 colour floats.
    if (static_cast<size_t>(count) * 62 > Remaining())
        return false;
    if (geometry->GetMaterialCount() < count)
        geometry->AddMaterials(count - geometry->GetMaterialCount());
    for (int i = 0; i < count; ++i) {
        // Detaching hands the material over to ReadMaterial, which may answer a different object
        // or null, so the slot is always filled from the answer and never from the old pointer.
        MeshMaterial* read = ReadMaterial(geometry->DetachMaterial(i));
        geometry->SetMaterial(i, read);
    }
    return true;
}

MeshMaterial* DcMeshSerializer::ReadMaterial(MeshMaterial* material)
{
    // The old material is owned here during the read. If the answer is the same object, ownership
    // passes back to the caller; if it is an upgraded kind or null, the old one is destroyed on
    // return.
    std::unique_ptr<MeshMaterial> taken(material);
    MeshMaterial* read = ReadMaterialChunk(kMaterialChunks, material);
    if (read == material)
        taken.release();
    return read;
}

// Index counts from 1, so layer 1 uses Masks[0]. A mask that cannot be found or converted is
// reported and the layer keeps the mask it had; a mask that is the texture itself is not set at
// all.
void DcMeshSerializer::UseAlphaMask(DualTextureMaterial* dual, int index, DcTexture* texture,
                                    const std::string& maskName)
{
    if (maskName.empty())
        return;
    DcTexture* mask = FindTexture(maskName);
    if (!mask) {
        Say("Read alpha map " + maskName + " failed.\n");
    } else if (mask != texture) {
        bool usable = true;
        if (!TextureFormatHasAlpha(mask->GetFormat()) && !mask->ConvertToAlphaMap()) {
            Say("convert alpha map " + maskName + " failed.\n");
            usable = false;
        }
        if (usable) {
            // The mask takes over the texture's addressing so that both wrap or clamp alike at the
            // edges and stay aligned.
            mask->AddressU = texture->AddressU;
            mask->AddressV = texture->AddressV;
            dual->Masks[index - 1] = mask;
        }
    }
}

// Layout: face count, width switch, one 32-bit material per face, then three corners per face. The
// count must equal the one the geometry was created with, because the buffers written below have
// exactly that size.
bool DcMeshSerializer::ReadFaces(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kFaces, "Read faces failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint32_t count = 0;
    uint8_t wide = 0;
    if (!ReadU32Array(&count, 1) || count != static_cast<uint32_t>(geometry->GetFaceCount())) {
        Say("Read faces failed(invalid face count).\n");
        return false;
    }
    if (!ReadBytes(&wide, 1))
        return false;
    uint32_t* materials = geometry->GetFaceMaterials();
    if (!materials) {
        Say("Read faces failed(invalid attribute buffer).\n");
        return false;
    }
    if (!ReadU32Array(materials, static_cast<int>(count)))
        return false;
    uint32_t* corners = geometry->GetFaces();
    if (!corners) {
        Say("Read faces failed(invalid index buffer).\n");
        return false;
    }
    const int n = static_cast<int>(count) * 3;
    // The width is the file's own: a writer sets the switch exactly when it
    // wrote 32-bit corners.
    if (wide) {
        if (!ReadU32Array(corners, n))
            return false;
    } else {
        // The geometry keeps its corners as 32-bit values, so 16-bit ones are read into a
        // temporary and widened one by one.
        std::vector<uint16_t> narrow(static_cast<size_t>(n));
        if (!ReadU16Array(narrow.data(), n))
            return false;
        for (int i = 0; i < n; ++i)
            corners[i] = narrow[i];
    }
    // Checked after either width: with 100 vertices a corner of 99 passes and 100 is refused.
    // Later code can then index the vertex buffers with any corner of a geometry that loaded.
    const uint32_t vertices = static_cast<uint32_t>(geometry->GetVertexCount());
    for (int i = 0; i < n; ++i) {
        if (corners[i] >= vertices) {
            Say("Read faces failed(vertex index out of range).\n");
            return false;
        }
    }
    return true;
}

bool DcMeshSerializer::ReadVertexColors(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kVertexColors, "Read vertex color failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint32_t* colors = geometry->GetVertexColors();
    return colors && ReadU32Array(colors, geometry->GetVertexCount());
}

// The set count has to match the geometry exactly, since the format flags given to Create have
// already fixed the buffers. Each set is two floats per vertex.
bool DcMeshSerializer::ReadTexCoords(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kTexCoords, "Read texture coordinates failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint8_t sets = 0;
    if (!ReadBytes(&sets, 1) || sets != geometry->GetTexCoordSetCount()) {
        Say("Read texture coordinates failed(invalid set count).\n");
        return false;
    }
    for (int s = 0; s < sets; ++s) {
        float* coords = geometry->GetTexCoords(s);
        // When set 0 has no buffer, the one of set 1 is used. WriteTexCoords makes the same
        // choice, so the two must change together.
        if (!coords && s == 0)
            coords = geometry->GetTexCoords(1);
        if (!coords || !ReadFloatArray(coords, geometry->GetVertexCount() * 2))
            return false;
    }
    return true;
}

// Two targets of 100 vertices need at least 2 * 100 * 12 = 2400 bytes, which is checked before
// targets are added. A chunk that ends early stops the loop without an error, and the result of a
// single target does not change the result of the set.
bool DcMeshSerializer::ReadMorphTargetSet(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kMorphTargetSet, "Read morph-target set failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t count = 0;
    if (!ReadU16Array(&count, 1) || count == 0) {
        Say("Read morph-target set failed(invalid target count).\n");
        return false;
    }
    // Each target carries at least its positions.
    if (static_cast<uint64_t>(count) * 12 * static_cast<uint64_t>(geometry->GetVertexCount()) > Remaining()) {
        Say("Read morph-target set failed(invalid target count).\n");
        return false;
    }
    if (geometry->GetMorphTargetCount() < count)
        geometry->AddMorphTargets(count - geometry->GetMorphTargetCount());
    for (int i = 0; i < count; ++i) {
        if (Tell() < 0 || Tell() >= end)
            break;
        ReadMorphTarget(geometry, geometry->GetMorphTarget(i));
    }
    return true;
}

// Positions come first, then normals if the switch is set, then optional bounds chunks in any
// order.
bool DcMeshSerializer::ReadMorphTarget(DcGeometry* geometry, DcMorphTarget* target)
{
    int end = 0;
    if (!EnterExpected(kMorphTarget, "Read morph target failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint8_t normals = 0;
    if (!target || !ReadBytes(&normals, 1) || !target->Lock(false))
        return false;
    const int n = geometry->GetVertexCount();
    bool ok = ReadFloatArray(target->GetPositions(), n * 3);
    if (ok && normals) {
        float* dest = target->GetNormals();
        if (dest) {
            ok = ReadFloatArray(dest, n * 3);
        } else {
            // The file has normals but the target has no place for them. They are still read, into
            // a throwaway buffer, because the chunks after them could not be found otherwise.
            std::vector<float> unused(static_cast<size_t>(n) * 3);
            ok = ReadFloatArray(unused.data(), n * 3);
        }
    }
    BoundingBox box;
    BoundingSphere sphere;
    while (ok && Tell() >= 0 && Tell() < end) {
        const uint16_t id = PeekChunkId();
        if (id == kBoundingBox) {
            ok = ReadBoundingBox(box);
        } else if (id == kBoundingSphere) {
            ok = ReadBoundingSphere(sphere);
        } else {
            // Anything else is skipped, so the reader always moves on.
            uint16_t skipped = 0;
            uint32_t size = 0;
            if (!ReadChunkHeader(skipped, size))
                break;
            LeaveChunk(EnterChunk(size));
        }
    }
    // Bounds that were absent from the file are still empty here and are computed from the
    // positions instead. This and the Unlock also run after a failed read, so the lock is always
    // given back.
    if (sphere.IsEmpty())
        target->ComputeBoundingSphere();
    else
        target->SetBoundingSphere(sphere);
    if (box.IsEmpty())
        target->ComputeBoundingBox();
    else
        target->SetBoundingBox(box);
    target->Unlock();
    return ok;
}

// The skin is built apart from the geometry and handed over only when every bone has been read; on
// an early return the unique_ptr frees it. Bone order matters, as ComputeSkinnedBounds uses bone
// 0.
bool DcMeshSerializer::ReadSkin(DcGeometry* geometry)
{
    int end = 0;
    if (!EnterExpected(kSkin, "Read SkinInfo failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    uint16_t bones = 0;
    if (!ReadU16Array(&bones, 1))
        return false;
    if (bones == 0) {
        Say("Zero bones of SkinInfo.\n");
        return false;
    }
    // A bone chunk holds at least its header, a name length, a count and its matrix.
    if (static_cast<size_t>(bones) * 76 > Remaining())
        return false;
    std::unique_ptr<DcSkin> skin(new DcSkin());
    skin->Create(geometry->GetVertexCount(), bones);
    for (int b = 0; b < bones; ++b) {
        uint16_t id = 0;
        uint32_t size = 0;
        if (!ReadChunkHeader(id, size))
            return false;
        if (id != kBoneWeights) {
            Say("Read vertex-weight failed(invalid chunk id).\n");
            return false;
        }
        ChunkScope bone(this, EnterChunk(size));
        std::string name;
        uint32_t n = 0;
        if (!ReadString(name) || !ReadU32Array(&n, 1))
            return false;
        std::vector<uint32_t> vertices;
        std::vector<float> weights;
        if (n == 0) {
            Say("Zero influence of skin bone.\n");
        } else {
            // Each influence is a 4-byte vertex index and a 4-byte weight, stored as two separate
            // arrays. The check comes before the vectors grow to a size taken from the file.
            if (static_cast<uint64_t>(n) * 8 > Remaining())
                return false;
            vertices.resize(n);
            weights.resize(n);
            if (!ReadU32Array(vertices.data(), static_cast<int>(n)) || !ReadFloatArray(weights.data(), static_cast<int>(n)))
                return false;
        }
        Matrix offset;
        if (!ReadFloatArray(offset.Data(), 16))
            return false;
        skin->SetBone(b, name, static_cast<int>(n), vertices.data(), weights.data(), offset);
    }
    geometry->SetSkin(skin.release());
    return true;
}

bool DcMeshSerializer::ReadBoundingBox(BoundingBox& box) { return ReadBoxChunk(kBoundingBox, box); }

// Centre x, y, z, then the radius. After a short read the sphere is left alone, so it stays empty
// and ReadMorphTarget computes one.
bool DcMeshSerializer::ReadBoundingSphere(BoundingSphere& sphere)
{
    int end = 0;
    if (!EnterExpected(kBoundingSphere, "Read bsphere failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    float v[4];
    if (!ReadFloatArray(v, 4))
        return false;
    sphere.Set(Vec3(v[0], v[1], v[2]), v[3]);
    return true;
}

// ---- Writing ---------------------------------------------------------------------

bool DcMeshSerializer::WriteBody()
{
    WriteClump();
    return true;
}

// Like the other writers, this notes the start, emits a header with size 0 and lets
// EndChunk(start) close the chunk once its length is known.
bool DcMeshSerializer::WriteClump()
{
    const int start = Tell();
    WriteChunkHeader(kClump, 0);
    DcFrame* root = clump_ ? clump_->GetFrameHierarchy() : nullptr;
    // ReadClump insists on a frame chunk, so a default frame stands in when there is no clump or
    // no tree.
    DcFrame empty;
    WriteFrame(root ? root : &empty);
    const uint16_t count = static_cast<uint16_t>(clump_ ? clump_->GetAtomicCount() : 0);
    WriteU16Array(&count, 1);
    // Runs over the narrowed 16-bit count, so the number in the file agrees with the atomics that
    // follow it.
    for (int i = 0; i < count; ++i)
        WriteAtomic(clump_->GetAtomic(static_cast<uint32_t>(i)));
    return EndChunk(start);
}

bool DcMeshSerializer::WriteFrame(const DcFrame* frame)
{
    const int start = Tell();
    WriteChunkHeader(kFrame, 0);
    const uint16_t id = static_cast<uint16_t>(frame->Id);
    WriteU16Array(&id, 1);
    WriteString(frame->Name);
    WriteFloatArray(frame->Local.Data(), 16);
    // The top frame of the written tree never carries its siblings.
    const DcFrame* sibling = frame->GetParent() ? frame->GetNextSibling() : nullptr;
    const uint8_t flags = static_cast<uint8_t>((sibling ? 1 : 0) | (frame->GetFirstChild() ? 2 : 0));
    WriteBytes(&flags, 1);
    // The sibling goes before the child because ReadFrame takes them in that order. Both are
    // written inside this frame's chunk, before EndChunk.
    if (sibling)
        WriteFrame(sibling);
    if (frame->GetFirstChild())
        WriteFrame(frame->GetFirstChild());
    return EndChunk(start);
}

// The link to the frame is kept by name; the id is written as 0, and ReadAtomic turns to it only
// if the name finds nothing.
bool DcMeshSerializer::WriteAtomic(const DcAtomic* atomic)
{
    const int start = Tell();
    WriteChunkHeader(kAtomic, 0);
    WriteString(atomic->GetFrame() ? atomic->GetFrame()->Name : std::string());
    const uint16_t id = 0;
    WriteU16Array(&id, 1);
    if (atomic->GetGeometry())
        WriteGeometry(atomic->GetGeometry());
    return EndChunk(start);
}

// The format flags go into the file so that Create allocates matching buffers on loading; the
// colour and texture coordinate chunks are accepted only by a geometry that has them.
bool DcMeshSerializer::WriteGeometry(DcGeometry* geometry)
{
    const int start = Tell();
    WriteChunkHeader(kGeometry, 0);
    const uint32_t counts[2] = {static_cast<uint32_t>(geometry->GetVertexCount()),
                                static_cast<uint32_t>(geometry->GetFaceCount())};
    const uint16_t flags = static_cast<uint16_t>(geometry->GetFormatFlags());
    WriteU32Array(counts, 2);
    WriteU16Array(&flags, 1);
    // The copies may have been released after loading: read them back from
    // the device data before the lock, which would leave new ones unfilled.
    geometry->ReadBackCopies();
    geometry->Lock(DcGeometry::kLockAll);
    if (geometry->GetMaterialCount() > 0)
        WriteMaterialSet(geometry);
    if (geometry->GetFaceCount() > 0)
        WriteFaces(geometry);
    if (geometry->GetFormatFlags() & DcGeometry::kColors)
        WriteVertexColors(geometry);
    if (geometry->GetTexCoordSetCount() > 0)
        WriteTexCoords(geometry);
    if (geometry->GetMorphTargetCount() > 0)
        WriteMorphTargetSet(geometry);
    geometry->Unlock();
    // The skin comes from its SkinInfo and not from the locked buffers, so it can follow the
    // Unlock.
    if (geometry->GetSkin())
        WriteSkin(geometry);
    return EndChunk(start);
}

bool DcMeshSerializer::WriteMaterialSet(const DcGeometry* geometry)
{
    const int start = Tell();
    WriteChunkHeader(kMaterialSet, 0);
    const uint16_t count = static_cast<uint16_t>(geometry->GetMaterialCount());
    WriteU16Array(&count, 1);
    // Empty slots are written as a default material, which keeps every later material at its own
    // index.
    MeshMaterial plain;
    for (int i = 0; i < count; ++i)
        WriteMaterialChunk(kMaterialChunks, geometry->GetMaterial(i) ? geometry->GetMaterial(i) : &plain);
    return EndChunk(start);
}

bool DcMeshSerializer::WriteFaces(DcGeometry* geometry)
{
    const int start = Tell();
    WriteChunkHeader(kFaces, 0);
    const uint32_t count = static_cast<uint32_t>(geometry->GetFaceCount());
    const uint8_t wide = geometry->Is32Bit() ? 1 : 0;
    WriteU32Array(&count, 1);
    WriteBytes(&wide, 1);
    const uint32_t* materials = geometry->GetFaceMaterials();
    const uint32_t* corners = geometry->GetFaces();
    if (materials && corners) {
        WriteU32Array(materials, static_cast<int>(count));
        if (wide) {
            WriteU32Array(corners, static_cast<int>(count) * 3);
        } else {
            // Building the vector from the 32-bit corners narrows each to 16 bits, the form
            // ReadFaces expects when the switch is 0.
            std::vector<uint16_t> narrow(corners, corners + static_cast<size_t>(count) * 3);
            WriteU16Array(narrow.data(), static_cast<int>(narrow.size()));
        }
    }
    return EndChunk(start);
}

bool DcMeshSerializer::WriteVertexColors(DcGeometry* geometry)
{
    const int start = Tell();
    WriteChunkHeader(kVertexColors, 0);
    if (const uint32_t* colors = geometry->GetVertexColors())
        WriteU32Array(colors, geometry->GetVertexCount());
    return EndChunk(start);
}

bool DcMeshSerializer::WriteTexCoords(DcGeometry* geometry)
{
    const int start = Tell();
    WriteChunkHeader(kTexCoords, 0);
    const uint8_t sets = static_cast<uint8_t>(geometry->GetTexCoordSetCount());
    WriteBytes(&sets, 1);
    for (int s = 0; s < sets; ++s) {
        float* coords = geometry->GetTexCoords(s);
        if (!coords && s == 0)
            coords = geometry->GetTexCoords(1);
        // Declared outside the branch because coords may point into it until the write below. A
        // set without a buffer becomes zeros, since the reader expects data for as many sets as
        // were announced.
        std::vector<float> zeros;
        if (!coords) {
            zeros.assign(static_cast<size_t>(geometry->GetVertexCount()) * 2, 0.0f);
            coords = zeros.data();
        }
        WriteFloatArray(coords, geometry->GetVertexCount() * 2);
    }
    return EndChunk(start);
}

bool DcMeshSerializer::WriteMorphTargetSet(DcGeometry* geometry)
{
    const int start = Tell();
    WriteChunkHeader(kMorphTargetSet, 0);
    const uint16_t count = static_cast<uint16_t>(geometry->GetMorphTargetCount());
    WriteU16Array(&count, 1);
    for (int i = 0; i < count; ++i)
        WriteMorphTarget(geometry, geometry->GetMorphTarget(i));
    return EndChunk(start);
}

// Missing positions or normals are written as zeros so that the sizes still agree with the vertex
// count and the normals switch. Empty bounds are computed and stored in the target, so writing can
// change it.
bool DcMeshSerializer::WriteMorphTarget(DcGeometry* geometry, DcMorphTarget* target)
{
    const int start = Tell();
    WriteChunkHeader(kMorphTarget, 0);
    const bool hasNormals = (geometry->GetFormatFlags() & DcGeometry::kNormals) != 0;
    const uint8_t normals = hasNormals ? 1 : 0;
    WriteBytes(&normals, 1);
    // Remembered because Unlock may only answer a Lock that succeeded.
    const bool locked = target->Lock(true);
    const int n = geometry->GetVertexCount();
    std::vector<float> zeros(static_cast<size_t>(n) * 3, 0.0f);
    const float* positions = target->GetPositions();
    WriteFloatArray(positions ? positions : zeros.data(), n * 3);
    if (hasNormals) {
        const float* nv = target->GetNormals();
        WriteFloatArray(nv ? nv : zeros.data(), n * 3);
    }
    if (target->GetBoundingSphere().IsEmpty())
        target->ComputeBoundingSphere();
    WriteBoundingSphere(target->GetBoundingSphere());
    if (target->GetBoundingBox().IsEmpty())
        target->ComputeBoundingBox();
    WriteBoundingBox(target->GetBoundingBox());
    if (locked)
        target->Unlock();
    return EndChunk(start);
}

// The geometry must have a skin; WriteGeometry checks that before the call. Each bone is a chunk
// nested in the skin chunk and closed with its own start position.
bool DcMeshSerializer::WriteSkin(const DcGeometry* geometry)
{
    const SkinInfo* info = geometry->GetSkin()->GetInfo();
    const int start = Tell();
    WriteChunkHeader(kSkin, 0);
    const uint16_t count = static_cast<uint16_t>(info->GetBoneCount());
    WriteU16Array(&count, 1);
    for (int b = 0; b < count; ++b) {
        const SkinInfo::Bone* bone = info->GetBone(b);
        const int boneStart = Tell();
        WriteChunkHeader(kBoneWeights, 0);
        WriteString(bone->name);
        const uint32_t n = static_cast<uint32_t>(bone->vertices.size());
        WriteU32Array(&n, 1);
        if (n > 0) {
            WriteU32Array(bone->vertices.data(), static_cast<int>(n));
            WriteFloatArray(bone->weights.data(), static_cast<int>(n));
        }
        WriteFloatArray(bone->offset.Data(), 16);
        EndChunk(boneStart);
    }
    return EndChunk(start);
}

bool DcMeshSerializer::WriteBoundingBox(const BoundingBox& box)
{
    const int start = Tell();
    WriteChunkHeader(kBoundingBox, 0);
    // Minimum corner first, then maximum: six floats.
    const Vec3 v[2] = {box.Min(), box.Max()};
    WriteVec3Array(v, 2);
    return EndChunk(start);
}

bool DcMeshSerializer::WriteBoundingSphere(const BoundingSphere& sphere)
{
    const int start = Tell();
    WriteChunkHeader(kBoundingSphere, 0);
    const float v[4] = {sphere.Centre().x, sphere.Centre().y, sphere.Centre().z, sphere.Radius()};
    WriteFloatArray(v, 4);
    return EndChunk(start);
}
