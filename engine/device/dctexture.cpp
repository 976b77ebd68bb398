/*
 * Finds an image file, holds the device texture made from it, and can replace that texture with a
 * bump, normal or alpha version. Reload builds candidate paths and hands them to LoadFile, which
 * on success records the full path and flags and registers the object for restore passes. That
 * recorded path is what OnRestore loads again and what both conversions decode for their source
 * pixels. A conversion fills a new texture and swaps it in through Attach, which also unregisters
 * the object, so a restore pass does not put the unconverted picture back.
 */
#include "engine/device/dctexture.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Vexo/display/boxfilter.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/path.h"
#include "engine/device/debugoutput.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxdevice.h"
#include "engine/device/loadimagefile.h"
#include "engine/device/texturemanager.h"

namespace {

const char* const kExtensions[] = {".png", ".jpg", ".pvr"};

bool IsAbsolute(const std::string& path)
{
    // A leading slash or backslash counts, and so does a colon at any position: "/a.png" and
    // "C:a.png" are absolute, "ui/a.png" is not.
    return !path.empty() && (path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos);
}

// The texture's level-0 pixels as RGB rows from the top, decoded from its
// file again: GL ES cannot read a texture back, and keeping a copy of every
// texture's pixels for two rarely used conversions would double their memory.
bool SourcePixels(const std::string& path, int width, int height, std::vector<uint8_t>& rgb)
{
    DecodedPicture picture;
    if (path.empty() || !DecodeImageFile(path, picture))
        return false;
    // The conversions map source to target pixel for pixel, so a picture of another size is
    // refused.
    if (picture.width != width || picture.height != height)
        return false;
    const size_t count = size_t(width) * size_t(height);
    rgb.resize(count * 3);
    // Copies the first three channels and steps over the rest: in a four-channel picture, pixel 2
    // is read from byte 8 and written to byte 6.
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = picture.pixels[i * size_t(picture.channels) + size_t(c)];
    return true;
}

}  // namespace

DcTexture::~DcTexture()
{
    Unload();
}

void DcTexture::Hold(DxTexture* texture)
{
    // Size, level count and format are copied out of the texture, so their getters still answer
    // after OnLost has dropped it.
    texture_ = texture;
    width_ = texture ? texture->GetWidth() : 0;
    height_ = texture ? texture->GetHeight() : 0;
    levels_ = texture ? texture->GetLevelCount() : 0;
    format_ = texture ? texture->GetFormat() : -1;
}

void DcTexture::Unload()
{
    Register(false);
    Hold(nullptr);
    name_.clear();
    converted_ = false;
}

void DcTexture::Attach(DxTexture* texture, const char* name)
{
    Unload();
    Hold(texture);
    if (name)
        name_ = name;
}

bool DcTexture::LoadFile(const std::string& candidate, int loadFlags)
{
    DxTexture* loaded = LoadImageFile(candidate, loadFlags);
    if (!loaded)
        return false;
    Hold(loaded);
    loaded->Release();  // held now
    loadFlags_ = static_cast<uint8_t>(loadFlags);
    // Stored with the current directory in front, so that a later change of directory does not
    // send the restore to another file.
    fullPath_ = IsAbsolute(candidate) ? candidate : FileSystem::GetCurrentDirectory() + candidate;
    Register(true);
    return true;
}

bool DcTexture::Reload(const std::string& name, int loadFlags)
{
    // The old picture goes before the search starts, so a false return leaves the object without a
    // texture.
    Unload();
    std::string folder, file;
    Path::Split(name, folder, file);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    // Cuts at the last dot whatever follows it: "tile.v2" is searched as "tile", and a bare ".png"
    // leaves nothing and fails below.
    const size_t dot = file.rfind('.');
    if (dot != std::string::npos)
        file.resize(dot);
    if (file.empty())
        return false;

    std::vector<std::string> dirs;
    std::string root;
    TextureManager* manager = TextureManager::Get();
    // An absolute name is searched where it says, not under the folders.
    if (manager && !IsAbsolute(folder)) {
        dirs = manager->GetSearchDirs();
        root = manager->GetRootFolder();
    }
    // One empty prefix makes the loop below run once with the name's own folder.
    if (dirs.empty())
        dirs.emplace_back();

    // Taken by value because the "$/" marker is replaced in place. With root "/data/", the entry
    // "$/tex/" becomes "/data/tex/", and "ui/hero" is first tried as "/data/tex/ui/hero.png".
    for (std::string dir : dirs) {
        const size_t dollar = dir.find("$/");
        if (dollar != std::string::npos)
            dir.replace(dollar, 2, root);
        // Every extension is tried in one folder before the next folder, so a .pvr in the first
        // folder wins over a .png in the second.
        for (const char* extension : kExtensions) {
            if (LoadFile(dir + folder + file + extension, loadFlags)) {
                name_ = file;
                return true;
            }
        }
    }
    return false;
}

