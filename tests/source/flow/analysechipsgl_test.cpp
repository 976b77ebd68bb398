// The chips page as drawn: the strength bar's split, the institution donuts
// cut from their pictures and the date window's band over the bars, read
// back from a headless GL context on the program's layout at its design size.
#include "analysechipsfixture.h"

#include "flowpixelsfixture.h"

#include "Vexo/display/shapedisplay.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// Read-back pixels: R | G << 8 | B << 16 | A << 24.
constexpr uint32_t Rgb(int r, int g, int b) { return 0xFF000000u | (b << 16) | (g << 8) | r; }
const uint32_t kRise = Rgb(0xff, 0x3e, 0x27);
const uint32_t kStrengthFall = Rgb(0, 182, 0);
const uint32_t kForeignUp = Rgb(0xff, 0x6a, 0x4f);
const uint32_t kNeutral = Rgb(0x70, 0x70, 0x70);
const uint32_t kCreditDown = Rgb(0x31, 0xa9, 0x31);

bool Near(uint32_t a, uint32_t b, int tolerance = 2)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// The window band (88 77 2c at alpha 0x80) blended over a pixel.
uint32_t Banded(uint32_t under)
{
    const int band[3] = {0x88, 0x77, 0x2c};
    const float a = 128.0f / 255.0f;
    int out[3];
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<int>(std::lround(band[k] * a + static_cast<float>((under >> (8 * k)) & 0xFF) * (1 - a)));
    return Rgb(out[0], out[1], out[2]);
}

class AnalyseChipsPixelsTest : public FlowPixelsTest<AnalyseChipsTest> {
protected:
    // The point at radius r and the angle (degrees clockwise from 12 o'clock)
    // of the ring drawn at circle panel k's place.
    static void RingPoint(AnalyseChipsUI* page, int k, float degrees, int* x, int* y)
    {
        Control* c = page->GetWidget(("CirclePanel" + std::to_string(k)).c_str());
        const float r = static_cast<float>(c->Width) * 0.375f;
        const float a = degrees * 3.14159265f / 180.0f;
        *x = c->Left + c->Width / 2 + static_cast<int>(std::lround(r * std::sin(a)));
        *y = c->Top + c->Height / 2 - static_cast<int>(std::lround(r * std::cos(a)));
    }
};

TEST_F(AnalyseChipsPixelsTest, TheStrengthBarSplitsAtTheBuyersShare)
{
    FillChips(40);
    struct Case {
        const char* what;
        std::vector<GameCenter::BrokerTradeRow> buys, sells;
        float ratio;
        const char* buyShare;   // the buyers' and the sellers' shares read beside the bar
        const char* sellShare;
    } const cases[] = {
        {"6 against 9", {MakeRow("A", "A", 6000, 0)}, {MakeRow("C", "C", 0, 9000)}, 0.4f, "40.00%", "60.00%"},
        {"both 0", {MakeRow("A", "A", 1000, 1000)}, {MakeRow("C", "C", 2000, 2000)}, 0.5f, "50.00%", "50.00%"},
        {"9 against 3", {MakeRow("A", "A", 9000, 0)}, {MakeRow("C", "C", 0, 3000)}, 0.75f, "75.00%", "25.00%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetTop15(1, c.buys, c.sells);
        AnalyseChipsUI* page = OpenChips();
        Draw();
        Control* bar = page->GetWidget("TopPanel");
        const int split = bar->Left + static_cast<int>(static_cast<float>(bar->Width) * c.ratio);
        const int y = bar->Top + bar->Height / 2;
        EXPECT_TRUE(Near(Pixel(split - 3, y), kRise)) << std::hex << Pixel(split - 3, y);
        EXPECT_TRUE(Near(Pixel(split + 3, y), kStrengthFall)) << std::hex << Pixel(split + 3, y);
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("BuyLabel"))->Caption, c.buyShare);
        EXPECT_EQ(dynamic_cast<Label*>(page->GetWidget("SellLabel"))->Caption, c.sellShare);
        page->Close();
    }
}

