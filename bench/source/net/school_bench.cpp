// The School feed's message decoding, 1,000 messages of each record kind per
// iteration, and the merge of 10 pages of notes into the School API client's
// note list (reply opened, merged, sorted and stamped, as a worker does it).
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/ui/uievent.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httprequest.h"
#include "source/net/schoolapi.h"
#include "source/net/schoolstomp.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The seed shifts the stock numbers and times, so messages differ. The modulo keeps two digits,
// 6A10 to 6A89: seed 75 runs from 6A85 to 6A89, then goes on at 6A10.
std::string PoolBody(int seed)
{
    std::string body = "{\"result\":\"0\",\"stocks\":[";
    for (int i = 0; i < 10; ++i) {
        body += std::string(i ? "," : "") + "{\"stockNo\":\"6A" + std::to_string(10 + (seed + i) % 80) +
                "\",\"stockName\":\"Stock\",\"time\":\"2026/12/0" + std::to_string(1 + i % 9) + " 09:" +
                std::to_string(10 + (seed * 7 + i) % 50) +
                ":00\",\"price\":\"123.5\",\"pxSpread\":\"1.5\",\"pxSpreadRate\":\"1.2\",\"spreadType\":\"1\"}";
    }
    return body + "]}";
}

// The body is a plain function pointer, so a lambda in the table cannot capture; its argument is
// the message's index, 0 to 999.
struct Kind {
    const char* name;
    const char* destination;
    std::string (*body)(int);
};

// The benchmark's argument indexes this table and its range is computed from the table's size, so
// a row added here is measured too. Inserting one in the middle shifts the arguments of the rows
// after it.
const Kind kKinds[] = {
    {"integer", "/topic/codeTable.2330", [](int i) { return std::to_string(i); }},
    {"float", "/topic/averagePrice.2330", [](int i) { return std::to_string(i * 0.25); }},
    {"pool", "/topic/pool.1", PoolBody},
    {"sortedPool", "/topic/poolHistoryDaily.20261201", PoolBody},
    {"warning", "/topic/warning",
     [](int i) {
         std::string body = "{";
         for (int p = 1; p <= 4; ++p)
             body += std::string(p > 1 ? "," : "") + "\"pool" + std::to_string(p) + "\":[{\"stockNo\":\"" +
                     std::to_string(i) + "\",\"data\":[\"a\",\"b\",\"c\"]},{\"stockNo\":\"2\",\"data\":[\"d\"]}]";
         return body + "}";
     }},
    {"batteryWatch", "/topic/batteryCodeTable.2330",
     [](int i) { return "[{\"time\":\"09:" + std::to_string(i % 60) + "\",\"battery\":\"50\",\"codeTable\":\"3\"}]"; }},
    {"signalBoard", "/topic/batteryUp",
     [](int i) {
         std::string body = "{\"result\":\"0\",\"battery\":[";
         for (int k = 0; k < 10; ++k)
             body += std::string(k ? "," : "") + "{\"stockNo\":\"" + std::to_string(i + k) +
                     "\",\"stockName\":\"S\",\"battery\":\"7\",\"codeTable\":\"2\"}";
         return body + "]}";
     }},
    {"stockLog", "/topic/rebotLog.1",
     [](int i) { return "[{\"id\":\"" + std::to_string(i) + "\",\"name\":\"X\"},{\"id\":\"2\",\"name\":\"Y\"}]"; }},
    {"ohlc", "/topic/OHLC.2330",
     [](int i) {
         return "{\"mv3\":\"1.5\",\"mv5\":\"2\",\"mv15\":\"3\",\"mv30\":\"4\",\"mv60\":\"5\",\"mvDay\":\"6\","
                "\"mv3Count\":\"" + std::to_string(i) + "\",\"mvDayCount\":\"9\",\"result\":\"0\"}";
     }},
    {"matchFive", "/topic/stockMatch5.2330",
     [](int) { return std::string("[{\"35.5\":\"120\",\"36\":\"80\",\"36.5\":\"7\",\"37\":\"9\",\"37.5\":\"1\"}]"); }},
    {"deathCross", "/topic/deathCross.2330",
     [](int i) { return "{\"deathCross\":\"" + std::to_string(i) + ".5\",\"triggerLong\":\"1\",\"triggerShort\":\"0\"}"; }},
    {"notification", "/topic/PCPusher.M1",
     [](int i) { return "[{\"id\":\"n" + std::to_string(i) + "\",\"type\":\"1\",\"content\":\"signal\",\"time\":\"09:00\"}]"; }},
};

