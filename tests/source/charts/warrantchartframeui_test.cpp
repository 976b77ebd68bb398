// The warrant chart frame and its daily K-line page: the layouts, the
// warrant's terms, the two views and the one remembered, what hiding gives
// back, and the daily bars from the warrant candle list.
#include "analysekuifixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/ui/yrproject.h"
#include "source/charts/chartpages.h"
#include "source/charts/warrantchartframeui.h"
#include "source/charts/warrantkchartui.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/rtcontext.h"
#include "source/frame/stringids.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/stringpreset.h"
#include "source/realtime/warrantrealtimechartui.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Gives each test an opened stock frame in owner, on kListed, and a warrant record with a value in
// all fifteen fields that the info lines print. OpenFrame then puts the frame under test over the
// two. Values that other tests change, such as theta, start again here, because SetUp builds a new
// record per test.
class WarrantChartTest : public AnalyseKTest {
protected:
    void SetUp() override
    {
        AnalyseKTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the code below would go on building frames over a fixture that never came up.
        if (HasFatalFailure())
            return;
        owner = new ViewPageframeUI;
        ASSERT_TRUE(owner->Open(false));
        owner->SelectStock(kListed);
        // Adopt takes over the count that a new record starts with instead of adding one, so the
        // fixture's hold is exactly one reference. The RefCount checks further down rely on this.
        warrant = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
        // A code of the table, so the frame has a quote model for it.
        warrant->key = kEtf;
        warrant->wartp_type = "認購";
        // The three dates come in different forms on purpose. This one carries a time, which the
        // info line drops, while "2027/1/6" below is printed as it stands, without padding.
        warrant->lst_d = "2026/06/01 00:00:00";
        warrant->zltrade_d = "2027/01/04";
        warrant->mat_d = "2027/1/6";
        warrant->iss_size = 20000;
        // The nearest float to 12.345 lies just above it (about 12.3450003), so two decimals give
        // 12.35. A double or a decimal value here could round differently.
        warrant->outstand_ratio = 12.345f;
        warrant->l_ex_prc1 = 612.5f;
        warrant->share1 = 0.1f;
        warrant->aivolt = 0.31416f;
        warrant->delta = 0.5f;
        // Also a tie on paper: the stored float is slightly larger in size than 0.0125, so three
        // decimals give -0.013.
        warrant->theta = -0.0125f;
        warrant->rtime = 25;
        warrant->iaonm_c = "<b>券商</b>";
        warrant->gearing = 4.5f;
    }
    void TearDown() override
    {
        // The manager goes first, while the fixture still holds its reference to the record. A
        // frame keeps a reference of its own to its warrant, so the record must stay alive until
        // the manager's teardown is over.
        manager.reset();
        warrant = nullptr;
        AnalyseKTest::TearDown();
    }

    WarrantChartFrameUI* OpenFrame()
    {
        // The frame is sized before it gets its record and is not shown here; tests that need it
        // on show call SetVisible themselves. The check on Open is an EXPECT because a fatal
        // assertion can't be used in a function that returns a value.
        auto* frame = new WarrantChartFrameUI(owner);
        EXPECT_TRUE(frame->Open(false));
        frame->ResizeTo(1920, 1024);
        frame->SetWarrant(warrant.Get());
        return frame;
    }
    // Adds one daily candle, with a key written as yyyymmdd. The four prices differ, so a mix-up
    // between them shows: a close of 1.5 gives open 1.4, high 1.7 and low 1.3. The order of the
    // calls is the order of the list.
    void AddWarrantCandle(const std::string& key, float close)
    {
        auto* c = new GameCenter::WarrantCandle;
        c->key = key;
        c->open = close - 0.1f;
        c->high = close + 0.2f;
        c->low = close - 0.2f;
        c->close = close;
        c->volume = 10;
        center->WarrantCandleList().Append(c);
    }

    ViewPageframeUI* owner = nullptr;
    RefPtr<GameCenter::WarrantItem> warrant;
};

