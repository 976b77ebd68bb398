// The disposal-notice chart page: its two layouts in one project, notice
// items and their kinds, colours and spans, the bars notices fall on, the
// list's filter, taps and drags, the two-step requests and what the page
// gives back when it hides.
#include "analysedisposalfixture.h"

#include "Vexo/ui/yrproject.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/charts/chartpages.h"
#include "source/frame/appevents.h"
#include "source/frame/pagefactory.h"
#include "source/frame/stringids.h"
#include "source/frame/ui_scrollctrl.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"

#include <climits>
#include <set>
#include <string>

namespace {

constexpr const char* kCode = "2330";

}  // namespace

TEST_F(AnalyseDisposalTest, BothLayoutsLoadIntoOneProjectWithoutACollision)
{
    YRProject files(&manager->GetControlManager());
    ASSERT_TRUE(files.LoadXml("analysekui.xml"));
    ASSERT_TRUE(files.LoadXml("analysedisposalui.xml"));
    std::vector<std::string> names = AnalyseKUI::BoundNames();
    names.insert(names.end(), AnalyseDisposalUI::OwnBoundNames().begin(), AnalyseDisposalUI::OwnBoundNames().end());
    for (const std::string& name : names)
        EXPECT_NE(files.FindObject(name), nullptr) << name;
    std::set<std::string> seen;
    for (int i = 0; i < files.ObjectCount(); ++i) {
        const std::string& name = files.GetObject(i)->GetName();
        if (!name.empty()) {
            EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
        }
    }

    AnalyseDisposalUI* page = OpenPage(kCode);
    ASSERT_TRUE(page->IsLoaded());
    for (const std::string& name : AnalyseDisposalUI::OwnBoundNames())
        EXPECT_NE(page->GetWidget(name.c_str()), nullptr) << name;
    // Templates are hidden; the list is this page's.
    for (const char* name : {"ItemHTML", "TimeLabel", "IconPanel1", "IconPanel2", "IconPanel3", "SpotPanel",
                             "NoDataPanel", "NoDataLabel", "FuncListBox"})
        EXPECT_FALSE(page->GetWidget(name)->Visible) << name;
    Control* items = page->GetWidget("ItemPanel");
    EXPECT_EQ(page->GetDesignSize().x, items->Left + items->Width);
    EXPECT_EQ(page->GetVisibleCount(), AnalyseDisposalUI::kVisibleBars);
    EXPECT_EQ(page->GetPeriod(), AnalyseKUI::kPeriodDay);

    RegisterChartPages();
    std::unique_ptr<CustomUI> made(PageFactory::Create("AnalyseDisposalUI", {nullptr, 0}));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "AnalyseDisposalUI");
}

