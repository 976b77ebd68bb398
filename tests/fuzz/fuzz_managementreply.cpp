// Decoding a management reply: the body as it arrives (mode 0), or a
// plaintext sealed with the right key (mode 1), through the reply check and,
// when it passes, into a list of watch-list groups. Input: byte 0 the mode,
// then the body or the plaintext.
#include "fuzzcheck.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/markup/markupnode.h"
#include "source/market/gamecenter.h"
#include "source/net/httprequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

const char kCode[] = "ZRT_O_25";

// The plaintext encrypted as the service does, in the reply's wrapper.
std::string Seal(const std::string& plain)
{
    const std::string hex = Sha256Hex(kCode);
    CRijndael aes;
    aes.MakeKey(hex.data(), hex.data() + 48, 16, 16);
    std::string text = plain.substr(0, plain.find('\0'));
    uint32_t room = uint32_t((text.size() + 15) / 16 * 16);
    if (room == 0)
        room = 16;
    std::vector<uint8_t> out(room + 16, 0);
    uint32_t n = aes.Encrypt(text.c_str(), out.data(), room, CRijndael::CBC);
    Check(n != CRijndael::kFailed);
    return "{\"response_data\":\"" + Base64UrlEncode(out.data(), n) + "\"}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 200000)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string body = (data[0] & 1) ? Seal(input) : input;

    static GameCenter* center = new GameCenter(nullptr);
    auto request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://h/VorlexApi/dataTrans.do", 0, false, false));
    request->AddParameter("txid", kCode, false);
    request->state = HTTPRequest::kDone;
    request->status = 200;
    request->resultKind = HTTPRequest::kText;
    request->result.assign(body.begin(), body.end());
    request->result.push_back(0);
    request->resultSize = int32_t(body.size());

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
