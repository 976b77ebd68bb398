/*
 * Turns the added meshes into vertex tanks, a shared material list and a sector tree, then writes
 * these as nested chunks. Build has to run after the meshes are added and before writing, since
 * the writers only read what it left in materials_, tanks_ and root_. Numbers tie the parts
 * together: a face names its tank by position in tanks_, and a tank names its material by position
 * in materials_, so neither list may be reordered after Build. Lists too long for a 16-bit count
 * are refused, and that failure travels up to WriteWorld.
 */
#include "engine/world/bspbuilder.h"

#include "engine/world/dcworldserializer.h"

void BspBuilder::AddMesh(std::unique_ptr<BspBuildMesh> mesh)
{
    if (!mesh)
        return;
    // The box is taken once, here, and Build relies on it, so the positions must be filled in
    // before the mesh is added.
    mesh->ComputeBounds();
    meshes_.push_back(std::move(mesh));
}

void BspBuilder::Clear(bool withMeshes)
{
    materials_.clear();
    tanks_.clear();
    root_.reset();
    if (withMeshes)
        meshes_.clear();
}

int BspBuilder::Build(int limit)
{
    // The meshes stay, so Build can run again with another limit.
    Clear(false);
    std::vector<BspBuildFace> faces;
    BoundingBox overall;
    for (const auto& mesh : meshes_) {
        for (size_t b = 0; b < mesh->Materials.size(); ++b) {
            // EmitMaterial appends to tanks_ and numbers its tanks from first, which makes each
            // face's Tank its index in tanks_. A material that yields no tank is not added to
            // materials_.
            const size_t first = tanks_.size();
            if (!mesh->EmitMaterial(static_cast<uint32_t>(b), first, formatFlags_, tanks_, faces))
                continue;
            // h ends at the slot of an equal material, or at the size when there is none. If one
            // mesh uses A and B and the next B and C, the slots are A 0, B 1, C 2, and the B tanks
            // of both meshes get 1.
            size_t h = 0;
            while (h < materials_.size() && !materials_[h].SameAs(mesh->Materials[b]))
                ++h;
            if (h == materials_.size())
                materials_.push_back(mesh->Materials[b]);
            // This replaces the mesh's own material number that EmitMaterial stored. The clamp
            // only matters when the list is already too long for WriteMaterialSet to accept.
            for (size_t t = first; t < tanks_.size(); ++t)
                tanks_[t]->MaterialIndex = static_cast<uint16_t>(h > 0xFFFF ? 0xFFFF : h);
        }
        overall.Merge(mesh->Box);
    }
    root_ = std::make_unique<BspNode>();
    root_->SplitAxis = 0;
    if (!overall.IsEmpty()) {
        const Vec3& lo = overall.Min();
        const Vec3& hi = overall.Max();
        // One unit of margin keeps faces on the border inside the box and gives a flat mesh some
        // thickness: 0 to 10 on an axis becomes -1 to 11.
        root_->Box.Set(Vec3(lo.x - 1, lo.y - 1, lo.z - 1), Vec3(hi.x + 1, hi.y + 1, hi.z + 1));
    }
    return root_->Split(faces, limit);
}

// ---------------------------------------------------------------- writing
// Every writer answers what happened: a chunk that could not be written in
// full fails the whole file.

bool BspBuilder::WriteWorld()
{
    const int start = Tell();
    // Each write stands before && ok, so it still runs after an earlier failure and a chunk that
    // was begun always reaches its EndChunk.
    bool ok = WriteChunkHeader(DcWorldSerializer::kWorld, 0);
    ok = WriteMaterialSet() && ok;
    ok = WriteVertexTankSet() && ok;
    if (root_)
        ok = WriteSector(*root_) && ok;
    return EndChunk(start) && ok && Output() && Output()->Good();
}

