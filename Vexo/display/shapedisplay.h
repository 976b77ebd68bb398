#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vexo/base/point.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/display/shapetexture.h"

class ShapeFont;
class ShapeText;

// The 2-D display of one window: drawing state (surface size, viewport,
// clip, colour, scale and rotation, font) and the drawing operations.
// glesDisplay is the implementation; tests use a recording one.
//
// Coordinates are viewport pixels, origin at the viewport's top-left corner,
// x to the right and y downwards. Packed colours are
// R | G << 8 | B << 16 | A << 24.
//
// Only the thread that owns the window's GL context calls a display.
class ShapeDisplay {
public:
    // Font flags.
    enum { FontBold = 1, FontItalic = 2, FontUnderline = 4, FontOutline = 8, FontShadow = 16 };

    ShapeDisplay();
    virtual ~ShapeDisplay();
    ShapeDisplay(const ShapeDisplay&) = delete;
    ShapeDisplay& operator=(const ShapeDisplay&) = delete;

    // One text as TextOut drew it: where (viewport pixels, the text's whole
    // rasterised box) and under which clip.
    struct DrawnText {
        const ShapeDisplay* display = nullptr;
        std::string text;
        ShapeRect box;
        bool clipping = false;
        ShapeRect clip;
        std::string face;
        int size = 0;
        uint32_t color = 0xFFFFFFFFu;  // the text colour, packed
    };
    using TextObserver = std::function<void(const DrawnText&)>;
    // Every text any display draws from now on goes to observer as well (null
    // stops it): for tools that check a whole window's texts.
    static void SetTextObserver(TextObserver observer);
    // One rectangle FillRect filled (viewport pixels) and its packed colour.
    struct DrawnRect {
        const ShapeDisplay* display = nullptr;
        ShapeRect box;
        uint32_t color = 0;
    };
    using RectObserver = std::function<void(const DrawnRect&)>;
    // Every filled rectangle from now on goes to observer as well (null stops
    // it): for tools that check the colours of bars against their figures.
    static void SetRectObserver(RectObserver observer);
    // Tells the rectangle observer, if any, of the one-coloured axis-aligned
    // quads (two triangles each) among count vertices of a coloured triangle
    // list drawn on this display (strides in bytes), also when drawn past it.
    void NoteColoredQuads(const float* vertices, int vertexStride, const uint8_t* colors, int colorStride,
                          int count) const;

    // The process-wide current display; the window's runtime context sets it.
    static ShapeDisplay* Current();
    static void SetCurrent(ShapeDisplay* display);

    void GetSize(int& w, int& h) const;
    void GetScale(float& sx, float& sy) const;
    void GetRotation(float& degrees, float& cx, float& cy) const;
    void GetTextScale(float& sx, float& sy) const;
    void GetTextColors(uint32_t& text, uint32_t& shadow) const;
    const ShapeRect& GetViewport() const { return viewport_; }
    // Relative to the viewport's top-left corner; always inside the viewport.
    const ShapeRect& GetClipRect() const { return clip_; }
    // A clip is set (SetClipRect with a rectangle).
    bool IsClipping() const { return clipping_; }
    // Clipping is on and leaves no pixel of the viewport: nothing drawn
    // now can show.
    bool ClipsEverything() const { return clipping_ && clip_.IsEmpty(); }
    uint32_t GetColor() const { return color_; }
    const std::string& GetFontFace() const { return fontFace_; }
    int GetFontSize() const { return fontSize_; }
    int GetFontFlags() const { return fontFlags_; }
    void* GetWindow() const { return window_; }

    // Rotates (degrees, counter-clockwise on screen) and scales interleaved
    // x, y float pairs about the rotation centre. strideFloats is the
    // distance between points in floats (2 for packed pairs).
    void TransformPoints(float* xy, int n, int strideFloats = 2) const;