TEST_F(WarrantChartTest, LayoutsHoldTheBoundNames)
{
    // The frame is still hidden for all the checks on it here, so the layouts and the three pages
    // must exist from Open on, not from the first showing.
    WarrantChartFrameUI* frame = OpenFrame();
    for (const char* name : {"BgPanel", "BgBasePanel", "StockListPanel", "TopPanel", "DescriptionViewer"})
        EXPECT_NE(frame->GetProject().FindObject(name), nullptr) << name;
    for (const std::string& name : WarrantChartFrameUI::OwnBoundNames())
        EXPECT_NE(frame->GetProject().FindObject(name), nullptr) << name;
    EXPECT_NE(frame->GetViewButton(0), nullptr);
    EXPECT_NE(frame->GetViewButton(1), nullptr);
    // Finding the name is not enough: the control must really be an HTML viewer, since the terms
    // are written into its document.
    EXPECT_NE(dynamic_cast<HTMLViewer*>(frame->GetProject().FindObject("InfoHTML")->GetControl()), nullptr);
    ASSERT_NE(frame->GetWarrantPage(), nullptr);
    ASSERT_NE(frame->GetUnderlyingPage(), nullptr);
    ASSERT_NE(frame->GetKLinePage(), nullptr);
    EXPECT_FALSE(frame->GetKLinePage()->IsVisible());

    // The name has to be registered before the factory is asked for it.
    RegisterChartPages();
    // The first value in the braces becomes the frame's owner. This frame is never opened, and the
    // unique_ptr deletes it at the end of the test.
    std::unique_ptr<CustomUI> made(PageFactory::Create("WarrantChartFrameUI", {owner, 0}));
    auto* registered = dynamic_cast<WarrantChartFrameUI*>(made.get());
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->GetOwner(), owner);
}

// The chart layout stretched to 1470: the listed controls wider, the zoom
// controls and the number label further right, by the same amount.
TEST_F(WarrantChartTest, KLinePageStretchesTheChartLayout)
{
    // A second, untouched load of the chart layout serves as the measure, so the expected
    // positions follow the XML file and no pixel numbers are written down here.
    YRProject plain(&manager->GetControlManager());
    ASSERT_TRUE(plain.LoadXml("analysekui.xml"));
    const int d = WarrantKChartUI::kDesignWidth - plain.FindObject("BgPanel")->GetControl()->Width;
    // With a difference of zero the checks below would pass on a layout that was never stretched.
    ASSERT_GT(d, 0);
    auto* page = new WarrantKChartUI(nullptr);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1470, 914);
    EXPECT_EQ(page->GetDesignSize().x, WarrantKChartUI::kDesignWidth);
    for (const std::string& name : WarrantKChartUI::WidenedNames()) {
        SCOPED_TRACE(name);
        if (name == "SubDescriptionViewer0")
            continue;  // folded away with the top row
        const YRObject* object = page->GetProject().FindObject(name);
        ASSERT_NE(object, nullptr);
        int32_t width = 0;
        // Width is read as a value of the layout object, and set against the width of the same
        // control in the plain layout plus d.
        ASSERT_TRUE(object->GetValue("Width", width));
        EXPECT_EQ(width, plain.FindObject(name)->GetControl()->Width + d);
    }
    for (const std::string& name : WarrantKChartUI::ShiftedNames()) {
        SCOPED_TRACE(name);
        if (name == "NumLabel")
            continue;  // a template of the folded top row
        const YRObject* object = page->GetProject().FindObject(name);
        ASSERT_NE(object, nullptr);
        int32_t left = 0;
        // Shifted controls move right by the full d, the same amount the wide ones grow by, so the
        // gaps between the two groups stay as they were in the plain layout.
        ASSERT_TRUE(object->GetValue("Left", left));
        EXPECT_EQ(left, plain.FindObject(name)->GetControl()->Left + d);
    }
    // The top row is folded away, the function row hidden.
    EXPECT_EQ(page->GetWidget("DateTimeButton6"), nullptr);
    // Unlike the button of the top row, this panel can still be looked up. It must be both
    // invisible and of no height, so that it takes no room in the page.
    EXPECT_FALSE(page->GetWidget("FuncPanel")->Visible);
    EXPECT_EQ(page->GetWidget("FuncPanel")->Height, 0);
}

