// The School request envelope and the School records, without the network:
// the known-answer vector, checksum and escaping, padding, opening replies
// (PKCS#7 and zero padding, damaged texts), and what each record reads.
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/md5.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/net/httprequest.h"
#include "source/net/schoolapi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Three strings make one field: name, value, and "1" or "0" for whether the value goes into the
// checksum. A list whose length is not a multiple of three would break that grouping.
std::vector<std::string> CommonFields(const std::string& uuid)
{
    return {"deviceToken", "", "1", "deviceUUID", uuid, "1", "deviceType", "A", "1"};
}

// Turns the URL-safe text back into cipher bytes, so that the tests can count whole 16-byte blocks
// instead of base64 characters.
std::string Decoded(const std::string& data)
{
    return Base64UrlDecode(data);
}

// The reply text encrypted for a function code: PKCS#7 as the service pads,
// or zeros up to the block as older services did.
std::string EncryptReply(const std::string& txid, const std::string& plain, bool zeroPadding = false)
{
    // The hash is 64 hex digits, and the digits themselves serve as character bytes without being
    // decoded: the first 16 are the AES key and the last 16, from offset 48, the initial vector.
    const std::string hex = Sha256Hex(txid);
    CRijndael aes;
    EXPECT_TRUE(aes.MakeKey(hex.data(), hex.data() + 48, 16, 16));
    if (!zeroPadding) {
        // Rounds the length up to whole blocks: 29 bytes give 32, and 16 stay 16. The buffer has
        // 17 bytes more because a text that already fills its blocks gains one more block of
        // padding. The length to encode therefore comes from the return value, not from room.
        uint32_t room = uint32_t((plain.size() + 15) / 16 * 16);
        std::vector<uint8_t> out(room + 17, 0);
        uint32_t n = aes.Encrypt(plain.c_str(), out.data(), room ? room : 16, CRijndael::CBC);
        return Base64UrlEncode(out.data(), n);
    }
    std::vector<uint8_t> text(plain.begin(), plain.end());
    // Adds at least one zero: 29 bytes become 32, while 16 become 32 and not 16.
    text.resize((text.size() + 16) / 16 * 16, 0);
    uint8_t chain[16];
    std::memcpy(chain, hex.data() + 48, 16);
    // CBC done by hand, since this text carries its own padding. A block is XORed with the cipher
    // block before it, or with the initial vector for the first, and then encrypted in place. The
    // chain must be copied after the encryption, because it is the cipher bytes that feed the next
    // block.
    for (size_t at = 0; at < text.size(); at += 16) {
        for (int i = 0; i < 16; ++i)
            text[at + i] ^= chain[i];
        aes.EncryptBlock(text.data() + at, text.data() + at);
        std::memcpy(chain, text.data() + at, 16);
    }
    return Base64UrlEncode(text.data(), uint32_t(text.size()));
}

// Builds a request that these tests use just as a holder of parameters and fields; none of them
// sends it. An empty txid adds no parameter, which gives the sealing tests a count of zero to
// start from and the "no txid" case a request without a key source.
RefPtr<HTTPRequest> RequestFor(const std::string& txid)
{
    RefPtr<HTTPRequest> request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://127.0.0.1/x", 0, false, false));
    if (!txid.empty())
        request->AddParameter("txid", txid, false);
    return request;
}

} // namespace

TEST(SchoolEnvelope, KnownAnswerVector)
{
    // Pins the two slices used as key and initial vector first, so that a failure here points to
    // the derivation and not to the text or the cipher.
    const std::string hex = Sha256Hex("SCHOOL_O_41");
    EXPECT_EQ(hex.substr(0, 16), "5e19ed3304abb0b2");
    EXPECT_EQ(hex.substr(48, 16), "505fbdc7c6fdf69c");
    const std::vector<std::string> fields = CommonFields("test-uuid");
    const std::string plain = SchoolApi::BuildPlainText("SCHOOL_O_41", fields);
    // The checksum is the MD5 of the flagged values joined without separators, followed by the
    // first 32 digits of the hash: "test-uuid" + "A" + those digits. The empty deviceToken is
    // written to the JSON but adds nothing to the sum.
    EXPECT_EQ(plain, "{\"deviceToken\":\"\",\"deviceUUID\":\"test-uuid\",\"deviceType\":\"A\","
                     "\"checksum\":\"d717a8e69cfffb892a58f4ec019bbeac\"}");
    std::string data;
    ASSERT_TRUE(SchoolApi::BuildEncryptedData("SCHOOL_O_41", fields, data, 16));
    // The text above has 106 bytes, so 6 bytes of padding bring it to 7 blocks, 112 bytes.
    EXPECT_EQ(Decoded(data).size(), 112u);
    // And it opens back to the same text.
    RefPtr<HTTPRequest> request = RequestFor("SCHOOL_O_41");
    MarkupNode node;
    // The key is derived from the txid parameter of the request, so the request must carry the
    // same function code that sealed the data.
    ASSERT_TRUE(SchoolApi::DecodeResponseData(request.Get(), data, node, true, 16));
    EXPECT_EQ(node.Child("checksum")->Value(), "d717a8e69cfffb892a58f4ec019bbeac");
}

