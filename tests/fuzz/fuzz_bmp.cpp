// BMP decoding from memory; what decodes is written as a 24-bit bitmap and
// must read back with the same colours.
#include "Vexo/display/bmpfile.h"
#include "Vexo/display/bytesink.h"
#include "picturefuzz.h"

using namespace picturefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedPicture picture;
    if (!DecodeChecked(DecodeBmp, data, size, picture))
        return 0;
    ByteSink sink;
    Check(EncodeBmp(picture.width, picture.height, picture.channels, picture.pixels.data(), sink));
    DecodedPicture again;
    ByteSource written(sink.Bytes().data(), sink.Size());
    Check(DecodeBmp(written, again, false));
    Check(again.channels == 3);
    for (size_t p = 0, n = size_t(picture.width) * size_t(picture.height); p < n; ++p)
        Check(std::memcmp(&again.pixels[p * 3], &picture.pixels[p * size_t(picture.channels)], 3) == 0);
    return 0;
}
