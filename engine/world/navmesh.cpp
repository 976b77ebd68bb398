/*
 * Stores walkable ground as triangles joined edge to edge, and answers point, segment, movement
 * and path queries on it. The mesh owns the triangles; neighbour links, tree nodes and heap
 * entries are plain pointers to them, so they must go or be rebuilt when the triangles do.
 * Straight traces and movement pass from neighbour to neighbour, while point and segment lookups
 * use the optional tree or scan all triangles. FindPath is an A* search that keeps its working
 * values inside the triangles, so one mesh can run only one search at a time.
 */
#include "engine/world/navmesh.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/scene/fxvec.h"
#include "engine/world/navfile.h"

using namespace fxvec;

namespace {

using navfile::PutF32;
using navfile::PutU32;
using ByteReader = navfile::Reader;

// The 0xFFFFFFFF written for no triangle is beyond any real index and so becomes null again, as
// does any other index out of range.
NavTriangle* Resolve(const std::vector<std::unique_ptr<NavTriangle>>& triangles, uint32_t index)
{
    return index < triangles.size() ? triangles[index].get() : nullptr;
}

// Reads a node's triangle list, then a flag and subtree for the left side, then the same for the
// right. The depth limit bounds the recursion whatever the file says.
bool ReadNode(ByteReader& in, NavTreeNode& node, const std::vector<std::unique_ptr<NavTriangle>>& triangles,
              int depth)
{
    if (depth > NavTreeNode::kMaxDepth)
        return false;
    uint32_t k = 0;
    // Dividing the remaining bytes avoids overflow in k * 4 and refuses a false count before
    // memory is reserved. It also means the index reads below cannot fail.
    if (!in.U32(&k) || k > in.Remaining() / 4)
        return false;
    node.Triangles.reserve(k);
    for (uint32_t i = 0; i < k; ++i) {
        uint32_t index = 0;
        in.U32(&index);
        node.Triangles.push_back(Resolve(triangles, index));
    }
    uint8_t hasLeft = 0;
    if (!in.U8(&hasLeft))
        return false;
    if (hasLeft) {
        node.Left = node.Split(false);
        if (!ReadNode(in, *node.Left, triangles, depth + 1))
            return false;
    }
    uint8_t hasRight = 0;
    if (!in.U8(&hasRight))
        return false;
    if (hasRight) {
        node.Right = node.Split(true);
        if (!ReadNode(in, *node.Right, triangles, depth + 1))
            return false;
    }
    return true;
}

using IndexMap = std::unordered_map<const NavTriangle*, uint32_t>;

// -1 (written as 0xFFFFFFFF) for null or a triangle not in the mesh.
uint32_t IndexIn(const IndexMap& index, const NavTriangle* t)
{
    const auto it = index.find(t);
    return it == index.end() ? 0xFFFFFFFFu : it->second;
}

// The order of fields must stay the same as in ReadNode, since nothing in the file marks where a
// node begins.
void WriteNode(std::vector<uint8_t>& out, const NavTreeNode& node, const IndexMap& index)
{
    PutU32(out, static_cast<uint32_t>(node.Triangles.size()));
    for (const NavTriangle* t : node.Triangles)
        PutU32(out, IndexIn(index, t));
    out.push_back(node.Left ? 1 : 0);
    if (node.Left)
        WriteNode(out, *node.Left, index);
    out.push_back(node.Right ? 1 : 0);
    if (node.Right)
        WriteNode(out, *node.Right, index);
}

}  // namespace

NavMesh::~NavMesh() = default;

// The tree goes first because its nodes point at the triangles. The file path and the heap's
// memory stay; Clear drops those too.
void NavMesh::DeleteTriangles()
{
    tree_.reset();
    triangles_.clear();
    min_ = max_ = Vec3();
}

void NavMesh::Clear()
{
    DeleteTriangles();
    filePath_.clear();
    heap_.clear();
    heap_.shrink_to_fit();
    triangles_.shrink_to_fit();
}

NavTriangle* NavMesh::GetTriangle(int i) const
{
    return i >= 0 && i < GetTriangleCount() ? triangles_[static_cast<size_t>(i)].get() : nullptr;
}

