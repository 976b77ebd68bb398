// The convertible-bond chart page: its two layouts in one project, the
// stock's bonds and their date markers, the particulars with their date
// links, the split indicator panel and what the page gives back when it
// hides.
#include "analysecbinductionfixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/listbox.h"
#include "source/charts/chartpages.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/stringpreset.h"

#include <map>
#include <set>

namespace {

// Joins the entries without separators, so a search does not depend on which entry holds a text.
std::string Lines(const HTMLViewer* viewer)
{
    std::string out;
    for (int i = 0; i < viewer->Document.Count(); ++i)
        out += viewer->Document[static_cast<size_t>(i)];
    return out;
}

}  // namespace

TEST_F(AnalyseCBTest, BothLayoutsLoadIntoOneProjectWithoutACollision)
{
    // The two files as the page loads them, before its top row is folded away.
    YRProject files(&manager->GetControlManager());
    ASSERT_TRUE(files.LoadXml("analysekui.xml"));
    ASSERT_TRUE(files.LoadXml("analysecbinductionui.xml"));
    std::vector<std::string> names = AnalyseKUI::BoundNames();
    names.insert(names.end(), AnalyseCBInductionUI::OwnBoundNames().begin(),
                 AnalyseCBInductionUI::OwnBoundNames().end());
    for (const std::string& name : names)
        EXPECT_NE(files.FindObject(name), nullptr) << name;
    // Looking up a name gives one object and cannot show that both layouts use it. Inserting every
    // name into a set can: the second insert fails. Objects without a name may repeat, so they are
    // skipped.
    std::set<std::string> seen;
    for (int i = 0; i < files.ObjectCount(); ++i) {
        const std::string& name = files.GetObject(i)->GetName();
        if (!name.empty()) {
            EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
        }
    }

    AnalyseCBInductionUI* page = OpenPage(kListed);
    ASSERT_TRUE(page->IsLoaded());
    for (const std::string& name : AnalyseCBInductionUI::OwnBoundNames())
        EXPECT_NE(page->GetWidget(name.c_str()), nullptr) << name;
    // The casts check the type as well as the presence, since a missing widget and one of another
    // class both give null.
    for (const char* name : {"FuncSelectButton", "FuncOpenButton", "GroupButton", "GroupOpenButton"})
        EXPECT_NE(dynamic_cast<Button*>(page->GetWidget(name)), nullptr) << name;
    for (const char* name : {"FuncListBox", "GroupListBox"})
        EXPECT_NE(dynamic_cast<ListBox*>(page->GetWidget(name)), nullptr) << name;
    EXPECT_NE(dynamic_cast<HTMLViewer*>(page->GetWidget("InfoHTML")), nullptr);
    // The period row and the price caption are folded away with the top panel.
    EXPECT_EQ(page->GetWidget("DateTimeButton6"), nullptr);
    // The background reaches the info panel's right edge.
    Control* info = page->GetWidget("InfoPanel");
    EXPECT_EQ(page->GetDesignSize().x, info->Left + info->Width);
    EXPECT_FALSE(page->GetWidget("CheckPanel")->Visible);
    EXPECT_EQ(page->GetVisibleCount() > 0, true);

    // The factory makes pages by class name, so the registration has to come before Create.
    RegisterChartPages();
    std::unique_ptr<CustomUI> made(PageFactory::Create("AnalyseCBInductionUI", {nullptr, 0}));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "AnalyseCBInductionUI");
}

