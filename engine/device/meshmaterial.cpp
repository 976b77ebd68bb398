/*
 * Translates materials into texture stages and render states of the one DxDevice. The Apply
 * methods number stages upward from 0: helpers take the next free stage and return the new one,
 * and DisableStage closes the chain. Most kinds start from SetupBaseStages and add their own
 * stages, while the light map kind builds its chain itself and uses the base stages as a fallback.
 * Lighting colours, alpha test and depth states are set separately by ApplyColors, which Apply
 * does not call. Two shared textures, a 2 x 2 solid colour and a terrain map, feed the shadow
 * stages, and the solid one also feeds the light map.
 */
#include "engine/device/meshmaterial.h"

#include <cstdio>

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "engine/device/dxdevice.h"
#include "engine/device/dxtexture.h"

namespace {

// written and color remember the last requested fill so that a repeat costs no upload. They can be
// set while there is no texture.
struct SolidTexture {
    RefPtr<DxTexture> texture;
    bool written = false;
    uint32_t color = 0;
    int uploads = 0;
};

SolidTexture& Solid()
{
    static SolidTexture solid;
    return solid;
}

RefPtr<DcTexture>& TerrainMap()
{
    static RefPtr<DcTexture> map;
    return map;
}

// This and the other stage helpers use the device without a test; the Apply methods return early
// when there is none.
void ColorOp(int stage, int op, int a, int b)
{
    DxDevice::Get()->SetTextureColorOp(stage, op, a, b);
}

void AlphaOp(int stage, int op, int a, int b)
{
    DxDevice::Get()->SetTextureAlphaOp(stage, op, a, b);
}

// A static, so its address stays valid for stages whose material has no transform of its own.
const Matrix& Identity()
{
    static const Matrix identity;
    return identity;
}

}  // namespace

// ---------------------------------------------------------------- solid texture

bool CreateSolidTexture()
{
    SolidTexture& solid = Solid();
    // An existing texture is kept with its current colour; the fill below is for new ones only.
    if (solid.texture)
        return true;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    RefPtr<DxTexture> texture = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    if (!texture || !texture->Create(2, 2, 1, kFmtRGBA8, 0))
        return false;
    solid.texture = texture;
    // Forces the upload. Had the same colour been requested before the texture existed, the fill
    // would return early and leave the new texture without pixels.
    solid.written = false;
    // A new texture always starts black at half alpha.
    return FillSolidTexture(0x7F000000u);
}

bool FillSolidTexture(uint32_t color)
{
    SolidTexture& solid = Solid();
    if (solid.written && solid.color == color)
        return true;
    solid.written = true;
    solid.color = color;
    // Without a texture the colour is only recorded, and that counts as success.
    if (!solid.texture)
        return true;
    // Red is the lowest byte and alpha the highest: 0x7F000000 becomes 0, 0, 0, 127.
    const uint8_t texel[4] = {uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF),
                              uint8_t(color >> 24)};
    uint8_t pixels[16];
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            pixels[i * 4 + c] = texel[c];
    ++solid.uploads;
    // The pitch of 8 is two texels of 4 bytes. On failure the texture is dropped, so the shadow
    // and light map stages are left out until CreateSolidTexture succeeds again.
    if (!solid.texture->UpdateLevel(0, 2, 2, kFmtRGBA8, 8, pixels)) {
        solid.texture = nullptr;
        solid.written = false;
        return false;
    }
    return true;
}

// The upload counter is left alone, so it counts across releases.
void ReleaseSolidTexture()
{
    SolidTexture& solid = Solid();
    solid.texture = nullptr;
    solid.written = false;
    solid.color = 0;
}

DxTexture* GetSolidTexture()
{
    return Solid().texture.Get();
}

int GetSolidTextureUploads()
{
    return Solid().uploads;
}

void SetTerrainMapTexture(DcTexture* texture)
{
    // The static pointer holds a reference until another texture, or null, replaces it.
    TerrainMap() = texture;
}

DcTexture* GetTerrainMapTexture()
{
    return TerrainMap().Get();
}