TEST_F(AnalyseDisposalTest, PunishRowsTakeKindColourAndSpanLabelFromTheirValues)
{
    const std::string flag = StringPreset::GetString(StringId::kDisposalFlag);
    ASSERT_FALSE(flag.empty());
    struct Case {
        std::string tag;
        int minutes;
        int kind;
        int sign;  // -1: no colour of its own
    };
    const Case cases[] = {
        {"x" + flag + "y", 5, 1, -1},
        {"Disposal", 5, 2, 0},
        {"Disposal", 10, 2, 1},
        {"Disposal", 45, 2, 4},
        {"Disposal", 90, 2, 6},
        {"Disposal", 7, 2, -1},
        {"Disposal", 0, 2, -1},
        {"", -5, 2, -1},
    };
    for (const Case& c : cases) {
        GameCenter::PunishData record;
        record.text3 = c.tag;
        record.text4 = "2026-11-02T00:00:00";
        record.text5 = "2026-11-13";
        record.value8 = c.minutes;
        record.text9 = "<script>x</script>";
        const auto item = AnalyseDisposalUI::ItemOfPunish(record);
        SCOPED_TRACE(c.tag + " " + std::to_string(c.minutes));
        EXPECT_EQ(item->kind, c.kind);
        EXPECT_EQ(item->date, "2026/11/02");
        EXPECT_EQ(item->endDate, "2026/11/13");
        EXPECT_EQ(item->text, record.text9);
        const Color base = c.kind == 1 ? Color(0x66 / 255.0f, 0x4F / 255.0f, 0x39 / 255.0f, 1.0f)
                                       : Color(0x4B / 255.0f, 0x10 / 255.0f, 0x25 / 255.0f, 1.0f);
        EXPECT_NEAR(item->baseColor.r, base.r, 1e-4);
        EXPECT_NEAR(item->baseColor.b, base.b, 1e-4);
        if (c.sign < 0) {
            EXPECT_EQ(item->spanLabel, "");
            EXPECT_EQ(item->spanColor.r, 0.0f);
            EXPECT_EQ(item->spanColor.a, 1.0f);
        } else {
            EXPECT_EQ(item->spanLabel, StringPreset::GetString(StringId::kMinutesSpan, c.minutes));
            EXPECT_NEAR(item->spanColor.r, static_cast<float>(c.sign + 1) / 10.0f, 1e-5);
            EXPECT_EQ(item->spanColor.a, 0.5f);
        }
    }

    GameCenter::DisposalReport report;
    report.type = 2;
    report.startTime.tm_year = 126;
    report.startTime.tm_mon = 10;
    report.startTime.tm_mday = 3;
    report.content = "<p>c</p>";
    report.images = {"https://h/a.png", "", "https://h/b"};
    const auto item = AnalyseDisposalUI::ItemOfReport(report);
    EXPECT_EQ(item->kind, 3);
    EXPECT_EQ(item->date, "2026/11/03");
    EXPECT_EQ(item->endDate, "");
    ASSERT_EQ(item->pictures.size(), 2u);
    EXPECT_EQ(item->pictures[1]->address, "https://h/b");
    // The cache name of a picture: the digest of its address before the
    // extension plus the extension, ".jpg" without a usable one.
    EXPECT_EQ(AnalyseDisposalUI::NoticePicture::CacheName("https://h/x.txt").substr(32), ".jpg");
    EXPECT_EQ(AnalyseDisposalUI::NoticePicture::CacheName("https://h/x.png").substr(32), ".png");
    EXPECT_EQ(AnalyseDisposalUI::NoticePicture::CacheName("https://h.y/x").substr(32), ".jpg");
}

