#pragma once
// The price-volume page on the program's layout, inside a page frame that
// shows 2330, with the frame's quote, minute bars and per-tick volumes, the
// data service's histories, candles and sums and the feed's match rows all
// filled by hand. The Taiwan clock stands at 2026-12-11 10:00.
#include "analyselegalfixture.h"

#include "source/flow/analysepriceui.h"
#include "source/frame/panelexpander.h"
#include "source/market/stockinfo.h"
#include "source/realtime/fivepriceviewui.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class AnalysePriceTest : public AnalyseLegalTest {
protected:
    using Page = AnalysePriceUI;

    // The frame's quote of 2330: the day's range, the reference price and a
    // live match at price (appended to the feed's rows when in session).
    BrisvaneStock* DayQuote(double high, double low, double reference, double price,
                            const std::string& time = "2026/12/11 10:00:00")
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
                      "{\"exchange\":\"TWSE\",\"dayHighLow\":\"%.2f,%.2f\",\"bullBearRefPx\":\"%.2f,%.2f,%.2f\","
                      "\"match\":\"%.2f,3,3,%.2f,%s,%.2f,%.2f,9\"}",
                      high, low, reference * 1.1, reference * 0.9, reference, price, price, time.c_str(), price, price);
        EXPECT_TRUE(stock->ParseBody(body));
        if (StockInfo* info = frame->GetStock())
            info->Refresh();
        return stock;
    }

    // Today's match rows of the feed, replaced by (price, volume) pairs.
    void MatchRows(const std::vector<std::pair<double, int>>& rows)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(frame->GetFeedCode()));
        ASSERT_NE(stock, nullptr);
        stock->ClearHistory();
        std::string body = "{\"match\":[";
        int serial = 1;
        for (const auto& row : rows) {
            char text[128];
            std::snprintf(text, sizeof text, "%s\"%.2f,%d,%d,%.2f,2026/12/11 09:%02d:%02d,%.2f,%.2f,%d\"",
                          serial > 1 ? "," : "", row.first, row.second, row.second, row.first, serial / 60 % 60,
                          serial % 60, row.first, row.first, serial);
            body += text;
            ++serial;
        }
        stock->SetMatchPayload(body + "]}");
        stock->MergeMatches();
    }

    struct Minute {
        int hhmm;  // the minute the bar closes, as the feed stamps it
        float close;
        int volume;
        float average;
    };
    // The day's one-minute bars of the frame, loaded from the feed's text.
    void MinuteBars(const std::vector<Minute>& minutes)
    {
        auto* stock = dynamic_cast<BrisvaneStock*>(feed->FindSubscription(frame->GetFeedCode()));
        ASSERT_NE(stock, nullptr);
        std::string text = "{\"kbars\":[";
        for (size_t i = 0; i < minutes.size(); ++i) {
            const Minute& m = minutes[i];
            char bar[256];
            std::snprintf(bar, sizeof bar,
                          "%s{\"date\":\"20261211\",\"hhmm\":\"%04d\",\"open\":%.2f,\"high\":%.2f,"
                          "\"low\":%.2f,\"close\":%.2f,\"volume\":%d,\"avgPrice\":%.2f}",
                          i ? "," : "", m.hhmm, m.close, m.close, m.close, m.close, m.volume, m.average);
            text += bar;
        }
        stock->SetMinuteKBarsText(text + "]}");
        frame->LoadKBars();
    }

    // A 5-, 15- or 30-minute history text of n bars over days of barsPerDay.
    static std::string History(int n, int barsPerDay, float start, float step, int volume)
    {
        std::string text = "[";
        for (int i = 0; i < n; ++i) {
            const int day = 1 + i / barsPerDay;
            const int minute = 9 * 60 + 5 * (i % barsPerDay + 1);
            char bar[256];
            std::snprintf(bar, sizeof bar,
                          "%s{\"date\":\"202612%02d\",\"hhmm\":\"%02d%02d\",\"open\":1,\"high\":1,\"low\":1,"
                          "\"close\":%.2f,\"volume\":%d}",
                          i ? "," : "", day, minute / 60, minute % 60, start + step * i, volume);
            text += bar;
        }
        return text + "]";
    }

    // n daily candles, oldest first, closes from 100 up by 1 and volumes 10 i.
    void Candles(int n)
    {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        list.Clear();
        for (int i = 0; i < n; ++i) {
            auto* c = new GameCenter::CandleChartData;
            c->key = DayKey(n - 1 - i);
            c->close = 100.0f + static_cast<float>(i);
            c->volume = 10 * i;
            list.Append(c);
        }
    }

    Page* OpenPrice(int width = 1480, int height = 914)
    {
        auto* page = new Page(frame);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(width, height);
        page->SetVisible(true);
        Run(0.1f);
        return page;
    }
    // The date button of period i pressed and released.
    static void ChoosePeriod(Page* page, int i)
    {
        Control* button = page->GetWidget(("DateTimeButton" + std::to_string(i)).c_str());
        ASSERT_NE(button, nullptr);
        page->SelectPeriod(button);
        page->Update(0.02f);
    }
    static void Send(Page* page, int id, int value = 0, bool* handledOut = nullptr)
    {
        UIEvent event(id, value, 0, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        if (handledOut)
            *handledOut = handled;
    }
    static int Alpha(uint32_t packed) { return static_cast<int>(packed >> 24); }
    static uint32_t RankColour(int rank) { return Page::GetRankColor(rank).ToRGBA32(); }
};
