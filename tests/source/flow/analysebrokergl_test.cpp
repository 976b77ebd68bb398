// The broker-branch and main-force pages as drawn: net bars, the cursor
// line and its date tag, the price line, the check boxes and an all-zero
// panel, read back from a headless GL context with the fixed-metrics font.
#include "analysebrokerfixture.h"
#include "analysemainforcefixture.h"
#include "flowpixelsfixture.h"

#include "Vexo/html/htmlviewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRise = 0xFF273EFFu;       // #ff3e27
constexpr uint32_t kFall = 0xFF31A931u;       // #31a931
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kPriceLine = 0xFF5CF4FFu;  // (255, 244, 92)
constexpr uint32_t kTag = 0xFF806040u;        // the layout's XPanel

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

class AnalyseBrokerPixelsTest : public FlowPixelsTest<AnalyseBrokerTest> {
protected:
    void SetUp() override
    {
        FlowPixelsTest<AnalyseBrokerTest>::SetUp();
        // Only the page is drawn; hiding the frame forgets its stock.
        if (!broker)
            return;
        broker->SetVisible(false);
        broker->SelectStock(kListed);
    }
};

TEST_F(AnalyseBrokerPixelsTest, NetBarsRiseAndHangFromTheZeroLineInProportion)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 120000, 0), Day(DayKey(1), 0, 300000)});
    AnalyseBrokerUI* page = OpenBroker();
    ASSERT_EQ(page->GetNetTop(), 300);
    Draw();
    Control* volume = page->GetWidget("VolumePanel");
    const int vh = page->GetWidget("SubDescriptionViewer1")->Height;
    const float half = volume->Height * 0.5f;
    const float b = half - vh - page->GetWidget("NumLabel")->Height / 2;
    const int t = static_cast<int>(vh + half);
    const float m = b * 0.5f;
    const int zero = volume->Top + t + static_cast<int>(m);
    struct Case {
        const char* what;
        int row;
        uint32_t colour;
        int length;
    } const cases[] = {{"+120 rises", 39, kRise, static_cast<int>(120 * m / 300)},
                       {"-300 hangs", 38, kFall, static_cast<int>(m)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int x = volume->Left + RowX(page, c.row);
        int run = 0;
        for (int y = volume->Top + t; y <= volume->Top + t + static_cast<int>(b); ++y)
            run += Near(Pixel(x, y), c.colour) ? 1 : 0;
        EXPECT_NEAR(run, c.length, 2);
        const int inside = c.colour == kRise ? zero - 2 : zero + 2;
        EXPECT_TRUE(Near(Pixel(x, inside), c.colour)) << std::hex << Pixel(x, inside);
    }
    // A day without branch figures has no bar.
    int none = 0;
    for (int y = volume->Top + t; y <= volume->Top + t + static_cast<int>(b); ++y)
        none += Near(Pixel(volume->Left + RowX(page, 30), y), kRise) ? 1 : 0;
    EXPECT_EQ(none, 0);
}

