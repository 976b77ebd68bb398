#pragma once
// The institutional investors page on the program's layout, inside a page
// frame that shows 2330, with the data service's lists and the stock feed
// filled by hand and the Taiwan clock set by each test.
#include "../shell/mainframefixture.h"

#include "Vexo/base/clock.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analyselegalui.h"
#include "source/market/gamecenter.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "support/taiwantime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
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
        tm t{};
        t.tm_year = 2026 - 1900;
        t.tm_mon = 11;
        t.tm_mday = 10 - daysBack;
        const time_t s = timegm(&t);
        gmtime_r(&s, &t);
        char text[48];
        std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        return text;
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

    BrisvaneStock* Quote(double price, double high, double low, const std::string& time)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(frame->GetFeedCode()));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            stock = made.get();
            feed->AddSubscription(frame->GetFeedCode(), std::move(made));
            stock->SetKey("sub-" + frame->GetFeedCode());
        }
        char body[512];
        std::snprintf(body, sizeof body,
                      "{\"exchange\":\"TWSE\",\"dayHighLow\":\"%.2f,%.2f\",\"match\":\"%.2f,3,3,%.2f,%s,%.2f,%.2f,9\"}",
                      high, low, price, price - 1, time.c_str(), price, price);
        EXPECT_TRUE(stock->ParseBody(body));
        return stock;
    }

    static void Send(AnalyseLegalUI* page, int id, int value = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }
    static void DoubleClick(AnalyseLegalUI* page, int x)
    {
        Control* chart = page->GetWidget("ChartPanel");
        ASSERT_NE(chart, nullptr);
        page->OnChartDoubleClick(chart, 1, x, 100);
    }
    // x in the chart of the centre of row i.
    static int RowX(AnalyseLegalUI* page, int i)
    {
        return static_cast<int>((i + 0.5f) * page->GetItemWidth() + page->GetScrollOffset());
    }

    std::unique_ptr<GameCenter> center;
    std::unique_ptr<BrisvaneStockStomp> feed;
    ViewPageframeUI* frame = nullptr;
};
