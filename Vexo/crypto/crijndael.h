#pragma once
#include <cstddef>
#include <cstdint>

// The Rijndael block cipher (AES when the block is 16 bytes) for keys and
// blocks of 16, 24 or 32 bytes, run in ECB, CBC or CFB over a caller's buffer.
// The request envelopes of the management and School services use it as
// AES-128-CBC with PKCS#7 padding: build one object per message, MakeKey,
// then one Encrypt or Decrypt.
//
// In CBC and CFB the chain block carries over from call to call on the same
// object, so two calls work on one continuous message; MakeKey restarts it.
// Input and output of Encrypt and Decrypt are distinct buffers.
class CRijndael {
public:
    enum Mode : int32_t { ECB = 0, CBC = 1, CFB = 2 };  // any other value is ECB
    static constexpr uint32_t kFailed = 0xFFFFFFFFu;

    CRijndael() = default;
    virtual ~CRijndael();

    // Expands the key and takes blockSize bytes of chain as the chain block.
    // Lengths other than 16, 24 and 32 leave the object unkeyed (false), and
    // an unkeyed object refuses to encrypt or decrypt.
    bool MakeKey(const void* key, const void* chain, int32_t keyLength = 16, int32_t blockSize = 16);
    bool IsKeyed() const { return rounds_ != 0; }
    int32_t BlockSize() const { return blockSize_; }

    // ECB and CBC: in is a NUL-terminated text of length L (nothing after the
    // NUL is read) and n is the room the caller padded for, a multiple of the
    // block. The text is padded PKCS#7 to the next block boundary, a whole
    // block of padding when L is already a multiple (so out must hold n
    // bytes, or n + one block when L == n). Returns the bytes written.
    // CFB: in is n raw bytes, no padding; returns n.
    // kFailed, with nothing written and the chain untouched, when n is 0 or
    // not a multiple of the block, when the text is longer than n, or when the
    // object has no key.
    uint32_t Encrypt(const void* in, void* out, uint32_t n, int32_t mode = ECB);

    // Decrypts n bytes (a non-zero multiple of the block) into out.
    // ECB and CBC: the PKCS#7 padding at the end is checked and turned into
    // NUL bytes, so the result reads as a NUL-terminated text; nothing inside
    // the text is touched. Bad padding gives false with out all zero.
    // CFB: every byte is left as decrypted.
    // textLength, when given, receives the length without the padding.
    // false, with nothing written, for a bad length or an unkeyed object.
    bool Decrypt(const void* in, void* out, uint32_t n, int32_t mode = ECB, uint32_t* textLength = nullptr);

    // One block with the current round keys (in and out may be the same).
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxColumns = 8;

    bool UsableLength(uint32_t n) const;
    void RunCfb(const uint8_t* src, uint8_t* dst, uint32_t n, bool decrypting);

    uint32_t encKeys_[kMaxRounds + 1][kMaxColumns] = {};
    uint32_t decKeys_[kMaxRounds + 1][kMaxColumns] = {};
    int32_t keyLength_ = 0;
    int32_t blockSize_ = 0;
    int32_t rounds_ = 0;  // 0 while unkeyed
    uint8_t chain_[32] = {};
};
