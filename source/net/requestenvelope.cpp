#include "source/net/requestenvelope.h"

#include "Vexo/crypto/base64.h"
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/md5.h"
#include "Vexo/crypto/sha256.h"
#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kBlock = 16;

// The value as it goes into the envelope: only the escape table's eight
// characters are escaped and every other byte stays as it is: the services
// decode exactly that and sum the bytes they decoded, which JsonEscape's
// \u00XX and \uDCxx forms are not. A NUL byte would
// end the text the cipher reads, so it travels as \u0000 instead of cutting
// the envelope short.
std::string EscapeValue(const std::string& value)
{
    std::string escaped = JsonEscapeTable(value);
    if (escaped.find('\0') == std::string::npos)
        return escaped;
    std::string out;
    out.reserve(escaped.size() + 8);
    for (char c : escaped) {
        if (c == '\0')
            out += "\\u0000";
        else
            out += c;
    }
    return out;
}

}  // namespace

namespace RequestEnvelope {

std::string PlainText(const std::string& functionCode, const std::vector<std::string>& fields)
{
    const std::string salt = Sha256Hex(functionCode).substr(0, 32);
    std::string plain = "{";
    std::string checksumSource;
    for (size_t i = 0; i + 3 <= fields.size(); i += 3) {
        const std::string& value = fields[i + 1];
        plain += '"';
        plain += fields[i];
        plain += "\":\"";
        plain += EscapeValue(value);
        plain += "\",";
        if (fields[i + 2] == "1")
            checksumSource += value;
    }
    checksumSource += salt;
    plain += "\"checksum\":\"";
    plain += Md5Hex(checksumSource.data(), uint32_t(checksumSource.size()));
    plain += "\"}";
    return plain;
}

bool Encrypt(const std::string& functionCode, const std::vector<std::string>& fields, std::string& output)
{
    output.clear();
    const std::string hex = Sha256Hex(functionCode);
    const std::string plain = PlainText(functionCode, fields);
    if (plain.size() > size_t(UINT32_MAX) - 2 * kBlock)
        return false;
    // Room rounded up to the block; a text that fills whole blocks gains a
    // full block of padding, which the extra block of the buffer holds.
    uint32_t room = uint32_t((plain.size() + kBlock - 1) / kBlock * kBlock);
    if (room == 0)
        room = kBlock;
    std::vector<uint8_t> cipher(size_t(room) + kBlock + 1, 0);
    CRijndael aes;
    if (!aes.MakeKey(hex.data(), hex.data() + 48, 16, 16))
        return false;
    uint32_t written = aes.Encrypt(plain.c_str(), cipher.data(), room, CRijndael::CBC);
    if (written == CRijndael::kFailed || written == 0)
        return false;
    output = Base64UrlEncode(cipher.data(), written);
    return !output.empty();
}

bool Decrypt(const std::string& functionCode, const std::string& bytes, std::string& text)
{
    const std::string hex = Sha256Hex(functionCode);
    CRijndael aes;
    if (!aes.MakeKey(hex.data(), hex.data() + 48, 16, 16))
        return false;
    std::vector<char> plain(bytes.size() + 1, 0);
    uint32_t length = 0;
    if (!aes.Decrypt(bytes.data(), plain.data(), uint32_t(bytes.size()), CRijndael::CBC, &length))
        return false;
    // Only the padding goes; tabs and line breaks inside the text stay, so a
    // pretty-printed reply still opens.
    text.assign(plain.data(), strnlen(plain.data(), length));
    return true;
}

bool ParseObject(const std::string& text, MarkupNode& reply)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || text[first] != '{')
        return false;
    return JsonDocument(&reply).Parse(text);
}

}  // namespace RequestEnvelope
