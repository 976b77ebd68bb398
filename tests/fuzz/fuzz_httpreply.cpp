// Turning a status-200 reply into a request's result, over arbitrary content
// types and bodies (pictures included), plus the address helpers. Input: byte
// 0 flags (bit 0 raw), then the content type up to the first line feed, then
// the body.
#include "fuzzcheck.h"
#include "source/net/httpconnection.h"
#include "source/net/httprequest.h"
#include "source/net/httprequesttask.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t newline = input.find('\n');
    const std::string type = input.substr(0, newline);
    const std::string body = newline == std::string::npos ? std::string() : input.substr(newline + 1);

    HTTPConnection connection;
    auto request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest("https://h/x", 1, (data[0] & 1) != 0, false));
    HTTPRequestTask::StoreReply(connection, request.Get(), type, reinterpret_cast<const uint8_t*>(body.data()),
                                body.size());

    const HTTPRequest& r = *request;
    Check(r.resultSize >= 0);
    if (r.resultSize > 0) {
        Check(r.result.size() == size_t(r.resultSize) + 1);
        Check(r.result.back() == 0);
    }
    switch (r.resultKind) {
    case HTTPRequest::kNoResult:
        Check(r.result.empty());
        break;
    case HTTPRequest::kText:
        Check(size_t(r.resultSize) == strnlen(body.c_str(), body.size()));
        Check(body.compare(0, size_t(r.resultSize), r.ResultText()) == 0);
        break;
    case HTTPRequest::kData:
        Check(r.ResultText() == body);
        break;
    case HTTPRequest::kImage:
        Check(r.resultWidth > 0 && r.resultHeight > 0);
        Check(int64_t(r.resultSize) ==
              int64_t(r.resultWidth) * r.resultHeight * (r.pixelType == HTTPRequest::kRgba ? 4 : 3));
        break;
    default:
        Check(false);
    }

    // The address helpers over the same text.
    std::string host = GetUrlHost(type);
    std::string scheme = GetUrlScheme(type);
    Check(host.size() <= type.size() && scheme.size() <= type.size());
    connection.AddUrlReplacement(body.substr(0, 8), "R");
    std::string url = type;
    connection.ApplyUrlReplacement(url);
    connection.IsReplacementHost(type);
    std::string encoded = HTTPRequest::UrlEncode(type, (data[0] & 2) != 0);
    Check(encoded.size() >= type.size() && encoded.size() <= type.size() * 3);
    return 0;
}
