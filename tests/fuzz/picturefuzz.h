#pragma once
// Shared checks of the picture fuzzers: a header-only pass and a full decode
// of the same bytes must agree, and a decoded picture has exactly the pixels
// its size says.
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"
#include "fuzzcheck.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace picturefuzz {

// Headers may claim up to DecodedPicture's limits; decoding such a picture in
// every run would make the fuzzer crawl, so larger ones stop after the header.
constexpr int64_t kMaxFuzzPixels = int64_t(1) << 20;

using Decoder = bool (*)(ByteSource& source, DecodedPicture& picture, bool headerOnly);

// Decodes the bytes with the header check first; answers whether a picture
// came out (and fills it).
inline bool DecodeChecked(Decoder decoder, const uint8_t* data, size_t size, DecodedPicture& picture)
{
    DecodedPicture header;
    ByteSource headerSource(data, size);
    bool headerOk = decoder(headerSource, header, true);
    Check(header.pixels.empty());
    if (!headerOk) {
        Check(!header.error.empty());
    } else if (header.width > 0) {
        Check(header.channels == 3 || header.channels == 4);
        if (int64_t(header.width) * header.height > kMaxFuzzPixels)
            return false;
    }

    ByteSource source(data, size);
    bool ok = decoder(source, picture, false);
    if (!ok) {
        Check(!picture.error.empty());
        return false;
    }
    // A full decode never succeeds where the header failed, and agrees on it.
    Check(headerOk);
    Check(picture.width == header.width && picture.height == header.height);
    if (picture.width == 0)
        return false;
    Check(picture.channels == header.channels);
    Check(picture.width <= DecodedPicture::kMaxSide && picture.height <= DecodedPicture::kMaxSide);
    Check(picture.pixels.size() == size_t(picture.width) * size_t(picture.height) * size_t(picture.channels));
    return true;
}

// The same picture read top row first is the bottom-first one upside down.
inline void CheckRowOrder(const DecodedPicture& bottomFirst, const DecodedPicture& topFirst)
{
    Check(topFirst.pixels.size() == bottomFirst.pixels.size());
    const size_t row = bottomFirst.RowBytes();
    for (int y = 0; y < bottomFirst.height; ++y) {
        const uint8_t* a = bottomFirst.pixels.data() + size_t(y) * row;
        const uint8_t* b = topFirst.pixels.data() + size_t(bottomFirst.height - 1 - y) * row;
        Check(std::memcmp(a, b, row) == 0);
    }
}

} // namespace picturefuzz
