/*
 * Checks the PNG, JPEG, BMP, TGA and GIF readers, the PNG, JPEG and BMP writers and the byte
 * source underneath, using fixture files and byte streams built on the spot. Two tables carry the
 * broad cover: the rows of kPictures are decoded and compared pixel by pixel with a function of x
 * and y, and the rows of FailureCases must be refused with an exact error text. The tests after
 * them take one format at a time, with round trips through the writers, EXIF blocks and
 * hand-packed LZW codes, and end with reads from disk set against the same bytes in memory.
 * Decoded buffers hold the bottom row first unless a test turns the flip off, while the expected
 * colours count y from the top.
 */
#include "Vexo/display/bmpfile.h"
#include "Vexo/display/bytesink.h"
#include "Vexo/display/bytesource.h"
#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/giffile.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/tgafile.h"
#include "picturefixtures.h"
#include "tempfolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Expected = Rgba (*)(int x, int y);

// The size and channels are those of the decoded picture, not of the file: a grey PNG is listed
// with 3 channels. The expected member is a plain function pointer, so the lambdas in the table
// must not capture anything.
struct PictureCase {
    const char* file;
    PictureDecoder decoder;
    int width;
    int height;
    int channels;
    Expected expected;
};

// GoogleTest finds this by the argument's type, so it has to stay in the same namespace as
// PictureCase. Without it a failure would show the struct as raw bytes instead of the file name.
void PrintTo(const PictureCase& c, std::ostream* os)
{
    *os << c.file;
}

// PNG rows go through DecodePngBottomFirst because DecodePng itself takes the flip as an argument;
// the other decoders fit the PictureDecoder type directly.
const PictureCase kPictures[] = {
    {"rgb.png", DecodePngBottomFirst, 9, 9, 3, PatternAt},
    {"rgb_interlaced.png", DecodePngBottomFirst, 9, 9, 3, PatternAt},
    // Palette with tRNS: four channels, alpha from the chunk (entry 3 has none: 255).
    {"palette_trns.png", DecodePngBottomFirst, 5, 3, 4,
     [](int x, int y) {
         Rgba c = PaletteColour((x + y) % 4);
         static const int kAlpha[4] = {0, 128, 255, 255};
         c[3] = kAlpha[(x + y) % 4];
         return c;
     }},
    {"palette.png", DecodePngBottomFirst, 5, 3, 3, [](int x, int y) { return PaletteColour((x + y) % 4); }},
    {"palette_2bit.png", DecodePngBottomFirst, 5, 3, 3, [](int x, int y) { return PaletteColour((x + y) % 4); }},
    {"grey.png", DecodePngBottomFirst, 5, 3, 3,
     [](int x, int y) {
         // Over the 5 by 3 picture this runs from 0 to 4 * 50 + 2 * 10 = 220, so the mask never
         // wraps a value.
         int g = (x * 50 + y * 10) & 255;
         return Rgba{g, g, g, 255};
     }},
    // 16 bits per channel come out as their high bytes.
    {"rgba16.png", DecodePngBottomFirst, 5, 3, 4, PatternWithAlpha},
    // An RGB picture with a tRNS colour stays RGB.
    {"rgb_trns.png", DecodePngBottomFirst, 5, 3, 3, PatternAt},

    {"rgb24.bmp", DecodeBmp, 5, 3, 3, PatternAt},
    {"rgb24_topdown.bmp", DecodeBmp, 5, 3, 3, PatternAt},
    // The fourth byte of a 32-bit bitmap is not alpha: every pixel is opaque.
    {"rgb32.bmp", DecodeBmp, 5, 3, 4, PatternAt},
    // BI_BITFIELDS in the 124-byte header: the usual X8R8G8B8 masks and an order of its own.
    {"bitfields32_v5.bmp", DecodeBmp, 5, 3, 4, PatternAt},
    {"bitfields32_rgbx.bmp", DecodeBmp, 5, 3, 4, PatternAt},
    {"pal8.bmp", DecodeBmp, 5, 3, 3, [](int x, int y) { return PaletteColour((x + 2 * y) % 4); }},
    // A palette shorter than 2^bits (colours-used 4), rows where the header says.
    {"pal8_used4.bmp", DecodeBmp, 5, 3, 3, [](int x, int y) { return PaletteColour((x + 2 * y) % 4); }},
    // The 12-byte core header has 3-byte palette entries.
    {"pal8_core.bmp", DecodeBmp, 5, 3, 3, [](int x, int y) { return PaletteColour((x + 2 * y) % 4); }},
    // Odd width: the last byte of each row holds one index.
    {"pal4.bmp", DecodeBmp, 5, 3, 3, [](int x, int y) { return PaletteColour((x + 2 * y) % 4); }},
    {"pal1.bmp", DecodeBmp, 5, 3, 3, [](int x, int y) { return PaletteColour((x + 2 * y) % 4 & 1); }},

    {"rgb24.tga", DecodeTga, 5, 3, 3, PatternAt},
    // Descriptor bit 5, rows stored the other way round, and an identification field.
    {"rgb24_top.tga", DecodeTga, 5, 3, 3, PatternAt},
    // A colour map in a true-colour file is skipped.
    {"rgb24_cmap.tga", DecodeTga, 5, 3, 3, PatternAt},
    // Descriptor bit 4: each row runs right to left; alpha is kept.
    {"rgba32_rtl.tga", DecodeTga, 5, 3, 4, PatternWithAlpha},
    {"rle24.tga", DecodeTga, 5, 3, 3, [](int x, int y) { return y < 2 ? PatternAt(0, y) : PatternAt(x, y); }},
    // The last run packet claims more pixels than are left; it ends at the last one.
    {"rle24_overrun.tga", DecodeTga, 5, 3, 3, PatternAt},

    {"plain87a.gif", DecodeGif, kGifWidth, kGifHeight, 3, [](int x, int y) { return GifColour(GifIndex(x, y)); }},
    // GIF89a whose image comes before any extension block.
    {"plain89a.gif", DecodeGif, kGifWidth, kGifHeight, 3, [](int x, int y) { return GifColour(GifIndex(x, y)); }},
    {"interlaced.gif", DecodeGif, kGifWidth, kGifHeight, 3, [](int x, int y) { return GifColour(GifIndex(x, y)); }},
    // Graphic control and comment extensions, a local table over a dark
    // global one, and a second frame that is not read.
    {"animated89a.gif", DecodeGif, kGifWidth, kGifHeight, 3,
     [](int x, int y) { return GifColour(GifIndex(x, y)); }},
};

class PictureReaders : public testing::TestWithParam<PictureCase> {};