TEST_F(WarrantChartTest, TermsOfTheWarrantAndTheSameRecordAgain)
{
    // InfoLines needs just the record, so the wording is checked before any frame is opened.
    const std::vector<std::string> lines = WarrantChartFrameUI::InfoLines(*warrant);
    // Builds an expected line as preset text: the entry pattern filled with the label's own preset
    // and the value. A change in the wording of a label therefore doesn't break the test.
    auto line = [](int label, const std::string& value) {
        return StringPreset::GetString(StringId::kInfoEntry, StringPreset::GetString(label), value);
    };
    // The order counts as well as the text, and the label numbers do not run in sequence: 8637 is
    // followed by 8629 and 8632, then 8638. Decimals differ by figure, as in 612.5 to "612.50",
    // 0.1 to "0.100" and 0.31416 to "0.3142". The tags in the issuer's name pass through
    // unchanged.
    const std::vector<std::string> expected = {
        line(8622, kEtf),     line(8623, "認購"),      line(8633, "2026/06/01"), line(8634, "2027/01/04"),
        line(8635, "2027/1/6"),   line(8636, "20000"),     line(8637, "12.35"),      line(8629, "612.50"),
        line(8632, "0.100"),      line(8638, "0.3142"),    line(8639, "0.500"),      line(8640, "-0.013"),
        line(8641, "25"),         line(8642, "<b>券商</b>"), line(8643, "4.50"),
    };
    EXPECT_EQ(lines, expected);

    WarrantChartFrameUI* frame = OpenFrame();
    // Counted once the frame already holds the record, so giving it the same one again must
    // neither add a reference nor drop one.
    const int refs = warrant->RefCount();
    frame->SetWarrant(warrant.Get());
    EXPECT_EQ(warrant->RefCount(), refs);
    EXPECT_EQ(frame->GetWarrant(), warrant.Get());
    auto* info = dynamic_cast<HTMLViewer*>(frame->GetProject().FindObject("InfoHTML")->GetControl());
    EXPECT_EQ(info->Document.Lines(), expected);
    // Another record: the first is let go.
    auto other = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
    // The new record goes from one reference to two, its creator's and the frame's. Setting null
    // brings it back to one and must also empty the viewer, so that no terms of an old warrant
    // stay on show.
    frame->SetWarrant(other.Get());
    EXPECT_EQ(warrant->RefCount(), refs - 1);
    EXPECT_EQ(other->RefCount(), 2);
    frame->SetWarrant(nullptr);
    EXPECT_EQ(other->RefCount(), 1);
    EXPECT_TRUE(info->Document.Lines().empty());
}

TEST_F(WarrantChartTest, AFigureThatRoundsToZeroIsWrittenUnsigned)
{
    // Plain formatting of -0.0002 to three decimals would give "-0.000". The sign has to be judged
    // after rounding, not before: -0.0006 becomes "-0.001" and keeps it, -0.0004 becomes "0.000"
    // and loses it.
    const struct {
        float theta;
        float delta;
        const char* thetaText;
        const char* deltaText;
    } cases[] = {
        {-0.0002f, -0.0004f, "0.000", "0.000"},   // a decaying warrant's tiny theta
        {-0.0f, 0.0f, "0.000", "0.000"},          // a served -0
        {-0.0006f, -0.013f, "-0.001", "-0.013"},  // rounds away from zero: keeps its sign
        {0.0004f, 0.5f, "0.000", "0.500"},
    };
    auto line = [](int label, const std::string& value) {
        return StringPreset::GetString(StringId::kInfoEntry, StringPreset::GetString(label), value);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thetaText);
        warrant->theta = c.theta;
        warrant->delta = c.delta;
        const std::vector<std::string> lines = WarrantChartFrameUI::InfoLines(*warrant);
        // Fatal, because the two lines below index into the list. Places 10 and 11 are delta and
        // theta, counted from zero in the order of the full list above.
        ASSERT_EQ(lines.size(), 15u);
        EXPECT_EQ(lines[10], line(8639, c.deltaText));
        EXPECT_EQ(lines[11], line(8640, c.thetaText));
    }
}