bool BspBuilder::WriteMaterialSet()
{
    // Tested before the header goes out; a count of 65,536 would be stored as 0.
    if (materials_.size() > 0xFFFF)
        return false;
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kMaterialSet, 0);
    const uint16_t count = static_cast<uint16_t>(materials_.size());
    ok = WriteU16Array(&count, 1) && ok;
    for (const BspBuildMaterial& m : materials_)
        ok = WriteMaterial(m) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteMaterial(const BspBuildMaterial& m)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kMaterial, 0);
    const float values[14] = {m.Diffuse[0],  m.Diffuse[1],  m.Diffuse[2],  m.Diffuse[3], m.Specular[0],
                              m.Specular[1], m.Specular[2], m.Power,       m.Ambient[0], m.Ambient[1],
                              m.Ambient[2],  m.Emissive[0], m.Emissive[1], m.Emissive[2]};
    ok = WriteFloatArray(values, 14) && ok;
    int maps = 0;
    // Unnamed slots are skipped without a gap: names in slots 0 and 2 become the first and second
    // map of the chunk.
    for (const BspBuildMap& map : m.Maps) {
        if (map.TextureName.empty())
            continue;
        ok = WriteDiffuseMap(map) && ok;
        ++maps;
    }
    // The bump part is written only when at most one texture is named.
    if (maps <= 1 && !m.BumpEnv.EnvironmentMapName.empty())
        ok = WriteBumpEnvMap(m.BumpEnv) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteDiffuseMap(const BspBuildMap& map)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kDiffuseMap, 0);
    ok = WriteString(map.TextureName) && ok;
    const uint8_t codes[3] = {map.AddressU, map.AddressV, map.TexCoordSet};
    ok = WriteBytes(codes, 3) && ok;
    ok = WriteFloatArray(map.Transform, 6) && ok;
    // The alpha name comes last and has no marker of its own; it is simply absent when empty.
    if (!map.AlphaMapName.empty())
        ok = WriteString(map.AlphaMapName) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteBumpEnvMap(const BspBuildBumpEnv& bumpEnv)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kBumpEnvMap, 0);
    ok = WriteString(bumpEnv.EnvironmentMapName) && ok;
    ok = WriteString(bumpEnv.BumpMapName) && ok;
    ok = WriteFloatArray(&bumpEnv.Bumpiness, 1) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteVertexTankSet()
{
    if (tanks_.size() > 0xFFFF)
        return false;
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kVertexTankSet, 0);
    const uint16_t head[2] = {static_cast<uint16_t>(tanks_.size()), static_cast<uint16_t>(formatFlags_)};
    ok = WriteU16Array(head, 2) && ok;
    for (const auto& tank : tanks_)
        ok = WriteVertexTank(*tank) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteVertexTank(const BspBuildTank& tank)
{
    const int n = tank.VertexCount;
    // Each optional array that is not empty must hold n entries, or 2n floats for coordinates, as
    // EmitMaterial leaves them.
    if (n == 0 || tank.Positions.size() < static_cast<size_t>(n))
        return false;
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kVertexTank, 0);
    const uint16_t head[2] = {tank.VertexCount, tank.MaterialIndex};
    ok = WriteU16Array(head, 2) && ok;
    ok = WriteVec3Array(tank.Positions.data(), n) && ok;
    if (!tank.Normals.empty())
        ok = WriteVec3Array(tank.Normals.data(), n) && ok;
    if (!tank.Colors.empty())
        ok = WriteU32Array(tank.Colors.data(), n) && ok;
    if (!tank.TexCoords0.empty())
        ok = WriteVec2Array(tank.TexCoords0.data(), n) && ok;
    if (!tank.TexCoords1.empty())
        ok = WriteVec2Array(tank.TexCoords1.data(), n) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteSector(const BspNode& node)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kSector, 0);
    // The second byte tells which child sectors follow: only the second child gives 2, both give
    // 3. They come after the box and the faces, in slot order.
    const uint8_t head[2] = {static_cast<uint8_t>(node.SplitAxis),
                             static_cast<uint8_t>((node.Children[0] ? 1 : 0) | (node.Children[1] ? 2 : 0))};
    ok = WriteBytes(head, 2) && ok;
    ok = WriteBox(node.Box) && ok;
    // Split leaves no face tanks in a sector with children, so its set is written with count 0.
    ok = WriteFaceTankSet(node) && ok;
    for (const auto& child : node.Children)
        if (child)
            ok = WriteSector(*child) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteBox(const BoundingBox& box)
{
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kBox, 0);
    const Vec3 corners[2] = {box.Min(), box.Max()};
    ok = WriteVec3Array(corners, 2) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteFaceTankSet(const BspNode& node)
{
    if (node.FaceTanks.size() > 0xFFFF)
        return false;
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kFaceTankSet, 0);
    const uint16_t count = static_cast<uint16_t>(node.FaceTanks.size());
    ok = WriteU16Array(&count, 1) && ok;
    for (const BspBuildFaceTank& faces : node.FaceTanks)
        ok = WriteFaceTank(faces) && ok;
    return EndChunk(start) && ok;
}

bool BspBuilder::WriteFaceTank(const BspBuildFaceTank& faces)
{
    // FaceCount is cut to 16 bits, so 65,536 faces would read as 0 and stop here; MakeFaceTanks
    // starts another face tank before that.
    if (faces.FaceCount() == 0 || faces.Indices.size() % 3 != 0)
        return false;
    const int start = Tell();
    bool ok = WriteChunkHeader(DcWorldSerializer::kFaceTank, 0);
    const uint16_t head[2] = {faces.Tank, faces.FaceCount()};
    ok = WriteU16Array(head, 2) && ok;
    ok = WriteU16Array(faces.Indices.data(), static_cast<int>(faces.Indices.size())) && ok;
    return EndChunk(start) && ok;
}
