// The broker-branch page against the local stand-in services: showing the
// page asks for its first branch's latest top lists with the caption
// percent-encoded, the reply fills the broker list (a stock on both sides
// once, with its sell total), and a failing reply keeps the list without a
// box. The program's broker and stock tables. Time is stepped by hand.
#include "support/dataservicefixture.h"

#include "Vexo/ui/messageboxui.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/brokerstockui.h"
#include "source/market/brokerpreset.h"
#include "source/market/presettables.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kTop10Path = "/kez2-api/api/broker/latestTop10";

// %XX escapes undone (a "+" stays a "+").
std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

class BrokerPageServicesTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadBrokerPresets());
        page = new BrokerPageframeUI;
        ASSERT_TRUE(page->Open(false));
    }
    void TearDownClients() override { BrokerPreset::Table().Clear(); }

    BrokerStockUI* List() { return dynamic_cast<BrokerStockUI*>(page->GetListView()); }
    std::vector<StandinServer::Record> Top10Requests() { return services->Requests(kTop10Path); }

    BrokerPageframeUI* page = nullptr;
};

TEST_F(BrokerPageServicesTest, ShowingAsksForTheFirstBranchAndTheReplyFillsTheList)
{
    page->SetVisible(true);
    ASSERT_NE(List(), nullptr);
    const std::string caption = page->GetBrokerCode();
    ASSERT_NE(caption.find(' '), std::string::npos);
    ASSERT_TRUE(Pump([this] { return !List()->GetRows().empty(); }));

    const std::vector<StandinServer::Record> sent = Top10Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    const std::string prefix = "brokerId=";
    ASSERT_EQ(sent[0].query.compare(0, prefix.size(), prefix), 0) << sent[0].query;
    const std::string encoded = sent[0].query.substr(prefix.size());
    EXPECT_EQ(encoded.find(' '), std::string::npos);
    EXPECT_EQ(encoded.compare(0, 7, page->GetChosenCode() + "%20"), 0) << encoded;
    EXPECT_EQ(PercentDecoded(encoded), caption);

    // Ten buys and ten sells, the last sell repeating the first buy: 19 rows.
    const auto& rows = List()->GetRows();
    EXPECT_EQ(rows.size(), 19u);
    int buys = 0, sells = 0;
    const BrokerStockUI::MyStockInfo* shared = nullptr;
    for (const auto& row : rows) {
        const auto& info = static_cast<const BrokerStockUI::MyStockInfo&>(*row);
        buys += info.brokerTotal > 0;
        sells += info.brokerTotal < 0;
        if (info.listIndex == 19)
            shared = &info;
    }
    EXPECT_EQ(buys, 9);
    EXPECT_EQ(sells, 10);
    ASSERT_NE(shared, nullptr);
    EXPECT_LT(shared->brokerTotal, 0);
    EXPECT_FALSE(shared->totalText.empty());

    // Another branch whose reply fails: the list stays, no box.
    std::vector<std::string> before;
    List()->GetSymbols(before);
    ASSERT_TRUE(services->ScriptReply(kTop10Path, R"({"status": 500, "body": "{}"})"));
    Control* grid = page->GetGridPanel();
    ASSERT_GE(page->GetCells().size(), 2u);
    const int x = page->GetCellTemplate()->Left - grid->Left + page->GetCellTemplate()->Width * 3 / 2;
    const int y = page->GetCellTemplate()->Height / 2;
    grid->handlers.onMouseDown(grid, 0, x, y);
    grid->handlers.onMouseUp(grid, 0, x, y);
    EXPECT_EQ(page->GetChosenCode(), page->GetCells()[1].code);
    // The refusal handed on by the client (a request is unlisted only once
    // its reply is posted), then frames that take it in.
    ASSERT_TRUE(Pump([this] {
        return Top10Requests().size() == 2u && Top10Requests()[1].status == 500 && connection->LiveCount() == 0;
    }));
    for (int i = 0; i < 20; ++i)
        Frame(0.02f);
    std::vector<std::string> after;
    List()->GetSymbols(after);
    EXPECT_EQ(after, before);
    auto* box = dynamic_cast<MessageBoxUI*>(page->GetMessageBoxUI());
    EXPECT_TRUE(box == nullptr || !box->IsVisible());
    EXPECT_TRUE(page->GetMessageBoxQueue().empty());
}

} // namespace
