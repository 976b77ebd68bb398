/*
 * Keeps a triangle mesh in device vertex and index buffers, together with one attribute number per
 * face and a list of face ranges that are drawn one at a time. Create comes first: it makes
 * zero-filled buffers, which are then filled through locks. Index access goes through ReadIndices
 * and WriteIndices, so the rest of the code works on 32-bit values whatever width the buffer has.
 * Optimize reorders faces and updates the index buffer, attributes_ and groups_ to match, since
 * all three are addressed by face position. Adjacency from GenerateAdjacency is also numbered by
 * face, so it describes the order at the time of the call.
 */
#include "engine/device/sysmemmesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "Vexo/base/vec3.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdevice.h"
#include "engine/device/vertexcacheoptimizer.h"

SysMemMesh::~SysMemMesh() { Clear(); }

// Returns the mesh to its empty state. Create runs this before its checks, so a failed Create
// leaves an empty mesh rather than the previous contents.
void SysMemMesh::Clear()
{
    groups_.clear();
    attributes_.clear();
    vertexBuffer_ = nullptr;
    indexBuffer_ = nullptr;
    faceCount_ = 0;
    vertexCount_ = 0;
    stride_ = 0;
    declaration_.clear();
}

// Takes the counts as parameters because Create calls it before setting the members, and
// ReplaceBuffers calls it with a vertex count that is not yet in place. indexBuffer_ is replaced
// only once the new buffer has been created.
bool SysMemMesh::CreateIndexBuffer(int faceCount, int vertexCount, const void* data)
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    // The vertex count alone picks the index width. For 100 faces the buffer takes 600 bytes with
    // 2-byte indices and 1200 with 4-byte ones; data, if given, must already be in that width and
    // size.
    const bool wide = vertexCount > kMax16BitVertices;
    // The product is formed in 64 bits so that the check below sees the true size before it is
    // narrowed to int.
    const long long size = static_cast<long long>(faceCount) * 3 * (wide ? 4 : 2);
    if (size <= 0 || size > INT32_MAX)
        return false;
    auto ib = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
    std::vector<uint8_t> zeros;
    if (!data) {
        zeros.assign(static_cast<size_t>(size), 0);
        data = zeros.data();
    }
    if (!ib || !ib->Create(data, static_cast<int>(size), wide ? 1 : 0, false))
        return false;
    indexBuffer_ = ib;
    return true;
}

// The declaration is read after Clear, so it must not point into this mesh's own declaration_. The
// members are set only after both buffers exist. Every face starts with attribute 0 and the group
// list starts empty.
bool SysMemMesh::Create(int faceCount, int vertexCount, const VertexElement* declaration)
{
    Clear();
    DxDevice* device = DxDevice::Get();
    const int stride = VertexDeclaration::GetSize(declaration);
    if (!device || faceCount <= 0 || vertexCount <= 0 || stride <= 0)
        return false;
    const long long vbSize = static_cast<long long>(vertexCount) * stride;
    // 12 bytes per face is the wide case, three 4-byte indices, so a face count that passes here
    // fits with either index width.
    if (vbSize > INT32_MAX || static_cast<long long>(faceCount) * 12 > INT32_MAX)
        return false;
    const int count = VertexDeclaration::GetCount(declaration);
    // The elements are copied without their terminator, so the end marker is added back; the
    // stored list must end with it because it is later handed out as a bare pointer.
    std::vector<VertexElement> decl(declaration, declaration + count);
    decl.push_back({kUsageEnd, 0});
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    std::vector<uint8_t> zeros(static_cast<size_t>(vbSize), 0);
    if (!vb || !vb->Create(zeros.data(), static_cast<int>(vbSize), decl.data(), false))
        return false;
    if (!CreateIndexBuffer(faceCount, vertexCount, nullptr))
        return false;
    vertexBuffer_ = vb;
    declaration_ = decl;
    attributes_.assign(static_cast<size_t>(faceCount), 0);
    faceCount_ = faceCount;
    vertexCount_ = vertexCount;
    stride_ = stride;
    return true;
}

