#pragma once
// The intraday charts under test: a page frame holding one stock of the
// fixture's table, its quote set by hand and its minute bars loaded from a
// minute-bar text built from a table of minutes.
#include "realtimefixture.h"

#include "source/frame/pagefactory.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/klinebar.h"
#include "source/market/stockinfo.h"
#include "source/net/httpconnection.h"
#include "source/net/schoolstomp.h"
#include "source/realtime/customrealtimechartui.h"
#include "source/realtime/realtimepages.h"
#include "support/largetradeservice.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The base chart on the warrant page's layout, with nothing of its own.
class PlainIntradayChart : public CustomRealtimeChartUI {
public:
    explicit PlainIntradayChart(ViewPageframeUI* frame) : CustomRealtimeChartUI(frame) {}
    const char* GetClassName() const override { return "PlainIntradayChart"; }
    std::unique_ptr<UI> CreateInstance() const override
    {
        return std::make_unique<PlainIntradayChart>(GetPageFrame());
    }
    std::string GetLayoutFile() const override { return "warrantrealtimechartui.xml"; }
};

class IntradayChartTest : public RealtimeTest {
protected:
    // One minute bar: minutes after 09:00 and its prices and volume.
    struct Minute {
        int minute;
        float open, high, low, close;
        int volume;
        float average;
    };
    // One minute of large trades: minutes after 09:00 and the four
    // categories' net flows of that minute.
    struct LargeTrade {
        int minute;
        int net[4];
    };
    struct Quote {
        double reference = 600;
        double limitUp = 660;
        double limitDown = 540;
        double dayHigh = 610;
        double dayLow = 595;
        double open = 600;
    };

    void SetUp() override
    {
        RealtimeTest::SetUp();
        GameCenter::ResetProcessState();
        connection.reset(HTTPConnection::Create());
        center = std::make_unique<GameCenter>(connection.get());
        GameCenter::SetMain(center.get());
        school = std::make_unique<SchoolStomp>(connection.get());
        ViewPageframeUI::SetDataService(&largeTradeRows);
    }
    void TearDown() override
    {
        manager.reset();
        ViewPageframeUI::SetDataService(nullptr);
        frame = nullptr;
        school.reset();
        GameCenter::SetMain(nullptr);
        center.reset();
        connection.reset();
        RealtimeTest::TearDown();
    }

    // A School pool-history item of the stock at the test day's time.
    void PoolItem(bool shortSide, const std::string& code, int hour, int minute, int second, const char* spreadType)
    {
        auto* item = new SchoolStomp::PoolItem;
        item->stockNo = code;
        item->time.tm_year = kYear - 1900;
        item->time.tm_mon = kMonth - 1;
        item->time.tm_mday = kDay;
        item->time.tm_hour = hour;
        item->time.tm_min = minute;
        item->time.tm_sec = second;
        item->spreadType = spreadType;
        school->poolHistoryLists[shortSide ? 1 : 0].Append(item);
    }

    // The frame's large-trade series from the minutes (the data service
    // names each minute one minute late).
    void SetLargeTrades(const std::vector<LargeTrade>& minutes)
    {
        largeTradeRows.rows.clear();
        for (const LargeTrade& m : minutes) {
            const int late = 9 * 60 + m.minute + 1;
            char time[16];
            std::snprintf(time, sizeof time, "%02d%02d", late / 60, late % 60);
            ViewPageframeUI::LargeTradeRow row;
            row.date = "20261211";
            row.time = time;
            for (int k = 0; k < 4; ++k)
                row.net[k] = m.net[k];
            largeTradeRows.rows.push_back(row);
        }
        frame->BuildLargeTradingSeries();
    }
    // The data service's daily candles, oldest first, by their closes.
    void SetDailyCloses(const std::vector<float>& closes)
    {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        list.Clear();
        for (size_t i = 0; i < closes.size(); ++i) {
            auto* candle = new GameCenter::CandleChartData;
            candle->key = "2026120" + std::to_string(i + 1);
            candle->open = candle->high = candle->low = candle->close = closes[i];
            list.Append(candle);
        }
    }