// Weekday bars: a Saturday lies between two bars.
TEST_F(AnalyseDisposalTest, SpansAndNoticeBarsFollowTheBarDates)
{
    const std::vector<std::string> keys = FillDaily(kCode, 40);
    AnalyseDisposalUI* page = OpenPage(kCode);
    const auto& bars = page->GetBars();
    ASSERT_EQ(bars.size(), keys.size());
    const int last = static_cast<int>(keys.size()) - 1;
    // keys[last] is Thursday 2026-12-10; keys[last - 4] the Friday before.
    ASSERT_EQ(keys[last - 4], "20261204");
    struct Case {
        const char* name;
        std::string from, to;
        int first, lastBar;  // -1: no span
    };
    const Case cases[] = {
        {"start and end on bars", Slashed(keys[10]), Slashed(keys[20]), 11, 20},
        {"end past the last bar", Slashed(keys[30]), "2027/01/05", 31, last},
        {"no end", Slashed(keys[30]), "", 31, last},
        {"ended before the first bar", "2020/01/01", "2020/02/01", -1, -1},
        {"a weekend between two bars", "2026/12/05", "2026/12/06", -1, -1},
        {"starts after the last bar", "2026/12/11", "2026/12/20", -1, -1},
        {"starts before the first bar", "2020/01/01", Slashed(keys[3]), 0, 3},
    };
    for (const Case& c : cases) {
        AnalyseDisposalUI::NoticeItem item;
        item.date = c.from;
        item.endDate = c.to;
        item.spanLabel = "L";
        item.spanColor = Color(1.0f, 0.5f, 0.0f, 0.5f);
        AnalyseKUI::SpanMarker span;
        const bool found = AnalyseDisposalUI::FindNoticeSpan(bars, item, span);
        ASSERT_EQ(found, c.first >= 0) << c.name;
        if (!found)
            continue;
        EXPECT_EQ(span.firstKey, keys[c.first]) << c.name;
        EXPECT_EQ(span.lastKey, keys[c.lastBar]) << c.name;
        EXPECT_EQ(span.label, "L");
        EXPECT_EQ(span.color, 0xFFu | 127u << 8 | 0u << 16 | 127u << 24) << c.name;
    }
    AnalyseKUI::SpanMarker none;
    AnalyseDisposalUI::NoticeItem any;
    any.date = Slashed(keys[10]);
    EXPECT_FALSE(AnalyseDisposalUI::FindNoticeSpan({}, any, none));

    // Bars out of date order can end a span before it starts; such a span
    // would cover nothing and is not made.
    std::vector<KLineBar> unordered(3);
    const char* const unorderedKeys[][2] = {
        {"20261209", "2026/12/09"}, {"23301201", "2330/12/01"}, {"20261209", "2026/12/09"}};
    for (size_t i = 0; i < unordered.size(); ++i) {
        unordered[i].texts[0] = unorderedKeys[i][0];
        unordered[i].texts[4] = unorderedKeys[i][1];
    }
    AnalyseDisposalUI::NoticeItem late;
    late.date = "2100/01/01";
    EXPECT_FALSE(AnalyseDisposalUI::FindNoticeSpan(unordered, late, none));

    struct BarCase {
        std::string date;
        int bar;
    };
    const BarCase barCases[] = {
        {Slashed(keys[0]), 0}, {Slashed(keys[17]), 17}, {"2026/12/05", last - 3}, {"2026/12/06", last - 3},
        {"2020/01/01", -1},    {"2026/12/11", -1},      {"", -1},
    };
    for (const BarCase& c : barCases)
        EXPECT_EQ(AnalyseDisposalUI::FindNoticeBar(bars, c.date), c.bar) << c.date;
    EXPECT_EQ(AnalyseDisposalUI::FindNoticeBar({}, "2026/12/01"), -1);
}