// Scans all triangles, which is why ToBytes builds a map instead of calling this for each link.
int NavMesh::IndexOf(const NavTriangle* t) const
{
    for (size_t i = 0; i < triangles_.size(); ++i)
        if (triangles_[i].get() == t)
            return static_cast<int>(i);
    return -1;
}

void NavMesh::GetBounds(Vec3* min, Vec3* max) const
{
    if (min)
        *min = min_;
    if (max)
        *max = max_;
}

void NavMesh::AddTriangle(std::unique_ptr<NavTriangle> t)
{
    if (!t)
        return;
    // The first corner seeds the bounds. Corners at x 5, 7 and 9 give 5 to 9; growing from the
    // zero of an empty mesh would give 0 to 9.
    if (triangles_.empty())
        min_ = max_ = t->Vertex(0);
    for (int k = 0; k < 3; ++k) {
        const Vec3& v = t->Vertex(k);
        min_ = Vec3(std::min(min_.x, v.x), std::min(min_.y, v.y), std::min(min_.z, v.z));
        max_ = Vec3(std::max(max_.x, v.x), std::max(max_.y, v.y), std::max(max_.z, v.z));
    }
    triangles_.push_back(std::move(t));
}

// On any failure the mesh and its path stay as they were, because Parse changes nothing until the
// whole file has been read.
bool NavMesh::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string full;
    if (!navfile::ReadAll(path, &bytes, &full) || !Parse(bytes.data(), bytes.size()))
        return false;
    filePath_ = full;
    return true;
}

bool NavMesh::Parse(const uint8_t* data, size_t size)
{
    ByteReader in(data, size);
    uint32_t n = 0;
    // 48 bytes a triangle: its corners and its neighbours.
    if (!in.U32(&n) || n > in.Remaining() / 48)
        return false;
    // Everything is built in a separate mesh, so a file that breaks off inside the tree does not
    // damage the present one.
    NavMesh fresh;
    fresh.triangles_.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        float f[9];
        for (float& v : f)
            in.F32(&v);
        fresh.AddTriangle(
            std::make_unique<NavTriangle>(Vec3(f[0], f[1], f[2]), Vec3(f[3], f[4], f[5]), Vec3(f[6], f[7], f[8])));
    }
    // A second pass, because a triangle may name a neighbour that comes later in the file.
    for (uint32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            uint32_t index = 0;
            in.U32(&index);
            fresh.triangles_[i]->SetNeighbour(k, Resolve(fresh.triangles_, index));
        }
    }
    uint8_t flag = 0;
    in.U8(&flag);  // a file may end here: no tree
    if (flag) {
        fresh.tree_ = std::make_unique<NavTreeNode>(0, fresh.min_, fresh.max_);
        if (!ReadNode(in, *fresh.tree_, fresh.triangles_, 0))
            return false;
    }
    // Moving the vector keeps each triangle at its address, so the neighbour links and the tree's
    // pointers remain valid.
    triangles_ = std::move(fresh.triangles_);
    tree_ = std::move(fresh.tree_);
    min_ = fresh.min_;
    max_ = fresh.max_;
    // Old entries would point at triangles that have just been destroyed.
    heap_.clear();
    return true;
}

bool NavMesh::Save(const std::string& path) const
{
    return navfile::WriteAll(path, ToBytes());
}

std::vector<uint8_t> NavMesh::ToBytes() const
{
    IndexMap index;
    for (size_t i = 0; i < triangles_.size(); ++i)
        index.emplace(triangles_[i].get(), static_cast<uint32_t>(i));
    std::vector<uint8_t> out;
    PutU32(out, static_cast<uint32_t>(triangles_.size()));
    for (const auto& t : triangles_)
        for (int k = 0; k < 3; ++k) {
            PutF32(out, t->Vertex(k).x);
            PutF32(out, t->Vertex(k).y);
            PutF32(out, t->Vertex(k).z);
        }
    for (const auto& t : triangles_)
        for (int k = 0; k < 3; ++k)
            PutU32(out, IndexIn(index, t->Neighbour(k)));
    // Without a tree the bytes end after the neighbour indices, which Parse reads as a flag of 0.
    if (tree_) {
        out.push_back(1);
        WriteNode(out, *tree_, index);
    }
    return out;
}

