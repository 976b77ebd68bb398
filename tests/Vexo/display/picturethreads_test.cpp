// Pictures are decoded on worker threads (the remote image cache does so):
// four threads decoding the same files at once must each get the picture a
// single thread gets, and none of them may make a texture.
#include "Vexo/display/bmpfile.h"
#include "Vexo/display/giffile.h"
#include "Vexo/display/image.h"
#include "Vexo/display/jpegfile.h"
#include "Vexo/display/pngfile.h"
#include "Vexo/display/tgafile.h"
#include "picturefixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The truncated pictures belong here too: the reference pass asserts that each listed file loads,
// so a cut-off file must still yield pixels, and the same ones on each thread.
const char* const kFiles[] = {"rgb.png",       "rgb_interlaced.png", "palette_trns.png", "plain.jpg",
                              "exif6.jpg",     "truncated.jpg",      "rgb24.bmp",        "pal4.bmp",
                              "rle24.tga",     "rgba32_rtl.tga",     "plain87a.gif",     "interlaced.gif",
                              "truncated.gif", "animated89a.gif"};

struct Reference {
    std::string file;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
};

TEST(PictureThreads, FourThreadsDecodeTheSamePicturesAtOnce)
{
    // Built completely by the main thread before a worker starts. The workers only read it, so it
    // needs no lock, and it must not grow while they run.
    std::vector<Reference> references;
    for (const char* file : kFiles) {
        Reference r;
        r.file = file;
        r.bytes = PictureBytes(file);
        Image image;
        ASSERT_TRUE(image.Load(PicturePath(file), Image::kLoadPixels)) << file;
        r.pixels = image.GetPixels();
        r.width = image.GetWidth();
        r.height = image.GetHeight();
        references.push_back(std::move(r));
    }

    // The workers only count. The expectations run on the main thread after the joins, so a
    // failure shows up as a number and not as a message for each picture.
    std::atomic<int> mismatches{0};
    std::atomic<int> textures{0};
    auto work = [&](int seed) {
        for (int round = 0; round < 10; ++round) {
            for (size_t i = 0; i < references.size(); ++i) {
                // The seed shifts the starting point, so the threads work on different files at
                // one moment and still cover the whole list. With 14 files, thread 3 begins at
                // index 3 and ends at index 2.
                const Reference& r = references[(i + size_t(seed)) % references.size()];
                Image fromMemory;
                if (!fromMemory.Decode(r.bytes.data(), r.bytes.size(), 0) || fromMemory.GetPixels() != r.pixels
                    || fromMemory.GetWidth() != r.width)
                    ++mismatches;
                Image fromFile;
                // Even rounds read just the header and odd rounds the pixels as well. The height
                // must be right in both.
                if (!fromFile.Load(PicturePath(r.file), round % 2 ? Image::kLoadPixels : Image::kLoadHeader)
                    || fromFile.GetHeight() != r.height)
                    ++mismatches;
                if (fromMemory.PeekTexture() || fromFile.PeekTexture())
                    ++textures;
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, t);
    // The lambda holds references to locals of this test, so the threads must be joined before the
    // counters are read and before those locals go away.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(textures.load(), 0);
}

} // namespace