// ---------------------------------------------------------------- effect

DcEffect* DcEffect::Clone() const
{
    // Only the name and folder are carried over, not the program or the Tried flag.
    DcEffect* copy = new DcEffect();
    copy->Name = Name;
    copy->Folder = Folder;
    return copy;
}

bool DcEffect::Apply(MeshMaterial*)
{
    if (!program_)
        Load();
    return program_ != nullptr;
}

void DcEffect::Load()
{
    if (Tried || Name.empty())
        return;
    // Set before the file is opened, so a missing file is not searched for again at the next
    // Apply.
    Tried = true;
    FileSystem::PushDirectory();
    if (!Folder.empty())
        FileSystem::Get()->SetCurrentDirectory(Folder.c_str());
    IFileSystem* fs = FileSystem::Get();
    if (FileHandle* file = fs->Open(Name.c_str(), "rb")) {
        char buffer[4096];
        while (fs->Read(buffer, 1, sizeof buffer, file) > 0) {
        }
        fs->Close(file);
    }
    FileSystem::PopDirectory();
    // No shader programs on this device: the material's own stages draw.
}

// ---------------------------------------------------------------- base kind

MeshMaterial::MeshMaterial()
{
    Colors.specular[3] = 1;
    Colors.emissive[3] = 1;
}

MeshMaterial::~MeshMaterial() = default;

MeshMaterial* MeshMaterial::Clone() const
{
    // The caller owns the copy. It shares the textures with this material but has its own
    // transform matrix.
    MeshMaterial* copy = new MeshMaterial();
    copy->CopyFrom(*this);
    return copy;
}

bool MeshMaterial::SetTextureTranslation(int stage, float u, float v)
{
    // Creates an identity matrix if there is none; an existing one keeps its scale and rotation,
    // as only row 3 is written below. A stage without a transform slot gives false.
    EnableTextureTransform(stage, true);
    Matrix* transform = GetTextureTransform(stage);
    if (!transform)
        return false;
    (*transform)(3, 0) = u;
    (*transform)(3, 1) = v;
    return true;
}

void MeshMaterial::CopyFrom(const MeshMaterial& other)
{
    // Copying onto itself has nothing to do.
    if (&other == this)
        return;
    Colors = other.Colors;
    TexCoordSet = other.TexCoordSet;
    AlphaRef = other.AlphaRef;
    DepthWrite = other.DepthWrite;
    DepthTest = other.DepthTest;
    ExplicitColor = other.ExplicitColor;
    ShadowReceiver = other.ShadowReceiver;
    for (int i = 0; i < 4; ++i)
        ColorFactor[i] = other.ColorFactor[i];
    effect_ = other.effect_;
    for (int i = 0; i < 3; ++i)
        Textures[i] = other.Textures[i];
    // Copied by value, so moving the texture of one material does not move the other's.
    if (other.transform0_)
        transform0_ = std::make_unique<Matrix>(*other.transform0_);
    else
        transform0_.reset();
}

bool MeshMaterial::IsTranslucent() const
{
    // Only the diffuse alpha and the first texture count; the upper layers and ColorFactor are not
    // looked at.
    return Colors.diffuse[3] < 1.0f || (Textures[0] && Textures[0]->HasAlpha());
}

void MeshMaterial::EnableTextureTransform(int stage, bool on)
{
    if (stage != 0)
        return;
    // Enabling twice keeps the matrix. Disabling discards it, so enabling again starts from the
    // identity.
    if (on && !transform0_)
        transform0_ = std::make_unique<Matrix>();
    else if (!on)
        transform0_.reset();
}

Matrix* MeshMaterial::GetTextureTransform(int stage) const
{
    return stage == 0 ? transform0_.get() : nullptr;
}

void MeshMaterial::CollectTextures(std::vector<DcTexture*>& list) const
{
    // The list gets plain pointers without references, valid while the textures are held
    // elsewhere. A texture used in two slots appears twice.
    for (const RefPtr<DcTexture>& t : Textures)
        if (t)
            list.push_back(t.Get());
}

