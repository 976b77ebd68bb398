#pragma once
#include <cstdint>
#include <string>

// SHA-1 (FIPS 180), hashed incrementally. Final wipes the working data and
// keeps only the digest; Reset before hashing again.
class Sha1 {
public:
    Sha1();
    ~Sha1();

    void Reset();
    void Update(const uint8_t* bytes, uint32_t length);
    void Final();

    // Copies the 20 digest bytes; false for a null destination.
    bool GetHash(uint8_t* destination) const;
    // Adds a whole file's bytes; false when it cannot be opened or a read
    // fails before its end. Call Final afterwards.
    bool HashFile(const char* path);

    // The digest as text. kind 0: upper-case hex pairs separated by blanks
    // (59 characters); 1: decimal byte values separated by blanks; 2: 40
    // upper-case hex characters. Any other kind (or a null text) writes
    // nothing and gives false. text must hold 80 characters.
    bool ReportHash(char* text, int kind) const;
    bool ReportHashString(std::string& text, int kind) const;

    static constexpr uint32_t kFileSlice = 524800;

private:
    void Transform(const uint8_t block[64]);

    uint32_t state_[5] = {};
    uint32_t count_[2] = {};  // message length in bits, low word first
    uint8_t buffer_[64] = {};
    uint8_t digest_[20] = {};
    uint32_t work_[16] = {};  // the message schedule of one compression
};
