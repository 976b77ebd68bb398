/*
 * Checks how TextureManager finds, caches and owns textures, and the PVR and image file readers
 * beneath it. GetTexture reduces a name to a cache key, answers from the cache if it can, and
 * otherwise walks the search folders and stores what it managed to load. The fixture installs a
 * file system that logs opens, so tests can compare which files a lookup tried and in what order.
 * PNG and JPEG pictures are written into a scratch folder at run time, while PVR data comes from
 * stored fixture files. The reader tests at the end work without the manager and its fixture.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "engine/device/dctexture.h"
#include "engine/device/debugoutput.h"
#include "engine/device/loadimagefile.h"
#include "engine/device/pvrfile.h"
#include "engine/device/texturemanager.h"
#include "engine/device/texturesampler.h"
#include "support/filesystemtesting.h"
#include "support/recordingdxdevice.h"
#include "texturefixtures.h"

namespace {

std::string FixturePath(const std::string& name)
{
    return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name;
}

// Binary mode keeps the bytes unchanged on platforms that translate line ends. A missing file
// gives an empty string, not an error.
std::string FixtureBytes(const std::string& name)
{
    std::ifstream in(FixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A recording device, a global manager searching a scratch folder, and the
// disk file system logging its opens.
class TextureManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system has to be in place before the manager is built, because the constructor
        // takes its root folder from the current folder. The first manager built also becomes the
        // global one, which the ASSERT below relies on.
        FileSystem::Set(&fs);
        device.Init(nullptr);
        manager = std::make_unique<TextureManager>();
        ASSERT_EQ(TextureManager::Get(), manager.get());
        manager->SetSearchPath(folder.Path());
    }
    void TearDown() override
    {
        // Destroyed by hand while the device and the logging file system still exist. This also
        // has to clear the global pointer, or the next test's manager would not become the global
        // one.
        manager.reset();
        EXPECT_EQ(TextureManager::Get(), nullptr);
        FileSystem::Reset();
    }

    TempFolder folder;
    OpenLogFs fs;
    RecordingDxDevice device;
    std::unique_ptr<TextureManager> manager;
};

TEST_F(TextureManagerTest, NamesMeetInOneCacheEntry)
{
    WriteTestPng(folder, "fx/fire.png");
    DcTexture* first = manager->GetTexture("Fx/Fire.PNG");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "fire");
    EXPECT_EQ(first->GetFullPath(), folder / "fx/fire.png");
    EXPECT_EQ(first->GetWidth(), 4);
    EXPECT_EQ(first->GetFormat(), kFmtRGB8);
    EXPECT_FALSE(first->HasAlpha());
    EXPECT_TRUE(first->IsRegistered());
    fs.opens.clear();
    // No fire.jpg exists. The name is cut down to the key \"fire\", which is already in the cache.
    EXPECT_EQ(manager->GetTexture("fire.jpg"), first) << "the cache key drops folder and extension";
    EXPECT_EQ(manager->GetTexture("FIRE"), first);
    EXPECT_TRUE(fs.opens.empty()) << "a hit opens nothing";
    EXPECT_EQ(manager->Find("FiRe"), first);
    EXPECT_EQ(manager->CachedCount(), 1);

    // The whole name is lower-cased, so a file with capitals is not found.
    WriteTestPng(folder, "Upper.png");
    // The lookup asks for upper.png while the disk has Upper.png, so this check needs a file
    // system that tells case apart.
    EXPECT_EQ(manager->GetTexture("Upper"), nullptr);
}

TEST_F(TextureManagerTest, EachFolderTriesPngJpgPvrNeverTheGivenExtension)
{
    const std::string one = folder / "one", two = folder / "two";
    // The two files named keep are there to create the folders one/a and two/a.
    folder.Write("one/a/keep", "");
    folder.Write("two/a/keep", "");
    manager->SetSearchPath(one + ";" + two);
    fs.opens.clear();
    EXPECT_EQ(manager->GetTexture("a/b.tga"), nullptr);
    // The .tga that was asked for appears nowhere: the extension is dropped and the three known
    // ones are tried in a fixed order, one search folder after the other.
    const std::vector<std::string> expected = {one + "/a/b.png", one + "/a/b.jpg", one + "/a/b.pvr",
                                               two + "/a/b.png", two + "/a/b.jpg", two + "/a/b.pvr"};
    EXPECT_EQ(fs.opens, expected);

    // The first folder wins over a better extension in a later one; within
    // a folder .png beats .jpg beats .pvr.
    folder.Write("two/a/b.png", "");
    WriteTestPng(folder, "two/a/b.png");
    // Folder one now has just the PVR and folder two a PNG. The PVR must win, because all
    // extensions are tried in one folder before the next is looked at.
    folder.Write("one/a/b.pvr", FixtureBytes("pvr_4bpp_16.pvr"));
    DcTexture* b = manager->GetTexture("a/b.tga");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFullPath(), one + "/a/b.pvr");
    EXPECT_EQ(b->GetFormat(), kFmtPvrtcRGB4);
    // Without this the cached PVR would answer and the new JPEG would never be looked for.
    manager->Clear();
    WriteTestJpeg(folder, "one/a/b.jpg");
    b = manager->GetTexture("a/b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetFullPath(), one + "/a/b.jpg");
}

TEST_F(TextureManagerTest, SearchPaths)
{
    struct Case {
        const char* path;
        std::vector<std::string> dirs;
    };
    // Backslashes become slashes, a missing final slash is added, and repeats are dropped
    // regardless of case: A/B/ equals a/b/. An empty piece before a semicolon stays as an empty
    // folder, but nothing is added after a final one, so \"x;;y\" gives three entries, \"x;\" one
    // and \"\" none. The \"$/\" stays unexpanded in the list.
    const Case cases[] = {
        {"x;;y", {"x/", "", "y/"}},
        {"x;", {"x/"}},
        {"x", {"x/"}},
        {"", {}},
        {";", {""}},
        {"a\\b\\;A/B/;c/", {"a/b/", "c/"}},
        {"$/fx", {"$/fx/"}},
    };
    for (const Case& c : cases) {
        manager->SetSearchPath(c.path);
        EXPECT_EQ(manager->GetSearchDirs(), c.dirs) << c.path;
        // The path is returned exactly as it was given, with its backslashes and repeats.
        EXPECT_EQ(manager->GetSearchPath(), c.path);
    }
    manager->SetSearchPath("x/");
    // Compared after the same normalising: \"X\\\" becomes a folder equal to \"x/\", so it is
    // refused and the list stays as it was.
    EXPECT_FALSE(manager->AddSearchDir("X\\"));
    EXPECT_TRUE(manager->AddSearchDir("y"));
    EXPECT_FALSE(manager->AddSearchDir("y/"));
    EXPECT_EQ(manager->GetSearchDirs(), (std::vector<std::string>{"x/", "y/"}));

    // Ten thousand folders: listed once each, searched, nothing found, nothing cached.
    std::string many;
    for (int i = 0; i < 10000; ++i)
        many += folder / ("f" + std::to_string(i)) + ";";
    // The text ends with a semicolon, which must not add an entry: exactly 10000 are expected.
    manager->SetSearchPath(many);
    EXPECT_EQ(manager->GetSearchDirs().size(), 10000u);
    EXPECT_EQ(manager->GetTexture("missing"), nullptr);
    EXPECT_EQ(manager->CachedCount(), 0);
}

TEST_F(TextureManagerTest, RootFolder)
{
    manager->SetRootFolder("data");
    EXPECT_EQ(manager->GetRootFolder(), "data/");
    // Backslashes are turned round and the final one is not doubled.
    manager->SetRootFolder("c:\\data\\");
    EXPECT_EQ(manager->GetRootFolder(), "c:/data/");

    // "$/" stands for the root.
    manager->SetRootFolder(folder / "data");
    WriteTestPng(folder, "data/fx/spark.png");
    manager->SetSearchPath("$/fx/");
    DcTexture* spark = manager->GetTexture("spark");
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->GetFullPath(), folder / "data/fx/spark.png");

    // An empty root stays empty: "$/fx/" is then "fx/" under the current
    // folder, never the absolute "/fx/".
    manager->SetRootFolder("");
    EXPECT_EQ(manager->GetRootFolder(), "");
    manager->SetSearchPath("$/fx/");
    fs.opens.clear();
    EXPECT_EQ(manager->GetTexture("nothere"), nullptr);
    // The log joins the current folder and the opened name with a slash, so a name starting with a
    // slash would show up as \"//\".
    for (const std::string& open : fs.opens)
        EXPECT_EQ(open.find("//"), std::string::npos) << open;

    // A file system without a current folder gives an empty root too.
    ScriptedFs nowhere("");
    // In place just while the second manager is built, since that is when the root folder is read;
    // the logging file system returns straight afterwards.
    FileSystem::Set(&nowhere);
    TextureManager second;
    FileSystem::Set(&fs);
    EXPECT_EQ(second.GetRootFolder(), "");
    EXPECT_EQ(TextureManager::Get(), manager.get()) << "the first manager stays the global one";
}

TEST_F(TextureManagerTest, MissingAndBrokenFilesCacheNothing)
{
    // A miss leaves no mark in the cache. If it did, the same name would still fail after the file
    // is written below.
    EXPECT_EQ(manager->GetTexture("later"), nullptr);
    EXPECT_EQ(manager->CachedCount(), 0);
    WriteTestPng(folder, "later.png");
    EXPECT_NE(manager->GetTexture("later"), nullptr) << "searched again";

    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string png = TempFolder::Read(folder / "later.png");
    // Covers wrong content, a PNG cut in half, an empty file, a JPEG that stops after its first
    // three bytes and two PVR files the parser refuses.
    const Case cases[] = {
        {"garbage.png", "not a picture"},
        {"cut.png", png.substr(0, png.size() / 2)},
        {"empty.jpg", ""},
        {"header.jpg", "\xFF\xD8\xFF"},
        {"short.pvr", FixtureBytes("pvr_levels_short.pvr")},
        {"v3.pvr", FixtureBytes("pvr_v3_magic.pvr")},
    };
    for (const Case& c : cases) {
        folder.Write(c.name, c.bytes);
        EXPECT_EQ(manager->GetTexture(c.name), nullptr) << c.name;
    }
    // The one entry is \"later\"; none of the broken files added another.
    EXPECT_EQ(manager->CachedCount(), 1);
}

TEST_F(TextureManagerTest, PurgeKeepsTexturesHeldElsewhere)
{
    WriteTestPng(folder, "held.png");
    WriteTestPng(folder, "loose.png");
    // The RefPtr adds its own reference to the one the cache has.
    RefPtr<DcTexture> held = manager->GetTexture("held");
    ASSERT_TRUE(held);
    ASSERT_NE(manager->GetTexture("loose"), nullptr);
    // Purging removes entries that nobody but the cache refers to. \"held\" has two references and
    // stays; \"loose\" was returned as a plain pointer, has one and goes.
    manager->PurgeUnused();
    EXPECT_EQ(manager->Find("held"), held.Get());
    EXPECT_EQ(manager->Find("loose"), nullptr);
    // Clear empties the cache whatever the counts are, but it gives up just the cache's
    // references, so a held texture survives.
    manager->Clear();
    EXPECT_EQ(manager->CachedCount(), 0);
    EXPECT_EQ(held->GetName(), "held") << "still alive with its holder";

    // Add refuses a texture without a picture and replaces by name.
    auto blank = RefPtr<DcTexture>::Adopt(new DcTexture);
    EXPECT_FALSE(manager->Add(blank.Get()));
    EXPECT_TRUE(manager->Add(held.Get()));
    // One reference from the holder and one from the cache, which takes its own in Add.
    EXPECT_EQ(held->RefCount(), 2);
}

TEST_F(TextureManagerTest, WithoutAGlobalManagerTheCallerOwnsTheTexture)
{
    WriteTestPng(folder, "own.png");
    // The call goes through a living manager, yet with no global one set the texture is not
    // cached, and its single reference goes to the caller.
    TextureManager::SetGlobal(nullptr);
    // No search folders: the name is taken from the current folder.
    FileSystem::PushDirectory();
    ASSERT_EQ(FileSystem::Get()->SetCurrentDirectory(folder.Path().c_str()), 0);
    DcTexture* own = manager->GetTexture("OWN.png");
    FileSystem::PopDirectory();
    TextureManager::SetGlobal(manager.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->RefCount(), 1);
    EXPECT_EQ(manager->CachedCount(), 0);
    // Gives up that single reference; no cache would do it later.
    own->Release();
}

TEST_F(TextureManagerTest, TextureBasics)
{
    WriteTestPng(folder, "alpha.png", 4, 4, 4);
    DcTexture* t = manager->GetTexture("alpha");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->AddressU, 1);
    EXPECT_EQ(t->AddressV, 1);
    EXPECT_EQ(t->Filter, 2);
    EXPECT_TRUE(t->HasAlpha());
    EXPECT_EQ(t->GetLevelCount(), 3);
    // Levels 4, 2, 1 rows of pitch 16, 8, 4.
    EXPECT_EQ(t->GetMemorySize(), 4 * 16 + 2 * 8 + 1 * 4);
    EXPECT_EQ(t->GetLoadFlags(), 1);
    device.ClearCalls();
    t->AddressU = 0;
    t->ApplySampler(3);
    // Unit 3, then AddressU 0 and AddressV 1, then Filter 2. The fields are read when the sampler
    // is applied, so a change made after loading takes effect without a reload.
    EXPECT_EQ(device.Text(), "SetAddressMode 3 0 1\nSetSamplerFilter 3 2\n");

    // Attach: not registered, name only when given.
    DcTexture attached;
    auto raw = RefPtr<DxTexture>::Adopt(device.CreateTexture());
    ASSERT_TRUE(raw->Create(8, 2, 1, kFmtA8, 0));
    attached.Attach(raw.Get(), "mask");
    EXPECT_EQ(attached.GetName(), "mask");
    EXPECT_EQ(attached.GetWidth(), 8);
    EXPECT_TRUE(attached.HasAlpha());
    EXPECT_FALSE(attached.IsRegistered());
    // Attaching nothing lets go of the picture and also resets the name, the memory size and the
    // alpha answer.
    attached.Attach(nullptr, nullptr);
    EXPECT_EQ(attached.GetName(), "");
    EXPECT_EQ(attached.GetMemorySize(), 0);
    EXPECT_FALSE(attached.HasAlpha());
    // Conversions need a picture and its file.
    EXPECT_FALSE(attached.ConvertHeightMapFormat(0));
    EXPECT_FALSE(attached.ConvertToAlphaMap());
}

TEST(PvrFileTest, HeadersLevelsAndRefusals)
{
    struct Case {
        const char* file;
        bool ok;
        int format;
        std::vector<int> sizes;
        // Width and height of each level: the header holds the height first.
        std::vector<std::pair<int, int>> sides;
    };
    const std::vector<std::pair<int, int>> halving16 = {{16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}};
    // A level takes width * height * bits / 8 bytes, but never less than 32. At 4 bits, 16 x 16
    // gives 128 and 8 x 8 gives 32, while 4 x 4 would give 8 and is raised to 32. At 2 bits, 16 x
    // 16 gives 64 and 8 x 8 is already raised from 16. The refused files expect empty lists, so no
    // partly read levels may be left over.
    const Case cases[] = {
        {"pvr_4bpp_16.pvr", true, 11, {128, 32, 32, 32, 32}, halving16},
        {"pvr_2bpp_alpha_16.pvr", true, 10, {64, 32, 32, 32, 32}, halving16},
        {"pvr_4bpp_alpha_8x4.pvr", true, 12, {32}, {{8, 4}}},
        {"pvr_v3_magic.pvr", false, 0, {}, {}},
        {"pvr_v3_magic_swapped.pvr", false, 0, {}, {}},
        {"pvr_bad_tag.pvr", false, 0, {}, {}},
        {"pvr_pixel_type_13.pvr", false, 0, {}, {}},
        {"pvr_mips_0.pvr", false, 0, {}, {}},
        {"pvr_mips_2e31.pvr", false, 0, {}, {}},
        {"pvr_levels_short.pvr", false, 0, {}, {}},
        {"pvr_header_short.pvr", false, 0, {}, {}},
        {"pvr_huge_sides.pvr", false, 0, {}, {}},
        {"pvr_level_overflow.pvr", false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        int format = -1;
        std::vector<PvrLevel> levels;
        EXPECT_EQ(ReadPvrFile(FixturePath(c.file), &format, levels), c.ok) << c.file;
        std::vector<int> sizes;
        std::vector<std::pair<int, int>> sides;
        for (const PvrLevel& l : levels) {
            sizes.push_back(static_cast<int>(l.bytes.size()));
            sides.emplace_back(l.width, l.height);
        }
        EXPECT_EQ(sizes, c.sizes) << c.file;
        EXPECT_EQ(sides, c.sides) << c.file;
        if (c.ok) {
            EXPECT_EQ(format, c.format) << c.file;
        }
    }
    // Level 3 of a 16 x 16 2 bpp file: 2 x 2, 32 bytes, the counting filler.
    int format = -1;
    std::vector<PvrLevel> levels;
    ASSERT_TRUE(ReadPvrFile(FixturePath("pvr_2bpp_alpha_16.pvr"), &format, levels));
    EXPECT_EQ(levels[3].width, 2);
    EXPECT_EQ(levels[3].height, 2);
    EXPECT_EQ(levels[3].level, 3);
    // The pitch is width * bits / 8 in whole numbers: 2 * 2 / 8 is 0 at this level, and 16 * 2 / 8
    // is 4 at level 0.
    EXPECT_EQ(levels[3].pitch, 0);
    // Shows that the reader stepped over the levels before it, 64 + 32 + 32 = 128 bytes.
    EXPECT_EQ(levels[3].bytes[0], 3 * 31);
    EXPECT_EQ(levels[0].pitch, 16 * 2 / 8);
    EXPECT_EQ(PvrLevelSize(16, 16, 2), 64);
    EXPECT_EQ(PvrLevelSize(2, 2, 2), 32);
    // 65536 * 65536 * 4 / 8 is 2147483648, one more than a 32-bit int can hold.
    EXPECT_EQ(PvrLevelSize(65536, 65536, 4), -1) << "does not fit";
    EXPECT_FALSE(ReadPvrFile(FixturePath("no-such.pvr"), &format, levels));

    // Every cut of a good file fails cleanly.
    const std::string whole = FixtureBytes("pvr_4bpp_16.pvr");
    // Runs from no bytes at all up to one byte short of the whole file. The same vector is passed
    // every time and must come back empty, even when some levels were complete before the cut.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
        EXPECT_FALSE(ParsePvr(part.data(), part.size(), &format, levels)) << cut;
        EXPECT_TRUE(levels.empty());
    }
}

TEST(LoadImageFileTest, ChoosesTheReaderByName)
{
    RecordingDxDevice device;
    device.Init(nullptr);
    TempFolder folder;
    WriteTestPng(folder, "p.png");
    WriteTestJpeg(folder, "j.jpg");
    folder.Write("v.pvr", FixtureBytes("pvr_2bpp_alpha_16.pvr"));
    // The bytes are a good PNG under a .tga name. The load must still fail, because the reader is
    // chosen by extension and not by content.
    folder.Write("p.tga", TempFolder::Read(folder / "p.png"));
    struct Case {
        std::string path;
        int format;  // -1: null
        int width;
    };
    const Case cases[] = {
        {folder / "p.png", kFmtRGB8, 4},   {folder / "j.jpg", kFmtRGB8, 8},   {folder / "v.pvr", kFmtPvrtcRGBA2, 16},
        {folder / "p.tga", -1, 0},         {folder / "none.png", -1, 0},      {folder / "x/p.png", -1, 0},
    };
    // Loading may move to the picture's folder, so the current folder is compared after every
    // case, including those that fail or name a folder that does not exist.
    const std::string before = FileSystem::GetCurrentDirectory();
    for (const Case& c : cases) {
        DxTexture* t = LoadImageFile(c.path, 1);
        EXPECT_EQ(t != nullptr, c.format >= 0) << c.path;
        if (t) {
            EXPECT_EQ(t->GetFormat(), c.format) << c.path;
            EXPECT_EQ(t->GetWidth(), c.width) << c.path;
            // The loader hands its reference to the caller, so it has to be given up here.
            t->Release();
        }
        EXPECT_EQ(FileSystem::GetCurrentDirectory(), before) << "the current folder comes back";
    }
}

TEST(LoadImageFileTest, NothingWithoutADevice)
{
    TempFolder folder;
    WriteTestPng(folder, "p.png");
    // A precondition: devices of earlier tests must have withdrawn as the global one. The picture
    // itself is good, so the missing device is what makes the load return null.
    ASSERT_EQ(DxDevice::Get(), nullptr);
    EXPECT_EQ(LoadImageFile(folder / "p.png", 1), nullptr);
}

}  // namespace