void MeshMaterial::ApplyColors()
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    MaterialColors record;
    record.specular[3] = 1;
    record.emissive[3] = 1;
    // With an explicit colour and a texture, the record keeps its default diffuse and
    // AddColorFactorStage applies the tint instead. Otherwise the tint goes in here: factor 0.5 x
    // diffuse 0.8 gives 0.4.
    if (!ExplicitColor || !Textures[0]) {
        for (int i = 0; i < 4; ++i)
            record.diffuse[i] = ColorFactor[i] * Colors.diffuse[i];
    }
    // Highlights need a positive power and at least one colour channel above 0; alpha does not
    // count. The other branch leaves the normalize state as it was.
    if (Colors.power > 0 && (Colors.specular[0] > 0 || Colors.specular[1] > 0 || Colors.specular[2] > 0)) {
        for (int i = 0; i < 4; ++i)
            record.specular[i] = Colors.specular[i];
        record.power = Colors.power;
        device->SetRenderState(kRsSpecular, true);
        device->SetRenderState(kRsNormalize, true);
    } else {
        device->SetRenderState(kRsSpecular, false);
    }
    device->SetMaterial(&record);
    // AlphaRef is on a 0 to 255 scale: 128 passes fragments with alpha of about 0.502 and above,
    // and 0 turns the test off.
    if (AlphaRef > 0) {
        device->SetRenderState(kRsAlphaTest, true);
        device->SetAlphaFunc(kCmpGreaterEqual, AlphaRef / 255.0f);
    } else {
        device->SetRenderState(kRsAlphaTest, false);
    }
    device->SetRenderState(kRsDepthWrite, DepthWrite != 0);
    device->SetRenderState(kRsDepthTest, DepthTest != 0);
}

void MeshMaterial::SetStageTexture(int stage, DcTexture* texture)
{
    DxDevice* device = DxDevice::Get();
    device->SetTexture(stage, texture ? texture->GetTexture() : nullptr);
    // The sampler settings belong to the texture, so clearing a stage leaves them unchanged.
    if (texture)
        texture->ApplySampler(stage);
}

void MeshMaterial::SetStageMatrix(int stage, const Matrix* matrix)
{
    DxDevice::Get()->SetTextureTransform(stage, matrix);
}

int MeshMaterial::AddTerrainMapStages(int s)
{
    DcTexture* map = GetTerrainMapTexture();
    DxTexture* solid = GetSolidTexture();
    // An unchanged stage number tells SetupBaseStages that no terrain stages were added.
    if (!ShadowReceiver || !map || !solid)
        return s;
    DxDevice* device = DxDevice::Get();
    // Three stages lay the solid colour over the diffuse colour. The first loads the solid colour
    // and alpha, the second multiplies that alpha by the map's, and the third blends by the
    // product. With solid alpha 0.5 and map alpha 1, the result is half solid and half diffuse;
    // with map alpha 0 it is plain diffuse.
    device->SetTexture(s, solid);
    ColorOp(s, kTopSelectArg1, kTaTexture, kTaTexture);
    AlphaOp(s, kTopSelectArg1, kTaTexture, kTaTexture);
    SetStageMatrix(s, nullptr);
    device->SetTexCoordIndex(s, 0);
    device->SetTexture(s + 1, map->GetTexture());
    ColorOp(s + 1, kTopSelectArg1, kTaCurrent, kTaTexture);
    AlphaOp(s + 1, kTopModulate, kTaTexture, kTaCurrent);
    device->SetTexture(s + 2, nullptr);
    ColorOp(s + 2, kTopBlendCurrentAlpha, kTaCurrent, kTaDiffuse);
    AlphaOp(s + 2, kTopSelectArg1, kTaCurrent, kTaCurrent);
    // Ends the chain for now; a stage added by the caller overwrites this one.
    ColorOp(s + 3, kTopDisable, kTaCurrent, kTaCurrent);
    AlphaOp(s + 3, kTopDisable, kTaCurrent, kTaCurrent);
    return s + 3;
}

