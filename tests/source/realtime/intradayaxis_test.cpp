// The intraday charts of the stock page (the analysis page and the fighting
// view) in the signed-in window, with the
// program's layouts and fonts, at the window sizes that matter, over a table
// of days of different prices: the price axis's figures, its boxes (the
// previous close, the limits, the day's open) and the tags of the page's
// levels read in full, none over another and none over the hour labels
// under the chart.

#include "support/stockframewindow.h"

#include "Vexo/base/clock.h"
#include "Vexo/display/framedigest.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "source/lists/viewpageframeui.h"
#include "source/market/gamecenter.h"
#include "source/market/stockinfo.h"
#include "source/net/brisvanestock.h"
#include "source/net/brisvanestockstomp.h"
#include "source/realtime/analyserealtimechartui.h"
#include "source/realtime/fightingviewui.h"
#include "support/taiwantime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class IntradayAxisTest : public StockFrameWindowTest {
protected:
    // One day of the stock: its previous close, the open and a walk of
    // minutes from the open to the last price through the day's low.
    struct Day {
        const char* what;
        double reference;
        double open;
        double low;
        double last;
        int minutes;
        std::vector<float> dailyCloses; // the five-day levels, oldest first
    };

    void SetUp() override
    {
        StockFrameWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Clock::SetManual(true);
        Clock::SetUtcSeconds(TaiwanSeconds(2026, 12, 11, 10, 30, 0));
        stocks = std::make_unique<BrisvaneStockStomp>();
    }
    void TearDown() override
    {
        StockFrameWindowTest::TearDown();
        stocks.reset();
        Clock::SetManual(false);
    }

    static std::string Match(double price, int volume, int minute)
    {
        const int at = 9 * 60 + minute;
        char text[200];
        std::snprintf(text, sizeof text, "%.2f,%d,%d,%.2f,20261211%02d%02d00,%.2f,%.2f,%d", price, volume, volume,
                      price, at / 60, at % 60, price, price, minute + 1);
        return text;
    }

    // The day's minutes: down from the open to the low by the middle of
    // the day, then up to the last price; every fifth minute heavier.
    static std::vector<double> Closes(const Day& day)
    {
        std::vector<double> closes;
        const int half = day.minutes / 2;
        for (int m = 0; m < day.minutes; ++m) {
            const double close = m <= half ? day.open + (day.low - day.open) * m / half
                                           : day.low + (day.last - day.low) * (m - half) / (day.minutes - 1 - half);
            closes.push_back(close);
        }
        return closes;
    }

    // The stock's feed with the day's trades and minute bars, the frame's
    // quote and bars taken from it and the chart reloaded.
    void LoadDay(ViewPageframeUI& pages, CustomRealtimeChartUI& chart, const Day& day)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(stocks->FindSubscription(kStock));
        if (!stock) {
            auto made = std::make_unique<BrisvaneStock>();
            stock = made.get();
            stocks->AddSubscription(kStock, std::move(made));
            stock->SetKey(std::string("sub-") + kStock);
        }
        const std::vector<double> closes = Closes(day);
        std::vector<std::string> matches;
        std::string bars = "{\"kbars\":[";
        for (size_t m = 0; m < closes.size(); ++m) {
            const int minute = static_cast<int>(m);
            const double open = m ? closes[m - 1] : day.open;
            const int volume = m % 5 ? 10 : 40;
            matches.push_back(Match(closes[m], volume, minute));
            // The minute-bar feed names each bar one minute late.
            const int late = 9 * 60 + minute + 1;
            char row[320];
            std::snprintf(row, sizeof row,
                          "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%."
                          "2f,\"high\":%.2f,\"low\":%.2f,"
                          "\"close\":%.2f,\"volume\":%d,\"avgPrice\":%.2f}",
                          m ? "," : "", late / 60, late % 60, open, std::max(open, closes[m]),
                          std::min(open, closes[m]), closes[m], volume, (day.open + closes[m]) / 2);
            bars += row;
        }
        bars += "]}";
        char prices[96];
        std::snprintf(prices, sizeof prices, "%.2f,%.2f,%.2f", day.reference * 1.1, day.reference * 0.9, day.reference);
        ASSERT_TRUE(stock->ParseBody(std::string("{\"exchange\":\"TWSE\",\"tradingSession\":2,"
                                                 "\"bullBearRefPx\":\"") +
                                     prices + "\",\"match\":\"" + matches.back() + "\"}"));
        std::string list = std::string("{\"exchange\":\"TWSE\",\"symbol\":\"") + kStock + "\",\"match\":[";
        for (size_t i = 0; i < matches.size(); ++i)
            list += (i ? ",\"" : "\"") + matches[i] + "\"";
        stock->SetMatchPayload(list + "]}");
        stock->MergeMatches();
        stock->SetMinuteKBarsText(bars);

        GCArray<GameCenter::CandleChartData>& candles = center->CandleList(GameCenter::kCandleDay);
        candles.Clear();
        for (size_t i = 0; i < day.dailyCloses.size(); ++i) {
            auto* candle = new GameCenter::CandleChartData;
            candle->key = "2026120" + std::to_string(i + 1);
            candle->open = candle->high = candle->low = candle->close = day.dailyCloses[i];
            candles.Append(candle);
        }
        if (StockInfo* info = pages.GetStock())
            info->Refresh();
        pages.LoadKBars();
        chart.Reload();
        Frames(3);
    }

    // The chart's price-axis column and hour labels over every day.
    template <size_t N>
    void CheckAxis(ViewPageframeUI& pages, CustomRealtimeChartUI* chart, const Day (&days)[N], const char* page)
    {
        SCOPED_TRACE(page);
        ASSERT_NE(chart, nullptr);
        const Control* panel = chart->GetChartPanel();
        const Control* column = chart->GetWidget("NumLabel");
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(column, nullptr);
        for (const Day& day : days) {
            SCOPED_TRACE(day.what);
            LoadDay(pages, *chart, day);
            if (HasFatalFailure())
                return;
            ASSERT_FALSE(chart->GetRecords().empty());
            ASSERT_GE(chart->GetPriceLabels().size(), 5u);
            // The axis column and the hour labels under the chart, from the
            // column's left to the chart's right.
            std::vector<ShapeDisplay::DrawnText> axis;
            // The window draws a frame only when it differs from the last.
            FrameDigest::TouchContent();
            for (const ShapeDisplay::DrawnText& t : DrawnTexts()) {
                const int x = (t.box.left + t.box.right) / 2;
                const int y = (t.box.top + t.box.bottom) / 2;
                if (x >= column->Left && x < panel->Left + panel->Width && y >= panel->Top - column->Height &&
                    y < panel->Top + panel->Height + column->Height &&
                    (x < panel->Left || y > panel->Top + panel->Height))
                    axis.push_back(t);
            }
            if (&day == days) {
                int w = 0, h = 0;
                context->GetUIManager()->GetScreenSize(w, h);
                Picture("intradayaxis-" + std::string(page) + "-" + std::to_string(w));
            }
            std::set<std::string> hours;
            int figures = 0;
            for (const ShapeDisplay::DrawnText& t : axis) {
                if (t.text.size() == 5 && t.text[2] == ':')
                    hours.insert(t.text);
                else
                    ++figures;
            }
            EXPECT_GE(hours.size(), 2u);
            // Most of the eleven figures, the boxes and the tags.
            EXPECT_GE(figures, 6);
            for (const std::string& fault : TextFaults(axis, [](const std::string&) { return true; }))
                ADD_FAILURE() << fault;
            // No figure under the chart's bottom edge, where the hours are.
            for (const ShapeDisplay::DrawnText& t : axis)
                if (!(t.text.size() == 5 && t.text[2] == ':'))
                    EXPECT_LE(t.box.top + t.box.Height() / 2, panel->Top + panel->Height) << t.text;
        }
    }

    std::unique_ptr<BrisvaneStockStomp> stocks;
};

