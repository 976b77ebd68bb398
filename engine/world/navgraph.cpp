/*
 * Keeps a waypoint graph as an array of nodes and, at the same index, a list of outgoing links,
 * and searches it for the shortest walk. Links name nodes by array index, so a removed node keeps
 * its slot with id -1 and the other indices stay valid. Parse, AddNode and Clear keep both arrays
 * the same length. Parse and AddEdge admit only links whose two ends are in range, and FindPath
 * and the purge index with them unchecked.
 */
#include "engine/world/navgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/world/navfile.h"

namespace {

// FindPath uses this both for the length of a step and for the estimate to the goal, so the
// estimate cannot exceed the real walk beyond rounding.
float Distance(const NavGraphNode& a, const NavGraphNode& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

// A file that cannot be opened leaves the graph and its path alone. One that opens but does not
// parse has already replaced the contents, and its path is still recorded.
bool NavGraph::Load(const std::string& path)
{
    std::vector<uint8_t> bytes;
    std::string full;
    if (!navfile::ReadAll(path, &bytes, &full))
        return false;
    const bool ok = Parse(bytes.data(), bytes.size());
    filePath_ = full;
    return ok;
}

bool NavGraph::Parse(const uint8_t* data, size_t size)
{
    Clear();
    navfile::Reader in(data, size);
    uint32_t n = 0, e = 0;
    if (!in.U32(&n) || !in.U32(&e))
        return false;
    if (static_cast<int32_t>(n) < 0 || static_cast<int32_t>(e) < 0)
        return false;
    // Every node is 12 bytes: a count beyond the file is refused before
    // anything is allocated.
    if (n > in.Remaining() / 12)
        return false;
    nodes_.resize(n);
    edges_.resize(n);
    for (NavGraphNode& node : nodes_) {
        uint32_t id = 0;
        // The results of these reads can be ignored: the count check above proved that all node
        // records are present.
        in.U32(&id);
        node.id = static_cast<int32_t>(id);
        in.F32(&node.x);
        in.F32(&node.z);
    }
    // The edge count is not compared with the file size. The loop stops at the first record that
    // is cut short, and lists grow only by edges really read.
    for (uint32_t i = 0; i < e; ++i) {
        uint32_t from = 0, to = 0;
        if (!in.U32(&from) || !in.U32(&to))
            return false;
        if (from >= n || to >= n)
            return false;
        edges_[from].push_back(NavGraphEdge{static_cast<int>(from), static_cast<int>(to), 1.0f});
    }
    return true;
}

// The path is recorded before the write and stays recorded if the write fails.
bool NavGraph::Save(const std::string& path)
{
    filePath_ = path;
    return navfile::WriteAll(path, ToBytes());
}

// Removed nodes are written too, because the edge records count them in their indices. Link costs
// are not part of the layout, so after a reload each link costs 1.
std::vector<uint8_t> NavGraph::ToBytes() const
{
    std::vector<uint8_t> out;
    navfile::PutU32(out, static_cast<uint32_t>(nodes_.size()));
    navfile::PutU32(out, static_cast<uint32_t>(CountEdges()));
    for (const NavGraphNode& node : nodes_) {
        navfile::PutU32(out, static_cast<uint32_t>(node.id));
        navfile::PutF32(out, node.x);
        navfile::PutF32(out, node.z);
    }
    for (const auto& list : edges_)
        for (const NavGraphEdge& edge : list) {
            navfile::PutU32(out, static_cast<uint32_t>(edge.from));
            navfile::PutU32(out, static_cast<uint32_t>(edge.to));
        }
    return out;
}

void NavGraph::Clear()
{
    nodes_.clear();
    edges_.clear();
}

// With 3 nodes, id 1 replaces node 1 and keeps its links, while id 3 or id 7 is appended at index
// 3. The stored id is not adjusted, so a caller who wants id and index to agree must pass the
// current node count.
int NavGraph::AddNode(const NavGraphNode& node)
{
    if (InRange(node.id)) {
        nodes_[static_cast<size_t>(node.id)] = node;
        return GetNodeCount();
    }
    nodes_.push_back(node);
    edges_.emplace_back();
    return GetNodeCount();
}

// The caller must have checked that from is in range.
bool NavGraph::HasNoEdge(int from, int to) const
{
    for (const NavGraphEdge& e : edges_[static_cast<size_t>(from)])
        if (e.to == to)
            return false;
    return true;
}

// Each direction is tested by itself, so a two-way graph holding just one link of a pair gains the
// other. A link that exists keeps its old cost.
void NavGraph::AddEdge(const NavGraphEdge& edge)
{
    if (!InRange(edge.from) || !InRange(edge.to))
        return;
    if (nodes_[static_cast<size_t>(edge.from)].id == -1 || nodes_[static_cast<size_t>(edge.to)].id == -1)
        return;
    if (HasNoEdge(edge.from, edge.to))
        edges_[static_cast<size_t>(edge.from)].push_back(edge);
    if (!oneWay_ && HasNoEdge(edge.to, edge.from))
        edges_[static_cast<size_t>(edge.to)].push_back(NavGraphEdge{edge.to, edge.from, edge.cost});
}

void NavGraph::RemoveFirstEdge(int from, int to)
{
    auto& list = edges_[static_cast<size_t>(from)];
    const auto it = std::find_if(list.begin(), list.end(), [to](const NavGraphEdge& e) { return e.to == to; });
    if (it != list.end())
        list.erase(it);
}

// True means that both indices were valid, not that a link was found.
bool NavGraph::RemoveEdge(int from, int to)
{
    if (!InRange(from) || !InRange(to))
        return false;
    RemoveFirstEdge(from, to);
    if (!oneWay_)
        RemoveFirstEdge(to, from);
    return true;
}

// A link is stored only with its source, so finding those that lead into a removed node takes a
// sweep over all lists.
void NavGraph::PurgeRemovedEdges()
{
    for (auto& list : edges_)
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const NavGraphEdge& e) {
                                      return nodes_[static_cast<size_t>(e.from)].id == -1 ||
                                             nodes_[static_cast<size_t>(e.to)].id == -1;
                                  }),
                   list.end());
}

