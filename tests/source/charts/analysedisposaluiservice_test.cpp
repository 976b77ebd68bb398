// The disposal-notice page against the local stand-in services: the punish
// rows and then the announcements asked for, the stock's notices listed with
// their spans, the pictures fetched one at a time with failures skipped, and
// a tapped picture handed to the browser.
#include "../flow/flowservicefixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/scrollbar.h"
#include "platform/shellopen.h"
#include "source/charts/analysedisposalui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/frame/stringids.h"
#include "source/frame/webviewdialogimp.h"
#include "source/market/gamecenter.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/imagecache.h"
#include "support/tempfolder.h"

#include <set>
#include <string>
#include <vector>

namespace {

// A listed stock the stock table marks in disposal: the stand-in's notices and
// pictures are its.
constexpr char kDisposalStock[] = "2455";
constexpr const char* kPunish = "/kez2-api/api/data/BU1-10033a/2455/999";
constexpr const char* kNotices = "/kez2-api/api/sc/disposalNoticeMatch";
constexpr const char* kPictures = "/files/disposal/";

using Item = AnalyseDisposalUI::NoticeItem;

class AnalyseDisposalServiceTest : public FlowServiceTest<AnalyseDisposalUI, kDisposalStock> {
protected:
    void SetUp() override
    {
        FlowServiceTest<AnalyseDisposalUI, kDisposalStock>::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ImageCache::Init(connection.get(), images.Path());
        ShellOpen::SetLauncher([this](const std::string& target) {
            launched.push_back(target);
            return true;
        });
    }
    void TearDown() override
    {
        if (connection)
            connection->CancelAll();
        if (scheduler)
            scheduler->Stop();
        ShellOpen::SetLauncher(nullptr);
        ImageCache::Init(nullptr, std::string());
        FlowServiceTest<AnalyseDisposalUI, kDisposalStock>::TearDown();
    }
    template <class Condition>
    bool Settle(Condition condition)
    {
        return Pump([&condition] {
            MainThreadQueue::Drain();
            return condition();
        });
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            MainThreadQueue::Drain();
            Frame(0.05f);
        }
    }
    const Item* Announcement(const std::string& text) const
    {
        for (const auto& item : page->GetItems())
            if (item->kind == 3 && item->text.find(text) != std::string::npos)
                return item.get();
        return nullptr;
    }
    // The picture addresses asked for, in order, from the folder on.
    std::vector<std::string> PictureRequests()
    {
        std::vector<std::string> out;
        for (const auto& r : services->Requests())
            if (r.path.compare(0, std::string(kPictures).size(), kPictures) == 0)
                out.push_back(r.target.substr(std::string(kPictures).size()));
        return out;
    }
    int Loading() const
    {
        int count = 0;
        for (const auto& item : page->GetItems())
            for (const auto& picture : item->pictures)
                count += picture->loading ? 1 : 0;
        return count;
    }
    bool PicturesSettled() const
    {
        if (!Announcement("Announcement with pictures") || connection->LiveCount() != 0)
            return false;
        for (const auto& item : page->GetItems())
            for (const auto& picture : item->pictures)
                if (picture->loading || (!picture->image && !picture->failed))
                    return false;
        return true;
    }

    TempFolder images;
    std::vector<std::string> launched;
};

TEST_F(AnalyseDisposalServiceTest, PunishRowsFirstThenTheStocksAnnouncements)
{
    page->SetVisible(true);
    ASSERT_EQ(page->GetCode(), kDisposalStock);
    ASSERT_TRUE(Settle([this] { return Announcement("Announcement with pictures") && !page->GetBars().empty(); }));
    const auto punish = services->Requests(kPunish);
    const auto notices = services->Requests(kNotices);
    ASSERT_EQ(punish.size(), 1u);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_LT(punish[0].seq, notices[0].seq);
    EXPECT_EQ(notices[0].body, R"({"symbols":["2455"]})");
    EXPECT_TRUE(page->BothAsked());

    std::multiset<int> kinds;
    for (const auto& item : page->GetItems())
        kinds.insert(item->kind);
    // One flagged measure, three periods, three announcements of type 2
    // (the type 1 ones are not listed).
    EXPECT_EQ(kinds, (std::multiset<int>{1, 2, 2, 2, 3, 3, 3}));
    for (size_t i = 1; i < page->GetItems().size(); ++i)
        EXPECT_GE(page->GetItems()[i - 1]->date, page->GetItems()[i]->date);
    // The 90-minute period runs past the newest bar and ends on it; the 7
    // minute one has no colour of its own.
    std::map<std::string, AnalyseKUI::SpanMarker> spans;
    for (const auto& span : page->GetSpanMarkers())
        spans[span.label] = span;
    ASSERT_EQ(spans.size(), 3u);
    const std::string ninety = StringPreset::GetString(StringId::kMinutesSpan, 90);
    ASSERT_EQ(spans.count(ninety), 1u);
    EXPECT_EQ(spans[ninety].lastKey, page->GetBars().back().texts[0]);
    ASSERT_EQ(spans.count(""), 1u);
    EXPECT_EQ(spans[""].color, 0xFF000000u);
    EXPECT_EQ(page->GetNoticeMarkers().size(), page->GetItems().size());
}