// Each volume bar takes the colour of its close against the close of the bar
// before it (red up, green down, white unchanged; the first bar white),
// whatever its own open or the open before it.
TEST_F(AnalyseBrokerPixelsTest, VolumeBarsTakeTheirCloseAgainstThePreviousClose)
{
    FillCandles(40);
    // Three days that repeat: down on the day, up from the close before but
    // below the open before, then flat on the day and down from the close
    // before but above the open before; the next one closes level.
    const float opens[3] = {110, 95, 100}, closes[3] = {100, 105, 100};
    GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
    for (int i = 0; i < candles.Count(); ++i) {
        RefPtr<GameCenter::CandleChartData> c = candles.Get(static_cast<uint32_t>(i));
        c->open = opens[i % 3];
        c->close = closes[i % 3];
        c->high = std::max(c->open, c->close) + 1;
        c->low = std::min(c->open, c->close) - 1;
        c->volume = 20000 + 1000 * i;
    }
    SetDaily({Day(DayKey(0), 120000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    const auto& rows = page->GetRows();
    ASSERT_EQ(rows.size(), 40u);
    Draw();
    Control* volume = page->GetWidget("VolumePanel");
    const int vh = page->GetWidget("SubDescriptionViewer1")->Height;
    const float b = volume->Height * 0.5f - vh - page->GetWidget("NumLabel")->Height / 2;
    // Just above the bars' common foot.
    const int y = volume->Top + vh + static_cast<int>(b) - 2;
    int checked[3] = {0, 0, 0};
    for (size_t j = 0; j < rows.size(); ++j) {
        const int x = volume->Left + RowX(page, static_cast<int>(j));
        if (x < volume->Left + 2 || x > volume->Left + volume->Width - 2)
            continue;
        SCOPED_TRACE(j);
        const float close = rows[j].bar.close, before = j > 0 ? rows[j - 1].bar.close : close;
        const int kind = close > before ? 0 : close < before ? 1 : 2;
        ++checked[kind];
        const uint32_t colour = kind == 0 ? kRise : kind == 1 ? kFall : kWhite;
        EXPECT_TRUE(Near(Pixel(x, y), colour)) << std::hex << Pixel(x, y);
    }
    for (int n : checked)
        EXPECT_GT(n, 0);
}

// Each half's caption stands above its grid: a caption viewer shorter than
// its text (a small window shrinks it more than its font) moves the grid
// down rather than draw its top line through the caption.
TEST_F(AnalyseBrokerPixelsTest, TheCaptionsStandAboveTheirGridWhateverTheViewersHeight)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 120000, 0), Day(DayKey(1), 0, 300000)});
    AnalyseBrokerUI* page = OpenBroker();
    Control* viewer = page->GetWidget("SubDescriptionViewer1");
    Control* volume = page->GetWidget("VolumePanel");
    const int designed = viewer->Height;
    for (int height : {designed, 16, 12}) {
        SCOPED_TRACE(height);
        viewer->Height = height;
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Draw();
        ShapeDisplay::SetTextObserver(nullptr);
        EXPECT_GE(page->GetCaptionHeight(), height);
        const int half = static_cast<int>(volume->Height * 0.5f);
        // A half's top grid line: the first row below its top that is grey
        // across a stretch right of the captions.
        auto gridBelow = [&](int top) {
            const int x0 = volume->Left + volume->Width / 2;
            for (int y = top + 1; y < top + half; ++y) {
                int grey = 0;
                for (int x = x0; x < x0 + 40; ++x)
                    grey += Near(Pixel(x, y), 0xFF4D4D4Du) ? 1 : 0;
                if (grey >= 36)
                    return y;
            }
            return top + half;
        };
        int captions = 0;
        for (const ShapeDisplay::DrawnText& t : texts) {
            // The volume caption ("量 39000") and the net caption's words
            // ("... 12/10 買進 ..."); the read-out above the chart names the
            // day too.
            const bool volumeCaption = t.text.find("39000") != std::string::npos;
            const bool netCaption = t.text.find("12/10") != std::string::npos;
            if ((!volumeCaption && !netCaption) || t.box.top < volume->Top)
                continue;
            ++captions;
            const int top = volume->Top + (netCaption ? half : 0);
            EXPECT_GE(t.box.top, top) << t.text;
            EXPECT_LE(t.box.bottom, gridBelow(top) + 1) << t.text;
        }
        EXPECT_GE(captions, 2);
    }
}

TEST_F(AnalyseBrokerPixelsTest, TheCursorLineRunsDownToTheVolumePanelsBottomAndTheTagStaysInside)
{
    FillCandles(40);
    SetDaily({Day(DayKey(0), 1000, 0)});
    AnalyseBrokerUI* page = OpenBroker();
    Control* chart = page->GetWidget("ChartPanel");
    Control* volume = page->GetWidget("VolumePanel");
    page->OnPanelDoubleClick(chart, 1, RowX(page, 39), 10);
    ASSERT_TRUE(page->IsCursorShown());
    Draw();
    const int x = chart->Left + static_cast<int>((39 + 0.5f) * page->GetItemWidth() + page->GetScrollOffset());
    int white = 0;
    const int seperate = page->GetWidget("SeperatePanel")->Top + 2;
    for (int y : {seperate, volume->Top + volume->Height / 3, volume->Top + volume->Height - 2})
        white += Near(Pixel(x, y), kWhite) ? 1 : 0;
    EXPECT_EQ(white, 3);
    EXPECT_FALSE(Near(Pixel(x, volume->Top + volume->Height + 4), kWhite));
    // The newest day's tag ends at the chart's right edge, not beyond.
    const int tagY = chart->Top + chart->Height + 3;
    EXPECT_TRUE(Near(Pixel(chart->Left + chart->Width - 2, tagY), kTag)) << std::hex
                                                                         << Pixel(chart->Left + chart->Width - 2, tagY);
    EXPECT_FALSE(Near(Pixel(chart->Left + chart->Width + 3, tagY), kTag));
}