// A miss in the tree is not final: the full scan still runs before null is returned.
NavTriangle* NavMesh::FindTriangle(float x, float z) const
{
    if (tree_)
        if (NavTriangle* t = tree_->FindTriangle(x, z))
            return t;
    for (const auto& t : triangles_)
        if (t->Contains(x, z))
            return t.get();
    return nullptr;
}

// A triangle found by the tree is returned at once. Otherwise triangles above or below the point
// win over all others, and the closest in height is taken: for y = 3, ground at 0 beats ground at
// 10.
NavTriangle* NavMesh::FindNearestTriangle(const Vec3& p) const
{
    if (tree_)
        if (NavTriangle* t = tree_->FindTriangle(p.x, p.z))
            return t;
    NavTriangle* best = nullptr;
    bool containing = false;
    float bestHeight = 3.4e38f;
    float bestEdge = 3.4e38f;
    for (const auto& owned : triangles_) {
        NavTriangle* t = owned.get();
        if (t->Contains(p.x, p.z)) {
            Vec3 q = p;
            t->ProjectToPlane(q);
            const float dy = std::fabs(q.y - p.y);
            if (!containing || dy < bestHeight) {
                best = t;
                bestHeight = dy;
            }
            containing = true;
            continue;
        }
        if (containing)
            continue;
        // For a triangle beside the point, the distance is measured to where the line from its
        // centroid to the point leaves it, lifted onto its plane. This is not always the closest
        // point of the triangle.
        const PointXZ c{t->Centroid().x, t->Centroid().z};
        PointXZ x;
        if (t->CrossEdge(c, PointXZ{p.x - c.x, p.z - c.z}, nullptr, nullptr, &x) != 2)
            continue;
        Vec3 q(x.x, 0, x.z);
        t->ProjectToPlane(q);
        const float d = Length(Sub(q, p));
        if (d < bestEdge) {
            bestEdge = d;
            best = t;
        }
    }
    return best;
}

NavTriangle* NavMesh::IntersectSegment(const Vec3& from, const Vec3& to, Vec3* hit) const
{
    // Starting with the segment's length means a hit must lie nearer than the far end; one exactly
    // at that end is not reported by the scan.
    float best = Length(Sub(to, from));
    Vec3 point;
    NavTriangle* found = nullptr;
    if (tree_) {
        tree_->IntersectSegment(from, to, &best, &point, &found);
    } else {
        for (const auto& t : triangles_) {
            Vec3 p;
            if (!t->IntersectSegment(from, to, &p))
                continue;
            const float d = Length(Sub(p, from));
            if (d < best) {
                best = d;
                point = p;
                found = t.get();
            }
        }
    }
    // A miss overwrites hit with a default vector, so callers should test the returned triangle.
    if (hit)
        *hit = found ? point : Vec3();
    return found;
}

// Follows the line through neighbouring triangles and is true when its end lies in the triangle
// reached. The whole line is tested against each triangle, not just the part that remains. hit is
// written only when the walk stops at a border or runs out of steps.
bool NavMesh::TraceLine(NavTriangle* start, const Vec3& from, const Vec3& to, Vec3* hit) const
{
    if (!start)
        return false;
    const PointXZ s{from.x, from.z};
    const PointXZ v{to.x - from.x, to.z - from.z};
    NavTriangle* t = start;
    NavTriangle* previous = nullptr;
    PointXZ x{from.x, from.z};
    // A straight line enters each triangle of a sound mesh once at most.
    const int steps = std::min(kMaxSteps, GetTriangleCount() + 1);
    for (int step = 0; step < steps; ++step) {
        NavTriangle* next = nullptr;
        const int r = t->CrossEdge(s, v, &next, nullptr, &x);
        if (r == 1)
            return true;
        if (r == 0)
            return false;
        // No neighbour means an outer edge. Returning to the triangle just left would bounce
        // between the two, so that ends the walk as well.
        if (!next || next == previous)
            break;
        previous = t;
        t = next;
    }
    if (hit) {
        float f = 0;
        // The height is interpolated along the line, not taken from the ground: from (0, 0, 0) to
        // (10, 5, 0), a stop at x = 4 gives f = 0.4 and y = 2. x is used unless the line has no
        // extent in it.
        if (to.x != from.x)
            f = (x.x - from.x) / (to.x - from.x);
        else if (to.z != from.z)
            f = (x.z - from.z) / (to.z - from.z);
        *hit = Vec3(x.x, from.y + (to.y - from.y) * f, x.z);
    }
    return false;
}

