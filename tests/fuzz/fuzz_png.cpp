// PNG decoding from memory: header and full decode agree, both row orders
// hold the same picture, and what decodes writes and reads back unchanged.
#include "Vexo/display/bytesink.h"
#include "Vexo/display/pngfile.h"
#include "picturefuzz.h"

using namespace picturefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedPicture picture;
    if (!DecodeChecked(DecodePngBottomFirst, data, size, picture))
        return 0;
    DecodedPicture topFirst;
    ByteSource source(data, size);
    Check(DecodePng(source, topFirst, false, false));
    CheckRowOrder(picture, topFirst);

    ByteSink sink;
    Check(EncodePng(picture.width, picture.height, picture.channels, picture.RowBytes(), picture.pixels.data(), true,
                    sink));
    DecodedPicture again;
    ByteSource written(sink.Bytes().data(), sink.Size());
    Check(DecodePng(written, again, false, true));
    Check(again.pixels == picture.pixels);
    return 0;
}
