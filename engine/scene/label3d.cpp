/*
 * Draws a caption as a row of textured quads, finding each letter's picture by its position in
 * IndexText, which lists the equal cells of the texture from left to right. Render scales the
 * size, works out the cell and the starting point, then fills one triangle strip in world space.
 * The vertices are rebuilt on every call, while Quad.Size and the depth test are changed for the
 * drawing and put back.
 */
#include "engine/scene/label3d.h"

#include "Vexo/markup/markupnode.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

namespace {
// A caption longer than this would need more than 16-bit vertex counts.
constexpr size_t kMaxCaption = 16383;
}

bool Label3D::SerializeAnimatable(MarkupNode& node, bool write)
{
    Sprite::SerializeAnimatable(node, write);
    if (write) {
        scenexml::WriteText(node, "Caption", Caption);
        scenexml::WriteText(node, "IndexText", IndexText);
        scenexml::Write(node, "IndexTextPadding", IndexTextPadding);
        scenexml::Write(node, "Alignment", Alignment);
        scenexml::Write(node, "EnableZTest", EnableZTest);
        return true;
    }
    scenexml::ReadText(node, "Caption", &Caption);
    scenexml::ReadText(node, "IndexText", &IndexText);
    scenexml::Read(node, "IndexTextPadding", &IndexTextPadding);
    scenexml::Read(node, "Alignment", &Alignment);
    scenexml::Read(node, "EnableZTest", &EnableZTest);
    return true;
}

void Label3D::Render()
{
    vertices_.clear();
    // Returning here needs no cleanup, as Quad.Size is still untouched, and it keeps the cell
    // width below from dividing by zero.
    if (IndexText.empty() || Caption.empty())
        return;
    const FxVec2 unscaled = Quad.Size;
    const Matrix& m = WorldTransform;
    const float scale = Length(Row(m, 2));
    Quad.Size = {Quad.Size.x * scale, Quad.Size.y * scale};
    Quad.Position = Row(m, 3);
    // With ten letters in IndexText and uvSize.x 1, each cell is 0.1 wide and index 3 starts at
    // 0.3. The padding, in texels, comes off both sides of the cell.
    const float cw = uvSize.x / static_cast<float>(IndexText.size());
    float pad = 0;
    if (DcTexture* texture = Texture().GetTexture()) {
        if (texture->GetWidth() > 0)
            pad = static_cast<float>(IndexTextPadding) / static_cast<float>(texture->GetWidth());
    }
    Vec3 right(0, 0, 0), up(0, 0, 0);
    Quad.GetBillboardAxes(right, up, BillboardType);
    const float cellW = Quad.Size.x, cellH = Quad.Size.y;
    const Vec3 step = Mul(right, cellW);
    const size_t length = Caption.size() < kMaxCaption ? Caption.size() : kMaxCaption;
    const float total = cellW * static_cast<float>(length);
    Vec3 s(0, 0, 0);
    // s is the centre of the first letter. For four letters of width 1 it lies 0, 4 or 2 units
    // back along right for alignments 0, 1 and 2.
    switch (Alignment) {
    case 0:
        s = Quad.Position;
        break;
    case 1:
        s = Sub(Quad.Position, Mul(right, total));
        break;
    case 2:
        s = Add(Sub(Quad.Position, Mul(right, total / 2)), Mul(up, cellH / 2));
        break;
    default:
        break;
    }
    if (BeginRender()) {
        DxDevice* device = DxDevice::Get();
        const uint32_t color = PackSpriteColor(Quad.Color[0], Quad.Color[1], Quad.Color[2], Quad.Color[3]);
        bool savedZ = false;
        if (device) {
            device->ResetTransform(kTsWorld);
            savedZ = device->GetRenderState(kRsDepthTest);
            device->SetRenderState(kRsDepthTest, EnableZTest);
        }
        vertices_.reserve(length * 4);
        const Vec3 hx = Mul(right, cellW / 2), hy = Mul(up, cellH / 2);
        for (size_t k = 0; k < length; ++k) {
            // A letter missing from IndexText keeps its place in the row, but its texture width
            // and height are zero.
            const size_t i = IndexText.find(Caption[k]);
            float left = 0, width = 0, top = 0, height = 0;
            if (i != std::string::npos) {
                left = static_cast<float>(i) * cw + uvOffset.x + pad;
                width = cw - 2 * pad;
                top = uvOffset.y;
                height = uvSize.y;
            }
            const Vec3 a = Sub(Sub(s, hx), hy), b = Add(Sub(s, hx), hy);
            const Vec3 c = Sub(Add(s, hx), hy), d = Add(Add(s, hx), hy);
            vertices_.push_back({a.x, a.y, a.z, color, left, top + height});
            vertices_.push_back({b.x, b.y, b.z, color, left, top});
            vertices_.push_back({c.x, c.y, c.z, color, left + width, top + height});
            vertices_.push_back({d.x, d.y, d.z, color, left + width, top});
            s = Add(s, step);
        }
        if (device) {
            // One strip serves the whole row: a letter's right edge is the next one's left edge,
            // so the joining triangles have no area. Three letters give 12 vertices and 10
            // triangles, 4 of them joining.
            device->DrawPrimitiveUP(kPtTriangleStrip, vertices_.data(), SpriteVertex::Declaration(), 0,
                                    static_cast<int>(vertices_.size()) - 2);
            device->SetRenderState(kRsDepthTest, savedZ);
        }
        EndRender();
    }
    // Without this the scale would build up with each call: size 1 at scale 2 would become 2, then
    // 4.
    Quad.Size = unscaled;
}

PxObject* Label3D::Clone() const
{
    Label3D* copy = new Label3D();
    // This covers the sprite's part only, so a new label field needs its own line below.
    copy->Sprite::CopyFrom(*this);
    copy->Caption = Caption;
    copy->IndexText = IndexText;
    copy->IndexTextPadding = IndexTextPadding;
    copy->Alignment = Alignment;
    copy->EnableZTest = EnableZTest;
    return copy;
}
