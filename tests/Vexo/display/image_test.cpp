/*
 * Checks how an image moves between file, pixel array and display texture, and what each editing
 * step leaves behind. Most tests load a small picture or build one from coordinates, call one
 * operation, then compare pixels, size, name or the uploaded bytes. The display is process-wide
 * state, so the fixture swaps in a recording one for each of its tests and restores the earlier
 * one afterwards. Pixel rows are stored bottom first, while the helpers count y from the top, so a
 * check on a raw byte index needs the row turned round by hand.
 */
#include "Vexo/display/image.h"

#include "Vexo/display/boxfilter.h"

#include "Vexo/display/decodedpicture.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "picturefixtures.h"
#include "support/recordingdisplay.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Images that make textures get them from a recording display.
class ImageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The earlier display is saved before it is replaced, because TearDown needs it to put the
        // shared pointer back.
        previous_ = ShapeDisplay::Current();
        ShapeDisplay::SetCurrent(&display_);
    }
    void TearDown() override { ShapeDisplay::SetCurrent(previous_); }

    // PeekTexture makes no texture by itself, so this shows what the image already holds. The
    // result is null when there is no texture, so callers that dereference it must have caused an
    // upload first.
    static const RecordingDisplay::Texture* Uploaded(Image& image)
    {
        return dynamic_cast<const RecordingDisplay::Texture*>(image.PeekTexture());
    }

    // An RGB image of the given size whose pixel (x, y from the top) is
    // {x, y, 7}; built without a texture.
    static void MakeCoordinates(Image& image, int w, int h)
    {
        // Pixels are appended top row first, and the last argument of SetPixels turns them into
        // the stored bottom-first order. The coordinates are narrowed to bytes, so a side longer
        // than 256 would repeat values and no longer identify a pixel.
        std::vector<uint8_t> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.insert(pixels.end(), {uint8_t(x), uint8_t(y), 7});
        // A failed ASSERT only leaves this helper, not the test that called it; the caller carries
        // on with whatever the image holds.
        ASSERT_TRUE(image.SetPixels(pixels.data(), w, h, 0, true));
    }

    // Takes y from the top. For three-byte pixels the fourth value comes out as 255, which is why
    // RGB images are compared with an alpha of 255 below.
    static Rgba At(const Image& image, int x, int y)
    {
        return PixelAt(image.GetPixels().data(), image.GetWidth(), image.GetHeight(), image.BytesPerPixel(), x, y);
    }

    // Outlives the images local to a test body, and is destroyed only after TearDown has put
    // previous_ back, so the current display never points at a destroyed object.
    RecordingDisplay display_{64, 64};
    ShapeDisplay* previous_ = nullptr;
};

