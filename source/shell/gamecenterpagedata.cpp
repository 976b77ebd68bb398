/*
 * Stands between the page frames and the data service of the current window: requests are passed
 * on, and the lists the pages show are emptied or copied out. The service is looked up anew in
 * each call and no pointer to it is kept, so a call made without one does nothing or gives an
 * empty result. On a change of stock the lists have to be cleared before the new stock is
 * requested, since clearing also drops the replies still awaited.
 */
#include "source/shell/gamecenterpagedata.h"

#include "source/market/gamecenter.h"
#include "source/market/gamecenterquotes.h"

void GameCenterPageData::RequestMinuteKBars(const std::string& code)
{
    // The service is fetched and tested in one step. Without one the request is dropped and the
    // caller is not told, so a page must not count on a reply.
    if (GameCenter* center = GameCenter::Get())
        center->RequestMinuteKBars(code, false);
}

void GameCenterPageData::RequestStockSellBuyDetail(const std::string& code)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestStockSellBuyDetail(code, false);
}

void GameCenterPageData::RequestMatchDetails(const std::string& code, const std::string& exchange)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestMatchDetails(code, exchange, false);
}

void GameCenterPageData::RequestSellBuyGroup(const std::string& code)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestSellBuyGroup(code, false);
}

void GameCenterPageData::RequestLastAverageVolume(const std::string& code)
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestLastAverageVolume(code, false);
}

void GameCenterPageData::RequestToken()
{
    if (GameCenter* center = GameCenter::Get())
        center->RequestToken(true);
}

void GameCenterPageData::ResetToken()
{
    if (GameCenter* center = GameCenter::Get())
        center->ResetToken();
}

void GameCenterPageData::ClearStockLists()
{
    GameCenter* center = GameCenter::Get();
    if (!center)
        return;
    // First, so that no reply for the previous stock lands after the emptying.
    center->ForgetStockReplies();
    center->BasicDataList().Clear();
    center->CorporateList().Clear();
    // The candles are kept in one list per period, so each of the three has to be emptied; a
    // period added to the service needs its place here too.
    for (int period : {GameCenter::kCandleDay, GameCenter::kCandleWeek, GameCenter::kCandleMonth})
        center->CandleList(period).Clear();
    center->CapitalExpenditureList().Clear();
    center->IndicatorList().Clear();
    center->PunishList().Clear();
    center->SeasonDividendList().Clear();
    center->HoldingDistributionList().Clear();
    center->SupervisorList().Clear();
    center->SupervisorDetailList().Clear();
    center->ShareHolderList().Clear();
    center->MonthlyRevenueList().Clear();
    center->PerformanceList().Clear();
    center->ETFDividendList().Clear();
    center->FundsNetFlowList().Clear();
    center->ClearBuySellTop15();
    // The calendar page would show the previous stock's events under the
    // new stock's name; the chip page its chip figures.
    center->StockCalendarList().Clear();
    center->StockChipList().Clear();
    center->LargeTradingList().Clear();
    center->ClearNews();
    center->ClearKLineHistories();
    center->ClearPriceVolumes();
}

// Copies the rows out, so the caller can read them without the list's lock or a reference to its
// items. The count is not asked for beforehand: the walk goes on from index 0 until Get gives
// null, so an empty list gives an empty vector.
std::vector<ViewPageframeUI::LargeTradeRow> GameCenterPageData::GetLargeTrades()
{
    std::vector<ViewPageframeUI::LargeTradeRow> rows;
    GameCenter* center = GameCenter::Get();
    if (!center)
        return rows;
    GCArray<GameCenter::LargeTradingData>& list = center->LargeTradingList();
    for (int32_t i = 0;; ++i) {
        // One row at a time under the list's lock; a reload in between ends
        // the walk early (a null row).
        RefPtr<GameCenter::LargeTradingData> item = list.Get(static_cast<uint32_t>(i));
        if (!item)
            break;
        ViewPageframeUI::LargeTradeRow row;
        row.date = item->date;
        row.time = item->time;
        // Four is the number of net figures copied per row; both arrays must hold at least that
        // many.
        for (int k = 0; k < 4; ++k)
            row.net[k] = item->net[k];
        rows.push_back(row);
    }
    return rows;
}
