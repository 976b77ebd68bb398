/*
 * Pins down how StringList turns text into lines and back, and the byte layout it reads and
 * writes: a four-byte count, then the lines, each ended by a NUL. Most cases run against
 * MemoryFile, whose reader and writer callbacks share one byte string, so written data can be read
 * back and the read position checked. The last test repeats the round trip with a real file
 * through the current file system.
 */
#include "Vexo/files/stringlist.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// An in-memory file: reads hand out what is left, writes append.
struct MemoryFile {
    std::string bytes;
    size_t pos = 0;
    size_t reads = 0;

    StringList::ReadFn Reader()
    {
        // The callback holds a pointer to this MemoryFile, which must outlive it. Readers of one
        // object share pos, so a later read goes on where the earlier one ended.
        return [this](void* buffer, size_t size) {
            ++reads;
            // pos never passes bytes.size(), so the subtraction cannot wrap; at the end n is 0,
            // which stands for the end of the data.
            const size_t n = std::min(size, bytes.size() - pos);
            std::memcpy(buffer, bytes.data() + pos, n);
            pos += n;
            return n;
        };
    }
    StringList::WriteFn Writer()
    {
        return [this](const void* buffer, size_t size) {
            bytes.append(static_cast<const char*>(buffer), size);
            return size;
        };
    }
};

std::vector<std::string> LinesOf(const std::string& text, bool drop)
{
    StringList list;
    list.SetText(text, drop);
    return list.Lines();
}

TEST(StringListText, CutsAtLineFeeds)
{
    using V = std::vector<std::string>;
    // Carriage returns vanish wherever they stand, a NUL ends the text, and a final line feed
    // opens no further line: "a\r\nb\n" gives two lines, not three.
    struct Case {
        std::string text;
        V dropped;
        V kept;
    } cases[] = {
        {"a\r\nb\n", {"a", "b"}, {"a\n", "b\n"}},
        {"a\n\nb", {"a", "", "b"}, {"a\n", "\n", "b"}},
        {"", {}, {}},
        {"\n", {""}, {"\n"}},
        {"abc", {"abc"}, {"abc"}},
        {"\r\r", {}, {}},
        {"x\ry", {"xy"}, {"xy"}},
        {std::string("a\nb\0c\nd", 7), {"a", "b"}, {"a\n", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.dropped, LinesOf(c.text, true));
        EXPECT_EQ(c.kept, LinesOf(c.text, false));
    }
}

TEST(StringListText, JoinsLinesBack)
{
    StringList list;
    list.Add("a");
    list.Add("b");
    EXPECT_EQ("a\nb", list.GetText(true));
    EXPECT_EQ("ab", list.GetText(false));
    EXPECT_EQ("", StringList().GetText(true));

    for (const std::string text : {"one\r\ntwo\n\nthree", "x\n", "\n\n", "no break"}) {
        std::string plain = text;
        plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
        StringList kept;
        kept.SetText(text, false);
        EXPECT_EQ(plain, kept.GetText(false));
        StringList dropped;
        dropped.SetText(text, true);
        // Joining puts breaks between lines and none after the last, so one final break is lost:
        // "\n\n" becomes two empty lines and comes back as "\n".
        if (!plain.empty() && plain.back() == '\n') plain.pop_back();
        EXPECT_EQ(plain, dropped.GetText(true));
    }
}

TEST(StringListBinary, WritesCountThenNulTerminatedLines)
{
    MemoryFile empty;
    EXPECT_TRUE(StringList::WriteBinary(StringList(), empty.Writer()));
    EXPECT_EQ(std::string("\0\0\0\0", 4), empty.bytes);

    StringList list;
    list.Add("ab");
    list.Add("");
    MemoryFile file;
    EXPECT_TRUE(StringList::WriteBinary(list, file.Writer()));
    // Two lines make eight bytes: the count 2 with its low byte first, "ab" and its NUL, then a
    // lone NUL for the empty line.
    EXPECT_EQ(std::string("\x02\0\0\0ab\0\0", 8), file.bytes);

    StringList back;
    back.Add("old");
    EXPECT_TRUE(StringList::ReadBinary(back, file.Reader()));
    EXPECT_EQ(list.Lines(), back.Lines());
    EXPECT_EQ(file.bytes.size(), file.pos);
}

TEST(StringListBinary, LargeCountRoundTripsAndStopsAtItsEnd)
{
    StringList list;
    for (int i = 0; i < 300; ++i) list.Add(std::string(i % 7, static_cast<char>('a' + i % 26)));
    MemoryFile file;
    ASSERT_TRUE(StringList::WriteBinary(list, file.Writer()));
    // 300 is 0x12C, so the count fills two bytes, 0x2C first and then 0x01.
    EXPECT_EQ(0x2C, static_cast<unsigned char>(file.bytes[0]));
    EXPECT_EQ(0x01, static_cast<unsigned char>(file.bytes[1]));
    file.bytes += "after";  // the next field of the file stays unread
    StringList back;
    ASSERT_TRUE(StringList::ReadBinary(back, file.Reader()));
    EXPECT_EQ(list.Lines(), back.Lines());
    EXPECT_EQ("after", file.bytes.substr(file.pos));
}

TEST(StringListBinary, ShortOrLyingDataGivesFalseAndOnlyLinesThatArePresent)
{
    // The count is a claim the data has to meet. With a count of 3 and "a\0bc" behind it, "a" and
    // the unfinished "bc" are kept and the result is false. A line with no bytes left for it is
    // not added as an empty one.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {std::string("\x01\0", 2), {}},
        {std::string("\xFF\xFF\xFF\xFF", 4), {}},                  // four billion lines claimed, none there
        {std::string("\xFF\xFF\xFF\x7F" "a\0b\0", 8), {"a", "b"}},
        {std::string("\x03\0\0\0" "a\0bc", 8), {"a", "bc"}},      // last line cut short
        {std::string("\x02\0\0\0" "a\0", 6), {"a"}},
    };
    for (const Case& c : cases) {
        MemoryFile file{c.bytes};
        StringList list;
        list.Add("old");
        EXPECT_FALSE(StringList::ReadBinary(list, file.Reader()));
        EXPECT_EQ(c.lines, list.Lines());
        // Reading stops at the end: no further reads after the source ran dry.
        EXPECT_LE(file.reads, c.bytes.size() + 2);
    }
}