void BM_SchoolFeedDecode(benchmark::State& state)
{
    // The sink discards what it is handed, so no receiver's work enters the timing. It is static
    // state, hence the reset to nullptr at the end.
    FeedBroadcast::SetSink([](const UIEvent&) {});
    const Kind& kind = kKinds[state.range(0)];
    std::vector<std::string> bodies;
    // Bodies are built before the timed loop, so string building is not measured.
    for (int i = 0; i < 1000; ++i)
        bodies.push_back(kind.body(i));
    SchoolStomp client(nullptr);
    for (auto _ : state) {
        for (const std::string& body : bodies)
            client.OnMessage(kind.destination, kind.destination, body);
        // The notifications belong to the class, not to this client, so they are emptied to keep
        // entries from piling up over the passes. The clearing counts towards the measured time.
        SchoolStomp::Notifications().Clear();
    }
    state.SetLabel(kind.name);
    state.SetItemsProcessed(state.iterations() * 1000);
    FeedBroadcast::SetSink(nullptr);
}
// DenseRange includes its upper end, hence the minus one: twelve rows give arguments 0 to 11.
BENCHMARK(BM_SchoolFeedDecode)->DenseRange(0, sizeof kKinds / sizeof kKinds[0] - 1)->Unit(benchmark::kMicrosecond);

std::string Sealed(const std::string& code, const std::string& plain)
{
    const std::string hex = Sha256Hex(code);
    CRijndael aes;
    // The hex digest has 64 characters. The first 16 serve as the AES key and the last 16, from
    // offset 48, as the initial chain block, as characters and not as the bytes they spell.
    aes.MakeKey(hex.data(), hex.data() + 48, 16, 16);
    uint32_t room = uint32_t((plain.size() + 15) / 16 * 16);
    std::vector<uint8_t> out(room + 17, 0);
    uint32_t n = aes.Encrypt(plain.c_str(), out.data(), room, CRijndael::CBC);
    return "{\"response_data\":\"" + Base64UrlEncode(out.data(), n) + "\"}";
}

RefPtr<HTTPRequest> NotesReply(int page)
{
    std::string plain = "{\"result\":\"0\",\"page\":\"" + std::to_string(page) + "\",\"pageSize\":\"20\",\"notes\":[";
    for (int i = 0; i < 20; ++i) {
        // Pages run backwards through the ids while each page ascends: page 1 holds 980 to 999,
        // page 2 960 to 979, page 10 800 to 819. No id repeats, so the pages bring 200 distinct
        // notes.
        int id = 1000 - page * 20 + i;
        plain += std::string(i ? "," : "") + "{\"id\":\"" + std::to_string(id) +
                 "\",\"title\":\"Note\",\"stockNo\":\"6A01\",\"category\":\"0\",\"type\":\"1\",\"icon\":\"2\","
                 "\"content\":\"Some text of the note\",\"releaseTime\":\"2026-12-01 09:00\"}";
    }
    plain += "]}";
    const std::string body = Sealed("SCHOOL_O_56", plain);
    RefPtr<HTTPRequest> request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://h/x", 0, false, false));
    // The txid repeats the code the body was sealed with; change the two together, since the key
    // is derived from that code.
    request->AddParameter("txid", "SCHOOL_O_56", false);
    request->state = HTTPRequest::kDone;
    request->status = 200;
    request->resultKind = HTTPRequest::kText;
    request->result.assign(body.begin(), body.end());
    // The terminating zero lies in the buffer but is not counted: resultSize is the body's length
    // alone.
    request->result.push_back(0);
    request->resultSize = int32_t(body.size());
    return request;
}

void BM_SchoolNotesMergeTenPages(benchmark::State& state)
{
    std::vector<RefPtr<HTTPRequest>> pages;
    for (int page = 1; page <= 10; ++page)
        pages.push_back(NotesReply(page));
    SchoolApi api(nullptr);
    for (auto _ : state) {
        // Without this, every pass after the first would merge the same ids into a list that
        // already holds them.
        api.notes.Clear();
        for (const RefPtr<HTTPRequest>& request : pages)
            SchoolApi::OnNotes(request.Get());
        benchmark::DoNotOptimize(api.notes.Count());
    }
    // An item here is one page, not one note.
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_SchoolNotesMergeTenPages)->Unit(benchmark::kMicrosecond);

} // namespace