int MeshMaterial::SetupBaseStages()
{
    DxDevice* device = DxDevice::Get();
    const int o = ShadowReceiver ? AddTerrainMapStages(0) : 0;
    const bool terrain = o > 0;
    int s = o;
    // The terrain stages below this number keep their own matrices; the loop at the end starts
    // here.
    const int first = s;
    if (!Textures[0]) {
        device->SetTexture(s, nullptr);
        ColorOp(s, kTopSelectArg1, kTaDiffuse, kTaDiffuse);
        AlphaOp(s, kTopSelectArg1, kTaDiffuse, kTaDiffuse);
        return s + 1;
    }
    if (Textures[1]) {
        SetStageTexture(s, Textures[0].Get());
        // After terrain stages the texture is multiplied by the shaded colour they produced.
        // Without them it is taken plain, and AddDiffuseStage brings in the lighting after the
        // layers are blended.
        if (terrain) {
            ColorOp(s, kTopModulate, kTaTexture, kTaCurrent);
            SetStageMatrix(s, nullptr);
            device->SetTexCoordIndex(s, TexCoordSet);
        } else {
            ColorOp(s, kTopSelectArg1, kTaTexture, kTaCurrent);
        }
        AlphaOp(s, kTopSelectArg1, kTaTexture, kTaTexture);
        ++s;
        // Each further layer covers the result by its own alpha: 0.25 gives a quarter layer and
        // three quarters of what lies below. The alpha from below is kept. The first empty slot
        // ends the layers.
        for (int i = 1; i < 3 && Textures[i]; ++i, ++s) {
            ColorOp(s, kTopBlendTextureAlpha, kTaTexture, kTaCurrent);
            AlphaOp(s, kTopSelectArg2, kTaTexture, kTaCurrent);
            device->SetTexCoordIndex(s, TexCoordSet);
            SetStageTexture(s, Textures[i].Get());
        }
    } else {
        // A single texture is lit in the same stage. The terrain result already contains the
        // diffuse colour, so it takes the place of diffuse here.
        ColorOp(s, kTopModulate, kTaTexture, terrain ? kTaCurrent : kTaDiffuse);
        SetStageTexture(s, Textures[0].Get());
        AlphaOp(s, kTopModulate, kTaTexture, kTaDiffuse);
        device->SetTexCoordIndex(s, TexCoordSet);
        ++s;
    }
    // The base layers share one transform; the identity is set when there is none, so a matrix
    // from an earlier material does not linger.
    const Matrix* m = transform0_ ? transform0_.get() : &Identity();
    for (int i = first; i < s; ++i)
        SetStageMatrix(i, m);
    return s;
}

// Multiplies the lit colour and alpha into a result built from plain textures.
int MeshMaterial::AddDiffuseStage(int s)
{
    DxDevice::Get()->SetTexture(s, nullptr);
    ColorOp(s, kTopModulate, kTaDiffuse, kTaCurrent);
    AlphaOp(s, kTopModulate, kTaDiffuse, kTaCurrent);
    return s + 1;
}

int MeshMaterial::AddColorFactorStage(int s)
{
    float c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = ColorFactor[i] * Colors.diffuse[i];
    // Without an explicit colour, ApplyColors has already put the tint into the material. A factor
    // of 1 or more in all four channels would change nothing, so the stage is saved.
    if (!ExplicitColor || (c[0] >= 1 && c[1] >= 1 && c[2] >= 1 && c[3] >= 1))
        return s;
    // Untextured, lit and without vertex colours, the lighting material
    // already carries factor x diffuse (ApplyColors): a second product would
    // square the tint and the opacity.
    DxDevice* device = DxDevice::Get();
    if (!Textures[0] && device->GetRenderState(kRsLighting) && !device->GetRenderState(kRsColorMaterial))
        return s;
    device->SetTextureFactor(s, c);
    ColorOp(s, kTopModulate, kTaFactor, kTaCurrent);
    AlphaOp(s, kTopModulate, kTaFactor, kTaCurrent);
    return s + 1;
}