TEST(CString, ReadsUpToTheNulOrTheEnd)
{
    MemoryFile file{std::string("abc\0de", 6)};
    std::string s = "x";
    EXPECT_TRUE(ReadCString(s, file.Reader()));
    EXPECT_EQ("abc", s);
    // The data ends without a NUL, so the call gives false yet still hands over "de"; the next
    // call finds nothing and clears s.
    EXPECT_FALSE(ReadCString(s, file.Reader()));
    EXPECT_EQ("de", s);
    EXPECT_FALSE(ReadCString(s, file.Reader()));
    EXPECT_EQ("", s);

    MemoryFile out;
    EXPECT_TRUE(WriteCString(std::string("ab\0cd", 5), out.Writer()));
    EXPECT_TRUE(WriteCString("", out.Writer()));
    EXPECT_EQ(std::string("ab\0\0", 4), out.bytes);

    auto refuse = [](const void*, size_t) { return size_t{0}; };
    EXPECT_FALSE(WriteCString("a", refuse));
    StringList list;
    list.Add("a");
    EXPECT_FALSE(StringList::WriteBinary(list, refuse));
}

TEST(StringListBinary, GoesThroughTheCurrentFileSystem)
{
    const std::string path = ::testing::TempDir() + "stringlist_test.bin";
    IFileSystem* fs = FileSystem::Get();
    StringList list;
    list.SetText("\xE4\xB8\xAD\xE6\x96\x87\nsecond\n\nlast", true);

    FileHandle* out = fs->Open(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    EXPECT_TRUE(StringList::WriteBinary(list, out));
    // Placed right behind the list to show that ReadBinary leaves the handle at the next field.
    EXPECT_TRUE(WriteCString("tail", out));
    fs->Close(out);

    FileHandle* in = fs->Open(path.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    StringList back;
    EXPECT_TRUE(StringList::ReadBinary(back, in));
    std::string tail;
    EXPECT_TRUE(ReadCString(tail, in));
    EXPECT_FALSE(ReadCString(tail, in));  // at the end of the file
    EXPECT_EQ("", tail);
    fs->Close(in);
    EXPECT_EQ(list.Lines(), back.Lines());
    std::remove(path.c_str());
}

}  // namespace
