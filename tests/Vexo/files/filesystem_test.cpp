/*
 * Checks the FileSystem front end, the disk file system behind it and the counting wrapper. Much
 * of it is about shared state: a process-wide current file system, an optional one per thread that
 * goes before it, a disk directory per thread, and a stack of pushed directories whose lock keeps
 * other threads' pushes out unless the file system is thread-safe. Scripted file systems serve
 * where a test needs to control or see directories, real files in a temporary folder where
 * contents matter. The last tests cover text with byte order marks and the plain disk operations.
 */
#include "Vexo/files/filesystem.h"

#include "Vexo/files/countingfilesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "Vexo/files/path.h"
#include "filesystemtesting.h"
#include "hexbytes.h"
#include "tempfolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Takes hex so that test data can hold zero bytes; a string built from a plain literal would end
// at the first one, as in fffe4100.
std::string Bytes(const std::string& hex)
{
    std::vector<uint8_t> bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

// Asks the operating system rather than FileSystem, so tests can compare the two directories.
// Empty on failure.
std::string ProcessDirectory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

std::string DiskDirectory()
{
    // Zero-filled and offered one byte short, so the last byte stays zero and the text is
    // terminated even if the call fills all it was given.
    char buffer[1024] = {};
    FileSystem::Stdio()->GetCurrentDirectory(buffer, sizeof buffer - 1);
    return buffer;
}

// Reads a whole file through the current file system.
std::string ReadCurrent(const std::string& path)
{
    return ReadPath(*FileSystem::Get(), path);
}

// Every test starts and ends with the disk file system in the process's
// working directory.
class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override { FileSystem::Reset(); }
    void TearDown() override
    {
        // Pops whatever this thread still has pushed, for example after a failed assertion, so
        // that no lock is carried into the next test.
        while (FileSystem::PopDirectory()) {
        }
        FileSystem::Reset();
        // The disk directory is separate state of this thread, and later tests run on the same
        // thread, so it is put back explicitly.
        FileSystem::Stdio()->SetCurrentDirectory(ProcessDirectory().c_str());
    }

    TempFolder folder_;
};

TEST_F(FileSystemTest, CurrentPointerStartsAtTheDiskAndFollowsSetAndReset)
{
    IFileSystem* disk = FileSystem::Get();
    EXPECT_EQ(disk, FileSystem::Stdio());
    ScriptedFs other("/x");
    FileSystem::Set(&other);
    EXPECT_EQ(FileSystem::Get(), &other);
    // Null selects the disk file system rather than leaving nothing set.
    FileSystem::Set(nullptr);
    EXPECT_EQ(FileSystem::Get(), disk);
    FileSystem::Set(&other);
    FileSystem::Reset();
    EXPECT_EQ(FileSystem::Get(), disk);
}

TEST_F(FileSystemTest, CurrentPointerIsSafeToSwapWhileOtherThreadsRead)
{
    ScriptedFs other("/x");
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                IFileSystem* fs = FileSystem::Get();
                // A read must give one of the two pointers being swapped; the null passed to Set
                // must not show through.
                EXPECT_TRUE(fs == &other || fs == FileSystem::Stdio());
            }
        });
    }
    for (int i = 0; i < 2000; ++i)
        FileSystem::Set(i % 2 ? &other : nullptr);
    // The readers loop until told to stop, so the flag is set before joining; the joins also keep
    // other alive while they use it.
    stop = true;
    for (std::thread& t : readers)
        t.join();
}

