#pragma once
#include <string>
#include <vector>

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

}  // namespace RequestEnvelope
