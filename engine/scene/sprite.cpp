/*
 * Draws one camera-facing textured quad placed by the object's world transform, and reads and
 * writes its animatable values as child elements of a node. Render takes the axes from the quad,
 * scales them, and lets the base class's passes draw the four vertices.
 */
#include "engine/scene/sprite.h"

#include "Vexo/markup/markupnode.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

bool Sprite::SerializeAnimatable(MarkupNode& node, bool write)
{
    TexEffect::SerializeAnimatable(node, write);
    if (write) {
        std::string text;
        FormatVec2(text, Quad.Size);
        node.AddChild("Size", text);
        scenexml::Write(node, "Color", Vec3(Quad.Color[0], Quad.Color[1], Quad.Color[2]));
        scenexml::Write(node, "Opacity", Quad.Color[3]);
        text.clear();
        FormatVec2(text, Quad.CenterOffset);
        node.AddChild("CenterOffset", text);
        return true;
    }
    // Starts from the current colour, so components that the text does not supply keep their
    // values.
    Vec3 color(Quad.Color[0], Quad.Color[1], Quad.Color[2]);
    if (scenexml::Read(node, "Color", &color)) {
        Quad.Color[0] = color.x;
        Quad.Color[1] = color.y;
        Quad.Color[2] = color.z;
    }
    scenexml::Read(node, "Opacity", &Quad.Color[3]);
    if (MarkupNode* c = node.FindChild("Size")) {
        // One number gives a square.
        Quad.Size.y = 0;
        ParseVec2(c->Value(), &Quad.Size);
        if (Quad.Size.y == 0)
            Quad.Size.y = Quad.Size.x;
    }
    if (MarkupNode* c = node.FindChild("CenterOffset"))
        ParseVec2(c->Value(), &Quad.CenterOffset);
    return true;
}

void Sprite::Render()
{
    if (BeginRender()) {
        Vec3 right(0, 0, 0), up(0, 0, 0);
        Quad.GetBillboardAxes(right, up, BillboardType);
        const Matrix& m = WorldTransform;
        // The length of row 2 stands for the whole scale, so the quad is scaled evenly in both
        // directions.
        const float scale = Length(Row(m, 2));
        Quad.Position = Row(m, 3);
        right = Mul(right, scale);
        up = Mul(up, scale);
        SpriteVertex v[4];
        Quad.BuildVertices(v, right, up, uvOffset, uvSize);
        // The vertices are already in world space; a world transform left on the device would move
        // them a second time.
        if (DxDevice* device = DxDevice::Get())
            device->ResetTransform(kTsWorld);
        DrawPasses([&](DxDevice* device) {
            device->DrawPrimitiveUP(kPtTriangleStrip, v, SpriteVertex::Declaration(), 0, 2);
        });
        EndRender();
    }
    // This runs even when BeginRender declines the sprite itself.
    PxObject::Render();
}

PxObject* Sprite::Clone() const
{
    Sprite* copy = new Sprite();
    copy->CopyFrom(*this);
    return copy;
}

void Sprite::CopyFrom(const Sprite& other)
{
    TexEffect::CopyFrom(other);
    Quad = other.Quad;
}
