/*
 * Draws many grass blades, each a set of upright textured quads, in few draw calls. AddBlades
 * bakes each matrix into world-space vertices, split into chunks that 16-bit indices can address,
 * and marks the partition tree as out of date. Draw rebuilds the tree if needed, collects the
 * blades in visible nodes, writes their indices into the buffers of their chunks and flushes
 * these. Blade i belongs to chunk i / BladesPerChunk(), and the code relies on that wherever it
 * looks up a blade.
 */
#include "engine/world/dxgrassvertextank.h"

#include <algorithm>
#include <cstring>

#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/scene/dccamera.h"

namespace {

const VertexElement kBladeDeclaration[] = {{kUsagePosition, kTypeFloat3},
                                           {kUsageNormal, kTypeFloat3},
                                           {kUsageTexCoord, kTypeFloat2},
                                           {kUsageEnd, 0}};

// The layout must match kBladeDeclaration member by member: 12 bytes of position, 12 of normal, 8
// of texture coordinates.
struct BladeVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
static_assert(sizeof(BladeVertex) == DxGrassVertexTank::kVertexSize, "a blade vertex is 32 bytes");

// Carried through the tree visit to the static VisitNode. A null camera means no culling.
struct DrawState {
    DxGrassVertexTank* tank;
    DcCamera* camera;
};

}  // namespace

DxGrassVertexTank::DxGrassVertexTank()
{
    SetType(0);
}

DxGrassVertexTank::~DxGrassVertexTank() = default;

// Sets the ground points of a blade shape. With q quads, quad k stands between points k and k + q,
// so the order of the points decides which ones are joined. There are four vertices per quad.
void DxGrassVertexTank::SetType(int type)
{
    BladeShape& s = Shape;
    const float w = s.BladeWidth;
    switch (type) {
    case 0: {
        const float p[2][2] = {{w / 2, 0}, {-w / 2, 0}};
        std::memcpy(s.Points, p, sizeof p);
        s.Vertices = 4;
        break;
    }
    // Points 0 and 2 lie on x, points 1 and 3 on z, giving two quads crossed at right angles.
    case 1: {
        const float p[4][2] = {{w / 2, 0}, {0, w / 2}, {-w / 2, 0}, {0, -w / 2}};
        std::memcpy(s.Points, p, sizeof p);
        s.Vertices = 8;
        break;
    }
    case 2: {
        // The corners of a hexagon of radius w / 2, as 0.433 is half the sine of 60 degrees.
        // Opposite corners are joined: three quads crossing in the centre, 60 degrees apart.
        const float c = 0.433f * w, h = 0.25f * w;
        const float p[6][2] = {{w / 2, 0}, {h, c}, {-h, c}, {-w / 2, 0}, {-h, -c}, {h, -c}};
        std::memcpy(s.Points, p, sizeof p);
        s.Vertices = 12;
        break;
    }
    case 3: {
        // Three quads of width w along the sides of a triangle instead of through its centre. c is
        // each quad's distance from the centre, the inner radius of an equilateral triangle with
        // side w * Ratio. With w = 2 and Ratio = 1, c is about 0.577 and quad 1 runs from (0.577,
        // -1) to (0.577, 1).
        const float c = w * s.Ratio * 1.7320508f / 6, b = w / 2;
        const float p[6][2] = {{0.8660254f * b - 0.5f * c, 0.5f * b + 0.8660254f * c},
                               {c, -b},
                               {-0.5f * c - 0.8660254f * b, 0.5f * b - 0.8660254f * c},
                               {-0.5f * c - 0.8660254f * b, 0.8660254f * c - 0.5f * b},
                               {c, b},
                               {0.8660254f * b - 0.5f * c, -0.8660254f * c - 0.5f * b}};
        std::memcpy(s.Points, p, sizeof p);
        s.Vertices = 12;
        break;
    }
    default: break;
    }
    s.Type = type;
}