TEST(SchoolEnvelope, ChecksumTakesRawFlaggedValuesAndJsonEscapesThem)
{
    RefPtr<HTTPRequest> request = RequestFor("");
    SchoolApi::AddField(request.Get(), "a", "say \"hi\" \\ ok", true);
    // Not flagged, so -42 appears in the JSON, as a quoted string, but is missing from the
    // checksum source below.
    SchoolApi::AddIntField(request.Get(), "n", -42, false);
    SchoolApi::AddField(request.Get(), "a", "second", true);  // a repeated name is sent twice
    const std::string plain = SchoolApi::BuildPlainText("SCHOOL_O_07", request->userValues);
    const std::string salt = Sha256Hex("SCHOOL_O_07").substr(0, 32);
    // Values enter the sum in the order they were added and before escaping: the quotes and the
    // backslash count as single characters here, while the JSON text below holds them escaped.
    const std::string source = std::string("say \"hi\" \\ ok") + "second" + salt;
    EXPECT_EQ(plain, "{\"a\":\"say \\\"hi\\\" \\\\ ok\",\"n\":\"-42\",\"a\":\"second\",\"checksum\":\"" +
                         Md5Hex(source.data(), uint32_t(source.size())) + "\"}");
    // No fields: the checksum alone, over the salt.
    EXPECT_EQ(SchoolApi::BuildPlainText("SCHOOL_O_07", {}),
              "{\"checksum\":\"" + Md5Hex(salt.data(), uint32_t(salt.size())) + "\"}");
}

TEST(SchoolEnvelope, PaddingLengthsAndUrlSafeAlphabet)
{
    // A text filling whole blocks gains a whole block of padding; one byte
    // more or less stays within the next block.
    const std::string txid = "SCHOOL_O_08";
    // The text length with an empty value: 8 bytes for the field and 46 for the checksum member,
    // 54 in total. It stays constant because an MD5 in hex has 32 digits whatever the value. A
    // case shorter than this would wrap the unsigned subtraction below.
    const size_t overhead = SchoolApi::BuildPlainText(txid, {"x", "", "0"}).size();
    struct Case {
        size_t plain;
        size_t cipher;
    } cases[] = {{63, 64}, {64, 80}, {65, 80}, {95, 96}, {96, 112}, {97, 112}};
    for (const Case& c : cases) {
        // For the 63-byte case this makes 63 - 54 = 9 letters; one byte of padding then completes
        // 64.
        std::vector<std::string> fields = {"x", std::string(c.plain - overhead, 'v'), "0"};
        ASSERT_EQ(SchoolApi::BuildPlainText(txid, fields).size(), c.plain);
        std::string data;
        ASSERT_TRUE(SchoolApi::BuildEncryptedData(txid, fields, data, 16));
        EXPECT_EQ(Decoded(data).size(), c.cipher) << c.plain;
    }
    // The value is flagged, so a new length also changes the checksum and with it the cipher
    // bytes. Eighty different texts give the characters + and / many chances to show up if the
    // wrong alphabet were used.
    for (size_t n = 0; n < 80; ++n) {
        std::string data;
        ASSERT_TRUE(SchoolApi::BuildEncryptedData(txid, {"x", std::string(n, '\xff'), "1"}, data, 16));
        EXPECT_EQ(data.find_first_of("+/="), std::string::npos) << data;
        EXPECT_EQ(Decoded(data).size() % 16, 0u);
    }
}

TEST(SchoolEnvelope, KeyMaterialFollowsTheFunctionCode)
{
    std::string a1, a2, b;
    SchoolApi::BuildEncryptedData("SCHOOL_O_06", CommonFields("u"), a1, 16);
    SchoolApi::BuildEncryptedData("SCHOOL_O_06", CommonFields("u"), a2, 16);
    SchoolApi::BuildEncryptedData("SCHOOL_O_15", CommonFields("u"), b, 16);
    // Nothing random goes into the envelope: equal code and fields give equal data, which is what
    // makes a known-answer vector possible.
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    // A size of 24 is refused, and the output is emptied on failure: a1 still held the earlier
    // result, which must not be mistaken for a new one.
    EXPECT_FALSE(SchoolApi::BuildEncryptedData("SCHOOL_O_06", CommonFields("u"), a1, 24));
    EXPECT_TRUE(a1.empty());
}