// Each date is looked for once, at the first bar on or after it whose bar
// before is earlier; spans reach five bars either side, clamped.
TEST_F(AnalyseCBTest, DateMarkersOnTheirBarsClampedAtTheEnds)
{
    const std::vector<std::string> keys = FillDaily(kListed, 60);
    const int last = static_cast<int>(keys.size()) - 1;
    struct Case {
        const char* name;
        BondDates dates;
        // label text, first bar, last bar
        std::vector<std::tuple<int, int, int>> markers;
    };
    // A weekend day before keys[30] (a Monday or not) lands on the next bar.
    std::string between = keys[30];
    {
        const int day = std::stoi(between.substr(6, 2));
        // With keys[29] = 20260109 and keys[30] = 20260112, between becomes 20260111, a day
        // without a bar. If the two bars are adjacent days or lie in different months, it stays
        // keys[30]. Both dates land on bar 30, so the expected span 25 to 35 holds either way.
        if (day > 1 && keys[29].substr(0, 6) == between.substr(0, 6) && std::stoi(keys[29].substr(6, 2)) < day - 1)
            between = between.substr(0, 6) + (day - 1 < 10 ? "0" : "") + std::to_string(day - 1);
    }
    // The dates stand in the order of BondDates: approved gives label 8213, received 8214, listed
    // 8215, the conversion pair 8216 and maturity 8217. A date on bar 20 spans 20 - 5 = 15 to 20 +
    // 5 = 25. On bar 2 the span would start at -3 and is clamped to 0; on bar 59, the last, it
    // ends at 59. Bar 0 has no bar before it, so neither its own date nor an earlier one is
    // marked.
    const Case cases[] = {
        {"every single date in the middle",
         {Dated(keys[20]), Dated(keys[25]), Dated(keys[30]), "", "", Dated(keys[40])},
         {{8213, 15, 25}, {8214, 20, 30}, {8215, 25, 35}, {8217, 35, 45}}},
        {"the first bar and before it mark nothing",
         {Dated(keys[0]), "2020/01/02", Dated(keys[30]), "", "", ""},
         {{8215, 25, 35}}},
        {"near the ends: clamped",
         {Dated(keys[2]), Dated(keys[last]), "", "", "", "2099/01/01"},
         {{8213, 0, 7}, {8214, last - 5, last}}},
        {"conversion needs both dates",
         {"", Dated(keys[10]), "", Dated(keys[12]), "", ""},
         {{8214, 5, 15}}},
        {"conversion period from five before to five after",
         {"", Dated(keys[10]), "", Dated(keys[12]), Dated(keys[50]), ""},
         {{8214, 5, 15}, {8216, 7, 55}}},
        {"a date between two bars lands on the later",
         {"", Dated(between), "", "", "", ""},
         {{8214, 25, 35}}},
        {"texts that are not dates mark nothing",
         {"soon", "x2026/12/01", "2026-1-1", "", "", "<b>"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bond table is shared between pages, so every case starts from an empty one.
        PresetRefresh::Reset();
        SetBonds({BondRow("23301", kListed, "Bond", c.dates)});
        AnalyseCBInductionUI* page = OpenPage(kListed);
        ASSERT_EQ(page->GetBars().size(), keys.size());
        // A bond without a receipt date is not taken into the page's list. A text that is no date,
        // such as "x2026/12/01", is enough to keep the bond, though it gives no marker.
        ASSERT_EQ(page->GetBonds().size(), c.dates.received.empty() ? 0u : 1u);
        const auto& markers = page->GetSpanMarkers();
        ASSERT_EQ(markers.size(), c.markers.size());
        for (size_t m = 0; m < markers.size(); ++m) {
            // Compared by position, so the markers must also come in the order of the table above.
            const auto& [label, first, lastBar] = c.markers[m];
            EXPECT_EQ(markers[m].label, StringPreset::GetString(label));
            EXPECT_EQ(markers[m].firstKey, keys[static_cast<size_t>(first)]) << label;
            EXPECT_EQ(markers[m].lastKey, keys[static_cast<size_t>(lastBar)]) << label;
            // 96 is 0x60, the top byte shared by all the marker colours.
            EXPECT_EQ(markers[m].color >> 24, 96u);
        }
        page->Close();
        Run(0.05f);
    }
}

// Bars out of date order: a span whose last bar's key comes before its
// first bar's covers no key and is not made; the others stay.
TEST_F(AnalyseCBTest, ASpanEndingOnAnEarlierKeyIsNotMade)
{
    std::vector<std::string> keys = FillDaily(kListed, 60);
    // The 2020 bar is needed for the 2021 date to be found at all: a date is matched only at a bar
    // whose predecessor is earlier, and among the bars of 2026 none is earlier than 2021. With
    // these two added as bars 60 and 61, the maturity date lands on bar 61 and its span would
    // start at bar 56.
    for (const char* key : {"20200101", "20210104"}) {
        AddCandle(GameCenter::kCandleDay, key, 99, 101, 98, 100, 1000, 12345.0);
        keys.push_back(key);
    }
    // The maturity date lands on the last bar (2021), whose span would run
    // from a 2026 bar five before it.
    SetBonds({BondRow("23301", kListed, "Bond", {"", Dated(keys[20]), "", "", "", Dated("20210104")})});
    AnalyseCBInductionUI* page = OpenPage(kListed);
    ASSERT_EQ(page->GetBars().size(), keys.size());
    const auto& markers = page->GetSpanMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].label, StringPreset::GetString(8214));
    for (const auto& marker : markers)
        EXPECT_LE(marker.firstKey, marker.lastKey);
}