TEST(ImageFileType, ComesFromTheLastDotOfThePath)
{
    const struct {
        const char* path;
        int type;
    } cases[] = {
        {"a/b/PHOTO.JPEG", Image::kJpeg}, {"x.jpg", Image::kJpeg},  {"icon.Png", Image::kPng},
        {"old.bmp", Image::kBmp},         {"t.TGA", Image::kTga},   {"anim.gif", Image::kGif},
        {"noextension", Image::kNoFile},  {"notes.txt", Image::kNoFile},
        // An extension that merely starts with .png counts.
        {"x.pngx", Image::kPng},
        // The last dot may lie in a folder name.
        {"pictures.png/file", Image::kPng}, {"backup.old/file", Image::kNoFile},
        {".gif", Image::kGif}, {"", Image::kNoFile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageFileTypeFromName(c.path), c.type) << c.path;
}

TEST_F(ImageTest, LoadKindsDecideBetweenHeaderPixelsAndTexture)
{
    // Decoded directly by the PNG reader, so both the uploaded bytes and the kept pixels can be
    // compared with a result that did not pass through Image.
    DecodedPicture reference;
    ASSERT_TRUE(ReadPngFile(PicturePath("rgb.png"), reference, false, true));

    Image header;
    ASSERT_TRUE(header.Load(PicturePath("rgb.png"), Image::kLoadHeader));
    EXPECT_EQ(header.GetWidth(), 9);
    EXPECT_EQ(header.GetHeight(), 9);
    EXPECT_EQ(header.GetFileType(), Image::kPng);
    EXPECT_EQ(header.HasAlpha(), 0);
    EXPECT_EQ(header.GetName(), "rgb.png");
    EXPECT_FALSE(header.HasPixels());
    EXPECT_EQ(header.PeekTexture(), nullptr);
    // The count covers every texture the display made, so zero shows that a header load did not
    // even make one and drop it.
    EXPECT_EQ(display_.TexturesCreated(), 0);
    // The first GetTexture reads the file and frees the pixels after the upload.
    ASSERT_NE(header.GetTexture(), nullptr);
    EXPECT_EQ(Uploaded(header)->Pixels(), reference.pixels);
    EXPECT_FALSE(header.HasPixels());

    Image drawn;
    ASSERT_TRUE(drawn.Load(PicturePath("rgb.png"), Image::kLoadTexture));
    EXPECT_NE(drawn.PeekTexture(), nullptr);
    EXPECT_FALSE(drawn.HasPixels());

    Image kept;
    // A picture with transparency switches the blend mode to 1, and the texture must carry the
    // same mode as the image, since the two are stored separately.
    ASSERT_TRUE(kept.Load(PicturePath("palette_trns.png"), Image::kLoadKeepPixels));
    EXPECT_NE(kept.PeekTexture(), nullptr);
    EXPECT_TRUE(kept.HasPixels());
    EXPECT_EQ(kept.HasAlpha(), 1);
    EXPECT_EQ(kept.GetBlendMode(), 1);
    EXPECT_EQ(kept.PeekTexture()->GetBlendMode(), 1);

    // Decoding for a worker thread makes no texture, display or not.
    const int made = display_.TexturesCreated();
    // The count is taken just before this load because the images above have already made
    // textures; only the difference matters.
    Image pixelsOnly;
    ASSERT_TRUE(pixelsOnly.Load(PicturePath("rgb.png"), Image::kLoadPixels));
    EXPECT_EQ(pixelsOnly.GetPixels(), reference.pixels);
    EXPECT_EQ(pixelsOnly.PeekTexture(), nullptr);
    EXPECT_EQ(display_.TexturesCreated(), made);
}

TEST_F(ImageTest, LoadRecordsNameAndAbsolutePath)
{
    Image image;
    // An empty path is refused before anything is recorded, unlike the unknown extension below,
    // which fails later and leaves its name behind.
    EXPECT_FALSE(image.Load("", Image::kLoadHeader));
    EXPECT_EQ(image.GetName(), "");

    // An unknown extension fails after the name and path are recorded.
    EXPECT_FALSE(image.Load(PicturePath("notes.txt"), Image::kLoadHeader));
    EXPECT_EQ(image.GetName(), "notes.txt");
    EXPECT_EQ(image.GetPath(), PicturePath("notes.txt"));

    // A relative path is recorded under the current directory, which is the
    // same afterwards.
    const std::string fixtures = std::string(MORV_SOURCE_DIR) + "/tests/Vexo/display/fixtures";
    // The current directory belongs to the whole process, so it is pushed here and popped at the
    // end to keep later tests from running inside the fixtures folder.
    FileSystem::PushDirectory();
    ASSERT_EQ(FileSystem::Get()->SetCurrentDirectory(fixtures.c_str()), 0);
    const std::string before = FileSystem::GetCurrentDirectory();
    Image relative;
    EXPECT_TRUE(relative.Load("pictures/grey.png", Image::kLoadHeader));
    EXPECT_EQ(relative.GetPath(), fixtures + "/pictures/grey.png");
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), before);
    FileSystem::PopDirectory();
}

