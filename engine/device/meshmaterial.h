#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "engine/device/dctexture.h"
#include "engine/device/deviceresource.h"
#include "engine/device/devicetypes.h"
#include "engine/device/matrix.h"

class DxShaderProgram;
class DxTexture;
class MeshMaterial;

// A named effect file. The GL ES 1.x device has no shader programs, so an
// effect never applies and drawing falls back to the material's stages; the
// file is still read once so that a missing one shows in the file log.
class DcEffect : public DeviceResource {
public:
    DcEffect() = default;
    ~DcEffect() override = default;

    virtual DcEffect* Clone() const;
    virtual const char* GetTypeName() const { return "DcEffect"; }
    virtual bool CheckProgram() const { return true; }

    // False when there is no program (always, on this device).
    bool Apply(MeshMaterial* material);
    void Load();

    std::string Name;
    std::string Folder;
    bool Tried = false;

private:
    DxShaderProgram* program_ = nullptr;  // never created on this device
};

// The render state of one group of triangles: fixed-function colours, up to
// three diffuse textures, alpha test and depth switches, and a colour factor
// the owner sets before drawing. ApplyColors then Apply send it; Apply always
// ends with a disabled stage.
class MeshMaterial {
public:
    enum Kind { kPlain = 0, kDualTexture = 1, kBumpEnv = 2, kLightmap = 3 };

    MeshMaterial();
    MeshMaterial(const MeshMaterial&) = delete;
    MeshMaterial& operator=(const MeshMaterial&) = delete;
    virtual ~MeshMaterial();

    virtual MeshMaterial* Clone() const;
    virtual void ApplyColors();
    virtual void Apply();
    // Kinds 0, 2, 3 have a matrix for stage 0 only; kind 1 for stages 0-3.
    virtual void EnableTextureTransform(int stage, bool on);
    virtual Matrix* GetTextureTransform(int stage) const;
    // Enables the stage's matrix and sets its translation row; false when
    // this kind has no matrix for the stage.
    bool SetTextureTranslation(int stage, float u, float v);
    virtual int GetKind() const { return kPlain; }
    virtual void CollectTextures(std::vector<DcTexture*>& list) const;

    // The base fields of any kind.
    void CopyFrom(const MeshMaterial& other);
    bool IsTranslucent() const;
    DcEffect* GetEffect() const { return effect_.Get(); }
    void SetEffect(DcEffect* effect) { effect_ = effect; }

    MaterialColors Colors;
    RefPtr<DcTexture> Textures[3];
    uint8_t TexCoordSet = 0;
    uint8_t AlphaRef = 0;
    uint8_t DepthWrite = 1;
    uint8_t DepthTest = 1;
    uint8_t ExplicitColor = 1;
    uint8_t ShadowReceiver = 0;
    float ColorFactor[4] = {1, 1, 1, 1};

protected:
    // Stage helpers: each takes the next free stage and returns the next.
    int SetupBaseStages();
    int AddTerrainMapStages(int s);
    int AddDiffuseStage(int s);
    int AddColorFactorStage(int s);
    int DisableStage(int s);
    // Texture (or none), its sampler state, its coordinate set.
    static void SetStageTexture(int stage, DcTexture* texture);
    static void SetStageMatrix(int stage, const Matrix* matrix);

    std::unique_ptr<Matrix> transform0_;

private:
    RefPtr<DcEffect> effect_;
};

// Up to three second maps over the base texture, each with an optional mask
// and blend factor.
class DualTextureMaterial : public MeshMaterial {
public:
    DualTextureMaterial();
    MeshMaterial* Clone() const override;
    void Apply() override;
    void EnableTextureTransform(int stage, bool on) override;
    Matrix* GetTextureTransform(int stage) const override;
    int GetKind() const override { return kDualTexture; }
    void CollectTextures(std::vector<DcTexture*>& list) const override;
    void CopyDualFrom(const DualTextureMaterial& other);

    RefPtr<DcTexture> Maps[3];
    RefPtr<DcTexture> Masks[3];
    float BlendFactors[3] = {1, 1, 1};
    uint8_t MapTexCoordSets[3] = {0, 0, 0};
    uint8_t ModulateAfterBlend = 1;
    uint8_t FullStrength = 1;

private:
    std::unique_ptr<Matrix> transforms_[3];  // stages 1-3
};

// An environment map added over the base, optionally perturbed by a bump map.
class BumpEnvMaterial : public MeshMaterial {
public:
    MeshMaterial* Clone() const override;
    void Apply() override;
    int GetKind() const override { return kBumpEnv; }
    void CollectTextures(std::vector<DcTexture*>& list) const override;

    RefPtr<DcTexture> EnvironmentMap;
    RefPtr<DcTexture> BumpMap;
    float Bumpiness = 1;
};

// A light map (set by the owning model) darkening the base texture.
class LightmapMaterial : public MeshMaterial {
public:
    MeshMaterial* Clone() const override;
    void Apply() override;
    int GetKind() const override { return kLightmap; }

    RefPtr<DcTexture> LightMap;
    uint8_t LightMapTexCoordSet = 1;
};

// The shared 2 x 2 solid texture of the terrain-map and light-map stages.
bool CreateSolidTexture();
// Uploads only when colour differs from the one last written.
bool FillSolidTexture(uint32_t color);
void ReleaseSolidTexture();
DxTexture* GetSolidTexture();
// The number of uploads made so far (tests and diagnostics).
int GetSolidTextureUploads();

// The scene's terrain map, read by the terrain-map stages.
void SetTerrainMapTexture(DcTexture* texture);
DcTexture* GetTerrainMapTexture();
