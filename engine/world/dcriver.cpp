/*
 * Draws a flat water surface as textured squares, one for each set bit of a bitmap, in two blended
 * layers. Build turns the bits into cells and makes the vertex buffer, and Fill writes the
 * vertices and the bounding box; without a buffer Fill, Render and DrawPrimitive do nothing.
 * Update slides each layer's texture through its material's matrix, so the vertices stay untouched
 * while the water moves. Serialize has to come before Build, because the grid size and height it
 * reads end up in the vertices.
 */
#include "engine/world/dcriver.h"

#include <cmath>

#include "Vexo/base/valuetext.h"
#include "Vexo/markup/markupnode.h"
#include "engine/device/debugoutput.h"
#include "engine/device/dxdevice.h"
#include "engine/device/texturemanager.h"
#include "engine/scene/dccamera.h"
#include "engine/world/dibfile.h"
#include "engine/world/worldxml.h"

namespace {

const VertexElement kRiverDeclaration[] = {{kUsagePosition, kTypeFloat3},
                                           {kUsageNormal, kTypeFloat3},
                                           {kUsageTexCoord, kTypeFloat2},
                                           {kUsageEnd, 0}};

struct RiverVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// Build's 192 bytes per cell are six of these, and Fill uses the size as its stride, so the
// struct, the declaration and that number must change together.
static_assert(sizeof(RiverVertex) == 32, "a river vertex is 32 bytes");

}  // namespace

// Made once here; the other methods use Material without a null test.
DcRiver::sRiverLayer::sRiverLayer() : Material(std::make_unique<MeshMaterial>()) {}

bool DcRiver::sRiverLayer::Serialize(MarkupNode& element, bool write)
{
    if (write)
        return true;
    // An absent element leaves its field as it was.
    if (MarkupNode* child = element.FindChild("Texture"))
        if (!child->Value().empty())
            SetTexture(child->Value());
    if (MarkupNode* child = element.FindChild("Opacity"))
        ParseValue(child->Value(), &Material->Colors.diffuse[3]);
    worldxml::ReadPair(element, "UV", &UVScale[0], &UVScale[1]);
    worldxml::ReadPair(element, "UV_Speed", &UVSpeed[0], &UVSpeed[1]);
    return true;
}

void DcRiver::sRiverLayer::SetTexture(const std::string& fileName)
{
    TextureManager* manager = TextureManager::Get();
    DcTexture* texture = manager ? manager->GetTexture(fileName) : nullptr;
    if (!texture) {
        // The empty slot makes DrawLayer skip this layer, while TextureFile keeps the last name
        // that loaded.
        Material->Textures[0] = nullptr;
        DebugOutput::Write("sRiverLayer: Read texture " + fileName + " failed.\n");
        return;
    }
    Material->Textures[0] = texture;
    TextureFile = fileName;
}

DcRiver::DcRiver() = default;
DcRiver::~DcRiver() = default;

bool DcRiver::Serialize(MarkupNode& element, bool write)
{
    if (write)
        return true;
    if (MarkupNode* child = element.FindChild("GridSize"))
        ParseValue(child->Value(), &GridSize);
    if (MarkupNode* child = element.FindChild("Height"))
        ParseValue(child->Value(), &Height);
    if (MarkupNode* child = element.FindChild("Layer1"))
        Layer1.Serialize(*child, false);
    if (MarkupNode* child = element.FindChild("Layer2"))
        Layer2.Serialize(*child, false);
    return true;
}

