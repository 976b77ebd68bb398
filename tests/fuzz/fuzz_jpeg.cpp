// JPEG decoding from memory, through the reader and through Image (which
// turns the picture upright by its EXIF orientation); the EXIF parser also
// gets the raw bytes as one APP1 block.
#include "Vexo/display/image.h"
#include "Vexo/display/jpegfile.h"
#include "picturefuzz.h"

using namespace picturefuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int orientation = ExifOrientation(data, size);
    Check(orientation >= 0 && orientation <= 8);

    DecodedPicture picture;
    if (!DecodeChecked(DecodeJpegBottomFirst, data, size, picture))
        return 0;
    Check(picture.orientation >= 0 && picture.orientation <= 8);
    DecodedPicture topFirst;
    ByteSource source(data, size);
    Check(DecodeJpeg(source, topFirst, false, false));
    CheckRowOrder(picture, topFirst);

    Image image;
    Check(image.Decode(data, size, Image::kJpeg));
    const bool turned = picture.orientation >= 5;
    Check(image.GetWidth() == (turned ? picture.height : picture.width));
    Check(image.GetHeight() == (turned ? picture.width : picture.height));
    Check(image.GetPixels().size() == picture.pixels.size());
    return 0;
}
