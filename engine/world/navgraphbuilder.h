#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Vexo/base/vec3.h"
#include "engine/world/navgraph.h"

class Area;
class NavMesh;
class NavTriangle;

// Places waypoints automatically over walkable ground: a grid of cells over
// the ground's bounds, cut into square blocks; in each block the cells that
// see the most of the block become waypoints, and the borders between
// neighbouring blocks get waypoints that see into both. Every pair of
// waypoints that see each other is linked. Used to author graphs.
class NavGraphBuilder {
public:
    struct Cell {
        float x = 0;
        float z = 0;
        const NavTriangle* triangle = nullptr;  // the ground under a mesh cell
        uint8_t walkable = 0;
    };
    // Whether a walker gets from cell a to cell b in a straight line.
    using Visibility = bool (*)(const Cell& a, const Cell& b, void* context);

    std::unique_ptr<NavGraph> BuildFromNavMesh(const NavMesh& mesh, float cellSize);
    std::unique_ptr<NavGraph> BuildFromScene(Area& scene, float cellSize);

    int BlockSize = 32;
    int WaypointsPerBlock = 20;
    float CellSize = 50.0f;

private:
    // The grid over [min, max], walkable cells marked by the caller first.
    void MakeGrid(const Vec3& min, const Vec3& max, float cellSize);
    std::unique_ptr<NavGraph> Finish();
    bool Sees(int a, int b);
    void PlaceWaypoints(int bx, int by);
    // Waypoints on the border of (bx1, by1) toward the earlier block.
    void LinkBlocks(int bx0, int by0, int bx1, int by1, bool alongColumn);
    int CellAt(int column, int row) const { return row * columns_ + column; }
    // The cells of one block, in row-major order.
    std::vector<int> BlockCells(int bx, int by) const;

    float originX_ = 0;
    float originZ_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
    Visibility visible_ = nullptr;
    void* context_ = nullptr;
    std::vector<int> waypoints_;                   // cell indices
    std::vector<std::vector<int>> blockWaypoints_;  // per block, cell indices
};
