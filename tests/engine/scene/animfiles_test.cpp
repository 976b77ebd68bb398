/*
 * Tests the binary skeleton and UV animation files and the handle that loads them on demand. File
 * images are assembled in memory, read by the serializers, and in the round trips written again
 * and compared byte for byte; damaged images check what is refused and which line is printed. The
 * handle tests put such images into a temporary folder, where Load only records a path and the
 * first request for data reads the file. Copies of a handle share one record, which holds the
 * loaded data and the outcome. The last test reads prepared fixture files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Vexo/base/refcountable.h"
#include "Vexo/files/filesystem.h"
#include "engine/device/dcserializer.h"
#include "engine/device/debugoutput.h"
#include "engine/scene/animresource.h"
#include "engine/scene/dcskeletonanimation.h"
#include "engine/scene/dcskeletonanimserializer.h"
#include "engine/scene/dcuvanimation.h"
#include "engine/scene/dcuvanimdata.h"
#include "engine/scene/dcuvanimserializer.h"
#include "support/tempfolder.h"

namespace {

// Little-endian file images built field by field, chunk sizes patched.
class Bytes {
public:
    // Like the other writers it returns the object, so a file reads as one chain of fields in
    // order.
    Bytes& U8(uint8_t v)
    {
        b_.push_back(static_cast<char>(v));
        return *this;
    }
    // Copies the value's bytes as they lie in memory, so the image is little-endian only on a
    // little-endian machine.
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& F(float v) { return Raw(&v, 4); }
    // A 16-bit length followed by the characters, with no terminator. The length is cut to 16
    // bits, so names must stay below 65536 characters.
    Bytes& Str(const std::string& s)
    {
        U16(static_cast<uint16_t>(s.size()));
        b_ += s;
        return *this;
    }
    // Writes the id and a zero as the size, and remembers where that size lies so that Close can
    // fill it in.
    Bytes& Open(uint16_t id)
    {
        U16(id);
        open_.push_back(b_.size());
        return U32(0);
    }
    // Fills in the size of the chunk opened last, so nested chunks must be closed from the inside
    // out, and one must be open. The size counts only what follows the size field, not the six
    // bytes of id and size.
    Bytes& Close()
    {
        const size_t at = open_.back();
        open_.pop_back();
        const uint32_t size = static_cast<uint32_t>(b_.size() - at - 4);
        std::memcpy(&b_[at], &size, 4);
        return *this;
    }
    // Root chunk (size = version length + 1, never patched) and version.
    Bytes& Root(uint16_t id, const std::string& version)
    {
        // For "1.1" the size field says 4, though the string takes five bytes with its length.
        // Root id, size and version make 11 bytes in all, an offset the tests below rely on.
        U16(id).U32(static_cast<uint32_t>(version.size() + 1));
        return Str(version);
    }
    Bytes& Raw(const void* p, size_t n)
    {
        b_.append(static_cast<const char*>(p), n);
        return *this;
    }
    const std::string& Str() const { return b_; }

private:
    std::string b_;
    // Positions of the size fields of chunks still open, innermost last.
    std::vector<size_t> open_;
};

// Each key is eleven floats, 44 bytes. Time and translation x rise by one per key, so with base 1
// the x values are 1, 2, 3 and y stays 2.
void SkeletonKeys(Bytes& b, int n, float base)
{
    for (int k = 0; k < n; ++k) {
        b.F(static_cast<float>(k));                        // time
        b.F(0).F(0).F(0).F(1);                             // rotation
        b.F(1).F(1).F(1);                                  // scale
        b.F(base + k).F(2 * base).F(static_cast<float>(k)); // translation
    }
}

void SkeletonTrackChunk(Bytes& b, const std::string& name, uint16_t bone, int keys, float base = 1)
{
    // The count is written as given and the keys follow it, so a count of 0 yields a well-formed
    // chunk without keys.
    b.Open(0x2003).Str(name).U16(bone).U32(static_cast<uint32_t>(keys));
    SkeletonKeys(b, keys, base);
    b.Close();
}

// A skeleton file with the given tracks' key counts.
std::string SkeletonFile(float duration, const std::vector<int>& keys)
{
    Bytes b;
    // The animation chunk stays open while the tracks are added, so its size covers them. An empty
    // list gives a track count of 0, which the failure tests use.
    b.Root(0x2001, "1.1").Open(0x2002).F(duration).U16(static_cast<uint16_t>(keys.size()));
    for (size_t i = 0; i < keys.size(); ++i)
        SkeletonTrackChunk(b, "Bone" + std::to_string(i), static_cast<uint16_t>(10 + i), keys[i]);
    b.Close();
    return b.Str();
}

// Each key is nine floats, 36 bytes: time, four floats 0 0 0 1, scale 1 and 2, then offset. The
// offset's first part is half the key index, so key 1 has 0.5.
void UVTrackChunk(Bytes& b, uint16_t atomic, uint16_t material, uint8_t stage, uint8_t hold, int keys)
{
    b.Open(0x3003).U16(atomic).U16(material).U8(stage).U8(hold).U32(static_cast<uint32_t>(keys));
    for (int k = 0; k < keys; ++k)
        b.F(static_cast<float>(k)).F(0).F(0).F(0).F(1).F(1).F(2).F(0.5f * k).F(0.25f);
    b.Close();
}

// Each track gets two keys, at times 0 and 1, and its index as the atomic index.
std::string UVFile(float duration, int tracks)
{
    Bytes b;
    b.Root(0x3001, "1.2").Open(0x3002).F(duration).U16(static_cast<uint16_t>(tracks));
    for (int i = 0; i < tracks; ++i)
        UVTrackChunk(b, static_cast<uint16_t>(i), 1, 0, 0, 2);
    b.Close();
    return b.Str();
}

// A failed write is reported, but the bytes produced so far are still returned, so the caller's
// comparison fails as well.
std::string Written(DcSerializer& s)
{
    DcSerializer::OutputStream out;
    EXPECT_TRUE(s.WriteToStream(out));
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

} // namespace

// Reads a built file, checks the fields, then writes it again. Equal bytes show that the order of
// fields and the patched chunk sizes agree with the hand-built image.
TEST(SkeletonAnimFile, ReadsWhatItWritesWith44ByteKeys)
{
    const std::string file = SkeletonFile(2.5f, {3, 1});
    DcSkeletonAnimation a;
    DcSkeletonAnimSerializer reader(&a);
    ASSERT_TRUE(reader.ReadFromMemory(file.data(), file.size()));
    EXPECT_FLOAT_EQ(a.GetDuration(), 2.5f);
    ASSERT_EQ(a.GetTrackCount(), 2);
    SkeletonTrack* t = a.GetTrack(0);
    EXPECT_EQ(t->Name, "Bone0");
    EXPECT_EQ(t->BoneId, 10);
    ASSERT_EQ(t->GetKeyCount(), 3);
    EXPECT_EQ(t->GetKey(2)->time, 2);
    EXPECT_EQ(t->GetKey(2)->rotation.w, 1);
    // Base 1 plus key index 2 gives x = 3, while y is twice the base.
    EXPECT_EQ(t->GetKey(2)->translation.x, 3);
    EXPECT_EQ(t->GetKey(2)->translation.y, 2);
    EXPECT_EQ(a.GetTrack(1)->GetKeyCount(), 1);

    DcSkeletonAnimSerializer writer(&a);
    const std::string again = Written(writer);
    EXPECT_EQ(again, file);
    // Header 6 + version 2+3, chunk 6 + 4 + 2, track 6 + name 7 + 2 + 4 + 3 keys.
    const size_t firstTrack = 11 + 12;
    uint32_t trackSize = 0;
    // Two bytes past the start of the track chunk, behind its id, lies the size: 7 + 2 + 4 + 132 =
    // 145.
    std::memcpy(&trackSize, &again[firstTrack + 2], 4);
    EXPECT_EQ(trackSize, 7u + 2 + 4 + 3 * 44);
}

// The UV counterpart of the round trip above. One track has the hold flag set and one has it
// clear, so a writer that dropped it or fixed it to one value would be noticed.
TEST(UVAnimFile, RoundTripKeepsHoldFlagAnd36ByteKeys)
{
    Bytes b;
    b.Root(0x3001, "1.2").Open(0x3002).F(4).U16(2);
    UVTrackChunk(b, 3, 2, 1, 1, 2);
    UVTrackChunk(b, 0, 0, 0, 0, 1);
    b.Close();
    DcUVAnimData data;
    DcUVAnimSerializer reader(&data);
    ASSERT_TRUE(reader.ReadFromMemory(b.Str().data(), b.Str().size()));
    ASSERT_EQ(data.GetTrackCount(), 2);
    UVTrack* t = data.GetTrack(0);
    EXPECT_EQ(t->AtomicIndex, 3);
    EXPECT_EQ(t->MaterialIndex, 2);
    EXPECT_EQ(t->Stage, 1);
    EXPECT_EQ(t->Hold, 1);
    ASSERT_EQ(t->GetKeyCount(), 2);
    EXPECT_EQ(t->GetKey(1)->offset[0], 0.5f);
    EXPECT_EQ(t->GetKey(1)->scale[1], 2);
    EXPECT_EQ(data.GetTrack(1)->Hold, 0);

    DcUVAnimSerializer writer(&data);
    const std::string again = Written(writer);
    EXPECT_EQ(again, b.Str());
    uint32_t trackSize = 0;
    // Skips the 11-byte root, the 12 bytes of animation header and the track's id. The size is
    // then 10 bytes of fields plus 72 of keys, 82.
    std::memcpy(&trackSize, &again[11 + 12 + 2], 4);
    EXPECT_EQ(trackSize, 2u + 2 + 1 + 1 + 4 + 2 * 36);

    DcUVAnimData back;
    DcUVAnimSerializer reread(&back);
    ASSERT_TRUE(reread.ReadFromMemory(again.data(), again.size()));
    EXPECT_EQ(back.GetTrack(0)->Hold, 1);
}

// These faults lie in the animation chunk itself and so fail the whole read, unlike a fault in a
// single track. The expected texts, "animationt" included, must match the printed output letter
// for letter.
TEST(SkeletonAnimFile, BadAnimationChunksFailWithTheirLine)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::string file;
        const char* line;
    };
    Bytes wrongId;
    wrongId.Root(0x2001, "1.1").Open(0x2009).F(1).U16(1).Close();
    // NaN has a row of its own because it compares false with everything: a plain test for "less
    // than or equal to 0" would let it pass.
    const Case cases[] = {
        {"duration 0", SkeletonFile(0, {1}), "Read animationt failed(invalid duration)"},
        {"negative duration", SkeletonFile(-1, {1}), "Read animationt failed(invalid duration)"},
        {"NaN duration", SkeletonFile(nan, {1}), "Read animationt failed(invalid duration)"},
        {"no tracks", SkeletonFile(1, {}), "Read animationt failed(invalid track count)"},
        {"wrong chunk id", wrongId.Str(), "Read animationt failed(invalid chunk id)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebugOutput::Capture capture;
        DcSkeletonAnimation a;
        DcSkeletonAnimSerializer reader(&a);
        EXPECT_FALSE(reader.ReadFromMemory(c.file.data(), c.file.size()));
        EXPECT_TRUE(capture.Contains(std::string("DcSkeletonAnimSerializer: ") + c.line)) << capture.Text();
    }
}

// The damaged track sits between two good ones. Loading C with its four keys proves that the
// reader finds the next chunk after giving up on the one before.
TEST(SkeletonAnimFile, BadTrackStaysEmptyAndTheOthersLoad)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::function<void(Bytes&)> badTrack;
        const char* line;  // null: no line expected
    };
    const Case cases[] = {
        {"zero keys", [](Bytes& b) { SkeletonTrackChunk(b, "Bad", 5, 0); },
         "DcSkeletonAnimSerializer: Read animationt track failed(invalid keyframe count)"},
        {"2^31 keys",
         [](Bytes& b) {
             // 2^31 is negative as a signed 32-bit number, and times 44 it wraps to 0 in 32 bits,
             // so a size check done in that width would see nothing wrong.
             b.Open(0x2003).Str("Bad").U16(5).U32(0x80000000u);
             SkeletonKeys(b, 1, 0);
             b.Close();
         },
         "DcSkeletonAnimSerializer: Read animationt track failed(invalid keyframe count)"},
        {"wrong track id",
         [](Bytes& b) {
             b.Open(0x2004).Str("Bad").U16(5).U32(1);
             SkeletonKeys(b, 1, 0);
             b.Close();
         },
         "DcSkeletonAnimSerializer: Read animationt track failed(invalid chunk id)"},
        {"NaN key",
         [nan](Bytes& b) {
             b.Open(0x2003).Str("Bad").U16(5).U32(1);
             // Time 0, then NaN as the first rotation value; nine more floats complete the eleven
             // of one key.
             b.F(0).F(nan);
             for (int i = 0; i < 9; ++i)
                 b.F(0);
             b.Close();
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b;
        // The count of 3 includes the damaged track.
        b.Root(0x2001, "1.1").Open(0x2002).F(1).U16(3);
        SkeletonTrackChunk(b, "A", 1, 2);
        c.badTrack(b);
        SkeletonTrackChunk(b, "C", 3, 4);
        b.Close();
        DebugOutput::Capture capture;
        DcSkeletonAnimation a;
        DcSkeletonAnimSerializer reader(&a);
        ASSERT_TRUE(reader.ReadFromMemory(b.Str().data(), b.Str().size()));
        ASSERT_EQ(a.GetTrackCount(), 3);
        EXPECT_EQ(a.GetTrack(0)->GetKeyCount(), 2);
        // The damaged track keeps its slot, so the tracks behind it keep their indices.
        EXPECT_EQ(a.GetTrack(1)->GetKeyCount(), 0);
        // Wholly empty, so that writing it and reading it again gives the same file.
        EXPECT_EQ(a.GetTrack(1)->Name, "");
        EXPECT_EQ(a.GetTrack(1)->BoneId, 0);
        EXPECT_EQ(a.GetTrack(2)->GetKeyCount(), 4);
        EXPECT_EQ(a.GetTrack(2)->Name, "C");
        if (c.line) {
            EXPECT_TRUE(capture.Contains(c.line)) << capture.Text();
        }
    }
}

// A second animation chunk follows the first with another duration and track count, so anything
// taken from it would show in the checks.
TEST(SkeletonAnimFile, OnlyTheFirstAnimationChunkIsRead)
{
    Bytes b;
    b.Root(0x2001, "1.1").Open(0x2002).F(1).U16(1);
    SkeletonTrackChunk(b, "First", 1, 2);
    b.Close().Open(0x2002).F(9).U16(2);
    SkeletonTrackChunk(b, "Second", 1, 2);
    SkeletonTrackChunk(b, "Third", 1, 2);
    b.Close();
    DcSkeletonAnimation a;
    DcSkeletonAnimSerializer reader(&a);
    ASSERT_TRUE(reader.ReadFromMemory(b.Str().data(), b.Str().size()));
    EXPECT_EQ(a.GetDuration(), 1);
    ASSERT_EQ(a.GetTrackCount(), 1);
    EXPECT_EQ(a.GetTrack(0)->Name, "First");

    // The same for UV files.
    const std::string uv = UVFile(2, 1) + UVFile(5, 3).substr(11);
    DcUVAnimData data;
    DcUVAnimSerializer uvReader(&data);
    // The second UV file was appended without its first 11 bytes, the root header, which leaves a
    // bare animation chunk behind the first.
    ASSERT_TRUE(uvReader.ReadFromMemory(uv.data(), uv.size()));
    EXPECT_EQ(data.GetDuration(), 2);
    EXPECT_EQ(data.GetTrackCount(), 1);
}

// Feeds each proper prefix of both files, from length 0 up, to both readers. A track cut short
// fails the whole read, whereas a complete track with bad content only stays empty.
TEST(AnimFiles, EveryTruncationFailsWithoutHarm)
{
    const std::string files[] = {SkeletonFile(1, {2, 3}), UVFile(1, 2)};
    for (const std::string& file : files) {
        for (size_t n = 0; n < file.size(); ++n) {
            SCOPED_TRACE(n);
            // Collects the failure lines of each attempt, which are not checked here.
            DebugOutput::Capture quiet;
            DcSkeletonAnimation a;
            DcSkeletonAnimSerializer s(&a);
            EXPECT_FALSE(s.ReadFromMemory(file.data(), n));
            DcUVAnimData d;
            DcUVAnimSerializer u(&d);
            EXPECT_FALSE(u.ReadFromMemory(file.data(), n));
        }
    }
}

// The readers tell the types apart by the root id, 0x2001 for skeletons and 0x3001 for UV files.
TEST(AnimFiles, EachReaderRefusesTheOtherType)
{
    const std::string skeleton = SkeletonFile(1, {1});
    const std::string uv = UVFile(1, 1);
    DcUVAnimData d;
    DcUVAnimSerializer u(&d);
    EXPECT_FALSE(u.ReadFromMemory(skeleton.data(), skeleton.size()));
    DcSkeletonAnimation a;
    DcSkeletonAnimSerializer s(&a);
    EXPECT_FALSE(s.ReadFromMemory(uv.data(), uv.size()));
}

TEST(AnimFiles, WritersReportFailure)
{
    // A bone name longer than a string can hold cannot be written.
    DcSkeletonAnimation a;
    a.AllocateTracks(1, 1);
    // The length in front of a string has 16 bits, at most 65535. Cut to that width, 70000 would
    // become 4464 and the file would no longer be readable, so the write has to fail.
    a.GetTrack(0)->Init(1, std::string(70000, 'x'), 1);
    DcSkeletonAnimSerializer writer(&a);
    DcSerializer::OutputStream out;
    EXPECT_FALSE(writer.WriteToStream(out));
}

// ---- Handles ---------------------------------------------------------------

class AnimResourceTest : public ::testing::Test {
protected:
    // Returns the full path of the written file, ready for Load. GoogleTest makes a new fixture
    // object for each test, so a folder is not shared between tests.
    std::string Put(const std::string& name, const std::string& bytes) { return folder_.Write(name, bytes); }
    TempFolder folder_;
};

TEST_F(AnimResourceTest, LoadOnlyRecordsThePath)
{
    // No name, or a folder's (a set written with it would name the folder
    // and lose the animation's own keys on the next read).
    for (const std::string& name : {std::string(), std::string("missing.anm/"), folder_ / "anims\\"}) {
        SCOPED_TRACE(name);
        // After a refused Load the handle is empty, not failed: it has no record, so EnsureLoaded
        // and MakeDelta have nothing to act on and return false.
        AnimResource empty;
        EXPECT_FALSE(empty.Load(name));
        EXPECT_TRUE(empty.IsEmpty());
        EXPECT_EQ(empty.GetFileName(), "");
        EXPECT_TRUE(empty.IsAbsolute());
        EXPECT_FALSE(empty.HasFailed());
        EXPECT_EQ(empty.GetMemorySize(), 16);
        EXPECT_FALSE(empty.EnsureLoaded());
        EXPECT_FALSE(empty.MakeDelta());
    }

    // A file that does not exist yet: nothing is read at Load.
    AnimResource h;
    const std::string path = folder_ / "late.anm";
    ASSERT_TRUE(h.Load(path));
    EXPECT_EQ(h.GetFileName(), path);
    // Written only after Load has succeeded, so the data checked below can only have been read by
    // EnsureLoaded.
    Put("late.anm", SkeletonFile(3, {2}));
    ASSERT_TRUE(h.EnsureLoaded());
    EXPECT_EQ(h.GetDuration(), 3);
    ASSERT_NE(h.GetSkeletonAnimation(), nullptr);
    EXPECT_EQ(h.GetUVAnimData(), nullptr);
    EXPECT_EQ(h.GetMemorySize(), 68 + h.GetSkeletonAnimation()->GetMemorySize());
}

// A file is tried as a skeleton and as a UV animation. At most one of the two getters returns
// data, and a failed handle reports duration 0.
TEST_F(AnimResourceTest, FilesEndAsSkeletonUVOrFailed)
{
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file
        bool loads;
        bool skeleton;
        float duration;
        const char* line;  // expected in the output, null: no output at all
    };
    const Case cases[] = {
        {"skeleton", SkeletonFile(2, {1}), true, true, 2, nullptr},
        {"uv", UVFile(1.5f, 1), true, false, 1.5f, nullptr},
        {"duration 0", SkeletonFile(0, {1}), false, false, 0,
         "DcSkeletonAnimSerializer: Read animationt failed(invalid duration).\n"},
        {"missing", "", false, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder_ / (std::string(c.what) + ".anm");
        if (!c.bytes.empty())
            Put(std::string(c.what) + ".anm", c.bytes);
        // The text is compared as a whole, so the UV row also proves that a reader refusing the
        // other type's root prints nothing.
        DebugOutput::Capture capture;
        AnimResource h;
        ASSERT_TRUE(h.Load(path));
        EXPECT_EQ(h.EnsureLoaded(), c.loads);
        EXPECT_EQ(h.HasFailed(), !c.loads);
        EXPECT_EQ(h.GetDuration(), c.duration);
        EXPECT_EQ(h.GetSkeletonAnimation() != nullptr, c.loads && c.skeleton);
        EXPECT_EQ(h.GetUVAnimData() != nullptr, c.loads && !c.skeleton);
        if (c.line)
            EXPECT_EQ(capture.Text(), c.line);
        else
            EXPECT_EQ(capture.Text(), "");
    }
}

// Failure is stored in the record, so a file that cannot be read costs one attempt, not one for
// each request.
TEST_F(AnimResourceTest, AFailedRecordIsNeverRetried)
{
    const std::string path = Put("bad.anm", SkeletonFile(0, {1}));
    AnimResource h;
    ASSERT_TRUE(h.Load(path));
    EXPECT_FALSE(h.EnsureLoaded());
    // Even once the file is good, the record stays failed.
    Put("bad.anm", SkeletonFile(1, {1}));
    DebugOutput::Capture capture;
    // The file on disk is good by now. Both the false result and the empty output show that it was
    // not read again.
    EXPECT_FALSE(h.EnsureLoaded());
    EXPECT_TRUE(h.HasFailed());
    EXPECT_EQ(capture.Text(), "");
    // A new Load makes a new record.
    ASSERT_TRUE(h.Load(path));
    EXPECT_TRUE(h.EnsureLoaded());
}

// Follows two counts: how many handles share the record, and how many references hold the data.
// The record owns one data reference, given up when the last handle lets go.
TEST_F(AnimResourceTest, CopiesShareOneRecordFreedAtTheLastRelease)
{
    const std::string path = Put("uv.anm", UVFile(1, 1));
    // Both orders are run because the record must not depend on the handle that created it.
    for (bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst);
        AnimResource a;
        ASSERT_TRUE(a.Load(path));
        AnimResource b(a);
        AnimResource c;
        c = a;
        EXPECT_EQ(a.GetShareCount(), 3);
        c.Release();
        // Loading through one copy loads for all: the data is the same.
        DcUVAnimData* data = a.GetUVAnimData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(b.GetUVAnimData(), data);
        // A reference of the test's own keeps the data alive past the last release, so that its
        // count can still be read.
        RefPtr<DcUVAnimData> watch(data);
        ASSERT_EQ(data->RefCount(), 2);
        (firstGoesFirst ? a : b).Release();
        // Still the record and the watch, since the other handle keeps the record alive.
        EXPECT_EQ(data->RefCount(), 2);
        EXPECT_EQ((firstGoesFirst ? b : a).GetShareCount(), 1);
        (firstGoesFirst ? b : a).Release();
        // The record is gone and has dropped its reference; only the watch remains.
        EXPECT_EQ(data->RefCount(), 1);
        EXPECT_EQ(a.GetDuration(), 0);
        EXPECT_EQ(b.GetDuration(), 0);
    }
    // Self-assignment keeps the record.
    AnimResource h;
    ASSERT_TRUE(h.Load(path));
    AnimResource& same = h;
    // The record has a single share here. An assignment that released it before taking the new
    // share would free the very record it is about to use.
    h = same;
    EXPECT_EQ(h.GetShareCount(), 1);
    EXPECT_TRUE(h.EnsureLoaded());
}

TEST_F(AnimResourceTest, BoundUVStateOutlivesTheLastHandle)
{
    const std::string path = Put("uv.anm", UVFile(2, 2));
    DcUVAnimation state;
    {
        AnimResource h;
        ASSERT_TRUE(h.Load(path));
        // Bind must take a reference of its own, because the handle and its record are gone at the
        // end of this block.
        state.Bind(h.GetUVAnimData());
    }
    // The handle is gone; the clump's state still samples live data.
    ASSERT_NE(state.GetData(), nullptr);
    EXPECT_EQ(state.GetData()->GetTrackCount(), 2);
    state.SetTime(1, false);
    // At time 1 the track is on its second key, whose offset is 0.5 * 1.
    EXPECT_FLOAT_EQ(state.GetTrack(1)->offset[0], 0.5f);
    state.Clear();
}

// MakeDelta on an unread record is remembered there and applied when the file is read. The read
// goes through a copy to show that the request belongs to the record, not to the handle that made
// it.
TEST_F(AnimResourceTest, MakeDeltaBeforeLoadingConvertsOnceAfterLoading)
{
    const std::string path = Put("walk.anm", SkeletonFile(1, {3}));
    AnimResource h;
    ASSERT_TRUE(h.Load(path));
    h.SetTime(0.5f);
    EXPECT_TRUE(h.MakeDelta());
    EXPECT_FALSE(h.IsAbsolute());
    // MakeDelta also sets the handle's time back from 0.5 to 0.
    EXPECT_EQ(h.GetTime(), 0);
    AnimResource copy(h);
    DcSkeletonAnimation* a = copy.GetSkeletonAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->IsRelative());
    // Keys (base 1): translation x 1, 2, 3 becomes 0, 1, 2.
    EXPECT_EQ(a->GetTrack(0)->GetKey(0)->translation.x, 0);
    EXPECT_EQ(a->GetTrack(0)->GetKey(2)->translation.x, 2);
    // Asking again still succeeds and leaves the values alone.
    EXPECT_TRUE(h.MakeDelta());
    EXPECT_EQ(a->GetTrack(0)->GetKey(2)->translation.x, 2);

    // After loading, MakeDelta converts at once.
    AnimResource late;
    ASSERT_TRUE(late.Load(path));
    DcSkeletonAnimation* b = late.GetSkeletonAnimation();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsRelative());
    // The data is already in memory, so it is converted in place: b, fetched before the call, sees
    // the change.
    EXPECT_TRUE(late.MakeDelta());
    EXPECT_TRUE(b->IsRelative());
    EXPECT_EQ(b->GetTrack(0)->GetKey(2)->translation.x, 2);
}

// The path is made absolute when Load is called, not when the file is read. That is why
// EnsureLoaded still finds the file after the directory has been changed back.
TEST_F(AnimResourceTest, RelativePathsResolveAgainstTheCurrentDirectory)
{
    Put("anims/run.anm", SkeletonFile(1, {1}));
    FileSystem::PushDirectory();
    // Makes the folder of the given path current and returns the file part; x need not exist.
    ASSERT_EQ(FileSystem::EnterFileDirectory(folder_ / "x"), "x");
    const std::string before = FileSystem::GetCurrentDirectory();
    AnimResource h;
    ASSERT_TRUE(h.Load("anims/run.anm"));
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), before);
    FileSystem::PopDirectory();
    EXPECT_EQ(h.GetFileName(), folder_.Path() + "/anims/run.anm");
    EXPECT_TRUE(h.EnsureLoaded());
}

// ---- Files from the fixture generator --------------------------------------

namespace {
// The build must define MORV_SOURCE_DIR as the root of the source tree.
std::string Fixture(const char* name) { return std::string(MORV_SOURCE_DIR) + "/tests/engine/fixtures/" + name; }
} // namespace

// One capture serves the whole test and its text is compared exactly, so each load that should be
// silent also has to leave the output unchanged.
TEST(AnimFixtures, GeneratedFilesReadAsWritten)
{
    DebugOutput::Capture capture;
    AnimResource walk;
    ASSERT_TRUE(walk.Load(Fixture("anim_walk.ska")));
    DcSkeletonAnimation* a = walk.GetSkeletonAnimation();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(walk.GetDuration(), 1);
    ASSERT_EQ(a->GetTrackCount(), 2);
    SkeletonTrack* hip = a->FindTrack("hip");
    ASSERT_NE(hip, nullptr);
    EXPECT_EQ(hip->BoneId, 1);
    ASSERT_EQ(hip->GetKeyCount(), 3);
    // The sine of 45 degrees, as in a quaternion for a quarter turn about y.
    EXPECT_FLOAT_EQ(hip->GetKey(1)->rotation.y, 0.70710677f);
    EXPECT_EQ(hip->GetKey(1)->translation.y, 1.25f);
    EXPECT_EQ(a->GetTrack(1)->GetKey(1)->scale.y, 2);
    EXPECT_EQ(capture.Text(), "");

    AnimResource zeroKeys;
    ASSERT_TRUE(zeroKeys.Load(Fixture("anim_zero_keys.ska")));
    ASSERT_TRUE(zeroKeys.EnsureLoaded());
    // The track without keys does not spoil its neighbour or the load: the first track has its
    // three keys and the second stays empty.
    EXPECT_EQ(zeroKeys.GetSkeletonAnimation()->GetTrack(0)->GetKeyCount(), 3);
    EXPECT_EQ(zeroKeys.GetSkeletonAnimation()->GetTrack(1)->GetKeyCount(), 0);
    EXPECT_EQ(capture.Text(),
              "DcSkeletonAnimSerializer: Read animationt track failed(invalid keyframe count).\n");

    // Drops the line printed for the previous file, so that the comparison below sees only this
    // one.
    capture.Clear();
    AnimResource zeroDuration;
    ASSERT_TRUE(zeroDuration.Load(Fixture("anim_zero_duration.ska")));
    EXPECT_FALSE(zeroDuration.EnsureLoaded());
    EXPECT_TRUE(zeroDuration.HasFailed());
    // Tried as a UV file too, which refuses it at the root without a line.
    EXPECT_EQ(capture.Text(), "DcSkeletonAnimSerializer: Read animationt failed(invalid duration).\n");

    AnimResource scroll;
    ASSERT_TRUE(scroll.Load(Fixture("anim_scroll.uva")));
    DcUVAnimData* uv = scroll.GetUVAnimData();
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(scroll.GetDuration(), 2);
    ASSERT_EQ(uv->GetTrackCount(), 2);
    EXPECT_EQ(uv->GetTrack(0)->Hold, 0);
    EXPECT_EQ(uv->GetTrack(1)->Hold, 1);
    EXPECT_EQ(uv->GetTrack(1)->AtomicIndex, 1);
    EXPECT_EQ(uv->GetTrack(1)->MaterialIndex, 2);
    EXPECT_EQ(uv->GetTrack(1)->Stage, 1);
    // Key 1 of the first track, read through a handle that found the file to be of the UV type.
    EXPECT_EQ(uv->GetTrack(0)->GetKey(1)->offset[1], 0.5f);
}
