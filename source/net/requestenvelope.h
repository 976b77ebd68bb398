#pragma once
#include <string>
#include <vector>

class MarkupNode;

// The request envelope both data services take. The fields come three
// strings each (name, value, "1" when the value counts in the checksum); the
// envelope is one JSON object of them closed by an MD5 checksum salted from
// the function code, encrypted with AES-128-CBC under a key and IV taken from
// the function code's SHA-256, in base64url.
namespace RequestEnvelope {

// The JSON text before encryption.
std::string PlainText(const std::string& functionCode, const std::vector<std::string>& fields);

// The encrypted envelope; false, with output empty, when the text is too long
// for the cipher or the cipher fails.
bool Encrypt(const std::string& functionCode, const std::vector<std::string>& fields, std::string& output);

// Opens reply bytes (base64url-decoded, a whole number of blocks) with the
// function code's key: the text before its first NUL, the PKCS#7 padding
// gone. False when the key cannot be made or the padding is bad (a wrong
// key, a damaged text); text is then left as it was.
bool Decrypt(const std::string& functionCode, const std::string& bytes, std::string& text);

// Parses a reply text that is a JSON object (after any leading white space).
bool ParseObject(const std::string& text, MarkupNode& reply);

}  // namespace RequestEnvelope