// p is the position reached and v the movement still to make. Each crossing uses up part of v,
// then the rest goes on into the neighbour or is turned along the wall. target receives p + v,
// with its height taken from the final triangle; a null triangle leaves only the plain movement.
void NavMesh::MoveAlong(const Vec3& start, NavTriangle* triangle, Vec3& target, NavTriangle** reached) const
{
    PointXZ p{start.x, start.z};
    PointXZ v{target.x - start.x, target.z - start.z};
    NavTriangle* t = triangle;
    int slides = 0;
    // Every slide starts a new straight stretch over the triangles.
    const int steps = std::min(kMaxSteps, (GetTriangleCount() + 1) * (kMaxSlides + 1));
    for (int step = 0; t && step < steps; ++step) {
        if (std::sqrt(v.x * v.x + v.z * v.z) <= 1e-6f)
            break;
        NavTriangle* next = nullptr;
        int edge = 0;
        PointXZ x;
        const int r = t->CrossEdge(p, v, &next, &edge, &x);
        if (r == 1)
            break;
        if (r == 0) {
            // The start lies off its triangle: pull it in and still make the
            // movement from there.
            t->ClampInside(p);
            break;
        }
        // What is left is the old end minus the crossing: from 0 with a movement of 10, crossing
        // at 4 leaves 6. v must be updated before p, as it needs the old position.
        v = PointXZ{p.x + v.x - x.x, p.z + v.z - x.z};
        p = x;
        if (next) {
            t = next;
            continue;
        }
        if (++slides > kMaxSlides) {
            // Stuck in a corner: stay where the walls let us.
            t->ClampInside(p);
            v = PointXZ();
            break;
        }
        t->SlideAlongEdge(edge, p, v);
        // Every slide also loses a tenth of the remaining movement, so two slides keep at most
        // 0.81 of what the turns along the walls leave.
        v = PointXZ{0.9f * v.x, 0.9f * v.z};
    }
    if (reached)
        *reached = t;
    target.x = p.x + v.x;
    target.z = p.z + v.z;
    if (t)
        t->ProjectToPlane(target);
}

// Inside the triangle only the height changes; outside, x and z are first pulled in. A null
// triangle returns the point as it came.
Vec3 NavMesh::SnapToTriangle(const NavTriangle* t, const Vec3& p) const
{
    Vec3 out = p;
    if (!t)
        return out;
    if (!t->Contains(p)) {
        PointXZ q{p.x, p.z};
        t->ClampInside(q);
        out.x = q.x;
        out.z = q.z;
    }
    t->ProjectToPlane(out);
    return out;
}

Vec3 NavMesh::FindNearestPoint(const Vec3& p, NavTriangle** triangle) const
{
    NavTriangle* t = FindNearestTriangle(p);
    if (triangle)
        *triangle = t;
    return SnapToTriangle(t, p);
}

// All moves within the heap go through here so that HeapIndex names the right slot; Open depends
// on it to reorder an entry.
void NavMesh::HeapSet(int i, std::pair<NavTriangle*, float> e)
{
    heap_[static_cast<size_t>(i)] = e;
    e.first->HeapIndex = i;
}

// Moves an entry toward the root while its parent costs more, for example from slot 4 to 1 to 0.
// The entry is held aside and written once at the end.
void NavMesh::HeapUp(int i)
{
    const auto e = heap_[static_cast<size_t>(i)];
    while (i > 0) {
        const int parent = (i - 1) / 2;
        if (!(heap_[static_cast<size_t>(parent)].second > e.second))
            break;
        HeapSet(i, heap_[static_cast<size_t>(parent)]);
        i = parent;
    }
    HeapSet(i, e);
}

