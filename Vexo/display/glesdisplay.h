#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Vexo/display/shapedisplay.h"

class glesTexture;
class glesTextAtlas;

// The display over OpenGL ES 1.x (fixed-function). The window's GL context
// must be current whenever the display is called.
//
// Quads (FillRect, DrawTexture, DrawTextureAt, text) are queued and sent in
// one draw call per run of quads sharing texture, blending, alpha test and
// filtering: the driver's cost is per call, not per quad. The queue goes out
// when that state or the viewport changes, before any other primitive, at
// Clear, Begin2D and End2D, and when a texture in it is re-uploaded or
// released. Code that draws through GL itself or reads pixels back calls
// FlushPending first.
//
// A change of clip does not send the queue: axis-aligned quads are cut to the
// clip rectangle as they are queued (their texture coordinates cut with them),
// which covers the same pixels as the scissor would. Only quads that are not
// axis-aligned (a rotated display) and the primitives drawn at once rely on
// the scissor, which always follows the clip outside a flush.
//
// Cached texts are packed into shared atlas pages (glesTextAtlas): texts one
// after another then share a texture, and fills and straight lines between
// them join the same draw call by sampling the page's white block.
class glesDisplay : public ShapeDisplay {
public:
    glesDisplay() = default;
    ~glesDisplay() override;

    // Whether textures of any size are accepted (probed by Init and judged
    // from the extension string) and the driver's largest texture side.
    // Process-wide; the setters exist for tests that imitate other drivers.
    static bool NonPowerOfTwo();
    static void SetNonPowerOfTwo(bool supported);
    static int MaxTextureSize();
    static void SetMaxTextureSize(int size);
    // Drops the GL error flags recorded so far.
    static void ClearGlErrors();
    // Sends the quads any display still holds to GL.
    static void FlushPending();
    // Same, when the texture of that name is among them (it is about to
    // change or go away).
    static void FlushPendingTexture(uint32_t name);
    // Quads queued and the draw calls that sent them, since the display was made.
    uint64_t GetQuadCount() const { return quadCount_; }
    uint64_t GetQuadDrawCalls() const { return quadDrawCalls_; }
    size_t GetQueuedQuads() const { return batch_.quads; }
    // The atlas the cached texts are packed into; null before the first text.
    const glesTextAtlas* GetTextAtlas() const { return atlas_.get(); }
    // Page side and page limit for texts made from now on (0 pages: each
    // text keeps a texture of its own; negative: the defaults), and the
    // height the first page starts at before it grows (negative: the
    // default, at most the page side).
    void SetTextAtlasLimits(int pageSide, int maxPages, int firstRows = -1);
    // Grows the text atlas's short first page to a whole one now, while
    // nothing is being drawn, rather than step by step in later frames.
    void GrowTextAtlasWhole();
    // Draws only inside a rectangle of the surface (pixels, top-left
    // origin), whatever the clips set meanwhile, clearing included; null
    // draws everywhere again. The frame's fingerprints are taken as if
    // there were no limit.
    void SetDrawLimit(const ShapeRect* rect);
    bool HasDrawLimit() const { return limitOn_; }