void DxGrassVertexTank::SetBladeWidth(float width)
{
    Shape.BladeWidth = width;
    // The points are derived from the width, so they are worked out again.
    SetType(Shape.Type);
}

int DxGrassVertexTank::BladesPerChunk() const
{
    // Six indices per quad, kept within 65535 for a whole chunk. One quad gives 10922 blades and
    // 43688 vertices, so the vertex numbers fit in 16 bits too.
    return 65535 / (Shape.Vertices / 4 * 6);
}

void DxGrassVertexTank::BuildBladeVertices(const Matrix& m, std::vector<uint8_t>& out) const
{
    const BladeShape& s = Shape;
    const int quads = s.Vertices / 4;
    out.resize(static_cast<size_t>(s.Vertices) * kVertexSize);
    BladeVertex* v = reinterpret_cast<BladeVertex*>(out.data());
    auto put = [&](int point, float y, float u, float t) {
        Vec3 p;
        // The shape's offset is added after the transform, so the matrix neither turns nor scales
        // it. The normal points straight up until SetBladeNormal changes it.
        m.TransformCoord(p, Vec3(s.Points[point][0], y, s.Points[point][1]));
        *v++ = {p.x + s.Offset.x, p.y + s.Offset.y, p.z + s.Offset.z, 0, 1, 0, u, t};
    };
    // Each quad is written as top and bottom at point k, then top and bottom at point k + quads.
    // The index order in AppendBlade depends on this.
    for (int k = 0; k < quads; ++k) {
        put(k, s.BladeHeight, s.Left + s.Width, s.Top);
        put(k, 0, s.Left + s.Width, s.Top + s.Height);
        put(k + quads, s.BladeHeight, s.Left, s.Top);
        put(k + quads, 0, s.Left, s.Top + s.Height);
    }
}

void DxGrassVertexTank::BuildChunks()
{
    // Dropping the chunks also drops their buffers, so the caller has to fill them again. With
    // 10922 blades per chunk, 25000 blades split into 10922, 10922 and 3156.
    chunks_.clear();
    const int per = BladesPerChunk();
    const int count = static_cast<int>(blades_.size());
    for (int first = 0; first < count; first += per) {
        Chunk chunk;
        chunk.First = first;
        chunk.Count = std::min(per, count - first);
        chunks_.push_back(std::move(chunk));
    }
}

bool DxGrassVertexTank::FillChunk(Chunk& chunk)
{
    DxDevice* device = DxDevice::Get();
    if (!device || chunk.Count <= 0)
        return false;
    const int bytes = chunk.Count * Shape.Vertices * kVertexSize;
    // The buffer is made once per chunk and kept. A chunk left without one is passed over by
    // FlushChunk.
    if (!chunk.Vertices) {
        auto buffer = RefPtr<DxVertexBuffer>::Adopt(device->CreateVertexBuffer());
        if (!buffer || !buffer->Create(nullptr, bytes, kBladeDeclaration, false))
            return false;
        chunk.Vertices = buffer;
    }
    void* data = nullptr;
    if (!chunk.Vertices->Lock(&data, 0, 0, kLockWrite) || !data)
        return false;
    std::vector<uint8_t> scratch;
    uint8_t* out = static_cast<uint8_t*>(data);
    for (int i = 0; i < chunk.Count; ++i) {
        BuildBladeVertices(blades_[static_cast<size_t>(chunk.First + i)].Transform, scratch);
        std::memcpy(out + static_cast<size_t>(i) * scratch.size(), scratch.data(), scratch.size());
    }
    chunk.Vertices->Unlock();
    return true;
}

void DxGrassVertexTank::AddBlades(const std::vector<Matrix>& matrices)
{
    if (matrices.empty())
        return;
    std::vector<uint8_t> scratch;
    for (const Matrix& m : matrices) {
        Blade blade;
        blade.Transform = m;
        BuildBladeVertices(m, scratch);
        // The box is taken from the finished vertices, so it includes the transform, the shape and
        // its offset.
        blade.Box.FromPoints(scratch.data(), static_cast<size_t>(Shape.Vertices), kVertexSize);
        blades_.push_back(blade);
    }
    BuildChunks();
    for (Chunk& chunk : chunks_)
        FillChunk(chunk);
    // Growing blades_ may move the blades that the tree points to, so the tree must be rebuilt
    // before its next use.
    dirty_ = true;
}

