// Pages that stay loaded behind the one on show: the replies the data
// service broadcasts to every screen must still reach the page on show,
// and a page that is not shown puts nothing on the screen.
#include "../lists/listfixture.h"

#include "Vexo/ui/uievent.h"
#include "Vexo/ui/uimanager.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentermarket.h"
#include "source/overview/industrylistui.h"
#include "source/overview/industrypageframeui.h"
#include "source/overview/market1ui.h"
#include "source/overview/overviewpages.h"

#include <string>

namespace {

// Opens two overview pages that stay hidden, then shows the industry page over them. Events either
// go through the manager, as a service reply would, or straight to one page. The tests then read
// the visible page's rows, the hidden pages' message boxes or the handled flag. The pages must
// open in this order, since the hidden ones have to be loaded already when the event arrives.
class HiddenPagesTest : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so without this check
        // the pages would open on a half-built fixture.
        if (HasFatalFailure())
            return;
        RegisterOverviewPages();
        // Opened first, as when the user visited them before, then left.
        market1 = new Market1UI;
        ASSERT_TRUE(market1->Open(false));
        list = new IndustryListUI;
        ASSERT_TRUE(list->Open(false));
        ASSERT_FALSE(market1->IsVisible());
        ASSERT_FALSE(list->IsVisible());
        page = new IndustryPageframeUI;
        ASSERT_TRUE(page->Open(false));
        page->SetVisible(true);
    }

    static void Add(GCArray<GameCenter::Industry>* target, const std::string& name, float first)
    {
        auto* record = new GameCenter::Industry;
        record->key = name;
        record->name = name;
        record->stat60 = first;
        target->Append(record);
    }
    bool Broadcast(int id, int value = 0)
    {
        UIEvent event;
        event.id = id;
        event.value = value;
        return manager->SendEvent(event);
    }
    static bool Shows(const UI* ui)
    {
        const UI* box = ui->GetMessageBoxUI();
        // A box still waiting in the queue counts too, so no frame has to run first.
        return !ui->GetMessageBoxQueue().empty() || (box && box->IsVisible());
    }

    Market1UI* market1 = nullptr;
    IndustryListUI* list = nullptr;
    IndustryPageframeUI* page = nullptr;
};

TEST_F(HiddenPagesTest, RankingRepliesReachThePageOnShow)
{
    Add(center->SectorLongRankingList(1), "Up", 100);
    Add(center->SectorShortRankingList(1), "Down", -50);
    // Only the short ranking is announced, yet two rows are expected: "Up" from the long list and
    // "Down" from the short one.
    EXPECT_TRUE(Broadcast(GameCenter::kMsgSectorShortRanking));
    EXPECT_EQ(page->GetRows().size(), 2u) << "the short ranking reached the industry page";
}

TEST_F(HiddenPagesTest, AFailedReplyShowsNoBoxFromAHiddenPage)
{
    for (int id : std::initializer_list<int>{GameCenter::kMsgSectorLongRanking, GameCenter::kMsgSectorShortRanking,
                   GameCenter::kMsgSectorSummary}) {
        SCOPED_TRACE(id);
        Broadcast(id, 1002);
        EXPECT_FALSE(Shows(list));
        EXPECT_FALSE(Shows(market1));
    }
}

TEST_F(HiddenPagesTest, TheBackKeyIsNotTakenByAHiddenList)
{
    page->SetVisible(false);
    UIEvent back;
    back.id = 1;
    bool handled = false;
    // Called directly, so the hidden list is sure to get the event; handled stays false only if
    // the list leaves it alone.
    list->OnEvent(back, &handled);
    EXPECT_FALSE(handled);
}

} // namespace