    // Font resources and the text cache. InitFonts tells every rasteriser
    // the surface size; capacity <= 0 means an unbounded cache.
    bool InitFonts(int surfaceWidth, int surfaceHeight, int capacity);
    // Empties the text cache (its textures go with it) and drops the private font.
    void ReleaseFonts();
    // Owns the rasteriser; the same as the virtual slot.
    void AddListener(std::unique_ptr<ShapeFont> font) { AddListener(font.release()); }
    ShapeFont* GetCurrentFont() const { return currentFont_; }
    size_t GetListenerCount() const { return fonts_.size(); }
    size_t GetTextCacheSize() const { return cache_.size(); }
    // Drops the cached texts not drawn within idleMs (texts of screens no
    // longer shown); they are rasterised again when next drawn. Answers how
    // many went.
    virtual size_t ReleaseIdleTexts(uint32_t idleMs);
    // Drops the text sizes measured so far and the fonts' rendered glyphs
    // (a session's worth of names and figures at every size it showed);
    // both are made again as texts need them.
    void ReleaseTextMeasures();
    size_t GetMeasuredTextCount() const { return measured_.size(); }
    int GetTextCacheCapacity() const { return cacheCapacity_; }
    void GetFontSurfaceSize(int& w, int& h) const;
    // Per-frame text figures: distinct texts drawn since the frame began
    // (each counted once however often it is drawn) and how many of them had
    // to be rasterised because the cache no longer held them. BeginTextFrame
    // (called by Begin2D) closes one frame and starts the next; the Last
    // figures are those of the frame it closed.
    void BeginTextFrame();
    int GetFrameTextCount() const { return frameTexts_; }
    int GetFrameTextMisses() const { return frameMisses_; }
    int GetLastFrameTextCount() const { return lastFrameTexts_; }
    int GetLastFrameTextMisses() const { return lastFrameMisses_; }
    // Whether "bsf.dat" was found and loaded by the last InitFonts.
    static bool PrivateFontLoaded();

    // Overridable operations.
    // The GL context must be current. window is the platform's handle (kept,
    // not used); width and height are its client size.
    virtual bool Init(void* window, int width, int height) = 0;
    virtual void Shutdown() = 0;
    virtual void Idle() = 0;
    virtual void SetSize(int w, int h);
    // Viewport = the rectangle, or the whole surface for null.
    virtual void Resize(const ShapeRect* rect);
    virtual void Clear(uint32_t color) = 0;
    // Both answer the pending GL error code (0 for none).
    virtual int Begin2D() = 0;
    virtual int End2D() = 0;
    // src is in texture pixels (null: whole texture), dst in viewport pixels
    // (null: whole viewport). False for a null or empty texture.
    virtual bool DrawTexture(ShapeTexture* texture, const ShapeRect* src, const ShapeRect* dst) = 0;
    virtual bool DrawTextureAt(ShapeTexture* texture, int x, int y) = 0;
    // Clamped into the viewport; null switches clipping off. Always true.
    virtual bool SetClipRect(const ShapeRect* rect);
    // Blending is on while the colour's alpha is below 255.
    virtual void SetColor(uint32_t color);
    virtual void SetScale(float sx, float sy);
    // Stores degrees modulo 360 (sign kept) and the centre.
    virtual void SetRotation(float degrees, float cx, float cy);
    // Selects the font for later text; true when a rasteriser accepts it.
    virtual bool SetFont(const std::string& face, int size, int flags);
    virtual void SetTextColors(uint32_t text, uint32_t shadow);
    // Only sx sizes fonts: fonts are created at trunc(size * sx).
    virtual void SetTextScale(float sx, float sy);
    // Takes ownership, unless the rasteriser is listed already (it then only
    // moves to the front).
    virtual void AddListener(ShapeFont* font);
    virtual void ClearListeners();
    virtual void DrawLine(int x0, int y0, int x1, int y1) = 0;
    // Outline through pixel centres.
    virtual void Polygon(const Point* points, int n) = 0;
    // Outline of (x, y)-(x + w, y + h), covering w + 1 by h + 1 pixels.
    virtual void Rectangle(int x, int y, int w, int h);
    virtual void FillRect(int x, int y, int w, int h) = 0;
    virtual void FillPolygon(const Point* points, int n) = 0;
    // UTF-8 text, top-left corner at (x, y), current font and text colours.
    virtual void TextOut(const std::string& text, int x, int y);
    virtual bool TextExtent(const std::string& text, int& w, int& h);
    virtual std::unique_ptr<ShapeTexture> CreateTexture() = 0;
    // A texture for one piece of a cached text; displays that pack such
    // pieces into shared pages answer one that does.
    virtual std::unique_ptr<ShapeTexture> CreateTextTexture() { return CreateTexture(); }
    // Draws texture through the alpha of mask; a null mask draws plainly.
    virtual bool DrawTexture2(ShapeTexture* texture, const ShapeRect* src, ShapeTexture* mask,
                              const ShapeRect* maskSrc, float maskAngle, const ShapeRect* dst);
    // Untransformed client arrays of x, y floats; strides in bytes; mode is a
    // GL primitive code.
    virtual bool DrawArrays(ShapeTexture* texture, const float* vertices, int vertexStride,
                            const float* texCoords, int texCoordStride, int count, int mode);
    // Colours are R, G, B, A bytes per vertex.
    virtual bool DrawColorArrays(const float* vertices, int vertexStride, const uint8_t* colors,
                                 int colorStride, int count, int mode);
    // Sends drawing the display still holds back; call it before drawing
    // through the graphics library directly or reading pixels back.
    virtual void Flush() {}

protected:
    void SetWindow(void* window) { window_ = window; }
    // Tells the rectangle observer, if any, of a rectangle FillRect filled.
    void NoteFilledRect(int x, int y, int w, int h) const;

private:
    using CacheList = std::list<std::unique_ptr<ShapeText>>;

