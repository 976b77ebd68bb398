// School API replies: the body as it arrives (mode bit 0 clear), or a
// plaintext sealed with the call's key (bit set), through the reply check and
// the completion handler of one call, which fills the client's lists.
// Input: byte 0 the mode and the call, then the body or the plaintext.
#include "Vexo/markup/markupnode.h"
#include "fuzzreply.h"
#include "source/net/schoolapi.h"

#include <cstdint>
#include <string>

namespace {

struct Call {
    const char* code;
    void (*handler)(HTTPRequest*);
};

const Call kCalls[] = {
    {"SCHOOL_O_06", SchoolApi::OnResearchReports}, {"SCHOOL_O_07", SchoolApi::OnResearchReport},
    {"SCHOOL_O_08", SchoolApi::OnDailyReports},     {"SCHOOL_O_09", SchoolApi::OnMemberToken},
    {"SCHOOL_O_15", SchoolApi::OnIndustries},       {"SCHOOL_O_16", SchoolApi::OnIndustry},
    {"SCHOOL_O_17", SchoolApi::OnSubIndustryStocks}, {"SCHOOL_O_20", SchoolApi::OnIndustryCandles},
    {"SCHOOL_O_29", SchoolApi::OnSubIndustryCandles}, {"SCHOOL_O_41", SchoolApi::OnMedia},
    {"SCHOOL_O_48", SchoolApi::OnStockIndustries},  {"SCHOOL_O_50", SchoolApi::OnPoolGroups},
    {"SCHOOL_O_55", SchoolApi::OnNotesDeleted},     {"SCHOOL_O_56", SchoolApi::OnNotes},
    {"SCHOOL_O_00", SchoolApi::OnWarningStocks},    {"SCHOOL_O_53", SchoolApi::OnPoolGroups},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    static SchoolApi* api = new SchoolApi(nullptr);
    const Call& call = kCalls[(data[0] >> 1) % (sizeof kCalls / sizeof kCalls[0])];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string body = (data[0] & 1) ? SealReply(call.code, input) : input;

    RefPtr<HTTPRequest> request = FinishedRequest("https://h/schoolApi/dataTrans.do", body);
    SchoolApi::AddField(request.Get(), "id", "1,2,3", false);
    request->AddParameter("txid", call.code, false);
    request->userText = std::to_string(data[0] % 7);

    MarkupNode reply;
    int code = -12345;
    bool ok = api->ParseResponse(request.Get(), reply, &code);
    Check(code != -12345 || !ok);
    Check(!ok || code == 0);
    call.handler(request.Get());
    for (auto& list : api->dailyReportLists)
        Check(list.Count() <= SchoolApi::kMaxPagedRecords);
    Check(api->notes.Count() <= SchoolApi::kMaxPagedRecords);
    return 0;
}
