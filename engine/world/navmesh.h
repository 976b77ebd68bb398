#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/base/vec3.h"
#include "engine/world/navtreenode.h"
#include "engine/world/navtriangle.h"

class NavMesh;

// A route over the navigation mesh: the points from the goal back to the
// start (goal, entry-edge midpoints, start).
struct NavPath {
    const NavMesh* Mesh = nullptr;
    Vec3 GoalPoint;
    NavTriangle* GoalTriangle = nullptr;
    Vec3 StartPoint;
    NavTriangle* StartTriangle = nullptr;
    std::vector<Vec3> Points;
};

// The walkable ground of a scene as triangles that know their neighbours,
// with an optional lookup tree. It locates points, keeps moving points on
// the ground while sliding along walls, tests straight walks, intersects
// pick segments and searches paths. 2-D work is in the x-z plane.
//
// The file: u32 n, n triangles of three (x, y, z) floats, n x 3 u32
// neighbour indices (out of range: a wall), a u8 tree flag and, when set,
// the tree depth-first (u32 k, k u32 triangle indices, u8 has-left, u8
// has-right). A file that ends after the neighbours has no tree.
class NavMesh {
public:
    // Slides along walls per MoveAlong; the rest of a movement is dropped.
    static constexpr int kMaxSlides = 16;
    // Edge crossings per MoveAlong or TraceLine at most (fewer still on
    // small meshes: a straight stretch crosses each triangle once).
    static constexpr int kMaxSteps = 1000000;

    NavMesh() = default;
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // False for an empty name, a file that cannot be opened and a file
    // that is cut short, overflows its counts or nests its tree too deep:
    // the mesh is then unchanged.
    bool Load(const std::string& path);
    // The same from the bytes of a file; the stored path is left alone.
    bool Parse(const uint8_t* data, size_t size);
    bool Save(const std::string& path) const;
    // The file's bytes, as Save writes them.
    std::vector<uint8_t> ToBytes() const;
    void Clear();
    void DeleteTriangles();

    int GetTriangleCount() const { return static_cast<int>(triangles_.size()); }
    NavTriangle* GetTriangle(int i) const;
    int IndexOf(const NavTriangle* t) const;
    void GetBounds(Vec3* min, Vec3* max) const;
    // Takes ownership; the bounds grow to hold its corners.
    void AddTriangle(std::unique_ptr<NavTriangle> t);
    const std::string& GetFilePath() const { return filePath_; }
    NavTreeNode* GetTree() const { return tree_.get(); }

    NavTriangle* FindTriangle(float x, float z) const;
    NavTriangle* FindTriangle(const Vec3& p) const { return FindTriangle(p.x, p.z); }
    NavTriangle* FindNearestTriangle(const Vec3& p) const;
    NavTriangle* IntersectSegment(const Vec3& from, const Vec3& to, Vec3* hit) const;
    // True when the straight walk stays on the mesh; otherwise hit (when
    // given) is where it leaves, its y interpolated between from and to.
    bool TraceLine(NavTriangle* start, const Vec3& from, const Vec3& to, Vec3* hit) const;
    // Moves from start toward target across triangles, sliding along walls;
    // target becomes the point reached (on its triangle's plane) and
    // reached the triangle.
    void MoveAlong(const Vec3& start, NavTriangle* triangle, Vec3& target, NavTriangle** reached) const;
    Vec3 SnapToTriangle(const NavTriangle* t, const Vec3& p) const;
    Vec3 FindNearestPoint(const Vec3& p, NavTriangle** triangle) const;
    bool FindPath(NavPath* path, NavTriangle* goal, const Vec3& goalPoint, NavTriangle* start,
                  const Vec3& startPoint);

    // A tree over all triangles; leaves hold at most limit of them. The
    // number of nodes.
    int BuildTree(int limit);
    void BuildNeighbours(float tolerance);
    bool IsNewTriangle(const NavTriangle& t, float tolerance) const;

private:
    void Open(NavTriangle* t, NavTriangle* parent, float g);
    void Expand(NavTriangle* t);
    void HeapPush(NavTriangle* t, float f);
    NavTriangle* HeapPop();
    void HeapUp(int i);
    void HeapDown(int i);
    void HeapSet(int i, std::pair<NavTriangle*, float> e);

    std::vector<std::unique_ptr<NavTriangle>> triangles_;
    Vec3 min_;
    Vec3 max_;
    std::unique_ptr<NavTreeNode> tree_;
    uint32_t searchCounter_ = 0;
    uint32_t searchId_ = 0;
    Vec3 goalPoint_;
    std::vector<std::pair<NavTriangle*, float>> heap_;
    std::string filePath_;
};