TEST_F(IntradayAxisTest, PriceFiguresAndTagsReadClearOfEachOtherAndOfTheHours)
{
    const Day days[] = {
        // The open a tick under the previous close; the day a little down,
        // days before far below it (levels off the chart's bottom).
        {"a few ticks", 6.13, 6.12, 6.01, 6.05, 90, {5.6f, 6.3f, 6.25f, 5.7f, 6.3f}},
        // The open on the previous close; a wider day of four-digit prices.
        {"four digits", 1235, 1235, 1190, 1260, 200, {1200, 1210, 1220, 1230, 1240}},
        // The open a tick over; the five-day levels near the close.
        {"an ETF", 55.10, 55.15, 54.60, 55.11, 120, {55.0f, 55.1f, 55.2f, 55.1f, 55.0f}},
        // Down to the limit: the limit box at the bottom of the axis.
        {"to the limit down", 162.0, 161.5, 145.8, 146.0, 150, {}},
    };
    AtEachWindowSize([&](ViewPageframeUI& pages) {
        CheckAxis(pages, ShowPage<AnalyseRealtimeChartUI>(pages), days, "analysis");
        if (HasFatalFailure())
            return;
        // The fighting view's level tags stand in the same column.
        CheckAxis(pages, ShowPage<FightingViewUI>(pages), days, "fighting");
    });
}

} // namespace
