/*
 * Checks the clipboard base class and its in-process kind: how text is cleaned, which object is
 * the global one, how the factory is used, and how a picture travels through a temporary bitmap.
 * The current clipboard, the factory and the temporary folder are static state shared by the whole
 * test process, so the tests that set a folder or factory put it back before they end. The fixture
 * points that folder at a scratch one, writes a small picture with known bytes and compares them
 * with what comes back out of the bitmap.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Vexo/display/image.h"
#include "Vexo/ui/clipboard.h"
#include "Vexo/ui/localclipboard.h"
#include "platform/scopedenv.h"
#include "tempfolder.h"

namespace {

TEST(ClipboardText, PastedTextIsValidUtf8UpToTheFirstNul)
{
    // U+FFFD in UTF-8. A valid start that is cut short collapses into one replacement (E4 B8 gives
    // one), while bytes that can form no valid sequence are replaced one by one (ED A0 80 gives
    // three, C0 80 gives two).
    const std::string kReplacement = "\xEF\xBF\xBD";
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"plain", "plain"},
        {"\xE4\xB8\xAD\xC3\xBC", "\xE4\xB8\xAD\xC3\xBC"},  // a three-byte and a two-byte character
        {"\xF0\x9F\x98\x80 smile", "\xF0\x9F\x98\x80 smile"},
        {std::string("cut\0here", 8), "cut"},
        {"\xFF" "a", kReplacement + "a"},
        {"end\xE4\xB8", "end" + kReplacement},                // cut short
        {"\xED\xA0\x80", kReplacement + kReplacement + kReplacement},  // an encoded surrogate
        {"\xC0\x80x", kReplacement + kReplacement + "x"},     // an over-long NUL
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Clipboard::CleanText(c.in), c.out) << c.in;
}

TEST(ClipboardInstance, TheLatestLiveClipboardIsTheGlobalOne)
{
    EXPECT_EQ(Clipboard::Get(), nullptr);
    // Construction alone registers the object as the global one.
    auto first = std::make_unique<LocalClipboard>();
    EXPECT_EQ(Clipboard::Get(), first.get());
    auto second = std::make_unique<LocalClipboard>();
    EXPECT_EQ(Clipboard::Get(), second.get());
    // Destroying another one leaves the global alone...
    first.reset();
    EXPECT_EQ(Clipboard::Get(), second.get());
    // ...destroying the global one resets it.
    second.reset();
    EXPECT_EQ(Clipboard::Get(), nullptr);
}

TEST(ClipboardInstance, CreateUsesTheInstalledKind)
{
    // With no factory installed, Create falls back to the in-process kind.
    std::unique_ptr<Clipboard> made = Clipboard::Create();
    EXPECT_NE(dynamic_cast<LocalClipboard*>(made.get()), nullptr);
    EXPECT_EQ(Clipboard::Get(), made.get());
    made.reset();
    // Static storage lets the lambda count its calls without capturing anything.
    static int factoryCalls = 0;
    Clipboard::SetFactory([]() -> std::unique_ptr<Clipboard> {
        ++factoryCalls;
        return nullptr;  // a platform that cannot make one: the in-process kind
    });
    made = Clipboard::Create();
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_NE(dynamic_cast<LocalClipboard*>(made.get()), nullptr);
    // The factory is static too; left in place, it would serve every later Create in this process.
    Clipboard::SetFactory(nullptr);

    static Control* shownFor = nullptr;
    EXPECT_EQ(made->GetMenuCallback(), nullptr);
    made->SetMenuCallback([](Control* control) { shownFor = control; });
    made->GetMenuCallback()(nullptr);
    EXPECT_EQ(shownFor, nullptr);
}

TEST(ClipboardTempFile, NamedInThePrivateFolderOnly)
{
    ScopedEnv env;
    // A TEMP that is set must not be used as a fallback when no private folder is given.
    env.Set("TEMP", "/tmp");
    Clipboard::SetTempFolder("");
    EXPECT_EQ(Clipboard::TempPicturePath(), "") << "never a fixed name in a shared folder";
    Clipboard::SetTempFolder("/home/u/.cache/Morvanteska");
    EXPECT_EQ(Clipboard::TempPicturePath(), "/home/u/.cache/Morvanteska/textclipboard_tmp.bmp");
    // A trailing slash is accepted and not doubled in the resulting path.
    Clipboard::SetTempFolder("/run/private/");
    EXPECT_EQ(Clipboard::TempPicturePath(), "/run/private/textclipboard_tmp.bmp");
    Clipboard::SetTempFolder("");
}

// A clipboard of this process with a scratch private folder.
class LocalClipboardTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so the folder already exists when its path is
    // read.
    LocalClipboardTest() { Clipboard::SetTempFolder(folder.Path()); }
    // The static path is cleared before the member folder is destroyed, so it does not outlast the
    // folder it names.
    ~LocalClipboardTest() override { Clipboard::SetTempFolder(""); }

    // A 3 x 2 picture file (bottom row first in memory).
    std::string WritePicture(const std::string& name, int hasAlpha)
    {
        const int bpp = hasAlpha ? 4 : 3;
        // The bytes stay in the member for Rgb() to compare with. One test calls this twice, so
        // the earlier picture has to go first.
        pixels.clear();
        // 18 or 24 bytes running 5, 16, 27 and so on. The colour bytes are all different, so a
        // swapped channel, row or column shows up in the comparison.
        for (int i = 0; i < 3 * 2 * bpp; ++i)
            pixels.push_back(static_cast<uint8_t>(i * 11 + 5));
        if (hasAlpha) {
            for (size_t i = 3; i < pixels.size(); i += 4)
                pixels[i] = 255;  // the bitmap keeps no alpha
        }
        Image image;
        EXPECT_TRUE(image.SetPixels(pixels.data(), 3, 2, hasAlpha, false));
        const std::string path = folder / name;
        EXPECT_TRUE(image.SaveToFile(path, false));
        return path;
    }

    // The RGB pixels of a picture file.
    static std::vector<uint8_t> RgbOf(const std::string& path)
    {
        Image image;
        // An unreadable file gives an empty list, which cannot equal the 18 bytes a test expects.
        if (!image.Load(path, Image::kLoadPixels))
            return {};
        std::vector<uint8_t> rgb;
        const std::vector<uint8_t>& p = image.GetPixels();
        const int bpp = image.BytesPerPixel();
        // Stops before an incomplete last pixel, and copies three bytes of each pixel so that a
        // fourth one, alpha, is dropped.
        for (size_t i = 0; i + static_cast<size_t>(bpp) <= p.size(); i += static_cast<size_t>(bpp))
            rgb.insert(rgb.end(), p.begin() + static_cast<long>(i), p.begin() + static_cast<long>(i) + 3);
        return rgb;
    }

    // What RgbOf should return for the picture written last: 24 bytes with alpha shrink to the 18
    // colour bytes.
    std::vector<uint8_t> Rgb(int hasAlpha) const
    {
        if (!hasAlpha)
            return pixels;
        std::vector<uint8_t> rgb;
        for (size_t i = 0; i < pixels.size(); i += 4)
            rgb.insert(rgb.end(), pixels.begin() + static_cast<long>(i), pixels.begin() + static_cast<long>(i) + 3);
        return rgb;
    }

    // Declared before the clipboard, so it is destroyed after it.
    TempFolder folder;
    ScopedEnv env;
    LocalClipboard clipboard;
    std::vector<uint8_t> pixels;
};

TEST_F(LocalClipboardTest, TextGoesInAndComesOut)
{
    // A marker value: a failing GetText must leave its output argument alone.
    std::string text = "unchanged";
    EXPECT_FALSE(clipboard.GetText(text));
    EXPECT_EQ(text, "unchanged");
    ASSERT_TRUE(clipboard.SetText("\xE4\xB8\xAD\xC3\xBC"));
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "\xE4\xB8\xAD\xC3\xBC");
    // Empty text is text.
    ASSERT_TRUE(clipboard.SetText(""));
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "");
    // Invalid text is cleaned when copied.
    ASSERT_TRUE(clipboard.SetText("a\xFF"));
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "a\xEF\xBF\xBD");
}

TEST_F(LocalClipboardTest, PicturesPassThroughTheTemporaryBitmap)
{
    // The second round also replaces the first picture, at the same temporary path.
    for (int hasAlpha : {0, 1}) {
        const std::string source = WritePicture(hasAlpha ? "rgba.png" : "rgb.png", hasAlpha);
        ASSERT_TRUE(clipboard.SetImage(source));
        std::string text;
        EXPECT_FALSE(clipboard.GetText(text));  // a picture is no text
        std::string path;
        ASSERT_TRUE(clipboard.GetImage(path));
        EXPECT_EQ(path, folder / "textclipboard_tmp.bmp");
        const std::string bytes = TempFolder::Read(path);
        ASSERT_GE(bytes.size(), 2u);
        // The signature of a BMP file: the PNG source was converted, not merely copied.
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(RgbOf(path), Rgb(hasAlpha));
    }
}

TEST_F(LocalClipboardTest, AnUnreadablePictureLeavesTheClipboardAsItWas)
{
    // The text has to survive both failures below, so SetImage may replace the contents only once
    // the picture has been read.
    ASSERT_TRUE(clipboard.SetText("kept"));
    EXPECT_FALSE(clipboard.SetImage(folder / "missing.png"));
    // A correct PNG signature followed by junk, so that looking at the signature alone is not
    // enough to refuse it.
    EXPECT_FALSE(clipboard.SetImage(folder.Write("broken.png", "\x89PNG\r\n\x1A\n broken")));
    std::string text;
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "kept");
    std::string path;
    EXPECT_FALSE(clipboard.GetImage(path));
}

TEST_F(LocalClipboardTest, OnlyReadablePicturesAreWrittenToTheTemporaryFile)
{
    std::string path = "untouched";
    // Empty data, a bitmap cut off after five bytes and a PNG signature with three stray bytes are
    // each refused, with neither the path set nor a file made.
    EXPECT_FALSE(Clipboard::WritePictureFile({}, path));
    EXPECT_FALSE(Clipboard::WritePictureFile({'B', 'M', 0, 0, 0}, path));
    EXPECT_FALSE(Clipboard::WritePictureFile({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}, path));
    EXPECT_EQ(path, "untouched");
    // Opening for reading creates nothing, so a null result shows that no file was left behind.
    FILE* file = std::fopen(Clipboard::TempPicturePath().c_str(), "rb");
    EXPECT_EQ(file, nullptr);
    if (file)
        std::fclose(file);
}

TEST_F(LocalClipboardTest, TheTemporaryFileIsCreatedAfreshAndPrivate)
{
    // Something planted at the name (here a link to another file) is
    // replaced, never written through.
    const std::string victim = folder.Path() + "/victim.txt";
    {
        FILE* f = std::fopen(victim.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("keep me", f);
        std::fclose(f);
    }
    // The link must be in place before the write; WritePicture below uses another name and does
    // not disturb it.
    ASSERT_EQ(::symlink(victim.c_str(), Clipboard::TempPicturePath().c_str()), 0);
    const std::string source = WritePicture("pic.bmp", 0);
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(Clipboard::EncodePictureFile(source, bmp));
    std::string path;
    ASSERT_TRUE(Clipboard::WritePictureFile(bmp, path));
    EXPECT_EQ(path, Clipboard::TempPicturePath());

    struct stat st {};
    // lstat looks at the link itself. stat would follow it to the victim and report a regular file
    // either way.
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the link was replaced by a file of our own";
    // The mask strips the file type bits; what is left is read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Zero-filled and read one byte short of its size, so the text is always terminated.
    char text[16] = {};
    FILE* f = std::fopen(victim.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 7u);
    std::fclose(f);
    EXPECT_STREQ(text, "keep me");
}

TEST(ClipboardTempFile, NoFolderNoFile)
{
    // Without a folder there is no path to write to, so the call fails and leaves its output
    // argument alone.
    Clipboard::SetTempFolder("");
    std::vector<uint8_t> bmp = {'B', 'M'};
    std::string path = "untouched";
    EXPECT_FALSE(Clipboard::WritePictureFile(bmp, path));
    EXPECT_EQ(path, "untouched");
}

} // namespace
