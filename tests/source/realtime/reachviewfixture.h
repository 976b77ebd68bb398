#pragma once
// The pool-history page under test: the intraday fixture's page frame, the
// School's pool histories delivered as feed messages (robot 2) or put in
// its lists by hand (robot 1), and the data service's minute history,
// daily candles and corporate rows set by hand.
#include "intradaychartfixture.h"
#include "loopbackhostguard.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/ui/uievent.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/market/gamecentercompany.h"
#include "source/realtime/reachviewui.h"
#include "support/fakeinternet.h"

#include <cstdio>
#include <string>
#include <vector>

class ReachViewTest : public IntradayChartTest {
protected:
    LoopbackHostGuard host;

    void SetUp() override
    {
        // Robot 1's requests fail at once instead of reaching for a host.
        internet.online = false;
        SchoolStomp::SetInternetState(&internet);
        IntradayChartTest::SetUp();
    }
    void TearDown() override
    {
        IntradayChartTest::TearDown();
        SchoolStomp::SetInternetState(nullptr);
    }

    // One pool event of the test stock on day dd of the test month.
    struct Event {
        int day, hour, minute, second;
        const char* spreadType;
        float rate;
        float price = 600.0f;
    };
    // One daily candle: its date key and prices.
    struct Day {
        std::string key;
        float open, high, low, close;
        int volume;
    };

    static std::string EventJson(const Event& e, const char* code = kListed)
    {
        char row[320];
        std::snprintf(row, sizeof row,
                      "{\"stockNo\":\"%s\",\"stockName\":\"Name\",\"spreadType\":\"%s\",\"time\":\"%04d/%02d/%02d "
                      "%02d:%02d:%02d\",\"price\":\"%.2f\",\"pxSpread\":\"1\",\"pxSpreadRate\":\"%.2f\"}",
                      code, e.spreadType, kYear, kMonth, e.day, e.hour, e.minute, e.second, e.price, e.rate);
        return row;
    }
    static std::string PoolBody(const std::vector<Event>& events)
    {
        std::string body = "{\"result\":1,\"stocks\":[";
        for (size_t i = 0; i < events.size(); ++i)
            body += (i ? "," : "") + EventJson(events[i]);
        return body + "]}";
    }
    // Robot 2's feed: the stock's daily history and the pool-wide one.
    void SendDaily(bool shortSide, const std::vector<Event>& events)
    {
        const std::string topic =
            std::string(shortSide ? "/topic/poolEmptyHistoryDaily." : "/topic/poolHistoryDaily.") + kListed;
        school->OnMessage(topic, topic, PoolBody(events));
    }
    void SendPool(bool shortSide, const std::vector<Event>& events)
    {
        const std::string topic = shortSide ? "/topic/shortPoolHistory" : "/topic/poolHistory";
        school->OnMessage(topic, topic, PoolBody(events));
    }
    // Robot 1's pool-wide list, as its HTTP reply fills it.
    void PutPool(bool shortSide, const std::vector<Event>& events)
    {
        for (const Event& e : events) {
            auto* item = new SchoolStomp::PoolItem;
            item->stockNo = kListed;
            item->time.tm_year = kYear - 1900;
            item->time.tm_mon = kMonth - 1;
            item->time.tm_mday = e.day;
            item->time.tm_hour = e.hour;
            item->time.tm_min = e.minute;
            item->time.tm_sec = e.second;
            item->spreadType = e.spreadType;
            item->pxSpreadRate = e.rate;
            item->price = e.price;
            school->poolHistoryLists[shortSide ? 1 : 0].Append(item);
        }
    }

    // The 1-minute history: n bars from 09:01 (each named by its end),
    // closes walking from start by step.
    void SetMinuteHistory(int n, float start, float step, int volume = 10)
    {
        std::string text = "[";
        for (int i = 0; i < n; ++i) {
            const int end = 9 * 60 + i + 1;
            const float close = start + step * static_cast<float>(i);
            const float open = i ? close - step : close;
            char row[320];
            std::snprintf(row, sizeof row,
                          "%s{\"date\":\"20261211\",\"hhmm\":\"%02d%02d\",\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,"
                          "\"close\":%.2f,\"volume\":%d}",
                          i ? "," : "", end / 60, end % 60, open, std::max(open, close), std::min(open, close), close,
                          volume);
            text += row;
        }
        center->SetKLineHistory(1, kListed, text + "]");
    }
    void SetDays(const std::vector<Day>& days)
    {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        list.Clear();
        for (const Day& d : days) {
            auto* candle = new GameCenter::CandleChartData;
            candle->key = d.key;
            candle->open = d.open;
            candle->high = d.high;
            candle->low = d.low;
            candle->close = d.close;
            candle->volume = d.volume;
            list.Append(candle);
        }
    }
    // n days of December and January keyed 2026MMDD, closes rising by one.
    static std::vector<Day> Days(int n, float start = 100.0f, int volume = 10)
    {
        std::vector<Day> out;
        for (int i = 0; i < n; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "2026%02d%02d", 1 + i / 28, 1 + i % 28);
            const float c = start + static_cast<float>(i);
            out.push_back({key, c - 0.5f, c + 1.0f, c - 1.0f, c, volume});
        }
        return out;
    }
    void AddCorporate(const char* key, int v5, int v12, int v19)
    {
        auto* row = new GameCenter::CorporateData;
        row->key = key;
        row->value5 = v5;
        row->value12 = v12;
        row->value19 = v19;
        center->CorporateList().Append(row);
    }

    ReachViewUI* OpenReach()
    {
        OpenFrame(kListed, Quote{}, {});
        return OpenChart<ReachViewUI>();
    }
    // The list's rows as "cell|cell|cell|cell".
    static std::vector<std::string> Rows(const ReachViewUI* page)
    {
        std::vector<std::string> rows;
        const std::vector<std::string>& items = page->GetItemList()->Items;
        for (size_t i = 0; i + 3 < items.size(); i += 4)
            rows.push_back(items[i] + "|" + items[i + 1] + "|" + items[i + 2] + "|" + items[i + 3]);
        return rows;
    }
    static bool Send(UI* ui, int id, int value = 0)
    {
        bool handled = false;
        ui->OnEvent(UIEvent(id, value, 0, nullptr), &handled);
        return handled;
    }
    static void Press(Button* button)
    {
        button->handlers.onMouseDown(button, 0, 1, 1);
        button->handlers.onMouseUp(button, 0, 1, 1);
    }

    FakeInternet internet;
};
