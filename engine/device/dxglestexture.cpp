/*
 * Creates, fills and locks a GL 2-D texture. Create makes the name and the level count but gives
 * storage to render targets alone; other textures get it from their first upload or from
 * AllocateStorage. UpdateLevel brings the caller's rows into a layout and size GL accepts and
 * passes them to Upload, while Lock hands out pixels_ and Unlock sends them through the same
 * Upload. The flag storage_ records that an uncompressed level 0 has been defined, and
 * BindingKeeper puts the previous texture binding back afterwards.
 */
#include "engine/device/dxglestexture.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <cstring>

#include "Vexo/display/boxfilter.h"
#include "engine/device/devicetypes.h"
#include "engine/device/dxglessurface.h"
#include "engine/device/glerrors.h"
#include "engine/device/glestextureformat.h"
#include "engine/device/glextensions.h"

namespace {

// Keeps unit 0's 2-D binding across an operation on another texture.
class BindingKeeper {
public:
    explicit BindingKeeper(GLuint name)
    {
        // The query and the bind both act on the active unit, so unit 0 is selected first. It
        // stays active afterwards, and the destructor relies on that when it binds previous_
        // again.
        glActiveTexture(GL_TEXTURE0);
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        previous_ = static_cast<GLuint>(previous);
        glBindTexture(GL_TEXTURE_2D, name);
    }
    ~BindingKeeper() { glBindTexture(GL_TEXTURE_2D, previous_); }
    BindingKeeper(const BindingKeeper&) = delete;
    BindingKeeper& operator=(const BindingKeeper&) = delete;

private:
    GLuint previous_ = 0;
};

// Picks the largest of 8, 4 and 1 that divides the pitch: 16 gives 8, 12 gives 4, 6 gives 1. The
// result is a candidate; UpdateLevel still checks that it reproduces the pitch.
int UnpackAlignment(int pitch)
{
    if (pitch % 8 == 0)
        return 8;
    if (pitch % 4 == 0)
        return 4;
    return 1;
}

int Channels(const GlesTextureFormat& f)
{
    return f.bitsPerPixel / 8;
}

}  // namespace

DxGlesTexture::~DxGlesTexture()
{
    ReleaseGl();
}

void DxGlesTexture::ReleaseGl()
{
    if (name_ != 0) {
        GLuint name = name_;
        glDeleteTextures(1, &name);
    }
    name_ = 0;
    width_ = height_ = levels_ = 0;
    format_ = usage_ = 0;
    storage_ = locked_ = false;
    pixels_.clear();
    // clear() alone keeps the capacity, so this asks for the memory back as well.
    pixels_.shrink_to_fit();
    pixelsPitch_ = 0;
    pixelsLevel_ = -1;
}

int DxGlesTexture::LevelWidth(int level) const
{
    return std::max(width_ >> level, 1);
}

int DxGlesTexture::LevelHeight(int level) const
{
    return std::max(height_ >> level, 1);
}

bool DxGlesTexture::Create(int width, int height, int levels, int format, int usage)
{
    ReleaseGl();
    const GlesTextureFormat* f = GlesTextureFormat::Find(format);
    if (!f || width <= 0 || height <= 0 || levels < 0)
        return false;
    const bool renderTarget = (usage & (kUsageRenderTarget | kUsageRenderTarget2)) != 0;
    if (renderTarget && format > kFmtL8)
        return false;
    DrainGlErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    if (name == 0)
        return false;
    name_ = name;
    {
        BindingKeeper keep(name);
        // Sample something sensible before a stage sets the filters.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        if (renderTarget) {
            // GL ES wants the internal format and the pixel format to match, so glFormat is passed
            // twice. Null pixels reserve the level with undefined contents.
            glTexImage2D(GL_TEXTURE_2D, 0, f->glFormat, width, height, 0, f->glFormat, f->glType, nullptr);
            storage_ = true;
        }
    }
    // The size fields are still zero here, so a failed Create leaves the texture empty and without
    // a name.
    if (!GlCallsSucceeded()) {
        ReleaseGl();
        return false;
    }
    int full = 1;
    // Counts halvings until the shorter side reaches 1: 256x64 goes down to 4x1 in 6 steps, so
    // full is 7.
    for (int w = width, h = height; w / 2 >= 1 && h / 2 >= 1; w /= 2, h /= 2)
        ++full;
    // Zero or a count beyond the chain becomes the full chain: with full at 7, 3 stays 3 and 12
    // becomes 7.
    levels_ = (levels != 0 && levels <= full) ? levels : full;
    width_ = width;
    height_ = height;
    format_ = format;
    usage_ = usage;
    return true;
}

