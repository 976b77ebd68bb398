/*
 * Samples ground on a regular grid, picks waypoints from the walkable cells and links the pairs
 * that see each other. Both build methods call MakeGrid, mark the walkable cells, set the sight
 * test with its context, and then call Finish. Finish must place the waypoints of every block
 * before it joins neighbours, because joining scores border cells against the lists of both
 * blocks. Cells and waypoints are passed around as indices into one row-major array.
 */
#include "engine/world/navgraphbuilder.h"

#include <cmath>

#include "engine/scene/area.h"
#include "engine/scene/worldbase.h"
#include "engine/world/navmesh.h"

namespace {

// Grids beyond this many cells are not built (a cell size far too small
// for the ground, or bounds from a hostile file).
constexpr double kMaxCells = 16.0 * 1024 * 1024;

// Height is left at 0 because TraceLine steps between triangles in x and z only; the start
// triangle found while sampling tells it which ground to begin on.
bool MeshSees(const NavGraphBuilder::Cell& a, const NavGraphBuilder::Cell& b, void* context)
{
    const NavMesh* mesh = static_cast<const NavMesh*>(context);
    return mesh->TraceLine(const_cast<NavTriangle*>(a.triangle), Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z), nullptr);
}

bool SceneSees(const NavGraphBuilder::Cell& a, const NavGraphBuilder::Cell& b, void* context)
{
    Area* scene = static_cast<Area*>(context);
    return scene->TraceWalk(Vec3(a.x, 0, a.z), Vec3(b.x, 0, b.z), nullptr);
}

}  // namespace

// A cell size that is zero, negative or NaN, and a grid that is too large, leave 0 columns, which
// Finish turns into an empty graph. A width of 100 with cells of 50 gives floor(2) + 1 = 3
// columns.
void NavGraphBuilder::MakeGrid(const Vec3& min, const Vec3& max, float cellSize)
{
    cells_.clear();
    waypoints_.clear();
    blockWaypoints_.clear();
    columns_ = rows_ = 0;
    CellSize = cellSize;
    if (!(cellSize > 0))
        return;
    // Computed in double so that a huge count can be refused before the conversion to int; the
    // negated test below also catches NaN.
    const double columns = std::floor((double(max.x) - min.x) / cellSize) + 1;
    const double rows = std::floor((double(max.z) - min.z) / cellSize) + 1;
    if (!(columns >= 1 && rows >= 1 && columns * rows <= kMaxCells))
        return;
    columns_ = static_cast<int>(columns);
    rows_ = static_cast<int>(rows);
    // The offsets shift the samples off the bounds: with cells of 50, columns over 0 to 100 lie at
    // -10, 40 and 90, and rows start at -15.
    originX_ = min.x - 0.2f * cellSize;
    originZ_ = min.z - 0.3f * cellSize;
    cells_.resize(static_cast<size_t>(columns_) * static_cast<size_t>(rows_));
    for (int i = 0; i < rows_; ++i)
        for (int j = 0; j < columns_; ++j) {
            Cell& c = cells_[static_cast<size_t>(CellAt(j, i))];
            c.x = originX_ + static_cast<float>(j) * cellSize;
            c.z = originZ_ + static_cast<float>(i) * cellSize;
        }
}

// A cell that is not walkable does not even see itself. The same cell twice needs no trace.
// visible_ must be set before the first call.
bool NavGraphBuilder::Sees(int a, int b)
{
    const Cell& ca = cells_[static_cast<size_t>(a)];
    const Cell& cb = cells_[static_cast<size_t>(b)];
    if (!ca.walkable || !cb.walkable)
        return false;
    return a == b || visible_(ca, cb, context_);
}

// With 64 columns and blocks of 32, block (1, 0) runs from cell 32 to cell 31 * 64 + 63 = 2047.
// The block must lie wholly inside the grid.
std::vector<int> NavGraphBuilder::BlockCells(int bx, int by) const
{
    std::vector<int> cells;
    cells.reserve(static_cast<size_t>(BlockSize) * static_cast<size_t>(BlockSize));
    for (int i = 0; i < BlockSize; ++i)
        for (int j = 0; j < BlockSize; ++j)
            cells.push_back(CellAt(bx * BlockSize + j, by * BlockSize + i));
    return cells;
}

// Greedy cover of one block: each round adds the cell that sees the most cells not yet covered.
// Finish must have appended this block's list first, since back() is filled here.
void NavGraphBuilder::PlaceWaypoints(int bx, int by)
{
    const std::vector<int> cells = BlockCells(bx, by);
    std::vector<char> covered(cells.size(), 0);
    std::vector<int>& placed = blockWaypoints_.back();
    auto pick = [&](bool coveredOnly) {
        int best = -1;
        // A candidate has to see at least 11 uncovered cells, so small leftovers get no waypoint,
        // and a block of 3 x 3 cells gets none at all.
        int bestCount = 10;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (!cells_[static_cast<size_t>(cells[c])].walkable || (coveredOnly && !covered[c]))
                continue;
            int count = 0;
            for (size_t j = 0; j < cells.size(); ++j)
                if (!covered[j] && Sees(cells[c], cells[j]))
                    ++count;
            if (count > bestCount) {
                bestCount = count;
                best = static_cast<int>(c);
            }
        }
        return best;
    };
    for (int round = 0; round < WaypointsPerBlock; ++round) {
        // Later rounds first try cells that an earlier waypoint already sees, which keeps the new
        // one linked to it. If none qualifies, any walkable cell may start a separate group.
        int best = round > 0 ? pick(true) : -1;
        if (best < 0)
            best = pick(false);
        if (best < 0)
            break;
        placed.push_back(cells[static_cast<size_t>(best)]);
        waypoints_.push_back(cells[static_cast<size_t>(best)]);
        for (size_t j = 0; j < cells.size(); ++j)
            if (Sees(cells[static_cast<size_t>(best)], cells[j]))
                covered[j] = 1;
    }
}

