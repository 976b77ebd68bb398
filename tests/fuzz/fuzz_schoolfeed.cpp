// School feed bodies: a MESSAGE for one of the topic classes (byte 0 picks
// the destination), and the same bytes as the reply of one of the feed
// host's data sets through its completion.
#include "Vexo/ui/uievent.h"
#include "fuzzcheck.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httprequest.h"
#include "source/net/schoolstomp.h"

#include <cstdint>
#include <string>

namespace {

// Byte 0 modulo the table size picks the entry: 17 % 16 = 1 gives the averagePrice topic.
const char* const kDestinations[] = {
    "/topic/codeTable.2330",   "/topic/averagePrice.2330",  "/topic/poolHistoryDaily.20261201",
    "/topic/pool.1",           "/topic/warning",            "/topic/batteryCodeTable.2330",
    "/topic/poolFilter",       "/topic/batteryUp",          "/topic/macdUp",
    "/topic/macdDown",         "/topic/rebotLog.1",         "/topic/OHLC.2330",
    "/topic/stockMatch5.2330", "/topic/deathCross.2330",    "/topic/PCPusher.M1",
    "/topic/macd5.2330",
};

// The call below takes byte 0 modulo a literal 7, which must stay equal to the number of entries
// here.
void (*const kCompletions[])(HTTPRequest*) = {
    SchoolStomp::OnBattery, SchoolStomp::OnWarnings, SchoolStomp::OnPoolHistory, SchoolStomp::OnHL,
    SchoolStomp::OnMarket,  SchoolStomp::OnWind,     SchoolStomp::OnPoolHistoryDaily,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte to read.
    if (size < 1 || size > 200000)
        return 0;
    // One client serves every input in the process, so its lists carry over from run to run and
    // the limits below are tested against that build-up. The sink drops all events and is set
    // before the client is built.
    static SchoolStomp* client = [] {
        FeedBroadcast::SetSink([](const UIEvent&) {});
        return new SchoolStomp(nullptr);
    }();
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string destination = kDestinations[data[0] % (sizeof kDestinations / sizeof kDestinations[0])];
    client->OnMessage(destination, destination, body);
    Check(client->FindSubscription(destination) != nullptr);
    Check(SchoolStomp::Notifications().Count() <= SchoolStomp::kMaxNotifications);
    // The table may not exist yet, so a null result is skipped.
    if (auto* watch = client->GetBatteryCodeTable("2330"))
        Check(watch->items.Count() <= SchoolStomp::kMaxBatteryWatchItems);

    // The same bytes as a data-set reply.
    auto request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://h/schoolWebSocket/x.do", 1, false, false));
    request->AddParameter("id", "7", false);
    request->AddParameter("type", "3", false);
    request->userText = std::to_string(data[0] % 5);
    // From here the request is filled in by hand as a finished text reply with status 200; nothing
    // is sent.
    request->state = HTTPRequest::kDone;
    request->status = 200;
    request->resultKind = HTTPRequest::kText;
    request->result.assign(body.begin(), body.end());
    // The buffer ends in a zero that resultSize leaves out: a body of "ab" stores three bytes with
    // a size of 2.
    request->result.push_back(0);
    request->resultSize = int32_t(body.size());
    MarkupNode node;
    // A start value that must be overwritten, proving the parser sets the code on failure as well
    // as on success.
    int code = -12345;
    bool ok = SchoolStomp::ParseHttpReply(request.Get(), node, code);
    Check(code != -12345);
    Check(ok == (code == 0));
    // Runs even when the parse above failed. Byte 0 is used again, so 17 also selects OnHL (17 % 7
    // = 3) with userText "2".
    kCompletions[data[0] % 7](request.Get());
    return 0;
}