TEST_F(ImageTest, LoadingTheSamePathAgainReadsTheFileAgain)
{
    // The path stays the same while the file behind it is replaced by a picture of another size. A
    // load that skipped a path it already knew would still report 5 instead of 9.
    TempFolder folder;
    std::filesystem::copy_file(PicturePath("grey.png"), folder / "p.png");
    Image image;
    ASSERT_TRUE(image.Load(folder / "p.png", Image::kLoadHeader));
    EXPECT_EQ(image.GetWidth(), 5);
    std::filesystem::copy_file(PicturePath("rgb.png"), folder / "p.png",
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(image.Load(folder / "p.png", Image::kLoadHeader));
    EXPECT_EQ(image.GetWidth(), 9);
    EXPECT_EQ(image.GetName(), "p.png");
}

TEST_F(ImageTest, TheContentDecidesBetweenPngAndJpeg)
{
    // Each file carries the other format's extension. The recorded type must follow the bytes, so
    // a caller cannot rely on the type that ImageFileTypeFromName gives for the same path.
    TempFolder folder;
    std::filesystem::copy_file(PicturePath("rgb.png"), folder / "png-inside.jpg");
    std::filesystem::copy_file(PicturePath("plain.jpg"), folder / "jpeg-inside.png");
    Image png, jpeg;
    ASSERT_TRUE(png.Load(folder / "png-inside.jpg", Image::kLoadPixels));
    EXPECT_EQ(png.GetFileType(), Image::kPng);
    EXPECT_EQ(png.GetWidth(), 9);
    ASSERT_TRUE(jpeg.Load(folder / "jpeg-inside.png", Image::kLoadPixels));
    EXPECT_EQ(jpeg.GetFileType(), Image::kJpeg);
    EXPECT_EQ(jpeg.GetWidth(), kJpegWidth);
}

TEST_F(ImageTest, JpegOrientationTurnsThePictureUpright)
{
    // Orientation 6: turned a quarter clockwise; 3: a half turn; none: as is.
    const struct {
        const char* file;
        // Size after turning. A quarter turn swaps the sides, so the exif6 case expects the JPEG's
        // height as its width.
        int width;
        int height;
        // For the quarter turn, result (0, 0) maps to source (0, kJpegHeight - 1): the old bottom
        // left corner becomes the top left one.
        Rgba (*source)(int x, int y); // where pixel (x, y) of the result comes from
    } cases[] = {
        {"exif6.jpg", kJpegHeight, kJpegWidth,
         [](int x, int y) { return Quadrant(y, kJpegHeight - 1 - x, kJpegWidth, kJpegHeight); }},
        {"exif3_le.jpg", kJpegWidth, kJpegHeight,
         [](int x, int y) { return Quadrant(kJpegWidth - 1 - x, kJpegHeight - 1 - y, kJpegWidth, kJpegHeight); }},
        {"exif_type4.jpg", kJpegWidth, kJpegHeight,
         [](int x, int y) { return Quadrant(x, y, kJpegWidth, kJpegHeight); }},
    };
    for (const auto& c : cases) {
        // The header-only load has to report the turned size as well, otherwise the size would
        // change once the pixels are read.
        Image header, image;
        ASSERT_TRUE(header.Load(PicturePath(c.file), Image::kLoadHeader));
        EXPECT_EQ(header.GetWidth(), c.width) << c.file;
        EXPECT_EQ(header.GetHeight(), c.height) << c.file;
        ASSERT_TRUE(image.Load(PicturePath(c.file), Image::kLoadPixels));
        ASSERT_EQ(image.GetWidth(), c.width) << c.file;
        ASSERT_EQ(image.GetHeight(), c.height) << c.file;
        // One sample near the middle of each quadrant, away from the borders where JPEG
        // compression mixes neighbouring colours. The four together tell every turn and mirror
        // image apart when the quadrants differ in colour.
        for (int y : {c.height / 4, c.height * 3 / 4}) {
            for (int x : {c.width / 4, c.width * 3 / 4}) {
                Rgba actual = At(image, x, y), expected = c.source(x, y);
                // Only the colour channels are compared, with room for JPEG's loss.
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_NEAR(actual[k], expected[k], 24) << c.file << " " << x << "," << y;
            }
        }
    }
}

TEST_F(ImageTest, ReadersLeaveTheirMessages)
{
    // One image is used throughout because the message stays until another replaces it. The BMP
    // and TGA texts differ in their first letter, so the unchanged lower-case text after the GIF
    // attempt shows that the GIF reader wrote nothing.
    Image image;
    EXPECT_FALSE(image.LoadBmp(PicturePath("missing.bmp"), false));
    EXPECT_EQ(image.GetErrorText(), "File not found.");
    EXPECT_FALSE(image.LoadTga(PicturePath("missing.tga"), false));
    EXPECT_EQ(image.GetErrorText(), "file not found.");
    // A GIF that cannot be opened leaves none.
    EXPECT_FALSE(image.LoadGif(PicturePath("missing.gif"), false));
    EXPECT_EQ(image.GetErrorText(), "file not found.");
    EXPECT_FALSE(image.Load(PicturePath("rgb16.bmp"), Image::kLoadTexture));
    EXPECT_EQ(image.GetErrorText(), "Only support 32 or 24-bit bitmap.");
    EXPECT_FALSE(image.Load(PicturePath("truncated.bmp"), Image::kLoadTexture));
    EXPECT_EQ(image.GetErrorText(), "BMP: file is truncated.");
}

TEST_F(ImageTest, AFailedLoadKeepsThePreviousTexture)
{
    Image image;
    ASSERT_TRUE(image.Load(PicturePath("rgb24.bmp"), Image::kLoadTexture));
    // The raw pointer is kept for comparison: the same address afterwards means the texture was
    // neither replaced nor released by the failed load.
    ShapeTexture* texture = image.PeekTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(image.LoadFile(PicturePath("truncated.bmp"), Image::kBmp, Image::kLoadTexture));
    EXPECT_EQ(image.PeekTexture(), texture);
    // A GIF without any image reads as nothing and changes nothing.
    TempFolder folder;
    std::vector<uint8_t> bytes = PictureBytes("plain87a.gif");
    // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, 13 bytes together.
    // Cutting shortly after that drops the image data, and the ';' added next is the format's end
    // marker, so the file ends properly but holds no picture.
    bytes.resize(13 + 24);
    bytes.push_back(';');
    std::string noImage = folder.Write("empty.gif", std::string(bytes.begin(), bytes.end()));
    // Success here does not mean that a picture was loaded: the width and type are still those of
    // the BMP read earlier.
    EXPECT_TRUE(image.LoadFile(noImage, Image::kGif, Image::kLoadTexture));
    EXPECT_EQ(image.GetWidth(), 5);
    EXPECT_EQ(image.GetFileType(), Image::kBmp);
}

TEST_F(ImageTest, ReleasedTexturesComeBackFromPixelsOrFromTheFile)
{
    Image fromFile;
    // This load keeps no pixels, so after ReleaseTexture the file is the only source for a new
    // texture. The size survives the release.
    ASSERT_TRUE(fromFile.Load(PicturePath("rgb24.tga"), Image::kLoadTexture));
    fromFile.ReleaseTexture();
    EXPECT_EQ(fromFile.PeekTexture(), nullptr);
    EXPECT_EQ(fromFile.GetWidth(), 5);
    ASSERT_NE(fromFile.GetTexture(), nullptr);
    // 5 by 3 pixels of three bytes make 45 bytes, so the rows are uploaded without padding.
    EXPECT_EQ(Uploaded(fromFile)->Pixels().size(), 5u * 3u * 3u);

    Image fromPixels;
    // This image has no file behind it, so its kept pixels are the only thing a second upload can
    // come from.
    MakeCoordinates(fromPixels, 4, 2);
    ASSERT_NE(fromPixels.GetTexture(), nullptr);
    fromPixels.ReleaseTexture();
    ASSERT_NE(fromPixels.GetTexture(), nullptr);
    EXPECT_EQ(Uploaded(fromPixels)->Pixels(), fromPixels.GetPixels());

    // No display: no texture, and nothing breaks.
    ShapeDisplay::SetCurrent(nullptr);
    fromPixels.ReleaseTexture();
    EXPECT_EQ(fromPixels.GetTexture(), nullptr);
    EXPECT_TRUE(fromPixels.HasPixels());
}

TEST_F(ImageTest, CreateFromPixelsStoresTheCallersFirstRowAsTheTop)
{
    // Rows given top first: {1 2 3} over {4 5 6}.
    const uint8_t rows[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6};
    Image image;
    ASSERT_TRUE(image.CreateFromPixels(rows, 3, 2, 0, true));
    // The flip stores {4 5 6} first and {1 2 3} last. Read from the top, pixel (0, 0) is still 1,
    // while the first stored byte is 4.
    EXPECT_EQ(At(image, 0, 0)[0], 1);
    EXPECT_EQ(image.GetPixels()[0], 4); // row 0 is the bottom row
    EXPECT_EQ(Uploaded(image)->Pixels(), image.GetPixels());
    EXPECT_EQ(image.GetBlendMode(), 0);

    Image unflipped;
    // Without the flip the caller's first row is stored first and so becomes the bottom of the
    // picture.
    ASSERT_TRUE(unflipped.CreateFromPixels(rows, 3, 2, 0, false));
    EXPECT_EQ(unflipped.GetPixels()[0], 1);

    // Without a display nothing is kept.
    ShapeDisplay::SetCurrent(nullptr);
    Image noDisplay;
    EXPECT_FALSE(noDisplay.CreateFromPixels(rows, 3, 2, 0, true));
    EXPECT_FALSE(noDisplay.HasPixels());
    EXPECT_FALSE(noDisplay.CreateFromPixels(nullptr, 3, 2, 0, true));
    // SetPixels needs no display, so these two fail on their arguments: a width of zero, and an
    // alpha flag other than 0 or 1.
    EXPECT_FALSE(noDisplay.SetPixels(rows, 0, 2, 0, true));
    EXPECT_FALSE(noDisplay.SetPixels(rows, 3, 2, 2, true));
}

TEST_F(ImageTest, SetAlphaAddsOrDropsTheFourthByte)
{
    Image image;
    // There are no pixels to convert yet, so even a valid flag fails.
    EXPECT_FALSE(image.SetAlpha(1));
    MakeCoordinates(image, 2, 2);
    EXPECT_FALSE(image.SetAlpha(2));
    EXPECT_EQ(image.HasAlpha(), 0);
    EXPECT_TRUE(image.SetAlpha(1));
    // 2 by 2 pixels grow from 12 to 16 bytes, and the added byte is 255, so the picture stays
    // opaque.
    ASSERT_EQ(image.GetPixels().size(), 16u);
    EXPECT_EQ(At(image, 1, 0), (Rgba{1, 0, 7, 255}));
    EXPECT_TRUE(image.SetAlpha(0));
    ASSERT_EQ(image.GetPixels().size(), 12u);
    EXPECT_EQ(At(image, 1, 1), (Rgba{1, 1, 7, 255}));
}

TEST_F(ImageTest, ResizeWithoutResampleChangesOnlyTheDrawnSize)
{
    Image image;
    MakeCoordinates(image, 4, 2);
    ASSERT_NE(image.GetTexture(), nullptr);
    ShapeTexture* texture = image.PeekTexture();
    // The pixels are dropped because they would still be 4 by 2 while the image now reports 8 by
    // 4. The texture stays as it is and is drawn at the new size.
    EXPECT_TRUE(image.Resize(8, 4, false));
    EXPECT_EQ(image.GetWidth(), 8);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.PeekTexture(), texture);
}

