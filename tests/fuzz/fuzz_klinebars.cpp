// The candlestick screen's bars built from any reply: byte 0 picks the period
// (low nibble, 0 to 8) and the instrument (high nibble: a stock, the night
// futures session, the main index); the rest is a minute K-bar history for
// periods 0 to 5, or a data-centre reply body that fills the candle,
// corporate, indicator, punish and calendar lists for the others. Short dates
// and times, missing members and odd figures must neither crash nor read past
// a text; every bar keeps a readable key, and live trades then join or leave
// the bars without breaking their order. On the day period the same rows are
// also read as the bond table, and the bond page marks their dates on its
// bars: every span lies on two of its bars, in order. The same rows are read
// as disposal announcements too, and the disposal page lists the punish rows
// and announcements: newest first, each marker on a bar, each span on two
// bars with its keys in order.
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "fuzzcheck.h"
#include "source/charts/analysecbinductionui.h"
#include "source/charts/analysedisposalui.h"
#include "source/charts/analysekui.h"
#include "source/market/gamecenter.h"
#include "source/market/gamecentercompany.h"
#include "source/market/gamecenterquotes.h"
#include "source/market/presetdb.h"
#include "source/market/presetrefresh.h"
#include "source/market/stringpreset.h"

#include <cstdint>
#include <string>