// A disabled stage ends the cascade, so settings that earlier materials left in higher stages have
// no effect. It is not counted, hence s comes back unchanged.
int MeshMaterial::DisableStage(int s)
{
    DxDevice::Get()->SetTexture(s, nullptr);
    ColorOp(s, kTopDisable, kTaCurrent, kTaCurrent);
    AlphaOp(s, kTopDisable, kTaCurrent, kTaCurrent);
    return s;
}

void MeshMaterial::Apply()
{
    if (!DxDevice::Get())
        return;
    int s = SetupBaseStages();
    // Only the layered path leaves the diffuse colour out; one texture or none has it already.
    if (Textures[1])
        s = AddDiffuseStage(s);
    s = AddColorFactorStage(s);
    DisableStage(s);
}

// ---------------------------------------------------------------- dual texture

DualTextureMaterial::DualTextureMaterial() = default;

MeshMaterial* DualTextureMaterial::Clone() const
{
    DualTextureMaterial* copy = new DualTextureMaterial();
    copy->CopyFrom(*this);
    // Brings over the maps, factors and transforms, and also the masks, which is why they are
    // cleared afterwards.
    copy->CopyDualFrom(*this);
    // Masks stay empty in a copy.
    for (RefPtr<DcTexture>& mask : copy->Masks)
        mask = nullptr;
    return copy;
}

void DualTextureMaterial::CopyDualFrom(const DualTextureMaterial& other)
{
    if (&other == this)
        return;
    for (int i = 0; i < 3; ++i) {
        Maps[i] = other.Maps[i];
        Masks[i] = other.Masks[i];
        BlendFactors[i] = other.BlendFactors[i];
        MapTexCoordSets[i] = other.MapTexCoordSets[i];
        // Each copy gets its own matrices, while maps and masks are shared references.
        if (other.transforms_[i])
            transforms_[i] = std::make_unique<Matrix>(*other.transforms_[i]);
        else
            transforms_[i].reset();
    }
    ModulateAfterBlend = other.ModulateAfterBlend;
    FullStrength = other.FullStrength;
}

void DualTextureMaterial::EnableTextureTransform(int stage, bool on)
{
    // Stage 0 is the base texture's transform; stages 1 to 3 belong to the maps at index 0 to 2.
    if (stage == 0) {
        MeshMaterial::EnableTextureTransform(0, on);
        return;
    }
    if (stage < 1 || stage > 3)
        return;
    std::unique_ptr<Matrix>& m = transforms_[stage - 1];
    if (on && !m)
        m = std::make_unique<Matrix>();
    else if (!on)
        m.reset();
}

Matrix* DualTextureMaterial::GetTextureTransform(int stage) const
{
    if (stage == 0)
        return MeshMaterial::GetTextureTransform(0);
    if (stage < 1 || stage > 3)
        return nullptr;
    return transforms_[stage - 1].get();
}

void DualTextureMaterial::CollectTextures(std::vector<DcTexture*>& list) const
{
    MeshMaterial::CollectTextures(list);
    for (int k = 0; k < 3; ++k) {
        if (Maps[k])
            list.push_back(Maps[k].Get());
        if (Masks[k])
            list.push_back(Masks[k].Get());
    }
}