TEST_F(ImageTest, ResampleAveragesAndRemakesTheTexture)
{
    // 4 x 2 RGBA halved: each 2 x 2 block averages.
    const uint8_t pixels[] = {0,  0,  0,  0,  100, 100, 100, 100, 10, 20, 30, 40, 10, 20, 30, 40,
                              50, 50, 50, 50, 50,  50,  50,  50,  10, 20, 30, 40, 10, 20, 30, 40};
    Image image;
    ASSERT_TRUE(image.SetPixels(pixels, 4, 2, 1, false));
    // Resampling to the present size returns false, so a false result from Resize does not always
    // mean bad input.
    EXPECT_FALSE(image.Resize(4, 2, true));
    ASSERT_TRUE(image.Resize(2, 1, true));
    // The left block holds 0, 100, 50 and 50 in each channel, which average to 50. The right block
    // is uniform and keeps its four different values, which would show channels being mixed up.
    ASSERT_EQ(image.GetPixels(), (std::vector<uint8_t>{50, 50, 50, 50, 10, 20, 30, 40}));
    EXPECT_EQ(Uploaded(image)->Pixels(), image.GetPixels());
    EXPECT_FALSE(image.Resize(0, 1, true));

    // Without pixels the file is read again first.
    Image fromFile;
    ASSERT_TRUE(fromFile.Load(PicturePath("rgb.png"), Image::kLoadHeader));
    // Only the header was loaded, so the pixels have to come from the file before they can be
    // averaged; 3 by 3 pixels of three bytes give 27.
    ASSERT_TRUE(fromFile.Resize(3, 3, true));
    EXPECT_EQ(fromFile.GetPixels().size(), 27u);
}

