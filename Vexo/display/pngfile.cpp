/*
 * Converts between PNG data and 8-bit pixel buffers by giving libpng callbacks that read from a
 * ByteSource or append to a ByteSink. DecodePng and EncodePng own the libpng structures and the
 * PngContext, and leave the work to RunPngRead and RunPngWrite, which hold the setjmp. A libpng
 * error jumps back there and comes out as false, after which the owner destroys the structures.
 * The path functions are thin layers on top, and ReadPngWithJpegColor joins two decoded pictures
 * into one with alpha.
 */
#include "Vexo/display/pngfile.h"

#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/jpegfile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// libpng reports errors by long-jumping back to the setjmp of the call, so
// the functions between the two hold nothing that needs destroying: all
// their state lives in this context, owned by the caller.
struct PngContext {
    ByteSource* source = nullptr;
    ByteSink* sink = nullptr;
    std::vector<png_bytep> rows;
    char message[160] = {};
};

// libpng requires that an error handler does not return, so this ends in the jump. The text is
// copied first, cut to 159 characters and a terminator, because DecodePng reads it only after the
// jump.
void OnPngError(png_structp png, png_const_charp message)
{
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "PNG: %s", message ? message : "error");
    png_longjmp(png, 1);
}

// An empty handler keeps warnings quiet; given a null one, libpng would print them to stderr.
void OnPngWarning(png_structp, png_const_charp)
{
}

void ReadFromSource(png_structp png, png_bytep data, png_size_t length)
{
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // A short read becomes a libpng error, so it leaves the same way as damaged data: through
    // OnPngError to the setjmp.
    if (!context->source->ReadExact(data, length))
        png_error(png, "Read Error");
}

void WriteToSink(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<PngContext*>(png_get_io_ptr(png))->sink->Append(data, length);
}

// Does nothing but must exist: given null, libpng would use its default flush, which takes the io
// pointer for a FILE.
void FlushSink(png_structp)
{
}

bool RunPngRead(png_structp png, png_infop info, PngContext& context, DecodedPicture& picture,
                bool headerOnly, bool flip)
{
    // Has to come before the other libpng calls here, since an error in one of them jumps to this
    // point.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &context, ReadFromSource);
    // A larger width or height in the header makes png_read_info fail, before the size is used for
    // anything.
    png_set_user_limits(png, DecodedPicture::kMaxSide, DecodedPicture::kMaxSide);
    png_read_info(png, info);

    int depth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    bool grey = (colorType & PNG_COLOR_MASK_COLOR) == 0;
    // Palette and grey expand to whole bytes; a tRNS chunk there becomes an
    // alpha channel. An RGB image with tRNS stays RGB.
    if (colorType == PNG_COLOR_TYPE_PALETTE || grey)
        png_set_expand(png);
    // Keeps the high byte of each sample: 0xABCD becomes 0xAB.
    if (depth == 16)
        png_set_strip_16(png);
    if (depth < 8)
        png_set_packing(png);
    if (grey)
        png_set_gray_to_rgb(png);
    png_set_interlace_handling(png);
    // Applies the transforms requested above to info, so the values read below describe the output
    // rows and not the file's. A 4-bit palette image 10 pixels wide now reports 30 bytes a row, or
    // 40 with a tRNS chunk.
    png_read_update_info(png, info);

    int channels = png_get_color_type(png, info) == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    int width = int(png_get_image_width(png, info));
    int height = int(png_get_image_height(png, info));
    if (!picture.SetSize(width, height, channels))
        return picture.Fail("PNG: invalid image size.");
    // png_read_image writes this many bytes through each row pointer, so the picture's rows must
    // have exactly that size.
    if (png_get_rowbytes(png, info) != picture.RowBytes())
        return picture.Fail("PNG: unsupported pixel format.");
    if (headerOnly)
        return true;

    picture.AllocatePixels();
    context.rows.resize(size_t(height));
    for (int k = 0; k < height; ++k)
        context.rows[size_t(k)] = picture.TopRow(k, flip);
    png_read_image(png, context.rows.data());
    // Reads the remaining chunks up to the end marker, so a file cut off after its pixels still
    // counts as a failure.
    png_read_end(png, nullptr);
    return true;
}

