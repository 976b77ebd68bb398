#pragma once
// Shared pieces of the widget tests: a recording display made current with a
// fixed-metrics font, a font whose metrics follow the size, and an image
// with a texture for glyphs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/display/image.h"
#include "Vexo/display/shapedisplay.h"
#include "support/fixedmetricsfont.h"
#include "support/recordingdisplay.h"

// A new widget of class T with its rectangle set.
template <class T>
RefPtr<T> MakeWidget(int left, int top, int width, int height)
{
    auto w = RefPtr<T>::Adopt(new T);
    w->Left = left;
    w->Top = top;
    w->Width = width;
    w->Height = height;
    return w;
}

// Text is size / 2 pixels per byte and size pixels high, so that shrinking
// the font shrinks the text.
class SizedMetricsFont : public FixedMetricsFont {
public:
    bool TextExtent(const std::string& text, int& w, int& h) override
    {
        w = static_cast<int>(text.size()) * (LastSize() / 2);
        h = LastSize();
        return true;
    }
};

// Remembers the blend mode, scale and rotation in force at each texture draw.
class BlendRecordingDisplay : public RecordingDisplay {
public:
    struct Draw {
        int blend = -1;
        float sx = 0, sy = 0, degrees = 0, cx = 0, cy = 0;
    };
    using RecordingDisplay::RecordingDisplay;

    bool DrawTexture(ShapeTexture* texture, const ShapeRect* src, const ShapeRect* dst) override
    {
        Draw d;
        d.blend = texture ? texture->GetBlendMode() : -1;
        GetScale(d.sx, d.sy);
        GetRotation(d.degrees, d.cx, d.cy);
        draws.push_back(d);
        return RecordingDisplay::DrawTexture(texture, src, dst);
    }

    std::vector<Draw> draws;
};

class WidgetTest : public ::testing::Test {
protected:
    // cellWidth x cellHeight per byte of text.
    explicit WidgetTest(int cellWidth = 8, int cellHeight = 16) : display(800, 600)
    {
        display.AddListener(std::make_unique<FixedMetricsFont>(cellWidth, cellHeight));
    }
    void SetUp() override { ShapeDisplay::SetCurrent(&display); }
    void TearDown() override { ShapeDisplay::SetCurrent(nullptr); }

    // An opaque image of w x h with a texture on the current display.
    static std::unique_ptr<Image> MakeImage(int w, int h, int blend = 0)
    {
        auto image = std::make_unique<Image>();
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0xFF);
        EXPECT_TRUE(image->CreateFromPixels(pixels.data(), w, h, 1, false));
        if (image->GetTexture()) image->GetTexture()->SetBlendMode(blend);
        return image;
    }

    // The TextOut calls' positions and texts, in order.
    std::vector<std::pair<std::vector<int>, std::string>> TextOuts() const
    {
        std::vector<std::pair<std::vector<int>, std::string>> out;
        for (const auto& call : display.CallsOf("TextOut"))
            out.emplace_back(call.ints, call.text);
        return out;
    }

    BlendRecordingDisplay display;
};