// A thread's own file system stands in front of the process-wide one for
// that thread only; other threads keep reading through the shared one.
TEST_F(FileSystemTest, ThreadFileSystemIsSeenOnlyByItsThread)
{
    ScriptedFs shared("/shared");
    ScriptedFs own("/own");
    FileSystem::Set(&shared);
    // Returns what this thread had set before, here null because it had nothing of its own.
    EXPECT_EQ(FileSystem::SetForThisThread(&own), nullptr);
    EXPECT_EQ(FileSystem::Get(), &own);
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "/own/");
    IFileSystem* seenElsewhere = nullptr;
    std::thread other([&] { seenElsewhere = FileSystem::Get(); });
    other.join();
    EXPECT_EQ(seenElsewhere, &shared);

    // A swap of the shared one does not reach through the thread's own.
    FileSystem::Set(nullptr);
    EXPECT_EQ(FileSystem::Get(), &own);
    EXPECT_EQ(FileSystem::SetForThisThread(nullptr), &own);
    // With the thread's own gone, Get falls back to the shared setting, which was set to null
    // above and so means the disk.
    EXPECT_EQ(FileSystem::Get(), FileSystem::Stdio());

    FileSystem::SetForThisThread(&own);
    FileSystem::Reset();
    EXPECT_EQ(FileSystem::Get(), FileSystem::Stdio()) << "Reset also drops the thread's own";
}