TEST_F(AnalyseCBTest, MarkerColoursPackRedLowest)
{
    const std::vector<std::string> keys = FillDaily(kListed, 60);
    // All six dates are filled so that every kind of marker appears; the two conversion dates
    // share one, which makes five.
    SetBonds({BondRow("23301", kListed, "Bond",
                      {Dated(keys[10]), Dated(keys[20]), Dated(keys[30]), Dated(keys[35]), Dated(keys[38]),
                       Dated(keys[50])})});
    AnalyseCBInductionUI* page = OpenPage(kListed);
    std::map<std::string, uint32_t> colours;
    for (const auto& marker : page->GetSpanMarkers())
        colours[marker.label] = marker.color;
    // With red in the lowest byte, 0x60CFA910 reads as red 16, green 169 and blue 207 under the
    // top byte 0x60.
    const std::map<int, uint32_t> expected = {
        {8213, 0x60CFA910u}, {8214, 0x60D87776u}, {8215, 0x60D876CAu}, {8216, 0x6000FFF6u}, {8217, 0x60F0E961u}};
    ASSERT_EQ(colours.size(), expected.size());
    for (const auto& [label, colour] : expected)
        EXPECT_EQ(colours[StringPreset::GetString(label)], colour) << label;
}

TEST_F(AnalyseCBTest, BondsSortedByReceiptThenApprovalLatestFirst)
{
    FillDaily(kListed, 30);
    // B has the latest receipt. C and A were received on the same day, so approval decides, and
    // February 15 goes before January 1. Bonds 4 and 5 carry the latest dates of all, so a missing
    // filter for the stock or for the receipt would put them first.
    SetBonds({BondRow("1", kListed, "A", {"2026/01/01", "2026/03/01", "", "", "", ""}),
              BondRow("2", kListed, "B", {"2026/02/01", "2026/05/01", "", "", "", ""}),
              BondRow("3", kListed, "C", {"2026/02/15", "2026/03/01", "", "", "", ""}),
              BondRow("4", kWithBond, "other stock", {"", "2026/09/01", "", "", "", ""}),
              BondRow("5", kListed, "no receipt", {"2026/09/01", "", "", "", "", ""})});
    AnalyseCBInductionUI* page = OpenPage(kListed);
    auto* list = dynamic_cast<ListBox*>(page->GetWidget("GroupListBox"));
    EXPECT_EQ(list->Items, (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(list->RowIndex, 0);
    EXPECT_EQ(dynamic_cast<Button*>(page->GetWidget("GroupButton"))->Caption, "B");
    // The list is exactly as high as its rows, so its height follows the number of bonds.
    EXPECT_EQ(list->Height, 3 * list->ItemHeight);
    // A row past the end shows the last bond.
    list->RowIndex = 7;
    page->LoadBonds();
    EXPECT_EQ(dynamic_cast<Button*>(page->GetWidget("GroupButton"))->Caption, "A");
}

TEST_F(AnalyseCBTest, ParticularsListShownFieldsWithDateLinksAndEscapedTexts)
{
    FillDaily(kListed, 30);
    // The name holds markup characters, and the dates come in both spellings plus one text that is
    // no date, so that each way of showing a value is met once.
    SetBonds({BondRow("23301", kListed, "<b>Bond</b>&", {"2026/11/02", "2026-11-20", "", "", "", "later"})});
    AnalyseCBInductionUI* page = OpenPage(kListed);
    auto* info = dynamic_cast<HTMLViewer*>(page->GetWidget("InfoHTML"));
    ASSERT_GT(info->Document.Count(), 1);
    EXPECT_EQ(info->Document[0], StringPreset::GetString(StringId::kBondInfoTitle));
    const std::string text = Lines(info);
    auto line = [](int label, const std::string& value) {
        // Built from the same preset strings as the page's text, so the checks do not depend on
        // their wording.
        return StringPreset::GetString(StringId::kInfoEntry, StringPreset::GetString(label), value);
    };
    EXPECT_NE(text.find(line(8222, "&lt;b&gt;Bond&lt;/b&gt;&amp;")), std::string::npos) << text;
    // The row holds this date with slashes; both the link and its text use dashes.
    EXPECT_NE(text.find(line(8230, "<a href=\"2026-11-02\">2026-11-02</a>")), std::string::npos);
    EXPECT_NE(text.find(line(8231, "<a href=\"2026-11-20\">2026-11-20</a>")), std::string::npos);
    // Not a date: shown as text, no link.
    EXPECT_NE(text.find(line(8235, "later")), std::string::npos);
    // Empty optional fields are left out; the others show even when empty.
    for (int label : {8226, 8232, 8233, 8234, 8236, 8237})
        EXPECT_EQ(text.find(StringPreset::GetString(label) + ":"), std::string::npos) << label;
    // The value comes from cell 5, which BondRow fills the same for every bond.
    EXPECT_NE(text.find(line(8225, "50000")), std::string::npos);
    // The title, seven plain fields and three dates.
    EXPECT_EQ(info->Document.Count(), 1 + 7 + 3);
}

TEST_F(AnalyseCBTest, DateLinkCentresTheChartOnItsBar)
{
    const std::vector<std::string> keys = FillDaily(kListed, 200);
    SetBonds({BondRow("23301", kListed, "Bond", {Dated(keys[40]), Dated(keys[120]), Dated(keys[100]), "", "", ""})});
    AnalyseCBInductionUI* page = OpenPage(kListed);
    Control* chart = page->GetWidget("ChartPanel");
    auto* info = dynamic_cast<HTMLViewer*>(page->GetWidget("InfoHTML"));
    // The test calls the handler directly in place of a click, so it has to be set.
    ASSERT_TRUE(info->handlers.onLink);
    struct Case {
        std::string href;
        int bar;
    };
    // Links must work with dashes as well as with slashes. The first one writes the year out, so
    // bar 120 has to fall in 2026.
    const Case cases[] = {{"2026-" + keys[120].substr(4, 2) + "-" + keys[120].substr(6, 2), 120},
                          {Dated(keys[100]), 100}, {Dated(keys[40]), 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        info->handlers.onLink(info, c.href);
        // Centred as far as the row reaches: never past its left end.
        const float centred = static_cast<float>(chart->Width) / 2 - (c.bar + 0.5f) * page->GetItemWidth();
        EXPECT_NEAR(page->GetScrollOffset(), std::min(0.0f, centred), 1.0f);
    }
    const float before = page->GetScrollOffset();
    // Neither text has the form the page's links use, so the chart must stay where it is. keys[0]
    // also names the first bar, on which no date can land.
    info->handlers.onLink(info, "javascript:alert(1)");
    info->handlers.onLink(info, keys[0]);
    EXPECT_FLOAT_EQ(page->GetScrollOffset(), before);
}

TEST_F(AnalyseCBTest, OnlyTheTwentyAndTwoHundredFortyBarAveragesStay)
{
    // 300 bars are enough for the last one to have a full average over 240.
    FillDaily(kListed, 300);
    AnalyseCBInductionUI* page = OpenPage(kListed);
    ASSERT_EQ(page->GetBars().size(), 300u);
    // Slots 2 and 5 hold the averages this page keeps; the others must stay 0, and so must those
    // of the volume.
    const KLineBar& bar = page->GetBars().back();
    EXPECT_GT(bar.ma[2], 0.0f);
    EXPECT_GT(bar.ma[5], 0.0f);
    for (int k : {0, 1, 3, 4})
        EXPECT_EQ(bar.ma[k], 0.0f) << k;
    for (float v : bar.volumeMa)
        EXPECT_EQ(v, 0.0f);
    // Overlays 0 and 1 only, whatever the boxes and the shared states say.
    AnalyseKUI::SetOverlayState(3, true);
    // Saving here must not write the page's own overlays into the shared states: afterwards just
    // 3, set above, is on, although the page shows 0 and 1.
    page->SaveOverlays(true);
    for (int i = 0; i < AnalyseKUI::kOverlays; ++i) {
        EXPECT_EQ(page->IsOverlayChecked(i), i < 2) << i;
        EXPECT_EQ(AnalyseKUI::GetOverlayState(i), i == 3) << i;
    }
}

TEST_F(AnalyseCBTest, HidingGivesBackThePeriodAndTheSharedIndicator)
{
    FillDaily(kListed, 30);
    auto* page = new AnalyseCBInductionUI(nullptr);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1480, 914);
    // The week period and the shared indicator 4 are set before the page is shown, because showing
    // it is the moment when it notes them and switches to days.
    page->SelectPeriod(page->GetPeriodButton(AnalyseKUI::kPeriodWeek));
    AnalyseKUI::SetSelectedIndicator(4);
    page->SetVisible(true);
    page->SetStock(kListed);
    EXPECT_EQ(page->GetPeriod(), AnalyseKUI::kPeriodDay);
    // The page's own indicator row does not change the shared one.
    auto* list = dynamic_cast<ListBox*>(page->GetWidget("FuncListBox"));
    Click(page->GetWidget("FuncSelectButton"));
    EXPECT_TRUE(list->Visible);
    EXPECT_TRUE(dynamic_cast<Button*>(page->GetWidget("FuncOpenButton"))->Down);
    ASSERT_GT(list->Items.size(), 3u);
    list->RowIndex = 3;
    // The choice goes by RowIndex, not by the point: 1, 1 is the list's top corner, yet row 3 is
    // taken.
    list->handlers.onMouseDown(list, 0, 1, 1);
    EXPECT_FALSE(list->Visible);
    EXPECT_EQ(page->GetPageIndicator(), 3);
    EXPECT_EQ(dynamic_cast<Button*>(page->GetWidget("FuncSelectButton"))->Caption, list->Items[3]);
    Run(0.2f);
    // Updating the cursor texts works with the indicator too, and must not leave the page's own
    // choice, 3, in the shared value.
    page->UpdateCursorInfo();
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 4);
    // Changed while the page is visible, to show that hiding puts back the value noted when it was
    // shown, 4, and not the current one.
    AnalyseKUI::SetSelectedIndicator(7);
    page->SetVisible(false);
    EXPECT_EQ(page->GetPeriod(), AnalyseKUI::kPeriodWeek);
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 4);
    // Shown again: the chosen row is chosen again.
    page->SetVisible(true);
    EXPECT_EQ(page->GetPageIndicator(), 3);
    EXPECT_FALSE(list->Visible);
}

