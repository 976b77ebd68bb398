#include "Vexo/crypto/gzip.h"

#include <zlib.h>

#include <memory>

namespace {

constexpr uInt kChunk = 16384;

// Drives one zlib stream over input handed over whole and read in place,
// passing the output through one reused chunk. Stops at the end of the
// stream, on an error, when a call makes no more progress, or at maxOutput.
// True when the stream ended with all input consumed and within the limit.
template <class Step>
bool Pump(z_stream& stream, const void* input, uint32_t length, std::vector<uint8_t>& output, size_t maxOutput,
          Step step)
{
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    stream.avail_in = length;
    // Not zeroed: zlib writes every byte that is then copied out.
    std::unique_ptr<uint8_t[]> chunk(new uint8_t[kChunk]);
    size_t produced = 0;
    for (;;) {
        stream.next_out = chunk.get();
        stream.avail_out = kChunk;
        const int result = step(stream);
        if (result != Z_OK && result != Z_STREAM_END)
            return false;
        const size_t got = kChunk - stream.avail_out;
        if (got > maxOutput - produced) {
            output.insert(output.end(), chunk.get(), chunk.get() + (maxOutput - produced));
            return false;
        }
        output.insert(output.end(), chunk.get(), chunk.get() + got);
        produced += got;
        if (result == Z_STREAM_END)
            return stream.avail_in == 0;
        // Room left over means the input ran out before the stream's end.
        if (stream.avail_out != 0)
            return false;
    }
}

}  // namespace

bool GzipCompress(const void* input, uint32_t length, std::vector<uint8_t>& output)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    const bool ok = Pump(stream, input, length, output, SIZE_MAX, [](z_stream& s) { return deflate(&s, Z_FINISH); });
    deflateEnd(&stream);
    return ok;
}

bool GzipDecompress(const void* input, uint32_t length, std::vector<uint8_t>& output, size_t maxOutput)
{
    z_stream stream{};
    // 15 + 32: a 15-bit window, zlib or gzip header detected by itself.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;
    const bool ok = Pump(stream, input, length, output, maxOutput, [](z_stream& s) { return inflate(&s, Z_NO_FLUSH); });
    inflateEnd(&stream);
    return ok;
}