    // Overridable operations.
    bool Init(void* window, int width, int height) override;
    void Shutdown() override;
    void Idle() override;
    void Resize(const ShapeRect* rect) override;
    void Clear(uint32_t color) override;
    int Begin2D() override;
    int End2D() override;
    bool DrawTexture(ShapeTexture* texture, const ShapeRect* src, const ShapeRect* dst) override;
    bool DrawTextureAt(ShapeTexture* texture, int x, int y) override;
    bool SetClipRect(const ShapeRect* rect) override;
    void SetColor(uint32_t color) override;
    void DrawLine(int x0, int y0, int x1, int y1) override;
    void Polygon(const Point* points, int n) override;
    void FillRect(int x, int y, int w, int h) override;
    void FillPolygon(const Point* points, int n) override;
    std::unique_ptr<ShapeTexture> CreateTexture() override;
    std::unique_ptr<ShapeTexture> CreateTextTexture() override;
    bool DrawTexture2(ShapeTexture* texture, const ShapeRect* src, ShapeTexture* mask, const ShapeRect* maskSrc,
                      float maskAngle, const ShapeRect* dst) override;
    bool DrawArrays(ShapeTexture* texture, const float* vertices, int vertexStride, const float* texCoords,
                    int texCoordStride, int count, int mode) override;
    bool DrawColorArrays(const float* vertices, int vertexStride, const uint8_t* colors, int colorStride,
                         int count, int mode) override;
    void Flush() override;
    // Also gives back the atlas pages the dropped texts left empty.
    size_t ReleaseIdleTexts(uint32_t idleMs) override;

private:
    // The fixed-function state a queued quad is drawn with. Blending and the
    // alpha test keep what the last operation left, as GL would.
    struct QuadState {
        uint32_t texture = 0;  // 0: untextured
        bool blend = false;
        bool additive = false;
        bool alphaTest = false;
        bool linear = false;
        bool operator==(const QuadState& o) const
        {
            return texture == o.texture && blend == o.blend && additive == o.additive &&
                   alphaTest == o.alphaTest && linear == o.linear;
        }
    };
    // Four vertices per quad, drawn by index as the two triangles a
    // four-vertex strip makes; colours as bytes (red first), as GL reads them.
    struct Batch {
        QuadState state;
        size_t quads = 0;
        // Every queued quad untextured and of an opaque colour: drawn the
        // same with blending on or off.
        bool opaqueFills = true;
        // Quads not cut on the CPU need the scissor box they were queued
        // under (GL's lower-left origin); the others lie within bounds.
        bool scissored = false;
        int box[4] = {0, 0, 0, 0};
        float bounds[4] = {0, 0, 0, 0};  // left, top, right, bottom in viewport pixels
        std::vector<float> xy;
        std::vector<float> st;
        std::vector<uint8_t> rgba;
    };

    void ApplyViewport();
    bool DrawTexturedQuad(glesTexture* texture, const ShapeRect* src, const ShapeRect* dst);
    void DrawUntextured(float* xy, int n, unsigned mode);
    // xy and st hold the strip's four vertices (st null when untextured).
    void QueueQuad(const QuadState& state, const float* xy, const float* st);
    // Whether a fill and a run of packed texts (one of them the quad, the
    // other the batch) can go out together on the texts' page.
    bool JoinsPage(const QuadState& quad, bool opaqueFill) const;
    // Puts the scissor in GL as the last clip rectangle and the limit set it.
    void ApplyScissor();
    // Puts a scissor box (GL's origin; null: none) in GL, cut to the limit.
    void ScissorTo(const int* box) const;
    // Whether the box around a strip's four vertices lies wholly outside the limit.
    bool OutsideLimit(float left, float top, float right, float bottom) const;
    // Tells the fingerprints where the viewport and the clip's box lie.
    void NoteDrawArea() const;
    // Whether the batch's quads all lie inside the scissor box.
    bool BatchInsideScissor() const;
    // Puts blending and the alpha test in GL as state says; without one, as
    // the display's state says, for a primitive drawn at once.
    static void ApplyBlendState(const QuadState& state);
    void ApplyBlendState() { ApplyBlendState(state_); }

    Batch batch_;
    QuadState state_;  // blending and alpha test as the operations so far left them
    uint64_t quadCount_ = 0;
    uint64_t quadDrawCalls_ = 0;
    // The scissor as the clip rectangle set it (enabled, x, y, w, h in GL's
    // lower-left origin).
    bool scissorOn_ = false;
    int scissor_[4] = {0, 0, 0, 0};
    // The draw limit: surface pixels, top-left origin, and as a box in GL's.
    bool limitOn_ = false;
    ShapeRect limit_;
    int limitBox_[4] = {0, 0, 0, 0};
    // The viewport last put in GL and the surface height it was put there
    // with: the quads queued since lie in its pixels.
    ShapeRect placedViewport_;
    int placedSurfaceHeight_ = -1;
    std::shared_ptr<glesTextAtlas> atlas_;
    int atlasSide_ = 0;  // 0: the default
    int atlasMaxPages_ = -1;
    int atlasFirstRows_ = -1;
};
