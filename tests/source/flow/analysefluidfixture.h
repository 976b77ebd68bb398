#pragma once
// The valuation band page on the program's layout, inside a page frame that
// shows 2330, with the data service's daily candles and quarterly
// performance rows filled by hand.
#include "analyselegalfixture.h"

#include "source/flow/analysefluidui.h"
#include "source/market/gamecentercompany.h"

#include <string>
#include <utility>
#include <vector>

class AnalyseFluidTest : public AnalyseLegalTest {
protected:
    struct Quarter {
        std::string key;
        double eps;
        double book;
    };
    struct Candle {
        std::string date;
        float close;
    };

    // Performance rows as given (newest first): column 10 the earnings per
    // share, column 12 the book value per share.
    void FillQuarters(const std::vector<Quarter>& quarters)
    {
        GCArray<GameCenter::PerformanceData>& list = center->PerformanceList();
        list.Clear();
        for (const Quarter& q : quarters) {
            auto* item = new GameCenter::PerformanceData;
            item->key = q.key;
            item->cells[10 - 1].value = q.eps;
            item->cells[12 - 1].value = q.book;
            list.Append(item);
        }
    }
    // Sixteen quarters 2022Q1 .. 2025Q4 where quarter j (oldest 0) earns
    // j + 1 and is worth 10 (j + 1): window w sums to 4w + 10.
    void FillSixteenQuarters()
    {
        std::vector<Quarter> quarters;
        for (int j = 15; j >= 0; --j)
            quarters.push_back({QuarterKey(2022 + j / 4, j % 4 + 1), j + 1.0, 10.0 * (j + 1)});
        FillQuarters(quarters);
    }
    static std::string QuarterKey(int year, int quarter)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%04d%02d", year, quarter);
        return text;
    }

    void FillCandles(const std::vector<Candle>& candles)
    {
        GCArray<GameCenter::CandleChartData>& list = center->CandleList(GameCenter::kCandleDay);
        list.Clear();
        for (const Candle& c : candles) {
            auto* item = new GameCenter::CandleChartData;
            item->key = c.date;
            item->open = item->high = item->low = item->close = c.close;
            list.Append(item);
        }
    }
    // count calendar days ending at last (YYYYMMDD), closes from close(i).
    template <class Close>
    void FillDays(int count, int lastYear, int lastMonth, int lastDay, Close close)
    {
        std::vector<Candle> candles;
        for (int i = 0; i < count; ++i)
            candles.push_back({DateKey(lastYear, lastMonth, lastDay, count - 1 - i), close(i)});
        FillCandles(candles);
    }
    static std::string DateKey(int year, int month, int day, int daysBack)
    {
        tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day - daysBack;
        const time_t s = timegm(&t);
        gmtime_r(&s, &t);
        char text[48];
        std::snprintf(text, sizeof text, "%04d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
        return text;
    }

    AnalyseFluidUI* OpenFluid()
    {
        auto* page = new AnalyseFluidUI(frame);
        EXPECT_TRUE(page->Open(false));
        page->ResizeTo(1480, 914);
        page->SetVisible(true);
        Run(0.2f);
        return page;
    }
    static bool Send(AnalyseFluidUI* page, int id, int value = 0, intptr_t data = 0)
    {
        UIEvent event(id, value, data, nullptr);
        bool handled = false;
        page->OnEvent(event, &handled);
        return handled;
    }
    static Control* Widget(AnalyseFluidUI* page, const std::string& name)
    {
        Control* control = page->GetWidget(name.c_str());
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    static void DoubleClick(AnalyseFluidUI* page, int x)
    {
        Control* chart = page->GetWidget("PerPanel");
        ASSERT_NE(chart, nullptr);
        page->OnChartDoubleClick(chart, 1, x, 100);
    }
    static int RowX(AnalyseFluidUI* page, int i)
    {
        return static_cast<int>((i + 0.5f) * page->GetRowWidth() + page->GetOriginX());
    }
};
