// The market minute page's chart and volume strip as drawn: an hour of index
// minutes above then below the reference, read back from a headless GL
// context at the layout's design size.
#include "marketbigkfixture.h"
#include "support/axishourtimes.h"
#include "support/screenpixelsfixture.h"

#include "Vexo/ui/yrobject.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/scrollbar.h"
#include "Vexo/ui/yrproject.h"
#include "source/market/markethelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <string>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t kRise = 0xFF273EFFu;    // #ff3e27
constexpr uint32_t kFall = 0xFF31A931u;    // #31a931
constexpr uint32_t kVolume = 0xFFFF7A77u;  // #777aff
constexpr uint32_t kAverage = 0xFFE8E8E8u; // string 10029, #e8e8e8
constexpr uint32_t kWhite = 0xFFFFFFFFu;

bool Near(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3)
            return false;
    return true;
}

class MarketBigKPixelsTest : public ScreenPixelsTest<MarketBigKTest, 1920, 1024> {
protected:
    // The hour of the fixture on a page at the design size.
    MarketBigKUI* ShowHour(double last = 16900)
    {
        FillHour(last);
        MarketBigKUI* page = new MarketBigKUI(0);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(kW, kH);
        page->SetVisible(true);
        page->Reload();
        return page;
    }
    static Control* Widget(MarketBigKUI* page, const char* name)
    {
        YRObject* object = page->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }
    bool Around(int x, int y, uint32_t colour) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (Near(Pixel(x + dx, y + dy), colour))
                    return true;
        return false;
    }
    // Window pixels of a minute and a price on the chart panel.
    int X(const MarketBigKUI* page, float minute) const
    {
        return page->GetRealTimePanel()->Left + static_cast<int>(page->MinuteX(static_cast<int>(minute * 60)));
    }
    int Y(const MarketBigKUI* page, double price) const
    {
        return page->GetRealTimePanel()->Top + static_cast<int>(page->PriceY(price));
    }
};

TEST_F(MarketBigKPixelsTest, TheLineTakesItsSideOfTheReferenceAndTheVolumeBarsTheirColour)
{
    MarketBigKUI* page = ShowHour();
    ASSERT_EQ(page->GetMinutes().size(), 60u);
    ASSERT_DOUBLE_EQ(page->GetReferencePrice(), 17000.0);
    Draw();
    struct Case {
        const char* what;
        float minute;
        double price;
        uint32_t colour;
    } cases[] = {
        {"above the reference", 10.5f, 17050, kRise},
        {"below the reference", 40.5f, 16950, kFall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Around(X(page, c.minute), Y(page, c.price), c.colour)) << std::hex
                                                                           << Pixel(X(page, c.minute), Y(page, c.price));
    }
    // Every minute traded ten: full-height bars down to the strip's bottom.
    Control* volume = Widget(page, "RealTimeVolumePanel");
    ASSERT_NE(volume, nullptr);
    const int vx = volume->Left + static_cast<int>(page->MinuteX(20 * 60));
    EXPECT_TRUE(Around(vx, volume->Top + volume->Height / 2, kVolume)) << std::hex
                                                                       << Pixel(vx, volume->Top + volume->Height / 2);
    // Past the last minute the strip stays empty.
    const int after = volume->Left + static_cast<int>(page->MinuteX(90 * 60));
    EXPECT_FALSE(Around(after, volume->Top + volume->Height / 2, kVolume));
}

