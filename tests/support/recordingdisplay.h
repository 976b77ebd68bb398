#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/display/shapedisplay.h"

// A display that draws nothing and records every drawing call, for widget
// and screen tests that check WHAT is drawn without a GL context.
//
//     RecordingDisplay display(800, 600);          // size, viewport and clip set
//     display.AddListener(std::make_unique<FixedMetricsFont>());
//     ShapeDisplay::SetCurrent(&display);
//     ... widget paints ...
//     EXPECT_EQ(display.Count("FillRect"), 1);
//     const auto& call = display.Calls()[0];      // op, ints, text, colour, texture
//
// Recorded ops: "Clear", "Begin2D", "End2D", "DrawTexture", "DrawTextureAt",
// "DrawTexture2", "DrawArrays", "DrawColorArrays", "SetClipRect", "SetColor",
// "DrawLine", "Polygon", "FillRect", "FillPolygon", "TextOut". Each records
// the colour current at the time of the call; Rectangle records as Polygon.
// TextOut goes through the real text cache and rasteriser, so it also
// records the DrawTexture calls of the text's pieces.
class RecordingDisplay : public ShapeDisplay {
public:
    struct Call {
        std::string op;
        // Arguments in order: coordinates, sizes, flattened points, or the
        // rectangles' left, top, right, bottom (src then dst; absent ones as
        // four -1 values).
        std::vector<int> ints;
        std::string text;
        uint32_t color = 0;
        const ShapeTexture* texture = nullptr;
    };

    // A texture that keeps what was uploaded.
    class Texture : public ShapeTexture {
    public:
        explicit Texture(ShapeDisplay* display) : ShapeTexture(display) {}
        bool Upload(const uint8_t* pixels, int w, int h, bool hasAlpha) override;
        void Release() override;
        const std::vector<uint8_t>& Pixels() const { return pixels_; }
        int UploadCount() const { return uploads_; }

    private:
        std::vector<uint8_t> pixels_;
        int uploads_ = 0;
    };

    RecordingDisplay() = default;
    RecordingDisplay(int width, int height);

    const std::vector<Call>& Calls() const { return calls_; }
    int Count(const std::string& op) const;
    // The recorded calls of one op, in order.
    std::vector<Call> CallsOf(const std::string& op) const;
    void ClearCalls() { calls_.clear(); }
    int TexturesCreated() const { return texturesCreated_; }

    bool Init(void* window, int width, int height) override;
    void Shutdown() override;
    void Idle() override {}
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
    void TextOut(const std::string& text, int x, int y) override;
    std::unique_ptr<ShapeTexture> CreateTexture() override;
    bool DrawTexture2(ShapeTexture* texture, const ShapeRect* src, ShapeTexture* mask, const ShapeRect* maskSrc,
                      float maskAngle, const ShapeRect* dst) override;
    bool DrawArrays(ShapeTexture* texture, const float* vertices, int vertexStride, const float* texCoords,
                    int texCoordStride, int count, int mode) override;
    bool DrawColorArrays(const float* vertices, int vertexStride, const uint8_t* colors, int colorStride,
                         int count, int mode) override;

private:
    void Record(std::string op, std::vector<int> ints, const ShapeTexture* texture = nullptr,
                std::string text = {});

    std::vector<Call> calls_;
    int texturesCreated_ = 0;
};