// Drops the existing groups instead of resizing them, so all n entries start fresh. A zero or
// negative n leaves the list empty.
void SysMemMesh::SetGroupCount(int n)
{
    groups_.clear();
    groups_.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

bool SysMemMesh::DrawSubset(int group) const
{
    const BoneCombination* g = GetGroup(group);
    DxDevice* device = DxDevice::Get();
    if (!g || !device || !vertexBuffer_ || !indexBuffer_)
        return false;
    // An empty group counts as drawn and returns before any device state is touched.
    if (g->FaceCount == 0)
        return true;
    if (!device->SetStreamSource(vertexBuffer_.Get()) || !device->SetIndices(indexBuffer_.Get()))
        return false;
    // The draw call takes a first index, not a first face: a group with FaceStart 10 begins at
    // index 30.
    return device->DrawIndexedPrimitive(kPtTriangleList, static_cast<int>(g->FaceStart * 3),
                                        static_cast<int>(g->FaceCount));
}

// Widens 16-bit indices to 32 bits, so callers need not know the buffer's format. The values are
// not checked against the vertex count here; callers that use them as subscripts do that
// themselves.
bool SysMemMesh::ReadIndices(std::vector<uint32_t>& out) const
{
    if (!indexBuffer_)
        return false;
    ScopedBufferLock<DxIndexBuffer> lock(indexBuffer_.Get(), kLockReadOnly);
    if (!lock.Data())
        return false;
    const size_t n = static_cast<size_t>(faceCount_) * 3;
    out.resize(n);
    if (indexBuffer_->Is32Bit()) {
        std::memcpy(out.data(), lock.Data(), n * 4);
    } else {
        const auto* p = reinterpret_cast<const uint16_t*>(lock.Data());
        for (size_t i = 0; i < n; ++i)
            out[i] = p[i];
    }
    return true;
}

// Expects exactly three indices per face and refuses any other size before locking. Values must be
// below the vertex count the buffer was created for, because a 16-bit buffer keeps just the low 16
// bits of each.
bool SysMemMesh::WriteIndices(const std::vector<uint32_t>& indices)
{
    if (!indexBuffer_ || indices.size() != static_cast<size_t>(faceCount_) * 3)
        return false;
    ScopedBufferLock<DxIndexBuffer> lock(indexBuffer_.Get(), kLockWrite);
    if (!lock.Data())
        return false;
    if (indexBuffer_->Is32Bit()) {
        std::memcpy(lock.Data(), indices.data(), indices.size() * 4);
    } else {
        auto* p = reinterpret_cast<uint16_t*>(lock.Data());
        for (size_t i = 0; i < indices.size(); ++i)
            p[i] = static_cast<uint16_t>(indices[i]);
    }
    return true;
}

// Packs the positions tightly, so vertex v is at xyz[v * 3]. It copies 12 bytes per vertex, which
// means the position element must be three floats.
bool SysMemMesh::ReadPositions(std::vector<float>& xyz) const
{
    int index = 0, offset = 0;
    if (!vertexBuffer_ || !VertexDeclaration::FindElement(GetDeclaration(), kUsagePosition, &index, &offset))
        return false;
    ScopedBufferLock<DxVertexBuffer> lock(vertexBuffer_.Get(), kLockReadOnly);
    if (!lock.Data())
        return false;
    xyz.assign(static_cast<size_t>(vertexCount_) * 3, 0.0f);
    for (int v = 0; v < vertexCount_; ++v)
        std::memcpy(&xyz[static_cast<size_t>(v) * 3], lock.Data() + static_cast<size_t>(v) * stride_ + offset, 12);
    return true;
}

// Copies this mesh into target under another vertex layout, or the same one if declaration is
// null. Both meshes have the same vertex count, so the indices carry over unchanged.
bool SysMemMesh::CloneMesh(SysMemMesh& target, const VertexElement* declaration) const
{
    if (!vertexBuffer_ || !indexBuffer_ || &target == this)
        return false;
    const VertexElement* source = GetDeclaration();
    if (!declaration)
        declaration = source;
    // This copy is taken before target.Create, which clears target's declaration_ first; a
    // declaration pointer that belongs to target would otherwise be lost before it is read.
    const std::vector<VertexElement> copy(declaration, declaration + VertexDeclaration::GetCount(declaration));
    std::vector<VertexElement> decl = copy;
    decl.push_back({kUsageEnd, 0});
    if (!target.Create(faceCount_, vertexCount_, decl.data()))
        return false;
    {
        ScopedBufferLock<DxVertexBuffer> from(vertexBuffer_.Get(), kLockReadOnly);
        ScopedBufferLock<DxVertexBuffer> to(target.vertexBuffer_.Get(), kLockWrite);
        if (!from.Data() || !to.Data())
            return false;
        // Where each target element comes from: the n-th source element of its usage.
        struct Route {
            // A value of -1 means the source has no matching element; the target bytes then keep
            // the zeros that Create wrote.
            int from = -1;
            int to = 0;
            int size = 0;
        };
        std::vector<Route> routes;
        int toOffset = 0;
        // Counts how many target elements of each usage have been routed so far, which tells the
        // search below how many source matches to step past.
        int seen[256] = {};
        for (const VertexElement& e : copy) {
            Route r;
            r.to = toOffset;
            const int usage = e.usage & 0xFF;
            int index = 0, offset = 0, first = 0;
            bool found = false;
            // Each pass resumes after the previous match. For the second texture coordinate seen
            // is 1, so the loop runs twice and ends on the source's second one, or on nothing if
            // the source has just one.
            for (int n = 0; n <= seen[usage]; ++n) {
                found = VertexDeclaration::FindElement(source, e.usage, &index, &offset, first);
                if (!found)
                    break;
                first = index + 1;
            }
            ++seen[usage];
            if (found) {
                r.from = offset;
                // Bytes are copied raw, with no conversion between types. The smaller size keeps
                // the copy inside both elements; a larger target element keeps zeros in its tail.
                r.size = std::min(VertexDeclaration::TypeSize(source[index].type), VertexDeclaration::TypeSize(e.type));
            }
            routes.push_back(r);
            toOffset += VertexDeclaration::TypeSize(e.type);
        }
        for (int v = 0; v < vertexCount_; ++v) {
            const uint8_t* s = from.Data() + static_cast<size_t>(v) * stride_;
            uint8_t* d = to.Data() + static_cast<size_t>(v) * target.stride_;
            for (const Route& r : routes) {
                if (r.from >= 0)
                    std::memcpy(d + r.to, s + r.from, static_cast<size_t>(r.size));
            }
        }
    }
    std::vector<uint32_t> indices;
    if (!ReadIndices(indices) || !target.WriteIndices(indices))
        return false;
    target.attributes_ = attributes_;
    target.groups_.clear();
    for (const BoneCombination& g : groups_) {
        BoneCombination c;
        // Just the AttributeRange part of each group is copied; the other fields of the clone's
        // groups stay as default-constructed.
        static_cast<AttributeRange&>(c) = g;
        target.groups_.push_back(c);
    }
    return true;
}

// Fills adjacency[face * 3 + edge] with the neighbouring face, or -1 for none, where edge k runs
// from corner k to corner k + 1. Vertices closer than eps count as one point, so faces can be
// joined across duplicated vertices. A negative or NaN eps joins faces by shared index only.
bool SysMemMesh::GenerateAdjacency(float eps, std::vector<int32_t>& adjacency) const
{
    std::vector<float> p;
    std::vector<uint32_t> indices;
    if (!ReadPositions(p) || !ReadIndices(indices))
        return false;
    adjacency.assign(static_cast<size_t>(faceCount_) * 3, -1);
    for (uint32_t i : indices) {
        if (i >= static_cast<uint32_t>(vertexCount_))
            return false;
    }
    // One entry per vertex. A corner is a position in the index list, so corner 7 is corner 1 of
    // face 2.
    struct Record {
        float key;
        int vertex;
        std::vector<int> corners;
    };
    std::vector<Record> records(static_cast<size_t>(vertexCount_));
    for (int v = 0; v < vertexCount_; ++v)
        records[v] = {p[v * 3] + p[v * 3 + 1] + p[v * 3 + 2], v, {}};
    for (size_t c = 0; c < indices.size(); ++c)
        records[indices[c]].corners.push_back(static_cast<int>(c));
    // Sorting by x + y + z puts coincident points near each other, which lets the search below
    // stop early instead of comparing every pair of vertices.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });

    auto coincide = [&](uint32_t a, uint32_t b) {
        if (a == b)
            return true;
        if (!(eps >= 0))
            return false;
        const float* pa = &p[a * 3];
        const float* pb = &p[b * 3];
        if (eps == 0)
            return pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2];
        const float dx = pa[0] - pb[0], dy = pa[1] - pb[1], dz = pa[2] - pb[2];
        return dx * dx + dy * dy + dz * dz < eps * eps;
    };
    // The double modulo wraps negative corners as well: -1 becomes 2, and 3 becomes 0.
    auto corner = [&](int face, int k) { return indices[static_cast<size_t>(face) * 3 + ((k % 3) + 3) % 3]; };
    auto link = [&](int f, int edgeF, int g, int edgeG) {
        int32_t& a = adjacency[static_cast<size_t>(f) * 3 + ((edgeF % 3) + 3) % 3];
        int32_t& b = adjacency[static_cast<size_t>(g) * 3 + ((edgeG % 3) + 3) % 3];
        // An edge holds one neighbour, so both sides must still be free. The first match wins, and
        // a third face on the same edge is not linked through it.
        if (a == -1 && b == -1) {
            a = g;
            b = f;
        }
    };
    // Corners c and d are already known to coincide, so one more matching corner makes a shared
    // edge. Neighbours with the same winding run along it in opposite directions, hence f's next
    // corner is compared with g's previous one, then f's previous with g's next.
    auto pair = [&](int c, int d) {
        const int f = c / 3, a = c % 3, g = d / 3, b = d % 3;
        if (f == g)
            return;
        if (coincide(corner(f, a + 1), corner(g, b - 1)))
            link(f, a, g, b - 1);
        else if (coincide(corner(f, a + 2), corner(g, b + 1)))
            link(f, a + 2, g, b);
    };
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        for (size_t x = 0; x < r.corners.size(); ++x)
            for (size_t y = 0; y < r.corners.size(); ++y)
                if (x != y)
                    pair(r.corners[x], r.corners[y]);
        if (!(eps >= 0))
            continue;
        for (size_t j = i + 1; j < records.size(); ++j) {
            const Record& s = records[j];
            // Points within eps on each axis have sums at most 3 * eps apart: with eps 0.01, a key
            // difference above 0.03 rules out a match. Keys ascend, so every later record fails
            // too.
            if (!(s.key - r.key <= 3 * eps))
                break;
            const float* pa = &p[r.vertex * 3];
            const float* pb = &p[s.vertex * 3];
            if (std::fabs(pa[0] - pb[0]) > eps || std::fabs(pa[1] - pb[1]) > eps || std::fabs(pa[2] - pb[2]) > eps)
                continue;
            if (!coincide(r.vertex, s.vertex))
                continue;
            for (int c : r.corners)
                for (int d : s.corners)
                    pair(c, d);
        }
    }
    return true;
}