TEST_F(AnalyseDisposalTest, RebuildListsThisStocksNoticesNewestFirstAndFiltersByPage)
{
    const std::vector<std::string> keys = FillDaily(kCode, 60);
    const std::string flag = StringPreset::GetString(StringId::kDisposalFlag);
    AddPunish(kCode, flag, Dashed(keys[50]), Dashed(keys[50]), 0);
    AddPunish(kCode, "Disposal", Dashed(keys[30]), Dashed(keys[40]), 10);
    AddPunish("2317", "Disposal", Dashed(keys[20]), Dashed(keys[25]), 10);
    AddReport(kCode, keys[50], 2, {"https://h/a.png"});
    AddReport(kCode, keys[45], 1, {"https://h/b.png"});
    AddReport("2317", keys[45], 2);
    AddReport(kCode, "20200101", 2);
    AnalyseDisposalUI* page = OpenPage(kCode);
    Send(page, GameCenter::kMsgPunishData, 0);

    const auto& items = page->GetItems();
    ASSERT_EQ(items.size(), 4u);
    std::vector<int> kinds;
    for (const auto& item : items)
        kinds.push_back(item->kind);
    // Two on keys[50] (either order), then the period, then the old one.
    EXPECT_EQ(items[0]->date, Slashed(keys[50]));
    EXPECT_EQ(items[1]->date, Slashed(keys[50]));
    EXPECT_EQ(kinds[2], 2);
    EXPECT_EQ(items[3]->date, "2020/01/01");
    // Markers on their bars; the one before the first bar has none; the two
    // on one bar both have one.
    const auto& markers = page->GetNoticeMarkers();
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[0].bar, 50);
    EXPECT_EQ(markers[1].bar, 50);
    EXPECT_EQ(markers[2].bar, 30);
    EXPECT_EQ(markers[2].icon, 1);
    ASSERT_EQ(page->GetSpanMarkers().size(), 1u);
    EXPECT_EQ(page->GetSpanMarkers()[0].firstKey, keys[31]);
    EXPECT_EQ(page->GetSpanMarkers()[0].lastKey, keys[40]);

    // Page 2: only the disposal period, and a tap anywhere finds only it.
    page->SelectPage(2);
    Control* panel = page->GetWidget("ItemPanel");
    std::set<const AnalyseDisposalUI::NoticeItem*> hit;
    for (int y = -10; y < panel->Height; y += 3)
        if (const auto* item = page->HitTestItem(panel->Width / 2, y))
            hit.insert(item);
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ((*hit.begin())->kind, 2);
    EXPECT_EQ(page->HitTestItem(0, 10), nullptr);
    EXPECT_EQ(page->HitTestItem(panel->Width, 10), nullptr);
    page->SelectPage(0);
    EXPECT_TRUE(page->GetItems()[3]->shown);

    // A failed reply leaves the list as it was.
    AddPunish(kCode, "Disposal", Dashed(keys[5]), Dashed(keys[6]), 20);
    Send(page, GameCenter::kMsgDisposalNotices, 3);
    Send(page, GameCenter::kMsgPunishData, 3);
    EXPECT_EQ(page->GetItems().size(), 4u);
    Send(page, GameCenter::kMsgDisposalNotices, 0);
    EXPECT_EQ(page->GetItems().size(), 5u);
}

TEST_F(AnalyseDisposalTest, RequestsGoOutInTwoStepsAndNoDataWaitsForBoth)
{
    FillDaily(kCode, 30);
    AnalyseDisposalUI* page = OpenPage(kCode);
    // The punish rows have been asked for, the announcements not yet.
    EXPECT_LT(page->GetPunishTimer(), 0.0f);
    EXPECT_EQ(page->GetNoticeTimer(), 0.0f);
    EXPECT_FALSE(page->BothAsked());
    Send(page, GameCenter::kMsgPunishData, 0);
    EXPECT_FALSE(page->BothAsked());
    Run(0.1f);
    EXPECT_TRUE(page->BothAsked());
    // A lost connection or another stock: both are asked again.
    for (int id : std::initializer_list<int>{kEventDailyReset, kEventStockSelected}) {
        Send(page, id);
        EXPECT_FALSE(page->BothAsked()) << id;
        Run(0.1f);
        EXPECT_FALSE(page->BothAsked()) << id;
        Send(page, GameCenter::kMsgPunishData, 0);
        Run(0.1f);
        EXPECT_TRUE(page->BothAsked()) << id;
    }
    EXPECT_TRUE(page->GetItems().empty());
}

// The frame's stock changed while the page is on show: until the new
// stock's replies come, the list holds none of the old stock's notices
// (the journey saw 1104's notice at first sight of 1194).
TEST_F(AnalyseDisposalTest, AnotherStockDropsThePreviousStocksNoticesAtOnce)
{
    const std::vector<std::string> keys = FillDaily(kCode, 60);
    AddPunish(kCode, "Disposal", Dashed(keys[30]), Dashed(keys[40]), 10);
    AddReport(kCode, keys[45], 2);
    AddPunish("2317", "Disposal", Dashed(keys[20]), Dashed(keys[25]), 10);
    for (int id : std::initializer_list<int>{kEventStockSelected, kEventDailyReset}) {
        AnalyseDisposalUI* page = OpenPage(kCode);
        Send(page, GameCenter::kMsgPunishData, 0);
        ASSERT_EQ(page->GetItems().size(), 2u) << id;
        page->SetStock("2317");
        Send(page, id);
        // Only what the lists hold of 2317, before any reply.
        ASSERT_EQ(page->GetItems().size(), 1u) << id;
        EXPECT_EQ(page->GetItems()[0]->endDate, Slashed(keys[25])) << id;
        page->SetVisible(false);
    }
}

