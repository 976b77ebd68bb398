#pragma once
// The event calendar page on the program's layout as page 10 of a stock page
// frame, with a data service whose calendar list the tests fill, and the
// clock pinned to a Taiwan day. The service's connection lists what is sent
// and sends nothing, so that a token request stays in flight.
#include "../shell/mainframefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/frame/pagefactory.h"
#include "source/fundamentals/analysecalendarui.h"
#include "source/fundamentals/fundamentalspages.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/net/httpconnection.h"
#include "support/taiwantime.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CalendarFixture : public MainFrameFixture {
protected:
    static constexpr const char* kToday = "20261211";
    static constexpr const char* kYesterday = "20261210";
    static constexpr const char* kTomorrow = "20261212";

    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        Clock::SetManual(true);
        // Late evening in Taiwan: the UTC date is still the same day, early
        // morning UTC would already differ from a zone-bound reading.
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 23, 30));
        GameCenter::ResetProcessState();
        center = std::make_unique<GameCenter>(&connection);
        GameCenter::SetMain(center.get());
        RegisterFundamentalsPages();
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        frame->SelectStock(kListed);
        page = dynamic_cast<AnalyseCalendarUI*>(frame->GetPage(10));
        ASSERT_NE(page, nullptr);
        if (!page->IsLoaded()) {
            ASSERT_TRUE(page->Open(false));
        }
    }
    void TearDown() override
    {
        manager.reset();
        PageFactory::Register("AnalyseCalendarUI", nullptr);
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.CancelAll();
        GameCenter::ResetProcessState();
        Clock::SetManual(false);
        MainFrameFixture::TearDown();
    }

    // The stock calendar list holds these (date, title) rows in this order.
    void FillCalendar(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        std::string json = "{\"Data\":[";
        for (size_t i = 0; i < rows.size(); ++i) {
            json += i ? "," : "";
            json += "[\"2330\",\"t\",\"" + rows[i].first + "\",\"" + rows[i].second + "\",\"\",\"\"]";
        }
        json += "]}";
        MarkupNode root;
        ASSERT_TRUE(JsonDocument(&root).Parse(json));
        GCArray<GameCenter::CalendarData>& list = center->StockCalendarList();
        list.Clear();
        for (MarkupNode* row = root.FindChild("Data"); row; row = root.FindNextChild()) {
            auto* record = new GameCenter::CalendarData;
            record->FromJson(*row);
            list.Append(record);
        }
        ASSERT_EQ(list.Count(), static_cast<int>(rows.size()));
    }
    template <class T = Control>
    T* Widget(const char* name) const
    {
        return dynamic_cast<T*>(Named(page, name));
    }
    std::vector<bool> PastFlags() const
    {
        std::vector<bool> out;
        for (const auto& item : page->GetEvents())
            out.push_back(item.Past);
        return out;
    }
    std::string Latest() const { return page->GetProject().FindObject("LatestLabel") ? LatestText() : ""; }
    std::string LatestText() const { return Widget<HTMLViewer>("LatestLabel")->Document.GetText(false); }

    HTTPConnection connection;
    std::unique_ptr<GameCenter> center;
    ViewPageframeUI* frame = nullptr;
    AnalyseCalendarUI* page = nullptr;
};
