/*
 * Builds the vertices of camera-facing quads, with helpers for packed colours, quad indices and
 * pairs of numbers in text. A draw first gets the right and up axes from the active camera, then
 * expands centre and half extents into four corners in strip order, and submits them with an
 * identity world transform.
 */
#include "engine/scene/spritequad.h"

#include <cmath>

#include "Vexo/base/valuetext.h"
#include "engine/device/dxdevice.h"
#include "engine/device/matrix.h"
#include "engine/scene/dccamera.h"
#include "engine/scene/fxvec.h"

using namespace fxvec;

const VertexElement* SpriteVertex::Declaration()
{
    // The order and sizes must follow the fields of SpriteVertex: 12 bytes of position, 4 of
    // colour and 8 of texture coordinate make 24.
    static const VertexElement kDecl[] = {
        {kUsagePosition, kTypeFloat3}, {kUsageColor, kTypeColor}, {kUsageTexCoord, kTypeFloat2}, {kUsageEnd, 0}};
    return kDecl;
}

SpriteQuad::SpriteQuad(const Vec3& position, const FxVec2& size) : Position(position), Size(size) {}

void SpriteQuad::GetBillboardAxes(Vec3& right, Vec3& up, unsigned billboardType) const
{
    const DcCamera* camera = DcCamera::Active();
    if (!camera)
        return;
    const Matrix& w = camera->WorldMatrix;
    // The sign of right depends on the depth convention, so that the quad is not mirrored on
    // screen.
    const bool leftHanded = GetDepthConvention() != 0;
    switch (billboardType) {
    case 0:
        right = leftHanded ? Row(w, 0) : Mul(Row(w, 0), -1.0f);
        up = Row(w, 1);
        break;
    case 1: {
        const Vec3 f = Row(w, 2);
        up = Vec3(0, 1, 0);
        // This is the cross product of the vertical up and the camera's forward row: f = (0, 0, 1)
        // gives (1, 0, 0).
        right = Vec3(f.z, 0, -f.x);
        break;
    }
    case 2:
        right = leftHanded ? Vec3(1, 0, 0) : Vec3(-1, 0, 0);
        // Up turns round when the camera passes the quad's height, which reverses the winding for
        // a view from the other side.
        up = w.m[3][1] > Position.y ? Vec3(0, 0, 1) : Vec3(0, 0, -1);
        break;
    default:
        break;
    }
}

uint32_t PackSpriteColor(float r, float g, float b, float a)
{
    // For example (1, 0.5, 0, 1) becomes the bytes 255, 127, 0, 255, packed as 0xFF007FFF.
    return PackSpriteBytes(r * 255.0f, g * 255.0f, b * 255.0f, a * 255.0f);
}

uint32_t PackSpriteBytes(float r, float g, float b, float a)
{
    const float c[4] = {r, g, b, a};
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        const double v = static_cast<double>(c[i]);
        uint32_t byte = 0;
        // Truncation wraps like the low byte of an integer; a 64-bit
        // intermediate keeps negative and large values defined.
        if (std::isfinite(v) && std::fabs(v) < 9.0e18)
            byte = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(v)) & 0xFFu);
        // By this point 257.5 has become 1 and -1 has become 255. The bound of 9.0e18 lies below
        // 2^63, so the cast to int64_t stays defined.
        packed |= byte << (8 * i);
    }
    return packed;
}

void SpriteQuad::BuildVertices(SpriteVertex out[4], const Vec3& right, const Vec3& up, const FxVec2& uvOffset,
                               const FxVec2& uvSize) const
{
    // The offset is measured along the given axes, so a caller that scales the axes scales the
    // offset as well as the size.
    const Vec3 base = Add(Add(Position, Mul(right, CenterOffset.x)), Mul(up, CenterOffset.y));
    const uint32_t color = PackSpriteColor(Color[0], Color[1], Color[2], Color[3]);
    const Vec3 r = Mul(right, Size.x);
    const Vec3 u = Mul(up, Size.y);
    const Vec3 corners[4] = {Add(Add(base, r), u), Sub(Add(base, r), u), Add(Sub(base, r), u), Sub(Sub(base, r), u)};
    const float us[4] = {uvOffset.x + uvSize.x, uvOffset.x + uvSize.x, uvOffset.x, uvOffset.x};
    // v grows downwards, so the +up corners take uvOffset.y. An offset of (0.5, 0) and a size of
    // (0.5, 0.5) give u = 1, 1, 0.5, 0.5 and v = 0, 0.5, 0, 0.5.
    const float vs[4] = {uvOffset.y, uvOffset.y + uvSize.y, uvOffset.y, uvOffset.y + uvSize.y};
    for (int i = 0; i < 4; ++i) {
        out[i].x = corners[i].x;
        out[i].y = corners[i].y;
        out[i].z = corners[i].z;
        out[i].color = color;
        out[i].u = us[i];
        out[i].v = vs[i];
    }
}

void SpriteQuad::Draw(const FxVec2& uvOffset, const FxVec2& uvSize, unsigned billboardType) const
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    // Zero axes are the fallback: without a camera all four corners fall on one point and nothing
    // is visible.
    Vec3 right(0, 0, 0), up(0, 0, 0);
    GetBillboardAxes(right, up, billboardType);
    SpriteVertex v[4];
    BuildVertices(v, right, up, uvOffset, uvSize);
    device->ResetTransform(kTsWorld);
    device->DrawPrimitiveUP(kPtTriangleStrip, v, SpriteVertex::Declaration(), 0, 2);
}

void BuildQuadIndices(uint16_t* indices, int count)
{
    for (int i = 0; i < count; ++i) {
        // Quad 1 gives 4, 5, 6, 6, 5, 7, the same two triangles as the strip. Sixteen-bit indices
        // reach 16384 quads, whose last index is 65535; indices needs room for 6 * count values.
        const uint16_t b = static_cast<uint16_t>(4 * i);
        uint16_t* q = indices + 6 * i;
        q[0] = b;
        q[1] = static_cast<uint16_t>(b + 1);
        q[2] = static_cast<uint16_t>(b + 2);
        q[3] = static_cast<uint16_t>(b + 2);
        q[4] = static_cast<uint16_t>(b + 1);
        q[5] = static_cast<uint16_t>(b + 3);
    }
}

std::string ParseVec2(const std::string& text, FxVec2* out)
{
    // The second number is read from the text left over by the first.
    std::string rest = ParseValue<float>(text, &out->x);
    return ParseValue<float>(rest, &out->y);
}

void FormatVec2(std::string& text, const FxVec2& value)
{
    AppendValue<float>(text, value.x);
    AppendValue<float>(text, value.y);
}
