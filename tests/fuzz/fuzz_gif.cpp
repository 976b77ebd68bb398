// GIF decoding from memory, and the LZW decoder alone over the raw bytes
// into a small buffer (whose bytes past its end must stay untouched).
#include "Vexo/display/giffile.h"
#include "picturefuzz.h"

using namespace picturefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedPicture picture;
    DecodeChecked(DecodeGif, data, size, picture);

    uint8_t indices[65] = {};
    indices[64] = 0xA5;
    ByteSource source(data, size);
    int result = GifLzwDecode(source, indices, 64);
    Check(result == 0 || result == -1 || result == -20 || result == -21);
    Check(indices[64] == 0xA5);
    return 0;
}
