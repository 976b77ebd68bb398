// Base64 decoding in both alphabets, zlib/gzip inflation and AES-CBC/ECB
// decryption with padding removal over arbitrary bytes, alone and chained the
// way the feeds (Base64 -> inflate) and the service replies (URL-safe Base64
// -> AES) use them. Each result is also checked for consistency.
#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/gzip.h"
#include "Vexo/crypto/sha256.h"
#include "fuzzcheck.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr size_t kLimit = 1 << 20;

void Base64Consistent(const std::string& decoded)
{
    const std::string again = Base64Encode(decoded.data(), uint32_t(decoded.size()));
    Check(Base64Decode(again) == decoded);
    const std::string url = Base64UrlEncode(decoded.data(), uint32_t(decoded.size()));
    Check(url.find_first_of("+/=") == std::string::npos);
    Check(Base64UrlDecode(url) == decoded);
}

void InflateConsistent(const void* bytes, size_t size)
{
    std::vector<uint8_t> out = {42};
    const bool ok = GzipDecompress(bytes, uint32_t(size), out, kLimit);
    Check(out.size() <= kLimit + 1 && out[0] == 42);
    if (!ok)
        return;
    std::vector<uint8_t> packed;
    Check(GzipCompress(out.data() + 1, uint32_t(out.size() - 1), packed));
    std::vector<uint8_t> back;
    Check(GzipDecompress(packed.data(), uint32_t(packed.size()), back, kLimit));
    Check(back.size() == out.size() - 1 && std::equal(back.begin(), back.end(), out.begin() + 1));
}

// Keys as the service envelopes derive them, from a fixed function code.
struct FuzzKeys {
    FuzzKeys() : digest(Sha256Hex("FUZZ")) {}
    std::string digest;
    const char* Key() const { return digest.data(); }
    const char* Iv() const { return digest.data() + 48; }
};

void DecryptConsistent(const void* bytes, size_t size, int32_t mode)
{
    static const FuzzKeys keys;
    const uint32_t n = uint32_t(size);
    std::vector<uint8_t> plain(n + 1, 0);
    CRijndael aes;
    Check(aes.MakeKey(keys.Key(), keys.Iv(), 16, 16));
    uint32_t textLength = 0;
    const bool ok = aes.Decrypt(bytes, plain.data(), n, mode, &textLength);
    Check(plain[n] == 0);
    if (!ok) {
        Check(textLength == 0);
        return;
    }
    Check(n % 16 == 0 && n > 0 && textLength < n && n - textLength <= 16);
    for (uint32_t i = textLength; i < n; ++i)
        Check(plain[i] == 0);
    // A text without NUL encrypts back to exactly the same bytes: PKCS#7 has one form.
    if (std::memchr(plain.data(), 0, textLength))
        return;
    std::vector<uint8_t> cipher(n + 17, 0);
    CRijndael enc;
    Check(enc.MakeKey(keys.Key(), keys.Iv(), 16, 16));
    const uint32_t room = textLength % 16 == 0 ? textLength : n;
    Check(enc.Encrypt(plain.data(), cipher.data(), room == 0 ? 16 : room, mode) == n);
    Check(std::memcmp(cipher.data(), bytes, n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const std::string standard = Base64Decode(text);
    const std::string url = Base64UrlDecode(text);
    Base64Consistent(standard);
    Base64Consistent(url);

    InflateConsistent(data, size);
    InflateConsistent(standard.data(), standard.size());

    DecryptConsistent(data, size, CRijndael::CBC);
    DecryptConsistent(data, size - size % 16, CRijndael::ECB);
    DecryptConsistent(url.data(), url.size(), CRijndael::CBC);
    return 0;
}