// Each resampled value is the covered cells' weighted mean rounded to the
// nearest byte, halves up.
TEST(BoxFilter, RoundsEachMeanToTheNearestByte)
{
    struct Case {
        std::vector<uint8_t> source;  // one row, one channel
        int width;                    // resampled to width x 1
        std::vector<uint8_t> expected;
    } cases[] = {
        {{7}, 1, {7}},
        {{0, 1}, 1, {1}},                 // 0.5
        {{1, 2}, 1, {2}},                 // 1.5
        {{254, 255}, 1, {255}},           // 254.5
        {{0, 0, 0, 1}, 1, {0}},           // 0.25
        {{0, 1, 1, 1}, 1, {1}},           // 0.75
        {{10, 11, 20, 20}, 2, {11, 20}},  // 10.5 and 20
        {{0, 0, 1}, 2, {0, 1}},           // 0 and 2/3 (a cell split between both)
        {{3, 4, 5}, 1, {4}},
    };
    for (const Case& c : cases) {
        // Filled with 99, which no case expects, so an output byte that was never written makes
        // the comparison fail.
        std::vector<uint8_t> out(c.expected.size(), 99);
        // When the sizes do not divide evenly, cells are shared by weight. For {0, 0, 1} to width
        // 2, each output covers 1.5 cells; the second takes half of the middle 0 and all of the 1,
        // giving 1 / 1.5 = 0.67, rounded to 1.
        ASSERT_TRUE(BoxFilter::Resample(c.source.data(), static_cast<int>(c.source.size()), 1, 1, out.data(), c.width, 1));
        EXPECT_EQ(out, c.expected) << c.source.size() << " to " << c.width;
    }
}