// Gives each vertex the normalised sum of the unit normals of the faces that index it. Vertices
// duplicated at one position are not merged, so an edge between them stays hard.
bool SysMemMesh::ComputeNormals(const int32_t*)
{
    int index = 0, normalOffset = 0, positionOffset = 0;
    const VertexElement* decl = GetDeclaration();
    if (!vertexBuffer_ || !VertexDeclaration::FindElement(decl, kUsageNormal, &index, &normalOffset) ||
        !VertexDeclaration::FindElement(decl, kUsagePosition, &index, &positionOffset))
        return false;
    std::vector<uint32_t> indices;
    if (!ReadIndices(indices))
        return false;
    ScopedBufferLock<DxVertexBuffer> lock(vertexBuffer_.Get(), kLockWrite);
    if (!lock.Data())
        return false;
    std::vector<Vec3> sums(static_cast<size_t>(vertexCount_));
    auto position = [&](uint32_t v) {
        Vec3 out;
        std::memcpy(&out.x, lock.Data() + static_cast<size_t>(v) * stride_ + positionOffset, 12);
        return out;
    };
    for (size_t f = 0; f + 2 < indices.size(); f += 3) {
        const uint32_t i0 = indices[f], i1 = indices[f + 1], i2 = indices[f + 2];
        if (i0 >= static_cast<uint32_t>(vertexCount_) || i1 >= static_cast<uint32_t>(vertexCount_) ||
            i2 >= static_cast<uint32_t>(vertexCount_))
            continue;
        const Vec3 p0 = position(i0), p1 = position(i1), p2 = position(i2);
        Vec3 n = Cross(Sub(p1, p0), Sub(p2, p0));
        const float len = Length(n);
        if (!(len > 0) || !std::isfinite(len))
            continue;  // a degenerate face adds nothing
        // Scaling to unit length before adding makes each face count equally, whatever its area.
        // Face normals (0,0,1) and (1,0,0) sum to (1,0,1), which ends up as about (0.71, 0, 0.71).
        n = {n.x / len, n.y / len, n.z / len};
        for (uint32_t v : {i0, i1, i2}) {
            sums[v].x += n.x;
            sums[v].y += n.y;
            sums[v].z += n.z;
        }
    }
    for (int v = 0; v < vertexCount_; ++v) {
        Vec3 n = sums[v];
        const float len = Length(n);
        // A vertex no face uses (or whose faces cancel) keeps a zero normal.
        n = len > 0 && std::isfinite(len) ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{0, 0, 0};
        std::memcpy(lock.Data() + static_cast<size_t>(v) * stride_ + normalOffset, &n.x, 12);
    }
    return true;
}

