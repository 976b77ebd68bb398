/*
 * Builds the quads in memory on every Render call, already in world space, and draws them with one
 * indexed call. SetLayerCount sizes both arrays and fills the indices, which stay fixed until the
 * count changes; Render only rewrites the vertices. Construction, loading and cloning all go
 * through SetLayerCount, so the arrays match layerCount_ whenever Render runs.
 */
#include "engine/scene/halo.h"

#include <cmath>

#include "Vexo/markup/markupnode.h"
#include "engine/scene/fxvec.h"
#include "engine/scene/scenexml.h"

using namespace fxvec;

namespace {
// More layers than 16-bit indices can address are not drawn.
constexpr int kMaxLayers = 16383;
}

Halo::Halo() { SetLayerCount(5); }

bool Halo::SerializeProperties(MarkupNode& node, bool write)
{
    TexEffect::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "LayerCount", layerCount_);
        return true;
    }
    int n = layerCount_;
    if (scenexml::Read(node, "LayerCount", &n))
        SetLayerCount(n);
    return true;
}

bool Halo::SerializeAnimatable(MarkupNode& node, bool write)
{
    Sprite::SerializeAnimatable(node, write);
    if (write) {
        scenexml::Write(node, "Spin", Spin);
        return true;
    }
    scenexml::Read(node, "Spin", &Spin);
    return true;
}

void Halo::SetLayerCount(int n)
{
    if (n <= 0)
        n = 1;
    if (n > kMaxLayers)
        n = kMaxLayers;
    // layerCount_ starts at 0, which the clamp rules out, so the constructor's call gets past this
    // test and builds the arrays.
    if (n == layerCount_)
        return;
    layerCount_ = n;
    vertices_.assign(static_cast<size_t>(n) * 4, SpriteVertex());
    indices_.assign(static_cast<size_t>(n) * 6, 0);
    BuildQuadIndices(indices_.data(), n);
}

void Halo::Render()
{
    Vec3 right(0, 0, 0), up(0, 0, 0);
    Quad.GetBillboardAxes(right, up, BillboardType);
    const Vec3 n = Cross(right, up);
    if (Spin != 0) {
        // Rotate takes half the angle, so a Spin of 90 degrees gives 0.785 radians.
        const float half = Spin * 3.14159265358979f / 360.0f;
        right = Rotate(right, n, half);
        // Taking up from the turned right keeps the pair perpendicular without a second rotation.
        up = Cross(n, right);
    }
    const Vec3 step = Mul(n, Quad.Size.x / layerCount_);
    const Matrix& m = WorldTransform;
    const float scale = Length(Row(m, 2));
    Quad.Position = Row(m, 3);
    for (int i = 0; i < layerCount_; ++i) {
        const float t = static_cast<float>(i) / layerCount_;
        // The sizes follow a circle: with five layers t runs from 0 to 0.8 and the factor falls
        // from 1 to 0.6, times the scale.
        const float factor = scale * std::sqrt(1.0f - t * t);
        Quad.BuildVertices(&vertices_[static_cast<size_t>(i) * 4], Mul(right, factor), Mul(up, factor), uvOffset,
                           uvSize);
        Quad.Position = Add(Quad.Position, step);
    }
    if (BeginRender()) {
        // The vertices already hold world positions.
        if (DxDevice* device = DxDevice::Get())
            device->ResetTransform(kTsWorld);
        DrawPasses([&](DxDevice* device) {
            device->DrawIndexedPrimitiveUP(kPtTriangleList, vertices_.data(), SpriteVertex::Declaration(),
                                           indices_.data(), false, 0, layerCount_ * 2);
        });
        EndRender();
    }
    PxObject::Render();
}

PxObject* Halo::Clone() const
{
    Halo* copy = new Halo();
    copy->CopyFrom(*this);
    copy->Spin = Spin;
    copy->SetLayerCount(layerCount_);
    return copy;
}

void Halo::GetRenderStats(int32_t counters[4]) const
{
    TexEffect::GetRenderStats(counters);
    counters[1] += layerCount_ * 96;
    counters[2] += layerCount_ * 12;
}