    // A visible page frame with the stock selected, its quote and minutes.
    ViewPageframeUI* OpenFrame(const std::string& code, const Quote& q, const std::vector<Minute>& minutes)
    {
        frame = new ViewPageframeUI;
        EXPECT_TRUE(frame->Open(false));
        BrisvaneStock* feed = Trades(code, q.reference, {Match(q.open, 5, MatchTime(9, 0, 5), q.open, q.open, 1)},
                                     q.limitUp, q.limitDown);
        frame->SelectStock(code);
        SetQuote(q);
        feed->SetMinuteKBarsText(MinuteText(minutes));
        frame->LoadKBars();
        return frame;
    }
    void SetQuote(const Quote& q)
    {
        StockInfo* info = frame->GetStock();
        if (!info)
            return;
        info->referencePrice = q.reference;
        info->limitUpPrice = q.limitUp;
        info->limitDownPrice = q.limitDown;
        info->dayHigh = q.dayHigh;
        info->dayLow = q.dayLow;
        info->bars.assign(1, KLineBar());
        info->bars.front().open = static_cast<float>(q.open);
        info->barsLoaded = true;
    }
    // The minute-bar feed names each bar one minute late.
    static std::string MinuteText(const std::vector<Minute>& minutes)
    {
        std::string text = "{\"kbars\":[";
        for (size_t i = 0; i < minutes.size(); ++i) {
            const Minute& m = minutes[i];
            const int late = 9 * 60 + m.minute + 1;
            char row[320];
            std::snprintf(row, sizeof row,
                          "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,"
                          "\"close\":%.2f,\"volume\":%d,\"avgPrice\":%.2f}",
                          i ? "," : "", late / 60, late % 60, m.open, m.high, m.low, m.close, m.volume, m.average);
            text += row;
        }
        return text + "]}";
    }
    // n minutes from 09:00 walking from start by step a minute.
    static std::vector<Minute> Walk(int n, float start, float step, int volume = 10)
    {
        std::vector<Minute> out;
        for (int i = 0; i < n; ++i) {
            const float close = start + step * static_cast<float>(i);
            const float open = i ? start + step * static_cast<float>(i - 1) : start;
            out.push_back({i, open, std::max(open, close), std::min(open, close), close, volume, 0.0f});
        }
        return out;
    }
    // Thirty walking minutes of volume 10 but 5 and 8 of 50 and 20 of 80:
    // the heaviest minute is 20, and before it the earliest of the
    // heaviest is 5 (8, as heavy and later, is not taken).
    static std::vector<Minute> HeavyMinutesDay()
    {
        std::vector<Minute> minutes = Walk(30, 600, 0.5f, 10);
        minutes[5].volume = 50;
        minutes[8].volume = 50;
        minutes[20].volume = 80;
        return minutes;
    }
    // The cursor put on the minute as the user does: a double click on the
    // chart while it is not locked, then the pointer's moves.
    template <class Chart>
    static void PointAt(Chart* chart, int minute)
    {
        const int x = static_cast<int>(minute * chart->GetItemWidth());
        if (!chart->IsLocked())
            chart->OnChartDoubleClick(chart->GetChartPanel(), 1, x, 50);
        else
            chart->OnChartMouseMove(chart->GetChartPanel(), x, 50);
    }

    template <class Chart = PlainIntradayChart>
    Chart* OpenChart(int width = 1440, int height = 900)
    {
        auto* chart = new Chart(frame);
        EXPECT_TRUE(chart->Open(false));
        chart->ResizeTo(width, height);
        chart->SetVisible(true);
        chart->Update(0.02f);
        return chart;
    }

    // Once the realtime pages are registered, the page factory makes the
    // page of that class name for a stock page frame: a Page, hosted by the
    // frame. Its registration is taken back after.
    template <class Page>
    void ExpectTheFrameMakesThePageOnceRegistered(const char* className)
    {
        RegisterRealtimePages();
        EXPECT_TRUE(PageFactory::IsRegistered(className));
        OpenFrame(kListed, Quote{}, Walk(5, 600, 0.5f));
        PageFactory::Args args;
        args.host = frame;
        CustomUI* page = PageFactory::Create(className, args);
        auto* made = dynamic_cast<Page*>(page);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetPageFrame(), frame);
        delete page;
        PageFactory::Register(className, PageFactory::Maker());
    }

    static Control* Named(UI* ui, const char* name)
    {
        const YRObject* object = ui->GetProject().FindObject(name);
        return object ? object->GetControl() : nullptr;
    }

    ViewPageframeUI* frame = nullptr;
    std::unique_ptr<HTTPConnection> connection;
    std::unique_ptr<GameCenter> center;
    std::unique_ptr<SchoolStomp> school;
    LargeTradeService largeTradeRows;
};
