// The management request envelope: parameter triples, the checksum, the
// AES-128-CBC encryption keyed by the function code, and the reply decoding.
#include "source/market/gamecenter.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "platform/appnotification.h"
#include "source/market/gamecenterstate.h"
#include "source/net/httprequest.h"
#include "source/net/requestenvelope.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// Ciphertext must be a nonzero multiple of this AES block size: 32 bytes go on to decryption, 33
// are refused before it.
constexpr size_t kBlock = 16;

} // namespace

void GameCenter::AddParam(HTTPRequest* request, const std::string& key, const std::string& value, bool checksum)
{
    // Each parameter takes three consecutive strings: key, value and a "1" or "0" checksum flag.
    // FindParamValue steps through them by three, so an extra or missing string would shift every
    // later key.
    request->userValues.push_back(key);
    request->userValues.push_back(value);
    request->userValues.push_back(checksum ? "1" : "0");
}

void GameCenter::AddIntParam(HTTPRequest* request, const std::string& key, int value, bool checksum)
{
    AddParam(request, key, std::to_string(value), checksum);
}

void GameCenter::AddDeviceParams(HTTPRequest* request, bool checksum)
{
    std::string deviceId;
    GameCenterShared::Notification().GetDeviceId(deviceId);
    AddParam(request, "deviceType", "W", checksum);
    // The client never receives a push token on the desktop.
    AddParam(request, "deviceToken", "", checksum);
    AddParam(request, "deviceUUID", deviceId, checksum);
}

void GameCenter::AddMemberToken(HTTPRequest* request, bool checksum)
{
    AddParam(request, "memberToken", GetMemberInfo().memberToken, checksum);
}

void GameCenter::AddFormField(HTTPRequest* request, const std::string& key, const std::string& value)
{
    request->AddParameter(key, value, false);
}

// Add all parameters before this call, because the triples are encrypted as they stand now. The
// function code also travels as the "txid" field, from which DecodeResponseData takes it again to
// decrypt the reply.
void GameCenter::SetFunctionCode(HTTPRequest* request, const std::string& functionCode)
{
    std::string data;
    BuildEncryptedData(functionCode, request->userValues, data, 16);
    AddFormField(request, "txid", functionCode);
    AddFormField(request, "data", data);
}

bool GameCenter::FindParamValue(HTTPRequest* request, const std::string& key, std::string& value)
{
    const std::vector<std::string>& params = request->userValues;
    // Writing the bound as i + 3 avoids unsigned wraparound on a short list and skips an
    // incomplete tail: with 7 strings the loop visits 0 and 3, then stops at 6. The first match
    // wins, and value is left untouched when there is none.
    for (size_t i = 0; i + 3 <= params.size(); i += 3) {
        if (params[i] == key) {
            value = params[i + 1];
            return true;
        }
    }
    return false;
}

std::string GameCenter::BuildEnvelopeText(const std::string& functionCode, const std::vector<std::string>& params)
{
    return RequestEnvelope::PlainText(functionCode, params);
}

bool GameCenter::BuildEncryptedData(const std::string& functionCode, const std::vector<std::string>& params,
                                    std::string& output, int keyLength)
{
    // Clearing first means a refused key length leaves an empty output and not an earlier text.
    output.clear();
    return keyLength == 16 && RequestEnvelope::Encrypt(functionCode, params, output);
}

bool GameCenter::DecodeResponseData(HTTPRequest* request, const std::string& encoded, MarkupNode& reply,
                                    bool decrypt, int keyLength)
{
    std::string functionCode;
    if (!request || !request->FindParameter("txid", functionCode))
        return false;
    if (keyLength != 16)
        return false;
    bool complete = false;
    std::string bytes = Base64UrlDecode(encoded, &complete);
    // Text with characters outside the alphabet is not a reply of ours.
    if (!complete)
        return false;
    std::string text;
    if (decrypt) {
        if (bytes.empty() || bytes.size() % kBlock != 0 || bytes.size() > size_t(UINT32_MAX) - 1)
            return false;
        // Bad padding (a wrong key, a damaged text) is refused, never guessed at.
        if (!RequestEnvelope::Decrypt(functionCode, bytes, text))
            return false;
    } else {
        // Plain replies end at the first NUL byte, if there is one; strnlen keeps the search
        // inside the decoded bytes.
        text = bytes.substr(0, strnlen(bytes.c_str(), bytes.size()));
    }
    return RequestEnvelope::ParseObject(text, reply);
}

int GameCenter::ParseResultCode(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return kErrorNoResult;
    // A non-blank character was found above, so this search cannot fail, and adding 1 makes end
    // exclusive. " -12 " thus gives -12, while "12a" or a lone "+" gives kErrorNoResult.
    size_t end = text.find_last_not_of(" \t\r\n") + 1;
    size_t i = begin;
    bool negative = false;
    if (text[i] == '-' || text[i] == '+') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == end)
        return kErrorNoResult;
    long long value = 0;
    for (; i < end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return kErrorNoResult;
        value = value * 10 + (text[i] - '0');
        // Testing after each digit keeps value at INT_MAX or below before the next multiplication,
        // so the long long cannot overflow. The limit applies before the sign, which makes
        // -2147483647 the lowest accepted code.
        if (value > INT_MAX)
            return kErrorNoResult;
    }
    return int(negative ? -value : value);
}