void DualTextureMaterial::Apply()
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    int s = SetupBaseStages();
    // Maps are blended over a base texture; without one they are not drawn.
    if (!Textures[0]) {
        DisableStage(s);
        return;
    }
    // Without a first map this does the same as the base kind. Later maps are not reached either,
    // since the loop below stops at the first empty slot.
    if (!Maps[0]) {
        if (Textures[1])
            s = AddDiffuseStage(s);
        s = AddColorFactorStage(s);
        DisableStage(s);
        return;
    }
    // Stage 0 is rewritten to pass its texture through unlit, and the diffuse colour is multiplied
    // in once after the maps.
    if (ModulateAfterBlend) {
        ColorOp(0, kTopSelectArg1, kTaTexture, kTaCurrent);
        AlphaOp(0, kTopSelectArg1, kTaTexture, kTaCurrent);
    } else if (Textures[1]) {
        s = AddDiffuseStage(s);
    }
    for (int k = 0; k < 3 && Maps[k]; ++k) {
        DcTexture* map = Maps[k].Get();
        const Matrix* m = transforms_[k] ? transforms_[k].get() : &Identity();
        // A strength below 1 travels in the alpha of the stage's factor colour. Masks are not used
        // on this path.
        if (!FullStrength && BlendFactors[k] < 1) {
            const float factor[4] = {1, 1, 1, BlendFactors[k]};
            if (map->HasAlpha()) {
                // A map with alpha needs two stages. The first keeps the colour and computes
                // strength x map alpha, and the second blends by that product: 0.5 x 0.5 gives a
                // quarter map and three quarters of the colour below. The second also sets alpha
                // back to diffuse.
                device->SetTexture(s, map->GetTexture());
                ColorOp(s, kTopSelectArg1, kTaCurrent, kTaCurrent);
                AlphaOp(s, kTopModulate, kTaFactor, kTaTexture);
                device->SetTextureFactor(s, factor);
                device->SetTexCoordIndex(s, MapTexCoordSets[k]);
                ColorOp(s + 1, kTopBlendCurrentAlpha, kTaTexture, kTaCurrent);
                SetStageTexture(s + 1, map);
                AlphaOp(s + 1, kTopSelectArg1, kTaDiffuse, kTaCurrent);
                device->SetTexCoordIndex(s + 1, MapTexCoordSets[k]);
                SetStageMatrix(s + 1, m);
                s += 2;
            } else {
                // An opaque map needs no product, so the factor alpha is the blend weight directly
                // and one stage is enough.
                ColorOp(s, kTopBlendFactorAlpha, kTaTexture, kTaCurrent);
                device->SetTextureFactor(s, factor);
                SetStageTexture(s, map);
                AlphaOp(s, kTopSelectArg1, kTaDiffuse, kTaCurrent);
                device->SetTexCoordIndex(s, MapTexCoordSets[k]);
                SetStageMatrix(s, m);
                ++s;
            }
        } else if (Masks[k] && Masks[k].Get() != map) {
            // A separate mask takes two stages: the first loads the mask's alpha and keeps the
            // colour, the second blends the map by it. Only the map gets the transform, so moving
            // the map does not move the mask.
            SetStageTexture(s, Masks[k].Get());
            ColorOp(s, kTopSelectArg1, kTaCurrent, kTaCurrent);
            AlphaOp(s, kTopSelectArg1, kTaTexture, kTaCurrent);
            device->SetTexCoordIndex(s, MapTexCoordSets[k]);
            SetStageMatrix(s, nullptr);
            SetStageTexture(s + 1, map);
            ColorOp(s + 1, kTopBlendCurrentAlpha, kTaTexture, kTaCurrent);
            AlphaOp(s + 1, kTopSelectArg1, kTaDiffuse, kTaCurrent);
            device->SetTexCoordIndex(s + 1, MapTexCoordSets[k]);
            SetStageMatrix(s + 1, m);
            s += 2;
        } else {
            // The map's own alpha is the weight. A mask that is the same texture as the map also
            // comes here, which saves a stage.
            SetStageTexture(s, map);
            ColorOp(s, kTopBlendTextureAlpha, kTaTexture, kTaCurrent);
            AlphaOp(s, kTopSelectArg2, kTaDiffuse, kTaCurrent);
            device->SetTexCoordIndex(s, MapTexCoordSets[k]);
            SetStageMatrix(s, m);
            ++s;
        }
    }
    if (ModulateAfterBlend)
        s = AddDiffuseStage(s);
    // The tint comes last so that it colours the base and the maps together.
    s = AddColorFactorStage(s);
    DisableStage(s);
}

// ---------------------------------------------------------------- bump and environment

MeshMaterial* BumpEnvMaterial::Clone() const
{
    BumpEnvMaterial* copy = new BumpEnvMaterial();
    // The base fields are copied first; both maps are then shared with the copy by reference.
    copy->CopyFrom(*this);
    copy->EnvironmentMap = EnvironmentMap;
    copy->BumpMap = BumpMap;
    copy->Bumpiness = Bumpiness;
    return copy;
}

