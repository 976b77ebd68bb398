// Subscription payloads: the content envelope, compressed rows, index and
// five-level objects.
#include <gtest/gtest.h>

#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/markup/jsondocument.h"
#include "source/net/subscribedexponent.h"
#include "source/net/subscribedfiveprice.h"
#include "source/net/subscribedfuture.h"

#include <limits>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using Rows = std::vector<std::string>;

// Builds a payload in the form DecodeRows takes apart: text compressed with gzip, then Base64.
// Base64 uses no quote or backslash, so the tests can paste the result straight between JSON
// quotes.
std::string Gzip(const std::string& text)
{
    std::vector<uint8_t> out;
    GzipCompress(text.data(), static_cast<uint32_t>(text.size()), out);
    return Base64Encode(out.data(), static_cast<uint32_t>(out.size()));
}

std::string Zlib(const std::string& text)
{
    // compressBound gives the worst-case size for the buffer. compress then overwrites size with
    // the bytes it really wrote, so the encoding below must use size and not out.size(), or it
    // would append the unused tail.
    uLongf size = compressBound(text.size());
    std::vector<uint8_t> out(size);
    compress(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    return Base64Encode(out.data(), static_cast<uint32_t>(size));
}

// A body as the feeds send it: {"content":"<escaped JSON>"}.
std::string Envelope(const std::string& inner) { return "{\"content\":\"" + JsonEscape(inner) + "\"}"; }

// Smallest concrete Subscription. It records every body ParseContent hands on, so a test can see
// what was unwrapped from the envelope, and it lets the text "reject" stand for a body that fails
// to parse.
class Probe : public Subscription {
public:
    bool IsEmpty() const override { return bodies.empty(); }
    bool ParseBody(const std::string& text) override
    {
        bodies.push_back(text);
        // The body is recorded before the verdict, so a rejected one still counts in bodies.
        return text != "reject";
    }
    Rows bodies;
};

TEST(SubscriptionTest, DecodeRows)
{
    // Each row is one inner array with its quotes gone and its values joined by commas: [1,"a"]
    // becomes 1,a. An empty array in the middle adds nothing, but an empty last array adds an
    // empty row, so [[]] gives one empty row and [] gives none.
    struct Case {
        const char* name;
        std::string raw;
        Rows rows;
    } cases[] = {
        {"gzip, quotes removed", Gzip(R"([[1,"a"],[2,"b"]])"), {"1,a", "2,b"}},
        {"zlib", Zlib(R"([["x","y"]])"), {"x,y"}},
        {"empty middle array", Gzip(R"([["a"],[],["b"]])"), {"a", "b"}},
        {"empty last array", Gzip(R"([["a"],[]])"), {"a", ""}},
        {"one empty array", Gzip("[[]]"), {""}},
        {"no arrays", Gzip("[]"), {}},
        {"rows of an index", Gzip(R"([["09:00:00","17000.5","120","3","4000","1"],["09:01:00","17001","80","2","900","2"]])"),
         {"09:00:00,17000.5,120,3,4000,1", "09:01:00,17001,80,2,900,2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        probe.SetRaw(c.raw);
        // The stale row shows that a successful decode replaces the vector's contents, even when
        // the payload holds no arrays.
        Rows rows = {"old"};
        probe.DecodeRows(rows);
        EXPECT_EQ(rows, c.rows);
        // A decoded payload is used up, so a second DecodeRows would have nothing left to work on.
        EXPECT_TRUE(probe.IsRawEmpty());
    }

    // Undecodable payloads stay for a later try; the rows are left alone.
    for (const std::string& raw : {std::string("!!!not base64"), Base64Encode("plain", 5), std::string("")}) {
        SCOPED_TRACE(raw);
        Probe probe;
        // The inputs fail at different stages: the first is not Base64, while the second decodes
        // cleanly to five bytes that are not compressed data.
        probe.SetRaw(raw);
        Rows rows = {"kept"};
        probe.DecodeRows(rows);
        EXPECT_EQ(rows, Rows{"kept"});
        EXPECT_EQ(probe.Raw(), raw);
    }
}

TEST(SubscriptionTest, ContentEnvelope)
{
    Probe probe;
    probe.ParseContent(Envelope("{\"x\":1}"));
    // The body arrives with its escapes undone, as plain JSON text.
    ASSERT_EQ(probe.bodies, Rows{"{\"x\":1}"});
    EXPECT_TRUE(probe.Parsed());
    probe.ParseContent(Envelope("reject"));
    // Parsed follows the latest ParseBody result, so one rejected body turns it back to false
    // after an earlier success.
    EXPECT_FALSE(probe.Parsed());
    // Empty, missing or broken: nothing changes.
    for (const char* body : {"{\"content\":\"\"}", "{\"other\":\"x\"}", "not json", "", "{\"content\":"}) {
        SCOPED_TRACE(body);
        probe.ParseContent(body);
        // Still the two bodies from above, so ParseBody was not called for these envelopes. Parsed
        // was already false after "reject", so the next check shows only that a bad envelope does
        // not set it.
        EXPECT_EQ(probe.bodies.size(), 2u);
        EXPECT_FALSE(probe.Parsed());
    }
}

TEST(SubscribedExponentTest, DetailsAndDataRows)
{
    SubscribedExponent index;
    EXPECT_TRUE(index.IsEmpty());
    std::string details = Gzip(R"([["09:00:00","17000","10","1","100","1"]])");
    index.ParseContent(Envelope("{\"details\":\"" + details +
                                "\",\"data\":\"17000,10,1,100,09:00:00,16900\",\"open\":\"16950\",\"high\":\"17010\","
                                "\"low\":\"16940\",\"previousClose\":\"16900\"}"));
    EXPECT_FALSE(index.IsEmpty());
    // Data in the same message as details is not appended again.
    EXPECT_EQ(index.Rows(), Rows{"09:00:00,17000,10,1,100,1"});
    // Rows that came from details do not count as a new row.
    EXPECT_FALSE(index.NewRow());

    // A data message becomes a row by moving its time to the front, keeping the first four values
    // and adding the row's number: 17010,5,2,60,09:01:00 turns into 09:01:00,17010,5,2,60,2. The
    // message after it has the same time, so it adds no row and leaves the first one as it was,
    // though Data still returns the newest text.
    index.ParseContent(Envelope(R"({"data":"17010,5,2,60,09:01:00,16900"})"));
    index.ParseContent(Envelope(R"({"data":"17012,6,2,70,09:01:00,16900"})"));
    EXPECT_EQ(index.Rows(), (Rows{"09:00:00,17000,10,1,100,1", "09:01:00,17010,5,2,60,2"}));
    EXPECT_TRUE(index.NewRow());
    EXPECT_EQ(index.Data(), "17012,6,2,70,09:01:00,16900");

    // Details that cannot be decoded: later data waits for the next details.
    index.ParseContent(Envelope(R"({"details":"@@@"})"));
    // The old rows go as soon as new details arrive, before it is known whether those can be
    // decoded.
    EXPECT_TRUE(index.Rows().empty());
    index.ParseContent(Envelope(R"({"data":"17020,1,1,10,09:02:00,16900"})"));
    EXPECT_TRUE(index.Rows().empty());
    // Waiting data is kept in its message form, not yet rearranged into a row.
    EXPECT_EQ(index.PendingRows(), Rows{"17020,1,1,10,09:02:00,16900"});
    index.ParseContent(Envelope("{\"details\":\"" + details + "\"}"));
    // Good details replace everything: the waiting 09:02:00 entry is discarded, not added behind
    // them.
    EXPECT_EQ(index.Rows(), Rows{"09:00:00,17000,10,1,100,1"});
    EXPECT_TRUE(index.PendingRows().empty());

    // Short data adds no row; not JSON changes nothing.
    index.ParseContent(Envelope(R"({"data":"1,2,3,4,09:03:00"})"));
    // Five values are one short of a full data message, so the single row from details stays
    // alone.
    EXPECT_EQ(index.Rows().size(), 1u);
    EXPECT_FALSE(index.ParseBody("nonsense"));
}

TEST(SubscribedExponentTest, QuoteAndPrices)
{
    // Change is price minus previous close, and percent is change over previous close times 100:
    // 100 and 80 give 20 and 25. The sixth value is the previous close, and without it there is no
    // quote. Text such as abc reads as 0 and so takes the zero path.
    struct Case {
        const char* data;
        bool ok;
        double price, change, percent;
        int volume;
        double amount;
        const char* time;
    } cases[] = {
        {"100,7,1,5000,13:30:00,80", true, 100, 20, 25, 7, 5000, "13:30:00"},
        {"100,7,1,5000,13:30:00", false, 0, 0, 0, 0, 0, ""},
        {"", false, 0, 0, 0, 0, 0, ""},
        // A previous close of 0 gives no percentage instead of a division by zero.
        {"100,7,1,5000,13:30:00,0", true, 100, 100, 0, 7, 5000, "13:30:00"},
        {"100,7,1,5000,13:30:00,abc", true, 100, 100, 0, 7, 5000, "13:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        SubscribedExponent index;
        index.ParseBody(std::string("{\"data\":\"") + c.data + "\"}");
        double price = 0, change = 0, percent = 0, amount = 0;
        int volume = 0;
        std::string time;
        EXPECT_EQ(index.GetQuote(price, change, percent, volume, amount, time), c.ok);
        // The outputs are not checked after a failed call, so the zeros in those table rows are
        // fillers.
        if (!c.ok)
            continue;
        EXPECT_DOUBLE_EQ(price, c.price);
        EXPECT_DOUBLE_EQ(change, c.change);
        EXPECT_DOUBLE_EQ(percent, c.percent);
        EXPECT_EQ(volume, c.volume);
        EXPECT_DOUBLE_EQ(amount, c.amount);
        EXPECT_EQ(time, c.time);
    }

    SubscribedExponent index;
    index.ParseBody(R"({"data":"100,7,1,5000,13:30:00,80"})");
    double open = -1, high = -1, low = -1, previous = -1;
    index.GetPrices(open, high, low, previous);
    // With no previousClose field sent yet, the value comes from the sixth value of data.
    EXPECT_DOUBLE_EQ(previous, 80);
    index.ParseBody(R"({"open":"90","high":"101","low":"89","previousClose":"85"})");
    index.GetPrices(open, high, low, previous);
    EXPECT_DOUBLE_EQ(open, 90);
    EXPECT_DOUBLE_EQ(high, 101);
    EXPECT_DOUBLE_EQ(low, 89);
    // The field of its own replaces the 80 taken from data.
    EXPECT_DOUBLE_EQ(previous, 85);

    // StoreContent unwraps the envelope but keeps the body as text, and a broken envelope leaves
    // the stored text alone.
    index.StoreContent(Envelope("{\"upList\":[]}"));
    EXPECT_EQ(index.Content(), "{\"upList\":[]}");
    index.StoreContent("broken");
    EXPECT_EQ(index.Content(), "{\"upList\":[]}");
    index.Reset();
    // Reset clears the quote state but not the stored content, and IsEmpty does not take that
    // content into account.
    EXPECT_TRUE(index.IsEmpty());
    EXPECT_EQ(index.Content(), "{\"upList\":[]}");
}

TEST(SubscribedFivePriceTest, DepthPairs)
{
    using Levels = std::vector<SubscribedFivePrice::Level>;
    // Values are taken two at a time and a last one without a partner is dropped, so
    // 10,5,9.9,7,9.8 gives two levels. Text that is no number reads as 0, trailing letters are
    // ignored, and 1e40 is held at the largest float.
    struct Case {
        const char* text;
        Levels levels;
    } cases[] = {
        {"10,5,9.9,7,9.8", {{10.f, 5.f}, {9.9f, 7.f}}},
        {"10,5", {{10.f, 5.f}}},
        {"", {}},
        {"1,2,3,4,5,6,7,8,9,10", {{1.f, 2.f}, {3.f, 4.f}, {5.f, 6.f}, {7.f, 8.f}, {9.f, 10.f}}},
        {"7", {}},
        // Empty pieces are skipped; forms other than plain decimals read as
        // a number stream reads them.
        {",,1,,2,", {{1.f, 2.f}}},
        {"600.25,-.5,-3,0.", {{600.25f, -0.5f}, {-3.f, 0.f}}},
        {"+1, 2,1e2,1.5x", {{1.f, 2.f}, {100.f, 1.5f}}},
        {"abc,5,-,.", {{0.f, 5.f}, {0.f, 0.f}}},
        {"123456789012345678901234567890,1e40", {{123456789012345678901234567890.f, std::numeric_limits<float>::max()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SubscribedFivePrice book;
        book.ParseContent(Envelope(std::string("{\"depthBuy\":\"") + c.text + "\",\"depthSell\":\"" + c.text + "\"}"));
        // The stale level in buy must disappear even when the text yields no levels.
        Levels buy = {{99.f, 99.f}}, sell;
        book.GetDepthBuy(buy);
        book.GetDepthSell(sell);
        EXPECT_EQ(buy, c.levels);
        EXPECT_EQ(sell, c.levels);
        // IsEmpty looks at the text and not at the levels: "7" makes no pair, yet the book is not
        // empty.
        EXPECT_EQ(book.IsEmpty(), std::string(c.text).empty());
    }
    SubscribedFivePrice book;
    book.ParseBody(R"({"depthBuy":"1,2"})");
    book.ParseBody(R"({"depthSell":"3,4"})");
    // A message updates just the side it carries, so the buy text survives the message with the
    // sell side.
    EXPECT_EQ(book.DepthBuy(), "1,2");
    EXPECT_EQ(book.DepthSell(), "3,4");
    EXPECT_FALSE(book.ParseBody("[1,2"));
}

TEST(SubscribedFutureTest, MatchRowsFromDetailsAndMatches)
{
    SubscribedFuture future;
    EXPECT_TRUE(future.IsEmpty());
    std::string details = Gzip(R"([["08:45:00","17000","3","16999","17001","2","1"]])");
    future.ParseContent(Envelope("{\"details\":\"" + details + "\",\"match\":\"17000,3,2,0,08:45:00,16999,17001\"}"));
    // As with the index, a match in the same message as details adds no second row.
    EXPECT_EQ(future.MatchRows(), Rows{"08:45:00,17000,3,16999,17001,2,1"});
    // A match row for every match message, duplicates included.
    future.ParseBody(R"({"match":"17002,1,9,0,08:46:00,17001,17003","bullBearRefPx":"18700,15300,17000",
                         "dayHighLow":"17010,16980","tradingSession":"1","exchange":"TAIFEX"})");
    future.ParseBody(R"({"match":"17002,1,9,0,08:46:00,17001,17003"})");
    future.ParseBody(R"({"match":"1,2,3,4,5,6"})");
    // A match row is the time, price, volume, the two quotes, the third value and the row's
    // number. The fourth value is left out, and the message with six values adds no row.
    EXPECT_EQ(future.MatchRows(), (Rows{"08:45:00,17000,3,16999,17001,2,1", "08:46:00,17002,1,17001,17003,9,2",
                                       "08:46:00,17002,1,17001,17003,9,3"}));
    EXPECT_EQ(future.TradingSession(), 1);
    EXPECT_EQ(future.Exchange(), "TAIFEX");

    double price = 0, price3 = 0, quote1 = 0, quote2 = 0;
    int volume = 0, second = 0;
    std::string time;
    EXPECT_FALSE(future.GetLastMatch(price, volume, second, price3, time, quote1, quote2));  // six values
    // The fourth value is now 5. Earlier matches had 0 there, which price3 also starts with, so
    // they could not show that it is filled in.
    future.ParseBody(R"({"match":"17002,1,9,5,08:46:00,17001,17003"})");
    ASSERT_TRUE(future.GetLastMatch(price, volume, second, price3, time, quote1, quote2));
    EXPECT_DOUBLE_EQ(price, 17002);
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(second, 9);
    EXPECT_DOUBLE_EQ(price3, 5);
    EXPECT_EQ(time, "08:46:00");
    EXPECT_DOUBLE_EQ(quote1, 17001);
    EXPECT_DOUBLE_EQ(quote2, 17003);

    double bull = 0, bear = 0, reference = 0, high = 0, low = 0;
    // This field came with an earlier message and outlives the later ones that did not carry it.
    ASSERT_TRUE(future.GetBullBearRef(bull, bear, reference));
    EXPECT_DOUBLE_EQ(bull, 18700);
    EXPECT_DOUBLE_EQ(bear, 15300);
    EXPECT_DOUBLE_EQ(reference, 17000);
    ASSERT_TRUE(future.GetDayHighLow(high, low));
    EXPECT_DOUBLE_EQ(high, 17010);
    EXPECT_DOUBLE_EQ(low, 16980);

    // A value the feed has not sent here shows that a failed getter leaves its output untouched.
    float spread = -7;
    EXPECT_FALSE(future.GetSpread(spread));
    EXPECT_FLOAT_EQ(spread, -7);
    future.ParseBody(R"({"spread":"-12.5","spreadRatio":"0.07","bullBearRefPx":"1,2"})");
    EXPECT_TRUE(future.GetSpread(spread));
    EXPECT_FLOAT_EQ(spread, -12.5f);
    float ratio = 0;
    EXPECT_TRUE(future.GetSpreadRatio(ratio));
    EXPECT_FLOAT_EQ(ratio, 0.07f);
    // Two values replaced the earlier three, and the getter needs all three.
    EXPECT_FALSE(future.GetBullBearRef(bull, bear, reference));

    future.Reset();
    EXPECT_TRUE(future.IsEmpty());
    EXPECT_EQ(future.TradingSession(), 0);
    EXPECT_FALSE(future.GetDayHighLow(high, low));
    EXPECT_FALSE(future.ParseBody(""));
    EXPECT_FALSE(future.ParseBody("not json"));
}

TEST(SubscribedFutureTest, KBarArraysReplaceBarsOfTheSameMinute)
{
    SubscribedFuture future;
    // A body that is an array holds bars, and its numbers may come quoted or bare.
    ASSERT_TRUE(future.ParseBody(R"([{"date":"20240115","hhmm":"0845","open":"1","high":2,"low":0.5,"close":1.5,"volume":10},
                                    {"date":"20240115","hhmm":"0846","open":1.5,"high":2,"low":1,"close":2,"volume":4}])"));
    ASSERT_EQ(future.KBars().size(), 2u);
    EXPECT_DOUBLE_EQ(future.KBars()[0].high, 2);
    EXPECT_EQ(future.KBars()[0].volume, 10);
    // The same minute of the same day replaces its bar; the same hhmm of
    // another day is a bar of its own and must not overwrite yesterday's.
    ASSERT_TRUE(future.ParseBody(R"([{"date":"20240115","hhmm":"0846","open":1.5,"high":3,"low":1,"close":2.5,"volume":6},
                                    {"date":"20240116","hhmm":"0845","open":3,"high":4,"low":2,"close":3,"volume":7},
                                    {"date":"20240116","hhmm":"0847","close":9}])"));
    // Of the three bars, 0846 replaces an existing one and the two of the next day are appended: 2
    // + 2 = 4.
    ASSERT_EQ(future.KBars().size(), 4u);
    EXPECT_EQ(future.KBars()[0].date, "20240115");
    EXPECT_DOUBLE_EQ(future.KBars()[0].close, 1.5);
    EXPECT_EQ(future.KBars()[0].volume, 10);
    // The replaced bar keeps its position, so the order of the bars does not change.
    EXPECT_DOUBLE_EQ(future.KBars()[1].high, 3);
    EXPECT_EQ(future.KBars()[1].volume, 6);
    EXPECT_EQ(future.KBars()[2].date, "20240116");
    EXPECT_EQ(future.KBars()[2].hhmm, "0845");
    EXPECT_EQ(future.KBars()[2].volume, 7);
    EXPECT_EQ(future.KBars()[3].hhmm, "0847");
    EXPECT_DOUBLE_EQ(future.KBars()[3].close, 9);
    // A field missing from a bar reads as 0.
    EXPECT_DOUBLE_EQ(future.KBars()[3].open, 0);
    EXPECT_FALSE(future.ParseBody("[{broken"));
    // A broken array leaves the bars already held as they were.
    EXPECT_EQ(future.KBars().size(), 4u);
}

}  // namespace
