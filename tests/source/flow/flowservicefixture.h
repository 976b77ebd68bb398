#pragma once
// A flow page against the local stand-in services: a signed-in data service
// with a token, a page frame on a stock (2330 unless the test names another)
// and the page on it. Time is stepped by hand.
#include "support/dataservicefixture.h"

#include "Vexo/widgets/listbox.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"

#include <string>
#include <vector>

// The stock the pages show by default, and a listed one: 2330 is an
// emerging-market stock, whose days carry few lots, so pages that join its
// institutional and broker rows by day show them on a listed stock.
inline constexpr char kServiceStock[] = "2330";
inline constexpr char kListedStock[] = "1194";

template <class Page, const char* Stock = kServiceStock>
class FlowServiceTest : public DataServiceFixture {
protected:
    void SetUp() override
    {
        pumpStep = 0.02f;
        DataServiceFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(false));
        frame->SelectStock(Stock);
        page = new Page(frame);
        ASSERT_TRUE(page->Open(false));
    }

    // The recorded data requests, in order, as their paths.
    std::vector<StandinServer::Record> DataRequests()
    {
        std::vector<StandinServer::Record> out;
        for (const StandinServer::Record& r : services->Requests())
            if (r.path.find("/api/data/BU1-") != std::string::npos)
                out.push_back(r);
        return out;
    }

    // Shown on an empty data service, the page asks for the daily candles,
    // then the institutional rows, with the token, and builds its rows; shown
    // again with both lists held, it sends nothing more.
    void ExpectCandlesThenInstitutionalRows()
    {
        page->SetVisible(true);
        ASSERT_TRUE(Pump([this] { return !page->GetRows().empty(); }));
        const std::vector<StandinServer::Record> sent = DataRequests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_NE(sent[0].path.find(std::string("api/data/BU1-10001a/") + Stock + "/999"), std::string::npos) << sent[0].path;
        EXPECT_NE(sent[1].path.find(std::string("api/data/BU1-10002a/") + Stock + "/999"), std::string::npos) << sent[1].path;
        for (const StandinServer::Record& r : sent)
            EXPECT_EQ(r.Header("Authorization"), "Bearer " + GameCenter::GetToken());
        EXPECT_GT(page->GetRows().size(), 30u);
        EXPECT_FALSE(page->GetDetailList()->Items.empty());

        page->SetVisible(false);
        page->SetVisible(true);
        for (int i = 0; i < 10; ++i)
            Frame(0.02f);
        EXPECT_EQ(DataRequests().size(), 2u);
    }

    ViewPageframeUI* frame = nullptr;
    Page* page = nullptr;
};