// Decodes the same bytes twice, first for the header and then in full, so that both ways must
// agree with the table on size and channels.
TEST_P(PictureReaders, ReadTheFixtureBottomRowFirst)
{
    const PictureCase& c = GetParam();
    std::vector<uint8_t> bytes = PictureBytes(c.file);
    ASSERT_FALSE(bytes.empty());

    DecodedPicture header;
    ASSERT_TRUE(DecodeBytes(c.decoder, bytes, header, true)) << header.error;
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_EQ(header.channels, c.channels);
    // A header-only read reports the size but must leave the pixel buffer unfilled.
    EXPECT_TRUE(header.pixels.empty());

    DecodedPicture picture;
    ASSERT_TRUE(DecodeBytes(c.decoder, bytes, picture)) << picture.error;
    // These are assertions that stop the test, since the loop below indexes the buffer by the
    // table's size and would run outside a smaller picture.
    ASSERT_EQ(picture.width, c.width);
    ASSERT_EQ(picture.height, c.height);
    ASSERT_EQ(picture.channels, c.channels);
    // Rows are packed without padding: a 5 by 3 RGB picture has 45 bytes here, although a BMP file
    // stores its 15-byte rows in 16.
    ASSERT_EQ(picture.pixels.size(), size_t(c.width * c.height * c.channels));
    for (int y = 0; y < c.height; ++y) {
        // PixelAt hides the bottom-first order and gives three-channel pictures an alpha of 255,
        // which is why the grey case can expect {g, g, g, 255}.
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(PixelAt(picture, x, y), c.expected(x, y)) << "x " << x << " y " << y;
    }
}

// Without a name function the tests are numbered by their place in the table; PrintTo adds the
// file name to the output.
INSTANTIATE_TEST_SUITE_P(Fixtures, PictureReaders, testing::ValuesIn(kPictures));

// The name becomes part of the test's name, so it must be unique in the table and made of letters,
// digits and underscores. The error is compared as a whole, so rewording a message in a decoder
// means changing it here too.
struct FailureCase {
    const char* name;
    PictureDecoder decoder;
    std::vector<uint8_t> bytes;
    const char* error;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// Overwrites bytes in place and keeps the file's length. The offset plus the number of values must
// stay within the fixture, as nothing here checks it.
std::vector<uint8_t> Patched(const char* file, size_t offset, std::vector<uint8_t> values)
{
    std::vector<uint8_t> bytes = PictureBytes(file);
    std::copy(values.begin(), values.end(), bytes.begin() + long(offset));
    return bytes;
}

// Keeps the first bytes of a fixture. A count above the file's size would make resize() append
// zeros rather than cut, so it has to be smaller than the file.
std::vector<uint8_t> Cut(const char* file, size_t keep)
{
    std::vector<uint8_t> bytes = PictureBytes(file);
    bytes.resize(keep);
    return bytes;
}

// LE 32-bit bytes.
std::vector<uint8_t> U32(uint32_t v)
{
    // The casts keep the low byte of each shift: uint32_t(-5) is 0xFFFFFFFB and gives FB FF FF FF,
    // which reads as -5 again when taken as signed.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// A GIF87a of the given image size whose LZW data are the given bytes
// (code size byte and sub-blocks included).
std::vector<uint8_t> GifWith(int width, int height, std::vector<uint8_t> lzw)
{
    // The screen is 4 by 4 and 0x80 announces a global table of two colours, black and white. The
    // image descriptor follows with no local table and no interlacing. Its size is free of the
    // screen's, so the cases can ask for images far larger than 4 by 4.
    std::vector<uint8_t> bytes = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 4, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255,
                                  ',', 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                  uint8_t(height >> 8), 0};
    // With an empty lzw the closing ';' (0x3B, 59) stands where the code size byte belongs, which
    // is how gif_code_size_missing gets its failure.
    bytes.insert(bytes.end(), lzw.begin(), lzw.end());
    bytes.push_back(';');
    return bytes;
}

// Most rows damage a good fixture in one place, so that a single check can be held responsible for
// the refusal. The fixtures are read when the parameters are generated, before the test bodies
// run.
std::vector<FailureCase> FailureCases()
{
    const char* truncatedBmp = "BMP: file is truncated.";
    // BMP patches hit the pixel data offset at 10, header size at 14, width at 18, height at 22,
    // bits per pixel at 28 and compression at 30. A height of 0x80000000 is INT_MIN, which has no
    // positive counterpart to turn a top-down height into. For TGA, {0xFF, 0x3F, 0xFF, 0x0F} at 12
    // makes the picture 16383 by 4095.
    return {
        {"bmp_16bit", DecodeBmp, PictureBytes("rgb16.bmp"), "Only support 32 or 24-bit bitmap."},
        {"bmp_3bit", DecodeBmp, Patched("rgb24.bmp", 28, {3, 0}), "Only support 32 or 24-bit bitmap."},
        {"bmp_no_signature", DecodeBmp, Patched("rgb24.bmp", 0, {'B', 'A'}), "Not a BMP format."},
        {"bmp_empty", DecodeBmp, {}, "Not a BMP format."},
        {"bmp_info_size_20", DecodeBmp, Patched("rgb24.bmp", 14, U32(20)), "Unsupport BMP info header."},
        {"bmp_rle8", DecodeBmp, Patched("pal8.bmp", 30, U32(1)), "Compressed file format is not supported yet."},
        {"bmp_bitfields_24bit", DecodeBmp, Patched("rgb24.bmp", 30, U32(3)), "Compressed file format is not supported yet."},
        {"bmp_bitfields_masks_cut", DecodeBmp, Cut("bitfields32_v5.bmp", 60), truncatedBmp},
        {"bmp_rows_cut", DecodeBmp, PictureBytes("truncated.bmp"), truncatedBmp},
        {"bmp_header_cut", DecodeBmp, Cut("rgb24.bmp", 30), truncatedBmp},
        {"bmp_palette_cut", DecodeBmp, Cut("pal8.bmp", 200), truncatedBmp},
        {"bmp_width_huge", DecodeBmp, Patched("rgb24.bmp", 18, U32(0x7FFFFFFF)), "BMP: invalid image size."},
        {"bmp_width_negative", DecodeBmp, Patched("rgb24.bmp", 18, U32(uint32_t(-5))), "BMP: invalid image size."},
        {"bmp_width_zero", DecodeBmp, Patched("rgb24.bmp", 18, U32(0)), "BMP: invalid image size."},
        {"bmp_height_int_min", DecodeBmp, Patched("rgb24.bmp", 22, U32(0x80000000u)), "BMP: invalid image size."},
        // Within the limits, but the data cannot hold it: refused before allocating.
        {"bmp_size_beyond_data", DecodeBmp, Patched("rgb24.bmp", 18, U32(8000)), truncatedBmp},
        {"bmp_offset_past_end", DecodeBmp, Patched("rgb24.bmp", 10, U32(100000)), truncatedBmp},

        {"tga_type_1", DecodeTga, Patched("rgb24.tga", 2, {1}), "TGA: unsupported compression method."},
        {"tga_16bit", DecodeTga, Patched("rgb24.tga", 16, {16}), "only support 24-bit RGB or 32-bit RGBA TGA file."},
        {"tga_header_cut", DecodeTga, Cut("rgb24.tga", 10), "TGA: file is truncated."},
        {"tga_pixels_cut", DecodeTga, Cut("rgb24.tga", 40), "TGA: file is truncated."},
        {"tga_packets_cut", DecodeTga, Cut("rle24.tga", 30), "TGA: file is truncated."},
        {"tga_width_zero", DecodeTga, Patched("rgb24.tga", 12, {0, 0}), "TGA: invalid image size."},
        {"tga_size_beyond_data", DecodeTga, Patched("rgb24.tga", 12, {0xFF, 0x3F, 0xFF, 0x0F}), "TGA: file is truncated."},
        {"tga_rle_size_beyond_data", DecodeTga, Patched("rle24.tga", 12, {0xFF, 0x3F, 0xFF, 0x0F}),
         "TGA: file is truncated."},

        {"gif_signature", DecodeGif, Patched("plain87a.gif", 3, {'9', '0'}), "GIF: invalid header."},
        {"gif_empty", DecodeGif, {}, "GIF: invalid header."},
        {"gif_code_size_1", DecodeGif, GifWith(2, 2, {1, 1, 0, 0}), "GIF: LZW decode failed."},
        {"gif_code_size_10", DecodeGif, GifWith(2, 2, {10, 1, 0, 0}), "GIF: LZW decode failed."},
        {"gif_code_size_missing", DecodeGif, GifWith(2, 2, {}), "GIF: LZW decode failed."},
        // clear (4), literal 0, then code 7 where the next free entry is 6.
        {"gif_code_past_next_entry", DecodeGif, GifWith(2, 2, {2, 2, 0xC4, 0x01, 0}), "GIF: LZW decode failed."},
        {"gif_size_huge", DecodeGif, GifWith(0xFFFF, 0xFFFF, {2, 1, 0x04, 0}), "GIF: invalid image size."},
        {"gif_size_zero", DecodeGif, GifWith(0, 5, {2, 1, 0x04, 0}), "GIF: invalid image size."},
        // Within the limits, but five bytes of codes cannot fill 16 million pixels.
        {"gif_size_beyond_data", DecodeGif, GifWith(12079, 1363, {2, 2, 0x04, 0x01, 0}), "GIF: file is truncated."},
        {"gif_global_table_cut", DecodeGif, Cut("plain87a.gif", 20), "GIF: file is truncated."},
    };
}

class PictureFailures : public testing::TestWithParam<FailureCase> {};

TEST_P(PictureFailures, AnswerFalseWithTheReason)
{
    const FailureCase& c = GetParam();
    DecodedPicture header;
    DecodedPicture picture;
    // Some damage lies behind the header, as in bmp_rows_cut, so a header-only read may still
    // succeed. Its error is compared just when it fails; the full read has to fail in every row.
    bool headerRead = DecodeBytes(c.decoder, c.bytes, header, true);
    EXPECT_FALSE(DecodeBytes(c.decoder, c.bytes, picture));
    EXPECT_EQ(picture.error, c.error);
    if (!headerRead) {
        EXPECT_EQ(header.error, c.error);
    }
}

// The name function puts the row's name into the test's name, so one failure case can be picked
// out with a filter.
INSTANTIATE_TEST_SUITE_P(BadInput, PictureFailures, testing::ValuesIn(FailureCases()),
                         [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- PNG

std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data)
{
    // The length is big-endian and counts the data alone, without the type or the CRC: the 13
    // bytes of an IHDR give 00 00 00 0D.
    std::vector<uint8_t> out = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8),
                                uint8_t(data.size())};
    // The type needs at least four characters. Type and data are joined here because the CRC
    // covers both, but not the length in front of them.
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
    out.insert(out.end(), body.begin(), body.end());
    // Writes the CRC highest byte first, with shifts 24, 16, 8 and 0, so 0x12345678 goes out as 12
    // 34 56 78.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(crc >> shift));
    return out;
}

