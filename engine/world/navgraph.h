#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One waypoint, as stored in the file; id -1 marks a removed one.
struct NavGraphNode {
    int32_t id = -1;
    float x = 0;
    float z = 0;
};

// A directed link; edges read from a file cost 1.
struct NavGraphEdge {
    int from = 0;
    int to = 0;
    float cost = 1.0f;
};

// A sparse waypoint graph over the walkable ground: 2-D points with
// directed links between points that can walk to each other straight, and
// an A* search between two of them.
//
// The file: u32 N, u32 E (either negative as int32: refused), N nodes of
// (int32 id, float x, float z), E edges of (u32 from, u32 to).
class NavGraph {
public:
    using Node = NavGraphNode;
    using Edge = NavGraphEdge;

    // A one-way graph adds and removes edges in one direction only.
    explicit NavGraph(bool oneWay = true) : oneWay_(oneWay) {}

    // False for an empty name, a file that cannot be opened, negative
    // counts, a file cut short and an edge naming a node out of range (the
    // nodes and edges read before it stay).
    bool Load(const std::string& path);
    // The same from the bytes of a file.
    bool Parse(const uint8_t* data, size_t size);
    bool Save(const std::string& path);
    // The file's bytes, as Save writes them.
    std::vector<uint8_t> ToBytes() const;
    void Clear();

    // A node whose id is inside the node range replaces that node; others
    // are appended. The node count.
    int AddNode(const Node& node);
    // Nothing for indices out of range, removed nodes or an edge that
    // exists; both directions unless one-way.
    void AddEdge(const Edge& edge);
    bool RemoveEdge(int from, int to);
    bool RemoveNode(int index);
    void ClearEdges();

    Node* GetNode(int index);
    const Edge* GetEdge(int from, int to) const;
    void SetEdgeCost(int from, int to, float cost);
    int GetNodeCount() const { return static_cast<int>(nodes_.size()); }
    int CountActiveNodes() const;
    int CountEdges() const;
    const std::vector<Edge>& EdgesOf(int index) const;
    const std::string& GetFilePath() const { return filePath_; }
    bool IsOneWay() const { return oneWay_; }

    // The ids of all nodes (removed ones too) by 2-D distance from (x, z),
    // equal distances in node order.
    void SortNodesByDistance(float x, float z, std::vector<int>* ids) const;
    // The node indices from start to goal along the shortest walk by node
    // distances; [goal] when they are equal. False for indices out of range
    // or an unreachable goal.
    bool FindPath(int start, int goal, std::vector<int>* path) const;

private:
    bool HasNoEdge(int from, int to) const;
    void RemoveFirstEdge(int from, int to);
    void PurgeRemovedEdges();
    bool InRange(int i) const { return i >= 0 && i < GetNodeCount(); }

    bool oneWay_ = true;
    std::vector<Node> nodes_;
    std::vector<std::vector<Edge>> edges_;
    std::string filePath_;
};
