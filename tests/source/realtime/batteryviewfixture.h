#pragma once
// The battery page under test: the intraday fixture's page frame with the
// stock's feed holding a 5-minute K-bar text built from a table of bars,
// and the School's battery list of the stock delivered as a feed message.
#include "intradaychartfixture.h"
#include "loopbackhostguard.h"

#include "Vexo/html/htmlviewer.h"
#include "Vexo/widgets/button.h"
#include "Vexo/widgets/label.h"
#include "source/realtime/batteryviewui.h"

#include <cstdio>
#include <string>
#include <vector>

class BatteryViewTest : public IntradayChartTest {
protected:
    LoopbackHostGuard host;

    // One 5-minute bar: its hhmm on the test day and its prices and volume.
    struct FiveMinutes {
        int hhmm;
        float open, high, low, close;
        int volume;
    };
    // One School figure pair at a bar's hhmm.
    struct Figure {
        int hhmm;
        int battery, codeTable;
    };

    static std::string FiveMinuteText(const std::vector<FiveMinutes>& bars)
    {
        std::string text = "{\"kbars\":[";
        for (size_t i = 0; i < bars.size(); ++i) {
            const FiveMinutes& b = bars[i];
            char row[320];
            std::snprintf(row, sizeof row,
                          "%s{\"date\":\"20261211\",\"hhmm\":\"%04d\",\"open\":%.2f,\"high\":%.2f,\"low\":%.2f,"
                          "\"close\":%.2f,\"volume\":%d}",
                          i ? "," : "", b.hhmm, b.open, b.high, b.low, b.close, b.volume);
            text += row;
        }
        return text + "]}";
    }
    // n bars every 5 minutes from 09:05, closes walking from start by step.
    static std::vector<FiveMinutes> Day(int n, float start, float step, int volume = 10)
    {
        std::vector<FiveMinutes> out;
        for (int i = 0; i < n; ++i) {
            const int minutes = 9 * 60 + 5 * (i + 1);
            const float close = start + step * static_cast<float>(i);
            const float open = i ? close - step : close;
            out.push_back({minutes / 60 * 100 + minutes % 60, open, std::max(open, close) + 0.5f,
                           std::min(open, close) - 0.5f, close, volume});
        }
        return out;
    }
    static int Hhmm(int index)
    {
        const int minutes = 9 * 60 + 5 * (index + 1);
        return minutes / 60 * 100 + minutes % 60;
    }

    void SetBars(const std::vector<FiveMinutes>& bars)
    {
        if (BrisvaneStock* feed = frame->GetSubscription())
            feed->SetKBarsText(5, FiveMinuteText(bars));
    }
    void SendFigures(const std::vector<Figure>& figures)
    {
        std::string body = "[";
        for (size_t i = 0; i < figures.size(); ++i) {
            char row[160];
            std::snprintf(row, sizeof row, "%s{\"time\":\"20261211%04d\",\"battery\":\"%d\",\"codeTable\":\"%d\"}",
                          i ? "," : "", figures[i].hhmm, figures[i].battery, figures[i].codeTable);
            body += row;
        }
        body += "]";
        const std::string topic = std::string("/topic/batteryCodeTable.") + kListed;
        school->OnMessage(topic, topic, body);
    }

    // A shown battery page over the frame with these bars (and figures).
    BatteryViewUI* OpenBattery(const std::vector<FiveMinutes>& bars, const std::vector<Figure>& figures = {},
                               Quote q = Quote{})
    {
        OpenFrame(kListed, q, {});
        SetBars(bars);
        if (!figures.empty())
            SendFigures(figures);
        auto* page = OpenChart<BatteryViewUI>();
        page->Rebuild();
        return page;
    }

    static bool Send(UI* ui, int id, int value = 0)
    {
        bool handled = false;
        ui->OnEvent(UIEvent(id, value, 0, nullptr), &handled);
        return handled;
    }
    static std::string Text(const HTMLViewer* viewer) { return viewer ? viewer->Document.GetText(false) : ""; }
};