TEST_F(ImageTest, RotateAndFlip)
{
    Image image;
    EXPECT_FALSE(image.Rotate(1));
    EXPECT_FALSE(image.Flip(1));
    MakeCoordinates(image, 3, 2);
    // One clockwise quarter turn. Result (x, y) comes from old (y, 1 - x), so (0, 0) takes the old
    // (0, 1).
    ASSERT_TRUE(image.Rotate(1));
    ASSERT_EQ(image.GetWidth(), 2);
    ASSERT_EQ(image.GetHeight(), 3);
    // Top row, left to right: the old left column from bottom to top; the
    // bottom row: the old right column from bottom to top.
    EXPECT_EQ(At(image, 0, 0), (Rgba{0, 1, 7, 255}));
    EXPECT_EQ(At(image, 1, 0), (Rgba{0, 0, 7, 255}));
    EXPECT_EQ(At(image, 0, 2), (Rgba{2, 1, 7, 255}));
    EXPECT_EQ(At(image, 1, 2), (Rgba{2, 0, 7, 255}));
    // Three more quarter turns complete the circle, so the pixels must match an untouched picture
    // byte for byte.
    ASSERT_TRUE(image.Rotate(3));
    Image original;
    MakeCoordinates(original, 3, 2);
    EXPECT_EQ(image.GetPixels(), original.GetPixels());

    Image half, both;
    MakeCoordinates(half, 3, 2);
    MakeCoordinates(both, 3, 2);
    ASSERT_TRUE(half.Rotate(2));
    // 3 combines the flips 1 and 2, and mirroring both ways equals a half turn.
    ASSERT_TRUE(both.Flip(3));
    EXPECT_EQ(half.GetPixels(), both.GetPixels());
    EXPECT_EQ(both.GetWidth(), 3);
    EXPECT_EQ(At(both, 0, 0), (Rgba{2, 1, 7, 255}));

    Image mirrored;
    MakeCoordinates(mirrored, 3, 2);
    // Flip 1 mirrors left to right, so (0, 0) shows the old (2, 0). Flip 2 then swaps top and
    // bottom, which brings the old (2, 1) there.
    ASSERT_TRUE(mirrored.Flip(1));
    EXPECT_EQ(At(mirrored, 0, 0), (Rgba{2, 0, 7, 255}));
    ASSERT_TRUE(mirrored.Flip(2));
    EXPECT_EQ(At(mirrored, 0, 0), (Rgba{2, 1, 7, 255}));
    // 7 is accepted but turns nothing. Had it been reduced to 3 quarter turns, the width would now
    // be 2.
    EXPECT_TRUE(mirrored.Rotate(7));
    EXPECT_EQ(mirrored.GetWidth(), 3);
}

