// Texts the group pages read from replies and layouts: a bond's "yyyymmdd"
// date (never a negative count of days, whatever the bytes), a pool
// button's "hh:mm~hh:mm" range, money-flow values of any bit pattern, and
// the code a watch-list search result gives (a blank-free prefix of it),
// and a futures quote message read into a futures list row (texts only
// with a reference above 0).
#include "fuzzcheck.h"
#include "Vexo/ui/uievent.h"
#include "source/lists/bondlistui.h"
#include "source/lists/futuresui.h"
#include "source/lists/poolpageframeui.h"
#include "source/lists/stocksearch.h"
#include "source/lists/warrantflowrankingui.h"
#include "source/net/brisvanefuturestomp.h"
#include "source/net/feedbroadcast.h"
#include "source/net/subscribedfuture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace {

void CheckFuturesQuote(const std::string& body)
{
    static BrisvaneFutureStomp* feed = [] {
        FeedBroadcast::SetSink([](const UIEvent&) {});
        return new BrisvaneFutureStomp;
    }();
    const std::string topic = "/topic/futures.current.ABC";
    feed->ClearSubscriptions();
    auto future = std::make_unique<SubscribedFuture>();
    future->ParseBody(body);
    feed->AddSubscription(topic, std::move(future));
    FuturesUI::QuoteRow row;
    row.topic = topic;
    const bool refreshed = row.FormatTexts(feed);
    Check(refreshed == row.hasTexts);
    if (!refreshed)
        return;
    Check(row.referencePrice > 0);
    Check(!row.priceText.empty() && !row.changeText.empty() && !row.spreadRatioText.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    tm now{};
    now.tm_year = 126;
    now.tm_mon = 11;
    now.tm_mday = 14;
    now.tm_hour = 10;
    Check(BondListUI::DaysUntil(text, now) >= 0);

    int start = 0, end = 0;
    if (PoolPageFrameUI::ParseRange(text, start, end))
        Check(start >= -9999 && start <= 9999 && end >= -9999 && end <= 9999);

    const std::string code = StockSearch::CodeOf(text);
    Check(text.compare(0, code.size(), code) == 0 && code.find(' ') == std::string::npos);

    if (size >= 8) {
        float first = 0, second = 0;
        std::memcpy(&first, data, 4);
        std::memcpy(&second, data + 4, 4);
        const int kind = WarrantFlowRankingUI::KindOf(WarrantFlowRankingUI::NetFlow(first, second));
        Check(kind >= -1 && kind <= 2);
    }
    CheckFuturesQuote(text);
    return 0;
}
