// The flow pages' tables as drawn: each cell's text and rule where the list
// visits it, under the cell's own clip. The texts share the display's atlas
// pages, so a table's texts, rules and faces go out in a few draw calls and
// look exactly as texts with textures of their own do.
#include "analysemainforcefixture.h"
#include "analysemarginfixture.h"
#include "flowpixelsfixture.h"

#include "Vexo/widgets/listboxvscrollbar.h"

#include <cstdint>
#include <vector>

namespace {

// Draws the page twice with texts made from now on in atlas pages or not
// (the second draw from the text cache, as in a running frame) and keeps the
// second's pixels and draw calls.
template <class Fixture>
struct TableFrame {
    std::vector<uint32_t> pixels;
    uint64_t calls = 0;

    static TableFrame Draw(Fixture& t, bool atlas)
    {
        t.glDisplay.SetTextAtlasLimits(-1, atlas ? -1 : 0);
        t.glDisplay.InitFonts(256, 256, 500);
        t.Draw();
        TableFrame f;
        const uint64_t before = t.glDisplay.GetQuadDrawCalls();
        t.Draw();
        f.calls = t.glDisplay.GetQuadDrawCalls() - before;
        f.pixels = t.gl.ReadPixels();
        return f;
    }
};

int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i] ? 1 : 0;
    return n;
}

class MainforceTablePixels : public FlowPixelsTest<AnalyseMainforceTest> {
public:
    using FlowPixelsTest<AnalyseMainforceTest>::Draw;
    using FlowPixelsTest<AnalyseMainforceTest>::gl;
    using FlowPixelsTest<AnalyseMainforceTest>::glDisplay;
};

TEST_F(MainforceTablePixels, CellsInPlaceLookTheSameInFewerCalls)
{
    std::vector<float> closes;
    for (int i = 0; i < 40; ++i)
        closes.push_back(100.0f + static_cast<float>(i % 7) * 0.5f);
    SetCloses(closes);
    std::vector<std::pair<int, Figures>> days;
    for (int back = 0; back < 40; ++back)
        days.push_back({back, {back % 2 ? 50 : -30, back % 3 ? 20 : 0, 10.0f + back, 20.0f - back}});
    SetIndicators(days);
    AnalyseMainforceUI* page = OpenMainforce();
    ASSERT_NE(page->GetDataList(), nullptr);
    ASSERT_GT(page->GetDataList()->Items.size(), 40u);
    // Scrolled so that the top row shows in part, the bar over the last column.
    page->GetDataList()->GetVScrollBar()->Position = page->GetDataList()->ItemHeight * 3 / 2;
    page->GetDataList()->Update();
    const auto packed = TableFrame<MainforceTablePixels>::Draw(*this, true);
    const auto own = TableFrame<MainforceTablePixels>::Draw(*this, false);
    EXPECT_EQ(Differing(packed.pixels, own.pixels), 0);
    EXPECT_LT(packed.calls * 3, own.calls * 2) << packed.calls << " against " << own.calls;
}

class MarginTablePixels : public FlowPixelsTest<AnalyseMarginTest> {
public:
    using FlowPixelsTest<AnalyseMarginTest>::Draw;
    using FlowPixelsTest<AnalyseMarginTest>::gl;
    using FlowPixelsTest<AnalyseMarginTest>::glDisplay;
};

TEST_F(MarginTablePixels, CellsInPlaceLookTheSameInFewerCalls)
{
    FillMargin(40);
    AnalyseMarginUI* page = OpenMargin();
    ASSERT_NE(page->GetDetailList(), nullptr);
    ASSERT_GT(page->GetDetailList()->Items.size(), 40u);
    const auto packed = TableFrame<MarginTablePixels>::Draw(*this, true);
    const auto own = TableFrame<MarginTablePixels>::Draw(*this, false);
    EXPECT_EQ(Differing(packed.pixels, own.pixels), 0);
    EXPECT_LT(packed.calls * 3, own.calls * 2) << packed.calls << " against " << own.calls;
}

}  // namespace