// Builds the signature and one IHDR for 8-bit RGB without interlacing. The CRC is right, so a
// refusal comes from the size in the header or from the lack of anything after it, not from a
// damaged chunk.
std::vector<uint8_t> PngHeaderOnly(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                                 uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                                 8, 2, 0, 0, 0};
    std::vector<uint8_t> chunk = PngChunk("IHDR", ihdr);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return bytes;
}

TEST(PngFile, InterlacedReadsAsItsPlainTwin)
{
    DecodedPicture plain, interlaced;
    ASSERT_TRUE(DecodeBytes(DecodePngBottomFirst, PictureBytes("rgb.png"), plain));
    ASSERT_TRUE(DecodeBytes(DecodePngBottomFirst, PictureBytes("rgb_interlaced.png"), interlaced));
    EXPECT_EQ(plain.pixels, interlaced.pixels);
}

TEST(PngFile, WithoutFlipTheTopRowComesFirst)
{
    std::vector<uint8_t> bytes = PictureBytes("rgb.png");
    ByteSource source(bytes.data(), bytes.size());
    DecodedPicture picture;
    // The last argument is the flip. With it off, the buffer starts with the file's first row.
    ASSERT_TRUE(DecodePng(source, picture, false, false));
    EXPECT_EQ((Rgba{picture.pixels[0], picture.pixels[1], picture.pixels[2], 255}), PatternAt(0, 0));
}

TEST(PngFile, BrokenFilesFailWithLibpngsReason)
{
    // Cut in half, sizes beyond the limits, a bad CRC, not a PNG at all.
    std::vector<uint8_t> badCrc = PictureBytes("rgb.png");
    // Byte 29 is the first of the IHDR's CRC: 8 of signature, 4 of length, 4 of type and 13 of
    // data come before it.
    badCrc[29] ^= 0xFF;
    // A picture of 16384 by 16384 would need 805306368 bytes as RGB, so it must be refused by its
    // header rather than after an allocation of that size.
    const std::vector<std::vector<uint8_t>> cases = {
        PictureBytes("truncated.png"), PngHeaderOnly(100000, 100000), PngHeaderOnly(16384, 16384),
        PngHeaderOnly(0, 5), badCrc, {1, 2, 3}, {},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        DecodedPicture picture;
        EXPECT_FALSE(DecodeBytes(DecodePngBottomFirst, cases[i], picture)) << i;
        // rfind with position 0 can match at the very start alone, so this tests for the prefix.
        // The words after it come from the library and are left open.
        EXPECT_EQ(picture.error.rfind("PNG: ", 0), 0u) << i << " " << picture.error;
    }
}

