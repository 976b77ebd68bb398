// The signal list against the local stand-in services, with the program's
// data service and School client: sell/buy batches and their replies, a
// refused token, the School chain and the rows built from the stand-in's
// list scenario.
#include "support/dataservicefixture.h"

#include "source/frame/cmessageboxui.h"
#include "source/lists/viewstockui.h"
#include "source/market/gamecenter.h"
#include "source/market/markethelpers.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/market/stringpreset.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "support/httptesting.h"
#include "support/sharedstandin.h"
#include "support/standinserver.h"
#include "support/stringtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// The program's services, with what reaches the stock feed and the token
// requests recorded (there is no stock feed here).
class ObservedServices : public ViewStockUI::Services {
public:
    // Each call is kept as one line of code, sell and buy joined by single spaces. The base is not
    // called, so the figures end here.
    void ApplySellBuy(const std::string& code, int sell, int buy) override
    {
        applied.push_back(code + " " + std::to_string(sell) + " " + std::to_string(buy));
    }
    // Counts first, then lets the base do its own work, so a test sees how often a token was asked
    // for without changing what happens next.
    void RequestToken() override
    {
        ++tokens;
        ViewStockUI::Services::RequestToken();
    }
    // Reports success with a key built from the code, so different codes get different keys:
    // "1194" gives "sub-1194".
    bool SubscribeQuote(const std::string& code, std::string& key) override
    {
        key = "sub-" + code;
        return true;
    }
    bool SubscribeSchool(const std::string&) override { return true; }

    std::vector<std::string> applied;
    int tokens = 0;
};

// The program's list, its layout read by path (the context mounts no archive).
class MediaList : public ViewStockUI {
public:
    MediaList() : ViewStockUI(nullptr) {}
    std::string GetLayoutFile() const override { return MORV_SOURCE_DIR "/media/viewstockui.xml"; }
};

class ListServicesTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.016f;
        DataServiceFixture::SetUp();
        // A skip or a fatal assertion in the base only leaves the base's own SetUp, so it has to
        // be checked here before its members are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Takes the first 25 listed stocks that are no ETFs, in ascending order. Searching from
        // 1000 to 9999 keeps to four-digit codes, which the prefix check in the sell/buy test
        // relies on.
        for (int n = 1000; n < 10000 && codes.size() < 25; ++n) {
            const StockPreset* preset = StockPreset::Find(std::to_string(n));
            if (preset && preset->IsListed == 1 && preset->IsETF == 0)
                codes.push_back(preset->StockNo);
        }
        ASSERT_EQ(codes.size(), 25u);
        school = std::make_unique<SchoolStomp>(connection.get());
        // Installed before the list is made, so the list finds the recording services from its
        // opening on.
        ViewStockUI::SetServices(&observed);
        // The mode is static and would otherwise carry over from an earlier test.
        ViewStockUI::CurrentMode = 0;
        list = new MediaList;
        ASSERT_TRUE(list->Open(true));
        list->SetVisible(true);
    }

    // This also runs after a SetUp that was skipped or stopped halfway, so each pointer is tested
    // before use.
    void TearDown() override
    {
        std::string reply;
        if (services)
            services->Control("POST", "lists/reset", "{}", reply);
        if (list)
            list->Close();
        // The manager gets three passes after the close while the context still exists; a step of
        // zero adds no time to them.
        for (int i = 0; i < 3 && context; ++i)
            context->GetUIManager()->Update(0.0f);
        DataServiceFixture::TearDown();
        // The services are held by a plain pointer to a member of this fixture, so it is taken out
        // before the fixture is destroyed, but only after the base has finished its teardown.
        ViewStockUI::SetServices(nullptr);
    }
    // The client was built on a plain pointer to the connection, so it goes in this hook instead
    // of waiting for the destructor.
    void TearDownClients() override { school.reset(); }

    // The list's exchanges need no paint.
    void Frame(float dt) override { context->GetUIManager()->Update(dt); }

    std::unique_ptr<SchoolStomp> school;
    ObservedServices observed;
    ViewStockUI* list = nullptr;
    std::vector<std::string> codes;
};

TEST_F(ListServicesTest, TwentyFiveDueRowsGoOutInOneSellBuyRequestAndTheReplyReachesTheFeed)
{
    list->SetSymbols(codes, true);
    ASSERT_TRUE(Pump([this] { return observed.applied.size() >= codes.size(); }));
    const auto posts = services->Requests("/kez2-api/api/stock/sellBuy");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    for (const std::string& code : codes)
        EXPECT_NE(posts[0].body.find("\"" + code + "\""), std::string::npos) << code;
    // Five characters are a four-digit code and the space after it. The count must be exactly one,
    // so a reply applied twice fails.
    EXPECT_EQ(std::count_if(observed.applied.begin(), observed.applied.end(),
                            [&](const std::string& line) { return line.compare(0, 5, codes[0] + " ") == 0; }),
              1);
}