// The slot is marked, not erased, since erasing would shift the indices held by links. In a
// two-way graph the node's own list names the nodes that link back, which spares the full sweep
// and relies on links having been added in pairs.
bool NavGraph::RemoveNode(int index)
{
    if (!InRange(index))
        return false;
    nodes_[static_cast<size_t>(index)].id = -1;
    if (oneWay_) {
        PurgeRemovedEdges();
        return true;
    }
    for (const NavGraphEdge& e : edges_[static_cast<size_t>(index)])
        if (InRange(e.to))
            RemoveFirstEdge(e.to, index);
    edges_[static_cast<size_t>(index)].clear();
    return true;
}

void NavGraph::ClearEdges()
{
    for (auto& list : edges_)
        list.clear();
}

// The pointer goes into the node array, so AddNode, Parse or Clear can invalidate it.
NavGraphNode* NavGraph::GetNode(int index)
{
    return InRange(index) ? &nodes_[static_cast<size_t>(index)] : nullptr;
}

const NavGraphEdge* NavGraph::GetEdge(int from, int to) const
{
    if (!InRange(from) || !InRange(to))
        return nullptr;
    for (const NavGraphEdge& e : edges_[static_cast<size_t>(from)])
        if (e.to == to)
            return &e;
    return nullptr;
}

// Changes the one direction only, even in a two-way graph. FindPath measures node distances and
// does not read this cost.
void NavGraph::SetEdgeCost(int from, int to, float cost)
{
    if (!InRange(from) || !InRange(to))
        return;
    for (NavGraphEdge& e : edges_[static_cast<size_t>(from)])
        if (e.to == to) {
            e.cost = cost;
            return;
        }
}

int NavGraph::CountActiveNodes() const
{
    return static_cast<int>(std::count_if(nodes_.begin(), nodes_.end(), [](const NavGraphNode& n) { return n.id != -1; }));
}

// A two-way connection counts as two, matching the records that ToBytes writes.
int NavGraph::CountEdges() const
{
    size_t total = 0;
    for (const auto& list : edges_)
        total += list.size();
    return static_cast<int>(total);
}

// The static empty list gives the returned reference something lasting to name when the index is
// out of range.
const std::vector<NavGraphEdge>& NavGraph::EdgesOf(int index) const
{
    static const std::vector<NavGraphEdge> kNone;
    return InRange(index) ? edges_[static_cast<size_t>(index)] : kNone;
}

void NavGraph::SortNodesByDistance(float x, float z, std::vector<int>* ids) const
{
    if (!ids)
        return;
    const NavGraphNode from{0, x, z};
    std::vector<std::pair<float, int>> order;
    order.reserve(nodes_.size());
    for (const NavGraphNode& node : nodes_)
        order.emplace_back(Distance(from, node), node.id);
    // Comparing the distance alone leaves ties to the stable sort; comparing whole pairs would
    // order them by id.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<float, int>& a, const std::pair<float, int>& b) { return a.first < b.first; });
    ids->clear();
    for (const auto& entry : order)
        ids->push_back(entry.second);
}