// The counting file system forwards every operation and counts each close,
// also one of a file that failed, and a failed open counts nothing.
TEST_F(FileSystemTest, CountingFileSystemForwardsAndCountsCloses)
{
    const std::string path = folder_.Path() + "/counted.txt";
    CountingFileSystem counting(nullptr);
    EXPECT_EQ(counting.Closes(), 0);
    FileHandle* out = counting.Open(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_GE(counting.PutString("line one\n", out), 0);
    EXPECT_EQ(counting.Write("two", 1, 3, out), 3u);
    EXPECT_EQ(counting.Close(out), 0);
    EXPECT_EQ(counting.Closes(), 1);

    EXPECT_EQ(counting.Open((folder_.Path() + "/missing").c_str(), "rb"), nullptr);
    FileHandle* in = counting.Open(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    char line[32] = {};
    EXPECT_STREQ(counting.GetLine(line, sizeof line, in), "line one\n");
    EXPECT_EQ(counting.GetChar(in), 't');
    // The line took 9 bytes including its newline, and GetChar took one more.
    EXPECT_EQ(counting.Tell(in), 10);
    EXPECT_EQ(counting.Seek(in, 0, 2), 0);
    EXPECT_EQ(counting.GetChar(in), -1);
    // As in C stdio, the end is reported only after a read has run into it, so the GetChar above
    // has to come first.
    EXPECT_NE(counting.Eof(in), 0);
    counting.Close(in);
    EXPECT_EQ(counting.Closes(), 2);

    // The second argument makes the scripted file system report itself as thread-safe.
    ScriptedFs scripted("/dir", true);
    CountingFileSystem over(&scripted);
    EXPECT_EQ(over.SetCurrentDirectory("/else"), 0);
    char dir[16] = {};
    EXPECT_STREQ(over.GetCurrentDirectory(dir, sizeof dir), "/else");
    EXPECT_TRUE(over.IsThreadSafe());
    EXPECT_EQ(scripted.entered, std::vector<std::string>{"/else"});
}

TEST_F(FileSystemTest, GetCurrentDirectoryEndsInASeparator)
{
    // A separator already there, of either kind, is not doubled, and an empty directory stays
    // empty. The terminator needs room too, so 1023 characters fit and 1024 do not.
    struct Case {
        std::string reported;
        std::string expected;
    } cases[] = {
        {"C:/data", "C:/data/"},
        {"C:\\data\\", "C:\\data\\"},
        {"/media/", "/media/"},
        {"", ""},
        // A directory that does not fit the buffer is unusable, not cut off.
        {std::string(1024, 'd'), ""},
        {std::string(1023, 'd'), std::string(1023, 'd') + "/"},
    };
    for (const Case& c : cases) {
        ScriptedFs fs(c.reported);
        FileSystem::Set(&fs);
        // Cut to 20 characters, because two of the cases are about a thousand long.
        EXPECT_EQ(FileSystem::GetCurrentDirectory(), c.expected) << c.reported.substr(0, 20);
    }
}

TEST_F(FileSystemTest, DiskPathsTakeBackslashesAsSlashes)
{
    folder_.Write("sub/deeper/f.txt", "slashed");
    IFileSystem* fs = FileSystem::Stdio();
    std::string windowsStyle = folder_.Path() + "\\sub\\deeper\\f.txt";
    EXPECT_EQ(ReadCurrent(windowsStyle), "slashed");
    // Backslashes are also taken when entering a directory, and the relative read below is
    // resolved against the result.
    ASSERT_EQ(fs->SetCurrentDirectory((folder_.Path() + "\\sub").c_str()), 0);
    EXPECT_EQ(ReadCurrent("deeper\\f.txt"), "slashed");
}

TEST_F(FileSystemTest, DiskDirectoryIsVirtualAndNeverMovesTheProcess)
{
    const std::string process = ProcessDirectory();
    folder_.Write("a/b/f.txt", "in b");
    folder_.Write("a/f.txt", "in a");
    IFileSystem* fs = FileSystem::Stdio();

    // Moves into the folder part and hands back the file name, which then opens relative to the
    // new directory.
    EXPECT_EQ(FileSystem::EnterFileDirectory(folder_ / "a/b/f.txt"), "f.txt");
    EXPECT_EQ(ReadCurrent("f.txt"), "in b");
    EXPECT_EQ(DiskDirectory(), folder_ / "a/b");
    EXPECT_EQ(ProcessDirectory(), process);

    // Relative moves start from the virtual directory, so this goes from a/b to a.
    EXPECT_EQ(fs->SetCurrentDirectory(".."), 0);
    EXPECT_EQ(ReadCurrent("f.txt"), "in a");
    // A failed move changes nothing: after these three refusals the directory is still a.
    EXPECT_EQ(fs->SetCurrentDirectory("missing"), -1);
    EXPECT_EQ(fs->SetCurrentDirectory("f.txt"), -1) << "a file is no directory";
    EXPECT_EQ(fs->SetCurrentDirectory(""), -1);
    EXPECT_EQ(DiskDirectory(), folder_ / "a");
    EXPECT_EQ(ProcessDirectory(), process);
}

TEST_F(FileSystemTest, EachThreadKeepsItsOwnDiskDirectory)
{
    folder_.Write("one/f.txt", "one");
    folder_.Write("two/f.txt", "two");
    const std::string process = ProcessDirectory();
    // Set on the main thread to show that new threads do not inherit it.
    ASSERT_EQ(FileSystem::Stdio()->SetCurrentDirectory(folder_.Path().c_str()), 0);

    std::string seen[2];
    std::string fresh;
    std::thread first([&] {
        FileSystem::Stdio()->SetCurrentDirectory((folder_ / "one").c_str());
        // Repeated so that the two threads are likely to overlap; only the last read is kept.
        for (int i = 0; i < 50; ++i)
            seen[0] = ReadCurrent("f.txt");
    });
    std::thread second([&] {
        FileSystem::Stdio()->SetCurrentDirectory((folder_ / "two").c_str());
        for (int i = 0; i < 50; ++i)
            seen[1] = ReadCurrent("f.txt");
    });
    std::thread untouched([&] { fresh = DiskDirectory(); });
    first.join();
    second.join();
    untouched.join();
    EXPECT_EQ(seen[0], "one");
    EXPECT_EQ(seen[1], "two");
    EXPECT_EQ(fresh, process) << "a thread that set none works in the process's directory";
    EXPECT_EQ(DiskDirectory(), folder_.Path());
}

TEST_F(FileSystemTest, PushEnterPopRestoresNestedDirectories)
{
    ScriptedFs fs("/start");
    FileSystem::Set(&fs);
    FileSystem::PushDirectory();
    EXPECT_EQ(FileSystem::EnterFileDirectory("/a/b/layout.xml"), "layout.xml");
    FileSystem::PushDirectory();
    EXPECT_EQ(FileSystem::EnterFileDirectory("img.png"), "img.png");
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_FALSE(FileSystem::PopDirectory());
    // Entering layout.xml goes to /a/b, and the bare img.png enters an empty directory; two pops
    // then return to /a/b and /start. The third pop is refused and adds nothing.
    std::vector<std::string> expected = {"/a/b", "", "/a/b", "/start"};
    EXPECT_EQ(fs.entered, expected);
}

TEST_F(FileSystemTest, DiskDirectoryStackRestoresTheRealDirectory)
{
    folder_.Write("x/f.txt", "x");
    const std::string before = DiskDirectory();
    FileSystem::PushDirectory();
    FileSystem::EnterFileDirectory(folder_ / "x/f.txt");
    EXPECT_EQ(ReadCurrent("f.txt"), "x");
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_EQ(DiskDirectory(), before);
}

// Starts a thread that pushes, and reports whether the push got through
// within a short wait. The thread pops and ends once released.
class PushingThread {
public:
    PushingThread()
        : thread_([this] {
              // Blocks while another thread's push holds the lock, so pushed_ turns true only once
              // this push is through.
              FileSystem::PushDirectory();
              pushed_ = true;
              // Holds the push until released. The pop has to happen on this thread, because a pop
              // from another one is refused.
              while (!release_)
                  std::this_thread::yield();
              FileSystem::PopDirectory();
          })
    {
    }
    ~PushingThread()
    {
        // Released first, or the join would never return. The test must also have popped its own
        // pushes by now, or the thread is still stuck in PushDirectory.
        release_ = true;
        thread_.join();
    }
    bool PushedWithin(std::chrono::milliseconds wait)
    {
        // Returns as soon as the push succeeds, so the long limits for an expected success cost
        // little; an expected failure uses its full time.
        auto end = std::chrono::steady_clock::now() + wait;
        while (!pushed_ && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pushed_;
    }
    void Release() { release_ = true; }

private:
    std::atomic<bool> pushed_{false};
    std::atomic<bool> release_{false};
    // Declared last because the thread starts during construction and uses both flags, which must
    // be initialised by then.
    std::thread thread_;
};

TEST_F(FileSystemTest, AnotherThreadsPushWaitsForTheMatchingPop)
{
    FileSystem::PushDirectory();
    FileSystem::PushDirectory();
    // The checks after this are EXPECT, not ASSERT: leaving early with a push still held would
    // hang the destructor of other.
    PushingThread other;
    EXPECT_FALSE(other.PushedWithin(std::chrono::milliseconds(100)));
    // Pushes nest: this pop undoes the inner one, and the lock is freed only by the second.
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_FALSE(other.PushedWithin(std::chrono::milliseconds(50))) << "the outer push still holds";
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_TRUE(other.PushedWithin(std::chrono::seconds(20)));
}

TEST_F(FileSystemTest, PopWithoutAPushIsRefusedAndLeavesAnotherThreadsHold)
{
    ScriptedFs fs("/kept");
    FileSystem::Set(&fs);
    FileSystem::PushDirectory();
    // Starts as true so that the false checked below must have come from the call.
    bool popped = true;
    std::thread stray([&] { popped = FileSystem::PopDirectory(); });
    stray.join();
    EXPECT_FALSE(popped);
    EXPECT_TRUE(fs.entered.empty()) << "a refused pop enters no directory";

    PushingThread other;
    EXPECT_FALSE(other.PushedWithin(std::chrono::milliseconds(100))) << "this thread's hold must survive";
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_TRUE(other.PushedWithin(std::chrono::seconds(20)));
}

TEST_F(FileSystemTest, PopReleasesOnlyWhatItsPushHeldAfterAFileSystemSwap)
{
    ScriptedFs safe("/safe", true);
    FileSystem::Set(&safe);
    FileSystem::PushDirectory(); // a thread-safe file system: the lock is not kept
    // The pop now meets another file system than the push did. The disk one is not thread-safe, so
    // a pop that judged by it would free a lock this push never kept.
    FileSystem::Reset();
    EXPECT_TRUE(FileSystem::PopDirectory());

    // The lock is free and balanced: another thread pushes at once, and a
    // push of ours afterwards still excludes it.
    {
        // The inner scope ends the thread, and with it its push, before this thread pushes again.
        PushingThread other;
        EXPECT_TRUE(other.PushedWithin(std::chrono::seconds(20)));
    }
    // The disk file system is current now, so this push does keep the lock.
    FileSystem::PushDirectory();
    PushingThread other;
    EXPECT_FALSE(other.PushedWithin(std::chrono::milliseconds(100)));
    EXPECT_TRUE(FileSystem::PopDirectory());
    EXPECT_TRUE(other.PushedWithin(std::chrono::seconds(20)));
}

// --- whole text files ---

struct ReadTextCase {
    const char* name;
    std::string bytes;
    // Passed on to ReadText. After a UTF-8 mark, false checks the text and refuses 41ff, while
    // true lets the bytes through.
    bool utf8;
    // The expected return value. False does not always leave the text alone: a mark followed by
    // NUL fails with an empty text.
    bool ok;
    std::string text; // "unchanged" keeps what the caller held
};

TEST_F(FileSystemTest, ReadTextFollowsTheByteOrderMark)
{
    const std::string kept = "unchanged";
    // In the UTF-16 cases 4100 is A, e900 is U+00E9, and 3dd800de is the pair D83D DE00, which
    // stands for U+1F600. With the flag off the pair becomes the four bytes f09f9880; with it on
    // each half is encoded alone, as eda0bd and edb880. A zero unit is skipped, giving AB, and a
    // trailing odd byte is dropped.
    const ReadTextCase cases[] = {
        {"only a UTF-8 mark", Bytes("efbbbf"), false, true, ""},
        {"only a UTF-8 mark, utf8", Bytes("efbbbf"), true, true, ""},
        {"empty file", "", false, true, ""},
        {"only a UTF-16 mark", Bytes("fffe"), false, true, ""},
        {"UTF-8 with mark", Bytes("efbbbf") + "h\xC3\xA9llo", false, true, "h\xC3\xA9llo"},
        {"UTF-8 with mark, utf8", Bytes("efbbbf") + "h\xC3\xA9llo", true, true, "h\xC3\xA9llo"},
        {"UTF-8 mark, invalid text", Bytes("efbbbf41ff"), false, false, kept},
        {"UTF-8 mark, invalid text, utf8", Bytes("efbbbf41ff"), true, true, Bytes("41ff")},
        {"UTF-8 mark then NUL", Bytes("efbbbf00"), false, false, ""},
        {"no mark, cut at NUL", std::string("abc\0def", 7), false, true, "abc"},
        {"no mark, utf8", "plain \xE4\xB8\xAD", true, true, "plain \xE4\xB8\xAD"},
        {"UTF-16 text", Bytes("fffe4100e9003dd800de"), false, true, "A\xC3\xA9\xF0\x9F\x98\x80"},
        {"UTF-16 text, utf8", Bytes("fffe4100e9003dd800de"), true, true,
         "A\xC3\xA9" + Bytes("eda0bdedb880")},
        {"UTF-16 NUL does not cut", Bytes("fffe410000004200"), true, true, "AB"},
        {"UTF-16 starting with a low surrogate", Bytes("fffe00dc4100"), false, false, kept},
        {"UTF-16 odd byte ignored", Bytes("fffe410042"), false, true, "A"},
    };
    for (const ReadTextCase& c : cases) {
        std::string path = folder_.Write("t.txt", c.bytes);
        IFileSystem* fs = FileSystem::Get();
        FileHandle* file = fs->Open(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        // Refilled in each round so that a call which leaves the text untouched can be told from
        // one that empties it.
        std::string text = kept;
        EXPECT_EQ(FileSystem::ReadText(file, text, c.utf8), c.ok) << c.name;
        // Compared as hex so that zero bytes and broken sequences stay readable in a failure
        // message.
        EXPECT_EQ(ToHex(text), ToHex(c.text)) << c.name;
        fs->Close(file);
    }
    std::string text = kept;
    EXPECT_FALSE(FileSystem::ReadText(nullptr, text, false));
    EXPECT_EQ(text, kept);
}

TEST_F(FileSystemTest, WriteTextPutsTheMarkAndUtf8)
{
    struct Case {
        std::string text;
        // False writes the bytes as given, even an invalid ff. True puts the mark in front and
        // encodes by UTF-16 unit, so a four-byte character grows to six bytes.
        bool bom;
        std::string written;
    } cases[] = {
        {"", true, Bytes("efbbbf")},
        {"", false, ""},
        {"a\xC3\xA9", true, Bytes("efbbbf") + "a\xC3\xA9"},
        {"raw \xFF bytes", false, "raw \xFF bytes"},
        {"\xF0\x9F\x98\x80", true, Bytes("efbbbfeda0bdedb880")}, // every UTF-16 unit by itself
    };
    for (const Case& c : cases) {
        std::string path = folder_ / "w.txt";
        IFileSystem* fs = FileSystem::Get();
        FileHandle* file = fs->Open(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        FileSystem::WriteText(file, c.text, c.bom);
        fs->Close(file);
        // Read without ReadText, which would strip the mark this test looks for. The file is
        // closed first so that buffered output has reached it.
        EXPECT_EQ(ToHex(TempFolder::Read(path)), ToHex(c.written)) << ToHex(c.text);
    }
}

TEST_F(FileSystemTest, DiskOperationsRejectNullHandles)
{
    IFileSystem* fs = FileSystem::Stdio();
    char buffer[8];
    EXPECT_EQ(fs->Open(nullptr, "rb"), nullptr);
    EXPECT_EQ(fs->Open("", "rb"), nullptr);
    EXPECT_EQ(fs->Tell(nullptr), -1);
    EXPECT_EQ(fs->Seek(nullptr, 0, 0), -1);
    EXPECT_EQ(fs->Read(buffer, 1, 8, nullptr), 0u);
    EXPECT_EQ(fs->Write(buffer, 1, 8, nullptr), 0u);
    EXPECT_EQ(fs->GetChar(nullptr), -1);
    EXPECT_EQ(fs->GetLine(buffer, 8, nullptr), nullptr);
    EXPECT_LT(fs->PutString("x", nullptr), 0);
    // Zero means not at the end, so a loop that waits for Eof alone would not stop on a null
    // handle.
    EXPECT_EQ(fs->Eof(nullptr), 0);
    EXPECT_EQ(fs->Close(nullptr), -1);
    // This answer is why PushDirectory keeps its lock while the disk file system is current.
    EXPECT_FALSE(fs->IsThreadSafe());
}

TEST_F(FileSystemTest, DiskFileRoundTripsThroughEveryOperation)
{
    IFileSystem* fs = FileSystem::Stdio();
    std::string path = folder_ / "rt.txt";
    FileHandle* file = fs->Open(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(fs->PutString("line one\n", file), 0);
    EXPECT_EQ(fs->Write("xyz", 1, 3, file), 3u);
    fs->Close(file);

    file = fs->Open(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    char line[32];
    ASSERT_NE(fs->GetLine(line, sizeof line, file), nullptr);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(fs->GetChar(file), 'x');
    EXPECT_EQ(fs->Tell(file), 10);
    // The file has 12 bytes, 9 from the line and 3 from xyz, so one back from the end is offset
    // 11, the z.
    EXPECT_EQ(fs->Seek(file, -1, 2), 0);
    EXPECT_EQ(fs->GetChar(file), 'z');
    EXPECT_EQ(fs->GetChar(file), -1);
    EXPECT_NE(fs->Eof(file), 0);
    // 7 names no starting point, so the seek fails; 0 above counts from the start and 2 from the
    // end.
    EXPECT_EQ(fs->Seek(file, 0, 7), -1);
    fs->Close(file);
}

} // namespace
