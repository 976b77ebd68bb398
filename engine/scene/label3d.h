#pragma once
#include <string>
#include <vector>

#include "engine/scene/sprite.h"

// A short text in the scene: a row of camera-facing cells, each cut from one
// texture strip whose characters IndexText lists cell by cell. Size is one
// cell's full width and height.
class Label3D : public Sprite {
public:
    static constexpr PxTypeId kTypeId{259, 33};

    Label3D() = default;
    ~Label3D() override = default;

    // Sprite keys, then "Caption", "IndexText", "IndexTextPadding",
    // "Alignment", "EnableZTest".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    void Render() override;
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "Label"; }
    PxObject* Clone() const override;

    // The cells' vertices, four per caption byte, as the last Render built
    // them (kept for inspection; rebuilt every draw).
    const std::vector<SpriteVertex>& Vertices() const { return vertices_; }

    std::string Caption;
    std::string IndexText;
    int IndexTextPadding = 0;  // texels inside each side of a cell
    int Alignment = 2;
    bool EnableZTest = false;

private:
    std::vector<SpriteVertex> vertices_;
};
