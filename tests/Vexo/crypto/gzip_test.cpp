/*
 * Runs the gzip compressor and decompressor on buffers in memory and uses outside tools as judges.
 * The gzip command has to unpack what the compressor wrote, and zlib itself makes the zlib-wrapped
 * streams that the decompressor must also accept. Decompression appends to the caller's buffer and
 * keeps what it produced before a failure, so the tests look at the buffer as well as the return
 * value. Damaged streams and an output limit cover the ways it has to refuse.
 */
#include "Vexo/crypto/gzip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using Bytes = std::vector<uint8_t>;

// The generator starts from a fixed seed on each call, so a size stands for the same text on each
// run. The last word is cut to reach the exact size.
Bytes Sample(size_t size)
{
    // Compressible but not trivial: words with random numbers between them.
    std::mt19937 rng(7);
    Bytes bytes;
    while (bytes.size() < size) {
        const std::string word = "quote " + std::to_string(rng() % 10000) + (rng() % 5 ? "\t" : "\n");
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    bytes.resize(size);
    return bytes;
}

// A zlib-wrapped stream made by zlib itself.
Bytes ZlibStream(const Bytes& plain)
{
    // compressBound gives the worst case for the buffer; compress2 then overwrites size with the
    // real length, and the second resize drops the rest.
    uLongf size = compressBound(uLong(plain.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, plain.data(), uLong(plain.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

Bytes Gzip(const Bytes& plain)
{
    Bytes out;
    EXPECT_TRUE(GzipCompress(plain.data(), uint32_t(plain.size()), out));
    return out;
}

bool Inflate(const Bytes& stream, Bytes& out, size_t limit = kGzipOutputLimit)
{
    return GzipDecompress(stream.data(), uint32_t(stream.size()), out, limit);
}

TEST(Gzip, OutputIsAcceptedByTheGzipTool)
{
    const Bytes plain = Sample(100000);
    const Bytes packed = Gzip(plain);
    // The 10-byte header and 8-byte trailer of gzip alone make 18 bytes, so a longer result holds
    // deflate data too.
    ASSERT_GT(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1f);
    EXPECT_EQ(packed[1], 0x8b);

    char path[] = "/tmp/gzip_test_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, packed.data(), packed.size()), ssize_t(packed.size()));
    close(fd);
    FILE* pipe = popen(("gzip -dc < " + std::string(path)).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    Bytes unpacked;
    uint8_t buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, pipe)) > 0)
        unpacked.insert(unpacked.end(), buf, buf + got);
    // gzip checks the CRC and length in the trailer and exits with an error if they are wrong, so
    // the status counts as well as the bytes.
    EXPECT_EQ(pclose(pipe), 0);
    std::remove(path);
    EXPECT_EQ(unpacked, plain);
}

TEST(Gzip, InflatesGzipAndZlibStreamsOverManyChunks)
{
    // Covers empty input, a single byte, both sides of 16 KB and a text many times longer.
    for (size_t size : {size_t(0), size_t(1), size_t(16384), size_t(16385), size_t(300000)}) {
        SCOPED_TRACE(size);
        const Bytes plain = Sample(size);
        for (const Bytes& stream : {Gzip(plain), ZlibStream(plain)}) {
            Bytes out = {'k', 'e', 'p', 't'};
            ASSERT_TRUE(Inflate(stream, out));
            ASSERT_EQ(out.size(), plain.size() + 4) << "appended, never cleared";
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), out.begin() + 4));
        }
    }
}

TEST(Gzip, BadStreamsFailAndKeepWhatCameBefore)
{
    const Bytes plain = Sample(200000);
    const Bytes good = Gzip(plain);
    struct Case {
        const char* what;
        Bytes stream;
        bool prefix;  // what came out is the start of the true text (not so for corrupt data)
    };
    Bytes corrupt = good;
    corrupt[corrupt.size() / 2] ^= 0x55;
    Bytes badCheck = good;
    badCheck[good.size() - 6] ^= 1;  // the CRC-32 in the trailer
    // The last four bytes hold the length, lowest byte first. Flipping this bit turns 200,000 into
    // 134,464, while the data and CRC stay right.
    Bytes badLength = good;
    badLength[good.size() - 2] ^= 1;  // the length in the trailer
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes badHeader = good;
    badHeader[2] = 7;  // not deflate
    const Case cases[] = {
        {"corrupt deflate data", corrupt, false},
        {"wrong check value", badCheck, true},
        {"wrong length", badLength, true},
        {"bytes after the end", trailing, true},
        {"cut short", Bytes(good.begin(), good.begin() + long(good.size() / 2)), true},
        {"cut just before the trailer", Bytes(good.begin(), good.end() - 8), true},
        {"bad header", badHeader, true},
        {"not compressed at all", Sample(1000), true},
        {"empty", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes out;
        EXPECT_FALSE(Inflate(c.stream, out));
        if (!c.prefix)
            continue;
        // Has to come before the comparison, which reads as many bytes of plain as out holds.
        ASSERT_LE(out.size(), plain.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), plain.begin()));
    }
}

TEST(Gzip, OutputLimitStopsABomb)
{
    // 100 MB of zeros packs into about 100 KB.
    const Bytes zeros(100u << 20, 0);
    const Bytes bomb = ZlibStream(zeros);
    ASSERT_LT(bomb.size(), 200000u);
    Bytes out;
    EXPECT_FALSE(Inflate(bomb, out)) << "the default limit holds";
    // Output stops exactly at the limit, and the bytes up to there stay in the buffer.
    EXPECT_EQ(out.size(), kGzipOutputLimit);

    // Inflate appends, so the buffer is emptied for the next size check to count only new bytes.
    out.clear();
    EXPECT_FALSE(Inflate(bomb, out, 50000));
    EXPECT_EQ(out.size(), 50000u);

    const Bytes small = Gzip(Sample(50000));
    out.clear();
    EXPECT_TRUE(Inflate(small, out, 50000)) << "output of exactly the limit is fine";
}

}  // namespace