void DxGrassVertexTank::Finalize()
{
    if (!dirty_)
        return;
    dirty_ = false;
    if (blades_.empty()) {
        Clear();
        return;
    }
    std::vector<void*> items;
    BoundingBox root;
    for (Blade& blade : blades_) {
        items.push_back(&blade);
        // An empty box would add nothing real to the root's bounds; VisitNode passes such blades
        // over as well.
        if (!blade.Box.IsEmpty())
            root.Merge(blade.Box);
    }
    Build(items.data(), static_cast<int>(items.size()), 100, root,
          [](void* item, BoundingBox* box) { *box = static_cast<Blade*>(item)->Box; }, 10);
}

void DxGrassVertexTank::ClearBlades()
{
    blades_.clear();
    chunks_.clear();
    // The tree holds pointers into blades_, so it is emptied along with them; nothing is then left
    // for Finalize to do.
    Clear();
    dirty_ = false;
}

// Overwrites the normals in the vertex buffer alone. Set them after the last AddBlades, because
// that refills the chunks with upward normals.
void DxGrassVertexTank::SetBladeNormal(int blade, const Vec3& normal)
{
    if (blade < 0 || blade >= static_cast<int>(blades_.size()))
        return;
    const int per = BladesPerChunk();
    Chunk& chunk = chunks_[static_cast<size_t>(blade / per)];
    if (!chunk.Vertices)
        return;
    void* data = nullptr;
    const int stride = Shape.Vertices * kVertexSize;
    // Only this blade's vertices are locked: with 4 vertices a blade, blade 5 of a chunk starts at
    // byte 640 and spans 128.
    if (!chunk.Vertices->Lock(&data, (blade - chunk.First) * stride, stride, kLockWrite) || !data)
        return;
    BladeVertex* v = static_cast<BladeVertex*>(data);
    for (int i = 0; i < Shape.Vertices; ++i) {
        v[i].nx = normal.x;
        v[i].ny = normal.y;
        v[i].nz = normal.z;
    }
    chunk.Vertices->Unlock();
}

void DxGrassVertexTank::FlushChunk(Chunk& chunk)
{
    // The index buffer has to be unlocked before the device draws from it.
    if (chunk.Locked) {
        chunk.Indices->Unlock();
        chunk.Locked = nullptr;
    }
    if (chunk.Written < 3 || !chunk.Vertices) {
        chunk.Written = 0;
        return;
    }
    DxDevice* device = DxDevice::Get();
    // The vertices already carry their blade's matrix, so no world matrix is given.
    device->SetTransform(kTsWorld, nullptr);
    if (!device->SetIndices(chunk.Indices.Get()))
        DebugOutput::Write("DxGrassVertexTank::Draw() SetIndices failed.\n");
    else if (!device->SetStreamSource(chunk.Vertices.Get()))
        DebugOutput::Write("DxGrassVertexTank::Draw() SetStreamSource(0) failed.\n");
    else if (!device->DrawIndexedPrimitive(kPtTriangleList, 0, chunk.Written / 3))
        DebugOutput::Write("DxGrassVertexTank::Draw() DrawIndexedPrimitive failed.\n");
    // Reset even after a failed draw, so the next batch starts from the front of the buffer.
    chunk.Written = 0;
}