TEST(PngFile, WrittenPicturesReadBack)
{
    // Grey, RGB and RGBA, bottom row first in and out, packed small or quickly.
    const int w = 7, h = 4;
    for (bool quick : {false, true})
    for (int type : {1, 3, 4}) {
        SCOPED_TRACE(quick ? "quick" : "small");
        std::vector<uint8_t> pixels(size_t(w * h * type));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = uint8_t(i * 7 + 3);
        ByteSink sink;
        ASSERT_TRUE(EncodePng(w, h, type, size_t(w * type), pixels.data(), true, sink, quick)) << type;
        const std::vector<uint8_t>& file = sink.Bytes();
        const std::string sbit = "sBIT";
        // The sBIT chunk is looked for by its four letters anywhere in the file, for all three
        // channel counts and both ways of packing.
        EXPECT_NE(std::search(file.begin(), file.end(), sbit.begin(), sbit.end()), file.end());
        DecodedPicture picture;
        ASSERT_TRUE(DecodeBytes(DecodePngBottomFirst, file, picture)) << picture.error;
        ASSERT_EQ(picture.width, w);
        ASSERT_EQ(picture.height, h);
        // Grey goes in with one channel but reads back with three, as the reader widens it to RGB.
        ASSERT_EQ(picture.channels, type == 4 ? 4 : 3);
        for (size_t p = 0; p < size_t(w * h); ++p) {
            for (int c = 0; c < picture.channels; ++c) {
                // For grey, all three channels must equal the one source byte. Otherwise the index
                // is the same on both sides, as both buffers hold the bottom row first: RGB pixel
                // 2, channel 1 is byte 7, with the value 7 * 7 + 3 = 52.
                int source = type == 1 ? pixels[p] : pixels[p * size_t(type) + size_t(c)];
                ASSERT_EQ(picture.pixels[p * size_t(picture.channels) + size_t(c)], source) << type << " " << p;
            }
        }
    }
}

TEST(PngFile, FlippedReadThenFlippedWriteKeepsTheFileRowOrder)
{
    DecodedPicture picture;
    // The flip puts the bottom row first in memory, and the flip in the writer below turns it
    // back, so the copy has the rows in the original order.
    ASSERT_TRUE(ReadPngFile(PicturePath("rgb.png"), picture, false, true));
    TempFolder folder;
    ASSERT_TRUE(WritePngFile(folder / "copy.png", picture.width, picture.height, 3, picture.RowBytes(),
                             picture.pixels.data(), true));
    DecodedPicture topFirst;
    ASSERT_TRUE(ReadPngFile(folder / "copy.png", topFirst, false, false));
    // Read without a flip, the copy shows its rows as stored. Had just one of the two flips been
    // left out, the bottom row would stand here.
    EXPECT_EQ((Rgba{topFirst.pixels[0], topFirst.pixels[1], topFirst.pixels[2], 255}), PatternAt(0, 0));
}

TEST(PngFile, WriterRefusesWhatItCannotWriteWithoutCreatingAFile)
{
    TempFolder folder;
    uint8_t pixels[64] = {};
    // The arguments are width, height, channels and bytes per row. Two channels are not accepted,
    // a row of 4 RGB pixels needs 12 bytes and not 8, and a width of 0 leaves nothing to write.
    EXPECT_FALSE(WritePngFile(folder / "two.png", 2, 2, 2, 4, pixels, false));
    EXPECT_FALSE(WritePngFile(folder / "short_stride.png", 4, 2, 3, 8, pixels, false));
    EXPECT_FALSE(WritePngFile(folder / "empty.png", 0, 2, 3, 8, pixels, false));
    EXPECT_FALSE(std::filesystem::exists(folder / "two.png"));
    // Here the arguments are fine, but the folder does not exist: the writer reports that it
    // cannot open the file and does not create the folder.
    EXPECT_FALSE(WritePngFile(folder / "missing/folder.png", 2, 2, 3, 6, pixels, false));
}

TEST(PngFile, MissingFileFails)
{
    DecodedPicture picture;
    EXPECT_FALSE(ReadPngFile(PicturePath("no-such.png"), picture, false, true));
    EXPECT_FALSE(PngFileReader(PicturePath("no-such.png"), picture, true, true));
}

TEST(PngFile, AlphaMaskTakesItsColourFromTheJpegTwin)
{
    TempFolder folder;
    // A grey mask next to a JPEG of the same size.
    const int w = kJpegWidth, h = kJpegHeight;
    std::vector<uint8_t> mask(size_t(w * h * 3));
    // Gives the three bytes of a pixel the same value, the pixel's number modulo 256, so
    // neighbouring pixels have different greys.
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = uint8_t(i / 3);
    ASSERT_TRUE(WritePngFile(folder / "pair.png", w, h, 3, size_t(w * 3), mask.data(), true));
    // The twin is found by name: the same path with .jpg in place of .png.
    std::filesystem::copy_file(PicturePath("plain.jpg"), folder / "pair.jpg");
    DecodedPicture picture;
    ASSERT_TRUE(ReadPngWithJpegColor(folder / "pair.png", picture, false, true));
    ASSERT_EQ(picture.channels, 4);
    Rgba topLeft = PixelAt(picture, 2, 2);
    // The limits are loose because the colour comes from a lossy JPEG. The mask at this place is
    // grey, with three equal channels, so it could not satisfy both lines.
    EXPECT_GT(topLeft[0], 200);
    EXPECT_LT(topLeft[1], 60);
    // Bytes 3 and 7 are the alphas of the first two pixels in the buffer. The mask was written
    // from a bottom-first buffer and is read back as one, so they match mask pixels 0 and 1, with
    // the values 0 and 1.
    EXPECT_EQ(picture.pixels[3], mask[0]);
    EXPECT_EQ(picture.pixels[7], mask[3]);

    // Without a twin, the PNG as it is.
    ASSERT_TRUE(WritePngFile(folder / "alone.png", w, h, 3, size_t(w * 3), mask.data(), true));
    DecodedPicture alone;
    ASSERT_TRUE(ReadPngWithJpegColor(folder / "alone.png", alone, false, true));
    EXPECT_EQ(alone.channels, 3);
}

