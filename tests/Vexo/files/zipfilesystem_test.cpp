/*
 * Runs ZipFileSystem against real archives and checks that their entries read back byte for byte,
 * that other paths reach the disk, and that damaged archives are refused or read as empty.
 * Fixtures writes one media tree, has several external programs pack it, and is shared by the
 * tests of the process; the parameterised tree tests then run once for each writer. The damage
 * tests edit the bytes of a small archive before mounting it, while a good one stays mounted
 * beside it. Tests that change the process-wide current file system reset it when they end. The
 * external tools, a shell, zip and Python among them, have to be installed where the tests run.
 */
#include "Vexo/files/zipfilesystem.h"

#include "Vexo/files/filesystem.h"
#include "filesystemtesting.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The largest allocation shows whether an untrusted size field reached the
// allocator. ThreadSanitizer's runtime owns operator new, so that build goes
// without the check.
static std::atomic<size_t> gLargestNew{0};

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The two conditions are nested because a preprocessor without __has_feature cannot parse its
// call, even behind an && that would be false.
#define MORV_KEEP_OPERATOR_NEW 1
#endif
#endif

#ifndef MORV_KEEP_OPERATOR_NEW
// Raises gLargestNew to the given size if that is a new maximum, then allocates with malloc. It
// must not allocate through operator new itself, or it would call itself without end.
static void* TrackedNew(size_t size)
{
    size_t seen = gLargestNew.load();
    // A failed exchange reloads seen with the current maximum, so the loop ends once this size is
    // stored or another thread has stored one at least as large.
    while (size > seen && !gLargestNew.compare_exchange_weak(seen, size)) {
    }
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size) { return TrackedNew(size); }
void* operator new[](size_t size) { return TrackedNew(size); }
// Memory from TrackedNew comes from malloc, so the matching delete forms are replaced too and hand
// it to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

const std::string kScript = MORV_SOURCE_DIR "/tests/Vexo/files/make_test_zip.py";
const std::string kForeignScript = MORV_SOURCE_DIR "/tests/Vexo/files/make_foreign_zips.sh";

