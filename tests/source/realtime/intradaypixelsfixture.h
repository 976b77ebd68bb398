#pragma once
// The intraday charts as drawn: read back from a headless GL context with
// the fixed-metrics font, the page frame hidden behind the chart.
#include "intradaychartfixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/headlessgl.h"
#include "source/realtime/fivepriceviewui.h"
#include "source/realtime/warrantrealtimechartui.h"
#include "support/fixedmetricsfont.h"

#include <algorithm>
#include <cstdlib>
#include <iomanip>

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRed = 0xFF273EFFu;     // (1, 0.243, 0.153)
constexpr uint32_t kGreen = 0xFF31A931u;   // (0.192, 0.663, 0.192)
constexpr uint32_t kVolume = 0xFFFF7A77u;  // #777aff
constexpr uint32_t kChartBg = 0xFF15161Eu;

inline int Distance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 32; shift += 8)
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}
inline bool Near(uint32_t a, uint32_t b) { return Distance(a, b) <= 3; }

class IntradayPixelsTest : public IntradayChartTest {
protected:
    static constexpr int kW = 1440;
    static constexpr int kH = 900;

    void SetUp() override
    {
        IntradayChartTest::SetUp();
        if (!gl.Create(kW, kH))
            GTEST_SKIP() << "no headless GL context: " << gl.Error();
        glDisplay.Init(nullptr, kW, kH);
        glDisplay.AddListener(std::make_unique<FixedMetricsFont>());
        glDisplay.InitFonts(256, 256, 100);
        ShapeDisplay::SetCurrent(&glDisplay);
        manager->SetScreenSize(kW, kH);
    }

    // Only the chart is drawn: the page frame stays hidden behind it.
    void Draw(CustomRealtimeChartUI* chart)
    {
        ASSERT_EQ(glDisplay.Begin2D(), 0);
        glDisplay.Clear(0xFF000000u);
        frame->SetVisible(false);
        chart->SetVisible(true);
        // The base leaves its order book where it was made; this test page
        // does not place it, so it stays out of the picture.
        if (FivePriceViewUI* book = chart->GetFivePrice())
            book->SetVisible(false);
        manager->Draw();
        glDisplay.End2D();
    }

    // Whether a column of the control (x in its own pixels) shows the colour.
    bool ColumnShows(const Control* c, int x, uint32_t colour) const
    {
        const std::vector<uint32_t> pixels = gl.ReadRect(c->Left + x, c->Top, 1, c->Height);
        return std::any_of(pixels.begin(), pixels.end(), [colour](uint32_t p) { return Near(p, colour); });
    }

    // A day that starts at 590 and rises by 0.5 a minute to 610 (crossing the
    // close of 600 at minute 20), right of the price labels.
    PlainIntradayChart* RisingDay(int volume)
    {
        Quote q;
        q.dayHigh = 610;
        q.dayLow = 590;
        OpenFrame(kListed, q, Walk(41, 590, 0.5f, volume));
        return OpenChart();
    }

    HeadlessGL gl;
    glesDisplay glDisplay;
};