// ---------------------------------------------------------------- JPEG

void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& where)
{
    // Alpha is compared too. For pictures with three channels PixelAt supplies it, so it does not
    // depend on the compression.
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(actual[size_t(c)], expected[size_t(c)], tolerance) << where << " channel " << c;
}

// The centre of every quadrant has its colour, give or take the texture and
// the compression.
void ExpectQuadrants(const DecodedPicture& picture, const std::string& where)
{
    // The points at one and three quarters of each side lie as far as possible from the quadrant
    // borders, where JPEG compression blends the colours.
    for (int qy : {picture.height / 4, picture.height * 3 / 4})
        for (int qx : {picture.width / 4, picture.width * 3 / 4})
            ExpectNear(PixelAt(picture, qx, qy), Quadrant(qx, qy, picture.width, picture.height), 24, where);
}

TEST(JpegFile, ReadsRgbWithItsOrientation)
{
    // Orientation 0 means that none was found or that the entry was not usable; the values EXIF
    // defines run from 1 to 8.
    const struct {
        const char* file;
        int orientation;
    } cases[] = {
        {"plain.jpg", 0},      // no APP1 at all
        {"exif6.jpg", 6},      // big-endian EXIF, Make before Orientation
        {"exif3_le.jpg", 3},   // little-endian EXIF
        {"exif_type4.jpg", 0}, // the Orientation entry is not 16-bit
        {"cmyk.jpg", 0},       // CMYK as ImageMagick writes it (Adobe marker, inverted), read as RGB
    };
    for (const auto& c : cases) {
        DecodedPicture picture;
        ASSERT_TRUE(ReadJpegFile(PicturePath(c.file), picture, false, true)) << c.file << picture.error;
        EXPECT_EQ(picture.orientation, c.orientation) << c.file;
        ASSERT_EQ(picture.width, kJpegWidth);
        ASSERT_EQ(picture.height, kJpegHeight);
        ASSERT_EQ(picture.channels, 3);
        // The centre of each quadrant (pixels are not rotated by the reader).
        ExpectQuadrants(picture, c.file);
    }
}

// libjpeg treats data that end early as a warning and completes the picture, so half a file gives
// a buffer of full size. An empty file is an error to it, because there is no image to begin with.
TEST(JpegFile, HalfAFileStillDecodesAndAnEmptyOneFails)
{
    DecodedPicture half;
    EXPECT_TRUE(ReadJpegFile(PicturePath("truncated.jpg"), half, false, true)) << half.error;
    EXPECT_EQ(half.width, kJpegWidth);
    EXPECT_EQ(half.pixels.size(), size_t(kJpegWidth * kJpegHeight * 3));

    DecodedPicture empty;
    EXPECT_FALSE(ReadJpegFile(PicturePath("empty.jpg"), empty, false, true));
    EXPECT_EQ(empty.error.rfind("JPEG: ", 0), 0u) << empty.error;
}

// The library's default error handler ends the process, so reaching the checks after each call is
// already part of what is tested.
TEST(JpegFile, LibraryErrorsReturnFalseInsteadOfEndingTheProcess)
{
    std::vector<uint8_t> bytes = PictureBytes("plain.jpg");
    // Width 0 in the frame header is a libjpeg error, not a warning.
    const uint8_t kStartOfFrame[2] = {0xFF, 0xC0};
    // FF C0 marks a baseline frame header. After the marker come 2 bytes of length and 1 of
    // precision, then the height at 5 and 6 and the width at 7 and 8, both high byte first.
    auto sof = std::search(bytes.begin(), bytes.end(), kStartOfFrame, kStartOfFrame + 2);
    ASSERT_NE(sof, bytes.end());
    std::vector<uint8_t> zeroWidth = bytes;
    zeroWidth[size_t(sof - bytes.begin()) + 7] = 0;
    zeroWidth[size_t(sof - bytes.begin()) + 8] = 0;
    // Tall beyond the limits: 65000 rows.
    std::vector<uint8_t> tall = bytes;
    // 0xFD and 0xE8 together make 0xFDE8, which is 65000.
    tall[size_t(sof - bytes.begin()) + 5] = 0xFD;
    tall[size_t(sof - bytes.begin()) + 6] = 0xE8;
    // The third case is a start marker followed at once by an end marker: a well-formed stream
    // that holds no image. The fourth does not begin as a JPEG at all.
    const std::vector<std::vector<uint8_t>> cases = {zeroWidth, tall, {0xFF, 0xD8, 0xFF, 0xD9}, {1, 2, 3, 4}};
    for (size_t i = 0; i < cases.size(); ++i) {
        DecodedPicture picture;
        EXPECT_FALSE(DecodeBytes(DecodeJpegBottomFirst, cases[i], picture)) << i;
        EXPECT_EQ(picture.error.rfind("JPEG: ", 0), 0u) << i << " " << picture.error;
    }
}

TEST(JpegFile, ExifOrientationNeedsAWellFormedEntry)
{
    // "Exif\0\0", TIFF header at 6, the directory at 8 with one entry.
    auto block = [](uint16_t tag, uint16_t type, uint32_t count, uint16_t value) {
        // The block is 6 + 8 + 2 + 12 + 4 = 32 bytes: prefix, TIFF header, entry count, one entry
        // and the offset of the next directory. The directory offset of 8 counts from the TIFF
        // header at byte 6, so the entry count lies at byte 14.
        std::vector<uint8_t> b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0, 1, 0,
                                  uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), uint8_t(type >> 8),
                                  uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24),
                                  uint8_t(value), uint8_t(value >> 8), 0, 0, 0, 0, 0, 0};
        return b;
    };
    // The vector is a temporary that lives until the whole expression ends, so its data() stays
    // valid during the call.
    EXPECT_EQ(ExifOrientation(block(0x0112, 3, 1, 8).data(), 32), 8);
    // From here each call departs from a good block in one respect: a value above 8, a count of 2,
    // a type that is not 16-bit, another tag, and a length one byte short of the block.
    EXPECT_EQ(ExifOrientation(block(0x0112, 3, 1, 9).data(), 32), 0);
    EXPECT_EQ(ExifOrientation(block(0x0112, 3, 2, 6).data(), 32), 0);
    EXPECT_EQ(ExifOrientation(block(0x0112, 4, 1, 6).data(), 32), 0);
    EXPECT_EQ(ExifOrientation(block(0x0110, 3, 1, 6).data(), 32), 0);
    EXPECT_EQ(ExifOrientation(block(0x0112, 3, 1, 6).data(), 31), 0);
    std::vector<uint8_t> noTiff = block(0x0112, 3, 1, 6);
    noTiff[6] = 'X';
    EXPECT_EQ(ExifOrientation(noTiff.data(), noTiff.size()), 0);
    std::vector<uint8_t> farDirectory = block(0x0112, 3, 1, 6);
    // Byte 13 is the highest of the little-endian directory offset, so the offset becomes
    // 0x7F000008.
    farDirectory[13] = 0x7F; // the directory offset points far past the data
    EXPECT_EQ(ExifOrientation(farDirectory.data(), farDirectory.size()), 0);
    std::vector<uint8_t> manyEntries = block(0x0112, 3, 1, 6);
    manyEntries[14] = 0xFF; // 255 entries of 12 bytes do not fit
    EXPECT_EQ(ExifOrientation(manyEntries.data(), manyEntries.size()), 0);
    // A null pointer must be answered with 0 even though the length claims 40 bytes.
    EXPECT_EQ(ExifOrientation(nullptr, 40), 0);
}

