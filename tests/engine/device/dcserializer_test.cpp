/*
 * Runs DcSerializer through small subclasses that supply a root id, a version text and a body
 * reader or writer, and compares the outcome with binary fixtures and known values. A chunk is a
 * two-byte id, a four-byte size and that many bytes of content, low byte first; the size leaves
 * out the header. Reading goes header, EnterChunk, content, LeaveChunk; writing goes Tell, header
 * with size 0, content, EndChunk. One 110-byte body file serves the byte comparison, the
 * truncation loop and the seek and nesting probes, so changing its layout moves the numbers in
 * those tests too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Vexo/files/filesystem.h"
#include "engine/device/dcserializer.h"
#include "support/hexbytes.h"
#include "support/tempfolder.h"

namespace {

std::vector<uint8_t> Fixture(const std::string& name)
{
    std::ifstream in(std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name, std::ios::binary);
    // A file that cannot be opened is recorded as a failure, but the helper goes on and returns an
    // empty vector, so the caller's own checks still run.
    EXPECT_TRUE(in.good()) << name;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the fixture body holds (see tools/enginefixtures/make_engine_fixtures.py).
struct Body {
    uint32_t value = 0;
    // The starting text differs from what the fixture holds, so a string read as empty can be told
    // from a field the reader did not reach.
    std::string name = "unset";
    std::string empty = "unset";
    std::vector<float> floats;
    Vec3 v3;
    Vec4 v4;
    std::vector<uint16_t> order;  // chunk ids in the order they were read
};

// A file type of its own over the chunk frame: root 0x1001, version "1.1",
// the chunks of the fixture body. Readers follow the frame's discipline.
class TestSerializer : public DcSerializer {
public:
    // The body is held by reference and must outlive the serializer. Root and version are
    // parameters so that the same reader can pose as another file type, which the table of types
    // and versions relies on.
    explicit TestSerializer(Body& body, uint16_t root = 0x1001, std::string version = "1.1")
        : body_(body), root_(root), version_(std::move(version))
    {
    }
    uint16_t FileTypeId() const override { return root_; }
    std::string VersionString() const override { return version_; }

    // Each pass reads a header, narrows reading to that chunk, dispatches on the id and jumps to
    // the chunk's end. An unknown id keeps ok true and is skipped by that jump. For 0x0100 the
    // size is 9: the value takes 4 bytes and LeaveChunk passes over the other 5.
    bool ReadBody() override
    {
        uint16_t id;
        uint32_t size;
        // To the end of the data: a stray byte there is damage, not the end.
        while (Tell() < static_cast<int>(Input()->Size())) {
            if (!ReadChunkHeader(id, size))
                return false;
            // The value returned here is the chunk's end position and has to go back to
            // LeaveChunk, which moves there and gives the outer bound back. The failure paths
            // return without leaving, because the whole read is then abandoned.
            const int end = EnterChunk(size);
            body_.order.push_back(id);
            bool ok = true;
            switch (id) {
            case 0x0100: ok = ReadU32Array(&body_.value, 1); break;  // newer fields after it are skipped
            case 0x0200: ok = ReadString(body_.name) && ReadString(body_.empty); break;
            case 0x0300: ok = ReadGroup(); break;
            case 0x0400: ok = ReadVec3Array(&body_.v3, 1) && ReadVec4Array(&body_.v4, 1); break;
            default: break;
            }
            if (!ok || !LeaveChunk(end))
                return false;
        }
        return true;
    }

    // Writes fixed values and does not look at body_, so the output is the same whatever was read
    // before. The chunks take 15, 13, 37 and 34 bytes with their headers, which after the 11-byte
    // root gives 110.
    bool WriteBody() override
    {
        if (failBody)
            return false;
        // The header's position is kept because the content length is not known yet. The header
        // goes out with size 0 and EndChunk returns to it to fill in the real size, here 4 + 5 =
        // 9.
        int start = Tell();
        const uint32_t seven = 7;
        const uint8_t later[5] = {0xEE, 1, 2, 3, 4};
        WriteChunkHeader(0x0100, 0);
        WriteU32Array(&seven, 1);
        WriteBytes(later, 5);
        EndChunk(start);
        start = Tell();
        WriteChunkHeader(0x0200, 0);
        WriteString("abc");
        WriteString("");
        EndChunk(start);
        start = Tell();
        WriteChunkHeader(0x0300, 0);
        // The children need start positions of their own, since the group's start is still wanted
        // for the last EndChunk. Their sizes are 2 + 2 * 4 = 10 and 9; with two 6-byte headers the
        // group's size becomes 31.
        const int inner = Tell();
        WriteChunkHeader(0x0301, 0);
        const uint16_t two = 2;
        const float floats[2] = {1.5f, -2.25f};
        WriteU16Array(&two, 1);
        WriteFloatArray(floats, 2);
        EndChunk(inner);
        const int unknown = Tell();
        WriteChunkHeader(0x0399, 0);
        const std::vector<uint8_t> filler(9, 0x55);
        WriteBytes(filler.data(), 9);
        EndChunk(unknown);
        EndChunk(start);
        start = Tell();
        WriteChunkHeader(0x0400, 0);
        const Vec3 v3(1, 2, 3);
        const Vec4 v4(4, 5, 6, 7);
        WriteVec3Array(&v3, 1);
        WriteVec4Array(&v4, 1);
        return EndChunk(start);
    }

    // When set, WriteBody gives up before it writes a byte of the body, which lets a test see the
    // failure travel up through Save.
    bool failBody = false;

private:
    bool ReadGroup()
    {
        uint16_t id;
        uint32_t size;
        // Only 0x0301 is known here; the rest of the group is skipped by the caller's seek.
        if (!ReadChunkHeader(id, size) || id != 0x0301)
            return false;
        const int end = EnterChunk(size);
        uint16_t count = 0;
        if (!ReadU16Array(&count, 1))
            return false;
        // The vector must have its full length before ReadFloatArray writes into it. The count is
        // 16 bits wide, so a damaged file can ask for at most 65535 floats here.
        body_.floats.resize(count);
        return ReadFloatArray(body_.floats.data(), count) && LeaveChunk(end);
    }

    Body& body_;
    uint16_t root_;
    std::string version_;
};

TEST(DcSerializerTest, WritesTheRootAndBodyByteForByte)
{
    Body body;
    TestSerializer writer(body);
    DcSerializer::OutputStream out;
    ASSERT_TRUE(writer.WriteToStream(out));
    // Root id 0x1001, size 4 (version length + 1, not the body's), "1.1".
    ASSERT_GE(out.Bytes().size(), 11u);
    // In order: 0110 is the id, 04000000 the size, 0300 the text length and 312e31 the text, so 2
    // + 4 + 2 + 3 = 11 bytes.
    EXPECT_EQ(ToHex(out.Bytes().data(), 11), "0110040000000300312e31");
    EXPECT_EQ(ToHex(out.Bytes()), ToHex(Fixture("chunk_body.bin")));

    // A root alone.
    class RootOnly : public TestSerializer {
    public:
        using TestSerializer::TestSerializer;
        // With nothing written after the root, the output is the same 11 bytes that stood in front
        // of the 99-byte body above, so the root's size does not depend on the body.
        bool WriteBody() override { return true; }
    };
    RootOnly root(body);
    DcSerializer::OutputStream rootOut;
    ASSERT_TRUE(root.WriteToStream(rootOut));
    EXPECT_EQ(ToHex(rootOut.Bytes()), "0110040000000300312e31");
    EXPECT_EQ(ToHex(rootOut.Bytes()), ToHex(Fixture("chunk_root_model.bin")));
}

TEST(DcSerializerTest, ReadsTheBodySkippingWhatItDoesNotKnow)
{
    Body body;
    TestSerializer reader(body);
    const std::vector<uint8_t> bytes = Fixture("chunk_body.bin");
    ASSERT_TRUE(reader.ReadFromMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(body.value, 7u);
    EXPECT_EQ(body.name, "abc");
    EXPECT_EQ(body.empty, "") << "a zero length reads as an empty text";
    EXPECT_EQ(body.floats, (std::vector<float>{1.5f, -2.25f}));
    EXPECT_EQ(body.v3, Vec3(1, 2, 3));
    EXPECT_EQ(body.v4, Vec4(4, 5, 6, 7));
    // The longer 0x0100 and the unknown 0x0399 did not derail the next chunks.
    EXPECT_EQ(body.order, (std::vector<uint16_t>{0x0100, 0x0200, 0x0300, 0x0400}));
    EXPECT_EQ(reader.Tell(), -1) << "streams are cleared after the operation";
}

TEST(DcSerializerTest, RefusesOtherTypesAndVersions)
{
    // Each row poses as one root id and version and tells whether the file may be read. The last
    // row expects "1." to fail against a file that is accepted as "1.1", so matching a leading
    // part is not enough. A root without a body passes because the body loop has nothing to read.
    struct Case {
        const char* file;
        uint16_t root;
        const char* version;
        bool ok;
    };
    const Case cases[] = {
        {"chunk_body.bin", 0x1001, "1.1", true},
        {"chunk_version_10.bin", 0x1001, "1.1", false},
        {"chunk_version_blank.bin", 0x1001, "1.1", false},
        {"chunk_other_root.bin", 0x1001, "1.1", false},
        {"chunk_world_root.bin", 0x4001, "1.0", true},
        {"chunk_world_root.bin", 0x4001, "1.1", false},
        {"chunk_root_model.bin", 0x1001, "1.1", true},
        {"chunk_root_model.bin", 0x1001, "1.", false},
    };
    for (const Case& c : cases) {
        Body body;
        TestSerializer reader(body, c.root, c.version);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        EXPECT_EQ(reader.ReadFromMemory(bytes.data(), bytes.size()), c.ok) << c.file << " as " << c.version;
        if (!c.ok) {
            EXPECT_TRUE(body.order.empty()) << c.file << ": the body is not read";
        }
    }
}

TEST(DcSerializerTest, RefusesSizesPastTheParentOrTheData)
{
    for (const char* file : {"chunk_past_end.bin", "chunk_past_parent.bin", "chunk_string_past_end.bin"}) {
        Body body;
        TestSerializer reader(body);
        const std::vector<uint8_t> bytes = Fixture(file);
        EXPECT_FALSE(reader.ReadFromMemory(bytes.data(), bytes.size())) << file;
        // ReadGroup sizes this vector before filling it, so finding it empty shows that the
        // refusal came before that step.
        EXPECT_TRUE(body.floats.empty()) << file;
    }
}

TEST(DcSerializerTest, EveryCutOfAFileFailsCleanly)
{
    const std::vector<uint8_t> bytes = Fixture("chunk_body.bin");
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        // A copy of exactly that length, so a read past it shows under ASan.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        Body body;
        TestSerializer reader(body);
        const bool ok = reader.ReadFromMemory(part.data(), part.size());
        // Cuts at a chunk boundary make a shorter valid file.
        const bool boundary = cut == 11 || cut == 11 + 15 || cut == 11 + 15 + 13 || cut == 11 + 15 + 13 + 37;
        // The accepted lengths are 11 (root alone), 26, 39 and 76, the ends of the root and the
        // first three chunks. Every other cut leaves a partial header or partial content. The full
        // length is outside the loop, and other tests cover it.
        EXPECT_EQ(ok, boundary) << "cut at " << cut << " of " << bytes.size();
    }
}

TEST(DcSerializerTest, ChunkHelpers)
{
    Body body;
    TestSerializer s(body);
    // Outside a read or write there is no stream: Tell answers -1 and the helpers refuse instead
    // of failing hard.
    EXPECT_EQ(s.Tell(), -1);
    EXPECT_FALSE(s.Seek(0, 0)) << "no stream";
    uint16_t u16 = 0;
    EXPECT_FALSE(s.ReadU16Array(&u16, 1));
    EXPECT_FALSE(s.WriteU16Array(&u16, 1));
    std::string text;
    EXPECT_FALSE(s.ReadString(text));

    // Inside a read: seek origins, peeking, a failed seek keeps the stream usable.
    class Probe : public TestSerializer {
    public:
        using TestSerializer::TestSerializer;
        bool ReadBody() override
        {
            // Each step pairs the returned answer with the position, since a refused seek must
            // also leave Tell where it was. The outcomes are collected here and checked after the
            // read has finished.
            const int start = Tell();
            results.push_back(Seek(0, 3) == false && Tell() == start);  // origin 3 moves nothing
            results.push_back(PeekChunkId() == 0x0100 && Tell() == start);
            // Origin 2 counts from the end, so -2 in the 110-byte file lands on 108. Going one
            // past the end, or before the start, is refused.
            results.push_back(Seek(-2, 2) && Tell() == static_cast<int>(Input()->Size()) - 2);
            results.push_back(!Seek(1, 2) && Tell() == static_cast<int>(Input()->Size()) - 2);
            results.push_back(!Seek(-1, 0));
            // Origin 1 counts from the current position. Six bytes is the length of a chunk
            // header, so this lands on the value 7 that the next step reads.
            results.push_back(Seek(start, 0) && Seek(6, 1) && Tell() == start + 6);
            uint32_t value = 0;
            results.push_back(ReadU32Array(&value, 1) && value == 7);
            // The end of the data is a valid position to seek to, but a read from there has to
            // fail.
            results.push_back(Seek(0, 2) && !ReadU32Array(&value, 1));
            results.push_back(Seek(start, 0) && ReadChunkHeader(id, size) && id == 0x0100 && size == 9);
            // Most of the body is still unread at this point. The read succeeds all the same,
            // because ReadBody's answer decides it and not the position reached.
            return true;
        }
        std::vector<bool> results;
        uint16_t id = 0;
        uint32_t size = 0;
    };
    Probe probe(body);
    const std::vector<uint8_t> bytes = Fixture("chunk_body.bin");
    ASSERT_TRUE(probe.ReadFromMemory(bytes.data(), bytes.size()));
    for (size_t i = 0; i < probe.results.size(); ++i)
        EXPECT_TRUE(probe.results[i]) << "step " << i;

    // Writing: an empty string is two zero bytes; EndChunk patches the size.
    class Writer : public TestSerializer {
    public:
        using TestSerializer::TestSerializer;
        bool WriteBody() override
        {
            const int start = Tell();
            WriteChunkHeader(0x0700, 0);
            WriteString("");
            const int before = Tell();
            // EndChunk steps back to fill in the size and must return to where writing stopped, or
            // the next chunk would overwrite this one. The later call with before + 2 names a
            // start past the last byte, where there is no header to fill in.
            const bool ok = EndChunk(start) && Tell() == before;
            return ok && !Seek(0, 3) && Tell() == before && !EndChunk(before + 2);
        }
    };
    Writer writer(body);
    DcSerializer::OutputStream out;
    ASSERT_TRUE(writer.WriteToStream(out));
    EXPECT_EQ(ToHex(out.Bytes()), "0110040000000300312e31" "000702000000" "0000");
}

TEST(DcSerializerTest, AChunkBoundsReadsUntilItIsLeft)
{
    // Walks into the group (0x0300), through both children, the last of
    // which ends where the group ends; reads past it must stay refused until
    // the group is left, after which 0x0400 reads normally.
    class Nested : public TestSerializer {
    public:
        using TestSerializer::TestSerializer;
        bool ReadBody() override
        {
            uint16_t id;
            uint32_t size;
            for (int skip = 0; skip < 2; ++skip) {  // 0x0100 and 0x0200
                if (!ReadChunkHeader(id, size) || !LeaveChunk(EnterChunk(size)))
                    return false;
            }
            steps.push_back(ReadChunkHeader(id, size) && id == 0x0300);
            const int group = EnterChunk(size);
            steps.push_back(ReadChunkHeader(id, size) && id == 0x0301);
            const int first = EnterChunk(size);
            // Larger than the 11 bytes asked for below, so the array itself would not be overrun
            // if that read were granted.
            uint8_t all[32];
            // Only 10 bytes in the child.
            steps.push_back(!ReadBytes(all, 11) && Tell() == first - 10);
            steps.push_back(LeaveChunk(first));
            steps.push_back(ReadChunkHeader(id, size) && id == 0x0399);
            const int last = EnterChunk(size);
            // The second child ends exactly at the group's end. That makes this the case where
            // leaving the child could wrongly lift the group's bound as well.
            steps.push_back(last == group);
            steps.push_back(LeaveChunk(last));
            uint32_t beyond = 0;
            // The group's bound holds after its last child.
            steps.push_back(!ReadU32Array(&beyond, 1));
            steps.push_back(LeaveChunk(group));
            steps.push_back(ReadChunkHeader(id, size) && id == 0x0400 && size == 28);
            return true;
        }
        std::vector<bool> steps;
    };
    Body body;
    Nested reader(body);
    const std::vector<uint8_t> bytes = Fixture("chunk_body.bin");
    ASSERT_TRUE(reader.ReadFromMemory(bytes.data(), bytes.size()));
    ASSERT_EQ(reader.steps.size(), 10u);
    for (size_t i = 0; i < reader.steps.size(); ++i)
        EXPECT_TRUE(reader.steps[i]) << "step " << i;
}

TEST(DcSerializerTest, FilesLoadAndSave)
{
    TempFolder folder;
    Body body;
    TestSerializer s(body);
    EXPECT_FALSE(s.Load(folder / "missing.bin"));
    const std::string empty = folder.Write("empty.bin", "");
    EXPECT_FALSE(s.Load(empty)) << "a zero-length file";
    EXPECT_TRUE(body.order.empty()) << "is not parsed";

    // Saving needs no earlier load, as WriteBody uses fixed values. Both loads before this one
    // failed, so the name is still "unset" until the saved file is read back.
    ASSERT_TRUE(s.Save(folder / "saved.bin"));
    EXPECT_EQ(ToHex(TempFolder::Read(folder / "saved.bin")), ToHex(Fixture("chunk_body.bin")));
    ASSERT_TRUE(s.Load(folder / "saved.bin"));
    EXPECT_EQ(body.name, "abc");

    // A body writer that fails makes the save fail.
    TestSerializer failing(body);
    failing.failBody = true;
    EXPECT_FALSE(failing.Save(folder / "failed.bin"));
    EXPECT_FALSE(s.Save(folder / "no/such/folder/x.bin"));
}

}  // namespace