TEST_F(AnalyseChipsPixelsTest, DonutsTakeThePictureOfTheirSumsSign)
{
    FillChips(40);  // credit -250, foreign +1500, self 0
    SetTop15(1, {MakeRow("A", "A", 6000, 0)}, {MakeRow("C", "C", 0, 9000)});
    AnalyseChipsUI* page = OpenChips();
    ASSERT_LT(page->GetCreditSum(), 0);
    Draw();
    // Credit's slice runs from 180 degrees over a seventh of the circle,
    // foreign's over the other six sevenths, self's is empty.
    struct Case {
        const char* what;
        int circle;
        float degrees;
        uint32_t colour;
    } const cases[] = {
        {"credit slice, negative picture", 0, 205, kCreditDown},
        {"credit remainder", 0, 90, kNeutral},
        {"foreign slice, positive picture", 1, 90, kForeignUp},
        {"foreign remainder", 1, 205, kNeutral},
        {"self, nothing but remainder", 2, 90, kNeutral},
        {"self, nothing but remainder", 2, 300, kNeutral},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        RingPoint(page, c.circle, c.degrees, &x, &y);
        EXPECT_TRUE(Near(Pixel(x, y), c.colour, 3)) << c.what << " " << std::hex << Pixel(x, y);
    }
}

// Each volume bar takes the colour of its close against the close of the bar
// before it (red up, green down, white level; the first bar white), whatever
// its own open or the open before it.
TEST_F(AnalyseChipsPixelsTest, VolumeBarsTakeTheirCloseAgainstThePreviousClose)
{
    FillChips(40);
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
    }
    AnalyseChipsUI* page = OpenChips();
    const std::vector<KLineBar>& bars = page->GetBars();
    ASSERT_EQ(bars.size(), 40u);
    Draw();
    const uint32_t kFall = Rgb(0x31, 0xa9, 0x31), kWhite = Rgb(0xff, 0xff, 0xff);
    for (const char* name : {"RightVolumePanel"}) {
        SCOPED_TRACE(name);
        Control* panel = page->GetWidget(name);
        ASSERT_NE(panel, nullptr);
        const int y = panel->Top + panel->Height - 2;
        int checked[3] = {0, 0, 0};
        // The newest days lie under the date window's band.
        for (size_t j = 0; j + 5 < bars.size(); ++j) {
            const int x = panel->Left + static_cast<int>(page->BarCentre(static_cast<int>(j)));
            if (x < panel->Left + 2 || x > panel->Left + panel->Width - 2)
                continue;
            SCOPED_TRACE(j);
            const float close = bars[j].close, before = j > 0 ? bars[j - 1].close : close;
            const int kind = close > before ? 0 : close < before ? 1 : 2;
            ++checked[kind];
            const uint32_t colour = kind == 0 ? kRise : kind == 1 ? kFall : kWhite;
            EXPECT_TRUE(Near(Pixel(x, y), colour)) << std::hex << Pixel(x, y);
        }
        for (int n : checked)
            EXPECT_GT(n, 0);
    }
}

TEST_F(AnalyseChipsPixelsTest, TheWindowBandIsBlendedOverItsBars)
{
    FillChips(40);
    AnalyseChipsUI* page = OpenChips();
    page->SelectPeriod(page->GetWidget("DateTimeButton4"));  // the last five days
    ASSERT_EQ(page->GetStartDate(), DayKey(4));
    Draw();
    Control* chart = page->GetWidget("RightChartPanel");
    auto x = [&](int i) { return chart->Left + static_cast<int>(page->BarCentre(i)); };
    const int low = chart->Top + chart->Height * 7 / 8;
    const uint32_t outside = Pixel(x(20), low);
    EXPECT_TRUE(Near(Pixel(x(38), low), Banded(outside), 3)) << std::hex << Pixel(x(38), low) << " over " << outside;
    // Bar 38 rises: its body shows red under the band.
    const KLineBar& bar = page->GetBars()[38];
    ASSERT_GT(bar.close, bar.open);
    const float range = page->GetPriceTop() - page->GetPriceBottom();
    const int body = chart->Top + static_cast<int>((page->GetPriceTop() - (bar.open + bar.close) / 2) *
                                                   static_cast<float>(chart->Height) / range);
    EXPECT_TRUE(Near(Pixel(x(38), body), Banded(kRise), 3)) << std::hex << Pixel(x(38), body);
    // Bar 30 is outside the window: its body is unblended.
    const KLineBar& plain = page->GetBars()[30];
    const int plainBody = chart->Top + static_cast<int>((page->GetPriceTop() - (plain.open + plain.close) / 2) *
                                                        static_cast<float>(chart->Height) / range);
    EXPECT_TRUE(Near(Pixel(x(30), plainBody), plain.close > plain.open ? kRise : Rgb(0x31, 0xa9, 0x31)))
        << std::hex << Pixel(x(30), plainBody);
}