TEST(JpegFile, WrittenPicturesReadBackAndTheFourthByteIsDropped)
{
    const int w = kJpegWidth, h = kJpegHeight;
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    std::vector<uint8_t> rgba(size_t(w * h * 4));
    std::vector<uint8_t> rgbaOther(size_t(w * h * 4));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Bottom row first: buffer row y is picture row h - 1 - y.
            Rgba c = Quadrant(x, h - 1 - y, w, h);
            size_t p = size_t(y * w + x);
            for (int k = 0; k < 3; ++k) {
                rgb[p * 3 + size_t(k)] = uint8_t(c[size_t(k)]);
                rgba[p * 4 + size_t(k)] = rgbaOther[p * 4 + size_t(k)] = uint8_t(c[size_t(k)]);
            }
            // The two RGBA buffers share their colours and differ in the fourth byte alone: zero
            // in one, changing from pixel to pixel in the other.
            rgba[p * 4 + 3] = 0;
            rgbaOther[p * 4 + 3] = uint8_t(p);
        }
    }
    ByteSink fromRgb, fromRgba, fromRgbaOther;
    ASSERT_TRUE(EncodeJpeg(w, h, 3, size_t(w * 3), rgb.data(), 90, true, fromRgb));
    ASSERT_TRUE(EncodeJpeg(w, h, 4, size_t(w * 4), rgba.data(), 90, true, fromRgba));
    ASSERT_TRUE(EncodeJpeg(w, h, 4, size_t(w * 4), rgbaOther.data(), 90, true, fromRgbaOther));
    // Comparing the encoded files byte by byte avoids the losses of the compression: if the fourth
    // byte reached the encoder in any way, the three files would not be identical.
    EXPECT_EQ(fromRgb.Bytes(), fromRgba.Bytes());
    EXPECT_EQ(fromRgb.Bytes(), fromRgbaOther.Bytes());

    TempFolder folder;
    ASSERT_TRUE(WriteJpegFile(folder / "out.jpg", w, h, 3, size_t(w * 3), rgb.data(), 90, true));
    DecodedPicture picture;
    ASSERT_TRUE(ReadJpegFile(folder / "out.jpg", picture, false, true));
    // The written file carries no orientation, so a picture that had one before has to be turned
    // by the caller before it is written.
    EXPECT_EQ(picture.orientation, 0);
    ExpectQuadrants(picture, "written");

    // Two channels and a width of 0 are refused. The sink is used again here because its bytes
    // have already been compared above.
    EXPECT_FALSE(EncodeJpeg(w, h, 2, size_t(w * 2), rgb.data(), 90, true, fromRgb));
    EXPECT_FALSE(EncodeJpeg(0, h, 3, 0, rgb.data(), 90, true, fromRgb));
    EXPECT_FALSE(WriteJpegFile(folder / "no/such/folder.jpg", w, h, 3, size_t(w * 3), rgb.data(), 90, true));
}

// ---------------------------------------------------------------- BMP

TEST(BmpFile, AThreePixelWideRgbaPictureWritesPaddedRgbRowsAndReadsBack)
{
    const int w = 3, h = 2;
    std::vector<uint8_t> rgba = {10, 20, 30, 1, 40, 50, 60, 2, 70, 80, 90, 3,
                                 11, 21, 31, 4, 41, 51, 61, 5, 71, 81, 91, 6};
    ByteSink sink;
    ASSERT_TRUE(EncodeBmp(w, h, 4, rgba.data(), sink));
    const std::vector<uint8_t>& file = sink.Bytes();
    // The headers take 14 + 40 = 54 bytes. A row of three RGB pixels has 9 bytes and is padded to
    // the next multiple of four, 12, so the file has 78 bytes.
    ASSERT_EQ(file.size(), 54u + 2u * 12u);
    // The low byte of the bits per pixel: four channels go in, but 24-bit pixels are written.
    EXPECT_EQ(file[28], 24);
    // Row 0: B G R of each pixel, then three zero bytes.
    const std::vector<uint8_t> row0(file.begin() + 54, file.begin() + 66);
    EXPECT_EQ(row0, (std::vector<uint8_t>{30, 20, 10, 60, 50, 40, 90, 80, 70, 0, 0, 0}));

    DecodedPicture picture;
    ASSERT_TRUE(DecodeBytes(DecodeBmp, file, picture));
    ASSERT_EQ(picture.channels, 3);
    // No flip is involved: the writer takes the bottom row first, as the file stores it and the
    // reader returns it. The steps are 3 and 4 because the fourth byte of each input pixel was
    // dropped.
    for (size_t p = 0; p < 6; ++p)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ(picture.pixels[p * 3 + c], rgba[p * 4 + c]);
    EXPECT_FALSE(EncodeBmp(0, 1, 3, rgba.data(), sink));
}

// ---------------------------------------------------------------- GIF

TEST(GifFile, AStreamThatEndsEarlyKeepsWhatWasDecoded)
{
    DecodedPicture picture;
    ASSERT_TRUE(DecodeBytes(DecodeGif, PictureBytes("truncated.gif"), picture)) << picture.error;
    ASSERT_EQ(picture.width, kGifWidth);
    ASSERT_EQ(picture.height, kGifHeight);
    // The top row lies within the part of the data that is there, so it must be right in full,
    // even though the stream breaks off later.
    for (int x = 0; x < kGifWidth; ++x)
        EXPECT_EQ(PixelAt(picture, x, 0), GifColour(GifIndex(x, 0)));
    // What the data did not reach has colour 0, never left-over memory.
    for (int x = 0; x < kGifWidth; ++x)
        EXPECT_EQ(PixelAt(picture, x, kGifHeight - 1), GifColour(0));
}