// The day's high and low minutes carry their price in a tag, above the high
// outlined in the rise colour and below the low in the fall colour.
TEST_F(MarketBigKPixelsTest, TheDaysHighAndLowTagsTakeTheRiseAndFallColours)
{
    MarketBigKUI* page = ShowHour();
    Draw();
    Control* panel = page->GetRealTimePanel();
    Control* mark = Widget(page, "MarkLabel");
    ASSERT_NE(mark, nullptr);
    ASSERT_GT(mark->Width, 4);
    ASSERT_GT(mark->Height, 4);
    const int count = static_cast<int>(page->GetMinutes().size());
    ASSERT_TRUE(page->GetHighest() >= 0 && page->GetHighest() < count);
    ASSERT_TRUE(page->GetLowest() >= 0 && page->GetLowest() < count);
    ASSERT_NE(page->GetHighest(), page->GetLowest());
    struct Case {
        const char* what;
        int minute;
        bool high;
        uint32_t colour;
        uint32_t other;
    } cases[] = {
        {"the high", page->GetHighest(), true, kRise, kFall},
        {"the low", page->GetLowest(), false, kFall, kRise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarketBigKUI::MarketMinute& m = page->GetMinutes()[static_cast<size_t>(c.minute)];
        const float x = page->MinuteX(m.seconds);
        const float y = page->PriceY(c.high ? m.high : m.low);
        // The tag's rows beside the minute, above the high or below the low
        // (kept within the panel): its outline in the one colour, nothing in
        // the other (the chart's line there is of the tag's side of the
        // reference).
        const int left = std::max(panel->Left, panel->Left + static_cast<int>(x) - mark->Width);
        const int right = std::min(panel->Left + panel->Width, panel->Left + static_cast<int>(x) + mark->Width);
        const int ly = std::clamp(c.high ? static_cast<int>(y) - mark->Height : static_cast<int>(y), 0,
                                  panel->Height - mark->Height);
        const int from = panel->Top + ly;
        const int to = from + mark->Height;
        int own = 0;
        int other = 0;
        for (int py = std::max(panel->Top, from); py < std::min(panel->Top + panel->Height, to); ++py)
            for (int px = left; px < right; ++px) {
                own += Near(Pixel(px, py), c.colour) ? 1 : 0;
                other += Near(Pixel(px, py), c.other) ? 1 : 0;
            }
        EXPECT_GT(own, mark->Height) << "rows " << from << " to " << to;
        EXPECT_EQ(other, 0) << "rows " << from << " to " << to;
    }
}

TEST_F(MarketBigKPixelsTest, UncheckingTheAverageRowHidesItsLineAtOnce)
{
    MarketBigKUI* page = ShowHour();
    const auto* first = page->FindSeriesPoint(MarketBigKUI::kSeriesAverage, 45 * 60);
    const auto* second = page->FindSeriesPoint(MarketBigKUI::kSeriesAverage, 46 * 60);
    ASSERT_TRUE(first && second);
    const double middle = (first->value + second->value) / 2;
    struct Case {
        bool checked;
        bool drawn;
    } cases[] = {{true, true}, {false, false}, {true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        page->SetLegendChecked(MarketBigKUI::kSeriesAverage, c.checked);
        Draw();
        EXPECT_EQ(Around(X(page, 45.5f), Y(page, middle), kAverage), c.drawn);
    }
}

TEST_F(MarketBigKPixelsTest, TheLiveMinutesDotBlinksOnlyInSession)
{
    struct Case {
        const char* what;
        int hour, minute;
        float phase;  // advanced before drawing
        bool drawn;
    } cases[] = {
        {"in session, fully lit", 10, 0, 1.0f, true},
        {"in session, dark", 10, 0, 0.0f, false},
        {"after the close", 14, 0, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, c.hour, c.minute, 0));
        // The last minute clear of the day low's tag.
        MarketBigKUI* page = ShowHour(16960);
        page->Update(c.phase);
        ASSERT_FLOAT_EQ(page->GetBlinkPhase(), c.phase);
        Draw();
        Control* shine = Widget(page, "ShinePanel");
        ASSERT_NE(shine, nullptr);
        // Inside the halo, above the last point and off its white centre.
        const int x = X(page, 59.0f);
        const int y = Y(page, 16960) - shine->Width / 2 + 2;
        EXPECT_EQ(Near(Pixel(x, y), kFall), c.drawn) << std::hex << Pixel(x, y);
        page->Close();
        manager->Update(0.0f);
    }
}

TEST_F(MarketBigKPixelsTest, TheLockedCursorCrossesThePanelInWhite)
{
    MarketBigKUI* page = ShowHour();
    Control* panel = page->GetRealTimePanel();
    // 09:40 on 16950.
    page->OnChartDoubleClick(panel, 0, static_cast<int>(std::lround(page->MinuteX(40 * 60))), 10);
    ASSERT_TRUE(page->IsLocked());
    ASSERT_EQ(page->GetCursorIndex(), 40);
    Draw();
    const int x = panel->Left + page->GetCursorX();
    const int y = panel->Top + page->GetCursorY();
    // Off the price line: high on the vertical, right of the minutes on the horizontal.
    EXPECT_TRUE(Around(x, panel->Top + 20, kWhite)) << std::hex << Pixel(x, panel->Top + 20);
    EXPECT_TRUE(Around(panel->Left + panel->Width - 20, y, kWhite));
    page->OnChartDoubleClick(panel, 0, 0, 0);
    ASSERT_FALSE(page->IsLocked());
    Draw();
    EXPECT_FALSE(Around(x, panel->Top + 20, kWhite));
}

TEST_F(MarketBigKPixelsTest, TheVolumeLevelDrawsDashedWithItsTagWhileItsRowIsChecked)
{
    MarketBigKUI* page = ShowHour();
    page->UpdateCursorInfo();
    // Every minute traded ten: the first minute, at 17100, is the heaviest.
    ASSERT_FLOAT_EQ(page->GetLevelMark(0).price, 17100.0f);
    // Bring it inside the range: zoomed in, the range hugs the minutes with room above.
    page->SetVisibleCount(60, true);
    page->Redraw();
    Control* panel = page->GetRealTimePanel();
    const int y = Y(page, 17100);
    ASSERT_GT(y, panel->Top + 2);
    Control* tag = Widget(page, "NumLabel");
    ASSERT_NE(tag, nullptr);
    const uint32_t colour = ParseHexColor(StringPreset::GetString(10022)).ToRGBA32();
    struct Case {
        bool checked;
        bool drawn;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        page->SetLegendChecked(3, c.checked);
        Draw();
        // The tag's box, left of its text, and some dash across the panel's right part.
        EXPECT_EQ(Around(tag->Left + 1, y, colour), c.drawn) << std::hex << Pixel(tag->Left + 1, y);
        bool dash = false;
        for (int x = panel->Left + panel->Width / 2; x < panel->Left + panel->Width && !dash; ++x)
            dash = Near(Pixel(x, y), colour);
        EXPECT_EQ(dash, c.drawn);
    }
}

// The high-low levels button under the volume strip: its mark (a ticked or
// empty square) at its left end and its caption on its own face beside it,
// in each of its three modes; never a light box with the caption lost in it.
TEST_F(MarketBigKPixelsTest, TheHighLowButtonShowsItsCaptionOnItsFaceBesideItsMark)
{
    MarketBigKUI* page = ShowHour();
    auto* button = dynamic_cast<BitButton*>(Widget(page, "HLDayButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_GT(button->Width, 2 * button->Height);
    const auto light = [](uint32_t p) {
        return (p & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && ((p >> 16) & 0xFF) > 200;
    };
    // The modes in the order clicks reach them from the page's first one.
    for (int mode : {2, 0, 1}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(page->GetHighLowMode(), mode);
        Draw();
        // The mark: something light within the square at the left end.
        int marked = 0;
        for (int y = button->Top; y < button->Top + button->Height; ++y)
            for (int x = button->Left; x < button->Left + button->Height; ++x)
                marked += light(Pixel(x, y));
        EXPECT_GT(marked, 0);
        // The rest of the face: the caption's white cells on the button's
        // dark colour, most of it dark.
        int lit = 0, all = 0;
        for (int y = button->Top; y < button->Top + button->Height; ++y)
            for (int x = button->Left + button->Height; x < button->Left + button->Width; ++x, ++all)
                lit += light(Pixel(x, y));
        EXPECT_LT(lit * 2, all) << lit << " of " << all << " light";
        button->handlers.onClick(button);
    }
}

TEST_F(MarketBigKPixelsTest, ALevelOffTheRangeKeepsItsTagAtTheEdgeWithoutItsLine)
{
    // Yesterday closed at 17000 after a close of 18000: H1 at 18000, far
    // above the chart's range; L1 at 16000 far below it.
    const struct {
        const char* key;
        float close;
    } candles[] = {{"20261208", 16000}, {"20261209", 18000}, {"20261210", 17000}};
    MarketBigKUI* page = ShowHour();
    for (const auto& c : candles) {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = c.key;
        candle->close = c.close;
        center->CandleList(GameCenter::kCandleDay).Append(candle);
    }
    page->UpdateCursorInfo();
    ASSERT_FLOAT_EQ(page->GetLevelMark(2).price, 18000.0f);
    ASSERT_FLOAT_EQ(page->GetLevelMark(3).price, 16000.0f);
    // VP, at the range's top too, would stack H1's tag below its own.
    page->SetLegendChecked(3, false);
    Draw();
    Control* panel = page->GetRealTimePanel();
    Control* tag = Widget(page, "NumLabel");
    ASSERT_NE(tag, nullptr);
    struct Case {
        int mark;
        int colourId;
        int edgeY;
    } cases[] = {{2, 10024, panel->Top + 1}, {3, 10025, panel->Top + panel->Height - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark);
        const uint32_t colour = ParseHexColor(StringPreset::GetString(c.colourId)).ToRGBA32();
        EXPECT_TRUE(Around(tag->Left + 1, c.edgeY, colour)) << std::hex << Pixel(tag->Left + 1, c.edgeY);
        bool line = false;
        for (int y = panel->Top; y <= panel->Top + panel->Height && !line; ++y)
            for (int x = panel->Left + panel->Width / 2; x < panel->Left + panel->Width && !line; x += 3)
                line = Near(Pixel(x, y), colour);
        EXPECT_FALSE(line);
    }
}

TEST_F(MarketBigKPixelsTest, PriceTagsAndTheScaleNeverCoverOneAnother)
{
    // Closes a few points apart around the hour's prices: H2, H1, L1 and L2
    // fall between the scale's labels and within a tag's height of each other.
    // With VP's row unchecked H2 is the top tag: it stays on its price and
    // H1 stacks below it.
    const struct {
        const char* key;
        float close;
    } candles[] = {{"20261204", 17003}, {"20261205", 17006}, {"20261208", 16996}, {"20261209", 16993},
                   {"20261210", 17000}};
    MarketBigKUI* page = ShowHour();
    for (const auto& c : candles) {
        auto* candle = new GameCenter::CandleChartData;
        candle->key = c.key;
        candle->close = c.close;
        center->CandleList(GameCenter::kCandleDay).Append(candle);
    }
    page->UpdateCursorInfo();
    ASSERT_NE(page->GetLevelMark(1).price, 0.0f);
    ASSERT_NE(page->GetLevelMark(4).price, 0.0f);
    Control* panel = page->GetRealTimePanel();
    for (bool vpShown : {true, false}) {
        SCOPED_TRACE(vpShown ? "VP shown" : "VP unchecked");
        page->SetLegendChecked(MarketBigKUI::kSeriesCount, vpShown);
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Draw();
        ShapeDisplay::SetTextObserver(nullptr);
        // The price column: texts left of the chart panel, beside its height.
        std::vector<ShapeDisplay::DrawnText> column;
        for (const auto& t : texts)
            if (t.box.right <= panel->Left + 2 && t.box.bottom > panel->Top - 20 &&
                t.box.top < panel->Top + panel->Height + 20 && !t.text.empty())
                column.push_back(t);
        // Every level's price is on show, and the scale kept some of its labels.
        for (int k = 1; k < MarketBigKUI::kLevelMarks; ++k) {
            const std::string& tag = page->GetLevelMark(k).priceText;
            EXPECT_TRUE(std::any_of(column.begin(), column.end(), [&](const auto& t) { return t.text == tag; })) << tag;
        }
        EXPECT_GT(column.size(), 8u);
        if (!vpShown) {
            // The top tag stays on its own price; the tags under it make room below.
            int top = 1;
            for (int k = 2; k < MarketBigKUI::kLevelMarks; ++k)
                if (page->GetLevelMark(k).price > page->GetLevelMark(top).price)
                    top = k;
            const auto& mark = page->GetLevelMark(top);
            const auto found = std::find_if(column.begin(), column.end(),
                                            [&](const auto& t) { return t.text == mark.priceText; });
            ASSERT_NE(found, column.end());
            const float line = static_cast<float>(panel->Top) + page->PriceY(mark.price);
            const float centre = static_cast<float>(found->box.top + found->box.bottom) / 2.0f;
            EXPECT_LT(std::fabs(centre - line), static_cast<float>(found->box.Height()) / 2.0f)
                << mark.priceText << " centred at " << centre << ", its line at " << line;
        }
        for (size_t i = 0; i < column.size(); ++i)
            for (size_t j = i + 1; j < column.size(); ++j) {
                const ShapeRect& a = column[i].box;
                const ShapeRect& b = column[j].box;
                const int shared = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                EXPECT_LT(shared * 2, std::min(a.Height(), b.Height()))
                    << column[i].text << " at " << a.top << " over " << column[j].text << " at " << b.top;
            }
    }
}

// Zoomed in and scrolled along the session, each hour's time stands under
// its own minute on the axis: drawn while its minute is in view, over it
// unless the panel's edge holds it in, and left out once the minute has
// scrolled away.
TEST_F(MarketBigKPixelsTest, HourTimesStandUnderTheirMinuteAtEveryScroll)
{
    MarketBigKUI* page = ShowHour();
    page->SetVisibleCount(60, true);
    ScrollBar* bar = page->GetMoveBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, 0);
    Control* panel = page->GetRealTimePanel();
    const float W = static_cast<float>(panel->Width);
    HourTimesSeen seen;
    for (const int position : {0, bar->Max / 4, bar->Max / 2, 3 * bar->Max / 4, bar->Max}) {
        SCOPED_TRACE("scrolled " + std::to_string(position));
        bar->Position = position;
        page->OnMoveScroll(bar);
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        Draw();
        ShapeDisplay::SetTextObserver(nullptr);
        CheckHourTimes(
            texts, W, static_cast<float>(panel->Left),
            [page](int hour) { return page->MinuteX((hour - 9) * 3600); },
            [panel](const ShapeDisplay::DrawnText& t, int hour) {
                // The axis's times: under the chart panel, within its width.
                return t.text == (hour < 10 ? "0" : "") + std::to_string(hour) &&
                       t.box.top >= panel->Top + panel->Height - 2 && t.box.left >= panel->Left - 2 &&
                       t.box.right <= panel->Left + panel->Width + 2;
            },
            seen);
    }
    EXPECT_GE(seen.centred, 3);
    EXPECT_GE(seen.hidden, 3);
}

TEST_F(MarketBigKPixelsTest, WithoutAReferenceTheScaleHugsTheMinutes)
{
    // A session whose reference has not come: the scale must not stretch to
    // zero and leave the minutes a flat line at the top.
    const std::string topic = StringPreset::GetString(3003);
    for (int m = 0; m < 60; ++m)
        IndexRow(topic, 9, m, 0, 17000 + (m % 7) * 5, 10.0 * (m + 1), 0.0);
    MarketBigKUI* page = new MarketBigKUI(0);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(kW, kH);
    page->SetVisible(true);
    page->Reload();
    page->Redraw();
    EXPECT_GT(page->GetPriceBottom(), 16000.0);
    EXPECT_LT(page->GetPriceTop(), 18000.0);
    EXPECT_LE(page->GetPriceBottom(), 17000.0);
    EXPECT_GE(page->GetPriceTop(), 17030.0);
}

}  // namespace
