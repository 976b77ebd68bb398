#pragma once
#include <cstdint>
#include <string>

// SHA-256 (FIPS 180). The request envelopes derive their cipher key and chain
// block from Sha256Hex of the function code.
class Sha256 {
public:
    void Init();
    void Update(const uint8_t* bytes, uint32_t length);
    // Writes the 32-byte digest.
    void Final(uint8_t digest[32]);
    // Compresses count consecutive 64-byte blocks.
    void Transform(const uint8_t* blocks, uint32_t count);

private:
    uint64_t compressed_ = 0;  // bytes already compressed in whole blocks
    uint32_t buffered_ = 0;    // bytes waiting in block_ (0 to 63)
    uint8_t block_[128] = {};  // two blocks, so the final padding always fits
    uint32_t state_[8] = {};
};

// 64 lower-case hex characters of the digest of all the text's bytes
// (embedded NULs included).
std::string Sha256Hex(std::string text);
