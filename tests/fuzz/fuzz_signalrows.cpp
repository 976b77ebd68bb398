// The signal list's rows from School data-set replies: byte 0 picks the data
// set (battery, warnings of a kind, a pool history, winds), the rest is its
// reply; the lists are indexed and three rows rebuilt from them. The rows'
// digits and letters stay in their ranges whatever the records hold.
#include "Vexo/ui/uievent.h"
#include "fuzzcheck.h"
#include "source/lists/signalsources.h"
#include "source/lists/viewstockui.h"
#include "source/market/presettables.h"
#include "source/market/stockpreset.h"
#include "source/market/stockpresetdb.h"
#include "source/net/feedbroadcast.h"
#include "source/net/httprequest.h"
#include "source/net/schoolstomp.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void (*const kCompletions[])(HTTPRequest*) = {
    SchoolStomp::OnBattery, SchoolStomp::OnWarnings, SchoolStomp::OnPoolHistory, SchoolStomp::OnWind,
};
const char* const kCodes[] = {"1101", "1102", "1103"};

bool DigitIn(const std::string& text, char low, char high)
{
    return text.empty() || (text.size() == 1 && text[0] >= low && text[0] <= high);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    static SchoolStomp* client = [] {
        FeedBroadcast::SetSink([](const UIEvent&) {});
        // A stock table of the three codes the rows are made for.
        const std::string folder = MakeScratchFolder("fuzz_signalrows");
        const std::string path = folder + "/stock.txt";
        if (FILE* out = std::fopen(path.c_str(), "w")) {
            std::fputs("id\ttype\tStockNo\tName\tIsListed\n1\t2\t1101\tA\t1\n2\t2\t1102\tB\t1\n3\t2\t1103\tC\t3\n",
                       out);
            std::fclose(out);
        }
        Check(LoadStockPresetFile(path));
        return new SchoolStomp(nullptr);
    }();
    Check(client == SchoolStomp::Instance());
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://h/schoolWebSocket/x.do", 1, false, false));
    request->userText = std::to_string((data[0] >> 2) % 4);
    request->state = HTTPRequest::kDone;
    request->status = 200;
    request->resultKind = HTTPRequest::kText;
    request->result.assign(body.begin(), body.end());
    request->result.push_back(0);
    request->resultSize = int32_t(body.size());
    kCompletions[data[0] % 4](request.Get());

    SignalSources sources;
    sources.Collect();
    for (const char* code : kCodes) {
        ViewStockUI::MyStockInfo row(code);
        Check(row.preset != nullptr);
        row.Rebuild(sources);
        Check(DigitIn(row.watchText, '0', '6'));
        Check(DigitIn(row.batteryText, '0', '8'));
        Check(row.signLetters.size() <= 3);
        for (const auto& cell : row.signalCells)
            Check(cell.text.size() < 64);
    }
    return 0;
}
