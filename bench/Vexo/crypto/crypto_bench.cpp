// AES-128-CBC and SHA-256: ours next to mbedTLS's on the same buffers.
// mbedTLS picks AES-NI on a CPU that has it; ours is portable table code.
#include "Vexo/crypto/crijndael.h"
#include "Vexo/crypto/sha256.h"

#include <benchmark/benchmark.h>
#include <mbedtls/aes.h>
#include <mbedtls/sha256.h>

#include <vector>

namespace {

const uint8_t kKey[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
const uint8_t kIv[16] = {'f', 'e', 'd', 'c', 'b', 'a', '9', '8', '7', '6', '5', '4', '3', '2', '1', '0'};

// A NUL-terminated text of size bytes (no NUL inside), as the envelopes are.
std::vector<uint8_t> Text(size_t size)
{
    std::vector<uint8_t> text(size + 1, 0);
    for (size_t i = 0; i < size; ++i)
        text[i] = uint8_t('a' + i % 26);
    return text;
}

// Our Encrypt pads, so the text is one block shorter than the cipher text;
// decryption then finds valid padding in the last block.
template <bool kEncrypt>
void OurAesCbc(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const auto text = Text(size - 16);
    std::vector<uint8_t> cipher(size);
    CRijndael sealer;
    sealer.MakeKey(kKey, kIv, 16, 16);
    sealer.Encrypt(text.data(), cipher.data(), uint32_t(size - 16), CRijndael::CBC);
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        CRijndael aes;
        aes.MakeKey(kKey, kIv, 16, 16);
        if (kEncrypt)
            benchmark::DoNotOptimize(aes.Encrypt(text.data(), out.data(), uint32_t(size - 16), CRijndael::CBC));
        else
            benchmark::DoNotOptimize(aes.Decrypt(cipher.data(), out.data(), uint32_t(size), CRijndael::CBC));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

template <bool kEncrypt>
void MbedAesCbc(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const auto in = Text(size);
    std::vector<uint8_t> out(size);
    for (auto _ : state) {
        mbedtls_aes_context aes;
        mbedtls_aes_init(&aes);
        if (kEncrypt)
            mbedtls_aes_setkey_enc(&aes, kKey, 128);
        else
            mbedtls_aes_setkey_dec(&aes, kKey, 128);
        uint8_t iv[16];
        std::copy(kIv, kIv + 16, iv);
        const int direction = kEncrypt ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;
        benchmark::DoNotOptimize(mbedtls_aes_crypt_cbc(&aes, direction, size, iv, in.data(), out.data()));
        mbedtls_aes_free(&aes);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void OurSha256(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const auto text = Text(size);
    uint8_t digest[32];
    for (auto _ : state) {
        Sha256 sha;
        sha.Init();
        sha.Update(text.data(), uint32_t(size));
        sha.Final(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

void MbedSha256(benchmark::State& state)
{
    const size_t size = size_t(state.range(0));
    const auto text = Text(size);
    uint8_t digest[32];
    for (auto _ : state) {
        mbedtls_sha256_ret(text.data(), size, digest, 0);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}

// 256 bytes is a typical request envelope; 64 KiB shows the bulk rate.
BENCHMARK_TEMPLATE(OurAesCbc, true)->Name("OurAesCbcEncrypt")->Arg(256)->Arg(64 << 10);
BENCHMARK_TEMPLATE(MbedAesCbc, true)->Name("MbedAesCbcEncrypt")->Arg(256)->Arg(64 << 10);
BENCHMARK_TEMPLATE(OurAesCbc, false)->Name("OurAesCbcDecrypt")->Arg(256)->Arg(64 << 10);
BENCHMARK_TEMPLATE(MbedAesCbc, false)->Name("MbedAesCbcDecrypt")->Arg(256)->Arg(64 << 10);
BENCHMARK(OurSha256)->Arg(256)->Arg(64 << 10);
BENCHMARK(MbedSha256)->Arg(256)->Arg(64 << 10);

}  // namespace