TEST_F(ImageTest, CropClampsEachEdge)
{
    Image image;
    MakeCoordinates(image, 20, 20);
    // The left edge moves from -5 to 0 but the width stays 10, so the result covers columns 0 to 9
    // and not just the 5 that overlap the request.
    ASSERT_TRUE(image.Crop(-5, 0, 10, 10, true));
    ASSERT_EQ(image.GetWidth(), 10);
    ASSERT_EQ(image.GetHeight(), 10);
    EXPECT_EQ(At(image, 0, 0), (Rgba{0, 0, 7, 255}));
    EXPECT_EQ(At(image, 9, 9), (Rgba{9, 9, 7, 255}));
    EXPECT_NE(image.PeekTexture(), nullptr);

    Image inner;
    MakeCoordinates(inner, 20, 20);
    // With false as the last argument the cropped pixels are not kept, so the result can only be
    // checked through the upload.
    ASSERT_TRUE(inner.Crop(3, 4, 5, 6, false));
    EXPECT_EQ(inner.GetWidth(), 5);
    EXPECT_FALSE(inner.HasPixels());
    // Of the 6 rows the top one is stored last, after 5 rows of 5 pixels, at byte 75. It holds the
    // old pixel (3, 4), hence 3 and then 4.
    EXPECT_EQ(Uploaded(inner)->Pixels()[(5 * 5 + 0) * 3], 3); // bottom-first: top row last
    EXPECT_EQ(Uploaded(inner)->Pixels()[(5 * 5 + 0) * 3 + 1], 4);

    Image empty;
    MakeCoordinates(empty, 20, 20);
    // The crop starts beyond the 20 columns, so nothing remains to keep; the next one asks for a
    // width of zero.
    EXPECT_FALSE(empty.Crop(25, 0, 5, 5, true));
    EXPECT_FALSE(empty.Crop(0, 0, 0, 5, true));
}

TEST_F(ImageTest, SavedPicturesReadBack)
{
    TempFolder folder;
    Image source;
    ASSERT_TRUE(source.Load(PicturePath("rgba16.png"), Image::kLoadPixels));
    ASSERT_EQ(source.HasAlpha(), 1);

    // A type that cannot be written fails before the name is changed.
    EXPECT_FALSE(source.SaveToFile(folder / "out.gif", false));
    EXPECT_EQ(source.GetName(), "rgba16.png");

    // With true the call only records the new name, path and type; no file is written.
    ASSERT_TRUE(source.SaveToFile(folder / "recorded.png", true));
    EXPECT_FALSE(std::filesystem::exists(folder / "recorded.png"));
    EXPECT_EQ(source.GetName(), "recorded.png");
    EXPECT_EQ(source.GetPath(), folder / "recorded.png");
    EXPECT_EQ(source.GetFileType(), Image::kPng);

    for (const char* name : {"out.png", "out.bmp", "out.jpg"}) {
        ASSERT_TRUE(source.SaveToFile(folder / name, false)) << name;
        Image back;
        ASSERT_TRUE(back.Load(folder / name, Image::kLoadPixels)) << name;
        ASSERT_EQ(back.GetWidth(), 5);
        ASSERT_EQ(back.GetHeight(), 3);
        // PNG and BMP must return exact values. JPEG is lossy, and in a picture of 5 by 3 pixels
        // colours spread into their neighbours, so it gets a wide margin.
        const int tolerance = std::string(name) == "out.jpg" ? 60 : 0;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // Only the PNG is expected to bring the source's alpha back; the other two are
                // compared with the pattern without it.
                Rgba expected = std::string(name) == "out.png" ? PatternWithAlpha(x, y) : PatternAt(x, y);
                Rgba actual = At(back, x, y);
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(actual[k], expected[k], tolerance) << name << " " << x << "," << y;
            }
        }
    }

    Image empty;
    EXPECT_FALSE(empty.SaveToFile(folder / "none.png", false));
    // The folder is not created on the way; the save fails and the message carries the full path.
    EXPECT_FALSE(source.SaveBmp(folder / "no/such/folder/x.bmp"));
    EXPECT_EQ(source.GetErrorText(), "save bmp " + (folder / "no/such/folder/x.bmp") + " failed.");
}

