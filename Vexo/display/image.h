#pragma once
#include "Vexo/base/cslock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DecodedPicture;
class ShapeTexture;
class TextureCache;

// File type of a picture by its name: 1 BMP, 2 TGA, 3 GIF, 4 PNG, 5 JPEG,
// 0 when the last '.' of the path starts none of those extensions.
int ImageFileTypeFromName(const std::string& path);

// The library's picture: a size, optionally the decoded pixels, and the
// display texture made from them.
//
// Pixels are rows without padding, R G B (has-alpha 0) or R G B A (has-alpha
// 1), the bottom row of the picture first, as the display uploads them.
//
// Decoding never touches the display. Everything that makes or drops a
// texture (GetTexture, CreateTexture, ReleaseTexture, CreateFromPixels,
// LoadFile with kind 0 or 2, Load of another path, Resize with resample,
// Crop, Clear) runs on the thread that owns the current display; worker
// threads decode into images that have no texture yet, with kind 1 or 3 or
// with Decode, and leave the texture to the main thread's first GetTexture.
class Image {
public:
    enum FileType { kNoFile = 0, kBmp = 1, kTga = 2, kGif = 3, kPng = 4, kJpeg = 5 };
    enum LoadKind {
        kLoadTexture = 0,    // decode, make the texture, free the pixels
        kLoadHeader = 1,     // size, has-alpha and file type only
        kLoadKeepPixels = 2, // decode, make the texture, keep the pixels
        kLoadPixels = 3,     // decode and keep the pixels; no texture (any thread)
    };
    // Called by GetTexture instead of CreateTexture when set.
    using CreateTextureCallback = void (*)(Image* image);

    Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Records the file's name and absolute path, then LoadFile. False for an
    // empty path or an unknown extension.
    bool Load(const std::string& path, int kind);
    // Decodes the file with the reader of the type (a PNG that is really a
    // JPEG, or the other way round, is read all the same).
    bool LoadFile(const std::string& path, int type, int kind);
    // The readers of each format; they fill size, has-alpha, file type and
    // (unless headerOnly) the pixels. BMP, TGA and GIF leave a message in
    // ErrorText on failure.
    bool LoadPng(const std::string& path, bool headerOnly);
    bool LoadJpeg(const std::string& path, bool headerOnly);
    bool LoadBmp(const std::string& path, bool headerOnly);
    bool LoadTga(const std::string& path, bool headerOnly);
    bool LoadGif(const std::string& path, bool headerOnly);
    // Decodes a picture held in memory (a download, say) into kept pixels,
    // without a texture. type 0 tells the format from the content. Any
    // thread; false when the image already has a texture (see SetPixels).
    bool Decode(const void* data, size_t size, int type);

    // The texture, made on first use from the pixels or the file; null when
    // it cannot be made.
    ShapeTexture* GetTexture();
    bool CreateTexture();
    // Drops the texture; size, pixels and file stay for the next GetTexture.
    void ReleaseTexture();
    // Drops the texture when nothing asked for it (GetTexture) within idleMs
    // of now (Clock::TickMs) and it can be made again from its file alone
    // (no kept pixels, no texture callback); true when it was dropped.
    bool ReleaseTextureIfIdle(uint32_t now, uint32_t idleMs);
    // Clear, then adopt the texture with its size and has-alpha.
    void SetTexture(std::unique_ptr<ShapeTexture> texture);
    // A texture that takes its content from a platform picture object.
    bool CreateFromSource(void* source, int hasAlpha);

    // Copies width x height pixels (3 or 4 bytes each by hasAlpha) and makes
    // the texture; flipRows takes the caller's first row as the top row.
    bool CreateFromPixels(const uint8_t* pixels, int width, int height, int hasAlpha, bool flipRows);
    // As CreateFromPixels without making a texture (any thread). False when
    // the image has a texture, which only the display's thread may drop.
    bool SetPixels(const uint8_t* pixels, int width, int height, int hasAlpha, bool flipRows);

    bool SetAlpha(int wanted);
    // Without resample only the drawn size changes (pixels are freed, the
    // texture stays); with it the pixels are box-filtered to the new size.
    bool Resize(int width, int height, bool resample);
    // 1 mirror left-right, 2 upside down, 3 both.
    bool Flip(int mode);
    // 1 quarter turn clockwise, 2 half turn, 3 quarter turn counter-clockwise.
    bool Rotate(int mode);
    // x, y from the top-left of the picture.
    bool Crop(int x, int y, int width, int height, bool keepPixels);

    // BMP, PNG or JPEG by the name's extension; recordOnly writes nothing
    // but records name, path and type.
    bool SaveToFile(const std::string& path, bool recordOnly);
    bool SaveBmp(const std::string& path);

    void Clear();

    // 0 opaque, 1 alpha blending, 2 additive.
    void SetBlendMode(int index);
    int GetBlendMode() const { return blendMode_; }
    // -1 leaves the texture's default.
    void SetFilter(int filter);
    int GetFilter() const { return filter_; }

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    int GetFileType() const { return fileType_; }
    int HasAlpha() const { return hasAlpha_; }
    int BytesPerPixel() const { return hasAlpha_ ? 4 : 3; }
    const std::string& GetName() const { return name_; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetErrorText() const { return errorText_; }
    // Empty when the image holds no pixels.
    const std::vector<uint8_t>& GetPixels() const { return pixels_; }
    bool HasPixels() const { return !pixels_.empty(); }
    ShapeTexture* PeekTexture() const { return texture_.get(); }

    void SetCreateTextureCallback(CreateTextureCallback callback) { createTexture_ = callback; }
    CreateTextureCallback GetCreateTextureCallback() const { return createTexture_; }

    // The cache that holds the image (set by the cache), or null.
    TextureCache* GetCache() const { return cache_.load(std::memory_order_acquire); }
    void SetCache(TextureCache* cache) { cache_.store(cache, std::memory_order_release); }
    // Built from memory: never reloaded, cleared selectively or rescaled.
    bool IsKept() const { return kept_.load(std::memory_order_acquire); }
    void SetKept(bool kept) { kept_.store(kept, std::memory_order_release); }

    const CS_Lock& GetLock() const { return lock_; }

    virtual ~Image();

private:
    bool DecodeFile(const std::string& path, int type, bool headerOnly);
    // Reads a BMP, TGA or GIF file; notFound (or null) is the message for a
    // file that cannot be opened.
    bool ReadFile(const std::string& path, int type, bool headerOnly, const char* notFound);
    void TakePicture(DecodedPicture& picture, int fileType);
    bool CopyPixels(const uint8_t* pixels, int width, int height, int hasAlpha, bool flipRows);
    void ApplyOrientation(int orientation);
    // A new texture of the current display holding the pixels, or null.
    std::unique_ptr<ShapeTexture> MakeTexture() const;
    void DeleteTexture();
    void FreePixels();

    CreateTextureCallback createTexture_ = nullptr;
    // When GetTexture last ran (Clock::TickMs).
    uint32_t lastUsedMs_ = 0;
    int width_ = 0;
    int height_ = 0;
    int fileType_ = kNoFile;
    int hasAlpha_ = 1;
    int blendMode_ = 0;
    std::unique_ptr<ShapeTexture> texture_;
    int filter_ = -1;
    std::string name_;
    std::string path_;
    std::string errorText_;
    std::vector<uint8_t> pixels_;
    CS_Lock lock_;
    std::atomic<TextureCache*> cache_{nullptr};
    std::atomic<bool> kept_{false};
};