void BumpEnvMaterial::CollectTextures(std::vector<DcTexture*>& list) const
{
    MeshMaterial::CollectTextures(list);
    if (EnvironmentMap)
        list.push_back(EnvironmentMap.Get());
    if (BumpMap)
        list.push_back(BumpMap.Get());
}

void BumpEnvMaterial::Apply()
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    int s = SetupBaseStages();
    // Without a base texture, the environment map and the tint stage are left out.
    if (Textures[0]) {
        if (Textures[1])
            s = AddDiffuseStage(s);
        if (EnvironmentMap) {
            if (BumpMap) {
                // Only the sampler: the fixed-function device has no bump
                // operation, so the stage passes the colour through.
                BumpMap->ApplySampler(s);
                ColorOp(s, kTopSelectArg1, kTaCurrent, kTaCurrent);
                AlphaOp(s, kTopSelectArg1, kTaCurrent, kTaCurrent);
                ++s;
            }
            SetStageTexture(s, EnvironmentMap.Get());
            // Added on top, not blended: 0.6 with a reflection of 0.3 gives 0.9. The alpha from
            // below is kept.
            ColorOp(s, kTopAdd, kTaTexture, kTaCurrent);
            AlphaOp(s, kTopSelectArg2, kTaDiffuse, kTaCurrent);
            device->SetTexCoordIndex(s, 8);
            ++s;
        }
        s = AddColorFactorStage(s);
    }
    DisableStage(s);
}

// ---------------------------------------------------------------- light map

MeshMaterial* LightmapMaterial::Clone() const
{
    LightmapMaterial* copy = new LightmapMaterial();
    // Copies the base fields, including the transform; the light map itself is shared.
    copy->CopyFrom(*this);
    copy->LightMap = LightMap;
    copy->LightMapTexCoordSet = LightMapTexCoordSet;
    return copy;
}

void LightmapMaterial::Apply()
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    DxTexture* solid = GetSolidTexture();
    // Both textures are needed for the blend; if either is missing the base stages draw alone,
    // with no diffuse or tint stage added.
    if (!LightMap || !solid) {
        DisableStage(SetupBaseStages());
        return;
    }
    // Stages 0 to 2 shade the diffuse colour with the solid colour. The weight is solid alpha x
    // light map alpha: 0.5 x 0.5 leaves three quarters diffuse and one quarter solid. The light
    // map's own colour is not used.
    device->SetTexture(0, solid);
    ColorOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse);
    AlphaOp(0, kTopSelectArg1, kTaTexture, kTaDiffuse);
    device->SetTexCoordIndex(0, LightMapTexCoordSet);
    SetStageMatrix(0, nullptr);
    SetStageTexture(1, LightMap.Get());
    ColorOp(1, kTopSelectArg1, kTaCurrent, kTaDiffuse);
    AlphaOp(1, kTopModulate, kTaCurrent, kTaTexture);
    device->SetTexCoordIndex(1, LightMapTexCoordSet);
    SetStageMatrix(1, nullptr);
    device->SetTexture(2, nullptr);
    ColorOp(2, kTopBlendCurrentAlpha, kTaCurrent, kTaDiffuse);
    // The blend weight has done its work, so alpha returns to the diffuse value for the stage that
    // follows.
    AlphaOp(2, kTopSelectArg1, kTaDiffuse, kTaTexture);
    device->SetTexCoordIndex(2, LightMapTexCoordSet);
    SetStageMatrix(2, nullptr);
    int s = 3;
    if (Textures[0]) {
        // The base texture multiplies the shaded colour and the diffuse alpha. Only the first
        // texture is used here, and the material's texture transform is not applied.
        SetStageTexture(3, Textures[0].Get());
        ColorOp(3, kTopModulate, kTaCurrent, kTaTexture);
        AlphaOp(3, kTopModulate, kTaCurrent, kTaTexture);
        device->SetTexCoordIndex(3, TexCoordSet);
        SetStageMatrix(3, nullptr);
        s = 4;
    }
    DisableStage(s);
}