TEST(GifFile, AFileWithoutAnImageReadsAsNothing)
{
    std::vector<uint8_t> bytes = PictureBytes("plain87a.gif");
    // Keeps the 13 bytes of header and screen description and the 24 of the global table, eight
    // colours. The bytes added after it form an empty comment extension and the trailer, so the
    // file is well formed but has no image.
    bytes.resize(13 + 24);
    bytes.push_back('!');
    bytes.push_back(0xFE);
    bytes.push_back(0);
    bytes.push_back(';');
    DecodedPicture picture;
    // Success alone does not mean there is a picture: a caller has to look at the size as well.
    EXPECT_TRUE(DecodeBytes(DecodeGif, bytes, picture));
    EXPECT_EQ(picture.width, 0);
    EXPECT_TRUE(picture.pixels.empty());
}

TEST(GifFile, LzwDecoderBoundsItsOutputAndItsCodes)
{
    // clear, 1, 1, 6 (= "1 1" being defined), end: indices 1 1 1 1 ...
    // codes of 3 bits: 4, 1, 1, 6 ... written LSB first.
    auto pack = [](std::vector<int> codes, int width) {
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        for (int c : codes) {
            // New codes go in above the bits still waiting, and full bytes leave from the bottom.
            // The codes 4, 1, 6, 5 at 3 bits add up to 0xB8C and go out as 8C 0B.
            acc |= uint32_t(c) << bits;
            bits += width;
            while (bits >= 8) {
                data.push_back(uint8_t(acc));
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits)
            data.push_back(uint8_t(acc));
        // The code size byte of 2 makes 4 the clear code, 5 the end code and 6 the first free
        // entry. The block length is one byte, so the packed data must stay below 256 bytes.
        std::vector<uint8_t> blocks = {2, uint8_t(data.size())};
        blocks.insert(blocks.end(), data.begin(), data.end());
        blocks.push_back(0);
        return blocks;
    };
    std::vector<uint8_t> stream = pack({4, 1, 6, 5}, 3);
    // The array is longer than the length of 3 passed to the decoder, so the 9 in the fourth slot
    // shows that nothing was written past the limit.
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    ByteSource source(stream.data(), stream.size());
    EXPECT_EQ(GifLzwDecode(source, out, 3), 0);
    // Three slots: "1", then "1 1" cut at the end of the buffer.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 1, 1, 9}));

    // After the clear and the literal 1 the next entry to be defined is 6. Code 6 would still be
    // allowed, as it can be built from the string before it, but 7 refers to nothing and gives the
    // error value -21.
    std::vector<uint8_t> beyond = pack({4, 1, 7}, 3);
    ByteSource beyondSource(beyond.data(), beyond.size());
    EXPECT_EQ(GifLzwDecode(beyondSource, out, 8), -21);

    // Codes after a run of clears and a first code past the table read as 0.
    std::vector<uint8_t> clears = pack({4, 4, 4, 7, 2, 5}, 3);
    // After the three clears, 7 comes out as 0 and 2 as itself, then 5 ends the stream. The two
    // slots left over must still be 0.
    uint8_t zeroed[4] = {};
    ByteSource clearsSource(clears.data(), clears.size());
    EXPECT_EQ(GifLzwDecode(clearsSource, zeroed, 4), 0);
    EXPECT_EQ(std::vector<uint8_t>(zeroed, zeroed + 4), (std::vector<uint8_t>{0, 2, 0, 0}));
}

// Codes grow a bit wider as the table fills; a clear code starts the table
// again and the codes after it are read at the starting width.
TEST(GifFile, CodesAfterAClearAreReadAtTheStartingWidth)
{
    // Each code carries its own width, because the packer does not follow the table: the case
    // itself has to say where the codes grow and where they shrink back.
    struct Code {
        int value;
        int width;
    };
    // The code size byte, then the codes packed LSB first in one sub-block.
    auto pack = [](int codeSize, const std::vector<Code>& codes) {
        std::vector<uint8_t> data;
        uint32_t acc = 0;
        int bits = 0;
        for (const Code& c : codes) {
            // The value must fit in the width given with it, or its upper bits would run into the
            // next code.
            acc |= uint32_t(c.value) << bits;
            bits += c.width;
            while (bits >= 8) {
                data.push_back(uint8_t(acc));
                acc >>= 8;
                bits -= 8;
            }
        }
        if (bits)
            data.push_back(uint8_t(acc));
        std::vector<uint8_t> blocks = {uint8_t(codeSize), uint8_t(data.size())};
        blocks.insert(blocks.end(), data.begin(), data.end());
        blocks.push_back(0);
        return blocks;
    };
    struct Case {
        const char* name;
        int codeSize;
        std::vector<Code> codes;
        std::vector<uint8_t> indices;
    };
    // In the first case, filling slot 7 makes 8 the next free one, which 3 bits cannot name, so
    // the clear is written in 4. A decoder that stayed at 4 bits after it would take a bit of the
    // next code along and lose its place for the rest of the stream.
    const Case cases[] = {
        // Clear 4, end 5: "1 1" and "1 1 1" fill slots 6 and 7, so the clear
        // comes in 4 bits; after it 3 bits again, until the table fills anew.
        {"code size 2",
         2,
         {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {4, 4}, {0, 3}, {0, 3}, {6, 3}, {5, 4}},
         {1, 1, 1, 1, 0, 0, 0, 0}},
        // Clear 8, end 9: six strings fill slots 10 to 15, the clear comes in
        // 5 bits, the codes after it in 4.
        {"code size 3",
         3,
         {{8, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 5}, {7, 4}, {7, 4}, {9, 4}},
         {1, 2, 3, 4, 5, 6, 7, 7, 7}},
        // Two clears in a row after the growth: the second is already narrow.
        {"clear twice",
         2,
         {{4, 3}, {1, 3}, {1, 3}, {6, 3}, {4, 4}, {4, 3}, {2, 3}, {3, 3}, {5, 3}},
         {1, 1, 1, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> stream = pack(c.codeSize, c.codes);
        // Starts with 99, which is not an index in any of the cases, so a slot the decoder leaves
        // out shows up in the comparison.
        std::vector<uint8_t> out(c.indices.size(), 99);
        ByteSource source(stream.data(), stream.size());
        EXPECT_EQ(GifLzwDecode(source, out.data(), out.size()), 0);
        EXPECT_EQ(out, c.indices);
    }
}

// ---------------------------------------------------------------- ByteSource

TEST(ByteSource, FileAndMemoryDeliverTheSameBytes)
{
    std::vector<uint8_t> bytes = PictureBytes("pal8.bmp");
    ByteSource file(PicturePath("pal8.bmp"));
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Remaining(), bytes.size());
    std::vector<uint8_t> read(bytes.size() + 10);
    EXPECT_EQ(file.Read(read.data(), 5), 5u);
    EXPECT_TRUE(file.Skip(5));
    // Five bytes read and five skipped leave the source at index 10. GetByte returns an int, so
    // that -1 for the end differs from the byte 0xFF.
    EXPECT_EQ(file.GetByte(), bytes[10]);
    EXPECT_EQ(file.Position(), 11u);
    // Asks for more than is left: the read delivers what there is and returns that count instead
    // of failing.
    EXPECT_EQ(file.Read(read.data(), read.size()), bytes.size() - 11);
    EXPECT_EQ(file.GetByte(), -1);
    EXPECT_TRUE(file.AtEnd());
    EXPECT_FALSE(file.Skip(1));

    // A file that cannot be opened acts like an empty one, so reading from it gives the end value
    // straight away.
    ByteSource missing(PicturePath("no-such-file"));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetByte(), -1);

    ByteSource memory(bytes.data(), bytes.size());
    const uint8_t* chunk = nullptr;
    EXPECT_EQ(memory.NextChunk(chunk), bytes.size());
    // The chunk points into the caller's own vector. A memory source makes no copy, so the bytes
    // have to outlive it.
    EXPECT_EQ(chunk, bytes.data());
    EXPECT_EQ(memory.NextChunk(chunk), 0u);
    EXPECT_EQ(memory.Remaining(), 0u);
}

} // namespace