// The counterpart for an entry that may be too costly for its slot: the cheaper of the children 2i
// + 1 and 2i + 2 rises until neither is cheaper.
void NavMesh::HeapDown(int i)
{
    const int n = static_cast<int>(heap_.size());
    const auto e = heap_[static_cast<size_t>(i)];
    for (;;) {
        int child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && heap_[static_cast<size_t>(child + 1)].second < heap_[static_cast<size_t>(child)].second)
            ++child;
        if (!(heap_[static_cast<size_t>(child)].second < e.second))
            break;
        HeapSet(i, heap_[static_cast<size_t>(child)]);
        i = child;
    }
    HeapSet(i, e);
}

void NavMesh::HeapPush(NavTriangle* t, float f)
{
    heap_.emplace_back(t, f);
    HeapUp(static_cast<int>(heap_.size()) - 1);
}

NavTriangle* NavMesh::HeapPop()
{
    if (heap_.empty())
        return nullptr;
    NavTriangle* top = heap_.front().first;
    // Marks the triangle as outside the heap before the last entry takes over the root. When it
    // was the only entry there is nothing to reorder.
    top->HeapIndex = -1;
    const auto last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        heap_.front() = last;
        HeapDown(0);
    }
    return top;
}

// Enters a triangle into the search or lowers its cost if this route is cheaper. A SearchId from
// another search means its stored values are stale, so they are set afresh.
void NavMesh::Open(NavTriangle* t, NavTriangle* parent, float g)
{
    if (t->SearchId != searchId_) {
        t->SearchId = searchId_;
        if (parent) {
            t->Open = true;
            const Vec3 c = t->Centroid();
            const float dx = std::fabs(goalPoint_.x - c.x), dy = std::fabs(goalPoint_.y - c.y),
                        dz = std::fabs(goalPoint_.z - c.z);
            // The estimate is the smaller of max(dx, dy) and dz: offsets of 3, 1 and 5 give min(3,
            // 5) = 3.
            t->H = std::min(std::max(dx, dy), dz);
            t->G = g;
            // EntryEdge is the edge that leads back to the parent, and FindPath follows it to
            // rebuild the route. If the triangle has no link back, edge 0 is used.
            t->EntryEdge = std::max(0, t->IndexOfNeighbour(parent));
        } else {
            t->Open = false;
            t->G = 0;
            t->H = 0;
            t->EntryEdge = 0;
        }
        HeapPush(t, t->G + t->H);
        return;
    }
    // Closed triangles, the start included, are not reopened, and an equal cost changes nothing.
    if (!t->Open || !(g < t->G))
        return;
    t->G = g;
    t->EntryEdge = std::max(0, t->IndexOfNeighbour(parent));
    if (t->HeapIndex < 0 || t->HeapIndex >= static_cast<int>(heap_.size()))
        return;
    heap_[static_cast<size_t>(t->HeapIndex)].second = t->H + t->G;
    // The cost can only have dropped here, so moving the entry up is enough to restore the order.
    HeapUp(t->HeapIndex);
}

void NavMesh::Expand(NavTriangle* t)
{
    if (t->SearchId != searchId_)
        return;
    // Closing comes first, and the triangle this one was entered from is closed already, so Open
    // ignores it when the loop offers it again.
    t->Open = false;
    for (int k = 0; k < 3; ++k) {
        NavTriangle* n = t->Neighbour(k);
        if (!n)
            continue;
        // The crossing cost is the midpoint distance numbered by how far
        // apart the two edges' indices are, as the mesh format's own
        // search does; paths stay comparable with meshes made for it.
        Open(n, t, t->G + t->MidpointDistance(std::abs(k - t->EntryEdge)));
    }
}