// Works in stages: drop unused vertices, sort faces by attribute, rebuild the groups, then reorder
// faces inside each group. The remaps run in opposite directions: faceRemap[old face] gives the
// new position, while vertexRemap[new vertex] gives the old one and comes back empty if compaction
// was not requested.
bool SysMemMesh::Optimize(int flags, std::vector<int32_t>* faceRemap, std::vector<int32_t>* vertexRemap)
{
    std::vector<uint32_t> indices;
    if (!ReadIndices(indices))
        return false;
    // The indices are used as subscripts below, so a single one out of range rejects the mesh
    // before anything is changed.
    for (uint32_t i : indices) {
        if (i >= static_cast<uint32_t>(vertexCount_))
            return false;
    }
    std::vector<int32_t> oldOfNewVertex;
    const int oldVertexCount = vertexCount_;
    if ((flags & kCompact) && !(flags & kKeepVertices)) {
        // Here 0 first marks a used vertex and is then replaced by its new number. With four
        // vertices and indices 0, 2, 3, newOfOld becomes 0, -1, 1, 2 and oldOfNewVertex becomes 0,
        // 2, 3. Survivors keep their relative order.
        std::vector<int32_t> newOfOld(static_cast<size_t>(vertexCount_), -1);
        for (uint32_t i : indices)
            newOfOld[i] = 0;
        for (int v = 0; v < vertexCount_; ++v) {
            if (newOfOld[v] == 0) {
                newOfOld[v] = static_cast<int32_t>(oldOfNewVertex.size());
                oldOfNewVertex.push_back(v);
            }
        }
        // If every vertex is used, the numbering is unchanged and the buffers need no rebuild.
        if (static_cast<int>(oldOfNewVertex.size()) != vertexCount_) {
            std::vector<uint8_t> kept(oldOfNewVertex.size() * static_cast<size_t>(stride_));
            {
                ScopedBufferLock<DxVertexBuffer> lock(vertexBuffer_.Get(), kLockReadOnly);
                if (!lock.Data())
                    return false;
                for (size_t n = 0; n < oldOfNewVertex.size(); ++n)
                    std::memcpy(&kept[n * stride_], lock.Data() + static_cast<size_t>(oldOfNewVertex[n]) * stride_,
                                static_cast<size_t>(stride_));
            }
            std::vector<uint32_t> renumbered(indices.size());
            for (size_t i = 0; i < indices.size(); ++i)
                renumbered[i] = static_cast<uint32_t>(newOfOld[indices[i]]);
            if (kept.empty() || !ReplaceBuffers(kept, renumbered))
                return false;
            indices = renumbered;
        }
        // The map keeps the old vertex count as its length, with -1 filling the places past the
        // last surviving vertex.
        oldOfNewVertex.resize(static_cast<size_t>(oldVertexCount), -1);
    }

    // order[newPosition] = old face.
    std::vector<int32_t> order(static_cast<size_t>(faceCount_));
    std::iota(order.begin(), order.end(), 0);
    if (flags & kAttrSort) {
        // The sort is stable, so faces with equal attributes keep their order. Attributes 1, 2, 0
        // give order 2, 0, 1, and faceRemap later becomes 1, 2, 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](int32_t a, int32_t b) { return attributes_[a] < attributes_[b]; });
    }
    std::vector<uint32_t> sortedAttributes(attributes_.size());
    std::vector<uint32_t> sortedIndices(indices.size());
    for (size_t n = 0; n < order.size(); ++n) {
        sortedAttributes[n] = attributes_[order[n]];
        std::memcpy(&sortedIndices[n * 3], &indices[static_cast<size_t>(order[n]) * 3], 12);
    }

    std::vector<BoneCombination> groups;
    // Each run of equal attributes becomes one group. Without kAttrSort an attribute that occurs
    // in separate runs gets a group for each.
    for (size_t f = 0; f < sortedAttributes.size();) {
        size_t end = f;
        uint32_t lo = UINT32_MAX, hi = 0;
        while (end < sortedAttributes.size() && sortedAttributes[end] == sortedAttributes[f]) {
            for (int c = 0; c < 3; ++c) {
                lo = std::min(lo, sortedIndices[end * 3 + c]);
                hi = std::max(hi, sortedIndices[end * 3 + c]);
            }
            ++end;
        }
        BoneCombination g;
        g.AttribId = sortedAttributes[f];
        g.FaceStart = static_cast<uint32_t>(f);
        g.FaceCount = static_cast<uint32_t>(end - f);
        g.VertexStart = lo;
        // The range spans lowest to highest index, including vertices between them that the group
        // does not use: indices 5, 9, 7 give start 5 and count 5.
        g.VertexCount = hi - lo + 1;
        groups.push_back(g);
        f = end;
    }

    if (flags & kVertexCache) {
        // Faces move only within their group, where all attributes are equal, so sortedAttributes
        // and the group ranges need no update.
        for (const BoneCombination& g : groups) {
            std::vector<int> list(static_cast<size_t>(g.FaceCount) * 3);
            for (size_t i = 0; i < list.size(); ++i)
                list[i] = static_cast<int>(sortedIndices[static_cast<size_t>(g.FaceStart) * 3 + i]);
            VertexCacheOptimizer optimizer;
            // A group the optimizer does not handle keeps the order it already has; the others are
            // still processed.
            if (optimizer.Optimize(list) != 0)
                continue;
            const std::vector<int>& emitted = optimizer.GetOrder();
            std::vector<int32_t> groupOrder(emitted.size());
            // The emitted numbers are relative to the group, so they are looked up through order
            // to reach the original faces. A separate array is needed because order is still being
            // read while the new sequence is built.
            for (size_t i = 0; i < emitted.size(); ++i)
                groupOrder[i] = order[g.FaceStart + emitted[i]];
            std::copy(groupOrder.begin(), groupOrder.end(), order.begin() + g.FaceStart);
            for (size_t i = 0; i < list.size(); ++i)
                sortedIndices[static_cast<size_t>(g.FaceStart) * 3 + i] = static_cast<uint32_t>(list[i]);
        }
    }

    // The indices are written before attributes_ and groups_ are replaced, so a failed write
    // leaves the attributes matching the face order still in the buffer.
    if (!WriteIndices(sortedIndices))
        return false;
    attributes_ = sortedAttributes;
    groups_ = groups;
    if (faceRemap) {
        faceRemap->assign(static_cast<size_t>(faceCount_), -1);
        for (size_t n = 0; n < order.size(); ++n)
            (*faceRemap)[order[n]] = static_cast<int32_t>(n);
    }
    if (vertexRemap)
        *vertexRemap = oldOfNewVertex;
    return true;
}