void DcRiver::Build(int width, int height, const std::vector<uint8_t>& data)
{
    // The old surface is dropped first, so bad input or a failed buffer leaves nothing to draw
    // rather than a stale river.
    buffer_ = nullptr;
    cells_.clear();
    box_.SetEmpty();
    triangles_ = 0;
    if (width <= 0 || height <= 0 || data.size() < DibFile::PixelBytes(width, height, 1))
        return;
    const float g = static_cast<float>(GridSize);
    for (int b = 0; b < width; ++b) {
        for (int i = 0; i < height; ++i) {
            // Rows are packed without padding, i counts up from the last row, and bits run from
            // the high end of a byte. With width 16, height 4, column 3 and i 1 the bit is 3 + 16
            // * 2 = 35, which is byte 4, mask 0x10.
            const uint64_t bit = static_cast<uint64_t>(b) + static_cast<uint64_t>(width) * (height - 1 - i);
            if (data[static_cast<size_t>(bit >> 3)] & (0x80 >> (bit & 7)))
                cells_.emplace_back(b * g, i * g);
        }
    }
    triangles_ = 2 * static_cast<int>(cells_.size());
    if (cells_.empty())
        return;
    DxDevice* device = DxDevice::Get();
    auto buffer = RefPtr<DxVertexBuffer>::Adopt(device ? device->CreateVertexBuffer() : nullptr);
    // Computed in 64 bits because the size is passed on as an int: 11,184,810 cells still fit, one
    // more does not.
    const int64_t bytes = static_cast<int64_t>(cells_.size()) * 192;
    if (!buffer || bytes > INT32_MAX || !buffer->Create(nullptr, static_cast<int>(bytes), kRiverDeclaration, false)) {
        DebugOutput::Write("DcRiver: Fail to create vertex buffer.\n");
        return;
    }
    // Kept only after Create succeeded, so the other methods need no more than a null test.
    buffer_ = buffer;
    Fill();
}

void DcRiver::Fill()
{
    if (cells_.empty() || !buffer_)
        return;
    void* data = nullptr;
    if (!buffer_->Lock(&data, 0, 0, kLockWrite) || !data)
        return;
    RiverVertex* v = static_cast<RiverVertex*>(data);
    const float g = static_cast<float>(GridSize), h = Height;
    for (const auto& cell : cells_) {
        const float x = cell.first, z = cell.second;
        // Two triangles per cell, with the corners of the diagonal repeated because the list has
        // no indices. u falls from 1 to 0 along z and v rises from 0 to 1 along x, so each cell
        // spans one repeat of the texture.
        const RiverVertex six[6] = {{x, h, z, 0, 1, 0, 1, 0},         {x, h, z + g, 0, 1, 0, 0, 0},
                                    {x + g, h, z + g, 0, 1, 0, 0, 1}, {x + g, h, z + g, 0, 1, 0, 0, 1},
                                    {x + g, h, z, 0, 1, 0, 1, 1},     {x, h, z, 0, 1, 0, 1, 0}};
        for (const RiverVertex& vertex : six)
            *v++ = vertex;
    }
    // Has to run before Unlock, while data still points at the vertices; x, y, z come first in
    // each, so the stride alone finds the positions.
    box_.FromPoints(data, cells_.size() * 6, sizeof(RiverVertex));
    buffer_->Unlock();
}

void DcRiver::Update(float dt)
{
    for (sRiverLayer* layer : {&Layer1, &Layer2}) {
        layer->Material->EnableTextureTransform(0, true);
        // UVScale only multiplies the speed below; the matrix itself gets no scaling, as its upper
        // 2x2 is reset to identity.
        Matrix* m = layer->Material->GetTextureTransform(0);
        if (!m)
            continue;
        (*m)(0, 0) = 1;
        (*m)(0, 1) = 0;
        (*m)(1, 0) = 0;
        (*m)(1, 1) = 1;
        // Row 2 holds the offset and is its own running total. At speed 0.5, scale 2 and dt 0.1 it
        // grows by 0.1, so 3.95 wraps to 0.05; the wrap drops four whole repeats, which does not
        // show on a repeating texture. A result that is not finite becomes 0, since a NaN kept
        // here would spoil every later sum.
        const float du = std::fmod((*m)(2, 0) + layer->UVSpeed[0] * layer->UVScale[0] * dt, 4.0f);
        const float dv = std::fmod((*m)(2, 1) + layer->UVSpeed[1] * layer->UVScale[1] * dt, 4.0f);
        (*m)(2, 0) = std::isfinite(du) ? du : 0.0f;
        (*m)(2, 1) = std::isfinite(dv) ? dv : 0.0f;
    }
}

