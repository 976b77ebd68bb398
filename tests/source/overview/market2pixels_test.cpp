// The futures and chips page drawn on an off-screen GL context with the
// fixed-metrics font (every glyph a filled cell in the text colour): the
// ratio chart's bars kept inside their panel, the index line only with an
// index range, the chip figures' colours and places in their cells, and
// the futures names inside their rows.
#include "../frame/windowpixelsfixture.h"
#include "../shell/mainframefixture.h"

#include "Vexo/display/glesdisplay.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "platform/headlessgl.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/market/gamecenterquotes.h"
#include "source/overview/market2ui.h"
#include "support/fixedmetricsfont.h"

#include <memory>
#include <string>
#include <vector>

namespace {

uint32_t Rgb(int r, int g, int b)
{
    return 0xFF000000u | static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

const uint32_t kRise = Rgb(0xff, 0x3e, 0x27);
const uint32_t kFall = Rgb(0x31, 0xa9, 0x31);
const uint32_t kWhite = Rgb(255, 255, 255);
const uint32_t kOrange = Rgb(255, 160, 0);

class Market2Pixels : public WindowPixels<MainFrameFixture> {
protected:
    void SetUp() override
    {
        WindowPixels::SetUp();
        if (!Ready())
            return;
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        page = new Market2UI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
    }
    void TearDown() override
    {
        manager.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        WindowPixels::TearDown();
    }
    void Paint(Control* control)
    {
        ShapeDisplay::SetCurrent(&glDisplay);
        control->Update();
        control->Paint();
        if (control->handlers.onPaint)
            control->handlers.onPaint(control);
        glDisplay.End2D();
        ShapeDisplay::SetCurrent(&display);
    }
    // The texts a paint of the control draws.
    std::vector<ShapeDisplay::DrawnText> PaintedTexts(Control* control)
    {
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        glDisplay.Begin2D();
        Paint(control);
        ShapeDisplay::SetTextObserver(nullptr);
        return texts;
    }
    int Count(int x, int y, int w, int h, uint32_t colour)
    {
        int n = 0;
        for (uint32_t p : gl.ReadRect(x, y, w, h))
            n += p == colour ? 1 : 0;
        return n;
    }
    void AddDay(const std::string& date, float ratio, float close, bool candle)
    {
        auto* chips = new GameCenter::TXFChipsData;
        chips->key = date;
        chips->value13 = ratio;
        center->TXFChipsList().Append(chips);
        if (!candle)
            return;
        auto* bar = new GameCenter::CandleChartData;
        bar->key = date;
        bar->close = close;
        center->CandleList(GameCenter::kCandleDay).Append(bar);
    }

    std::unique_ptr<GameCenter> center;
    Market2UI* page = nullptr;
};

TEST_F(Market2Pixels, RatioBarsStayInsideTheirPanelAndTheIndexLineNeedsARange)
{
    struct Case {
        const char* what;
        std::vector<float> ratios;
        bool candles;
        bool risePixels, fallPixels, indexLine;
    } cases[] = {
        {"ratios across zero with closes", {1.2f, -0.5f, 0.3f}, true, true, true, true},
        {"no candles", {1.2f, -0.5f, 0.3f}, false, true, true, false},
        {"all ratios zero", {0.0f, 0.0f}, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        center->TXFChipsList().Clear();
        center->CandleList(GameCenter::kCandleDay).Clear();
        for (size_t i = 0; i < c.ratios.size(); ++i)
            AddDay("2026030" + std::to_string(5 - i), c.ratios[i], 17000.0f + 150.0f * static_cast<float>(i),
                   c.candles);
        page->UpdateChips();
        Control* panel = Named(page, "RatioPanel");
        glDisplay.Begin2D();
        glDisplay.Clear(0xFF000000u);
        Paint(panel);
        const int x = panel->Left, y = panel->Top, w = panel->Width, h = panel->Height;
        EXPECT_EQ(Count(x, y, w, h, kRise) > 0, c.risePixels);
        EXPECT_EQ(Count(x, y, w, h, kFall) > 0, c.fallPixels);
        EXPECT_EQ(Count(x, y, w, h, kOrange) > 0, c.indexLine);
        // Nothing of the bars above or below the panel.
        for (uint32_t colour : {kRise, kFall}) {
            EXPECT_EQ(Count(x, y + h, w, 40, colour), 0);
            EXPECT_EQ(Count(x, y - 40, w, 40, colour), 0);
        }
    }
}

TEST_F(Market2Pixels, ChipFiguresSitByRowAndSign)
{
    auto* chips = new GameCenter::TXFChipsData;
    chips->key = "20261211";
    chips->value13 = 1.0f;
    chips->value5 = 20;   // row 0: font colour, half a cell height in
    chips->value6 = -20;  // row 1: green at the right edge
    center->TXFChipsList().Append(chips);
    page->UpdateChips();
    auto* list = dynamic_cast<ListBox*>(Named(page, "ChipInfoListBox"));
    ASSERT_NE(list, nullptr);
    glDisplay.Begin2D();
    Paint(list);
    ShapeRect row0, row1;
    ASSERT_TRUE(list->ItemRect(1, row0));
    ASSERT_TRUE(list->ItemRect(3, row1));
    const int x0 = list->Left, y0 = list->Top;
    const int half = row0.Height() / 2;
    // Row 1: green touching the cell's right edge.
    EXPECT_GT(Count(x0 + row1.right - 4, y0 + row1.top, 4, row1.Height(), kFall), 0);
    // Row 0: white ends half a cell height before the edge.
    EXPECT_EQ(Count(x0 + row0.right - half + 1, y0 + row0.top, half - 1, row0.Height(), kWhite), 0);
    EXPECT_GT(Count(x0 + row0.right - half - 8, y0 + row0.top, 8, row0.Height(), kWhite), 0);
}

TEST_F(Market2Pixels, FutureNamesSitWholeInTheirRow)
{
    // The name column is left-aligned by hand in a list whose font centres
    // vertically; the name must be centred once, not raised by half a line
    // and cut by its row's top. The volume column, placed by the list,
    // shows the same text whole.
    auto* list = dynamic_cast<ListBox*>(Named(page, "FutureListBox"));
    ASSERT_NE(list, nullptr);
    // Rows little taller than their text, as a smaller window squeezes them.
    list->ItemHeight = list->Font.size + 8;
    list->SetItems({"", "", "", "", "ABCD", "ABCD", "", ""});
    glDisplay.Begin2D();
    Paint(list);
    ShapeRect name, volume;
    ASSERT_TRUE(list->ItemRect(4, name));
    ASSERT_TRUE(list->ItemRect(5, volume));
    const int x0 = list->Left, y0 = list->Top;
    const int whole = Count(x0 + volume.left, y0 + volume.top, volume.Width(), volume.Height(), kWhite);
    EXPECT_GT(whole, 0);
    EXPECT_EQ(Count(x0 + name.left, y0 + name.top, name.Width(), name.Height(), kWhite), whole);
}

TEST_F(Market2Pixels, ChipFiguresSitWholeInRowsLittleTallerThanThem)
{
    auto* chips = new GameCenter::TXFChipsData;
    chips->key = "20261211";
    chips->value13 = 1.0f;
    chips->value6 = -20;
    center->TXFChipsList().Append(chips);
    page->UpdateChips();
    auto* list = dynamic_cast<ListBox*>(Named(page, "ChipInfoListBox"));
    ASSERT_NE(list, nullptr);
    list->ItemHeight = list->Font.size + 8;
    glDisplay.Begin2D();
    Paint(list);
    ShapeRect cell;
    ASSERT_TRUE(list->ItemRect(3, cell));
    const int x0 = list->Left, y0 = list->Top;
    // Centred once: the figure keeps clear of its cell's top and bottom rows.
    EXPECT_GT(Count(x0 + cell.left, y0 + cell.top, cell.Width(), cell.Height(), kFall), 0);
    EXPECT_EQ(Count(x0 + cell.left, y0 + cell.top, cell.Width(), 1, kFall), 0);
    EXPECT_EQ(Count(x0 + cell.left, y0 + cell.bottom - 1, cell.Width(), 1, kFall), 0);
}

TEST_F(Market2Pixels, TheStrategyBoardDrawsOnlyTheRowsItHoldsWhole)
{
    // More institutional rows than the board holds: it does not scroll, so
    // no row may hang cut below its panel.
    for (bool buy : {true, false})
        for (int i = 0; i < 12; ++i) {
            auto* record = new GameCenter::NetSellBuyInShares;
            record->key = "20261211";
            record->text0 = std::to_string(1101 + i);
            record->value4 = 1000 * (i + 1);
            record->value5 = buy ? 12.0f - i : -1.0f - i;
            center->Strategy10025List(buy).Append(record);
        }
    page->BuildStrategyBoard();
    Control* board = Named(page, "ItemListPanel2");
    ASSERT_NE(board, nullptr);
    const std::vector<ShapeDisplay::DrawnText> texts = PaintedTexts(board);
    int ranks = 0;
    for (const auto& t : texts) {
        ranks += !t.text.empty() && t.text.find_first_not_of("0123456789") == std::string::npos ? 1 : 0;
        EXPECT_LE(t.box.top, board->Top + board->Height) << t.text;
        // Every text's row lies inside the panel (its box may pass the row by
        // the font's outer line space only).
        EXPECT_LE(t.box.bottom, board->Top + board->Height + t.box.Height() / 4) << t.text;
    }
    EXPECT_GE(ranks, 2 * 4);
}

} // namespace

namespace {

// The strategy board's rows: a name and code as wide as the name cell holds
// and share figures of every width keep a space between the code and the
// figure, so that "2318" and "-3402 張" never read as one "2318-3402".
TEST_F(Market2Pixels, StrategyFiguresKeepClearOfTheStockCode)
{
    // In the board's order: it shows the first rows only.
    const struct {
        const char* symbol;
        int shares;
    } cases[] = {{"2318ABCDEFG", -3402}, {"2318", -3402}, {"1101ABCDEFG", -1234567}, {"00679B", 123456}};
    for (bool buy : {true, false})
        for (const auto& c : cases) {
            const float rank = static_cast<float>(&c - cases);
            auto* record = new GameCenter::NetSellBuyInShares;
            record->key = "20261211";
            record->text0 = c.symbol;
            record->value4 = c.shares;
            record->value5 = buy ? 10.0f - rank : -10.0f + rank;
            center->Strategy10025List(buy).Append(record);
        }
    page->BuildStrategyBoard();
    Control* board = Named(page, "ItemListPanel2");
    ASSERT_NE(board, nullptr);
    const std::vector<ShapeDisplay::DrawnText> texts = PaintedTexts(board);
    int pairs = 0;
    for (const auto& name : texts) {
        if (name.text.find(' ') == std::string::npos || name.text.find("張") != std::string::npos)
            continue;
        for (const auto& figure : texts) {
            if (figure.text.find("張") == std::string::npos)
                continue;
            // The same row: the figure's first line beside the name.
            if (figure.box.bottom <= name.box.top || figure.box.top >= name.box.bottom)
                continue;
            if (figure.box.right <= name.box.left || figure.box.left >= name.box.right + 40)
                continue;
            ++pairs;
            EXPECT_GE(figure.box.left - name.box.right, 8) << name.text << " | " << figure.text;
        }
    }
    EXPECT_GT(pairs, 0);
}

} // namespace

namespace {

// The strategy board's ratio under each row's net shares reads in whole
// percent: one that rounds to 0 reads "0%", unsigned and white, whatever
// the side's colour of the shares above it; the other ratios and every
// share figure keep the side's colour.
TEST_F(Market2Pixels, AStrategyRatioThatReadsZeroPercentTakesNoSidesColour)
{
    const float ratios[] = {12.0f, 0.3f, -0.4f, 0.0f};
    for (bool buy : {true, false})
        for (float ratio : ratios) {
            auto* record = new GameCenter::NetSellBuyInShares;
            record->key = "20261211";
            record->text0 = "1101";
            record->value4 = buy ? 2500 : -705;
            record->value5 = buy ? ratio : -ratio;
            center->Strategy10025List(buy).Append(record);
        }
    page->BuildStrategyBoard();
    Control* board = Named(page, "ItemListPanel2");
    ASSERT_NE(board, nullptr);
    const std::vector<ShapeDisplay::DrawnText> texts = PaintedTexts(board);
    const int middle = board->Left + board->Width / 2;
    int zeros = 0, others = 0, shares = 0;
    for (const ShapeDisplay::DrawnText& t : texts) {
        const bool percent = !t.text.empty() && t.text.back() == '%';
        const bool lots = t.text.find("張") != std::string::npos;
        if (!percent && !lots)
            continue;
        SCOPED_TRACE(t.text);
        EXPECT_NE(t.text, "-0%");
        const uint32_t side = t.box.left < middle ? kRise : kFall;
        const uint32_t expected = t.text == "0%" ? kWhite : side;
        (t.text == "0%" ? zeros : lots ? shares : others) += 1;
        const int w = t.box.right - t.box.left, h = t.box.bottom - t.box.top;
        EXPECT_GT(Count(t.box.left, t.box.top, w, h, expected), 0);
        for (uint32_t other : {kWhite, kRise, kFall})
            if (other != expected)
                EXPECT_EQ(Count(t.box.left, t.box.top, w, h, other), 0) << std::hex << other;
    }
    EXPECT_EQ(zeros, 6);
    EXPECT_EQ(others, 2);
    EXPECT_EQ(shares, 8);
}

// A strategy row's shares and ratio are fitted to the point label once and
// drawn at that size on the frames after; a label of another size fits them
// again, as a freshly built board would.
TEST_F(Market2Pixels, StrategyFiguresFitAgainWhenTheirLabelChangesSize)
{
    for (bool buy : {true, false}) {
        auto* record = new GameCenter::NetSellBuyInShares;
        record->key = "20261211";
        record->text0 = "1101";
        record->value4 = buy ? 1234567 : -7654321;
        record->value5 = buy ? 0.2f : -0.3f;
        center->Strategy10025List(buy).Append(record);
    }
    page->BuildStrategyBoard();
    Control* board = Named(page, "ItemListPanel2");
    auto* label = dynamic_cast<Label*>(Named(page, "PointLabel2"));
    ASSERT_NE(board, nullptr);
    ASSERT_NE(label, nullptr);
    auto figures = [&] {
        std::vector<std::string> drawn;
        for (const ShapeDisplay::DrawnText& t : PaintedTexts(board))
            if (t.text.find("張") != std::string::npos || (!t.text.empty() && t.text.back() == '%'))
                drawn.push_back(t.text + " size " + std::to_string(t.size) + " at " + std::to_string(t.box.left) +
                                "," + std::to_string(t.box.top));
        return drawn;
    };
    std::vector<std::string> before = figures();
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(figures(), before);
    // Lower labels: the figures shrink to fit them.
    const int height = label->Height;
    for (int lower : {height * 2 / 3, height / 2}) {
        SCOPED_TRACE(lower);
        label->Height = lower;
        const std::vector<std::string> resized = figures();
        EXPECT_NE(resized, before);
        page->BuildStrategyBoard();
        EXPECT_EQ(resized, figures());
        before = resized;
    }
}

} // namespace

namespace {

// Both boards hold more rows than they show: the flow board draws its first
// five rows of each column and the strategy board every row its height holds
// whole, the last of them included, and no row past those.
TEST_F(Market2Pixels, EachBoardDrawsEveryRowItHoldsDownToTheLast)
{
    for (int i = 0; i < 12; ++i) {
        for (bool buy : {true, false}) {
            auto* flow = new GameCenter::WarrantMoneyFlow;
            flow->key = (buy ? "F" : "G") + std::to_string(10 + i);
            flow->value2131 = buy ? 100.0f * (12 - i) : 0.0f;
            flow->value2132 = buy ? 0.0f : 100.0f * (12 - i);
            center->WarrantMoneyFlowList().Append(flow);
            auto* record = new GameCenter::NetSellBuyInShares;
            record->key = "20261211";
            record->text0 = (buy ? "S" : "T") + std::to_string(10 + i);
            record->value4 = buy ? 1000 * (i + 1) : -1000 * (i + 1);
            record->value5 = buy ? 12.0f - i : -1.0f - i;
            center->Strategy10025List(buy).Append(record);
        }
    }
    page->BuildFlowBoard();
    page->BuildStrategyBoard();
    Control* boards[2] = {Named(page, "ItemListPanel1"), Named(page, "ItemListPanel2")};
    ASSERT_NE(boards[0], nullptr);
    ASSERT_NE(boards[1], nullptr);
    const int rowHeight = boards[0]->Height / Market2UI::kFlowRows;
    ASSERT_GT(rowHeight, 0);
    const int shown[2] = {Market2UI::kFlowRows, boards[1]->Height / rowHeight};
    ASSERT_GE(shown[1], 2);
    for (int b = 0; b < 2; ++b) {
        const std::vector<ShapeDisplay::DrawnText> texts = PaintedTexts(boards[b]);
        for (int c = 0; c < 2; ++c) {
            std::vector<std::string> symbols;
            if (b == 0)
                for (const auto& row : page->GetFlowRows(c))
                    symbols.push_back(row.symbol);
            else
                for (const auto& row : page->GetStrategyRows(c))
                    symbols.push_back(row.symbol);
            ASSERT_EQ(symbols.size(), 12u) << "board " << b << " column " << c;
            for (size_t j = 0; j < symbols.size(); ++j) {
                bool drawn = false;
                for (const auto& t : texts)
                    drawn = drawn || t.text.find(symbols[j]) != std::string::npos;
                EXPECT_EQ(drawn, static_cast<int>(j) < shown[b])
                    << "board " << b << " column " << c << " row " << j << " " << symbols[j];
            }
        }
    }
}

} // namespace