TEST_F(AnalyseDisposalTest, HidingGivesBackThePeriodAndIndicator)
{
    FillDaily(kCode, 30);
    AnalyseDisposalUI* page = OpenPage(kCode);
    page->SetVisible(false);
    SelectPeriod(page, AnalyseKUI::kPeriodWeek);
    AnalyseKUI::SetSelectedIndicator(4);
    page->SetVisible(true);
    EXPECT_EQ(page->GetPeriod(), AnalyseKUI::kPeriodDay);
    EXPECT_EQ(page->GetSavedPeriod(), AnalyseKUI::kPeriodWeek);
    Run(0.2f);
    page->SetVisible(false);
    EXPECT_EQ(page->GetPeriod(), AnalyseKUI::kPeriodWeek);
    EXPECT_EQ(AnalyseKUI::GetSelectedIndicator(), 4);
    EXPECT_EQ(page->GetSavedPeriod(), -1);
    EXPECT_TRUE(page->IsOverlayChecked(1));
    EXPECT_FALSE(page->IsOverlayChecked(2));
}

// The indicator drop-down hangs under its select button, the button at the
// volume panel's top right, at every window size the page is resized to,
// and the list ends inside the page's background.
TEST_F(AnalyseDisposalTest, TheIndicatorListHangsUnderItsButtonAtEverySize)
{
    FillDaily(kCode, 30);
    AnalyseDisposalUI* page = OpenPage(kCode);
    Control* button = Named(page, "FuncSelectButton");
    Control* list = Named(page, "FuncListBox");
    Control* volume = Named(page, "VolumePanel");
    Control* background = Named(page, "BgPanel");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(background, nullptr);
    const Point sizes[] = {{1480, 914}, {1280, 800}, {1920, 1080}, {1024, 640}, {1536, 864}, {1480, 914}};
    for (const Point& size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        // A window's resize lays the shown page out again.
        page->ResizeTo(size.x, size.y);
        page->Relayout();
        Run(0.05f);
        // Within a pixel: the window's scale rounds each edge on its own.
        EXPECT_NEAR(button->Left + button->Width, volume->Left + volume->Width, 1);
        EXPECT_NEAR(button->Top, volume->Top, 1);
        EXPECT_NEAR(list->Left, button->Left, 1);
        EXPECT_NEAR(list->Top, button->Top + button->Height, 1);
        EXPECT_LE(list->Top + list->Height, background->Top + background->Height);
        EXPECT_GE(list->Height, 0);
    }
}

TEST_F(AnalyseDisposalTest, ATapCentresTheChartOnTheNoticeAndADragDoesNot)
{
    const std::vector<std::string> keys = FillDaily(kCode, 200);
    AddPunish(kCode, "Disposal", Dashed(keys[100]), Dashed(keys[110]), 10, "<p>tap me</p>");
    AnalyseDisposalUI* page = OpenPage(kCode);
    Send(page, GameCenter::kMsgPunishData, 0);
    ASSERT_EQ(page->GetItems().size(), 1u);
    const auto& item = *page->GetItems()[0];
    ASSERT_GT(item.height, 0);
    Control* panel = page->GetWidget("ItemPanel");
    const int x = panel->Width / 2;
    const int y = item.top + item.height / 2;
    const float before = page->GetScrollOffset();

    struct Case {
        const char* name;
        int dy;
        bool centres;
    };
    const Case cases[] = {{"a drag of 40 pixels", 40, false}, {"a drag of 12 pixels", 12, false}, {"a tap", 0, true}};
    for (const Case& c : cases) {
        page->OnItemPress(panel, 0, x, y);
        page->OnItemDrag(panel, x, y + c.dy);
        page->OnItemRelease(panel, 0, x, y + c.dy);
        Run(0.5f);
        if (!c.centres) {
            EXPECT_EQ(page->GetScrollOffset(), before) << c.name;
            continue;
        }
        Control* chart = page->GetWidget("ChartPanel");
        // The notice date is bar 100: the first bar on or after it.
        // Scrolling goes by whole pixels.
        EXPECT_NEAR(page->GetScrollOffset(), static_cast<float>(chart->Width) / 2 - 100.5f * page->GetItemWidth(),
                    1.0f)
            << c.name;
    }
}

