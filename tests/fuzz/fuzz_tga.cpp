// TGA decoding from memory (uncompressed and run-length pictures).
#include "Vexo/display/tgafile.h"
#include "picturefuzz.h"

using namespace picturefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedPicture picture;
    DecodeChecked(DecodeTga, data, size, picture);
    return 0;
}
