// Texts the group pages read from replies and layouts: a bond's "yyyymmdd"
// date (never a negative count of days, whatever the bytes), a pool
// button's "hh:mm~hh:mm" range, money-flow values of any bit pattern, and
// the code a watch-list search result gives (a blank-free prefix of it),
// a futures quote message read into a futures list row (texts only with a
// reference above 0), and the branch code of a broker caption and the broker
// search's matches; a warrant name cut into head, tail and issuer (whole
// characters, well-formed UTF-8) and a warrant row filled from a snapshot of
// any figures (a kind of 0 to 2, filter buckets of 1 to 6).
#include "Vexo/base/textutil.h"
#include "Vexo/ui/uievent.h"
#include "fuzzcheck.h"
#include "source/lists/bondlistui.h"
#include "source/lists/brokerpageframeui.h"
#include "source/lists/brokersearchui.h"
#include "source/lists/futuresui.h"
#include "source/lists/poolpageframeui.h"
#include "source/lists/stocksearch.h"
#include "source/lists/warrantfilterui.h"
#include "source/lists/warrantflowrankingui.h"
#include "source/lists/warrantlistui.h"
#include "source/market/brokerpreset.h"
#include "source/market/presetdb.h"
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

void CheckWarrantName(const std::string& name)
{
    std::string head, tail, issuer;
    WarrantListUI::SplitName(name, head, tail, issuer);
    std::u16string wide;
    Check(TextUtil::DecodeUtf8(head, wide) && TextUtil::DecodeUtf8(tail, wide) && TextUtil::DecodeUtf8(issuer, wide));
    // Nothing lost: the pieces give the name as widened and narrowed whole.
    Check(head + tail == WideToUtf8(Utf8ToWide(name)));
    const size_t tailUnits = Utf8ToWide(tail).size();
    Check(tailUnits == 0 || tailUnits == WarrantListUI::kTailUnits || tailUnits == WarrantListUI::kTailUnits + 1);
    Check(tail.compare(0, issuer.size(), issuer) == 0);
    Check(tail.empty() == issuer.empty());
}

// Figures of any bit pattern: the ratio, exercise price, snapshot prices and
// the underlying price.
void CheckWarrantRow(const std::string& name, const uint8_t* data, size_t size)
{
    if (size < 24)
        return;
    float v[6];
    std::memcpy(v, data, sizeof v);
    WarrantListUI::WarrantRow row;
    auto* item = new GameCenter::WarrantItem;
    item->key = "W";
    item->tsenm_c = name;
    item->share1 = v[0];
    item->l_ex_prc1 = v[1];
    row.item = RefPtr<GameCenter::WarrantItem>::Adopt(item);
    GameCenter::StockMatch match;
    match.lastPrice = v[2];
    match.referencePrice = v[3];
    match.matchExtra2 = v[4];
    row.FillFromMatch(match);
    row.UpdateMoneyness(v[5]);
    Check(row.kind >= 0 && row.kind <= 2 && row.hasQuote == 1);
    const int inOut = WarrantFilterUI::InOutBucket(row.inOutPercent);
    const int premium = WarrantFilterUI::PremiumBucket(row.premiumPercent);
    Check(inOut >= 1 && inOut <= 6 && premium >= 1 && premium <= 6);
}

// A few branches, one with a three-byte code, loaded once.
bool LoadBrokers()
{
    PresetDB& table = BrokerPreset::Table();
    table.RegisterPrototype(new BrokerPreset);
    table.SetKeyColumn(2);
    table.LoadFromText("id\ttype\tCodeNo\tName\tKeyword\tType1\tType2\tType3\tType4\tType5\tType6\n"
                       "1\t3\t1020\t合庫\t1020-合庫\t1\t0\t0\t0\t0\t0\n"
                       "2\t3\t9A00\t永豐金\t9A00-永豐金\t1\t0\t0\t1\t0\t0\n"
                       "3\t3\t9A91\t永豐金-信義\t9A91-永豐金-信義\t1\t0\t0\t1\t0\t0\n"
                       "4\t3\tABC\t三碼\tABC-三碼\t0\t0\t0\t0\t1\t0\n",
                       true);
    return table.Count() == 4;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool brokers = LoadBrokers();
    Check(brokers);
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

    const std::string branch = BrokerPageframeUI::CodeOfCaption(text);
    Check(branch.size() <= 4 && text.compare(0, branch.size(), branch) == 0 && branch.find(' ') == std::string::npos);

    // Every match holds the text where the mode says, and names a branch.
    const bool byCode = !text.empty() && text[0] >= '0' && text[0] <= '9';
    for (const std::string& item : BrokerSearchUI::FindMatches(text)) {
        const size_t blank = item.find(' ');
        Check(blank != std::string::npos && BrokerPreset::Find(item.substr(0, blank)) != nullptr);
        Check(byCode ? item.compare(0, text.size(), text) == 0 && text.size() <= blank
                     : item.find(text, blank + 1) != std::string::npos);
    }

    if (size >= 8) {
        float first = 0, second = 0;
        std::memcpy(&first, data, 4);
        std::memcpy(&second, data + 4, 4);
        const int kind = WarrantFlowRankingUI::KindOf(WarrantFlowRankingUI::NetFlow(first, second));
        Check(kind >= -1 && kind <= 2);
    }
    CheckFuturesQuote(text);
    CheckWarrantName(text);
    CheckWarrantRow(text, data, size);
    return 0;
}