TEST_F(ListServicesTest, ARefusedTokenAsksForOneWithoutABox)
{
    // Scripted before the symbols are set, because setting them is what leads to the request.
    ASSERT_TRUE(services->ScriptReply("/kez2-api/api/stock/sellBuy", R"({"status": 401})"));
    list->SetSymbols(codes, true);
    ASSERT_TRUE(Pump([this] { return observed.tokens > 0; }));
    // Another 20 frames, 0.32 s in all, give a second token request or a message box the time to
    // appear.
    for (int i = 0; i < 20; ++i)
        context->GetUIManager()->Update(0.016f);
    EXPECT_EQ(observed.tokens, 1);
    EXPECT_TRUE(observed.applied.empty());
    // A box that was never made and one that exists but is hidden both pass.
    auto* box = dynamic_cast<CMessageBoxUI*>(list->GetMessageBoxUI());
    EXPECT_TRUE(box == nullptr || !box->IsVisible());
}

TEST_F(ListServicesTest, TheSchoolChainFillsTheRowsFromTheScenario)
{
    const std::vector<std::string> three(codes.begin(), codes.begin() + 3);
    std::string reply;
    // The scenario has to be in place before the symbols are set, or the chain could be answered
    // without it.
    ASSERT_EQ(services->Control("POST", "lists/scenario",
                                "{\"codes\": [\"" + three[0] + "\", \"" + three[1] + "\", \"" + three[2] + "\"]}",
                                reply),
              200)
        << reply;
    list->SetSymbols(three, true);
    // The all-in-one records and the winds come from their own requests.
    ASSERT_TRUE(school->RequestBattery());
    ASSERT_TRUE(school->RequestWind());
    // Eight is the six paths of the chain plus the two requests made by hand above.
    ASSERT_TRUE(Pump([] { return services->Requests("/schoolWebSocket/*").size() >= 8; }));
    const auto chain = services->Requests("/schoolWebSocket/*");
    std::vector<std::string> order;
    for (const auto& record : chain)
        if (record.path != "/schoolWebSocket/getBattery.do" && record.path != "/schoolWebSocket/getWind.do")
            order.push_back(record.path);
    // Sent 0.1 s apart; workers may deliver them in another order.
    ASSERT_GE(order.size(), 6u);
    // Sorting removes the arrival order but keeps repeats, so a path sent twice still fails the
    // comparison.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order,
              (std::vector<std::string>{"/schoolWebSocket/getTurnEmptyV5.do", "/schoolWebSocket/getTurnV5.do",
                                        "/schoolWebSocket/getWarningEmptyV5.do", "/schoolWebSocket/getWarningV5.do",
                                        "/schoolWebSocket/poolHistoryV5.do", "/schoolWebSocket/shortPoolHistoryV5.do"}));
    // Only for codes the list holds, since the found row is dereferenced directly.
    auto row = [this](const std::string& code) -> ViewStockUI::MyStockInfo& {
        return static_cast<ViewStockUI::MyStockInfo&>(*list->FindRow(code));
    };
    // A recorded request does not mean its reply has reached the rows, so this waits for a text on
    // the last row and one on the first.
    ASSERT_TRUE(Pump([&] { return row(three[2]).signLetters == "5" && row(three[0]).watchText == "0"; }));
    struct Expected {
        const char* watch;
        const char* battery;
        const char* letters;
        const char* hl2;
    } expected[] = {{"0", "8", "c8", "HL2 0"}, {"6", "0", "d0", "HL2 -2"}, {"3", "4", "5", "HL2 0"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(three[i]);
        ViewStockUI::MyStockInfo& r = row(three[i]);
        EXPECT_EQ(r.watchText, expected[i].watch);
        EXPECT_EQ(r.batteryText, expected[i].battery);
        EXPECT_EQ(r.signLetters, expected[i].letters);
        EXPECT_EQ(r.signalCells[ViewStockUI::MyStockInfo::kHL2].text, expected[i].hl2);
    }
    EXPECT_EQ(row(three[0]).signalCells[ViewStockUI::MyStockInfo::kWind].text, "20%");

    // Chip rows on the band edges against the first code's previous volume.
    ASSERT_TRUE(center->RequestStockChipData(three[0]));
    // Waits for the blue fill of cell 7 as well as the data flag, so the colours are not read
    // before they are set.
    ASSERT_TRUE(Pump([&] { return row(three[0]).hasChipData && row(three[0]).chipCells[7].fillColor.b > 0.5f; }));
    auto colour = [](int id) { return ParseHexColor(StringPreset::GetString(id)); };
    // Cells 0..6 are columns 3, 4, 5, 6 and 8, then 9 and 10 negated; cell 7 the holding.
    const int fills[8] = {11031, 11032, 11033, 11034, 11034, 11035, 11037, 11041};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Color expected = colour(fills[i]);
        const Color& got = row(three[0]).chipCells[i].fillColor;
        // The tolerance is about half of one step of an 8-bit channel (1/255 is about 0.0039), so
        // a neighbouring colour value fails.
        EXPECT_NEAR(got.r, expected.r, 0.002f);
        EXPECT_NEAR(got.g, expected.g, 0.002f);
        EXPECT_NEAR(got.b, expected.b, 0.002f);
    }
    // -5 % takes the falling text colour.
    EXPECT_NEAR(row(three[0]).chipCells[4].textColor.g, colour(11039).g, 0.002f);
    // Cells 3 and 4 share the fill 11034, so only the text colour tells them apart.
    EXPECT_NEAR(row(three[0]).chipCells[3].textColor.g, colour(11038).g, 0.002f);
}

} // namespace