using AnalyseMainforcePixelsTest = FlowPixelsTest<AnalyseMainforceTest>;

class MainforcePixels : public AnalyseMainforcePixelsTest {
protected:
    // Pixels of the colour inside a panel.
    int Count(Control* panel, uint32_t colour)
    {
        int n = 0;
        for (int y = panel->Top + 1; y < panel->Top + panel->Height - 1; y += 1)
            for (int x = panel->Left + 1; x < panel->Left + panel->Width - 1; x += 3)
                n += Near(Pixel(x, y), colour) ? 1 : 0;
        return n;
    }
    // A one-pixel vertical line may land on either side of x.
    bool WhiteAround(int x, int y) { return Near(Pixel(x - 1, y), kWhite) || Near(Pixel(x, y), kWhite) || Near(Pixel(x + 1, y), kWhite); }
    AnalyseMainforceUI* OpenWithFigures(bool credit)
    {
        std::vector<float> closes;
        for (int i = 0; i < 40; ++i)
            closes.push_back(100.0f + (i % 7) * 0.5f);
        SetCloses(closes);
        std::vector<std::pair<int, Figures>> days;
        for (int back = 0; back < 40; ++back)
            days.push_back({back, {credit ? (back % 2 ? 50 : -30) : 0, back % 3 ? 20 : -20, 10.0f + back, 20.0f - back}});
        SetIndicators(days);
        return OpenMainforce();
    }
};

TEST_F(MainforcePixels, ThePriceLineTheCheckBoxesAndAnAllZeroPanel)
{
    AnalyseMainforceUI* page = OpenWithFigures(true);
    ASSERT_EQ(page->GetRows().size(), 40u);
    Control* foriener = page->GetWidget("ForienerPanel");
    Control* credit = page->GetWidget("CreditPanel");
    Draw();
    EXPECT_GT(Count(foriener, kPriceLine), 10);
    const int bars = Count(credit, kRise) + Count(credit, kFall);
    EXPECT_GT(bars, 100);

    page->GetCheckBox(3)->Checked = false;
    Draw();
    EXPECT_EQ(Count(credit, kRise) + Count(credit, kFall), 0);
    EXPECT_GT(Count(credit, kPriceLine), 10) << "the price line stays";
}

TEST_F(MainforcePixels, AnAllZeroCreditPanelKeepsOnlyItsGrid)
{
    AnalyseMainforceUI* page = OpenWithFigures(false);
    ASSERT_EQ(page->GetCreditTop(), 0);
    page->OnPanelDoubleClick(page->GetWidget("SelfPanel"), 1, RowX(page, 20), 10);
    ASSERT_TRUE(page->IsCursorShown());
    Draw();
    Control* credit = page->GetWidget("CreditPanel");
    Control* self = page->GetWidget("SelfPanel");
    EXPECT_EQ(Count(credit, kPriceLine), 0);
    EXPECT_EQ(Count(credit, kRise) + Count(credit, kFall), 0);
    EXPECT_GT(Count(self, kPriceLine), 10);
    // The cursor line crosses the self panel but not the empty one.
    const int x = self->Left + page->GetCursorX();
    EXPECT_TRUE(WhiteAround(x, self->Top + self->Height / 2));
    int white = 0;
    for (int y = credit->Top + 3; y < credit->Top + credit->Height - 3; y += 5)
        white += WhiteAround(x, y) ? 1 : 0;
    EXPECT_EQ(white, 0);
}

}  // namespace