    ShapeText* FindText(const std::string& text);
    ShapeText* FindText(const std::string& key, const std::string& text);
    // The text used last (the front of the cache), when it is the one
    // FindText would find: a text is mostly measured and then drawn, or
    // laid out and then drawn, one lookup after the other.
    ShapeText* FindLastText(const std::string& text);
    void CacheText(std::unique_ptr<ShapeText> entry);
    // reach: the columns from the left that may show; pieces past it are
    // not made (a 2,000-character title in a list cell shows its first
    // screenful only).
    std::unique_ptr<ShapeText> RasteriseText(const std::string& text, int reach);
    // The columns of a text drawn at x that can fall inside the clip (the
    // viewport without one); every column while scaled or rotated.
    int VisibleTextReach(int x) const;
    void EraseText(CacheList::iterator it);
    static std::string MakeKey(const std::string& text, const std::string& face, int size, int flags);
    static void MakeKeyInto(std::string& key, const std::string& text, const std::string& face, int size, int flags);
    int ScaledFontSize() const;

    int width_ = 0;
    int height_ = 0;
    ShapeRect viewport_;
    ShapeRect clip_;
    bool clipping_ = false;
    uint32_t color_ = 0xFFFFFFFFu;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    float rotationX_ = 0.0f;
    float rotationY_ = 0.0f;
    void* window_ = nullptr;

    std::string fontFace_;
    int fontSize_ = 0;
    int fontFlags_ = 0;
    uint32_t textColor_ = 0xFFFFFFFFu;
    uint32_t shadowColor_ = 0xFF000000u;
    float textScaleX_ = 1.0f;
    float textScaleY_ = 1.0f;
    ShapeFont* currentFont_ = nullptr;
    std::vector<std::unique_ptr<ShapeFont>> fonts_;  // front first
    int fontSurfaceWidth_ = 0;
    int fontSurfaceHeight_ = 0;
    int cacheCapacity_ = 200;
    // The clock when the current text frame began.
    uint32_t textFrameMs_ = 0;
    // Most recently used first; the index maps text, face, size and flags to
    // the entries of that key (several when coloured entries differ in colour).
    CacheList cache_;
    std::unordered_multimap<std::string, CacheList::iterator> cacheIndex_;
    // Extents of texts measured but not drawn (a line height measured on
    // "W" every frame), under the same keys, for the font and scaled size
    // that measured them.
    struct Measured {
        const ShapeFont* font = nullptr;
        int scaledSize = 0;
        int width = 0;
        int height = 0;
    };
    std::unordered_map<std::string, Measured> measured_;
    std::string keyBuffer_;  // where lookups build their keys
    uint64_t useCounter_ = 0;
    uint64_t textFrame_ = 1;
    int frameTexts_ = 0;
    int frameMisses_ = 0;
    int lastFrameTexts_ = 0;
    int lastFrameMisses_ = 0;
    bool privateFontAdded_ = false;
};
