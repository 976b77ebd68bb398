#pragma once
#include "Vexo/display/shapedisplay.h"

class glesTexture;

// The display over OpenGL ES 1.x (fixed-function). The window's GL context
// must be current whenever the display is called. Every primitive is issued
// at once with client-side arrays.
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
    bool DrawTexture2(ShapeTexture* texture, const ShapeRect* src, ShapeTexture* mask, const ShapeRect* maskSrc,
                      float maskAngle, const ShapeRect* dst) override;
    bool DrawArrays(ShapeTexture* texture, const float* vertices, int vertexStride, const float* texCoords,
                    int texCoordStride, int count, int mode) override;
    bool DrawColorArrays(const float* vertices, int vertexStride, const uint8_t* colors, int colorStride,
                         int count, int mode) override;

private:
    void ApplyViewport();
    bool DrawTexturedQuad(glesTexture* texture, const ShapeRect* src, const ShapeRect* dst);
    void DrawUntextured(float* xy, int n, unsigned mode);
};
