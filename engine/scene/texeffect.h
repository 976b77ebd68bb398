#pragma once
#include "engine/device/texturesampler.h"
#include "engine/scene/dummy.h"
#include "engine/scene/spritequad.h"

// The base of the textured, blended, camera-facing effects: sprites, halos,
// ribbons, particles and labels. It owns one texture slot and brackets every
// draw with the blend, depth-write, fog and cull states it needs.
class TexEffect : public Dummy {
public:
    static constexpr PxTypeId kTypeId{32, 16};

    TexEffect() = default;
    ~TexEffect() override = default;

    // Base keys, then "BillboardType", "BlendFunction", "IsFogBound",
    // "Texture" (and the older "IsBillboard", "IsTranslucent" on reading).
    bool SerializeProperties(MarkupNode& node, bool write) override;
    // Dummy keys, then "uvOffset" and "uvSize".
    bool SerializeAnimatable(MarkupNode& node, bool write) override;
    // Every shown effect is drawn in the back-to-front pass.
    bool IsTransparent() const override { return Show; }
    PxTypeId GetTypeId() const override { return kTypeId; }
    const char* GetTypeName() const override { return "TexEffect"; }
    PxObject* Clone() const override;
    void GetRenderStats(int32_t counters[4]) const override;

    // Sets up blending, texture stage 0 and the two-pass flag; always true.
    virtual bool BeginRender();
    // Puts back blend, depth write, fog, cull and the blend factors (not
    // lighting, which stays off).
    virtual void EndRender();

    void CopyFrom(const TexEffect& other);
    TextureSampler& Texture() { return texture_; }
    const TextureSampler& Texture() const { return texture_; }
    bool IsTwoPass() const { return twoPass_; }

    FxVec2 uvOffset{0, 0};
    FxVec2 uvSize{1, 1};
    unsigned BillboardType = 0;  // 0 faces the camera, 1 upright, 2 flat
    unsigned BlendFunction = 0;  // 0 additive, 1 alpha, 2 alpha pass + additive
    bool IsFogBound = false;

protected:
    // Draws twice (alpha-blended, then additive) when the two-pass flag is
    // set, else once; draw does one pass.
    template <class F>
    void DrawPasses(F draw);

private:
    TextureSampler texture_;
    bool twoPass_ = false;
    bool savedBlend_ = false;
    bool savedDepthWrite_ = false;
    bool savedFog_ = false;
    bool savedCull_ = false;
    int savedSrc_ = 0;
    int savedDst_ = 0;
};

#include "engine/device/dxdevice.h"

template <class F>
void TexEffect::DrawPasses(F draw)
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    if (twoPass_) {
        device->SetBlendFunc(kBlendSrcAlpha, kBlendInvSrcAlpha);
        draw(device);
        device->SetBlendFunc(kBlendSrcAlpha, kBlendOne);
    }
    draw(device);
}