TEST_F(AnalyseCBTest, BondListOpensClosesAndPicks)
{
    FillDaily(kListed, 30);
    SetBonds({BondRow("1", kListed, "A", {"", "2026/03/01", "", "", "", ""}),
              BondRow("2", kListed, "B", {"", "2026/05/01", "", "", "", ""})});
    AnalyseCBInductionUI* page = OpenPage(kListed);
    auto* list = dynamic_cast<ListBox*>(page->GetWidget("GroupListBox"));
    auto* open = dynamic_cast<Button*>(page->GetWidget("GroupOpenButton"));
    auto* button = dynamic_cast<Button*>(page->GetWidget("GroupButton"));
    auto pointerUp = [&](int x, int y) {
        // Goes straight to the page's event handler, so a point can be tried without a widget
        // under it taking the event first.
        UIEvent event(RTContext::kEventPointerUp, 0, RTContext::PackPoint(x, y), nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
    };
    struct Case {
        const char* name;
        int x, y;
        bool stays;
    };
    // A release on the bond button must leave the list open, or the release that ends the opening
    // click would close it again. The lower edge is exclusive: y = Top + Height is already
    // outside.
    const Case cases[] = {
        {"inside the list", list->Left + 5, list->Top + 5, true},
        {"on the bond button", button->Left + 5, button->Top + 5, true},
        {"on the chart", 300, 300, false},
        {"just below the list", list->Left + 5, list->Top + list->Height, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Click(button);
        ASSERT_TRUE(list->Visible);
        ASSERT_TRUE(open->Down);
        pointerUp(c.x, c.y);
        EXPECT_EQ(list->Visible, c.stays);
        EXPECT_EQ(open->Down, c.stays);
        // The button toggles the list, so it is clicked just when the list is still open; each
        // case then begins with a closed one.
        if (list->Visible)
            Click(button);
        EXPECT_FALSE(list->Visible);
    }
    // The later receipt puts B in row 0 and A in row 1, so picking row 1 must change the caption
    // to A.
    Click(button);
    list->RowIndex = 1;
    list->handlers.onMouseDown(list, 0, 5, 45);
    EXPECT_FALSE(list->Visible);
    EXPECT_FALSE(open->Down);
    EXPECT_EQ(button->Caption, "A");
    // A new stock empties the caption and starts at the first row.
    Click(button);
    Send(page, kEventStockSelected);
    EXPECT_TRUE(button->Caption.empty());
    EXPECT_EQ(list->RowIndex, 0);
    EXPECT_FALSE(list->Visible);
    // A running timer shows that the new stock's bonds are loaded later, not within the event;
    // until then the caption stays empty.
    EXPECT_GT(page->GetBondTimer(), 0.0f);
}

TEST_F(AnalyseCBTest, StockWithoutBondsOrBarsStillWorks)
{
    struct Case {
        const char* name;
        int bars;
    };
    const Case cases[] = {{"bars, no bonds", 40}, {"neither", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The candle list outlives the page, so without this the second case would still see the
        // 40 bars of the first.
        center->CandleList(GameCenter::kCandleDay).Clear();
        if (c.bars > 0)
            FillDaily(kListed, c.bars);
        // The table is not empty but holds a bond of another stock, so the page has to filter by
        // stock to end up with none.
        SetBonds({BondRow("1", kWithBond, "other", {"", "2026/03/01", "", "", "", ""})});
        AnalyseCBInductionUI* page = OpenPage(kListed);
        EXPECT_TRUE(page->GetBonds().empty());
        EXPECT_TRUE(page->GetSpanMarkers().empty());
        EXPECT_TRUE(dynamic_cast<ListBox*>(page->GetWidget("GroupListBox"))->Items.empty());
        EXPECT_EQ(page->GetBars().size(), static_cast<size_t>(c.bars));
        // With no bar to land on, the call must report failure, with 40 bars as well as with none.
        EXPECT_FALSE(page->CentreOnDate("2099-12-01"));
        // Drawing has no result to compare; it has to get through empty bars, markers and bonds
        // without failing.
        page->Redraw();
        manager->Draw();
        page->Close();
        Run(0.05f);
    }
}

// A date with a bar before it that is earlier, compared as text with "/"
// read as "-".
TEST_F(AnalyseCBTest, FindDateBar)
{
    // Only text 4, the bar's date, is filled, as the search needs nothing else.
    std::vector<KLineBar> bars(3);
    bars[0].texts[4] = "2026/12/01";
    bars[1].texts[4] = "2026/12/03";
    bars[2].texts[4] = "2026/12/04";
    struct Case {
        const char* date;
        int bar;
    };
    // "2026-12-02" lies between bars 0 and 1: bar 1 is the first on or after it, and bar 0 is
    // earlier, so the result is 1. "2026-12-01" equals bar 0, which has no bar before it, and at
    // bar 1 the one before is not earlier, so the result is -1. "2026-12-05" comes after every
    // bar. The empty text sorts before every date, so no bar is earlier than it. Comparing as text
    // works because year, month and day come in that order with leading zeros.
    const Case cases[] = {{"2026-12-01", -1}, {"2026-11-30", -1}, {"2026-12-02", 1}, {"2026-12-03", 1},
                          {"2026-12-04", 2},  {"2026-12-05", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(AnalyseCBInductionUI::FindDateBar(bars, c.date), c.bar) << c.date;
    // Without bars the search must end before it looks at a first one.
    EXPECT_EQ(AnalyseCBInductionUI::FindDateBar({}, "2026-12-02"), -1);
}
