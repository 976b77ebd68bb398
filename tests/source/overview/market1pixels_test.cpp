// The TAIEX overview page's boards drawn on an off-screen GL context: sector
// bars scaled by each column's end row with empty slots for the other sign,
// weight-stock bars of change x maxBar / 10 without clamping, and the
// falling share of the rise/fall proportion bar.
#include "boardpixels.h"

#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/market/gamecentermarket.h"
#include "source/market/stringpreset.h"
#include "source/overview/market1ui.h"

#include <string>
#include <vector>

namespace {

const uint32_t kRed = Rgb(0xff, 0x3e, 0x27);
const uint32_t kGreen = Rgb(0x31, 0xa9, 0x31);

class Market1Pixels : public BoardPixels {
protected:
    void SetUp() override
    {
        BoardPixels::SetUp();
        if (HasFatalFailure())
            return;
        codes = AddStocks(4);
        page = new Market1UI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
        StartGL();
    }
    Control* W(const char* name) const { return page->Widget<Control>(name); }
    // One bucket of the rising/falling counts, as the reply lists it.
    void AddUpDown(const char* key, int count)
    {
        auto* record = new GameCenter::UpDown;
        record->key = key;
        record->count = count;
        center->UpDownList().Append(record);
    }

    std::vector<std::string> codes;
    Market1UI* page = nullptr;
};

TEST_F(Market1Pixels, SectorBarsScaleByTheirColumnsEndRow)
{
    struct Case {
        std::string name;
        std::vector<float> flows;
        std::vector<int> left;   // bar widths in quarters of maxBar x 100 per row, -1 for no bar
        std::vector<int> right;
    };
    // Flows 5, -3, 2: the left column 100 % and 40 %, its third slot empty;
    // the right column a full green bar. All zero: bars of width 0.
    const std::vector<Case> cases = {
        {"mixed", {5, -3, 2}, {100, 40, -1}, {100, -1, -1}},
        {"all zero", {0, 0}, {0, 0}, {0, 0}},
    };
    Control* panel = W("IndustryInfoPanel");
    Control* num = W("IndustryNumLabel");
    const int rowH = W("IndustryNameLabel")->Height;
    const int barH = rowH * 3 / 4;
    const int maxBar = panel->Width / 4;
    for (const Case& c : cases) {
        auto& rows = page->GetSectorRows();
        rows.clear();
        for (float flow : c.flows) {
            Market1UI::SectorRow row;
            row.name = "";
            row.flow = flow;
            rows.push_back(row);
        }
        page->OnSectorKeyButton(W("NetFlowButton"));
        PaintBoard(panel);
        for (int side = 0; side < 2; ++side) {
            const std::vector<int>& widths = side == 0 ? c.left : c.right;
            const int x = num->Left + side * panel->Width / 2;
            for (size_t i = 0; i < widths.size(); ++i) {
                // The bar's top line, above the number's glyphs.
                const int y = panel->Top + (rowH - barH) / 2 + static_cast<int>(i) * rowH;
                const uint32_t colour = side == 0 ? kRed : kGreen;
                const int expected = widths[i] < 0 ? 0 : maxBar * widths[i] / 100;
                EXPECT_EQ(Count(x, y, panel->Width / 2, colour), expected) << c.name << " side " << side << " row " << i;
            }
        }
    }
}

TEST_F(Market1Pixels, WeightBarsAreChangeTimesMaxBarOverTenUnclamped)
{
    auto& rows = page->GetWeightRows();
    Market1UI::WeightRow up;
    up.symbol = codes[0];
    up.change = 4.5f;
    up.changeText.clear();
    Market1UI::WeightRow down = up;
    down.symbol = codes[1];
    down.change = -12.0f;
    rows = {up, down};
    Control* panel = W("WeightStockPanel");
    Control* score = W("WeightScoreLabel");
    const int pitch = score->Height;
    const float barH = 0.75f * pitch;
    const float maxBar = panel->Width / 2.0f - 3.0f * W("StockNameLabel")->Width / 2.0f;
    PaintBoard(panel);
    const int x = score->Left;
    const int half = panel->Width / 2;
    const int top0 = panel->Top + static_cast<int>(0.5f * pitch - barH / 2);
    const int top1 = panel->Top + static_cast<int>(1.5f * pitch - barH / 2);
    // Left column from the first row; right column from the last.
    EXPECT_EQ(Count(x, top0, half - (x - panel->Left), kRed), static_cast<int>(0.45f * maxBar));
    EXPECT_EQ(Count(x, top1, half - (x - panel->Left), kGreen), static_cast<int>(1.2f * maxBar));
    EXPECT_EQ(Count(x + half, top0, half, kGreen), static_cast<int>(1.2f * maxBar));
    EXPECT_EQ(Count(x + half, top1, half, kRed), static_cast<int>(0.45f * maxBar));
    // A hidden row leaves the board: the other moves up.
    rows[0].hidden = true;
    PaintBoard(panel);
    EXPECT_EQ(Count(x, top0, half - (x - panel->Left), kGreen), static_cast<int>(1.2f * maxBar));
    EXPECT_EQ(Count(x, top1, panel->Width, kRed), 0);
}

TEST_F(Market1Pixels, TheProportionBarIsGreenForTheFallingShare)
{
    AddUpDown("down2", 10);
    AddUpDown("up2", 30);
    page->BuildUpDown();
    Control* panel = W("UDPanel");
    Control* rate = W("RatePanel");
    PaintBoard(panel);
    const int y = rate->Top + rate->Height / 2;
    EXPECT_EQ(Count(rate->Left, y, rate->Width, kGreen), rate->Width / 4);
    EXPECT_EQ(Count(rate->Left, y, rate->Width, kRed), rate->Width - rate->Width / 4);
    EXPECT_EQ(Count(rate->Left, y, rate->Width / 4, kGreen), rate->Width / 4) << "green from the left";
    // The bars: "down2" green at full height beside its label, "up2" red.
    const Control* down2 = W("UDLabel3");
    const int bottom = panel->Top + panel->Height - 1;
    EXPECT_GT(Count(down2->Left, bottom, down2->Width, kGreen), 0);
    const Control* up2 = W("UDLabel8");
    EXPECT_GT(Count(up2->Left, bottom, up2->Width, kRed), 0);
    EXPECT_GT(Count(up2->Left, panel->Top + 1, up2->Width, kRed), 0) << "the largest bar fills the panel";
}

// Buckets missing from the reply do not change which side the others are
// on: "down1" is a falling bucket, green and counted with the falling
// stocks, whatever else the reply lacks.
TEST_F(Market1Pixels, AFallingBucketStaysGreenWhenOtherBucketsAreMissing)
{
    AddUpDown("down2", 10);
    AddUpDown("down1", 10);
    AddUpDown("up2", 20);
    page->BuildUpDown();
    Control* panel = W("UDPanel");
    Control* rate = W("RatePanel");
    PaintBoard(panel);
    const int y = rate->Top + rate->Height / 2;
    EXPECT_EQ(Count(rate->Left, y, rate->Width, kGreen), rate->Width / 2) << "20 of 40 stocks fall";
    const Control* down1 = W("UDLabel4");
    const int bottom = panel->Top + panel->Height - 1;
    EXPECT_GT(Count(down1->Left, bottom, down1->Width, kGreen), 0);
    EXPECT_EQ(Count(down1->Left, bottom, down1->Width, kRed), 0);
    const auto* bear = page->Widget<Label>("BearLabel");
    const auto* bull = page->Widget<Label>("BullLabel");
    ASSERT_TRUE(bear && bull);
    EXPECT_EQ(bear->Caption, bear->Hint + StringPreset::GetString(16, 20));
    EXPECT_EQ(bull->Caption, bull->Hint + StringPreset::GetString(16, 20));
}

// Every "down" bucket is a falling one and every "up" bucket a rising one,
// the two buckets either side of no change included: each bucket alone
// draws its bar in its side's colour, fills the proportion bar with it and
// is counted on its side's label.
TEST_F(Market1Pixels, EachBucketDrawsAndCountsOnItsOwnSide)
{
    Control* panel = W("UDPanel");
    Control* rate = W("RatePanel");
    const auto* bear = page->Widget<Label>("BearLabel");
    const auto* bull = page->Widget<Label>("BullLabel");
    ASSERT_TRUE(panel && rate && bear && bull);
    const int bottom = panel->Top + panel->Height - 1;
    const int y = rate->Top + rate->Height / 2;
    for (int p = 0; p < Market1UI::kBuckets; ++p) {
        const std::string name = Market1UI::kBucketNames[p];
        const bool falling = name.compare(0, 4, "down") == 0;
        center->UpDownList().Clear();
        AddUpDown(name.c_str(), 7);
        page->BuildUpDown();
        PaintBoard(panel);
        const Control* label = W(("UDLabel" + std::to_string(p)).c_str());
        ASSERT_TRUE(label) << name;
        const uint32_t own = falling ? kGreen : kRed, other = falling ? kRed : kGreen;
        EXPECT_GT(Count(label->Left, bottom, label->Width, own), 0) << name;
        EXPECT_EQ(Count(label->Left, bottom, label->Width, other), 0) << name;
        EXPECT_EQ(Count(rate->Left, y, rate->Width, own), rate->Width) << name;
        EXPECT_EQ(bear->Caption, bear->Hint + StringPreset::GetString(StringId::kFormatNumber, falling ? 7 : 0)) << name;
        EXPECT_EQ(bull->Caption, bull->Hint + StringPreset::GetString(StringId::kFormatNumber, falling ? 0 : 7)) << name;
    }
}

} // namespace
