#pragma once
#include <vector>

#include "engine/scene/texeffect.h"

// One edge of a trail: a short segment laid where the object passed, with
// its colour and alpha (0..255) and how fast they fade per second.
struct RadianceEdge {
    Vec3 Base{0, 0, 0};
    Vec3 Axis{0, 0, 0};
    float AxisLength = 0;
    float Color[3] = {0, 0, 0};
    float ColorRate[3] = {0, 0, 0};
    float Alpha = 0;
    float AlphaRate = 0;
};

// A segment's two ends, for the curve between edges.
struct EdgeSegment {
    Vec3 Base{0, 0, 0};
    Vec3 Tip{0, 0, 0};
};

// A ribbon trail: while the object moves it lays edges along its Axis and
// draws them as one strip, fading from ColorStart to ColorEnd and to nothing
// over LifeSpan. Long jumps are filled in with edges on a smooth curve.
class Radiance : public TexEffect {
public:
    static constexpr PxTypeId kTypeId{35, 32};
    // Deepest midpoint subdivision of one gap: at most 2^depth - 1 new edges,
    // whatever the threshold (a tiny one would otherwise recurse for ages).
    static constexpr int kMaxSubdivisionDepth = 8;

    Radiance() = default;
    explicit Radiance(int maxEdges) : MaxEdges(maxEdges) {}
    ~Radiance() override = default;

    // TexEffect keys, then "MaxEdges", "ColorStart", "ColorEnd", "LifeSpan",
    // "SubdivideThreshold".
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // TexEffect keys, then "Opacity", "Axis", "AxisBias".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Update(float dt) override;
    void Render() override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Radiance"; }
    PxObject* Clone() const override;
    void GetRenderStats(int32_t counters[4]) const override;

    void AddEdge(const Vec3& base, const Vec3& axis);
    void BuildCurve(const EdgeSegment& a, const EdgeSegment& a2, const EdgeSegment& b, const EdgeSegment& b2,
                    float h);
    void PopEdge();
    // Empties the ring and frees it; the next edge allocates n slots.
    void SetMaxEdges(int n);

    int GetEdgeCount() const { return count_; }
    // The i-th live edge from the oldest.
    const RadianceEdge& GetEdge(int i) const;
    const std::vector<SpriteVertex>& Vertices() const { return vertices_; }

    Vec3 Axis{0, 0, 1};
    float AxisBias = 0;
    float Opacity = 1;
    Vec3 ColorStart{1, 1, 1};
    Vec3 ColorEnd{1, 1, 1};
    float LifeSpan = 0;
    float SubdivideThreshold = 0;
    int MaxEdges = 32;

private:
    void BuildCurveAt(const EdgeSegment& a, const EdgeSegment& a2, const EdgeSegment& b, const EdgeSegment& b2,
                      float h, int depth);

    std::vector<RadianceEdge> ring_;
    std::vector<SpriteVertex> vertices_;
    int head_ = 0;  // oldest
    int tail_ = 0;  // after the newest
    int count_ = 0;
    Vec3 lastPosition_{0, 0, 0};
    bool subdividing_ = false;
};
