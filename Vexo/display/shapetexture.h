#pragma once
#include <cstdint>
#include <string>

class ShapeDisplay;

// A picture held by the display, made with ShapeDisplay::CreateTexture and
// filled with Upload. The caller of CreateTexture owns the texture.
//
// Pixels handed to Upload are tightly packed rows of R, G, B (has-alpha
// false) or R, G, B, A (has-alpha true) bytes, the FIRST row being the
// picture's BOTTOM row.
class ShapeTexture {
public:
    // Blend modes.
    enum { BlendOpaque = 0, BlendAlpha = 1, BlendAdditive = 2 };

    virtual ~ShapeTexture() = default;
    ShapeTexture(const ShapeTexture&) = delete;
    ShapeTexture& operator=(const ShapeTexture&) = delete;

    int GetBlendMode() const { return blendMode_; }
    void SetBlendMode(int mode) { blendMode_ = mode; }
    // Size of the picture held (not of the storage behind it).
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    bool HasAlpha() const { return hasAlpha_; }
    // -1 for none; any other key makes the display skip fully transparent pixels.
    int GetColorKey() const { return colorKey_; }
    // The display the texture belongs to; null for a wrapped foreign texture.
    ShapeDisplay* GetDisplay() const { return display_; }

    // Overridable operations.
    // Takes the content from a platform picture object; no display supports it.
    virtual bool CreateFromSource(void* source, bool hasAlpha);
    // Fills the texture from pixels (layout above). False when the driver
    // refused it; the texture is then empty.
    virtual bool Upload(const uint8_t* pixels, int w, int h, bool hasAlpha) = 0;
    // Decodes a file itself; no display does, so Image decodes files.
    virtual bool LoadFile(const std::string& path);
    // Frees the storage; the texture is empty afterwards.
    virtual void Release() = 0;
    // Stores the key; answers false (no display treats keys specially on upload).
    virtual bool SetColorKey(int key);
    // Reads the held pixels back; unsupported (false).
    virtual bool ReadPixels(uint8_t* out, int w, int h, bool hasAlpha);
    // Sets a filtering mode; unsupported (false).
    virtual bool SetFilter(int filter);

protected:
    explicit ShapeTexture(ShapeDisplay* display) : display_(display) {}
    void SetSize(int w, int h)
    {
        width_ = w;
        height_ = h;
    }
    void SetHasAlpha(bool hasAlpha) { hasAlpha_ = hasAlpha; }

private:
    int blendMode_ = BlendOpaque;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    int colorKey_ = -1;
    ShapeDisplay* display_ = nullptr;
};