// Searches from start to goal and fills the path only on success. Points run backwards: the goal
// point, the edge midpoints from goal to start, then the start point. When both triangles are the
// same, there are just the two end points.
bool NavMesh::FindPath(NavPath* path, NavTriangle* goal, const Vec3& goalPoint, NavTriangle* start,
                       const Vec3& startPoint)
{
    if (!path || !goal || !start)
        return false;
    // A new id makes the values of earlier searches stale without visiting the triangles. The
    // counter skips 0xFFFFFFFF and starts again at 0.
    if (++searchCounter_ == 0xFFFFFFFFu)
        searchCounter_ = 0;
    searchId_ = searchCounter_;
    goalPoint_ = goalPoint;
    // Entries left in the heap must lose their slot numbers before it is emptied, or a triangle
    // could claim a slot in a later heap.
    for (auto& e : heap_)
        e.first->HeapIndex = -1;
    heap_.clear();
    Open(start, nullptr, 0);
    bool found = false;
    while (NavTriangle* t = HeapPop()) {
        if (t == goal) {
            found = true;
            break;
        }
        Expand(t);
    }
    for (auto& e : heap_)
        e.first->HeapIndex = -1;
    heap_.clear();
    if (!found)
        return false;
    path->Mesh = this;
    path->GoalPoint = goalPoint;
    path->GoalTriangle = goal;
    path->StartPoint = startPoint;
    path->StartTriangle = start;
    path->Points.clear();
    path->Points.push_back(goalPoint);
    NavTriangle* t = goal;
    // Follows the entry edges back to the start. The guard ends the walk even if the links form a
    // loop.
    for (int guard = 0; t && t != start && guard <= GetTriangleCount(); ++guard) {
        // Snapping puts the midpoint on this triangle's plane, so the path point has ground
        // height.
        path->Points.push_back(SnapToTriangle(t, t->EdgeMidpoint(t->EntryEdge)));
        t = t->Neighbour(t->EntryEdge);
    }
    path->Points.push_back(startPoint);
    return true;
}

// Call this after the last AddTriangle, which does not update the tree: IntersectSegment asks only
// the tree when there is one. An empty mesh gets no tree and returns 0.
int NavMesh::BuildTree(int limit)
{
    tree_.reset();
    if (triangles_.empty())
        return 0;
    // The margin of 1 on each side keeps triangles on the outer bounds inside the root, and gives
    // flat ground a box with some height.
    tree_ = std::make_unique<NavTreeNode>(0, Vec3(min_.x - 1, min_.y - 1, min_.z - 1),
                                          Vec3(max_.x + 1, max_.y + 1, max_.z + 1));
    std::vector<NavTriangle*> all;
    all.reserve(triangles_.size());
    for (const auto& t : triangles_)
        all.push_back(t.get());
    return tree_->Build(all, limit, 0);
}

// Compares every triangle with every other, so the time grows with the square of their number.
// Edges that already have a neighbour are skipped, so links that were set before remain on that
// side.
void NavMesh::BuildNeighbours(float tolerance)
{
    for (size_t i = 0; i < triangles_.size(); ++i) {
        NavTriangle* t = triangles_[i].get();
        for (size_t j = 0; j < triangles_.size(); ++j) {
            if (i == j)
                continue;
            NavTriangle* u = triangles_[j].get();
            for (int k = 0; k < 3; ++k) {
                if (t->Neighbour(k))
                    continue;
                const int m = t->MatchEdge(k, *u, tolerance);
                if (m < 0)
                    continue;
                // m is the matching edge of the other triangle. Linking both sides at once lets
                // traces cross in either direction.
                t->SetNeighbour(k, u);
                u->SetNeighbour(m, t);
                break;
            }
        }
    }
}

// Refuses triangles without area and those whose corners match an existing one in any order. With
// a tolerance well below the edge lengths, a shared edge gives 2 close pairs and passes, while the
// same three corners give 3 and fail.
bool NavMesh::IsNewTriangle(const NavTriangle& t, float tolerance) const
{
    if (!(Length(t.Normal()) > 0))
        return false;
    for (const auto& other : triangles_) {
        int close = 0;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (Length(Sub(t.Vertex(a), other->Vertex(b))) < tolerance)
                    ++close;
        if (close > 2)
            return false;
    }
    return true;
}
