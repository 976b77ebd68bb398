// Decoding a management reply: the body as it arrives (mode 0), or a
// plaintext sealed with the right key (mode 1), through the reply check and,
// when it passes, into a list of watch-list groups. Input: byte 0 the mode,
// then the body or the plaintext.
#include "Vexo/markup/markupnode.h"
#include "fuzzreply.h"
#include "source/market/gamecenter.h"

#include <cstdint>
#include <string>

namespace {

const char kCode[] = "ZRT_O_25";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string body = (data[0] & 1) ? SealReply(kCode, input) : input;

    static GameCenter* center = new GameCenter(nullptr);
    RefPtr<HTTPRequest> request = FinishedRequest("https://h/VorlexApi/dataTrans.do", body);
    request->AddParameter("txid", kCode, false);

    MarkupNode reply;
    int code = -12345;
    bool ok = center->CheckManagementReply(request.Get(), reply, code);
    Check(code != -12345);
    Check(ok == (code == 0));
    if (!ok)
        return 0;
    GCArray<GameCenter::StockGroup> groups;
    GCArray<GameCenter::StockGroup>::Allocator allocator;
    groups.LoadFromJson(reply, "groupList", false, allocator);
    for (uint32_t i = 0;; ++i) {
        RefPtr<GameCenter::StockGroup> group = groups.Get(i);
        if (!group)
            break;
        int32_t previous = INT32_MIN;
        for (uint32_t j = 0;; ++j) {
            RefPtr<GameCenter::Stock> stock = group->stockList.Get(j);
            if (!stock)
                break;
            Check(stock->sort >= previous);
            previous = stock->sort;
        }
    }
    return 0;
}
