#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/sprite.h"

// A glow: a stack of quads, each a little further toward the viewer and
// smaller, like the cross-sections of a sphere of radius Size.x.
class Halo : public Sprite {
public:
    static constexpr PxTypeId kTypeId{37, 33};

    Halo();
    ~Halo() override = default;

    // TexEffect keys, then "LayerCount".
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // Sprite keys, then "Spin".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Render() override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Halo"; }
    PxObject* Clone() const override;
    void GetRenderStats(int32_t counters[4]) const override;

    // At least 1; the arrays are rebuilt only when the count changes.
    void SetLayerCount(int n);
    int GetLayerCount() const { return layerCount_; }
    const std::vector<SpriteVertex>& Vertices() const { return vertices_; }

    float Spin = 0;  // degrees about the view normal

private:
    int layerCount_ = 0;
    std::vector<SpriteVertex> vertices_;
    std::vector<uint16_t> indices_;
};
