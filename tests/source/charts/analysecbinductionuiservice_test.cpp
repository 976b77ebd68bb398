// The convertible-bond page against the local stand-in services: the bond
// table asked for once per showing, the stock's bonds and their markers on
// the served candles, and an empty table that is not asked for in a loop.
#include "../flow/flowservicefixture.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/listbox.h"
#include "source/charts/analysecbinductionui.h"
#include "source/frame/mainthreadqueue.h"
#include "source/market/presetrefresh.h"
#include "source/market/stringpreset.h"

#include <set>
#include <string>
#include <vector>

namespace {

constexpr const char* kBondTable = "/kez2-api/api/data/BU1-10037b";

// An OTC company of the demo stock table (an emerging stock, as 2330 is, has no
// convertible bonds on the exchanges) with three bonds of the stand-in's.
constexpr char kBondStock[] = "2553";

class AnalyseCBServiceTest : public FlowServiceTest<AnalyseCBInductionUI, kBondStock> {
protected:
    void SetUp() override
    {
        PresetRefresh::Reset();
        FlowServiceTest<AnalyseCBInductionUI, kBondStock>::SetUp();
    }
    void TearDown() override
    {
        FlowServiceTest<AnalyseCBInductionUI, kBondStock>::TearDown();
        PresetRefresh::Reset();
    }
    size_t BondRequests() { return services->Requests(kBondTable).size(); }
    // Whether the first count bond requests have been answered.
    bool BondsAnswered(size_t count)
    {
        const auto records = services->Requests(kBondTable);
        if (records.size() < count)
            return false;
        for (const auto& r : records)
            if (r.status == 0)
                return false;
        return true;
    }
    // Every reply handed on by the client (a request is unlisted only once
    // its reply is posted) and taken from the main loop's queue.
    bool RepliesTaken() { return connection->LiveCount() == 0 && MainThreadQueue::PendingCount() == 0; }
    // Frames with the main loop's queue run in between, where the bond
    // table's replies are applied.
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
};

TEST_F(AnalyseCBServiceTest, ServedBondsAreMarkedOnTheServedCandles)
{
    page->SetVisible(true);
    ASSERT_EQ(page->GetCode(), kBondStock);
    ASSERT_TRUE(Settle([this] { return !page->GetBonds().empty() && !page->GetBars().empty(); }));
    ASSERT_TRUE(Settle([this] { return !page->GetSpanMarkers().empty(); }));
    EXPECT_EQ(BondRequests(), 1u);
    auto* list = dynamic_cast<ListBox*>(page->GetWidget("GroupListBox"));
    ASSERT_EQ(list->Items.size(), 3u);
    // Latest receipt first; the one whose receipt is not a date sorts as text.
    EXPECT_EQ(page->GetBonds()[0]->bondCode, "25533");
    EXPECT_EQ(page->GetBonds()[2]->bondCode, "25532");
    std::set<std::string> labels;
    for (const auto& marker : page->GetSpanMarkers())
        labels.insert(marker.label);
    // Every date on a loaded bar; the maturity lies past the newest bar.
    EXPECT_EQ(labels, (std::set<std::string>{StringPreset::GetString(8213), StringPreset::GetString(8214),
                                             StringPreset::GetString(8215), StringPreset::GetString(8216)}));
    // The older bond: approval on the first bar marks nothing, the receipt two
    // bars later is clamped at the first bar, the conversion at the last.
    list->RowIndex = 2;
    list->handlers.onMouseDown(list, 0, 1, 1);
    const auto& bars = page->GetBars();
    std::set<std::string> older;
    for (const auto& marker : page->GetSpanMarkers()) {
        older.insert(marker.label);
        if (marker.label == StringPreset::GetString(8214)) {
            EXPECT_EQ(marker.firstKey, bars.front().texts[0]);
        }
        if (marker.label == StringPreset::GetString(8216)) {
            EXPECT_EQ(marker.lastKey, bars.back().texts[0]);
        }
    }
    EXPECT_EQ(older.count(StringPreset::GetString(8213)), 0u);
    EXPECT_EQ(older.count(StringPreset::GetString(8214)), 1u);
    // The one with markup for a name and texts for dates: escaped, only its
    // maturity (a date) marked.
    list->RowIndex = 1;
    list->handlers.onMouseDown(list, 0, 1, 1);
    ASSERT_EQ(page->GetSpanMarkers().size(), 1u);
    EXPECT_EQ(page->GetSpanMarkers()[0].label, StringPreset::GetString(8217));
    auto* info = dynamic_cast<HTMLViewer*>(page->GetWidget("InfoHTML"));
    std::string text;
    for (const std::string& line : info->Document.Lines())
        text += line;
    EXPECT_EQ(text.find("<b>韶弘電腦"), std::string::npos);
    EXPECT_EQ(text.find("<script>"), std::string::npos);
    EXPECT_NE(text.find("&lt;script&gt;"), std::string::npos);
}

TEST_F(AnalyseCBServiceTest, AnEmptyTableIsAskedForOncePerShowing)
{
    ASSERT_TRUE(services->ScriptReply(kBondTable, R"({"status": 200, "json": {"Data": []}})"));
    page->SetVisible(true);
    ASSERT_TRUE(Settle([this] { return BondsAnswered(1) && !page->GetBars().empty() && RepliesTaken(); }));
    // The reply's message, rebuilds and the timer running out again and
    // again (two seconds of frames): none asks again.
    Frames(40);
    EXPECT_EQ(BondRequests(), 1u);
    EXPECT_TRUE(page->GetBonds().empty());
    EXPECT_TRUE(page->GetSpanMarkers().empty());
    // A lost feed connection (26) and the same stock selected again (35)
    // reload from the held table without asking.
    for (int id : {26, 35, 26, 35}) {
        UIEvent event(id, 0, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        Frames(5);
    }
    EXPECT_EQ(BondRequests(), 1u);
    // Another showing asks once more.
    page->SetVisible(false);
    page->SetVisible(true);
    ASSERT_TRUE(Settle([this] { return BondsAnswered(2) && RepliesTaken(); }));
    Frames(40);
    EXPECT_EQ(BondRequests(), 2u);
}

}  // namespace
