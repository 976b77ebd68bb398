#pragma once
// The institutional investors page on the program's layout, inside a page
// frame that shows 2330, with the data service's lists and the stock feed
// filled by hand and the Taiwan clock set by each test.
#include "../shell/mainframefixture.h"
#include "support/daykey.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analyselegalui.h"
#include "source/frame/appevents.h"
#include "source/market/gamecenter.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "support/taiwantime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AnalyseLegalTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        SetClock(2026, 12, 11, 10, 0);
        center = std::make_unique<GameCenter>(nullptr);
        GameCenter::SetMain(center.get());
        feed = std::make_unique<BrisvaneStockStomp>();
        frame = new ViewPageframeUI;
        ASSERT_TRUE(frame->Open(true));
        frame->SetVisible(true);
        frame->SelectStock(kListed);
    }
    void TearDown() override
    {
        manager.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        feed.reset();
        Clock::SetManual(false);
        MainFrameFixture::TearDown();
    }

    static void SetClock(int year, int month, int day, int hour, int minute)
    {
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(year, month, day, hour, minute, 0));
    }

    // count daily candles ending 2026-12-10, one per calendar day from
    // 2026-11-01 on; closes rise by 1 from 100, every fifth row falls.
    void FillDaily(int count, bool corporate = true)
    {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        list.Clear();
        for (int i = 0; i < count; ++i) {
            auto* c = new GameCenter::CandleChartData;
            c->key = DayKey(count - 1 - i);
            const float close = 100.0f + static_cast<float>(i);
            c->open = i % 5 == 4 ? close + 2 : close - 1;
            c->close = close;
            c->high = std::max(c->open, c->close) + 1;
            c->low = std::min(c->open, c->close) - 1;
            c->value1 = close - 0.5f;
            c->value2 = close - 1.0f;
            c->value3 = i < 10 ? 0.0f : close - 2.0f;
            list.Append(c);
        }
        if (!corporate)
            return;
        GCArray<GameCenter::CorporateData>& flows = center->CorporateList();
        flows.Clear();
        for (int i = 0; i < count; ++i) {
            auto* f = new GameCenter::CorporateData;
            f->key = DayKey(i);  // newest first
            f->value5 = (i % 3 - 1) * 1000;
            f->value12 = i * 10;
            f->value19 = -i;
            flows.Append(f);
        }
    }
    // The key of the day daysBack days before 2026-12-10.
    static std::string DayKey(int daysBack)
    {
        return DayKeyBefore20261210(daysBack);
    }

    // The page on the frame, opened, shown and run until its chain settles.
    AnalyseLegalUI* OpenPage()
    {
        auto* page = new AnalyseLegalUI(frame);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        return page;
    }

    // A trade at price with the day's open one below; the day's range only
    // when withDayRange.
    BrisvaneStock* Quote(double price, double high, double low, const std::string& time, bool withDayRange = true)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(frame->GetFeedCode()));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            stock = made.get();
            feed->AddSubscription(frame->GetFeedCode(), std::move(made));
            stock->SetKey("sub-" + frame->GetFeedCode());
        }
        char range[64] = "";
        if (withDayRange)
            std::snprintf(range, sizeof range, "\"dayHighLow\":\"%.2f,%.2f\",", high, low);
        char body[512];
        std::snprintf(body, sizeof body,
                      "{\"exchange\":\"TWSE\",%s\"match\":\"%.2f,3,3,%.2f,%s,%.2f,%.2f,9\"}", range, price,
                      price - 1, time.c_str(), price, price);
        EXPECT_TRUE(stock->ParseBody(body));
        return stock;
    }

    // A day's page (this one, the margin page) and the live quote of 11
    // December: merged only in the regular session. Each case fills the 40
    // days ending 10 December (fill), sets the clock to that day's hour,
    // quotes a match at its time and opens the page (open); check adds the
    // page's own checks of the newest row.
    struct QuoteMergeCase {
        const char* what;
        int hour;
        const char* time;
        size_t rows;
        float close;
        bool listedNewest;
    };
    template <class Page>
    void ExpectQuoteMergesOnlyInTheRegularSession(const std::function<void()>& fill, const std::function<Page*()>& open,
                                                  const std::function<void(Page*, const QuoteMergeCase&)>& check = {})
    {
        const QuoteMergeCase cases[] = {
            {"before 09:00 nothing", 8, "20261211085000", 40, 139, true},
            {"a pre-open match only: nothing", 9, "20261211085900", 40, 139, true},
            {"a new day appends an unlisted row", 10, "20261211100000", 41, 150, false},
            {"the same day updates the newest row", 10, "20261210100000", 40, 150, true},
        };
        for (const QuoteMergeCase& c : cases) {
            SCOPED_TRACE(c.what);
            fill();
            SetClock(2026, 12, 11, c.hour, 0);
            Quote(150, 155, 98, c.time);
            Page* page = open();
            Send(page, kEventQuoteRefreshed);
            ASSERT_EQ(page->GetRows().size(), c.rows);
            EXPECT_FLOAT_EQ(page->GetRows().back().close, c.close);
            EXPECT_EQ(page->GetRows().back().fromServer, c.listedNewest);
            if (c.rows == 40 && c.close == 150) {
                EXPECT_FLOAT_EQ(page->GetRows().back().high, 155);
                EXPECT_FLOAT_EQ(page->GetRows().back().low, 98);
            }
            if (check)
                check(page, c);
            page->Close();
            manager->Update(0.0f);
        }
    }

    // The page helpers serve this page and the margin page alike.
    template <class Page>
    static void Send(Page* page, int id, int value = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }
    template <class Page>
    static void DoubleClick(Page* page, int x)
    {
        Control* chart = page->GetWidget("ChartPanel");
        ASSERT_NE(chart, nullptr);
        page->OnChartDoubleClick(chart, 1, x, 100);
    }
    // x in the chart of the centre of row i.
    template <class Page>
    static int RowX(Page* page, int i)
    {
        return static_cast<int>((i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset());
    }

    // On 40 rows: a double click outside every row does nothing; one on the
    // first row puts the cursor there, where the left key holds it and the
    // up and down keys move its line; one on the last row takes the cursor
    // away and the next puts it there.
    template <class Page>
    static void ExpectDoubleClicksSwitchTheCursor(Page* page)
    {
        ASSERT_GT(page->GetItemWidth(), 0.0f);
        Control* chart = page->GetWidget("ChartPanel");
        DoubleClick(page, chart->Width + 50);
        EXPECT_FALSE(page->IsCursorMode());
        DoubleClick(page, RowX(page, 0));
        ASSERT_TRUE(page->IsCursorMode());
        EXPECT_EQ(page->GetCursorIndex(), 0);
        Send(page, RTContext::kEventKeyDown, 37);
        EXPECT_EQ(page->GetCursorIndex(), 0);
        const int y = page->GetCursorY();
        Send(page, RTContext::kEventKeyDown, 40);
        EXPECT_EQ(page->GetCursorY(), y + 1);
        Send(page, RTContext::kEventKeyDown, 38);
        Send(page, RTContext::kEventKeyDown, 38);
        EXPECT_EQ(page->GetCursorY(), y - 1);
        EXPECT_EQ(page->GetCursorIndex(), 0);
        DoubleClick(page, RowX(page, 39));
        EXPECT_FALSE(page->IsCursorMode());
        DoubleClick(page, RowX(page, 39));
        ASSERT_TRUE(page->IsCursorMode());
    }

    // With the cursor on the last of 40 rows the right key holds it and the
    // left key moves it back one, leaving no row pending.
    template <class Page>
    void ExpectSideKeysAtTheLastRow(Page* page)
    {
        Send(page, RTContext::kEventKeyDown, 39);
        EXPECT_EQ(page->GetCursorIndex(), 39);
        Send(page, RTContext::kEventKeyDown, 37);
        EXPECT_EQ(page->GetCursorIndex(), 38);
        Run(0.05f);
        EXPECT_EQ(page->GetPendingRow(), -1);
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<BrisvaneStockStomp> feed;
    ViewPageframeUI* frame = nullptr;
};