TEST(SchoolEnvelope, SealAddsTxidThenDataAndAFormParamIsReplaced)
{
    RefPtr<HTTPRequest> request = RequestFor("");
    SchoolApi::AddField(request.Get(), "id", "7", false);
    SchoolApi::Seal(request.Get(), "SCHOOL_O_07");
    std::string name, value;
    // The field id is not a form parameter of its own. It travels inside data, so sealing leaves
    // two parameters, with txid in front.
    ASSERT_EQ(request->ParameterCount(), 2);
    ASSERT_TRUE(request->GetParameter(0, name, value));
    EXPECT_EQ(name, "txid");
    EXPECT_EQ(value, "SCHOOL_O_07");
    ASSERT_TRUE(request->GetParameter(1, name, value));
    EXPECT_EQ(name, "data");
    EXPECT_FALSE(value.empty());
    // Setting a name that is already present overwrites its value, so the count stays at 2 and
    // there is no second txid.
    SchoolApi::AddFormParam(request.Get(), "txid", "SCHOOL_O_08");
    EXPECT_EQ(request->ParameterCount(), 2);
    ASSERT_TRUE(request->FindParameter("txid", value));
    EXPECT_EQ(value, "SCHOOL_O_08");
}

TEST(SchoolEnvelope, OpeningReplies)
{
    const std::string txid = "SCHOOL_O_41";
    const std::string json = "{\"result\":\"0\",\"message\":\"OK\"}";
    // The code on the request and the code that encrypted the reply are kept apart, so that a row
    // can leave out the first or make the two differ.
    struct Case {
        const char* name;
        std::string requestTxid;
        std::string encoded;
        bool ok;
    } cases[] = {
        {"pkcs7", txid, EncryptReply(txid, json), true},
        {"zero padding", txid, EncryptReply(txid, json, true), true},
        // A whole block of padding (text of 16 * n bytes).
        {"full padding block", txid, EncryptReply(txid, "{\"result\":\"0\"  }"), true},
        // Line breaks and tabs inside the text are kept (only padding goes).
        {"line feed inside", txid, EncryptReply(txid, "{\"result\":\"0\",\n\t\"message\":\"a\x01 b\"}"), true},
        {"standard alphabet", txid, [&] {
             // Rewrites the reply from the URL-safe alphabet to the standard one; the decoder has
             // to accept both.
             std::string e = EncryptReply(txid, json);
             for (char& c : e)
                 c = c == '-' ? '+' : c == '_' ? '/' : c;
             return e;
         }(), true},
        {"no txid", "", EncryptReply(txid, json), false},
        {"other key", "SCHOOL_O_06", EncryptReply(txid, json), false},
        {"20 bytes", txid, Base64UrlEncode("0123456789abcdefghij", 20), false},
        {"empty", txid, "", false},
        {"not base64", txid, "***", false},
        {"not json", txid, EncryptReply(txid, "result=0"), false},
        {"cut json", txid, EncryptReply(txid, "{\"result\":\"0\""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<HTTPRequest> request = RequestFor(c.requestTxid);
        // A fresh node for this row, so that a result left by an earlier row cannot satisfy the
        // check.
        MarkupNode node;
        EXPECT_EQ(SchoolApi::DecodeResponseData(request.Get(), c.encoded, node, true, 16), c.ok);
        // The member is read only after an expected success, since a refused reply gives no
        // promise that the node has children.
        if (c.ok) {
            EXPECT_EQ(node.Child("result")->Value(), "0");
        }
    }
    // Line breaks survive into the values.
    RefPtr<HTTPRequest> request = RequestFor(txid);
    MarkupNode node;
    // The text holds a backslash and an n, which the JSON parser turns into a line feed. The "line
    // feed inside" row is different: there the raw control characters stand between and inside the
    // members.
    ASSERT_TRUE(SchoolApi::DecodeResponseData(
        request.Get(), EncryptReply(txid, "{\"message\":\"line1\\nline2\"}"), node, true, 16));
    EXPECT_EQ(node.Child("message")->Value(), "line1\nline2");
    // Not encrypted: parsed as it stands.
    MarkupNode plain;
    EXPECT_TRUE(SchoolApi::DecodeResponseData(request.Get(), json, plain, false, 16));
    EXPECT_EQ(plain.Child("message")->Value(), "OK");
}

// Checks the shape alone, not the digest: 40 lowercase hex digits, against 32 for the checksum
// member inside the JSON. The parameter is also spelled differently, with a capital S.
TEST(SchoolEnvelope, ChecksumParamHashesTheFormValues)
{
    RefPtr<HTTPRequest> request = RequestFor("SCHOOL_O_06");
    request->AddParameter("data", "abc", false);
    SchoolApi::AddChecksumParam(request.Get());
    std::string value;
    ASSERT_TRUE(request->FindParameter("checkSum", value));
    EXPECT_EQ(value.size(), 40u);
    EXPECT_EQ(value.find_first_not_of("0123456789abcdef"), std::string::npos);
}

// ---- records ----

namespace {

// A text that does not parse is reported together with its content, but the node is returned
// anyway and the calling test goes on.
MarkupNode Parse(const std::string& json)
{
    MarkupNode node;
    EXPECT_TRUE(JsonDocument(&node).Parse(json)) << json;
    return node;
}

} // namespace

TEST(SchoolRecords, AlternativeMembersAndDefaults)
{
    SchoolApi::StockInfo both;
    MarkupNode n1 = Parse(R"({"id":"1101","stockNo":"9999","title":"A","stockName":"B","fraction":"0.25"})");
    both.FromJson(n1);
    // With both spellings present, id wins over stockNo and title over stockName, whatever the
    // other member says.
    EXPECT_EQ(both.stockNo, "1101");
    EXPECT_EQ(both.stockName, "A");
    EXPECT_FLOAT_EQ(both.fraction, 0.25f);
    // A new object, so that the fallback values cannot be leftovers of the first read.
    SchoolApi::StockInfo second;
    MarkupNode n2 = Parse(R"({"stockNo":"9999","stockName":"B"})");
    second.FromJson(n2);
    EXPECT_EQ(second.stockNo, "9999");
    EXPECT_EQ(second.stockName, "B");

    SchoolApi::Industry industry;
    MarkupNode n3 = Parse(R"({"first_id":"F1","second_id":"S1","first_title":"T","history":"3"})");
    industry.FromJson(n3);
    // The same kind of precedence: first_id is taken and second_id ignored. Numbers arrive as
    // quoted strings and are converted.
    EXPECT_EQ(industry.id, "F1");
    EXPECT_EQ(industry.title, "T");
    EXPECT_EQ(industry.history, 3);

    SchoolApi::DailyReport daily;
    // The default is checked before reading, so that the later check for 2 shows a kept value and
    // not one that was read.
    EXPECT_EQ(daily.type, 2);
    MarkupNode n4 = Parse(R"({"id":"5","images":"","images3":"c.png","isBuy":"1","point":"x"})");
    daily.FromJson(n4);
    // The empty images member adds no entry, so the list starts with images3 instead of a blank
    // name. A point that is not a number reads as 0.
    EXPECT_EQ(daily.images, std::vector<std::string>{"c.png"});
    EXPECT_TRUE(daily.isBuy);
    EXPECT_EQ(daily.point, 0);
    EXPECT_EQ(daily.type, 2);  // absent: kept

    SchoolApi::StockGroup group;
    MarkupNode n5 = Parse(R"({"groupName":"Value","stocks":[{"stockNo":"1"},{"stockNo":"2"}]})");
    group.FromJson(n5);
    // Without a groupId the group name stands in as the id.
    EXPECT_EQ(group.groupId, "Value");
    EXPECT_EQ(group.stocks.Count(), 2);
    MarkupNode n6 = Parse(R"({"groupName":"Renamed"})");
    group.FromJson(n6);
    EXPECT_EQ(group.stocks.Count(), 2);  // nested list kept when its member is absent

    SchoolApi::StockTradeLog log;
    MarkupNode n7 = Parse(R"({"date":"20261201","time":"0930","price":"12.5","volume":"3"})");
    log.FromJson(n7);
    // Date and time are joined as plain text, with no separator.
    EXPECT_EQ(log.dateTime, "202612010930");
    EXPECT_EQ(log.volume, 3);

    SchoolApi::Candle candle;
    MarkupNode n8 = Parse(R"({"tradingDate":"2026-12-01","openPrice":"1","highPrice":"4","lowPrice":"0.5","closePrice":"2"})");
    candle.FromJson(n8);
    EXPECT_FLOAT_EQ(candle.highPrice, 4.0f);
    EXPECT_FLOAT_EQ(candle.lowPrice, 0.5f);
}

TEST(SchoolRecords, PoolGroupsWriteAsAnArrayEvenForOneGroup)
{
    GCArray<SchoolApi::StockGroup> groups;
    // The objects are created with new, handed to the arrays by Append and not deleted here.
    auto* group = new SchoolApi::StockGroup;
    group->groupId = "G1";
    group->groupName = "Growth";
    auto* stock = new SchoolApi::StockIndustryInfo;
    stock->stockNo = "6A01";
    group->stocks.Append(stock);
    groups.Append(group);
    MarkupNode root;
    groups.ToJson(root, "pool");
    std::string text;
    JsonDocument(&root).Write(text);
    // Drops white space so that the comparison does not depend on how the writer lays out its
    // text. This works because no name or value in the expected text contains any.
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            compact += c;
    EXPECT_EQ(compact, R"({"pool":[{"groupId":"G1","groupName":"Growth","stocks":[{"stockNo":"6A01"}]}]})");
}
