/*
 * Reads, writes and copies a textured effect's settings and brackets its drawing with device
 * states. BeginRender saves the states that EndRender puts back, then sets its own; the drawing
 * between them goes through DrawPasses. The saved values are one set per object, so the two calls
 * must pair up and not nest on the same effect. BeginRender also decides from the blend mode and
 * the texture whether DrawPasses runs once or twice.
 */
#include "engine/scene/texeffect.h"

#include "Vexo/markup/markupnode.h"
#include "engine/device/dxdevice.h"
#include "engine/scene/scenexml.h"

bool TexEffect::SerializeProperties(MarkupNode& node, bool write)
{
    PxObject::SerializeProperties(node, write);
    if (write) {
        scenexml::Write(node, "BillboardType", BillboardType);
        scenexml::Write(node, "BlendFunction", BlendFunction);
        scenexml::Write(node, "IsFogBound", IsFogBound);
        texture_.Serialize(node.AddChild("Texture", std::string()), true);
        return true;
    }
    if (MarkupNode* t = node.FindChild("Texture"))
        texture_.Serialize(*t, false);
    scenexml::Read(node, "IsFogBound", &IsFogBound);
    bool flag = false;
    // The two older flags are read before the numeric keys, so a node holding both ends up with
    // the number: IsTranslucent true sets BlendFunction to 1, then a BlendFunction of 2 replaces
    // it.
    if (scenexml::Read(node, "IsBillboard", &flag))
        BillboardType = flag ? 1 : 0;
    flag = false;
    if (scenexml::Read(node, "IsTranslucent", &flag))
        BlendFunction = flag ? 1 : 0;
    int value = 0;
    if (scenexml::Read(node, "BillboardType", &value))
        BillboardType = static_cast<unsigned>(value);
    value = 0;
    if (scenexml::Read(node, "BlendFunction", &value))
        BlendFunction = static_cast<unsigned>(value);
    return true;
}

bool TexEffect::SerializeAnimatable(MarkupNode& node, bool write)
{
    Dummy::SerializeAnimatable(node, write);
    if (write) {
        std::string text;
        FormatVec2(text, uvOffset);
        node.AddChild("uvOffset", text);
        text.clear();
        FormatVec2(text, uvSize);
        node.AddChild("uvSize", text);
        return true;
    }
    if (MarkupNode* c = node.FindChild("uvOffset"))
        ParseVec2(c->Value(), &uvOffset);
    if (MarkupNode* c = node.FindChild("uvSize"))
        ParseVec2(c->Value(), &uvSize);
    return true;
}

PxObject* TexEffect::Clone() const
{
    TexEffect* copy = new TexEffect();
    copy->CopyFrom(*this);
    return copy;
}

void TexEffect::CopyFrom(const TexEffect& other)
{
    Dummy::CopyFrom(other);
    uvOffset = other.uvOffset;
    uvSize = other.uvSize;
    BillboardType = other.BillboardType;
    BlendFunction = other.BlendFunction;
    IsFogBound = other.IsFogBound;
    texture_.CopyFrom(other.texture_);
}

void TexEffect::GetRenderStats(int32_t counters[4]) const
{
    PxObject::GetRenderStats(counters);
    counters[0] += texture_.GetMemorySize();
}

bool TexEffect::BeginRender()
{
    DxDevice* device = DxDevice::Get();
    // Cleared up front, so that a missing device or texture cannot leave the choice of an earlier
    // draw standing.
    twoPass_ = false;
    if (!device)
        return true;
    savedBlend_ = device->GetRenderState(kRsAlphaBlend);
    savedDepthWrite_ = device->GetRenderState(kRsDepthWrite);
    savedFog_ = device->GetRenderState(kRsFog);
    savedCull_ = device->GetRenderState(kRsCullFace);
    device->GetBlendFunc(&savedSrc_, &savedDst_);

    device->SetRenderState(kRsAlphaBlend, true);
    // With depth writes off, a see-through surface does not hide blended surfaces drawn after it.
    device->SetRenderState(kRsDepthWrite, false);
    // Mode 2 starts with the additive factors as well; DrawPasses switches to alpha blending for
    // its first pass and back again for the second.
    if (BlendFunction == 1)
        device->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
    else
        device->SetBlendFunc(kBlendSrcAlpha, kBlendOne);
    if (!IsFogBound)
        device->SetRenderState(kRsFog, false);
    device->SetRenderState(kRsLighting, false);
    device->SetRenderState(kRsCullFace, false);

    DcTexture* texture = texture_.GetTexture();
    if (texture && texture->GetTexture()) {
        device->SetTexture(0, texture->GetTexture());
        device->SetTextureTransform(0, nullptr);
        device->SetTextureColorOp(0, kTopModulate, kTaTexture, kTaDiffuse);
        device->SetTextureAlphaOp(0, kTopModulate, kTaTexture, kTaDiffuse);
        device->SetTexCoordIndex(0, 0);
        // Disabling stage 1 ends the chain, so the result is texture times diffuse, whatever an
        // earlier draw left in that stage.
        device->SetTextureColorOp(1, kTopDisable, kTaTexture, kTaCurrent);
        device->SetTextureAlphaOp(1, kTopDisable, kTaTexture, kTaCurrent);
        texture->ApplySampler(0);
        // The alpha pass is only worth drawing when the texture has alpha; without it mode 2 is a
        // single additive draw.
        twoPass_ = BlendFunction == 2 && texture->HasAlpha();
    } else {
        device->SetTexture(0, nullptr);
        device->SetTextureTransform(0, nullptr);
    }
    return true;
}

void TexEffect::EndRender()
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    device->SetRenderState(kRsAlphaBlend, savedBlend_);
    device->SetRenderState(kRsDepthWrite, savedDepthWrite_);
    device->SetRenderState(kRsFog, savedFog_);
    device->SetRenderState(kRsCullFace, savedCull_);
    // DrawPasses changes the blend factors too, so they are restored here even when BeginRender's
    // own choice matched the saved pair.
    device->SetBlendFunc(savedSrc_, savedDst_);
}