// Walks the first column or row of the later block and groups cells that see waypoints of both
// blocks into runs. Each run yields its best cell; on a tie the first one wins.
void NavGraphBuilder::LinkBlocks(int bx0, int by0, int bx1, int by1, bool alongColumn)
{
    const std::vector<int>& first = blockWaypoints_[static_cast<size_t>(by0 * (columns_ / BlockSize) + bx0)];
    const std::vector<int>& second = blockWaypoints_[static_cast<size_t>(by1 * (columns_ / BlockSize) + bx1)];
    auto seen = [this](int cell, const std::vector<int>& points) {
        int count = 0;
        for (int p : points)
            if (Sees(cell, p))
                ++count;
        return count;
    };
    int runBest = -1, runScore = 0, previous = -1;
    auto closeRun = [&]() {
        if (runBest >= 0)
            waypoints_.push_back(runBest);
        runBest = -1;
        runScore = 0;
    };
    for (int i = 0; i < BlockSize; ++i) {
        const int cell = alongColumn ? CellAt(bx1 * BlockSize, by1 * BlockSize + i)
                                     : CellAt(bx1 * BlockSize + i, by1 * BlockSize);
        const int a = seen(cell, first), b = seen(cell, second);
        if (a < 1 || b < 1) {
            closeRun();
            previous = -1;
            continue;
        }
        // Neighbouring border cells that cannot see each other belong to different openings, so
        // each side gets its own waypoint.
        if (previous >= 0 && !Sees(previous, cell))
            closeRun();
        if (a + b > runScore) {
            runScore = a + b;
            runBest = cell;
        }
        previous = cell;
    }
    closeRun();
}

std::unique_ptr<NavGraph> NavGraphBuilder::Finish()
{
    auto graph = std::make_unique<NavGraph>(true);
    if (BlockSize <= 0 || columns_ <= 0)
        return graph;
    // Only whole blocks are used: 100 columns with blocks of 32 make 3 blocks, and the last 4
    // columns get no waypoints.
    const int blocksX = columns_ / BlockSize, blocksZ = rows_ / BlockSize;
    for (int by = 0; by < blocksZ; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            blockWaypoints_.emplace_back();
            PlaceWaypoints(bx, by);
        }
    for (int by = 0; by < blocksZ; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            if (bx + 1 < blocksX)
                LinkBlocks(bx, by, bx + 1, by, true);
            if (by + 1 < blocksZ)
                LinkBlocks(bx, by, bx, by + 1, false);
        }
    for (size_t i = 0; i < waypoints_.size(); ++i) {
        const Cell& c = cells_[static_cast<size_t>(waypoints_[i])];
        // Id i equals the node count at this moment, so AddNode appends, and node indices match
        // waypoint indices for the links below.
        graph->AddNode(NavGraphNode{static_cast<int32_t>(i), c.x, c.z});
    }
    // The graph is one-way, so both orders of each pair are tested and linked separately.
    for (size_t i = 0; i < waypoints_.size(); ++i)
        for (size_t j = 0; j < waypoints_.size(); ++j)
            if (i != j && Sees(waypoints_[i], waypoints_[j]))
                graph->AddEdge(NavGraphEdge{static_cast<int>(i), static_cast<int>(j), 1.0f});
    return graph;
}

std::unique_ptr<NavGraph> NavGraphBuilder::BuildFromNavMesh(const NavMesh& mesh, float cellSize)
{
    Vec3 min, max;
    mesh.GetBounds(&min, &max);
    MakeGrid(min, max, cellSize);
    for (Cell& c : cells_) {
        Vec3 hit;
        // The segment reaches 1 unit beyond the bounds at both ends, so ground at the very top or
        // bottom is still crossed.
        c.triangle = mesh.IntersectSegment(Vec3(c.x, max.y + 1, c.z), Vec3(c.x, min.y - 1, c.z), &hit);
        c.walkable = c.triangle ? 1 : 0;
    }
    visible_ = MeshSees;
    // The cast only gets the mesh through the untyped context; MeshSees turns it back into a const
    // pointer.
    context_ = const_cast<NavMesh*>(&mesh);
    return Finish();
}

std::unique_ptr<NavGraph> NavGraphBuilder::BuildFromScene(Area& scene, float cellSize)
{
    Vec3 min, max;
    if (scene.World)
        scene.World->GetBounds(&min, &max);
    MakeGrid(min, max, cellSize);
    for (Cell& c : cells_) {
        // The cells keep a null triangle here, because SceneSees works from positions alone.
        const Area::PickResult r = scene.PickRay(Vec3(c.x, max.y + 1, c.z), Vec3(c.x, min.y - 1, c.z), Area::kPickGround);
        c.walkable = r.Kind == Area::kPickedGround ? 1 : 0;
    }
    visible_ = SceneSees;
    context_ = &scene;
    return Finish();
}
