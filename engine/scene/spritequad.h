#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/vec3.h"
#include "engine/device/vertexdeclaration.h"

// Two floats: a texture coordinate pair, a half size or an offset.
struct FxVec2 {
    float x = 0;
    float y = 0;
};

// The vertex of every textured effect quad: position, colour bytes R, G, B,
// A in memory order, one texture coordinate. 24 bytes.
struct SpriteVertex {
    float x = 0, y = 0, z = 0;
    uint32_t color = 0;  // r | g << 8 | b << 16 | a << 24
    float u = 0, v = 0;

    // The device declaration: position, colour, texture coordinate.
    static const VertexElement* Declaration();
};
static_assert(sizeof(SpriteVertex) == 24, "a sprite vertex is 24 bytes");

// One camera-facing quad: centre, half extents, a shift of the centre along
// the quad's axes and an RGBA colour.
class SpriteQuad {
public:
    SpriteQuad() = default;
    SpriteQuad(const Vec3& position, const FxVec2& size);

    // The quad's right and up axes for a billboard type, from the active
    // camera (0 faces it, 1 stands upright, 2 lies flat). Other types, or no
    // active camera, leave right and up as given.
    void GetBillboardAxes(Vec3& right, Vec3& up, unsigned billboardType) const;
    // Corners (+r,+u), (+r,-u), (-r,+u), (-r,-u) with their texture
    // coordinates, all of the quad's colour.
    void BuildVertices(SpriteVertex out[4], const Vec3& right, const Vec3& up, const FxVec2& uvOffset,
                       const FxVec2& uvSize) const;
    // On its own: one strip of two triangles, world transform identity, the
    // caller's render state.
    void Draw(const FxVec2& uvOffset, const FxVec2& uvSize, unsigned billboardType) const;

    Vec3 Position{0, 0, 0};
    FxVec2 Size{10, 10};
    FxVec2 CenterOffset{0, 0};
    float Color[4] = {1, 1, 1, 1};
};

// count quads' worth of indices: 4i, 4i+1, 4i+2, 4i+2, 4i+1, 4i+3.
void BuildQuadIndices(uint16_t* indices, int count);
// Four colour components in 0..1 as packed bytes (r lowest). Values outside
// 0..1 wrap (low 8 bits of the truncated value) rather than clamp; non-finite
// ones give 0.
uint32_t PackSpriteColor(float r, float g, float b, float a);
// The same from values already on the 0..255 scale.
uint32_t PackSpriteBytes(float r, float g, float b, float a);
// Two numbers from the front of text; the rest is returned.
std::string ParseVec2(const std::string& text, FxVec2* out);
// Appends the two numbers (one blank before them when text is not empty).
void FormatVec2(std::string& text, const FxVec2& value);
