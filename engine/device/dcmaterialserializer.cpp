#include "engine/device/dcmaterialserializer.h"

#include "engine/device/boundingbox.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/meshmaterial.h"
#include "engine/device/texturemanager.h"

void DcMaterialSerializer::Say(const std::string& text) const { DebugOutput::Write(logPrefix_ + text); }

bool DcMaterialSerializer::EnterExpected(uint16_t expected, const char* failure, int* end)
{
    uint16_t id = 0;
    uint32_t size = 0;
    if (!ReadChunkHeader(id, size))
        return false;
    if (id != expected) {
        Say(failure);
        // Skip the chunk so that a caller that goes on stays in step.
        LeaveChunk(EnterChunk(size));
        return false;
    }
    *end = EnterChunk(size);
    return true;
}

size_t DcMaterialSerializer::Remaining() const
{
    const InputStream* in = Input();
    return in && in->Limit() > in->Tell() ? in->Limit() - in->Tell() : 0;
}

DcTexture* DcMaterialSerializer::FindTexture(const std::string& name)
{
    TextureManager* manager = TextureManager::Get();
    return manager && !name.empty() ? manager->GetTexture(name) : nullptr;
}

bool DcMaterialSerializer::AddressFromCode(uint8_t code, int* value)
{
    switch (code) {
    case 0: *value = 1; return true;
    case 1: *value = 0; return true;
    case 2: *value = 2; return true;
    default: return false;
    }
}

uint8_t DcMaterialSerializer::CodeFromAddress(int value)
{
    switch (value) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

bool DcMaterialSerializer::ReadBoxChunk(uint16_t id, BoundingBox& box)
{
    int end = 0;
    if (!EnterExpected(id, "Read bbox failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    Vec3 corners[2];
    if (!ReadVec3Array(corners, 2))
        return false;
    box.Set(corners[0], corners[1]);
    return true;
}

bool DcMaterialSerializer::ReadMaterialColors(MaterialColors& colors)
{
    float c[14];
    if (!ReadFloatArray(c, 14))
        return false;
    colors.diffuse[0] = c[0];
    colors.diffuse[1] = c[1];
    colors.diffuse[2] = c[2];
    colors.diffuse[3] = c[3];
    colors.specular[0] = c[4];
    colors.specular[1] = c[5];
    colors.specular[2] = c[6];
    colors.power = c[7];
    colors.ambient[0] = c[8];
    colors.ambient[1] = c[9];
    colors.ambient[2] = c[10];
    colors.emissive[0] = c[11];
    colors.emissive[1] = c[12];
    colors.emissive[2] = c[13];
    return true;
}

bool DcMaterialSerializer::ReadDiffuseMapChunk(uint16_t id, MeshMaterial* material, int index)
{
    int end = 0;
    if (!EnterExpected(id, "Read diffuse-map failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    std::string name;
    uint8_t codes[3] = {0, 0, 0};
    float t[6] = {1, 0, 0, 1, 0, 0};
    if (!ReadString(name) || !ReadBytes(codes, 3) || !ReadFloatArray(t, 6))
        return false;
    DcTexture* texture = nullptr;
    if (!name.empty()) {
        texture = FindTexture(name);
        if (!texture) {
            Say("Read texture " + name + " failed.\n");
        } else {
            AddressFromCode(codes[0], &texture->AddressU);
            AddressFromCode(codes[1], &texture->AddressV);
        }
    }
    if (index > 3) {
        Say("number of diffuse map exceeding MAX_DUAL_TEXTURES.\n");
        return true;
    }
    const bool identity = t[0] == 1 && t[1] == 0 && t[2] == 0 && t[3] == 1 && t[4] == 0 && t[5] == 0;
    material->EnableTextureTransform(index, !identity);
    if (!identity) {
        if (Matrix* m = material->GetTextureTransform(index)) {
            (*m)(0, 0) = t[0];
            (*m)(0, 1) = t[1];
            (*m)(1, 0) = t[2];
            (*m)(1, 1) = t[3];
            (*m)(3, 0) = t[4];
            (*m)(3, 1) = t[5];
        }
    }
    if (index == 0) {
        material->Textures[0] = texture;
        material->TexCoordSet = codes[2];
        return true;
    }
    auto* dual = dynamic_cast<DualTextureMaterial*>(material);
    if (!dual)
        return false;
    dual->Maps[index - 1] = texture;
    dual->MapTexCoordSets[index - 1] = codes[2];
    if (texture && Tell() < end) {
        std::string maskName;
        if (!ReadString(maskName))
            return false;
        UseAlphaMask(dual, index, texture, maskName);
    }
    return true;
}

bool DcMaterialSerializer::ReadBumpEnvMapChunk(uint16_t id, MeshMaterial* material)
{
    auto* bump = dynamic_cast<BumpEnvMaterial*>(material);
    int end = 0;
    if (!EnterExpected(id, "Read bump-env-map failed(invalid chunk id).\n", &end))
        return false;
    ChunkScope scope(this, end);
    std::string envName;
    if (!bump || !ReadString(envName) || envName.empty())
        return false;
    DcTexture* environment = FindTexture(envName);
    if (!environment) {
        Say("Read enviornment map " + envName + " failed.\n");
        return false;
    }
    bump->EnvironmentMap = environment;
    std::string bumpName;
    if (!ReadString(bumpName) || bumpName.empty())
        return true;
    DcTexture* bumpMap = FindTexture(bumpName);
    if (!bumpMap) {
        Say("Read bump map " + bumpName + " failed.\n");
        return true;
    }
    bump->BumpMap = bumpMap;
    float bumpiness = 1;
    if (ReadFloatArray(&bumpiness, 1))
        bump->Bumpiness = bumpiness;
    if (!bumpMap->IsConverted() && !bumpMap->ConvertHeightMapFormat(0))
        Say("convert bump map " + bumpName + " failed.\n");
    return true;
}
