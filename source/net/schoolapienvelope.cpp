// The School request envelope: field triples, the checksum, AES-128-CBC keyed
// by the function code, and opening the replies.
#include "source/net/schoolapi.h"

#include "Vexo/base/asciicase.h"
#include "Vexo/base/textutil.h"
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/md5.h"
#include "Vexo/crypto/sha1.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"
#include "source/net/httprequest.h"
#include "source/net/requestenvelope.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

// The AES block size in bytes, and the length of the CBC chain value. DecodeResponseData lets
// through only non-empty multiples of it, and OpenZeroPadded relies on that for its block loop and
// its look at the last byte.
constexpr size_t kBlock = 16;

// Round trip through UTF-16, so ill-formed UTF-8 goes out in one consistent form.
std::string NormalisedUtf8(const std::string& text)
{
    std::string out;
    TextUtil::EncodeUtf8(Utf8ToWide(text), out);
    return out;
}

// A reply padded with zeros instead of PKCS#7: CBC by hand, accepted only
// when everything after the text's first NUL is NUL too.
bool OpenZeroPadded(const std::string& functionCode, const std::string& bytes, std::string& text)
{
    // Key and chain are characters of the 64-character hex text, not raw digest bytes: characters
    // 0 to 15 are the key, 48 to 63 the first chain block.
    const std::string hex = Sha256Hex(functionCode);
    CRijndael aes;
    if (!aes.MakeKey(hex.data(), hex.data() + 48, 16, 16))
        return false;
    const char* iv = hex.data() + 48;
    std::vector<uint8_t> plain(bytes.size());
    uint8_t chain[kBlock];
    std::memcpy(chain, iv, kBlock);
    const uint8_t* in = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size(); at += kBlock) {
        aes.DecryptBlock(in + at, plain.data() + at);
        for (size_t i = 0; i < kBlock; ++i)
            plain[at + i] ^= chain[i];
        // The next block is XORed with this block's ciphertext, so the copy is taken from the
        // input, not from the plaintext just produced.
        std::memcpy(chain, in + at, kBlock);
    }
    // Without at least one padding zero the text is refused, even if it fills its last block
    // exactly. The test also ensures that the search below finds a NUL.
    if (plain.back() != 0)
        return false;
    size_t end = std::find(plain.begin(), plain.end(), uint8_t(0)) - plain.begin();
    // For example, "{}" and 14 zeros opens as a text of length 2, while "{}", a zero and then a
    // letter is refused.
    if (std::any_of(plain.begin() + end, plain.end(), [](uint8_t b) { return b != 0; }))
        return false;
    text.assign(reinterpret_cast<const char*>(plain.data()), end);
    return true;
}

} // namespace

void SchoolApi::AddField(HTTPRequest* request, const std::string& name, const std::string& value, bool checksum)
{
    // Each field takes three consecutive entries: name, value and checksum flag. The envelope
    // reads this flat list, so other code must not insert or remove single entries.
    request->userValues.push_back(NormalisedUtf8(name));
    request->userValues.push_back(NormalisedUtf8(value));
    request->userValues.push_back(checksum ? "1" : "0");
}

void SchoolApi::AddIntField(HTTPRequest* request, const std::string& name, int32_t value, bool checksum)
{
    AddField(request, name, std::to_string(value), checksum);
}

void SchoolApi::AddFormParam(HTTPRequest* request, const std::string& name, const std::string& value)
{
    request->AddParameter(NormalisedUtf8(name), NormalisedUtf8(value), false);
}

void SchoolApi::Seal(HTTPRequest* request, const std::string& functionCode)
{
    std::string data;
    // The fields are read here once, so every AddField call must come before Seal.
    BuildEncryptedData(functionCode, request->userValues, data, 16);
    // The function code also travels unencrypted, and DecodeResponseData looks it up on this same
    // request to derive the key for the reply.
    AddFormParam(request, "txid", functionCode);
    AddFormParam(request, "data", data);
}

std::string SchoolApi::BuildPlainText(const std::string& functionCode, const std::vector<std::string>& fields)
{
    return RequestEnvelope::PlainText(functionCode, fields);
}

bool SchoolApi::BuildEncryptedData(const std::string& functionCode, const std::vector<std::string>& fields,
                                   std::string& output, int keyLength)
{
    output.clear();
    // A key length other than 16 returns false with an empty output, since Encrypt is then not
    // called.
    return keyLength == 16 && RequestEnvelope::Encrypt(functionCode, fields, output);
}

bool SchoolApi::DecodeResponseData(HTTPRequest* request, const std::string& encoded, MarkupNode& reply,
                                   bool encrypted, int keyLength)
{
    std::string functionCode;
    if (!request || !request->FindParameter("txid", functionCode))
        return false;
    std::string text;
    if (encrypted) {
        if (keyLength != 16)
            return false;
        bool complete = false;
        std::string bytes = Base64UrlDecode(encoded, &complete);
        // This must precede both decryption attempts: 32 bytes pass, 40 do not, as 8 would be left
        // over.
        if (!complete || bytes.empty() || bytes.size() % kBlock != 0 || bytes.size() > size_t(UINT32_MAX) - 1)
            return false;
        // The zero-padded reading is only a fallback, tried when the normal decryption refuses the
        // bytes.
        if (!RequestEnvelope::Decrypt(functionCode, bytes, text) && !OpenZeroPadded(functionCode, bytes, text))
            return false;
    } else {
        text = encoded;
    }
    return RequestEnvelope::ParseObject(text, reply);
}

void SchoolApi::AddChecksumParam(HTTPRequest* request)
{
    std::string text;
    std::string name, value;
    // Only the values are joined, in parameter order and without names or separators, so a
    // parameter added after this call is not covered.
    for (int32_t i = 0; request->GetParameter(i, name, value); ++i)
        text += value;
    // Each round hashes the hex text of the round before, not its raw bytes; the SHA-1 below then
    // takes the fourth round's hex text.
    for (int i = 0; i < 4; ++i)
        text = Md5Hex(text.data(), uint32_t(text.size()));
    Sha1 sha;
    sha.Update(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
    sha.Final();
    std::string digest;
    sha.ReportHashString(digest, 2);
    AddFormParam(request, "checkSum", AsciiLower(digest));
}
