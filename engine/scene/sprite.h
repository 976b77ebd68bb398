#pragma once
#include "engine/scene/spritequad.h"
#include "engine/scene/texeffect.h"

// One textured quad facing the camera, sized, tinted and faded by its
// animatable "Size", "Color", "Opacity" and "CenterOffset".
class Sprite : public TexEffect {
public:
    static constexpr PxTypeId kTypeId{33, 32};

    Sprite() = default;
    ~Sprite() override = default;

    // TexEffect keys, then "Size", "Color", "Opacity", "CenterOffset".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Render() override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Sprite"; }
    PxObject* Clone() const override;

    void CopyFrom(const Sprite& other);

    SpriteQuad Quad;
};
