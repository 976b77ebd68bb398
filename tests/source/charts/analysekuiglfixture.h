#pragma once
// The candlestick screen drawn on an off-screen GL context at the chart
// layout's design size, and read back pixel by pixel.
#include "analysekuifixture.h"
#include "support/screenpixelsfixture.h"

#include "Vexo/widgets/bitpanel.h"
#include "source/market/markethelpers.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdlib>

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
inline constexpr uint32_t kRise = 0xFF273EFFu;  // #ff3e27
inline constexpr uint32_t kFall = 0xFF31A931u;  // #31a931
inline constexpr uint32_t kWhite = 0xFFFFFFFFu;
inline constexpr uint32_t kGrid = 0xFF4C4C4Cu;  // 76 / 255 grey
inline constexpr uint32_t kRed = 0xFF0000FFu;
inline constexpr uint32_t kGreen = 0xFF00FF00u;

inline bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

inline KLineBar Bar(float open, float high, float low, float close)
{
    KLineBar bar;
    bar.open = open;
    bar.high = high;
    bar.low = low;
    bar.close = close;
    bar.texts[0] = "20261210";
    return bar;
}

class AnalyseKPixelsTest : public ScreenPixelsTest<AnalyseKTest, 1140, 914> {
protected:
    void SetUp() override
    {
        ScreenPixelsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen = MakeScreen();
        ASSERT_TRUE(screen->Open(false));
        screen->ResizeTo(kW, kH);
        screen->SetVisible(true);
        screen->SetStock(kListed);
        chart = screen->GetWidget("ChartPanel");
        ASSERT_NE(chart, nullptr);
    }
    // The screen under test, not yet opened.
    virtual AnalyseKUI* MakeScreen() { return new AnalyseKUI(nullptr, false); }

    void Show(std::vector<KLineBar> bars)
    {
        screen->GetBars() = std::move(bars);
        screen->Redraw();
        Draw();
    }
    // Whether a pixel of the colour lies within one pixel of (x, y).
    bool Around(int x, int y, uint32_t colour) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(Pixel(x + dx, y + dy), colour))
                    return true;
        return false;
    }

    float ChartTop() const { return static_cast<float>(chart->Top + screen->GetHeaderHeight(0)); }
    float PriceY(float v) const
    {
        const float ch = static_cast<float>(chart->Height - screen->GetHeaderHeight(0));
        return ChartTop() + (screen->GetPriceTop() - v) * ch / (screen->GetPriceTop() - screen->GetPriceBottom());
    }
    int BarX(int i) const { return chart->Left + static_cast<int>(screen->BarX(i)); }

    AnalyseKUI* screen = nullptr;
    Control* chart = nullptr;
};

