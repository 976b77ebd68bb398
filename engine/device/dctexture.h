#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/deviceresource.h"
#include "engine/device/dxtexture.h"

// A texture drawn from an image file: found through the texture manager's
// search folders, holding the device texture and the sampler settings its
// users share, and reloaded from its file when the context comes back.
class DcTexture : public DeviceResource {
public:
    DcTexture() = default;
    ~DcTexture() override;

    // Searches name (its extension ignored) as .png, .jpg, .pvr under every
    // search folder of the calling thread; the first file that loads wins.
    bool Reload(const std::string& name, int loadFlags);
    // Holds texture (or nothing) in place of the loaded one, takes its size
    // and format, and the name when given. Not reloaded after a lost context.
    void Attach(DxTexture* texture, const char* name);
    // Drops the device texture, the name and the converted flag; unregisters.
    // (RefCountable::Release drops a reference; this drops the picture.)
    void Unload();

    void OnLost() override;
    void OnRestore() override;

    // Sends address and filter modes to a stage.
    void ApplySampler(int stage) const;
    bool HasAlpha() const;
    // Bytes of every level, 0 without a device texture.
    int GetMemorySize() const;

    // Derive a bump (kind 0, 1) or normal map (kind 2, 3) from the height in
    // the first channel, or an alpha-only texture from the colour. Once per
    // texture; the source pixels are decoded from the texture's file again.
    bool ConvertHeightMapFormat(int kind);
    bool ConvertToAlphaMap();

    DxTexture* GetTexture() const { return texture_.Get(); }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetLevelCount() const { return levels_; }
    int GetFormat() const { return format_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetFullPath() const { return fullPath_; }
    bool IsConverted() const { return converted_; }
    int GetLoadFlags() const { return loadFlags_; }

    // Sampler settings (written by TextureSampler): 0 repeats, others clamp;
    // filter 0 nearest, 1 linear, 2 mipmapped.
    int AddressU = 1;
    int AddressV = 1;
    int Filter = 2;

private:
    bool LoadFile(const std::string& candidate, int loadFlags);
    void Hold(DxTexture* texture);

    RefPtr<DxTexture> texture_;
    int width_ = 0;
    int height_ = 0;
    int levels_ = 0;
    int format_ = -1;
    std::string name_;
    std::string fullPath_;
    bool converted_ = false;
    uint8_t loadFlags_ = 0;
};
