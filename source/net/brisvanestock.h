#pragma once
#include "source/net/kbar.h"
#include "source/net/matchrow.h"
#include "source/net/minuterow.h"
#include "source/net/subscription.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class MarkupNode;

// One stock on the Brisvane stock feed: its last live quote as texts, the
// day's trades as MatchRow, and whatever the data service hands over for it
// (the day's match list, sell/buy totals, K-bar, candle, flow and
// average-volume texts). Lives in the stock client and is read and written
// on the main thread only: the client queues hand-overs from other threads
// and applies them in its tick.
class BrisvaneStock : public Subscription {
public:
    // Room made for the day's trades of an active stock while a match list
    // is merged page by page (from its first full page on); once the list is
    // complete, room beyond a quarter more than the rows held (and kRowSlack)
    // is given back.
    static constexpr size_t kRowReserve = 100000;
    static constexpr size_t kRowSlack = 1024;
    // A match list page of the data service.
    static constexpr int kMatchPage = 8000;

    BrisvaneStock();

    bool IsEmpty() const override { return match_.empty(); }
    void Reset() override;
    void ClearHistory() override;
    // One live quote message; false when it is not JSON.
    bool ParseBody(const std::string& text) override;

    // Hand-overs of the data service.
    void SetMatchPayload(const std::string& body);
    void SetSellBuy(const std::string& body);
    // Intervals 1, 3, 5, 15, 30 and 60; any other stores nothing.
    void SetKBarsText(int interval, const std::string& body);
    void SetMinuteKBarsText(const std::string& body) { minuteKBarsText_ = body; }
    void SetExtraMinuteText(const std::string& body) { extraMinuteText_ = body; }
    void SetAuxText(const std::string& body) { auxText_ = body; }
    // Candles 1, 2 and 3; any other stores nothing.
    void SetCandleText(int index, const std::string& body);

    // Whether live trades are kept as rows (so by default). A stock no
    // screen shows keeps none: its quote and handed-over texts still come,
    // and a page that opens it asks for the day's list, which replaces the
    // rows anyway. Turned off, the rows and their volume sums go and their
    // room is given back; turned on again, rows start from the next trade.
    void KeepTrades(bool keep);
    bool KeepsTrades() const { return keepTrades_; }

    // Merges a waiting match list into the rows: the first page replaces
    // them; a page of other than 8000 matches completes the list and sorts it.
    void MergeMatches();

    const std::vector<MatchRow>& GetRows() const { return rows_; }
    bool GetMatchRow(MatchRow& row) const;
    bool GetLastMatch(double& price, int& volume, int& secondVolume, double& price3, std::string& time,
                      double& quote1, double& quote2) const;
    bool GetBullBearRef(double& bull, double& bear, double& reference) const;
    bool GetDayHighLow(double& high, double& low) const;
    bool GetExchange(std::string& exchange) const;
    bool GetBuySell(int& buy, int& sell) const;
    bool GetBuySellAmount(double& buyAmount, double& sellAmount) const;
    std::string GetKBarsText(int interval) const;
    std::string GetExtraMinuteText() const { return extraMinuteText_; }
    void GetAuxQuote(float& out) const;
    bool BuildMinuteBars(std::vector<KBar>& out) const;
    bool BuildMinuteRows(std::vector<MinuteRow>& out) const;
    // Volume of the rows whose time starts with the first 16 characters of
    // time (one minute). Kept as running sums, so a quote event costs the
    // same whatever the day's trade count.
    int SumMinuteVolume(const std::string& time) const;
    int SumVolume() const;

    const std::string& BullBearRefPx() const { return bullBearRefPx_; }
    const std::string& Match() const { return match_; }
    const std::string& DayHighLow() const { return dayHighLow_; }
    const std::string& Exchange() const { return exchange_; }
    const std::string& Sell() const { return sell_; }
    const std::string& Buy() const { return buy_; }
    const std::string& Total() const { return total_; }
    const std::string& MinuteKBarsText() const { return minuteKBarsText_; }
    // Candles 1 to 3; empty for any other.
    const std::string& CandleText(int index) const;
    const std::string& AuxText() const { return auxText_; }
    int TradingSession() const { return tradingSession_; }
    int MergeCount() const { return mergeCount_; }
    bool Appended() const { return appended_; }
    bool PreOpen() const { return preOpen_; }
    bool ClosingAuction() const { return closingAuction_; }
    bool Today() const { return today_; }
    bool Merged() const { return merged_; }

private:
    void ReadQuote(MarkupNode& root);
    void AppendLiveMatch(const std::string& text);
    void AppendRow(const MatchRow& row);
    // Whether the rows already hold a live trade: the day's list and the feed
    // overlap, so a trade can come live after a list that holds it.
    bool HoldsTrade(const MatchRow& row) const;
    void ClearRows();
    // The K-bar text field of an interval, or null for one that is not kept.
    static std::string BrisvaneStock::* KBarsTextFor(int interval);

    std::string bullBearRefPx_;
    std::string match_;
    std::string dayHighLow_;
    std::string exchange_;
    std::string sell_;
    std::string buy_;
    std::string total_;
    int tradingSession_ = -1;
    std::vector<MatchRow> rows_;
    std::string minuteKBarsText_;
    std::string kbarsText1_;
    std::string extraMinuteText_;
    std::string kbarsText3_;
    std::string kbarsText5_;
    std::string kbarsText15_;
    std::string kbarsText30_;
    std::string kbarsText60_;
    std::string candleText1_;
    std::string candleText2_;
    std::string candleText3_;
    std::string auxText_;
    int mergeCount_ = 0;
    bool appended_ = false;
    bool preOpen_ = false;
    bool closingAuction_ = false;
    bool today_ = true;
    bool merged_ = false;
    bool keepTrades_ = true;

    // Running volume sums of rows: per minute ("YYYY/MM/DD HH:MM") and in all.
    std::unordered_map<std::string, int64_t> minuteVolume_;
    int64_t totalVolume_ = 0;
    // The highest trade serial the rows hold, and the day of its trade.
    int heldSerial_ = 0;
    std::string heldSerialDay_;
};