TEST_F(AnalyseChipsPixelsTest, TableRowsAreRuledInGrey)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 6000, 0), MakeRow("B", "B", 3000, 0)}, {MakeRow("C", "C", 0, 9000)});
    AnalyseChipsUI* page = OpenChips();
    Draw();
    const uint32_t grey = Rgb(76, 76, 76);
    for (const char* name : {"Top15BuyListBox", "Top15SellListBox"}) {
        auto* list = Widget<ListBox>(page, name);
        const int firstBottom = list->Top + list->GetHeaderShown() + list->ItemHeight;
        const int x = list->Left + list->Width / 2;
        EXPECT_TRUE(Near(Pixel(x, firstBottom), grey, 3)) << name << " " << std::hex << Pixel(x, firstBottom);
        EXPECT_TRUE(Near(Pixel(x, firstBottom + list->ItemHeight), grey, 3)) << name;
        EXPECT_FALSE(Near(Pixel(x, firstBottom + list->ItemHeight / 2), grey, 3)) << name;
    }
}

// Each branch row's net (bought less sold, of the side shown) is drawn red
// when the branch bought more, green when it sold more and white when the
// two are even, row by row on either side.
TEST_F(AnalyseChipsPixelsTest, EachBranchRowsNetTakesTheColourOfItsSign)
{
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 1000), MakeRow("B", "B", 1000, 3000), MakeRow("C", "C", 2000, 2000)},
             {MakeRow("D", "D", 0, 6000), MakeRow("E", "E", 4000, 1000), MakeRow("F", "F", 1000, 1000)});
    AnalyseChipsUI* page = OpenChips();
    page->SelectFunction(page->GetWidget("FuncButton1"));
    const uint32_t kFall = Rgb(0x31, 0xa9, 0x31), kWhite = Rgb(0xff, 0xff, 0xff);
    struct Case {
        const char* side;
        int sign[3];  // of each row's net: 1 bought more, -1 sold more, 0 even
    } const cases[] = {{"TopButton0", {1, -1, 0}}, {"TopButton1", {-1, 1, 0}}};
    Control* net = page->GetWidget("NetLabel");
    const int row = page->GetWidget("LinePanel")->Height + page->GetWidget("NameLabel")->Height;
    ASSERT_TRUE(net && row > 0);
    // The pixels of a colour within row r's net label.
    auto count = [&](int r, uint32_t colour) {
        int n = 0;
        for (int y = net->Top + r * row; y < net->Top + r * row + net->Height; ++y)
            for (int x = net->Left; x < net->Left + net->Width; ++x)
                n += Near(Pixel(x, y), colour) ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        page->SelectSide(page->GetWidget(c.side));
        Draw();
        for (int r = 0; r < 3; ++r) {
            const uint32_t shown = c.sign[r] > 0 ? kRise : c.sign[r] < 0 ? kFall : kWhite;
            EXPECT_GT(count(r, shown), 0) << c.side << " row " << r;
            for (uint32_t other : {kRise, kFall, kWhite})
                if (other != shown)
                    EXPECT_EQ(count(r, other), 0) << c.side << " row " << r << " " << std::hex << other;
        }
    }
}

// The chosen branch's daily nets under its detail: a day it bought more
// stands on the middle line in red, a day it sold more hangs below it in
// green, and a day of no net draws nothing on either side.
TEST_F(AnalyseChipsPixelsTest, TheBranchsDailyNetsStandRedAboveAndHangGreenBelowTheMiddle)
{
    frame->SelectStock(kListed);
    FillChips(40);
    SetTop15(1, {MakeRow("A", "A", 5000, 0)}, {MakeRow("C", "C", 0, 5000)});
    struct Day {
        int daysBack;
        unsigned bought, sold;
    } const days[] = {{1, 7000, 2000}, {2, 1000, 4000}, {3, 3000, 3000}, {4, 2000, 0}, {5, 0, 5000}};
    // The newest day lies under the date window's band: it is given a net
    // but not read back.
    std::vector<GameCenter::BrokerTradeRow> rows = {MakeRow("A", "A", 6000, 1000, 10, 11, DayKey(0))};
    for (const Day& d : days)
        rows.push_back(MakeRow("A", "A", d.bought, d.sold, 10, 11, DayKey(d.daysBack)));
    AnalyseChipsUI* page = OpenChips();
    ASSERT_EQ(page->GetChosenBroker(), "A");
    SetDaily("A", rows);
    Send(page, GameCenter::kMsgBrokerDaily);
    ASSERT_EQ(page->GetNetMax(), 5);
    page->SelectFunction(page->GetWidget("FuncButton1"));
    ASSERT_EQ(page->GetNetMax(), 5);
    Draw();
    Control* panel = page->GetWidget("DetailNetPanel");
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Visible);
    const uint32_t kFall = Rgb(0x31, 0xa9, 0x31);
    const int middle = panel->Top + panel->Height / 2;
    const size_t count = page->GetBars().size();
    for (const Day& d : days) {
        SCOPED_TRACE(d.daysBack);
        const int bar = static_cast<int>(count) - 1 - d.daysBack;
        ASSERT_EQ(page->GetBrokerDays()[static_cast<size_t>(bar)].net,
                  static_cast<int>(d.bought) - static_cast<int>(d.sold));
        const int x = panel->Left + static_cast<int>(std::lround(page->BarCentre(bar)));
        ASSERT_GT(x, panel->Left + 2);
        ASSERT_LT(x, panel->Left + panel->Width - 2);
        const uint32_t above = Pixel(x, middle - 3), below = Pixel(x, middle + 3);
        const bool bought = d.bought > d.sold, sold = d.sold > d.bought;
        EXPECT_EQ(Near(above, kRise), bought) << std::hex << above;
        EXPECT_EQ(Near(below, kFall), sold) << std::hex << below;
        EXPECT_FALSE(Near(above, kFall)) << std::hex << above;
        EXPECT_FALSE(Near(below, kRise)) << std::hex << below;
    }
}

}  // namespace