bool DxGlesTexture::AllocateStorage()
{
    if (name_ == 0)
        return false;
    if (storage_)
        return true;
    const GlesTextureFormat* f = GlesTextureFormat::Find(format_);
    // A compressed format is refused, which also makes GetSurface return null for such a texture.
    if (!f || f->compressed)
        return false;
    DrainGlErrors();
    {
        BindingKeeper keep(name_);
        glTexImage2D(GL_TEXTURE_2D, 0, f->glFormat, width_, height_, 0, f->glFormat, f->glType, nullptr);
    }
    storage_ = GlCallsSucceeded();
    return storage_;
}

// Called with this texture bound on unit 0 and the unpack alignment set.
bool DxGlesTexture::Upload(int level, int width, int height, int format, const void* pixels)
{
    const GlesTextureFormat* f = GlesTextureFormat::Find(format);
    if (!f)
        return false;
    // GL keeps an error flag set until it is read, so older errors are drained first; otherwise
    // the check after the upload would blame this call for them.
    DrainGlErrors();
    if (f->compressed) {
        const long long size = GlesTextureFormat::CompressedSize(width, height, f->bitsPerPixel);
        glCompressedTexImage2D(GL_TEXTURE_2D, level, f->glFormat, width, height, 0, static_cast<GLsizei>(size),
                               pixels);
        if (!GlCallsSucceeded())
            return false;
        // Compressed data is uploaded at the size it came in, without resampling, so the texture
        // takes over its format and, for level 0, its size.
        format_ = format;
        if (level == 0) {
            width_ = width;
            height_ = height;
        }
        return true;
    }
    if (storage_) {
        glTexImage2D(GL_TEXTURE_2D, level, f->glFormat, width, height, 0, f->glFormat, f->glType, pixels);
        return GlCallsSucceeded();
    }
    // Without storage, level 0 is defined first at the full size. An upload to a higher level
    // passes null here and sends its pixels in the second call below.
    glTexImage2D(GL_TEXTURE_2D, 0, f->glFormat, width_, height_, 0, f->glFormat, f->glType,
                 level == 0 ? pixels : nullptr);
    if (!GlCallsSucceeded())
        return false;
    storage_ = true;
    if (level > 0) {
        glTexImage2D(GL_TEXTURE_2D, level, f->glFormat, width, height, 0, f->glFormat, f->glType, pixels);
        return GlCallsSucceeded();
    }
    return true;
}

