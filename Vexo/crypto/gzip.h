#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// gzip compression and zlib/gzip inflation through zlib. Both append to the
// caller's vector and never clear it; bytes produced before a failure stay
// appended.

// Inflation stops here unless the caller asks for another limit: the feed
// payloads are far smaller, and a small stream must not be able to fill memory.
constexpr size_t kGzipOutputLimit = size_t(64) << 20;

// A gzip stream (header and trailer) at zlib's default level.
bool GzipCompress(const void* input, uint32_t length, std::vector<uint8_t>& output);

// Inflates one gzip or zlib stream (recognised by its header). True only when
// the stream ends properly, its check value matches, no bytes follow it and
// the output stays within maxOutput; a corrupt, cut-short or oversized
// stream gives false.
bool GzipDecompress(const void* input, uint32_t length, std::vector<uint8_t>& output,
                    size_t maxOutput = kGzipOutputLimit);