TEST_F(AnalyseDisposalTest, TheCursorOnANoticeBarScrollsTheListToIt)
{
    const std::vector<std::string> keys = FillDaily(kCode, 120);
    for (int i = 0; i < 40; ++i)
        AddPunish(kCode, "Disposal", Dashed(keys[10 + 2 * i]), Dashed(keys[11 + 2 * i]), 10,
                  "<p>measure " + std::to_string(i) + "</p>");
    AnalyseDisposalUI* page = OpenPage(kCode);
    Send(page, GameCenter::kMsgPunishData, 0);
    ASSERT_EQ(page->GetItems().size(), 40u);
    auto* bar = dynamic_cast<ScrollBar*>(page->GetWidget("ScrollBar"));
    ASSERT_GT(bar->Max, 0);
    EXPECT_EQ(page->GetListPosition(), 0);
    // Notices on the even bars 10 to 88, newest first: bar 40's is far down
    // the list; bar 41 has none.
    const AnalyseDisposalUI::NoticeItem* target = nullptr;
    for (const auto& marker : page->GetNoticeMarkers())
        if (marker.bar == 40)
            target = marker.item;
    ASSERT_NE(target, nullptr);
    Control* chart = page->GetWidget("ChartPanel");
    // A bar without a notice first: the list stays.
    page->SetCursorPoint(static_cast<int>(page->BarX(41)), chart->Height / 2);
    page->OnMouseDoubleClick(chart, 0, static_cast<int>(page->BarX(41)), chart->Height / 2);
    if (page->IsCursorShown() && page->GetCursorBar() == 41) {
        Run(1.0f);
        EXPECT_EQ(page->GetListPosition(), 0);
        page->OnMouseDoubleClick(chart, 0, 0, 0);
    }
    page->OnMouseDoubleClick(chart, 0, static_cast<int>(page->BarX(40)), chart->Height / 2);
    ASSERT_TRUE(page->IsCursorShown());
    ASSERT_EQ(page->GetCursorBar(), 40);
    // Stepped by hand: frames would move the cursor with the chart.
    for (int i = 0; i < 60; ++i)
        page->GetDragScroller()->Update(1.0f / 30.0f);
    // The items are remade by every rebuild: look the notice up again.
    for (const auto& marker : page->GetNoticeMarkers())
        if (marker.bar == 40)
            target = marker.item;
    EXPECT_EQ(page->GetListPosition(), std::min(target->top, bar->Max));
}