TEST_F(ImageTest, DecodeFromMemoryKeepsPixelsWithoutATexture)
{
    const struct {
        const char* file;
        int type;
    } cases[] = {{"rgb.png", 0},        {"plain.jpg", 0},    {"rgb24.bmp", 0},     {"plain87a.gif", 0},
                 {"rgb24.tga", 0},      {"exif6.jpg", 0},    {"rgba32_rtl.tga", Image::kTga}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = PictureBytes(c.file);
        Image fromMemory, fromFile;
        // Type 0 is used here for five different formats, so the bytes decide which reader runs.
        // The exif6 case also shows that orientation is applied to pictures decoded from memory.
        ASSERT_TRUE(fromMemory.Decode(bytes.data(), bytes.size(), c.type)) << c.file;
        ASSERT_TRUE(fromFile.Load(PicturePath(c.file), Image::kLoadPixels)) << c.file;
        EXPECT_EQ(fromMemory.GetWidth(), fromFile.GetWidth()) << c.file;
        EXPECT_EQ(fromMemory.HasAlpha(), fromFile.HasAlpha()) << c.file;
        EXPECT_EQ(fromMemory.GetPixels(), fromFile.GetPixels()) << c.file;
        EXPECT_EQ(fromMemory.PeekTexture(), nullptr);
    }
    EXPECT_EQ(display_.TexturesCreated(), 0);

    std::vector<uint8_t> bmp = PictureBytes("rgb16.bmp");
    Image bad;
    EXPECT_FALSE(bad.Decode(bmp.data(), bmp.size(), 0));
    EXPECT_EQ(bad.GetErrorText(), "Only support 32 or 24-bit bitmap.");
    EXPECT_FALSE(bad.Decode(nullptr, 10, 0));

    // An image with a texture is left to the display's thread.
    std::vector<uint8_t> png = PictureBytes("rgb.png");
    Image drawn;
    ASSERT_TRUE(drawn.Load(PicturePath("grey.png"), Image::kLoadTexture));
    // The refused call leaves the image alone: the width is still the grey picture's 5, not the
    // PNG's 9.
    EXPECT_FALSE(drawn.Decode(png.data(), png.size(), 0));
    EXPECT_EQ(drawn.GetWidth(), 5);
}

TEST_F(ImageTest, ClearAndSetTexture)
{
    Image image;
    ASSERT_TRUE(image.Load(PicturePath("rgba32_rtl.tga"), Image::kLoadKeepPixels));
    image.Clear();
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetFileType(), Image::kNoFile);
    // Clear resets the size, file type and blend mode but leaves the alpha flag as the last
    // picture set it.
    EXPECT_EQ(image.HasAlpha(), 1);
    EXPECT_EQ(image.GetBlendMode(), 0);
    EXPECT_FALSE(image.HasPixels());
    EXPECT_EQ(image.PeekTexture(), nullptr);

    std::unique_ptr<ShapeTexture> texture = display_.CreateTexture();
    const uint8_t rgb[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(texture->Upload(rgb, 2, 1, false));
    // Ownership moves into the image on the next line, so the address is noted first for the
    // comparison.
    ShapeTexture* raw = texture.get();
    image.SetTexture(std::move(texture));
    EXPECT_EQ(image.PeekTexture(), raw);
    // Size and alpha are taken over from the texture: the flag left at 1 by Clear becomes 0 for
    // this RGB upload.
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.HasAlpha(), 0);

    // No display takes platform picture objects.
    EXPECT_FALSE(image.CreateFromSource(nullptr, 1));
    EXPECT_EQ(image.PeekTexture(), nullptr);

    image.SetFilter(3);
    EXPECT_EQ(image.GetFilter(), 3);
    image.SetBlendMode(2);
    EXPECT_EQ(image.GetBlendMode(), 2);
}

// Filled by RecordEvent and emptied at the start of the test that uses it. The image pointers are
// only for comparing, since an entry can outlast its image.
std::vector<std::pair<int, Image*>> g_events;

void RecordEvent(int event, Image* image)
{
    g_events.emplace_back(event, image);
}

TEST_F(ImageTest, ACachedImageReportsItsReloadAndLeavesTheCacheWhenDeleted)
{
    g_events.clear();
    TextureCache cache;
    cache.SetImageCallback(RecordEvent);
    Image* image = cache.Acquire(PicturePath("rgb24.bmp"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetCache(), &cache);
    EXPECT_FALSE(image->HasPixels());
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_FALSE(image->HasPixels());
    // Acquire and the first GetTexture together report exactly one reload.
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], std::make_pair(int(TextureCache::kImageReloaded), image));

    // A released texture is rebuilt from the file, and that is reported again.
    image->ReleaseTexture();
    ASSERT_NE(image->GetTexture(), nullptr);
    EXPECT_EQ(g_events.size(), 2u);

    image->SetKept(true);
    // Deleting the image directly is allowed even while it is marked as kept. The cache must still
    // exist at this point, because the image is taken out of it and the leaving event is sent.
    delete image;
    EXPECT_EQ(cache.Find(PicturePath("rgb24.bmp")), nullptr);
    ASSERT_EQ(g_events.size(), 3u);
    // Only the event number is checked, as the image it refers to no longer exists.
    EXPECT_EQ(g_events[2].first, int(TextureCache::kImageLeaving));
}

} // namespace