TEST_F(WarrantChartTest, AWarrantHandedOverByEventOnlyWhenAimedAtTheFrame)
{
    WarrantChartFrameUI* frame = OpenFrame();
    // The frame starts empty, so a refused event can be told by its still having no warrant. For
    // the same reason the three refused cases come before the two accepted ones in the table.
    frame->SetWarrant(nullptr);
    auto other = RefPtr<GameCenter::WarrantItem>::Adopt(new GameCenter::WarrantItem);
    struct Case {
        const char* what;
        bool aimed;
        // Held by the base type, so that an object of the wrong class can be sent too. The
        // constructor adds a reference to a record that the test keeps; Adopt takes over that of a
        // new object.
        RefPtr<RefCountable> object;
        GameCenter::WarrantItem* expected;
    };
    const Case cases[] = {
        {"aimed elsewhere", false, RefPtr<RefCountable>(warrant.Get()), nullptr},
        {"no object", true, nullptr, nullptr},
        {"not a warrant", true, RefPtr<RefCountable>::Adopt(new GameCenter::StockMatch), nullptr},
        {"a warrant", true, RefPtr<RefCountable>(warrant.Get()), warrant.Get()},
        {"another warrant", true, RefPtr<RefCountable>(other.Get()), other.Get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The last argument is the event's target: the frame itself, or null for a case aimed
        // elsewhere.
        UIEvent show(kEventShowWarrant, 0, 0, c.aimed ? frame : nullptr);
        show.object = c.object;
        bool handled = false;
        frame->OnEvent(show, &handled);
        // An event the frame refuses must stay unhandled, whether the target, the missing object
        // or its class is the reason.
        EXPECT_EQ(handled, c.expected != nullptr);
        if (c.expected)
            EXPECT_EQ(frame->GetWarrant(), c.expected);
        else
            EXPECT_EQ(frame->GetWarrant(), nullptr);
    }
}

TEST_F(WarrantChartTest, ViewsAndTheOneRememberedAcrossShowings)
{
    WarrantChartFrameUI* frame = OpenFrame();
    frame->SetVisible(true);
    // Being shown is what selects the warrant's own code in this frame; hiding clears it again, as
    // checked below.
    EXPECT_EQ(frame->GetSelectedCode(), kEtf);
    Run(0.1f);
    EXPECT_TRUE(frame->GetWarrantPage()->IsVisible());
    EXPECT_TRUE(frame->GetUnderlyingPage()->IsVisible());
    EXPECT_FALSE(frame->GetKLinePage()->IsVisible());
    EXPECT_TRUE(frame->GetViewButton(0)->Down);
    // Each half reads its own frame.
    EXPECT_EQ(frame->GetWarrantPage()->GetPageFrame(), frame);
    EXPECT_EQ(frame->GetUnderlyingPage()->GetPageFrame(), owner);

    Click(frame->GetViewButton(1));
    EXPECT_FALSE(frame->GetWarrantPage()->IsVisible());
    EXPECT_FALSE(frame->GetUnderlyingPage()->IsVisible());
    EXPECT_TRUE(frame->GetKLinePage()->IsVisible());
    EXPECT_TRUE(frame->GetViewButton(1)->Down);
    EXPECT_FALSE(frame->GetViewButton(0)->Down);

    // Escape hides the frame, its pages and its quote model.
    UIEvent back(RTContext::kEventBack, 0, 0, nullptr);
    bool handled = false;
    frame->OnEvent(back, &handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(frame->IsVisible());
    EXPECT_FALSE(frame->GetKLinePage()->IsVisible());
    EXPECT_FALSE(frame->HasStock());
    EXPECT_TRUE(frame->GetSelectedCode().empty());

    // Shown again with no click on a view button: the K-line view must come back by itself, so the
    // choice outlives the hiding although the stock does not.
    frame->SetVisible(true);
    Run(0.1f);
    EXPECT_TRUE(frame->GetKLinePage()->IsVisible());
    EXPECT_FALSE(frame->GetWarrantPage()->IsVisible());
    Click(frame->GetProject().FindObject("BackButton")->GetControl());
    EXPECT_FALSE(frame->IsVisible());
}

// The frame lays its intraday pages out while they are still hidden, then
// shows them: each half still shows its chart and volume panels, with room,
// above its scroll bars (a fold applied while hidden once left only the bars).
TEST_F(WarrantChartTest, IntradayHalvesKeepTheirChartsWhenShown)
{
    WarrantChartFrameUI* frame = OpenFrame();
    for (const auto& size : {std::pair<int, int>{1203, 700}, {1920, 1024}, {1500, 860}}) {
        SCOPED_TRACE(std::to_string(size.first) + "x" + std::to_string(size.second));
        // The order matters: the new size is set while the frame is hidden, and the pages are
        // first seen at that size when it is shown.
        frame->SetVisible(false);
        frame->ResizeTo(size.first, size.second);
        frame->SetVisible(true);
        Run(0.1f);
        for (CustomUI* page : {static_cast<CustomUI*>(frame->GetWarrantPage()),
                               static_cast<CustomUI*>(frame->GetUnderlyingPage())}) {
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(page->IsVisible());
            // Control tops are compared directly with the page's position, so both are in the same
            // coordinates and the lower half's controls start well below zero.
            const int top = page->GetPosition().y;
            const int bottom = top + page->GetClientSize().y;
            Control* chart = Named(page, "RealTimePanel");
            Control* volume = Named(page, "RealTimeVolumePanel");
            Control* bar = Named(page, "MoveScrollBar");
            ASSERT_NE(chart, nullptr);
            ASSERT_NE(volume, nullptr);
            ASSERT_NE(bar, nullptr);
            for (Control* c : {chart, volume, Named(page, "TopPanel")}) {
                EXPECT_TRUE(c->Visible);
                EXPECT_GE(c->Top, top);
                EXPECT_LE(c->Top + c->Height, bottom);
            }
            // A minimum share, not an exact height: in a half 300 high the chart must be taller
            // than 100. The checks after it fix the order from top to bottom as chart, volume,
            // scroll bar, then the edge of the half.
            EXPECT_GT(chart->Height, (bottom - top) / 3);
            EXPECT_GT(volume->Height, 0);
            EXPECT_GE(volume->Top, chart->Top + chart->Height);
            EXPECT_GE(bar->Top, volume->Top + volume->Height);
            EXPECT_LE(bar->Top + bar->Height, bottom);
            // The order book and its two mode buttons under it stay inside
            // the half too, clear of the other half.
            for (const char* name : {"FivePricePanel", "ViewButton0", "ViewButton1"}) {
                SCOPED_TRACE(name);
                Control* c = Named(page, name);
                ASSERT_NE(c, nullptr);
                EXPECT_GE(c->Top, top);
                EXPECT_LE(c->Top + c->Height, bottom);
            }
        }
    }
}

TEST_F(WarrantChartTest, KLinePageIsDailyWithTwoOverlaysAndGivesBackTheSharedState)
{
    auto* page = new WarrantKChartUI(nullptr);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1470, 914);
    // The selected indicator is static, shared by the chart pages. It is set to something other
    // than the page's own 0 before the showing, so that both the change and the giving back can be
    // seen.
    AnalyseKUI::SetSelectedIndicator(5);
    page->SetVisible(true);
    page->SetStock("03001P");
    EXPECT_EQ(page->GetPeriod(), AnalyseKUI::kPeriodDay);
    EXPECT_TRUE(page->IsDailyOnly());
    EXPECT_EQ(page->GetOfferedOverlays(), (std::vector<int>{0, 1}));
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 0);
    // A period may have no button in this layout, hence the null check. Of those that exist, the
    // day button alone is visible.
    for (int i = 0; i < AnalyseKUI::kPeriods; ++i)
        if (Button* button = page->GetPeriodButton(i)) {
            EXPECT_EQ(button->Visible, i == AnalyseKUI::kPeriodDay) << i;
        }
    // A new stock keeps it daily.
    Send(page, kEventStockSelected);
    EXPECT_TRUE(page->IsDailyOnly());
    // Its boxes never write the shared states.
    page->GetOverlayBox(0)->Checked = true;
    // Box 0 is ticked at this point, so a page that did save its boxes would turn the shared state
    // on.
    page->SaveOverlays(true);
    EXPECT_FALSE(AnalyseKUI::GetOverlayState(0));

    page->SetVisible(false);
    // Hiding puts the 5 from before the showing back, and the two saved values return to -1, the
    // mark for nothing being held.
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 5);
    EXPECT_EQ(page->GetSavedPeriod(), -1);
    EXPECT_EQ(page->GetSavedIndicator(), -1);
}

