#pragma once
// Replies of the services' encrypted envelope, for the reply targets: a
// plaintext sealed as the service seals it, and a finished request carrying
// a body as the HTTP layer hands it over.
#include "Vexo/base/refcountable.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/sha256.h"
#include "fuzzcheck.h"
#include "source/net/httprequest.h"

#include <cstdint>
#include <string>
#include <vector>

// The plaintext (up to its first zero byte) encrypted with the call's key,
// in the reply's wrapper.
inline std::string SealReply(const char* code, const std::string& plain)
{
    const std::string hex = Sha256Hex(code);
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

// A request to url, done with status 200 and the body as text.
inline RefPtr<HTTPRequest> FinishedRequest(const char* url, const std::string& body)
{
    auto request = RefPtr<HTTPRequest>::Adopt(new HTTPRequest(url, 0, false, false));
    request->state = HTTPRequest::kDone;
    request->status = 200;
    request->resultKind = HTTPRequest::kText;
    request->result.assign(body.begin(), body.end());
    request->result.push_back(0);
    request->resultSize = int32_t(body.size());
    return request;
}
