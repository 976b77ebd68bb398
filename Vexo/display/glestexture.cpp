#include "Vexo/display/glestexture.h"

#include <GLES/gl.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "Vexo/display/boxfilter.h"
#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"

namespace {

int AllocatedSize(int v)
{
    int a = glesDisplay::NonPowerOfTwo() ? v : glesTexture::NextPowerOfTwo(v);
    const int limit = glesDisplay::MaxTextureSize();
    if (limit > 0 && a > limit)
        a = limit;
    return a;
}

// Pictures beyond this are refused outright: their byte size would not fit
// the arithmetic below, and no display can hold them.
constexpr int kMaxUploadSide = 1 << 15;

// Textures are filled on the main thread only; the counter is safe all the same.
uint64_t NextContentSerial()
{
    static std::atomic<uint64_t> serial{0};
    return serial.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

glesTexture::glesTexture(ShapeDisplay* display) : ShapeTexture(display) {}

glesTexture::glesTexture(uint32_t name, int w, int h)
    : ShapeTexture(nullptr), name_(name), contentSerial_(NextContentSerial()), allocWidth_(w), allocHeight_(h)
{
    SetBlendMode(BlendAlpha);
    SetSize(w, h);
}

glesTexture::~glesTexture()
{
    if (GetDisplay())
        Release();
}

void glesTexture::SetDefaultParameters()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_FALSE);
}

int glesTexture::NextPowerOfTwo(int v)
{
    if (v <= 0)
        return 0;
    int p = 1;
    while (p < v && p < (1 << 30))
        p <<= 1;
    return p;
}

bool glesTexture::Upload(const uint8_t* pixels, int w, int h, bool hasAlpha)
{
    if (!pixels || w <= 0 || h <= 0 || w > kMaxUploadSide || h > kMaxUploadSide)
        return false;
    // Whatever was drawn from this texture before is a different picture now.
    FrameDigest::TouchContent();
    contentSerial_ = NextContentSerial();
    if (atlas_ && hasAlpha) {
        Release();
        bool placed = atlas_->Place(pixels, w, h, slot_);
        if (!placed && atlas_->HasUnsettled()) {
            // Room freed by texts still queued: drawn, it may be reused.
            glesDisplay::FlushPending();
            atlas_->Settle();
            placed = atlas_->Place(pixels, w, h, slot_);
        }
        if (placed) {
            packed_ = true;
            name_ = atlas_->PageName(slot_.page);
            SetHasAlpha(true);
            SetSize(w, h);
            return true;
        }
    }
    if (packed_)
        Release();
    // Quads queued with the old pixels are drawn with them.
    glesDisplay::FlushPendingTexture(name_);
    glesDisplay::ClearGlErrors();
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLenum format = hasAlpha ? GL_RGBA : GL_RGB;
    const size_t bpp = hasAlpha ? 4 : 3;

    if (name_ != 0 && allocWidth_ >= w && allocHeight_ >= h && HasAlpha() == hasAlpha) {
        glBindTexture(GL_TEXTURE_2D, name_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, allocHeight_ - h, w, h, format, GL_UNSIGNED_BYTE, pixels);
        // The picture drawn is the new one, not the old size over stale rows.
        SetSize(w, h);
    } else {
        Release();
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        SetDefaultParameters();
        const int aw = AllocatedSize(w);
        const int ah = AllocatedSize(h);
        int storedW = w;
        int storedH = h;
        if (aw == w && ah == h) {
            glTexImage2D(GL_TEXTURE_2D, 0, format, aw, ah, 0, format, GL_UNSIGNED_BYTE, pixels);
        } else {
            std::vector<uint8_t> buffer(static_cast<size_t>(aw) * ah * bpp, 0);
            if (w > aw || h > ah) {
                BoxFilter::Resample(pixels, w, h, static_cast<int>(bpp), buffer.data(), aw, ah);
                storedW = aw;
                storedH = ah;
            } else {
                // The picture sits in the last rows; the rest stays transparent black.
                const size_t rowBytes = static_cast<size_t>(w) * bpp;
                for (int i = 0; i < h; ++i) {
                    const uint8_t* from = pixels + static_cast<size_t>(i) * rowBytes;
                    std::copy(from, from + rowBytes, buffer.data() + static_cast<size_t>(i + ah - h) * aw * bpp);
                }
            }
            glTexImage2D(GL_TEXTURE_2D, 0, format, aw, ah, 0, format, GL_UNSIGNED_BYTE, buffer.data());
        }
        name_ = name;
        allocWidth_ = aw;
        allocHeight_ = ah;
        SetHasAlpha(hasAlpha);
        SetSize(storedW, storedH);
    }
    if (glGetError() != GL_NO_ERROR) {
        Release();
        return false;
    }
    return true;
}

void glesTexture::Release()
{
    if (name_ == 0)
        return;
    if (packed_) {
        // Other pictures share the page: only the place goes back.
        atlas_->Free(slot_);
        slot_ = glesTextAtlas::Slot();
        packed_ = false;
        name_ = 0;
        allocWidth_ = 0;
        allocHeight_ = 0;
        SetSize(0, 0);
        return;
    }
    glesDisplay::FlushPendingTexture(name_);
    GLuint name = name_;
    glDeleteTextures(1, &name);
    name_ = 0;
    allocWidth_ = 0;
    allocHeight_ = 0;
    SetSize(0, 0);
}