TEST_F(AnalyseDisposalServiceTest, PicturesComeOneAtATimeAndAFailedOneIsNotAskedAgain)
{
    page->SetVisible(true);
    ASSERT_TRUE(Settle([this] { return Announcement("Second announcement") != nullptr; }));
    const int secondTop = Announcement("Second announcement")->top;
    int mostLoading = 0;
    ASSERT_TRUE(Settle([this, &mostLoading] {
        mostLoading = std::max(mostLoading, Loading());
        return PicturesSettled();
    }));
    EXPECT_EQ(mostLoading, 1);
    // In list order, each once; the failed ones did not hold up the rest.
    const std::vector<std::string> expected = {"chart.png", "slow.png", "photo.jpg", "chart.png?v=2", "plain",
                                               "notes.txt", "missing.png", "chart.png?v=3", "tall.png"};
    EXPECT_EQ(PictureRequests(), expected);
    const Item* first = Announcement("Announcement with pictures");
    std::vector<bool> loaded;
    for (const auto& picture : first->pictures)
        loaded.push_back(picture->image != nullptr);
    EXPECT_EQ(loaded, (std::vector<bool>{true, true, true, true, true, false, false}));
    EXPECT_TRUE(first->pictures[5]->failed);
    EXPECT_EQ(first->pictures[5]->height, 0);
    const Item* tall = Announcement("A tall picture");
    ASSERT_NE(tall, nullptr);
    EXPECT_TRUE(tall->pictures[0]->image || tall->pictures[0]->failed);
    EXPECT_GE(tall->pictures[0]->height, 0);
    // The announcement below moved down as the pictures above arrived.
    EXPECT_GT(Announcement("Second announcement")->top, secondTop);
    // Later passes (each event 7, relayouts) ask for nothing again.
    Frames(20);
    page->Relayout();
    page->Rebuild();
    Frames(20);
    EXPECT_EQ(PictureRequests(), expected);
    // A new list gives the failed ones one more try (the 20,000-pixel-high
    // picture is one: no texture takes it); the others come from the cache
    // folder.
    UIEvent event(GameCenter::kMsgDisposalNotices, 0, 0, nullptr);
    bool handled = false;
    page->OnEvent(event, &handled);
    EXPECT_TRUE(handled);
    ASSERT_TRUE(Settle([this] { return PicturesSettled(); }));
    std::vector<std::string> again = expected;
    again.insert(again.end(), {"notes.txt", "missing.png", "tall.png"});
    EXPECT_EQ(PictureRequests(), again);
}

TEST_F(AnalyseDisposalServiceTest, ATappedPictureOpensInTheBrowserAndCentresTheChart)
{
    page->SetVisible(true);
    ASSERT_TRUE(Settle([this] { return PicturesSettled() && !page->GetBars().empty(); }));
    const Item* item = Announcement("Announcement with pictures");
    ASSERT_NE(item, nullptr);
    const auto& picture = *item->pictures[0];
    ASSERT_GT(picture.height, 0);
    Control* panel = page->GetWidget("ItemPanel");
    Control* html = page->GetWidget("ItemHTML");
    const int x = html->Left - panel->Left + picture.x + picture.width / 2;
    const int y = item->top + item->picturesTop + picture.y + picture.height / 2 - page->GetListPosition();
    ASSERT_LT(y, panel->Height);
    // The chart away from the notice first: the newest bars are near it.
    page->CentreOnBar(0);
    const float before = page->GetScrollOffset();
    page->OnItemPress(panel, 0, x, y);
    page->OnItemRelease(panel, 0, x, y);
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], picture.address);
    EXPECT_EQ(WebViewDialogImp::Instance().GetTitle(), StringPreset::GetString(StringId::kAppTitle));
    EXPECT_NE(page->GetScrollOffset(), before);
}

// A tap on a picture opens that picture wherever the notice list is
// scrolled: every loaded picture of the notice, tapped at its middle as the
// list draws it, at each scroll that keeps the middle in the panel.
TEST_F(AnalyseDisposalServiceTest, ATapOpensThePictureDrawnUnderItAtEveryScrollOfTheList)
{
    page->SetVisible(true);
    ASSERT_TRUE(Settle([this] { return PicturesSettled() && !page->GetBars().empty(); }));
    auto* bar = dynamic_cast<ScrollBar*>(page->GetWidget("ScrollBar"));
    Control* panel = page->GetWidget("ItemPanel");
    Control* html = page->GetWidget("ItemHTML");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(html, nullptr);
    ASSERT_GT(bar->Max, 0) << "a list longer than its panel";
    int taps = 0;
    std::set<int> positions;
    for (int step = 0; step <= 8; ++step)
        positions.insert(bar->Max * step / 8);
    for (const int position : positions) {
        SCOPED_TRACE("list scrolled to " + std::to_string(position));
        bar->Position = position;
        ASSERT_EQ(page->GetListPosition(), position);
        // The items are remade by a rebuild: looked up afresh at each scroll.
        const Item* item = Announcement("Announcement with pictures");
        ASSERT_NE(item, nullptr);
        for (const auto& picture : item->pictures) {
            if (!picture->image || picture->height <= 0)
                continue;
            const int x = html->Left - panel->Left + picture->x + picture->width / 2;
            const int y = item->top + item->picturesTop + picture->y + picture->height / 2 - position;
            if (y <= 0 || y >= panel->Height)
                continue;
            launched.clear();
            page->OnItemPress(panel, 0, x, y);
            page->OnItemRelease(panel, 0, x, y);
            ASSERT_EQ(launched.size(), 1u) << picture->address << " at y " << y;
            EXPECT_EQ(launched[0], picture->address);
            ++taps;
            // Back to the list's place: a tap centres the chart, not the list.
            bar->Position = position;
        }
    }
    EXPECT_GE(taps, 3);
}

}  // namespace