TEST_F(WarrantChartTest, DailyBarsFromTheWarrantCandles)
{
    AddWarrantCandle("20261230", 1.5f);
    AddWarrantCandle("20261231", 1.6f);
    // The two bad keys fail in different ways, one by its length and the other by a letter among
    // eight characters, so neither check alone would do. Six candles leave four bars.
    AddWarrantCandle("2027", 9.0f);       // not a date: left out
    AddWarrantCandle("2027010x", 9.0f);   // nor this
    AddWarrantCandle("20270104", 1.7f);
    AddWarrantCandle("20270201", 1.8f);
    auto* page = new WarrantKChartUI(nullptr);
    ASSERT_TRUE(page->Open(false));
    page->ResizeTo(1470, 914);
    page->SetVisible(true);
    page->SetStock("03001P");
    Run(0.1f);
    const auto& bars = page->GetBars();
    ASSERT_EQ(bars.size(), 4u);
    struct Row {
        const char* key;
        const char* label;
        const char* mark;
        const char* date;
        float close;
    };
    // The third column is the mark under the axis, written when the month or year differs from the
    // bar before. The first bar gives "12", the next day nothing, 4 January the new year "2027"
    // instead of its month, and 1 February "02".
    const Row rows[] = {{"20261230", "12/30", "12", "2026/12/30", 1.5f},
                        {"20261231", "12/31", "", "2026/12/31", 1.6f},
                        {"20270104", "01/04", "2027", "2027/01/04", 1.7f},
                        {"20270201", "02/01", "02", "2027/02/01", 1.8f}};
    for (size_t i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(rows[i].key);
        EXPECT_EQ(bars[i].texts[0], rows[i].key);
        EXPECT_EQ(bars[i].texts[1], rows[i].label);
        EXPECT_EQ(bars[i].texts[2], rows[i].mark);
        EXPECT_EQ(bars[i].texts[3], rows[i].date);
        EXPECT_EQ(bars[i].texts[4], rows[i].date);
        // Each price of the candle goes to its own side of the bar.
        EXPECT_FLOAT_EQ(bars[i].open, rows[i].close - 0.1f);
        EXPECT_FLOAT_EQ(bars[i].high, rows[i].close + 0.2f);
        EXPECT_FLOAT_EQ(bars[i].low, rows[i].close - 0.2f);
        EXPECT_FLOAT_EQ(bars[i].close, rows[i].close);
        EXPECT_EQ(bars[i].volume, 10);
    }
    // The reply's event rebuilds; others' lists are not read.
    center->WarrantCandleList().Clear();
    AddWarrantCandle("20270301", 2.0f);
    bool handled = false;
    // Changing the list does not touch the bars by itself; this event makes the page read it
    // again. One bar, not five, shows that the old ones are replaced and not added to.
    Send(page, GameCenter::kMsgWarrantCandles, 0, &handled);
    EXPECT_TRUE(handled);
    Run(0.05f);
    ASSERT_EQ(page->GetBars().size(), 1u);
}