// An A* search with a binary heap ordered by fCost, the distance walked plus the straight distance
// to the goal. From (0, 0) by way of (3, 4) to (3, 10), the middle node gets 5 + 6 = 11. Indices
// out of range leave the path empty; an unreachable goal leaves just the goal in it.
bool NavGraph::FindPath(int start, int goal, std::vector<int>* path) const
{
    if (!path)
        return false;
    path->clear();
    if (!InRange(start) || !InRange(goal))
        return false;
    path->push_back(goal);
    if (start == goal)
        return true;
    const size_t n = nodes_.size();
    std::vector<float> gCost(n, 0), fCost(n, 0);
    // These point into edges_, which a const search does not change. reachedBy may still improve,
    // while closedBy is fixed when the node leaves the heap.
    std::vector<const NavGraphEdge*> reachedBy(n, nullptr), closedBy(n, nullptr);
    std::vector<char> reached(n, 0), closed(n, 0);
    std::vector<int> heap;
    // Each node's slot in the heap, or -1 outside it. It lets a cheaper route move an entry
    // without searching for it, so heap writes go through place.
    std::vector<int> position(n, -1);
    auto place = [&](size_t i, int v) {
        heap[i] = v;
        position[static_cast<size_t>(v)] = static_cast<int>(i);
    };
    // Shifts larger parents down and writes the moving entry once at the end. An entry at slot 4
    // is compared with slot 1, then slot 0.
    auto rise = [&](size_t i) {
        const int v = heap[i];
        while (i > 0) {
            const size_t parent = (i - 1) / 2;
            if (!(fCost[static_cast<size_t>(heap[parent])] > fCost[static_cast<size_t>(v)]))
                break;
            place(i, heap[parent]);
            i = parent;
        }
        place(i, v);
    };
    // The last entry fills the root and sinks below smaller children. Popping the only entry
    // returns early, as there is nothing left to place.
    auto pop = [&]() {
        const int top = heap.front();
        position[static_cast<size_t>(top)] = -1;
        const int last = heap.back();
        heap.pop_back();
        if (heap.empty())
            return top;
        size_t i = 0;
        for (;;) {
            const size_t l = 2 * i + 1, r = l + 1;
            if (l >= heap.size())
                break;
            size_t c = l;
            if (r < heap.size() && fCost[static_cast<size_t>(heap[r])] < fCost[static_cast<size_t>(heap[l])])
                c = r;
            if (!(fCost[static_cast<size_t>(last)] > fCost[static_cast<size_t>(heap[c])]))
                break;
            place(i, heap[c]);
            i = c;
        }
        place(i, last);
        return top;
    };
    const NavGraphNode& goalNode = nodes_[static_cast<size_t>(goal)];
    heap.push_back(start);
    position[static_cast<size_t>(start)] = 0;
    reached[static_cast<size_t>(start)] = 1;
    while (!heap.empty()) {
        const int v = pop();
        const size_t vi = static_cast<size_t>(v);
        // The start is closed before any link is followed, so no link is ever recorded as leading
        // to it.
        closed[vi] = 1;
        closedBy[vi] = reachedBy[vi];
        if (v == goal)
            break;
        for (const NavGraphEdge& e : edges_[vi]) {
            const size_t c = static_cast<size_t>(e.to);
            const float m = gCost[vi] + Distance(nodes_[vi], nodes_[c]);
            const float h = Distance(nodes_[c], goalNode);
            if (!reached[c]) {
                reached[c] = 1;
                gCost[c] = m;
                fCost[c] = m + h;
                reachedBy[c] = &e;
                heap.push_back(e.to);
                rise(heap.size() - 1);
            } else if (!closed[c] && m < gCost[c]) {
                gCost[c] = m;
                fCost[c] = m + h;
                reachedBy[c] = &e;
                if (position[c] >= 0)
                    rise(static_cast<size_t>(position[c]));
            }
        }
    }
    // Walks back from the goal, putting each source in front. A goal that was not reached has no
    // link here, so the path keeps one entry and the result is false.
    for (size_t guard = 0; guard <= n; ++guard) {
        const NavGraphEdge* e = closedBy[static_cast<size_t>(path->front())];
        if (!e)
            break;
        path->insert(path->begin(), e->from);
        if (e->from == start)
            break;
    }
    return path->size() > 1;
}