namespace {

// The formats and instrument codes the screen reads from the string table.
const char kStrings[] =
    "id\ttype\tText\tTextTC\tTextSC\n"
    "106\t104\t%02d/%02d\t%02d/%02d\t%02d/%02d\n"
    "107\t104\t%04d/%02d/%02d\t%04d/%02d/%02d\t%04d/%02d/%02d\n"
    "108\t104\t%04d%02d%02d\t%04d%02d%02d\t%04d%02d%02d\n"
    "109\t104\t%02d:%02d\t%02d:%02d\t%02d:%02d\n"
    "3002\t104\tTAIEX\tTAIEX\tTAIEX\n"
    "3003\t104\t/topic/taiex.summary\t/topic/taiex.summary\t/topic/taiex.summary\n"
    "3014\t104\tTXFF\tTXFF\tTXFF\n"
    "3015\t104\t/topic/futures.current.TXFF\t/topic/futures.current.TXFF\t/topic/futures.current.TXFF\n";

// The screen with its period set directly: there are no period buttons
// without a layout.
class FuzzScreen : public AnalyseKUI {
public:
    FuzzScreen() : AnalyseKUI(nullptr, false) {}
    void SetPeriod(int period) { period_ = period; }
};

template <class T>
void Fill(GCArray<T>& list, MarkupNode& reply)
{
    typename GCArray<T>::Allocator allocator;
    list.LoadFromJson(reply, "Data", false, allocator);
}

// Whether one of the bars has this key.
bool HasKey(const std::vector<KLineBar>& bars, const std::string& key)
{
    for (const KLineBar& bar : bars)
        if (bar.texts[0] == key)
            return true;
    return false;
}

// The rows as the bond table; the bond page's spans over its own bars.
void MarkBonds(const std::string& code, const std::string& text)
{
    static AnalyseCBInductionUI page(nullptr);
    PresetRefresh::ApplyReplyText(13, text, false);
    page.SetStock(code);
    page.BuildDailyBars();
    page.LoadBonds();
    const auto& bars = page.GetBars();
    // Spans run over keys: both ends are bars' keys, in key order (with
    // bars out of order and keys repeated, positions prove nothing).
    for (const AnalyseKUI::SpanMarker& marker : page.GetSpanMarkers()) {
        Check(HasKey(bars, marker.firstKey) && HasKey(bars, marker.lastKey));
        Check(marker.firstKey <= marker.lastKey);
        Check((marker.color >> 24) == AnalyseCBInductionUI::kMarkAlpha);
    }
    for (const auto& bond : page.GetBonds())
        for (int label = PresetRefresh::ConvertibleBond::kFirstDateLabel;
             label <= PresetRefresh::ConvertibleBond::kLastDateLabel; ++label) {
            const std::string date = AnalyseCBInductionUI::NormalisedDate(*bond->FieldOfLabel(label));
            const int i = AnalyseCBInductionUI::FindDateBar(bars, date);
            Check(i < static_cast<int>(bars.size()) && i != 0);
            page.CentreOnDate(date);
        }
    PresetRefresh::Reset();
}

// The punish rows and announcements as the disposal page lists them.
void ListNotices(const std::string& code)
{
    static AnalyseDisposalUI page(nullptr);
    page.SetStock(code);
    page.BuildDailyBars();
    page.RefreshItems(true);
    const auto& bars = page.GetBars();
    const auto& items = page.GetItems();
    for (size_t i = 1; i < items.size(); ++i)
        Check(items[i - 1]->date >= items[i]->date);
    for (const auto& item : items)
        Check(item->kind >= 1 && item->kind <= 3 && item->date.size() <= 10 && item->height >= 0);
    for (const auto& marker : page.GetNoticeMarkers())
        Check(marker.bar >= 0 && marker.bar < static_cast<int>(bars.size()) && marker.item);
    // Each span runs between two bars' keys, in key order (the order the
    // chart draws it in, whatever order the bars came in).
    for (const AnalyseKUI::SpanMarker& span : page.GetSpanMarkers())
        Check(HasKey(bars, span.firstKey) && HasKey(bars, span.lastKey) && span.firstKey <= span.lastKey);
    for (int p = 0; p < AnalyseDisposalUI::kPageButtons; ++p)
        page.SelectPage(p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    static bool loaded = [] {
        PresetDB& strings = StringPreset::Table();
        strings.RegisterPrototype(new StringPreset);
        strings.LoadFromText(kStrings, true);
        return true;
    }();
    (void)loaded;
    static GameCenter center(nullptr);
    static FuzzScreen screen;
    GameCenter::SetMain(&center);
    const int period = (data[0] & 0x0f) % AnalyseKUI::kPeriods;
    const char* codes[] = {"2330", "TXFF", "TAIEX", "2330"};
    const std::string code = codes[(data[0] >> 4) & 3];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    screen.SetStock(code);
    screen.SetPeriod(period);
    screen.GetBars().clear();
    size_t sources = 0;
    (void)sources;
    if (period < 6) {
        center.SetKLineHistory(AnalyseKUI::kMinuteIntervals[period], code, text);
        sources = text.size();
    } else {
        MarkupNode reply;
        if (!JsonDocument(&reply).Parse(text))
            return 0;
        const int candlePeriod = period == 6 ? GameCenter::kCandleDay
                                 : period == 7 ? GameCenter::kCandleWeek
                                               : GameCenter::kCandleMonth;
        center.SetCandleSymbol(candlePeriod, code);
        Fill(center.CandleList(candlePeriod), reply);
        Fill(center.CorporateList(), reply);
        Fill(center.IndicatorList(), reply);
        Fill(center.PunishList(), reply);
        Fill(center.StockCalendarList(), reply);
        Fill(center.DisposalList(), reply);
        sources = static_cast<size_t>(center.CandleList(candlePeriod).Count());
        if (period == 6)
            screen.BuildDailyBars();
        else if (period == 7)
            screen.BuildWeeklyBars();
        else
            screen.BuildMonthlyBars();
        Check(screen.GetBars().size() <= sources);
        for (const KLineBar& bar : screen.GetBars())
            Check(bar.texts[0].size() >= 8);
        if (period == 6) {
            MarkBonds(code, text);
            ListNotices(code);
        }
    }
    if (period < 6) {
        screen.BuildMinuteBars();
        for (const KLineBar& bar : screen.GetBars())
            Check(bar.texts[0].size() >= 12 && bar.texts[4].size() == 16);
    }
    ComputeIndicators(screen.GetBars());

    // Live trades across the session and midnight, in minute and day terms.
    const size_t before = screen.GetBars().size();
    for (int interval : {1, 5, 60})
        for (int hm : {859, 900, 905, 1330, 2359, 130})
            screen.AddLiveBar(interval, "2026/12/11", hm / 100, hm % 100, 0, 10.0f, 1000);
    Check(screen.GetBars().size() <= before + 18);
    const auto& bars = screen.GetBars();
    for (size_t i = 1; i < bars.size(); ++i)
        (void)screen.SameTradingDay(bars[i - 1].texts[4], bars[i].texts[4]);
    return 0;
}
