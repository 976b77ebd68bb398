// The chips, broker-branch and main-force pages' figures from any data
// service content: daily candles with
// any keys and prices, top-15 rows of any shape and count on either side,
// broker daily rows of any broker and date, any period and any pointer.
// The page (without its layout) builds its bars, tables, summary and date
// window without reading past a list, keeps one broker figure per bar and a
// strength ratio within 0 to 1, and picks a bar in range or none. The branch
// page joins the daily rows to the candles by date (the first row of a date
// wins), the main-force page joins positional indicator rows of any length,
// and their scales hold every value and span multiples of 4.
// Input: a JSON object {"days": n, "candles": [[key, open, high, low, close,
// volume], ...], "buyTop15": [rows], "sellTop15": [rows], "daily": [rows],
// "indicators": [[column 0, column 1, ...], ...], "cursor": x} as
// tests/fuzz/make_chipspage_seeds.py writes them.
#include "Vexo/base/valuetext.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "source/flow/analysebrokerui.h"
#include "source/flow/analysechipsui.h"
#include "source/flow/analysemainforceui.h"
#include "source/frame/customuimanager.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecenterbroker.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using G = GameCenter;

std::vector<G::BrokerTradeRow> Rows(MarkupNode& reply, const char* name)
{
    std::vector<G::BrokerTradeRow> out;
    MarkupNode* list = reply.FindChild(name);
    for (size_t i = 0; list && i < list->ChildCount() && i < 64; ++i) {
        out.emplace_back();
        out.back().FromJson(list->ChildAt(i));
    }
    return out;
}

template <class T>
T Number(MarkupNode& row, size_t column)
{
    T value{};
    if (column < row.ChildCount())
        ParseValue<T>(row.ChildAt(column).Value(), &value);
    return value;
}

void CheckBranchJoin(G& center, const std::vector<G::BrokerTradeRow>& daily)
{
    std::vector<std::string> keys;
    GCArray<G::CandleChartData>& candles = center.CandleList(G::kCandleDay);
    for (int i = 0; i < candles.Count(); ++i)
        keys.push_back(candles.Get(static_cast<uint32_t>(i))->key);
    const std::vector<AnalyseBrokerUI::BranchDay> joined = AnalyseBrokerUI::JoinBranchDays(keys, daily);
    Check(joined.size() == keys.size());
    for (size_t k = 0; k < keys.size(); ++k) {
        AnalyseBrokerUI::BranchDay want(0, 0);
        for (const G::BrokerTradeRow& r : daily) {
            if (r.date == keys[k]) {
                want = {static_cast<int32_t>(r.buy_volume / 1000u), static_cast<int32_t>(r.sell_volume / 1000u)};
                break;
            }
        }
        Check(joined[k] == want);
        Check(joined[k].first >= 0 && joined[k].second >= 0);
    }
    // Without a broker frame the page has no branch: rows without figures.
    AnalyseBrokerUI page(nullptr);
    page.BuildRows();
    Check(page.GetRows().size() <= keys.size());
    for (const AnalyseBrokerUI::KLineBarRow& row : page.GetRows()) {
        Check(row.bar.texts[AnalyseBrokerUI::kDateKey].size() >= 8);
        Check(row.brokerBuy == 0 && row.brokerSell == 0);
    }
    page.HitTestCursor();
    page.ShowReadout();
    Check(page.GetCursorIndex() >= -1 && page.GetCursorIndex() < static_cast<int>(page.GetRows().size()));
}