void DxGrassVertexTank::AppendBlade(int blade)
{
    const int per = BladesPerChunk();
    Chunk& chunk = chunks_[static_cast<size_t>(blade / per)];
    const int quads = Shape.Vertices / 4;
    const int needed = quads * 6;
    // Flushed before the blade is added, so its triangles are never split between two draws. The
    // flush also clears Locked, which makes the code below lock the buffer anew.
    if (chunk.Written > 0 && chunk.Written + needed >= kIndexCapacity)
        FlushChunk(chunk);
    if (!chunk.Indices) {
        DxDevice* device = DxDevice::Get();
        auto buffer = RefPtr<DxIndexBuffer>::Adopt(device->CreateIndexBuffer());
        if (!buffer || !buffer->Create(nullptr, kIndexCapacity * 2, 0, true))
            return;
        chunk.Indices = buffer;
    }
    // The lock is held from blade to blade until FlushChunk. Discarding the old contents suits
    // this, as each batch is written from the start.
    if (!chunk.Locked) {
        void* data = nullptr;
        if (!chunk.Indices->Lock(&data, 0, 0, kLockDiscard) || !data)
            return;
        chunk.Locked = static_cast<uint16_t*>(data);
    }
    // Numbers count from the chunk's own first vertex. In the first chunk with 8 vertices a blade,
    // blade 3 starts at 24 and its second quad gives 28, 29, 30, 30, 29, 31.
    const int first = (blade - chunk.First) * Shape.Vertices;
    for (int k = 0; k < quads; ++k) {
        const int base = first + 4 * k;
        const int order[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
        for (int i : order)
            chunk.Locked[chunk.Written++] = static_cast<uint16_t>(i);
    }
    ++bladesDrawn_;
}

bool DxGrassVertexTank::VisitNode(PartitionNode* node, void* user)
{
    DrawState* state = static_cast<DrawState*>(user);
    // Visibility is decided per node: once the node's box is seen, its blades are taken without a
    // test of their own.
    if (state->camera && !state->camera->IsBoxVisible(node->Box.Min(), node->Box.Max()))
        return false;
    DxGrassVertexTank* tank = state->tank;
    for (void* item : node->Items) {
        const Blade* blade = static_cast<const Blade*>(item);
        if (blade->Box.IsEmpty())
            continue;
        // Items point into blades_, as Finalize stored them, so the difference of the pointers is
        // the blade's index.
        tank->visible_.push_back(static_cast<int>(blade - tank->blades_.data()));
    }
    return true;
}

void DxGrassVertexTank::Draw()
{
    bladesDrawn_ = 0;
    // The tree points into the blade array: never walk it stale.
    Finalize();
    DxDevice* device = DxDevice::Get();
    if (!Root() || !device)
        return;
    // The quads are to be seen from both sides, so culling is off while they are drawn and put
    // back at the end.
    const bool cull = device->GetRenderState(kRsCullFace);
    device->SetRenderState(kRsCullFace, false);
    DcCamera copy;
    DrawState state{this, nullptr};
    if (DcCamera* active = DcCamera::Active()) {
        // Projection and frustum are brought up to date on a copy, which leaves the active camera
        // untouched.
        copy = *active;
        copy.UpdateProjection();
        copy.UpdateFrustum();
        state.camera = &copy;
    }
    visible_.clear();
    PartitionNode::Visit(Root(), &DxGrassVertexTank::VisitNode, &state);
    // In blade order, each draw reaches one short run of its chunk's
    // vertices instead of vertices spread over the whole chunk.
    std::sort(visible_.begin(), visible_.end());
    for (int blade : visible_)
        AppendBlade(blade);
    // Draws what is left in each chunk after the flushes AppendBlade made on the way.
    for (Chunk& chunk : chunks_)
        FlushChunk(chunk);
    device->SetRenderState(kRsCullFace, cull);
}

int DxGrassVertexTank::GetVertexBytes() const
{
    int bytes = 0;
    // Chunks whose buffer was never made count as zero.
    for (const Chunk& chunk : chunks_)
        bytes += chunk.Vertices ? chunk.Vertices->GetSize() : 0;
    return bytes;
}

int DxGrassVertexTank::GetIndexBytes() const
{
    int bytes = 0;
    for (const Chunk& chunk : chunks_)
        bytes += chunk.Indices ? chunk.Indices->GetSize() : 0;
    return bytes;
}