// Swaps in a new vertex set for the same faces and layout. The data must be a whole number of
// vertices. groups_ is left alone, so the caller has to rebuild the vertex ranges, as Optimize
// does.
bool SysMemMesh::ReplaceBuffers(const std::vector<uint8_t>& vertices, const std::vector<uint32_t>& indices)
{
    DxDevice* device = DxDevice::Get();
    if (!device || stride_ <= 0 || vertices.empty() || vertices.size() % stride_ != 0 ||
        indices.size() != static_cast<size_t>(faceCount_) * 3 || vertices.size() > INT32_MAX)
        return false;
    const int count = static_cast<int>(vertices.size() / stride_);
    auto vb = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
    if (!vb || !vb->Create(vertices.data(), static_cast<int>(vertices.size()), GetDeclaration(), false))
        return false;
    RefPtr<DxIndexBuffer> oldIb = indexBuffer_;
    // The index width is chosen again for the new count, so a mesh that shrinks far enough moves
    // from 4-byte to 2-byte indices.
    if (!CreateIndexBuffer(faceCount_, count, nullptr)) {
        indexBuffer_ = oldIb;
        return false;
    }
    vertexBuffer_ = vb;
    const int oldCount = vertexCount_;
    vertexCount_ = count;
    if (!WriteIndices(indices)) {
        vertexCount_ = oldCount;
        indexBuffer_ = oldIb;
        return false;
    }
    return true;
}