void CheckMainforce(G& center, MarkupNode& reply)
{
    if (MarkupNode* rows = reply.FindChild("indicators")) {
        for (size_t i = 0; i < rows->ChildCount() && i < 300; ++i) {
            auto* row = new G::IndicatorData;
            row->FromJson(rows->ChildAt(i));
            center.IndicatorList().Append(row);
        }
    }
    AnalyseMainforceUI page(nullptr);
    page.BuildRows();
    Check(page.GetRows().size() <= static_cast<size_t>(center.CandleList(G::kCandleDay).Count()));
    int64_t creditHi = 0, creditLo = 0;
    float lineHi = -1e9f, lineLo = 1e9f;
    for (const AnalyseMainforceUI::MainforceRow& row : page.GetRows()) {
        creditHi = std::max<int64_t>(creditHi, row.creditValue);
        creditLo = std::min<int64_t>(creditLo, row.creditValue);
        for (float v : {row.forienerValue1, row.forienerValue2}) {
            if (std::isfinite(v)) {
                lineHi = std::max(lineHi, v);
                lineLo = std::min(lineLo, v);
            }
        }
    }
    const int32_t top = AnalyseMainforceUI::BarScale(creditHi, creditLo);
    Check(top % 4 == 0 && top >= 0);
    Check(top >= std::min<int64_t>(std::max(creditHi, -creditLo), 0x7ffffffc));
    int32_t bottom = 0, lineTop = 0;
    AnalyseMainforceUI::LineScale(lineLo, lineHi, bottom, lineTop);
    Check(bottom <= lineTop && (static_cast<int64_t>(lineTop) - bottom) % 4 == 0);
    if (lineLo <= lineHi && lineLo > -1e9f)
        Check(static_cast<double>(bottom) <= lineLo);
    int sign = 0;
    for (const std::string& item : page.GetRows().empty() ? std::vector<std::string>{} : std::vector<std::string>{"0", "x", "-1"})
        Check(!AnalyseMainforceUI::CellDisplay(1, item, &sign).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    MarkupNode reply;
    if (!JsonDocument(&reply).Parse(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    static CustomUIManager* manager = new CustomUIManager;  // the page's screen manager, kept for the run
    (void)manager;
    G center(nullptr);
    G::SetMain(&center);
    if (MarkupNode* candles = reply.FindChild("candles")) {
        for (size_t i = 0; i < candles->ChildCount() && i < 300; ++i) {
            MarkupNode& row = candles->ChildAt(i);
            auto* c = new G::CandleChartData;
            c->key = row.ChildCount() > 0 ? row.ChildAt(0).Value() : row.Value();
            c->open = Number<float>(row, 1);
            c->high = Number<float>(row, 2);
            c->low = Number<float>(row, 3);
            c->close = Number<float>(row, 4);
            c->volume = Number<int>(row, 5);
            center.CandleList(G::kCandleDay).Append(c);
        }
    }
    int days = 1;
    if (MarkupNode* d = reply.FindChild("days"))
        ParseValue<int>(d->Value(), &days);
    G::BuySellTop15Data top15;
    const int pair = G::BuySellTop15Data::PairOf(days);
    if (pair >= 0) {
        top15.buys[pair] = Rows(reply, "buyTop15");
        top15.sells[pair] = Rows(reply, "sellTop15");
    }
    top15.daily = Rows(reply, "daily");
    if (!top15.daily.empty())
        top15.dailyBrokerId = top15.daily.front().broker_id;
    center.SetBuySellTop15(top15);
    {
        AnalyseChipsUI page(nullptr);
        page.SetDays(days);
        page.RebuildBars();
        page.BuildBrokerTables();
        page.TakeBrokerDaily();
        page.ApplyDateWindow();
        Check(page.GetBars().size() <= AnalyseChipsUI::kMaxBars);
        Check(page.GetBrokerDays().size() == page.GetBars().size());
        for (const KLineBar& bar : page.GetBars())
            Check(bar.texts[AnalyseChipsUI::kDateKey].size() >= 8);
        const float ratio = page.GetStrengthRatio();
        Check(ratio >= 0.0f && ratio <= 1.0f);
        Check(page.GetVisibleCount() >= 0);
        int x = 0;
        if (MarkupNode* cursor = reply.FindChild("cursor"))
            ParseValue<int>(cursor->Value(), &x);
        page.OnChartDoubleClick(nullptr, 1, x, 0);
        Check(page.GetCursorIndex() >= -1 && page.GetCursorIndex() < static_cast<int>(page.GetBars().size()));
        page.Update(0.02f);
        page.RefreshDayTexts();
    }
    CheckBranchJoin(center, top15.daily);
    CheckMainforce(center, reply);
    G::SetMain(nullptr);
    return 0;
}
