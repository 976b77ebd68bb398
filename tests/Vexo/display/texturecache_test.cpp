/*
 * Exercises TextureCache against small BMP files written to a temporary folder. The fixture makes
 * a recording display current, hooks the cache's callback to a global event list and prepares
 * three files, two of which share a name. Its tests acquire images, ask them for textures, release
 * or clear, and compare counts, pointers and recorded events. One test draws through a headless GL
 * context and reads pixels back, and the last ones check the current-cache pointer and the key
 * rule without the fixture. Where a display is set, the cache is cleared while that display is
 * still current.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/image.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/display/texturecache.h"
#include "platform/headlessgl.h"
#include "support/recordingdisplay.h"
#include "tempfolder.h"

namespace {

// A w x h 24-bit BMP filled with one colour (R, G, B bytes).
std::string SolidBmp(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    // BMP rows are padded to a multiple of four bytes: w = 3 gives 9 bytes of colour in a 12-byte
    // row, w = 4 needs no padding.
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t size = 54 + static_cast<uint32_t>(rowBytes * h);
    std::string out;
    // BMP fields are little-endian, so the low byte goes first; u32 writes its low half before its
    // high half for the same reason.
    auto u16 = [&](uint32_t v) { out += static_cast<char>(v & 0xFF), out += static_cast<char>((v >> 8) & 0xFF); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    out += "BM";
    u32(size);
    u32(0);
    u32(54);
    u32(40);
    u32(static_cast<uint32_t>(w));
    // A positive height means the rows run bottom to top, which makes no difference to a
    // single-colour picture.
    u32(static_cast<uint32_t>(h));
    u16(1);
    u16(24);
    // The remaining info header fields; zero in the compression field means plain uncompressed
    // pixels.
    for (int i = 0; i < 6; ++i)
        u32(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            out += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
        out.append(static_cast<size_t>(rowBytes - w * 3), '\0');
    }
    return out;
}

// The pointer may outlive its image, since a leaving image can be deleted, so tests compare it and
// never follow it.
struct Event {
    int event;
    Image* image;
};
// Global because the callback is a plain function with no user argument; a test that counts events
// has to start from an empty list.
std::vector<Event> g_events;

void RecordEvent(int event, Image* image)
{
    g_events.push_back({event, image});
}

int CountEvents(int event)
{
    int n = 0;
    for (const Event& e : g_events)
        n += e.event == event;
    return n;
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_events.clear();
        ShapeDisplay::SetCurrent(&display);
        cache.SetImageCallback(&RecordEvent);
        // red and other have the same file name apart from case, so both are filed under pic.bmp;
        // their sizes, 3x2 and 5x5, tell which one was read.
        red = folder.Write("a/pic.bmp", SolidBmp(3, 2, 255, 0, 0));
        other = folder.Write("b/PIC.BMP", SolidBmp(5, 5, 0, 255, 0));
        blue = folder.Write("blue.bmp", SolidBmp(4, 4, 0, 0, 255));
    }
    void TearDown() override
    {
        cache.Clear(true);
        ShapeDisplay::SetCurrent(nullptr);
    }

    // Members are destroyed in reverse order, so the cache goes before the display and the folder
    // its images depend on.
    TempFolder folder;
    RecordingDisplay display{100, 100};
    TextureCache cache;
    std::string red, other, blue;
};

TEST_F(TextureCacheTest, SameFileNameInAnyFolderOrCaseIsOneImage)
{
    Image* first = cache.Acquire(red);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetCache(), &cache);
    EXPECT_EQ(cache.Acquire(red), first);
    EXPECT_EQ(cache.Acquire(other), first);
    EXPECT_EQ(cache.Acquire(folder / "a/Pic.Bmp"), first);
    // Only the file name counts, so a folder that does not exist is no obstacle to the lookup.
    EXPECT_EQ(cache.Find("somewhere\\else\\PIC.bmp"), first);
    EXPECT_EQ(cache.Count(), 1u);
    // The first file acquired decides the picture.
    EXPECT_EQ(first->GetWidth(), 3);
    EXPECT_EQ(first->GetHeight(), 2);
}

TEST_F(TextureCacheTest, AcquireReadsOnlyTheHeader)
{
    Image* image = cache.Acquire(blue);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_FALSE(image->HasPixels());
    EXPECT_EQ(image->PeekTexture(), nullptr);
    EXPECT_EQ(display.TexturesCreated(), 0);
}

TEST_F(TextureCacheTest, EmptyOrUnreadablePathsGiveNothing)
{
    EXPECT_EQ(cache.Acquire(""), nullptr);
    EXPECT_EQ(cache.Acquire(folder / "missing.bmp"), nullptr);
    // The right signature at the start is not enough: a header that cannot be read gives null and
    // files nothing.
    EXPECT_EQ(cache.Acquire(folder.Write("broken.bmp", "BM not really")), nullptr);
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.Find("missing.bmp"), nullptr);
}

TEST_F(TextureCacheTest, ReleasedTexturesAreRebuiltOnceEachAtTheNextDraw)
{
    Image* a = cache.Acquire(red);
    Image* b = cache.Acquire(blue);
    ASSERT_TRUE(a && b);
    // A picture made in memory and kept: rebuilt from its pixels, no event.
    auto* kept = new Image;
    const uint8_t px[4] = {1, 2, 3, 4};
    ASSERT_TRUE(kept->CreateFromPixels(px, 1, 1, 1, false));
    kept->SetKept(true);
    cache.Add(kept);

    ASSERT_NE(a->GetTexture(), nullptr);
    ASSERT_NE(b->GetTexture(), nullptr);
    // One event each for a and b; kept has not been asked for its texture yet.
    EXPECT_EQ(CountEvents(TextureCache::kImageReloaded), 2);
    // The pixels read from the file are gone once the texture exists, so after a release the file
    // has to be read again.
    EXPECT_FALSE(a->HasPixels());

    g_events.clear();
    cache.ReleaseTextures();
    EXPECT_EQ(a->PeekTexture(), nullptr);
    EXPECT_EQ(b->PeekTexture(), nullptr);
    EXPECT_EQ(kept->PeekTexture(), nullptr);
    // Nine GetTexture calls but two events: only the first frame reloads a and b, and kept comes
    // back from its own pixels silently.
    for (int frame = 0; frame < 3; ++frame) {
        for (Image* image : {a, b, kept})
            ASSERT_NE(image->GetTexture(), nullptr);
    }
    // Asserted rather than expected, because the lines below index the list.
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0].event, TextureCache::kImageReloaded);
    EXPECT_EQ(g_events[0].image, a);
    EXPECT_EQ(g_events[1].image, b);
    EXPECT_EQ(a->GetTexture()->GetWidth(), 3);
}

TEST_F(TextureCacheTest, CreateTexturesBuildsThemAll)
{
    Image* a = cache.Acquire(red);
    Image* b = cache.Acquire(blue);
    cache.CreateTextures();
    EXPECT_NE(a->PeekTexture(), nullptr);
    EXPECT_NE(b->PeekTexture(), nullptr);
    EXPECT_EQ(CountEvents(TextureCache::kImageReloaded), 2);
}

TEST_F(TextureCacheTest, ClearKeepsKeptImagesUnlessAll)
{
    Image* a = cache.Acquire(red);
    auto* kept = new Image;
    const uint8_t px[3] = {9, 9, 9};
    ASSERT_TRUE(kept->CreateFromPixels(px, 1, 1, 0, false));
    kept->SetKept(true);
    cache.Add(kept);
    ASSERT_EQ(cache.Count(), 2u);

    cache.Clear(false);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(cache.First(), kept);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].event, TextureCache::kImageLeaving);
    EXPECT_EQ(g_events[0].image, a);

    cache.Clear(true);
    EXPECT_EQ(cache.Count(), 0u);
    // The event for a from the first Clear plus the one for kept from the second.
    EXPECT_EQ(CountEvents(TextureCache::kImageLeaving), 2);
}

TEST_F(TextureCacheTest, UnnamedImagesAreFiledUnderTheirWholeAddress)
{
    auto* image = new Image;
    cache.Add(image);
    const std::string key = TextureCache::KeyOf(image);
    // The address is zero-padded to the full pointer width: 18 characters with 8-byte pointers.
    ASSERT_EQ(key.size(), 2 + 2 * sizeof(void*));
    EXPECT_EQ(key.substr(0, 2), "0x");
    // The hex digits are upper case; the x of the prefix is not in the searched set.
    EXPECT_EQ(key.find_first_of("abcdef"), std::string::npos);
    EXPECT_EQ(std::stoull(key.substr(2), nullptr, 16), reinterpret_cast<uintptr_t>(image));
    // Two images never share a key.
    auto* second = new Image;
    cache.Add(second);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_NE(TextureCache::KeyOf(second), key);
    // Adding again files nothing new.
    cache.Add(image);
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_FALSE(cache.Add(nullptr));
}

TEST_F(TextureCacheTest, DeletingAnAcquiredImageLeavesTheCache)
{
    Image* image = cache.Acquire(red);
    // Deleting the image takes it out of the cache, so no Detach or Remove has to come first.
    delete image;
    EXPECT_EQ(cache.Count(), 0u);
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].event, TextureCache::kImageLeaving);
    // The new pointer is not compared with the old one, because the allocator may hand out the
    // same address again.
    Image* again = cache.Acquire(red);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_FALSE(cache.Detach(nullptr));
}

TEST_F(TextureCacheTest, RemoveDeletesOnlyImagesThatAreNotKept)
{
    cache.Acquire(red);
    EXPECT_TRUE(cache.Remove("PIC.bmp"));
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(CountEvents(TextureCache::kImageLeaving), 1);
    EXPECT_FALSE(cache.Remove("pic.bmp"));

    Image* kept = cache.Acquire(blue);
    kept->SetKept(true);
    // A kept image is refused and stays filed; the Clear(true) in TearDown drops it.
    EXPECT_FALSE(cache.Remove(blue));
    EXPECT_EQ(cache.Count(), 1u);
}

TEST_F(TextureCacheTest, AnImageDisplacedByTheSameNameStaysValidUntilCleared)
{
    Image* first = cache.Acquire(red);
    auto* named = new Image;
    // Loading the header is enough to give the image its name, PIC.BMP, and so the key pic.bmp
    // that first already holds.
    ASSERT_TRUE(named->Load(other, Image::kLoadHeader));
    cache.Add(named);
    EXPECT_EQ(cache.Find("pic.bmp"), named);
    // Only the image filed under the key is counted; first can no longer be found by name, yet the
    // cache still releases and clears it below.
    EXPECT_EQ(cache.Count(), 1u);
    // Whoever acquired the first one may still draw it.
    EXPECT_EQ(first->GetWidth(), 3);
    EXPECT_NE(first->GetTexture(), nullptr);
    cache.ReleaseTextures();
    EXPECT_EQ(first->PeekTexture(), nullptr);
    cache.Clear(true);
    EXPECT_EQ(CountEvents(TextureCache::kImageLeaving), 2);
}

TEST_F(TextureCacheTest, IteratesInKeyOrderAndSurvivesRemovalAtTheCursor)
{
    Image* b = cache.Acquire(blue);
    Image* p = cache.Acquire(red);
    EXPECT_EQ(cache.First(), b);
    // Removes the image the cursor stands on; Next must still lead to p and not through the
    // deleted entry.
    EXPECT_TRUE(cache.Remove("blue.bmp"));
    EXPECT_EQ(cache.Next(), p);
    EXPECT_EQ(cache.Next(), nullptr);
    EXPECT_EQ(cache.Next(), nullptr);
}

TEST_F(TextureCacheTest, WorkersAcquiringTheSameNewFileShareOneImage)
{
    // Sized up front so that each worker writes its own slot: no lock is needed and no slot moves.
    std::vector<Image*> got(8, nullptr);
    std::vector<std::thread> workers;
    // Even and odd workers use different paths with the same key, so they compete to create one
    // entry.
    for (size_t i = 0; i < got.size(); ++i)
        workers.emplace_back([&, i] { got[i] = cache.Acquire(i % 2 ? red : other); });
    for (auto& w : workers)
        w.join();
    for (Image* image : got)
        EXPECT_EQ(image, got[0]);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_EQ(display.TexturesCreated(), 0);
}

TEST(TextureCacheOnGl, ADrawAfterReleasingTexturesReadsTheFileAgain)
{
    // Declared first so that the context outlives the display and the cache, which are destroyed
    // before it.
    HeadlessGL gl;
    if (!gl.Create(16, 16))
        GTEST_SKIP() << "no headless GL context: " << gl.Error();
    glesDisplay display;
    display.Init(nullptr, 16, 16);
    ShapeDisplay::SetCurrent(&display);
    TempFolder folder;
    TextureCache cache;
    g_events.clear();
    cache.SetImageCallback(&RecordEvent);
    Image* image = cache.Acquire(folder.Write("orange.bmp", SolidBmp(4, 3, 255, 128, 0)));
    ASSERT_NE(image, nullptr);
    display.Begin2D();
    for (int frame = 0; frame < 2; ++frame) {
        display.Clear(0xFF000000u);
        display.SetColor(0xFFFFFFFFu);
        ASSERT_TRUE(display.DrawTextureAt(image->GetTexture(), 2, 2));
        // Pixels come back with red in the lowest byte: 255, 128, 0 reads as 0xFF0080FF. The 4x3
        // picture at 2,2 covers x 2 to 5 and y 2 to 4, so 5,4 is its far corner and 6,2 is
        // background.
        EXPECT_EQ(gl.ReadPixel(2, 2), 0xFF0080FFu);
        EXPECT_EQ(gl.ReadPixel(5, 4), 0xFF0080FFu);
        EXPECT_EQ(gl.ReadPixel(6, 2), 0xFF000000u);
        // Forces the next GetTexture to load the file again: one reload per frame, two in all.
        cache.ReleaseTextures();
    }
    EXPECT_EQ(CountEvents(TextureCache::kImageReloaded), 2);
    cache.Clear(true);
    ShapeDisplay::SetCurrent(nullptr);
}

TEST(TextureCacheCurrent, FirstCacheBecomesCurrentAndADestroyedOneLeavesNone)
{
    // A new cache becomes current only when there is none, so the pointer is emptied first.
    TextureCache::SetCurrent(nullptr);
    auto first = std::make_unique<TextureCache>();
    EXPECT_EQ(TextureCache::Current(), first.get());
    TextureCache second;
    EXPECT_EQ(TextureCache::Current(), first.get());
    TextureCache::SetCurrent(&second);
    EXPECT_EQ(TextureCache::Current(), &second);
    // first is no longer current, so destroying it must leave the pointer to second alone.
    first.reset();
    EXPECT_EQ(TextureCache::Current(), &second);
    TextureCache::SetCurrent(nullptr);
}

TEST(TextureCacheCurrent, DestroyingTheCurrentCacheClearsThePointer)
{
    TextureCache::SetCurrent(nullptr);
    {
        TextureCache cache;
        EXPECT_EQ(TextureCache::Current(), &cache);
    }
    EXPECT_EQ(TextureCache::Current(), nullptr);
}

TEST(TextureCacheKeys, AreTheLowerCasedFileName)
{
    // The key is what follows the last slash or backslash, so a path ending in a separator has an
    // empty one.
    EXPECT_EQ(TextureCache::KeyOf("C:\\Media\\Icons\\Star.PNG"), "star.png");
    EXPECT_EQ(TextureCache::KeyOf("media/ui/Button.png"), "button.png");
    EXPECT_EQ(TextureCache::KeyOf("Plain.JPG"), "plain.jpg");
    EXPECT_EQ(TextureCache::KeyOf("folder/"), "");
    // Only A-Z are folded.
    EXPECT_EQ(TextureCache::KeyOf("ÄB.png"), "Äb.png");
}

}  // namespace
