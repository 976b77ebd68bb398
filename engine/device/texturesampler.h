#pragma once
#include <string>

#include "Vexo/base/refcountable.h"
#include "engine/device/dctexture.h"

class MarkupNode;

// One texture slot of a description: a shared file texture found through the
// texture manager, with the address and filter modes the description asks
// for. The modes live in the shared DcTexture, so every user of a texture
// sees the modes applied to it last.
class TextureSampler {
public:
    TextureSampler() = default;
    TextureSampler(const TextureSampler&) = default;
    TextureSampler& operator=(const TextureSampler&) = default;
    ~TextureSampler();

    // write: AddressMode, FilterMode and FileName children. read: the name
    // from the element's first word or its FileName child, the modes from
    // their children, then LoadTexture.
    bool Serialize(MarkupNode& node, bool write);
    // Finds the texture by name (an extension of up to three letters
    // dropped); false and nothing changed when no file is found.
    bool LoadTexture(const std::string& name);
    // Takes the texture, its name and the modes it carries.
    void SetTexture(DcTexture* texture);
    // 0 (u, v) = (0, 0), 1 (1, 1), 2 (1, 0), 3 (0, 1), 4 (2, 2).
    void SetAddressMode(int mode);
    // 0 nearest, 1 linear, 2 mipmapped.
    void SetFilterMode(int mode);
    void CopyFrom(const TextureSampler& other);
    int GetMemorySize() const;

    DcTexture* GetTexture() const { return texture_.Get(); }
    int GetAddressMode() const { return AddressMode; }
    int GetFilterMode() const { return FilterMode; }
    const std::string& GetFileName() const { return FileName; }

    // The name the manager is asked for: name without a last "." and at most
    // three characters after it.
    static std::string LookupKey(const std::string& name);

    int AddressMode = 1;
    int FilterMode = 1;
    std::string FileName;

private:
    RefPtr<DcTexture> texture_;
};
