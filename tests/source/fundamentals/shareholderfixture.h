#pragma once
// The shareholder-structure page as page 7 of a stock page frame, with lists
// the tests fill as a synthetic market of weeks: weekly candles (oldest
// first) on Fridays, the holding distribution of the same weeks (newest
// first) and insiders' records under the candle dates.
#include "holdingfixture.h"

#include "Vexo/ui/uievent.h"
#include "source/fundamentals/analyseshareholderui.h"
#include "source/market/gamecenterquotes.h"

#include <ctime>
#include <string>
#include <vector>

class ShareholderFixture : public HoldingPageFixture<AnalyseShareholderUI, 7> {
protected:
    // One week of the market. Level k holds holders (k + 1) x 10, shares
    // sharesAt(k) and percentage percentAt(k).
    struct Week {
        std::string key;
        float close = 100.0f;
        int32_t holders = 1000;
        int32_t totalShares = 500000;
        float shares[15] = {};
        float holdersAt[15] = {};
        float percent[15] = {};
        bool insiders = true;
        int32_t insiderShares[3] = {1000, 2000, 3000};
        int32_t insiderTotal = 1000000;
    };

    // yyyymmdd of the Friday n weeks after 2025-11-07.
    static std::string Friday(int n, int dayShift = 0)
    {
        const time_t base = 1762473600;  // 2025-11-07 00:00 UTC
        const time_t t = base + static_cast<time_t>(n) * 7 * 86400 + static_cast<time_t>(dayShift) * 86400;
        tm day{};
        gmtime_r(&t, &day);
        char key[40];
        std::snprintf(key, sizeof key, "%04d%02d%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
        return key;
    }
    // n plain weeks: level k has shares 100 x (k + 1) + w, percentage
    // (k + 1) / 1.2 (they add up to 100) plus 0.1 x w x (k mod 3), and
    // holders k + 1.
    static std::vector<Week> Weeks(int n)
    {
        std::vector<Week> weeks(static_cast<size_t>(n));
        for (int w = 0; w < n; ++w) {
            Week& week = weeks[static_cast<size_t>(w)];
            week.key = Friday(w);
            week.close = 100.0f + static_cast<float>(w);
            for (int k = 0; k < 15; ++k) {
                week.shares[k] = static_cast<float>(100 * (k + 1) + w);
                week.holdersAt[k] = static_cast<float>(k + 1);
                week.percent[k] = static_cast<float>(k + 1) / 1.2f + 0.1f * static_cast<float>(w * (k % 3));
            }
        }
        return weeks;
    }
    // Candles of the given keys (every week when empty), distribution of the
    // weeks, insiders of the weeks that have them.
    void Fill(const std::vector<Week>& weeks, std::vector<std::string> candleKeys = {})
    {
        auto& candles = center->CandleList(GameCenter::kCandleWeek);
        auto& distribution = center->HoldingDistributionList();
        auto& insiders = center->SupervisorList();
        candles.Clear();
        distribution.Clear();
        insiders.Clear();
        if (candleKeys.empty())
            for (const Week& week : weeks)
                candleKeys.push_back(week.key);
        for (size_t i = 0; i < candleKeys.size(); ++i) {
            auto* candle = Append(candles);
            candle->key = candleKeys[i];
            const float close = i < weeks.size() ? weeks[i].close : 100.0f;
            candle->close = close;
            candle->high = close + 2;
            candle->low = close - 2;
        }
        center->SetCandleSymbol(GameCenter::kCandleWeek, kListed);
        for (size_t i = weeks.size(); i-- > 0;) {
            const Week& week = weeks[i];
            auto* record = Append(distribution);
            record->key = week.key;
            record->value3 = week.holders;
            record->value4 = week.totalShares;
            for (int k = 0; k < 15; ++k) {
                record->levels[k][0] = week.holdersAt[k];
                record->levels[k][1] = week.shares[k];
                record->levels[k][2] = week.percent[k];
            }
        }
        for (const Week& week : weeks) {
            if (!week.insiders)
                continue;
            auto* record = Append(insiders);
            record->key = week.key;
            record->value2 = week.insiderShares[0];
            record->value3 = week.insiderShares[1];
            record->value4 = week.insiderShares[2];
            record->value5 = week.insiderTotal;
        }
    }
    void Send(int id, int value, intptr_t data = 0)
    {
        bool handled = false;
        page->OnEvent(UIEvent(id, value, data, nullptr), &handled);
        lastHandled = handled;
    }
    void Frames(int n, float dt = 0.02f)
    {
        for (int i = 0; i < n; ++i)
            page->Update(dt);
    }
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& row : page->GetWeekRows())
            keys.push_back(row.Key);
        return keys;
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const auto& row : page->GetWeekRows())
            labels.push_back(row.AxisLabel);
        return labels;
    }

    bool lastHandled = false;
};
