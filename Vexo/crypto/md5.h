#pragma once
#include <cstdint>
#include <string>

// MD5 (RFC 1321). The management and School requests carry the lower-case hex
// digest as their checksum, and screens name cached pictures after it.
struct Md5 {
    uint32_t count[2] = {};  // message length in bits, low word first
    uint32_t state[4] = {};
    uint8_t buffer[64] = {};
    uint8_t digest[16] = {};  // filled by Md5Final
};

void Md5Init(Md5& context);
void Md5Update(Md5& context, const void* bytes, uint32_t length);
void Md5Final(Md5& context);
// Compresses one 64-byte block into state.
void Md5Transform(uint32_t state[4], const uint8_t block[64]);

// 32 lower-case hex characters.
std::string Md5Hex(const void* bytes, uint32_t length);
// Replaces output with the hex digest of the file's bytes; false, output
// untouched, when the file cannot be opened or reading it fails.
bool Md5HexOfFile(const char* path, std::string& output);