// A tap on the list scrolled anywhere centres the chart on the notice drawn
// under the pointer, not on the one that lies there unscrolled. The notices
// lie on every fourth bar well inside the chart, where centring is not held
// at either end.
TEST_F(AnalyseDisposalTest, ATapOnTheScrolledListCentresOnTheNoticeUnderThePointer)
{
    const std::vector<std::string> keys = FillDaily(kCode, 400);
    for (int i = 0; i < 40; ++i)
        AddPunish(kCode, "Disposal", Dashed(keys[100 + 4 * i]), Dashed(keys[101 + 4 * i]), 10,
                  "<p>measure " + std::to_string(i) + "</p>");
    AnalyseDisposalUI* page = OpenPage(kCode);
    Send(page, GameCenter::kMsgPunishData, 0);
    ASSERT_EQ(page->GetItems().size(), 40u);
    auto* bar = dynamic_cast<ScrollBar*>(page->GetWidget("ScrollBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->Max, 0);
    Control* panel = page->GetWidget("ItemPanel");
    Control* chart = page->GetWidget("ChartPanel");
    const int x = panel->Width / 2;
    for (const int position : {0, bar->Max / 3, bar->Max / 2 + 7, bar->Max}) {
        SCOPED_TRACE(position);
        int taps = 0;
        for (size_t k = 0; k < page->GetItems().size(); ++k) {
            bar->Position = position;
            // The items are remade by every rebuild: look the notice and its
            // bar up afresh for each tap.
            const AnalyseDisposalUI::NoticeItem& item = *page->GetItems()[k];
            const int y = item.top - position + item.height / 2;
            if (!item.shown || y <= 0 || y >= panel->Height)
                continue;
            int noticeBar = -1;
            for (const auto& marker : page->GetNoticeMarkers())
                if (marker.item == &item)
                    noticeBar = marker.bar;
            ASSERT_GE(noticeBar, 0) << k;
            page->OnItemPress(panel, 0, x, y);
            page->OnItemRelease(panel, 0, x, y);
            Run(0.2f);
            ++taps;
            const float centred =
                static_cast<float>(chart->Width) / 2 - (static_cast<float>(noticeBar) + 0.5f) * page->GetItemWidth();
            EXPECT_NEAR(page->GetScrollOffset(), centred, 1.0f) << "item " << k << " at y " << y;
        }
        EXPECT_GE(taps, 2);
    }
}

// Hostile texts, many pictures and no bars: everything listed, nothing
// marked, and a tap moves nothing.
TEST_F(AnalyseDisposalTest, BadInputIsListedWithoutBarsOrCrashes)
{
    const std::string hostile = "<script>alert(1)</script><img src='javascript:x' width=99999999><table><tr><td>"
                                "<a href='javascript:y'>x</a></table></b></i>&#xFFFFFFFF;&bogus;<p style='color:#zz'>";
    AddPunish(kCode, "Disposal", "2026-13-45", "not a date", 5, hostile);
    AddPunish(kCode, "", "", "", INT32_MIN, std::string(5000, '<'));
    std::vector<std::string> nine;
    for (int i = 1; i <= 9; ++i)
        nine.push_back("https://h/p" + std::to_string(i) + (i % 2 ? ".png" : ""));
    for (int i = 0; i < 200; ++i)
        AddReport(kCode, "20261101", 2, nine, hostile + std::to_string(i));
    AnalyseDisposalUI* page = OpenPage(kCode);
    ASSERT_TRUE(page->GetBars().empty());
    Send(page, GameCenter::kMsgDisposalNotices, 0);
    ASSERT_EQ(page->GetItems().size(), 202u);
    EXPECT_TRUE(page->GetNoticeMarkers().empty());
    EXPECT_TRUE(page->GetSpanMarkers().empty());
    size_t pictures = 0;
    for (const auto& item : page->GetItems()) {
        pictures += item->pictures.size();
        EXPECT_GE(item->height, 0);
    }
    EXPECT_EQ(pictures, 1800u);
    Control* panel = page->GetWidget("ItemPanel");
    const float offset = page->GetScrollOffset();
    for (int y : {1, panel->Height / 2, panel->Height - 1}) {
        page->OnItemPress(panel, 0, 20, y);
        page->OnItemRelease(panel, 0, 20, y);
    }
    EXPECT_EQ(page->GetScrollOffset(), offset);
    for (int p = 0; p < AnalyseDisposalUI::kPageButtons; ++p)
        page->SelectPage(p);
    page->Relayout();
    Run(0.2f);
}