bool DxGlesTexture::UpdateLevel(int level, int width, int height, int format, int pitch, const void* pixels)
{
    const GlesTextureFormat* f = GlesTextureFormat::Find(format);
    if (name_ == 0 || !pixels || level < 0 || level >= levels_ || !f || width <= 0 || height <= 0 || pitch <= 0)
        return false;
    // Read before Upload, which sets storage_; the level count is settled below on this first
    // upload alone.
    const bool firstDefinition = !storage_ && !f->compressed;
    const int lw = LevelWidth(level), lh = LevelHeight(level);
    const uint8_t* data = static_cast<const uint8_t*>(pixels);
    int dataPitch = pitch;
    int uploadW = width, uploadH = height;
    std::vector<uint8_t> scaled;
    int alignment = UnpackAlignment(pitch);
    // Compressed data has no pixel rows to pack or resample, so it goes to Upload as it came.
    if (!f->compressed) {
        const int channels = Channels(*f);
        const int rowBytes = width * channels;
        if (pitch < rowBytes)
            return false;
        // The row stride GL will assume, rowBytes rounded up to the alignment. With 15 row bytes,
        // a pitch of 16 gives alignment 8 and stride 16, which matches; a pitch of 20 gives
        // alignment 4 and stride 16, so the rows are packed.
        const int glStride = (rowBytes + alignment - 1) / alignment * alignment;
        if (glStride != pitch) {
            // Padding GL cannot express with an alignment: pack the rows.
            scaled.resize(static_cast<size_t>(rowBytes) * height);
            for (int y = 0; y < height; ++y)
                std::memcpy(scaled.data() + static_cast<size_t>(y) * rowBytes, data + static_cast<size_t>(y) * pitch,
                            rowBytes);
            data = scaled.data();
            dataPitch = rowBytes;
            alignment = 1;
        }
        if (width != lw || height != lh) {
            // Pack the rows, then resample to the level's size.
            std::vector<uint8_t> packed(static_cast<size_t>(rowBytes) * height);
            for (int y = 0; y < height; ++y)
                std::memcpy(packed.data() + static_cast<size_t>(y) * rowBytes,
                            data + static_cast<size_t>(y) * dataPitch, rowBytes);
            // At this point data may still point into scaled from the packing step, which is why
            // the source rows were copied to packed before this resize.
            scaled.resize(static_cast<size_t>(lw) * lh * channels);
            if (!BoxFilter::Resample(packed.data(), width, height, channels, scaled.data(), lw, lh))
                return false;
            data = scaled.data();
            dataPitch = lw * channels;
            alignment = 1;
            uploadW = lw;
            uploadH = lh;
        }
    }
    bool ok;
    {
        BindingKeeper keep(name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
        // One level is kept at a time, in the layout actually uploaded; pixelsLevel_ and
        // pixelsPitch_ let Lock decide whether the copy fits its request.
        if ((usage_ & kUsageKeepPixels) && !f->compressed) {
            pixels_.assign(data, data + static_cast<size_t>(dataPitch) * uploadH);
            pixelsPitch_ = dataPitch;
            pixelsLevel_ = level;
        }
        ok = Upload(level, uploadW, uploadH, format, data);
        // Generated mipmaps need a defined level 0, so they are made right after its first upload.
        // When none are generated the count drops to 1, and the level checks in UpdateLevel and
        // Lock then accept level 0 alone.
        if (firstDefinition && level == 0) {
            const GlExtensions& x = GetGlExtensions();
            if (ok && (usage_ & kUsageAutoMip) && levels_ > 1 && x.generateMipmap) {
                DrainGlErrors();
                x.generateMipmap(GL_TEXTURE_2D);
                if (!GlCallsSucceeded())
                    levels_ = 1;
            } else {
                levels_ = 1;
            }
        }
    }
    return ok;
}

bool DxGlesTexture::UpdateFromTexture(int level, DxTexture* source, int sourceLevel)
{
    // With itself as the source, UpdateLevel could replace pixels_ while the lock still points
    // into them.
    if (!source || source == this)
        return false;
    void* pixels = nullptr;
    int pitch = 0;
    if (!source->Lock(sourceLevel, kLockReadOnly, &pixels, &pitch))
        return false;
    // Lock has already checked sourceLevel, so the shift uses an accepted level. UpdateLevel
    // resamples uncompressed pixels if this size differs from the target level.
    const int w = std::max(source->GetWidth() >> sourceLevel, 1);
    const int h = std::max(source->GetHeight() >> sourceLevel, 1);
    const bool ok = UpdateLevel(level, w, h, source->GetFormat(), pitch, pixels);
    source->Unlock();
    return ok;
}

bool DxGlesTexture::Lock(int level, int flags, void** pixels, int* pitch)
{
    const GlesTextureFormat* f = GlesTextureFormat::Find(format_);
    if (name_ == 0 || !pixels || !pitch || locked_ || level < 0 || level >= levels_ || !f)
        return false;
    int p = (f->bitsPerPixel * LevelWidth(level) + 7) / 8;
    // Rows are padded to 4 bytes to match the alignment Unlock sets: 5 pixels of 24 bits take 15
    // bytes, so p becomes 16.
    if (!f->compressed)
        p = (p + 3) / 4 * 4;
    size_t need = static_cast<size_t>(p) * LevelHeight(level);
    if (f->compressed)
        need = std::max(need, static_cast<size_t>(GlesTextureFormat::CompressedSize(LevelWidth(level),
                                                                                     LevelHeight(level),
                                                                                     f->bitsPerPixel)));
    // Kept pixels are handed out when level, pitch and size all fit; otherwise the lock starts
    // from zeros, as GL ES has no call to read a texture image back.
    if (pixels_.empty() || pixelsLevel_ != level || pixelsPitch_ != p || pixels_.size() < need) {
        pixels_.assign(need, 0);
        pixelsPitch_ = p;
        pixelsLevel_ = level;
    }
    lockLevel_ = level;
    lockFlags_ = flags;
    locked_ = true;
    *pixels = pixels_.data();
    *pitch = p;
    return true;
}

bool DxGlesTexture::Unlock()
{
    if (name_ == 0 || !locked_)
        return false;
    locked_ = false;
    bool ok = true;
    // Any flag other than read-only sends the whole level back, whether or not the caller changed
    // it.
    if (lockFlags_ != kLockReadOnly) {
        BindingKeeper keep(name_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        ok = Upload(lockLevel_, LevelWidth(lockLevel_), LevelHeight(lockLevel_), format_, pixels_.data());
    }
    // A discard lock drops the copy even when the usage asks to keep pixels.
    if (lockFlags_ == kLockDiscard || !(usage_ & kUsageKeepPixels)) {
        pixels_.clear();
        pixels_.shrink_to_fit();
        pixelsLevel_ = -1;
    }
    return ok;
}

DxSurface* DxGlesTexture::GetSurface(int level)
{
    if (name_ == 0)
        return nullptr;
    // A framebuffer attachment needs a defined image, so a texture without an upload gets an empty
    // level 0 first.
    if (!storage_ && !AllocateStorage())
        return nullptr;
    auto* surface = new DxGlesSurface;
    if (!surface->CreateFromTexture(this, level)) {
        surface->Release();
        return nullptr;
    }
    return surface;
}