// Reads of a buffer's size or more go from the file straight to the caller:
// the position and what remains count them as any other read.
TEST(ByteSource, LargeReadsFromAFileKeepThePosition)
{
    TempFolder folder;
    // The reads mix sizes on both sides of 65536. In the second case the last one finds 200000 -
    // 140003 = 59997 bytes, in the third the file ends exactly with the first read, and in the
    // fourth the last gets 140000 - 131072 = 8928.
    struct Case {
        size_t size;
        std::vector<size_t> reads;
    } cases[] = {
        {200000, {70000, 10, 70000}},
        {200000, {3, 70000, 70000, 70000}},
        {65536, {65536, 1}},
        {140000, {65536, 65536, 65536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint8_t> bytes(c.size);
        // i * 7 alone repeats every 256 bytes, so data taken from a wrong place a multiple of 256
        // away would look right. The second term breaks that up: byte 0 is 0, but byte 65536 is
        // 128.
        for (size_t i = 0; i < c.size; ++i)
            bytes[i] = uint8_t(i * 7 + i / 509);
        const std::string path = folder.Path() + "/large.bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, c.size, file), c.size);
        // Closed before the source opens it, since the last bytes may still sit in the stream's
        // own buffer. The next case writes to the same path, and the mode "wb" empties the file
        // first.
        std::fclose(file);

        ByteSource disk(path);
        ASSERT_TRUE(disk.IsOpen());
        size_t at = 0;
        for (size_t want : c.reads) {
            std::vector<uint8_t> got(want, 0);
            const size_t n = disk.Read(got.data(), want);
            // A read is cut short by the end of the file alone; returning less while more is left
            // would fail here.
            const size_t expected = std::min(want, c.size - at);
            ASSERT_EQ(n, expected) << "read of " << want << " at " << at;
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, bytes.begin() + at)) << "at " << at;
            at += n;
            EXPECT_EQ(disk.Position(), uint64_t(at)) << "after a read of " << want;
            EXPECT_EQ(disk.Remaining(), uint64_t(c.size - at)) << "after a read of " << want;
        }
        // Whatever is left still reads, then the end.
        std::vector<uint8_t> rest(c.size, 0);
        // The buffer is as large as the whole file, so this asks for more than is left and has to
        // stop at the end.
        EXPECT_EQ(disk.Read(rest.data(), rest.size()), c.size - at);
        EXPECT_EQ(disk.Position(), uint64_t(c.size));
        EXPECT_TRUE(disk.AtEnd());
    }
}

// A file read through its buffer gives the same bytes, in the same steps, as
// the same bytes in memory, whatever the file's size next to the buffer's.
TEST(ByteSource, FilesReadLikeMemoryAtEverySize)
{
    TempFolder folder;
    // The sizes lie just below, at and just above 65536, and the small ones end during the single
    // bytes or the skip, where both sources must give up in the same way.
    for (size_t size : {size_t(0), size_t(1), size_t(300), size_t(65535), size_t(65536), size_t(65537),
                        size_t(200000)}) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 131 + i / 251);
        const std::string path = folder.Path() + "/bytes.bin";
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, size, file), size);
        std::fclose(file);

        ByteSource memory(bytes.data(), bytes.size());
        ByteSource disk(path);
        ASSERT_TRUE(disk.IsOpen());
        EXPECT_EQ(disk.Remaining(), uint64_t(size));
        // Single bytes, a skip, a short read, chunks, then a read past the end.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(disk.GetByte(), memory.GetByte());
        // A file of 300 bytes is shorter than the skip, so the answer is false for both. The
        // position compared below shows whether they also stop at the same place.
        EXPECT_EQ(disk.Skip(1000), memory.Skip(1000));
        std::vector<uint8_t> a(70000, 0), b(70000, 0);
        EXPECT_EQ(disk.Read(a.data(), 17), memory.Read(b.data(), 17));
        // Both buffers start as zeros and are compared whole, so bytes written beyond the 17 asked
        // for would show as well.
        EXPECT_EQ(a, b);
        EXPECT_EQ(disk.Position(), memory.Position());
        std::vector<uint8_t> rest;
        const uint8_t* chunk = nullptr;
        // A file may come in several chunks where memory comes in one, so the chunks are joined
        // and compared as a whole rather than step by step.
        for (size_t n; (n = disk.NextChunk(chunk)) > 0;)
            rest.insert(rest.end(), chunk, chunk + n);
        // The memory source has not been drained, so its position still marks where the disk
        // source stood before the chunks. The bound by size keeps the iterator inside the vector.
        const size_t at = size_t(memory.Position());
        EXPECT_EQ(rest, std::vector<uint8_t>(bytes.begin() + std::min(at, size), bytes.end()));
        EXPECT_TRUE(disk.AtEnd());
        EXPECT_EQ(disk.Position(), uint64_t(size));
        // Reading on at the end must stay harmless, with a count of 0 and then -1.
        EXPECT_EQ(disk.Read(a.data(), 1), 0u);
        EXPECT_EQ(disk.GetByte(), -1);
    }
}