namespace {

// The texts of one drawn frame that hold a figure with a decimal point: a
// price, an average, a percentage, as a person reads them off the page.
std::set<std::string> DecimalFigures(const std::vector<ShapeDisplay::DrawnText>& texts)
{
    std::set<std::string> figures;
    for (const ShapeDisplay::DrawnText& t : texts)
        for (size_t i = 1; i + 1 < t.text.size(); ++i)
            if (t.text[i] == '.' && std::isdigit(static_cast<unsigned char>(t.text[i - 1])) &&
                std::isdigit(static_cast<unsigned char>(t.text[i + 1]))) {
                figures.insert(t.text);
                break;
            }
    return figures;
}

}  // namespace

// A change of stock leaves nothing of the stock before it from the first
// frame drawn after it, on the page that was on show and on one that was
// hidden at the change and shown afterwards: not the branch list's
// count(average) rows, the day read-outs or the broker tables, before any
// reply for the new stock has come.
TEST_F(AnalyseChipsPixelsTest, TheFirstFrameAfterAStockChangeShowsNothingOfTheStockBefore)
{
    const char* const functions[] = {"FuncButton0", "FuncButton1"};
    for (bool hidden : {false, true})
        for (const char* function : functions) {
            SCOPED_TRACE(std::string(hidden ? "hidden" : "shown") + " at the change, " + function);
            frame->SelectStock(kListed);
            FillChips(40);
            SetTop15(1, {MakeRow("A", "甲", 5000, 1000, 41.25f, 42.75f), MakeRow("B", "乙", 3000, 0, 43.5f, 0)},
                     {MakeRow("D", "丁", 0, 6000, 0, 44.25f), MakeRow("E", "戊", 1000, 4000, 45.5f, 46.75f)});
            SetDaily("A", {MakeRow("A", "甲", 7000, 2000, 47.25f, 48.5f, DayKey(0))});
            AnalyseChipsUI* page = OpenChips();
            page->SelectFunction(page->GetWidget(function));
            Run(0.3f);
            Send(page, GameCenter::kMsgBrokerDaily);
            auto drawn = [this] {
                std::vector<ShapeDisplay::DrawnText> texts;
                ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
                Draw();
                ShapeDisplay::SetTextObserver(nullptr);
                return DecimalFigures(texts);
            };
            const std::set<std::string> before = drawn();
            // The page showed 2330's figures: its averages among them.
            ASSERT_FALSE(before.empty());
            if (std::string(function) == "FuncButton1") {
                EXPECT_TRUE(before.count("4(41.25)") + before.count("1(42.75)") > 0)
                    << ::testing::PrintToString(before);
            }
            if (hidden)
                page->SetVisible(false);
            // The frame empties the data service's stock lists as it changes stock.
            frame->SelectStock(kEtf);
            if (hidden)
                page->SetVisible(true);
            else
                Send(page, kEventStockSelected);
            for (const std::string& text : drawn())
                EXPECT_EQ(before.count(text), 0u) << "2330's " << text << " under " << kEtf;
            page->Close();
            manager->Update(0.0f);
        }
}