// ASSERT_EQ leaves the function it stands in, which therefore has to return void. A failing
// command is recorded as a failure, but the caller carries on with its next statement.
void Run(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Makes a path one word for the shell, spaces included. The text must not hold a single quote,
// which would end the quoting early.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// The fixed seed yields the same bytes on each run, since the standard lays down the output of
// mt19937. Data this random hardly compresses.
std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Twenty-six letters carry about 4.7 bits each, so 60000 of them deflate to roughly 35000 bytes:
// smaller than the text, but still well beyond one 16384-byte read.
std::string RandomLetters(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(count, 'a');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

// The size is tested before each object and the closing tag comes on top, so the result is always
// longer than atLeast. The repeated objects compress very well, unlike the random data.
std::string RepeatedXml(size_t atLeast)
{
    std::string xml = "<?xml version='1.0'?>\r\n<Project>\r\n";
    for (int i = 0; xml.size() < atLeast; ++i)
        xml += "  <Object>\r\n    <Name>Button" + std::to_string(i) + "</Name>\r\n  </Object>\r\n";
    return xml + "</Project>\r\n";
}

// The media tree every archive is built from, and the archives: one made by
// Info-ZIP's zip (.png stored) and one by Python's zipfile, both holding
// folder entries, a 0-byte file, stored and deflated entries, and entries
// whose compressed data spans several 16 KB reads.
struct Fixtures {
    TempFolder folder;
    std::map<std::string, std::string> files; // "media/..." -> bytes
    std::string infoZip;
    std::string python;

    // The tree has to be on the disk before the first command, because each writer packs the files
    // found there. The map keeps the same bytes in memory as the expected result.
    Fixtures()
    {
        files = {
            {"media/ui/a.png", RandomBytes(3000, 1)},
            {"media/ui/b.txt", "hello ui\r\nsecond line\n"},
            {"media/img/logo.png", RandomBytes(100, 2)},
            {"media/layout/deep/nested/x.xml", RepeatedXml(20000)},
            {"media/big.txt", RandomLetters(60000, 3)},
            {"media/empty.txt", ""},
            {"media/text/bom.txt", "\xEF\xBB\xBF" "caf\xC3\xA9"},
            {"media/lines.txt", "line1\r\nline2\n\nlast"},
        };
        for (const auto& file : files)
            folder.Write("tree/" + file.first, file.second);
        infoZip = folder / "infozip.zip";
        python = folder / "python.zip";
        // The cd makes the entry names start with "media/", which the tests rely on when they
        // mount under that prefix. The option -n .png stores files with that ending uncompressed,
        // so both methods occur in one archive.
        Run("cd " + Quoted(folder / "tree") + " && zip -q -r -X -n .png " + Quoted(infoZip) + " media");
        Run("/usr/bin/python3 " + Quoted(kScript) + " tree " + Quoted(python) + " " + Quoted(folder / "tree"));
        Run("/usr/bin/python3 " + Quoted(kScript) + " streamed " + Quoted(folder / "python-streamed.zip") + " " +
            Quoted(folder / "tree"));
        // This script fills the folder with further archives. It has to name them as Archive()
        // looks them up, for instance "bsdtar-pipe.zip".
        Run("sh " + Quoted(kForeignScript) + " " + Quoted(folder / "tree") + " " + Quoted(folder.Path()));
    }

    // The archive of the media tree made by one writer.
    std::string Archive(const std::string& writer) const
    {
        if (writer == "infozip")
            return infoZip;
        if (writer == "python")
            return python;
        // Other writers follow the naming rule: "python-streamed" leads to "python-streamed.zip"
        // in the shared folder.
        return folder / (writer + ".zip");
    }

    static Fixtures& Get()
    {
        // Built on first use and kept until the process ends, so the external writers run once for
        // the whole suite. Tests must not change the tree or these archives, since later tests
        // read them.
        static Fixtures fixtures;
        return fixtures;
    }

    // An archive from the script, written under a name of its own.
    std::string Script(const std::string& variant, const std::string& name, const std::string& extra = "")
    {
        std::string path = folder / name;
        // extra goes to the shell as it is, so a caller that passes a path has to quote it, as the
        // streamed case does.
        Run("/usr/bin/python3 " + Quoted(kScript) + " " + variant + " " + Quoted(path) + " " + extra);
        return path;
    }
};

// --- path rules, independent of any archive ---

TEST(ZipPaths, ResolvePathClimbsOneFolderForEachDotDot)
{
    // An absolute second path replaces the base, and a relative one is applied folder by folder:
    // "/media/ui/a/" with "../../img/" loses a, then ui, and gains img. Results end in a slash
    // except where the climb fails and the base comes back unchanged.
    struct Case {
        const char* base;
        const char* relative;
        const char* resolved;
    } cases[] = {
        {"/media/ui/", "../img", "/media/img/"},
        {"/media/ui/a/", "../../img/", "/media/img/"},
        {"/media/ui/", "/media/x", "/media/x/"},
        {"/media/ui/", "c:\\media\\ui", "/media/ui/"},
        {"/media/ui/", "sub\\deeper", "/media/ui/sub/deeper/"},
        {"/media/ui/", "", "/media/ui/"},
        {"/media", "../../..", "/media"}, // nothing left to climb: the base as passed
        {"/media/", "..", "/"}, // the root of an absolute path
        {"/", "", "/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipFileSystem::ResolvePath(c.base, c.relative), c.resolved) << c.base << " + " << c.relative;
}

TEST(ZipPaths, NormaliseDirectoryDropsTheDrive)
{
    EXPECT_EQ(ZipFileSystem::NormaliseDirectory("c:\\media\\ui"), "/media/ui/");
    // No leading slash is added here; "media" becomes "/media/" only when it is mounted as a
    // prefix.
    EXPECT_EQ(ZipFileSystem::NormaliseDirectory("media"), "media/");
    EXPECT_EQ(ZipFileSystem::NormaliseDirectory(""), "");
    EXPECT_EQ(ZipFileSystem::NormaliseDirectory("/a/"), "/a/");
}

// --- both archives of the media tree ---

class ZipTreeTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        Fixtures& fixtures = Fixtures::Get();
        archive_ = fixtures.Archive(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // mounted archive.
        ASSERT_TRUE(fs_.MountArchive(archive_.c_str(), "media", nullptr));
    }
    // Some tests make fs_ the current file system. It is a member of the fixture, so the global
    // pointer has to let go of it before the fixture is destroyed.
    void TearDown() override { FileSystem::Reset(); }

    std::string archive_;
    ZipFileSystem fs_;
};

TEST_P(ZipTreeTest, ServesEveryNonEmptyFileWithItsBytes)
{
    std::set<uint16_t> methods;
    size_t nonEmpty = 0;
    for (const auto& file : Fixtures::Get().files) {
        // Index keys are absolute: the archive name "media/ui/a.png" is found as
        // "/media/ui/a.png".
        const std::string key = "/" + file.first;
        const ZipFileSystem::ZipEntryInfo* info = fs_.FindEntry(key);
        if (file.second.empty()) {
            EXPECT_EQ(info, nullptr) << "entries of size 0 are not indexed: " << key;
            continue;
        }
        ++nonEmpty;
        ASSERT_NE(info, nullptr) << key;
        methods.insert(info->method);
        EXPECT_EQ(info->uncompressedSize, file.second.size());
        EXPECT_EQ(ReadPath(fs_, key), file.second) << key;
        // substr(6) cuts off "media/", leaving "ui/a.png", which is resolved against the starting
        // directory "/media/".
        EXPECT_EQ(ReadPath(fs_, file.first.substr(6)), file.second) << "relative to /media/: " << key;
    }
    EXPECT_EQ(fs_.EntryCount(), nonEmpty) << "folders are not indexed either";
    // bsdtar stores everything or nothing; the other writers store *.png only.
    const std::string writer = GetParam();
    // Method 0 is stored and 8 is deflated. Checking the exact set makes sure the archives really
    // exercise the read paths they were made for.
    if (writer == "bsdtar-stored")
        EXPECT_EQ(methods, (std::set<uint16_t>{0}));
    else if (writer.rfind("bsdtar", 0) == 0)
        EXPECT_EQ(methods, (std::set<uint16_t>{8}));
    else
        EXPECT_EQ(methods, (std::set<uint16_t>{0, 8}));
    EXPECT_GT(fs_.FindEntry("/media/big.txt")->compressedSize, 16384u);
}

TEST_P(ZipTreeTest, LookupsIgnoreTheCaseOfThePath)
{
    const std::string& png = Fixtures::Get().files.at("media/ui/a.png");
    EXPECT_EQ(ReadPath(fs_, "UI/A.PNG"), png);
    EXPECT_EQ(ReadPath(fs_, "Ui\\a.Png"), png);
    EXPECT_EQ(ReadPath(fs_, "/media/UI/A.PNG"), png);
    EXPECT_EQ(ReadPath(fs_, "c:\\media\\ui\\a.png"), png);
    // The prefix is compared with its case, unlike the part behind it. The drive letter in the
    // line above is dropped before that comparison, so that path still matches.
    EXPECT_EQ(ReadPath(fs_, "/MEDIA/ui/a.png"), "<missing>") << "outside the prefix is the disk's";
    EXPECT_EQ(ReadPath(fs_, "ui/missing.png"), "<missing>");
}

TEST_P(ZipTreeTest, CurrentDirectoryMovesThroughTheArchive)
{
    char buffer[64];
    EXPECT_STREQ(fs_.GetCurrentDirectory(buffer, sizeof buffer), "/media/");
    EXPECT_EQ(fs_.SetCurrentDirectory("ui"), 0);
    EXPECT_EQ(fs_.CurrentDirectory(), "/media/ui/");
    EXPECT_EQ(ReadPath(fs_, "a.png"), Fixtures::Get().files.at("media/ui/a.png"));

    EXPECT_EQ(fs_.SetCurrentDirectory("../img"), 0);
    EXPECT_EQ(fs_.CurrentDirectory(), "/media/img/");
    EXPECT_EQ(ReadPath(fs_, "logo.png"), Fixtures::Get().files.at("media/img/logo.png"));
    EXPECT_EQ(ReadPath(fs_, "../ui/b.txt"), Fixtures::Get().files.at("media/ui/b.txt"));

    // Empty and null names count as success and change nothing.
    EXPECT_EQ(fs_.SetCurrentDirectory(""), 0);
    EXPECT_EQ(fs_.SetCurrentDirectory(nullptr), 0);
    EXPECT_EQ(fs_.CurrentDirectory(), "/media/img/");
    // The archive holds nothing under media/x, yet the change succeeds: a directory is not checked
    // against the index.
    EXPECT_EQ(fs_.SetCurrentDirectory("/media/x"), 0);
    EXPECT_EQ(fs_.CurrentDirectory(), "/media/x/");

    // strncpy semantics: a short buffer is filled and left unterminated.
    char small[4] = {'#', '#', '#', '#'};
    fs_.GetCurrentDirectory(small, sizeof small);
    EXPECT_EQ(std::string(small, 4), "/med");
    EXPECT_EQ(fs_.GetCurrentDirectory(nullptr, 10), nullptr);
}

TEST_P(ZipTreeTest, LoaderDirectoryStackWorksInsideTheArchive)
{
    // The static FileSystem calls below act on the current file system, so fs_ has to be installed
    // before the first push.
    FileSystem::Set(&fs_);
    FileSystem::PushDirectory();
    std::string name = FileSystem::EnterFileDirectory("layout/deep/nested/x.xml");
    EXPECT_EQ(name, "x.xml");
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "/media/layout/deep/nested/");
    EXPECT_EQ(ReadPath(fs_, name), Fixtures::Get().files.at("media/layout/deep/nested/x.xml"));
    // Three steps up from "/media/layout/deep/nested/" arrive at "/media/", and "ui/b.txt" follows
    // from there.
    EXPECT_EQ(ReadPath(fs_, "../../../ui/b.txt"), Fixtures::Get().files.at("media/ui/b.txt"));
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "/media/");
}

TEST_P(ZipTreeTest, SeekStaysWithinTheEntry)
{
    // The .png is stored by some writers and the .xml deflated by some, so both kinds of entry are
    // covered.
    for (const char* path : {"ui/a.png", "layout/deep/nested/x.xml"}) {
        const std::string& bytes = Fixtures::Get().files.at(std::string("media/") + path);
        const long size = static_cast<long>(bytes.size());
        FileHandle* file = fs_.Open(path, "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(fs_.Eof(file), 0);
        // The rows run in order on one handle, each starting where the last one left it. Origins
        // 0, 1 and 2 count from the start, the current position and the end. With 3000 bytes, 10
        // from the current position 0 gives 10, then -11 would give -1 and is refused, and -10
        // from the end gives 2990.
        struct Case {
            long offset;
            int origin;
            int result;
            long position; // after the seek
        } cases[] = {
            {size, 0, 0, size},        // the very end is accepted
            {size + 1, 0, -1, size},   // one further is not, and nothing moves
            {-1, 0, -1, size},
            {0, 0, 0, 0},
            {10, 1, 0, 10},
            {-11, 1, -1, 10},
            {-10, 2, 0, size - 10},
            {1, 2, -1, size - 10},
            {0, 3, -1, size - 10},     // unknown origin
        };
        for (const Case& c : cases) {
            EXPECT_EQ(fs_.Seek(file, c.offset, c.origin), c.result) << path << " " << c.offset << "/" << c.origin;
            EXPECT_EQ(fs_.Tell(file), c.position) << path << " " << c.offset << "/" << c.origin;
        }
        // The character comes back as an unsigned value, so a byte of 0xFF reads as 255 and cannot
        // be mistaken for the -1 at the end.
        EXPECT_EQ(fs_.GetChar(file), static_cast<unsigned char>(bytes[size - 10]));
        ASSERT_EQ(fs_.Seek(file, 0, 2), 0);
        EXPECT_EQ(fs_.GetChar(file), -1);
        EXPECT_NE(fs_.Eof(file), 0) << "loaded and at the end";
        fs_.Close(file);
    }
}

TEST_P(ZipTreeTest, ReadCopiesWhatIsLeftAndCountsWholeItems)
{
    const std::string& bytes = Fixtures::Get().files.at("media/ui/a.png");
    FileHandle* file = fs_.Open("ui/a.png", "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fs_.Seek(file, -10, 2), 0);
    char buffer[16] = {};
    // Twelve bytes are asked for and ten are left. All ten are copied and the position moves past
    // them, but 10 / 4 counts as two items, so the return value does not tell how many bytes
    // arrived.
    EXPECT_EQ(fs_.Read(buffer, 4, 3, file), 2u) << "10 bytes left: two whole items of 4";
    EXPECT_EQ(std::string(buffer, 10), bytes.substr(bytes.size() - 10));
    EXPECT_EQ(fs_.Tell(file), static_cast<long>(bytes.size()));
    EXPECT_EQ(fs_.Read(buffer, 1, 16, file), 0u);

    ASSERT_EQ(fs_.Seek(file, 0, 0), 0);
    // These three calls must leave the position at 0, as the read of the whole entry below starts
    // there.
    EXPECT_EQ(fs_.Read(buffer, 0, 3, file), 0u);
    EXPECT_EQ(fs_.Read(buffer, 3, 0, file), 0u);
    EXPECT_EQ(fs_.Read(nullptr, 1, 3, file), 0u);
    std::vector<char> whole(bytes.size());
    // The item size times 4 does not fit in size_t. The copy has to be bounded by the 3000 bytes
    // that are left, or it would run past the end of whole.
    EXPECT_EQ(fs_.Read(whole.data(), SIZE_MAX / 2, 4, file), 0u) << "no whole item, though what is left is copied";
    EXPECT_EQ(std::string(whole.begin(), whole.end()), bytes);
    EXPECT_EQ(fs_.Tell(file), static_cast<long>(bytes.size()));
    EXPECT_EQ(fs_.Write("x", 1, 1, file), 0u) << "entries are read-only";
    EXPECT_LT(fs_.PutString("x", file), 0);
    fs_.Close(file);
}

TEST_P(ZipTreeTest, GetLineSplitsLinesAndEndsAtTheEnd)
{
    FileHandle* file = fs_.Open("lines.txt", "rb");
    ASSERT_NE(file, nullptr);
    char line[16];
    std::vector<std::string> lines;
    // A blank line comes back as an empty string and not as null, so the loop goes on past it and
    // stops at the real end.
    while (fs_.GetLine(line, sizeof line, file))
        lines.push_back(line);
    // Entries lose both "\r\n" and "\n" here. Lines read from a disk handle keep their "\n", as
    // the disk tests show.
    EXPECT_EQ(lines, (std::vector<std::string>{"line1", "line2", "", "last"}));
    fs_.Close(file);

    file = fs_.Open("ui/b.txt", "rb");
    ASSERT_NE(file, nullptr);
    char tiny[4];
    ASSERT_NE(fs_.GetLine(tiny, sizeof tiny, file), nullptr);
    // Four chars hold three letters and the closing NUL.
    EXPECT_STREQ(tiny, "hel") << "a full buffer ends the copy";
    EXPECT_EQ(fs_.GetLine(tiny, 0, file), nullptr);
    fs_.Close(file);
}

TEST_P(ZipTreeTest, ReadTextThroughTheArchive)
{
    FileSystem::Set(&fs_);
    FileHandle* file = fs_.Open("text/bom.txt", "rb");
    ASSERT_NE(file, nullptr);
    std::string text;
    EXPECT_TRUE(FileSystem::ReadText(file, text, true));
    // The three leading bytes are the UTF-8 byte order mark, which ReadText drops; the rest of the
    // text comes through unchanged.
    EXPECT_EQ(text, "caf\xC3\xA9");
    fs_.Close(file);
}

TEST_P(ZipTreeTest, EachThreadHasItsOwnCurrentDirectory)
{
    const auto& files = Fixtures::Get().files;
    std::string seen[2];
    std::string fresh;
    // Each thread sets its own directory once and then opens a bare name twenty times. If the
    // directory were shared, one thread would look for its file in the folder of the other.
    auto worker = [&](const char* directory, const char* name, std::string& out) {
        fs_.SetCurrentDirectory(directory);
        for (int i = 0; i < 20; ++i)
            out = ReadPath(fs_, name);
    };
    // Set before the threads start, so that a thread inheriting its creator's directory would be
    // noticed.
    fs_.SetCurrentDirectory("layout");
    // std::ref is needed because std::thread copies its arguments, while worker has to write into
    // seen. Each thread has a string of its own, and the joins come before the strings are read.
    std::thread first(worker, "ui", "a.png", std::ref(seen[0]));
    std::thread second(worker, "img", "logo.png", std::ref(seen[1]));
    std::thread third([&] { fresh = fs_.CurrentDirectory(); });
    first.join();
    second.join();
    third.join();
    EXPECT_EQ(seen[0], files.at("media/ui/a.png"));
    EXPECT_EQ(seen[1], files.at("media/img/logo.png"));
    EXPECT_EQ(fresh, "/media/") << "a new thread starts at the prefix";
    EXPECT_EQ(fs_.CurrentDirectory(), "/media/layout/");
}

TEST_P(ZipTreeTest, ThreadsReadTheSameEntriesAtOnce)
{
    const auto& files = Fixtures::Get().files;
    // The threads only count mismatches, and the check itself runs after the joins. Four threads
    // with five rounds over seven non-empty files make 140 reads.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                for (const auto& file : files) {
                    // Empty files are not in the index, so opening one would go to the disk
                    // instead.
                    if (file.second.empty())
                        continue;
                    if (ReadPath(fs_, "/" + file.first) != file.second)
                        ++wrong;
                }
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// Every archive form other programs write: streams whose sizes follow the
// data (with and without the descriptor's signature, local sizes 0), and
// zip64 headers.
INSTANTIATE_TEST_SUITE_P(Archives, ZipTreeTest,
                         ::testing::Values("infozip", "python", "python-streamed", "bsdtar-stored",
                                           "bsdtar-deflated", "bsdtar-pipe", "infozip-stdout", "infozip-zip64"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "python-streamed" becomes "python_streamed".
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- what goes to the disk ---

class ZipDiskTest : public ::testing::Test {
protected:
    // Puts a different text on the disk under a name the archive also holds, so the bytes that
    // come back tell which side answered.
    void SetUp() override
    {
        // Relative disk paths of this thread land in disk/.
        disk_.Write("disk/ui/a.png", "the disk's copy");
        ASSERT_EQ(FileSystem::Stdio()->SetCurrentDirectory((disk_ / "disk").c_str()), 0);
    }
    void TearDown() override
    {
        FileSystem::Reset();
        char buffer[4096];
        // Stdio gets back the working directory of the process, so later tests do not resolve
        // relative paths in a folder that goes away with disk_.
        FileSystem::Stdio()->SetCurrentDirectory(getcwd(buffer, sizeof buffer));
    }

    TempFolder disk_;
};

TEST_F(ZipDiskTest, WritesAbsolutePathsAndTheTemporaryFolderGoToTheDisk)
{
    ZipFileSystem fs;
    ASSERT_TRUE(fs.MountArchive(Fixtures::Get().infoZip.c_str(), "media", "ui/"));
    EXPECT_EQ(fs.TempDirectory(), "ui/");
    // The path starts with the temporary folder "ui/", so the disk answers although the archive
    // holds the same name. Mounted without that folder below, the same path reads the entry.
    EXPECT_EQ(ReadPath(fs, "ui/a.png"), "the disk's copy") << "under the temporary folder";

    ZipFileSystem noTemp;
    ASSERT_TRUE(noTemp.MountArchive(Fixtures::Get().infoZip.c_str(), "media", nullptr));
    EXPECT_EQ(ReadPath(noTemp, "ui/a.png"), Fixtures::Get().files.at("media/ui/a.png"));

    // Absolute paths outside the prefix.
    std::string outside = disk_.Write("abs.txt", "absolute");
    EXPECT_EQ(ReadPath(noTemp, outside), "absolute");

    // Writing and appending never touch the archive.
    for (const char* mode : {"wb", "ab"}) {
        // The order of the modes matters: "wb" creates the file with "new!", then "ab" adds the
        // same four characters, which gives "new!new!".
        FileHandle* file = noTemp.Open("ui/b.txt", mode);
        ASSERT_NE(file, nullptr) << mode;
        EXPECT_EQ(noTemp.Write("new", 1, 3, file), 3u);
        EXPECT_GE(noTemp.PutString("!", file), 0);
        EXPECT_EQ(noTemp.Close(file), 0);
    }
    EXPECT_EQ(TempFolder::Read(disk_ / "disk/ui/b.txt"), "new!new!");
    // The disk now has a file of this name too, but for reading the archive is asked first.
    EXPECT_EQ(ReadPath(noTemp, "ui/b.txt"), Fixtures::Get().files.at("media/ui/b.txt"));

    // A name the archive does not hold is looked for on the disk.
    disk_.Write("disk/loose.txt", "loose file");
    EXPECT_EQ(ReadPath(noTemp, "loose.txt"), "loose file");
}

TEST_F(ZipDiskTest, DiskHandlesAnswerThroughTheZipFileSystem)
{
    ZipFileSystem fs;
    ASSERT_TRUE(fs.MountArchive(Fixtures::Get().infoZip.c_str(), "media", nullptr));
    std::string path = disk_.Write("lines.txt", "ab\ncd");
    FileHandle* file = fs.Open(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[8];
    ASSERT_NE(fs.GetLine(line, sizeof line, file), nullptr);
    // A disk handle keeps the line feed, so three bytes are used up and Tell gives 3.
    EXPECT_STREQ(line, "ab\n");
    EXPECT_EQ(fs.Tell(file), 3);
    EXPECT_EQ(fs.GetChar(file), 'c');
    EXPECT_EQ(fs.Seek(file, 0, 2), 0);
    // The end of a disk file is noticed by a read that fails, so GetChar comes before the check of
    // Eof.
    EXPECT_EQ(fs.GetChar(file), -1);
    EXPECT_NE(fs.Eof(file), 0);
    EXPECT_EQ(fs.Close(file), 0);
}

TEST_F(ZipDiskTest, ForeignAndClosedHandlesAreRefused)
{
    ZipFileSystem fs;
    ASSERT_TRUE(fs.MountArchive(Fixtures::Get().infoZip.c_str(), "media", nullptr));
    std::string path = disk_.Write("other.txt", "other");
    IFileSystem* disk = FileSystem::Stdio();
    // Opened by the disk file system directly, so fs does not know the handle. Its calls answer
    // with their own failure values, and Eof, which has none, gives 0.
    FileHandle* foreign = disk->Open(path.c_str(), "rb");
    ASSERT_NE(foreign, nullptr);
    char buffer[8];
    EXPECT_EQ(fs.Tell(foreign), -1);
    EXPECT_EQ(fs.Seek(foreign, 0, 0), -1);
    EXPECT_EQ(fs.Read(buffer, 1, 8, foreign), 0u);
    EXPECT_EQ(fs.Write(buffer, 1, 8, foreign), 0u);
    EXPECT_EQ(fs.GetChar(foreign), -1);
    EXPECT_EQ(fs.GetLine(buffer, 8, foreign), nullptr);
    EXPECT_LT(fs.PutString("x", foreign), 0);
    EXPECT_EQ(fs.Eof(foreign), 0);
    EXPECT_EQ(fs.Close(foreign), -1);
    // Reading all five bytes also shows that none of the refused calls moved the position.
    EXPECT_EQ(disk->Read(buffer, 1, 5, foreign), 5u) << "still open: the zip file system left it alone";
    disk->Close(foreign);

    FileHandle* entry = fs.Open("ui/a.png", "rb");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(fs.Close(entry), 0);
    // Nothing is opened between the two calls, since a new handle could be given the same address
    // and the second close would then hit that one.
    EXPECT_EQ(fs.Close(entry), -1) << "closing twice is refused";
    EXPECT_EQ(fs.Read(buffer, 1, 8, entry), 0u);
    EXPECT_EQ(fs.Open(nullptr, "rb"), nullptr);
    EXPECT_EQ(fs.Open("", "rb"), nullptr);
}

// --- entries the file system does not serve as they stand ---

TEST(ZipOddEntries, UpperCaseNamesUnknownMethodsAndDuplicates)
{
    std::string path = Fixtures::Get().Script("odd", "odd.zip");
    ZipFileSystem fs;
    ASSERT_TRUE(fs.MountArchive(path.c_str(), "media", nullptr));

    // Keys keep the archive's case while lookups are lower-cased.
    EXPECT_NE(fs.FindEntry("/media/UI/B.PNG"), nullptr);
    EXPECT_EQ(fs.FindEntry("/media/ui/b.png"), nullptr);
    // The path is lower-cased to "/media/ui/b.png", which does not match the key kept as
    // "UI/B.PNG". The disk has no such file either, so the result is null.
    EXPECT_EQ(fs.Open("UI/B.PNG", "rb"), nullptr);

    // Methods other than stored and deflated open but read as empty.
    FileHandle* bzip = fs.Open("bz/c.txt", "rb");
    ASSERT_NE(bzip, nullptr);
    char buffer[8];
    EXPECT_EQ(fs.Read(buffer, 1, sizeof buffer, bzip), 0u);
    EXPECT_EQ(fs.GetChar(bzip), -1);
    EXPECT_EQ(fs.GetLine(buffer, sizeof buffer, bzip), nullptr);
    // Without loaded data the entry does not count as being at its end, so a reader has to stop on
    // the empty read rather than wait for Eof.
    EXPECT_EQ(fs.Eof(bzip), 0);
    fs.Close(bzip);

    EXPECT_EQ(ReadPath(fs, "dup.txt"), "second\n") << "a later entry of the same key wins";
    EXPECT_EQ(ReadPath(fs, "ok.txt"), "plain entry\n");
}

// --- damaged archives ---

uint32_t Get32(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// The counterpart of Get32: 0xFFFFFFF0 is laid down as F0 FF FF FF. The four bytes must already
// exist in the string.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// A local header has 30 fixed bytes, followed by the name, whose length is at 26, and the extra
// field, whose length is at 28. A name of 13 characters with no extra field puts the data at 43.
// It holds for an entry at the very start of the archive and needs at least 30 bytes.
size_t DataOffset(const std::string& bytes)
{
    return 30 + (uint8_t(bytes[26]) | uint8_t(bytes[27]) << 8) + (uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8);
}

// One way to spoil an archive and what should come of it. With "none" as the source, damage gets
// an empty string and supplies the content itself.
struct DamageCase {
    const char* name;
    const char* source; // "stored", "deflated", "streamed" or "none"
    std::function<void(std::string&)> damage;
    bool mounts;
    bool reads; // the entry reads whole; otherwise it reads as empty
};

// GoogleTest finds this by the namespace of its argument, so it has to stay in the same one as
// DamageCase. Without it, failures would print the raw bytes of the struct.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}

class ZipDamageTest : public ::testing::TestWithParam<DamageCase> {
protected:
    void TearDown() override { FileSystem::Reset(); }
};

// Must match the text the script puts into its single entry, as the reads are compared with it.
std::string SingleText()
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + " of the single entry\n";
    return text;
}

TEST_P(ZipDamageTest, GivesAClearResultAndLosesNothing)
{
    const DamageCase& c = GetParam();
    Fixtures& fixtures = Fixtures::Get();

    // A good archive is mounted and current; the damaged one must not disturb it.
    ASSERT_EQ(ZipFileSystem::Mount(fixtures.infoZip.c_str(), "media", nullptr), 1);
    // Checked first because the end of the test relies on this instance still being current and
    // intact.
    ASSERT_EQ(FileSystem::Get(), &ZipFileSystem::Instance());

    std::string bytes;
    // The comparison goes through std::string, since comparing two const char* values would
    // compare addresses and not text.
    if (c.source == std::string("streamed"))
        bytes = TempFolder::Read(fixtures.Script("streamed", "streamed.zip", Quoted(fixtures.folder / "tree")));
    else if (c.source != std::string("none"))
        bytes = TempFolder::Read(fixtures.Script("single", std::string(c.source) + ".zip", c.source));
    c.damage(bytes);
    std::string path = fixtures.folder.Write("damaged.zip", bytes);

    ZipFileSystem fs;
    EXPECT_EQ(fs.MountArchive(path.c_str(), "media", nullptr), c.mounts);
    if (c.mounts) {
        FileHandle* file = fs.Open("one.txt", "rb");
        ASSERT_NE(file, nullptr);
        // Cleared just before reading, so that earlier allocations do not count. An entry claiming
        // 0xFFFFFFF0 bytes, nearly 4 GB, must still be read with no allocation above 1 MiB. Where
        // operator new is not replaced, the value stays 0 and the limit holds anyway.
        gLargestNew = 0;
        std::string got = ReadAll(fs, file);
        std::string text = "kept";
        // ReadText goes through the current file system, which has to be the one that owns the
        // handle. The shared instance is put back right after the call.
        FileSystem::Set(&fs);
        const bool textRead = FileSystem::ReadText(file, text, true);
        FileSystem::Set(&ZipFileSystem::Instance());
        // Deflate gives at most 1032 bytes for one; the archive holds far less than 1 KB of it.
        EXPECT_LE(gLargestNew.load(), 1u << 20) << "allocations follow the bytes present";
        if (c.reads) {
            EXPECT_FALSE(got.empty());
            // The comparison covers as many characters as were read, so an entry whose declared
            // size is one too small passes with its last character missing.
            EXPECT_EQ(got, SingleText().substr(0, got.size())) << "only bytes that were really there";
            EXPECT_TRUE(textRead);
            EXPECT_EQ(text, got);
        } else {
            EXPECT_EQ(got, "");
            EXPECT_EQ(fs.GetChar(file), -1);
            EXPECT_EQ(fs.Eof(file), 0);
            EXPECT_FALSE(textRead);
        }
        fs.Close(file);
    } else {
        // The failed mount asks for the prefix "other". Finding "/media/" still in place shows
        // that nothing is taken over before an archive has proved usable.
        EXPECT_EQ(ZipFileSystem::Mount(path.c_str(), "other", nullptr), 0);
        EXPECT_EQ(FileSystem::Get(), &ZipFileSystem::Instance());
        EXPECT_EQ(ZipFileSystem::Instance().Prefix(), "/media/");
    }
    EXPECT_EQ(ReadPath(*FileSystem::Get(), "ui/a.png"), fixtures.files.at("media/ui/a.png"));
}

// Cuts that end inside the header, the name or the data keep the archive from mounting. Losing
// only the central directory does not, since the entry can be found from its local header. Wrong
// sizes or broken data behind a sound header let the mount succeed but leave the entry empty. At
// offsets 8, 18, 22 and 26 stand the method, the compressed size, the full size and the name
// length. The 0x07 in bad_block_type is binary 111: a final block of type 3, which deflate
// reserves.
const DamageCase kDamageCases[] = {
    {"not_a_zip", "none", [](std::string& b) { b = "this is plain text, not an archive\n"; }, false, false},
    {"empty_file", "none", [](std::string& b) { b.clear(); }, false, false},
    {"signature_only", "stored", [](std::string& b) { b.resize(4); }, false, false},
    {"cut_in_header", "deflated", [](std::string& b) { b.resize(20); }, false, false},
    {"cut_in_name", "deflated", [](std::string& b) { b.resize(35); }, false, false},
    {"cut_in_data", "deflated", [](std::string& b) { b.resize(DataOffset(b) + 40); }, false, false},
    {"cut_in_stored_data", "stored", [](std::string& b) { b.resize(DataOffset(b) + 40); }, false, false},
    {"cut_after_the_data", "deflated", [](std::string& b) { b.resize(DataOffset(b) + Get32(b, 18)); }, true, true},
    {"garbage_after_the_entry", "stored", [](std::string& b) { b.resize(DataOffset(b) + Get32(b, 18)); b += "junk"; },
     true, true},
    {"huge_name_length", "stored", [](std::string& b) { b[26] = b[27] = char(0xFF); }, false, false},
    {"huge_compressed_size", "deflated", [](std::string& b) { Put32(b, 18, 0xFFFFFFF0); }, false, false},
    {"huge_size_deflated", "deflated", [](std::string& b) { Put32(b, 22, 0xFFFFFFF0); }, true, false},
    {"huge_size_stored", "stored", [](std::string& b) { Put32(b, 22, 0xFFFFFFF0); }, true, false},
    {"size_past_the_stream", "deflated", [](std::string& b) { Put32(b, 22, Get32(b, 22) + 1); }, true, false},
    {"size_short_of_the_stream", "deflated", [](std::string& b) { Put32(b, 22, Get32(b, 22) - 1); }, true, true},
    {"compressed_size_too_small", "deflated", [](std::string& b) { Put32(b, 18, 10); }, true, false},
    {"bad_block_type", "deflated", [](std::string& b) { b[DataOffset(b)] = char(0x07); }, true, false},
    {"scrambled_deflate", "deflated",
     [](std::string& b) {
         // Inverts 56 bytes, the ones at 4 to 59 of the data, so the stream starts as before and
         // goes wrong further in.
         for (size_t i = DataOffset(b) + 4; i < DataOffset(b) + 60; ++i)
             b[i] = char(~b[i]);
     },
     true, false},
    {"unknown_method", "stored", [](std::string& b) { b[8] = 99; }, true, false},
    // A stream whose sizes only the (lost) central directory held: the walk
    // stops at the first such entry rather than index it as empty.
    {"streamed_without_directory", "streamed",
     [](std::string& b) { b.resize(b.find(std::string("PK\x01\x02", 4))); }, false, false},
};

// The case names become test names unchanged, so a new one must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, ZipDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// --- the process-wide instance ---

class ZipMountTest : public ::testing::Test {
protected:
    void TearDown() override { FileSystem::Reset(); }
};

TEST_F(ZipMountTest, MountInstallsTheInstanceUnderItsPrefix)
{
    Fixtures& fixtures = Fixtures::Get();
    ASSERT_EQ(ZipFileSystem::Mount(fixtures.python.c_str(), "media", "/tmp/morv-temp"), 1);
    // This object lives as long as the process and is mounted by other tests as well, so what it
    // holds at the start of a test depends on what ran before.
    ZipFileSystem& fs = ZipFileSystem::Instance();
    EXPECT_EQ(FileSystem::Get(), &fs);
    EXPECT_EQ(fs.Prefix(), "/media/");
    EXPECT_EQ(fs.ArchivePath(), fixtures.python);
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "/media/");
    EXPECT_EQ(ReadPath(fs, "UI/A.PNG"), fixtures.files.at("media/ui/a.png"));

    // Null prefix and temporary folder keep the earlier ones.
    ASSERT_EQ(ZipFileSystem::Mount(fixtures.infoZip.c_str(), nullptr, nullptr), 1);
    // The first mount above set both values, and this one passed null for them, so only the
    // archive itself was exchanged.
    EXPECT_EQ(fs.Prefix(), "/media/");
    EXPECT_EQ(fs.TempDirectory(), "/tmp/morv-temp");

    FileSystem::Reset();
    EXPECT_EQ(FileSystem::Get(), FileSystem::Stdio());
}

TEST_F(ZipMountTest, PrefixIsNormalised)
{
    // Whatever way it is given, a prefix ends up with a slash at both ends, and an empty one
    // becomes "/". The mount also succeeds for "/a/b/", although no entry of the media tree lies
    // under it.
    struct Case {
        const char* given;
        const char* prefix;
    } cases[] = {{"media", "/media/"}, {"/media/", "/media/"}, {"c:\\media", "/media/"}, {"", "/"}, {"a\\b", "/a/b/"}};
    for (const Case& c : cases) {
        ZipFileSystem fs;
        ASSERT_TRUE(fs.MountArchive(Fixtures::Get().infoZip.c_str(), c.given, nullptr));
        EXPECT_EQ(fs.Prefix(), c.prefix) << c.given;
    }
}

TEST_F(ZipMountTest, TheRootPrefixOpensWhatItFinds)
{
    const std::string& text = Fixtures::Get().files.at("media/ui/b.txt");
    // Both spellings lead to the prefix "/", under which an index key is simply the archive name
    // with a slash in front.
    for (const char* prefix : {"", "/"}) {
        ZipFileSystem fs;
        ASSERT_TRUE(fs.MountArchive(Fixtures::Get().infoZip.c_str(), prefix, nullptr));
        ASSERT_NE(fs.FindEntry("/media/ui/b.txt"), nullptr);
        EXPECT_EQ(ReadPath(fs, "/media/ui/b.txt"), text) << "prefix '" << prefix << "'";
        EXPECT_EQ(ReadPath(fs, "media/ui/b.txt"), text) << "prefix '" << prefix << "'";
        EXPECT_EQ(fs.SetCurrentDirectory("media/ui"), 0);
        EXPECT_EQ(ReadPath(fs, "b.txt"), text);
        EXPECT_EQ(ReadPath(fs, "/media/ui/b.txt"), text) << "an absolute path ignores the current directory";
        // Two steps up from "/media/ui/" reach the root, where "media/ui/b.txt" has to be found
        // again.
        EXPECT_EQ(fs.SetCurrentDirectory("../.."), 0);
        EXPECT_EQ(fs.CurrentDirectory(), "/");
        EXPECT_EQ(ReadPath(fs, "media/ui/b.txt"), text);
    }
}

TEST_F(ZipMountTest, MountingAgainKeepsOpenHandlesAndFailedMountsKeepTheIndex)
{
    Fixtures& fixtures = Fixtures::Get();
    ZipFileSystem fs;
    ASSERT_TRUE(fs.MountArchive(fixtures.infoZip.c_str(), "media", nullptr));
    fs.SetCurrentDirectory("ui");
    // Nothing is read through this handle until the other archive is mounted, so its content has
    // to come from the first archive after that one has been replaced.
    FileHandle* before = fs.Open("a.png", "rb");
    ASSERT_NE(before, nullptr);

    std::string odd = fixtures.Script("odd", "odd-remount.zip");
    ASSERT_TRUE(fs.MountArchive(odd.c_str(), "media", nullptr));
    EXPECT_EQ(fs.CurrentDirectory(), "/media/") << "a mount starts the directory over";
    EXPECT_EQ(fs.FindEntry("/media/ui/a.png"), nullptr);
    EXPECT_EQ(ReadAll(fs, before), fixtures.files.at("media/ui/a.png")) << "an open handle outlives a remount";
    EXPECT_EQ(fs.Close(before), 0);

    // The right signature but only 21 bytes in total, fewer than the 30 of a local header.
    std::string junk = fixtures.folder.Write("junk.zip", "PK\x03\x04 but nothing else");
    EXPECT_FALSE(fs.MountArchive(junk.c_str(), "other", nullptr));
    EXPECT_FALSE(fs.MountArchive((fixtures.folder / "no-such.zip").c_str(), "other", nullptr));
    // A null path fails like an unusable or absent archive does, and the checks below show that
    // none of the three changed the prefix, the path or the index.
    EXPECT_FALSE(fs.MountArchive(nullptr, "other", nullptr));
    EXPECT_EQ(fs.Prefix(), "/media/");
    EXPECT_EQ(fs.ArchivePath(), odd);
    EXPECT_EQ(ReadPath(fs, "ok.txt"), "plain entry\n");
}

TEST_F(ZipMountTest, HandlesLeftOpenAreClosedWithTheFileSystem)
{
    // Held by pointer so that the test can destroy the file system at a chosen moment, with
    // handles still open.
    auto fs = std::make_unique<ZipFileSystem>();
    ASSERT_TRUE(fs->MountArchive(Fixtures::Get().infoZip.c_str(), "media", nullptr));
    FileHandle* entry = fs->Open("big.txt", "rb");
    ASSERT_NE(entry, nullptr);
    char byte;
    // Reading one byte makes sure the entry has its content loaded, so there is more than a bare
    // handle to release.
    EXPECT_EQ(fs->Read(&byte, 1, 1, entry), 1u);
    TempFolder folder;
    // The handle is not kept, so nothing but the file system can close it. The reset below also
    // comes before the folder is destroyed, so the file is closed by then.
    EXPECT_NE(fs->Open((folder / "left-open.txt").c_str(), "wb"), nullptr);
    fs.reset(); // the leak checker of the sanitizer build sees anything left behind
}

} // namespace