bool DcRiver::BeginRender()
{
    // The test that can fail comes before any state is saved or changed, so after false there is
    // nothing for EndRender to undo.
    DxDevice* device = DxDevice::Get();
    if (!device || !device->SetStreamSource(buffer_.Get())) {
        DebugOutput::Write("DcRiver::BeginRender() SetStreamSource(0) failed.\n");
        return false;
    }
    savedBlend_ = device->GetRenderState(kRsAlphaBlend);
    savedCull_ = device->GetRenderState(kRsCullFace);
    device->GetBlendFunc(&savedSrc_, &savedDst_);
    device->SetRenderState(kRsAlphaBlend, true);
    device->SetRenderState(kRsCullFace, false);
    device->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    device->SetRenderState(kRsLighting, true);
    device->SetRenderState(kRsColorMaterial, false);
    return true;
}

void DcRiver::EndRender()
{
    // Call only after BeginRender returned true: the device is used without a test, and the saved
    // states come from that call.
    DxDevice* device = DxDevice::Get();
    device->SetRenderState(kRsAlphaBlend, savedBlend_);
    device->SetRenderState(kRsCullFace, savedCull_);
    device->SetBlendFunc(savedSrc_, savedDst_);
}

bool DcRiver::DrawLayer(sRiverLayer& layer, const char* failure)
{
    // A layer without a texture counts as drawn, so Render still goes on to the other one.
    if (!layer.Material->Textures[0])
        return true;
    layer.Material->ExplicitColor = 0;
    layer.Material->ApplyColors();
    layer.Material->Apply();
    if (DxDevice::Get()->DrawPrimitive(kPtTriangleList, 0, triangles_))
        return true;
    DebugOutput::Write(failure);
    return false;
}

void DcRiver::Render()
{
    if (!buffer_ || !Visible)
        return;
    // Without an active camera the river is drawn with no visibility test.
    DcCamera* camera = DcCamera::Active();
    if (camera && !camera->IsBoxVisible(box_.Min(), box_.Max()))
        return;
    if (!BeginRender())
        return;
    if (!cells_.empty()) {
        DxDevice* device = DxDevice::Get();
        device->SetTransform(kTsWorld, nullptr);
        if (DrawLayer(Layer1, "DcRiver::RenderRiver() DrawPrimitive for layer 0 failed.\n")) {
            // The second layer is added to what is already there instead of covering it, so it can
            // only brighten the picture.
            if (Layer2.Material->Textures[0])
                device->SetBlendFunc(kBlendSrcAlpha, kBlendOne);
            DrawLayer(Layer2, "DcRiver::RenderRiver() DrawPrimitive for layer 1 failed.\n");
        }
    }
    // Reached after a failed draw too, so the saved states still come back.
    EndRender();
}

// Draws the bare geometry once, with whatever material, blending and transform are already set;
// unlike Render it changes no render state.
void DcRiver::DrawPrimitive()
{
    if (!buffer_ || !Visible)
        return;
    DcCamera* camera = DcCamera::Active();
    if (camera && !camera->IsBoxVisible(box_.Min(), box_.Max()))
        return;
    DxDevice* device = DxDevice::Get();
    if (!device->SetStreamSource(buffer_.Get())) {
        DebugOutput::Write("DcRiver::DrawPrimitive() SetStreamSource(0) failed.\n");
        return;
    }
    if (!device->DrawPrimitive(kPtTriangleList, 0, triangles_))
        DebugOutput::Write("DcRiver::DrawPrimitive() DrawPrimitive failed.\n");
}

void DcRiver::SetHeight(float h)
{
    // Written this way round so that NaN is refused along with negative heights.
    if (!(h >= 0))
        return;
    Height = h;
    // Before Build there is no buffer and Fill returns at once; the new height is then used when
    // Build fills one.
    Fill();
}

void DcRiver::SetGridSize(uint32_t g)
{
    GridSize = g;
    Fill();
}

void DcRiver::CollectTextures(std::vector<DcTexture*>& list) const
{
    Layer1.Material->CollectTextures(list);
    Layer2.Material->CollectTextures(list);
}