bool RunPngWrite(png_structp png, png_infop info, PngContext& context, int width, int height,
                 int type, size_t stride, const uint8_t* pixels, bool flip, bool quick)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &context, WriteToSink, FlushSink);
    if (quick) {
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    }
    int colorType = type == 1 ? PNG_COLOR_TYPE_GRAY : type == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant = {};
    if (type == 1) {
        significant.gray = 8;
    } else {
        significant.red = significant.green = significant.blue = 8;
        if (type == 4)
            significant.alpha = 8;
    }
    // Must precede png_write_info, which writes the chunks that stand before the pixels.
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);

    context.rows.resize(size_t(height));
    for (int i = 0; i < height; ++i) {
        // With flip and a height of 3, buffer rows 0, 1 and 2 become file rows 2, 1 and 0. Only
        // pointers are turned round; the pixels stay where they are.
        size_t fileRow = flip ? size_t(height - 1 - i) : size_t(i);
        context.rows[fileRow] = const_cast<png_bytep>(pixels + size_t(i) * stride);
    }
    png_write_image(png, context.rows.data());
    png_write_end(png, info);
    return true;
}

// ".png" replaced by ".jpg" at the end of the path; empty when it has none.
std::string JpegTwinPath(const std::string& path)
{
    size_t n = path.size();
    // The match is case-sensitive: "a.png" gives "a.jpg", but "a.PNG" has no twin.
    if (n < 4 || path.compare(n - 4, 4, ".png") != 0)
        return {};
    return path.substr(0, n - 4) + ".jpg";
}

} // namespace

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file.
const PngReadFunction PngFileReader = ReadPngFile;

bool DecodePng(ByteSource& source, DecodedPicture& picture, bool headerOnly, bool flip)
{
    PngContext context;
    context.source = &source;
    // The header's own version string: libpng refuses structures made for
    // another release.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!png)
        return picture.Fail("PNG: cannot create the reader.");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return picture.Fail("PNG: cannot create the reader.");
    }
    bool ok = RunPngRead(png, info, context, picture, headerOnly, flip);
    png_destroy_read_struct(&png, &info, nullptr);
    // libpng's message fills in only when the picture holds no reason yet, so a more exact one is
    // kept.
    if (!ok && picture.error.empty())
        picture.error = context.message;
    return ok;
}

bool DecodePngBottomFirst(ByteSource& source, DecodedPicture& picture, bool headerOnly)
{
    return DecodePng(source, picture, headerOnly, true);
}

bool ReadPngFile(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip)
{
    return DecodePictureFile(path, picture, headerOnly, flip, DecodePng);
}

bool ReadPngWithJpegColor(const std::string& path, DecodedPicture& picture, bool headerOnly, bool flip)
{
    if (!ReadPngFile(path, picture, headerOnly, flip))
        return false;
    std::string twin = JpegTwinPath(path);
    // From here on the PNG alone is already a good answer, so a missing, unreadable or differently
    // sized JPEG also returns true with the picture as it was read.
    if (picture.channels != 3 || twin.empty())
        return true;
    DecodedPicture colour;
    if (!ReadJpegFile(twin, colour, headerOnly, flip) || colour.width != picture.width
        || colour.height != picture.height)
        return true;
    // There are no pixels to merge, but the channel count must agree with what a full read would
    // report.
    if (headerOnly) {
        picture.channels = 4;
        return true;
    }
    std::vector<uint8_t> rgba(size_t(picture.width) * size_t(picture.height) * 4);
    const uint8_t* mask = picture.pixels.data();
    const uint8_t* rgb = colour.pixels.data();
    for (size_t i = 0, n = rgba.size() / 4; i < n; ++i) {
        rgba[i * 4 + 0] = rgb[i * 3 + 0];
        rgba[i * 4 + 1] = rgb[i * 3 + 1];
        rgba[i * 4 + 2] = rgb[i * 3 + 2];
        // Both pictures were read with the same flip, so index i is the same pixel in each. For i
        // = 2, colour bytes 6 to 8 go to 8 to 10, and mask byte 6 goes to 11.
        rgba[i * 4 + 3] = mask[i * 3];
    }
    picture.pixels.swap(rgba);
    picture.channels = 4;
    return true;
}

bool EncodePng(int width, int height, int type, size_t stride, const uint8_t* pixels, bool flip,
               ByteSink& out, bool quick)
{
    if (type != 1 && type != 3 && type != 4)
        return false;
    // type is also the number of bytes per pixel: an RGB row of 100 pixels needs a stride of at
    // least 300.
    if (!pixels || width <= 0 || height <= 0 || stride < size_t(width) * size_t(type))
        return false;
    PngContext context;
    context.sink = &out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnPngError, OnPngWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    bool ok = RunPngWrite(png, info, context, width, height, type, stride, pixels, flip, quick);
    png_destroy_write_struct(&png, &info);
    return ok;
}

bool WritePngFile(const std::string& path, int width, int height, int type, size_t stride,
                  const uint8_t* pixels, bool flip, bool quick)
{
    ByteSink sink;
    // The file is saved only after the whole picture is encoded, so a failed encode does not touch
    // the path.
    return EncodePng(width, height, type, stride, pixels, flip, sink, quick) && sink.SaveToFile(path);
}