void DcTexture::OnLost()
{
    // Path, name, flags and registration stay, because OnRestore needs them to rebuild the
    // texture.
    texture_.Reset();
}

void DcTexture::OnRestore()
{
    // The file that loaded before, exactly: searching again could find
    // another one, or none when the search folders have changed since.
    const std::string path = fullPath_;
    const std::string name = name_;
    if (path.empty())
        return;
    DxTexture* loaded = LoadImageFile(path, loadFlags_);
    // A failed load changes nothing here: the object stays registered, and a later pass tries
    // again.
    if (!loaded)
        return;
    Hold(loaded);
    loaded->Release();
    fullPath_ = path;
    name_ = name;
}

void DcTexture::ApplySampler(int stage) const
{
    DxDevice* device = DxDevice::Get();
    if (!device)
        return;
    // The device keeps these settings per stage, not per texture, so they must be sent again when
    // a stage gets another texture.
    device->SetAddressMode(stage, AddressU, AddressV);
    device->SetSamplerFilter(stage, Filter);
}

bool DcTexture::HasAlpha() const
{
    return texture_ && TextureFormatHasAlpha(format_);
}

int DcTexture::GetMemorySize() const
{
    if (!texture_)
        return 0;
    long long total = 0;
    for (int level = 0; level < texture_->GetLevelCount(); ++level) {
        void* pixels = nullptr;
        int pitch = 0;
        // The pitch is known only from a lock; a level that cannot be locked is left out of the
        // sum.
        if (!texture_->Lock(level, kLockReadOnly, &pixels, &pitch))
            continue;
        texture_->Unlock();
        total += static_cast<long long>(texture_->GetHeight() >> level) * pitch;
    }
    // The sum is kept in 64 bits and capped at the largest int instead of wrapping to a negative
    // size.
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

bool DcTexture::ConvertHeightMapFormat(int kind)
{
    if (!texture_)
        return false;
    if (converted_) {
        DebugOutput::Write("DcTexture::ConvertHeightMapFormat() - the texture is already converted.");
        return false;
    }
    DxDevice* device = DxDevice::Get();
    if (!device || kind < 0 || kind > 3)
        return false;
    const int w = width_, h = height_;
    std::vector<uint8_t> source;
    if (!SourcePixels(fullPath_, w, h, source)) {
        DebugOutput::Write("DcTexture::ConvertHeightMapFormat() - failed to create temp RGB texture.");
        return false;
    }
    auto target = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    if (!target || !target->Create(w, h, levels_, kFmtRGBA8, 0)) {
        DebugOutput::Write("DcTexture::ConvertHeightMapFormat() - failed to create bump/normal texture.");
        return false;
    }
    void* out = nullptr;
    int pitch = 0;
    if (!target->Lock(0, kLockWrite, &out, &pitch))
        return false;
    // A row must hold w four-byte pixels, or the writes below would run past its end.
    if (pitch < w * 4) {
        target->Unlock();
        return false;
    }
    // Neighbours wrap around the edges, as in a repeating texture. Adding the size first keeps the
    // remainder from going negative: with w = 4, x = -1 gives 3 and x = 4 gives 0.
    auto px = [&](int x, int y) { return &source[(size_t((y + h) % h) * size_t(w) + size_t((x + w) % w)) * 3]; };
    auto height = [&](int x, int y) { return static_cast<int>(px(x, y)[0]); };
    for (int y = 0; y < h; ++y) {
        uint8_t* row = static_cast<uint8_t*>(out) + size_t(y) * size_t(pitch);
        for (int x = 0; x < w; ++x) {
            uint8_t* d = row + size_t(x) * 4;
            const int last = px(x, y)[2];
            if (kind <= 1) {
                // Halving brings a difference of up to 255 into the signed byte range. Left 200
                // and right 100 store 50; left 0 and right 100 give -50, stored as the byte 206.
                d[0] = static_cast<uint8_t>(static_cast<int8_t>((height(x - 1, y) - height(x + 1, y)) / 2));
                d[1] = static_cast<uint8_t>(static_cast<int8_t>((height(x, y - 1) - height(x, y + 1)) / 2));
                // Low heights fade the source's third channel: 200 at height 32 becomes 100, and
                // from height 64 up it is kept in full.
                if (kind == 1)
                    d[2] = static_cast<uint8_t>(last * std::min(height(x, y), 64) / 64);
            } else {
                const float a = (height(x + 1, y) - height(x - 1, y)) / 255.0f;
                const float b = (height(x, y + 1) - height(x, y - 1)) / 255.0f;
                // Scales the vector (-a, -b, 1) to unit length, so each component times 127 plus
                // 128 fits a byte. Flat ground gives 128, 128 and 255 in bytes 2, 1 and 0; a full
                // step of 255 in x gives 38, 128 and 217.
                const float s = 1.0f / std::sqrt(a * a + b * b + 1.0f);
                d[2] = static_cast<uint8_t>(static_cast<int>((-a * s) * 127.0f + 128.0f));
                d[1] = static_cast<uint8_t>(static_cast<int>((-b * s) * 127.0f + 128.0f));
                d[0] = static_cast<uint8_t>(static_cast<int>(s * 127.0f + 128.0f));
                if (kind == 3)
                    d[3] = static_cast<uint8_t>(last);
            }
        }
    }
    // The current texture is replaced only after this succeeds, so each failure above leaves it in
    // place.
    if (!target->Unlock())
        return false;
    // Attach clears name_ before it reads its argument, so the name has to be passed from a copy.
    const std::string name = name_;
    const std::string path = fullPath_;
    Attach(target.Get(), name.c_str());
    fullPath_ = path;
    // Set after Attach, whose Unload resets the flag.
    converted_ = true;
    return true;
}

bool DcTexture::ConvertToAlphaMap()
{
    if (converted_) {
        DebugOutput::Write("DcTexture::ConvertToAlphaMap() - the texture is already converted.");
        return false;
    }
    if (!texture_)
        return false;
    DxDevice* device = DxDevice::Get();
    if (!device)
        return false;
    int w = width_, h = height_;
    std::vector<uint8_t> source;
    if (!SourcePixels(fullPath_, w, h, source))
        return false;
    auto alpha = RefPtr<DxTexture>::Adopt(device->CreateTexture());
    if (!alpha || !alpha->Create(w, h, levels_, kFmtA8, 0))
        return false;
    const int levels = alpha->GetLevelCount();
    for (int level = 0; level < levels; ++level) {
        if (level > 0) {
            // The next level down, as the device's mip chain makes it.
            const int nw = std::max(w >> 1, 1), nh = std::max(h >> 1, 1);
            // Each level is shrunk from the one before, and a side stops at 1: 8x2 goes to 4x1,
            // 2x1 and 1x1.
            std::vector<uint8_t> smaller(size_t(nw) * size_t(nh) * 3);
            if (!BoxFilter::Resample(source.data(), w, h, 3, smaller.data(), nw, nh))
                return false;
            source.swap(smaller);
            w = nw;
            h = nh;
        }
        void* out = nullptr;
        int pitch = 0;
        if (!alpha->Lock(level, kLockWrite, &out, &pitch))
            return false;
        if (pitch < w) {
            alpha->Unlock();
            return false;
        }
        for (int y = 0; y < h; ++y) {
            uint8_t* row = static_cast<uint8_t*>(out) + size_t(y) * size_t(pitch);
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = &source[(size_t(y) * size_t(w) + size_t(x)) * 3];
                // A plain average of the three channels, summed as int so that it cannot overflow
                // a byte: 90, 120 and 150 give 120.
                row[x] = static_cast<uint8_t>((s[0] + s[1] + s[2]) / 3);
            }
        }
        if (!alpha->Unlock())
            return false;
    }
    // Copied for the same reason as in ConvertHeightMapFormat: Attach empties name_ first.
    const std::string name = name_;
    const std::string path = fullPath_;
    Attach(alpha.Get(), name.c_str());
    fullPath_ = path;
    converted_ = true;
    return converted_;
}