TEST_F(WarrantChartTest, RefreshEmptiesOnlyTheWarrantCandles)
{
    // Both lists hold something before the refresh. The ordinary daily candles must survive it,
    // since they are not the warrant frame's to empty.
    FillDaily(kListed, 5);
    AddWarrantCandle("20261230", 1.5f);
    WarrantChartFrameUI* frame = OpenFrame();
    frame->Refresh();
    EXPECT_EQ(center->WarrantCandleList().Count(), 0);
    EXPECT_EQ(center->CandleList(GameCenter::kCandleDay).Count(), 5);
}

// A frame resized while it is on show lays each of its pages out as a
// showing at the new size does: the intraday halves and the K-line page,
// every size reached from another one.
TEST_F(WarrantChartTest, PagesResizedWhileShownLayOutAsWhenShownAtThatSize)
{
    WarrantChartFrameUI* frame = OpenFrame();
    const std::pair<int, int> sizes[] = {{1203, 700}, {1920, 1024}, {1500, 860}};
    const char* names[] = {"RealTimePanel", "RealTimeVolumePanel", "FivePricePanel", "ViewButton0", "ViewButton1",
                           "ChartPanel",    "VolumePanel",         "FilterPanel",    "MousePanel",  "MoveScrollBar",
                           "ZoomScrollBar", "TopPanel"};
    struct Box {
        int left, top, width, height;
        bool operator==(const Box& o) const
        {
            return left == o.left && top == o.top && width == o.width && height == o.height;
        }
    };
    auto pages = [&] {
        return std::vector<CustomUI*>{frame->GetWarrantPage(), frame->GetUnderlyingPage(), frame->GetKLinePage()};
    };
    // Every named control of every page on show, page by page.
    auto boxes = [&] {
        std::vector<std::pair<std::string, Box>> out;
        for (CustomUI* page : pages()) {
            if (!page || !page->IsVisible())
                continue;
            out.emplace_back("page", Box{page->GetPosition().x, page->GetPosition().y, page->GetClientSize().x,
                                         page->GetClientSize().y});
            // Names a page doesn't have are skipped, so the three pages can share one list. The
            // order is fixed, which lets two results be compared place by place.
            for (const char* name : names)
                if (Control* c = Named(page, name))
                    out.emplace_back(name, Box{c->Left, c->Top, c->Width, c->Height});
        }
        return out;
    };
    for (const int view : {WarrantChartFrameUI::kIntradayView, WarrantChartFrameUI::kKLineView}) {
        for (size_t i = 0; i < std::size(sizes); ++i) {
            const auto& size = sizes[i];
            // The next size, wrapping round at the end: for the last one (2 + 1) % 3 is 0, so
            // 1500x860 is reached by way of 1203x700.
            const auto& other = sizes[(i + 1) % std::size(sizes)];
            SCOPED_TRACE("view " + std::to_string(view) + " at " + std::to_string(size.first) + "x" +
                         std::to_string(size.second));
            frame->SetVisible(false);
            frame->ResizeTo(size.first, size.second);
            frame->SetVisible(true);
            // Chosen anew on each round, because a showing opens the view that was remembered.
            frame->ChooseView(frame->GetViewButton(view));
            Run(0.1f);
            const auto shown = boxes();
            ASSERT_FALSE(shown.empty());
            // Out to another size and back, on show all the while.
            frame->ResizeTo(other.first, other.second);
            // No showing follows to lay the pages out, so the frame is told to do it after the
            // resize.
            frame->Relayout();
            Run(0.1f);
            frame->ResizeTo(size.first, size.second);
            frame->Relayout();
            Run(0.1f);
            const auto resized = boxes();
            // Fatal, because the loop below uses one index for both lists. A differing count would
            // mean that a page or a control came or went with the resize.
            ASSERT_EQ(resized.size(), shown.size());
            for (size_t k = 0; k < shown.size(); ++k) {
                SCOPED_TRACE(shown[k].first);
                const Box& a = shown[k].second;
                const Box& b = resized[k].second;
                EXPECT_TRUE(a == b) << "shown " << a.left << "," << a.top << " " << a.width << "x" << a.height
                                    << ", resized " << b.left << "," << b.top << " " << b.width << "x" << b.height;
            }
        }
    }
}

}  // namespace
