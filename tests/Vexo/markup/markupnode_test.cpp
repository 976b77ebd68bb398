/*
 * Exercises a tree of named nodes that carry a value, a comment, child nodes and a search cursor,
 * together with the two forms the tree is stored in: XML text and a length-prefixed binary layout.
 * The tests run from operations in memory, through XML, to the binary form. Round trips build a
 * tree, write it, read it into another node and compare the DumpTree text of both, while
 * table-driven cases feed hand-made input and check the return value and the tree left behind, on
 * failure too. Tests that touch the disk share a fixture which gives them a scratch folder and
 * deletes the files whose names went through Path.
 */
#include "Vexo/markup/markupnode.h"

#include "Vexo/files/filesystem.h"
#include "Vexo/files/ifilesystem.h"
#include "support/hexbytes.h"
#include "support/markupdump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

// A scratch folder on disk, used through the stdio file system.
class MarkupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The file system is reset before the folder is made, so a file system left in place by an
        // earlier test does not carry over into this one.
        FileSystem::Reset();
        std::string pattern = ::testing::TempDir() + "markupXXXXXX";
        // mkdtemp replaces the six X characters inside the buffer it is given, so it needs the
        // writable string and not a literal. If it fails, the fatal assertion ends SetUp before
        // dir_ is set, and the test body does not run.
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        dir_ = pattern + "/";
    }
    void TearDown() override
    {
        // The files go first because rmdir only removes an empty folder. A file that a test
        // creates without going through Path stays behind and keeps the folder on disk. A
        // registered name that was never written only makes remove fail, and that result is
        // ignored.
        for (const std::string& file : files_) std::remove(file.c_str());
        rmdir(dir_.c_str());
    }

    // Registers the name for deletion before anything is written, so a test that stops halfway
    // still has its files removed. It creates nothing itself.
    std::string Path(const std::string& name)
    {
        files_.push_back(dir_ + name);
        return files_.back();
    }
    std::string WriteBytes(const std::string& name, const std::string& bytes)
    {
        const std::string path = Path(name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller opens it. Binary mode and the string's own length keep line
        // breaks and zero bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Ends with a slash, so a file name can be appended directly.
    std::string dir_;
    std::vector<std::string> files_;
};

// The value holds two characters that XML must escape, so a round trip through text exercises
// escaping as well as structure.
MarkupNode ExampleTree()
{
    MarkupNode root("a");
    root.AddChild("b", "x<y&z");
    return root;
}

// Puts all the opening pieces before all the closing ones: two levels of "<a>" and "</a>" give
// "<a><a></a></a>". The result is well formed, so depth is the only ground for refusing it.
std::string Nested(int levels, const std::string& open, const std::string& close)
{
    std::string text;
    for (int i = 0; i < levels; ++i) text += open;
    for (int i = 0; i < levels; ++i) text += close;
    return text;
}

// ---- Tree operations -------------------------------------------------------

TEST(MarkupNode, ChildFindsFirstOrAppendsExactlyOne)
{
    // Two children share a name on purpose: the lookup has to return the earlier one and leave the
    // count at two.
    MarkupNode root;
    root.AddChild("k", "first");
    root.AddChild("k", "second");
    EXPECT_EQ(root.Child("k")->Value(), "first");
    EXPECT_EQ(root.ChildCount(), 2u);

    // No child has this name, so the lookup itself adds one at the end, at index 2. Looking up a
    // name with Child therefore changes the tree, whereas FindChild returns null for a missing
    // name.
    MarkupNode* added = root.Child(std::string("new"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(root.ChildCount(), 3u);
    EXPECT_EQ(added, &root.ChildAt(2));
    EXPECT_EQ(root.Child("new"), added) << "the second call finds the child the first appended";
    EXPECT_EQ(root.ChildCount(), 3u);
}

// Values short enough to live inside the node and longer ones alike: set,
// read as a string and as a view, copied, moved and cleared.
TEST(MarkupNode, ValuesOfEveryLengthSetCopyMoveAndClear)
{
    for (const char* text : {"", "7", "seven!!", "eight!!!", "a value longer than fifteen bytes", "x\0y"}) {
        const std::string value = std::string(text) == "x\\0y" ? std::string("x\0y", 3) : text;
        SCOPED_TRACE(value);
        MarkupNode node("n", value);
        EXPECT_EQ(node.Value(), value);
        EXPECT_EQ(node.ValueView(), value);
        const MarkupNode copy(node);
        EXPECT_EQ(copy.Value(), value);
        MarkupNode moved(std::move(node));
        EXPECT_EQ(moved.ValueView(), value);
        // A moved-from node has to read as empty, and the next step assigns to it, so it must also
        // remain usable.
        EXPECT_TRUE(node.ValueView().empty());
        node = copy;
        EXPECT_EQ(node.Value(), value);
        moved.Clear();
        EXPECT_EQ(moved.Value(), "");
        EXPECT_EQ(moved.ValueView(), "");
        // Doubling the value takes "eight!!!" from 8 bytes to 16, so a node that was just cleared
        // has to accept a value of a different length from the one it held.
        moved.SetValue(value + value);
        EXPECT_EQ(moved.Value(), value + value);
    }
    // A reference to the value follows later SetValue calls, as a string
    // member's would.
    MarkupNode node("n", "a value longer than fifteen bytes");
    const std::string& value = node.Value();
    node.SetValue("short");
    EXPECT_EQ(value, "short");
    // A new member that pushes the node past 32 bytes fails here.
    EXPECT_LE(sizeof(MarkupNode), 32u);
}

TEST(MarkupNode, FindNextChildWalksOneNameAndEndsAtMinusOne)
{
    MarkupNode root;
    // The name x stands at indexes 0, 2 and 5. FindChild sets the cursor to 0, the next two steps
    // move it to 2 and 5, and the third finds nothing and sets it to -1.
    for (const char* name : {"x", "y", "x", "z", "y", "x"}) root.AddChild(name);
    EXPECT_EQ(root.FindChild("x"), &root.ChildAt(0));
    EXPECT_EQ(root.FindNextChild(), &root.ChildAt(2));
    EXPECT_EQ(root.FindNextChild(), &root.ChildAt(5));
    EXPECT_EQ(root.FindNextChild(), nullptr);
    EXPECT_EQ(root.Cursor(), -1);
    // An ended walk stays ended: a further step must not start again from the first child.
    EXPECT_EQ(root.FindNextChild(), nullptr) << "with the cursor at -1";

    EXPECT_EQ(root.FindChild("X"), nullptr) << "names compare case-sensitively";
    EXPECT_EQ(root.Cursor(), -1);

    // Removing children behind the cursor's back must not read past the end.
    root.FindChild("x");
    // These two steps bring the cursor to index 5. Cutting the list to two children then leaves it
    // pointing beyond the end, which the next step has to notice.
    root.FindNextChild();
    root.FindNextChild();
    root.Children().resize(2);
    EXPECT_EQ(root.FindNextChild(), nullptr);
}

TEST(MarkupNode, AFindStartsAFreshWalkWhereverTheLastOneStood)
{
    // A find that comes up empty ends the walk in progress, and a find of
    // another name walks that name alone, wherever the cursor stood.
    const struct {
        const char* what;
        int stepsBefore;   // FindNextChild calls after FindChild("x")
        const char* found; // the name looked for next
        int first;         // the child it finds, -1 for none
        int next;          // what FindNextChild then gives, -1 for none
    } cases[] = {
        {"empty find on the first x", 0, "w", -1, -1},
        {"empty find on the middle x", 1, "w", -1, -1},
        {"empty find on the last x", 2, "w", -1, -1},
        {"empty find, wrong case", 1, "X", -1, -1},
        {"y from the middle x", 1, "y", 1, 4},
        {"z from the last x", 2, "z", 3, -1},
        {"x again from the middle", 1, "x", 0, 2},
    };
    for (const auto& c : cases) {
        MarkupNode root;
        for (const char* name : {"x", "y", "x", "z", "y", "x"}) root.AddChild(name);
        root.FindChild("x");
        // With the walk begun at index 0, zero, one or two steps leave the cursor on index 0, 2 or
        // 5.
        for (int i = 0; i < c.stepsBefore; ++i) root.FindNextChild();
        // The search has to begin at the first child, not at the cursor. In the "z from the last
        // x" case the cursor stands at 5 and z is at 3, so a search onward from the cursor would
        // miss it.
        MarkupNode* first = root.FindChild(c.found);
        EXPECT_EQ(first, c.first < 0 ? nullptr : &root.ChildAt(c.first)) << c.what;
        EXPECT_EQ(root.Cursor(), c.first) << c.what;
        MarkupNode* next = root.FindNextChild();
        EXPECT_EQ(next, c.next < 0 ? nullptr : &root.ChildAt(c.next)) << c.what;
    }
}

TEST(MarkupNode, CopyIsDeepAndKeepsTheCursor)
{
    MarkupNode root("r", "v");
    root.SetComment("c");
    root.AddChild("a").AddChild("deep", "1");
    root.AddChild("a");
    // Moves the cursor to the second "a", index 1. That differs from both the first child and the
    // ended state, so a copy that reset its cursor would be noticed.
    root.FindChild("a");
    root.FindNextChild();

    MarkupNode copy(root);
    EXPECT_EQ(DumpTree(copy), DumpTree(root));
    EXPECT_EQ(copy.Cursor(), 1);
    // Changes a grandchild, because a copy that shared anything below the first level would alter
    // the original here.
    copy.ChildAt(0).ChildAt(0).SetValue("changed");
    EXPECT_EQ(root.ChildAt(0).ChildAt(0).Value(), "1");
    copy.SetComment("other");
    EXPECT_EQ(root.Comment(), "c") << "comments are copied, not shared";
}

TEST(MarkupNode, AssignmentCopiesAndMovesCommentsAndAcceptsItsOwnDescendant)
{
    MarkupNode root("r");
    root.SetComment("top");
    MarkupNode& a = root.AddChild("a", "1");
    a.SetComment("on a");
    a.AddChild("b", "2").SetComment("on b");

    MarkupNode assigned("x");
    // The target already has a comment, so the assignment must replace the old one and not merely
    // fill an empty place.
    assigned.SetComment("old");
    assigned = root;
    EXPECT_EQ(DumpTree(assigned), DumpTree(root));

    MarkupNode moved(std::move(assigned));
    EXPECT_EQ(DumpTree(moved), DumpTree(root));

    // A node given a copy of its own child: the child is read before the
    // node lets go of it.
    moved = moved.ChildAt(0);
    EXPECT_EQ(moved.Name(), "a");
    EXPECT_EQ(moved.Comment(), "on a");
    ASSERT_EQ(moved.ChildCount(), 1u);
    EXPECT_EQ(moved.ChildAt(0).Comment(), "on b");

    // An emptied comment and a cleared node read as having none.
    moved.SetComment("");
    EXPECT_EQ(moved.Comment(), "");
    moved.ChildAt(0).Clear();
    EXPECT_EQ(moved.ChildAt(0).Comment(), "");
}

// ---- XML -------------------------------------------------------------------

TEST_F(MarkupFileTest, XmlSavesByteExactAndLoadsBackEqual)
{
    const MarkupNode tree = ExampleTree();
    const std::string path = Path("a.xml");
    ASSERT_TRUE(tree.SaveFile(path, false, false));
    EXPECT_EQ(ReadBytes(path),
              "<?xml version='1.0'?>\r\n"
              "<a>\r\n"
              "  <b>x&lt;y&amp;z</b>\r\n"
              "</a>\r\n");

    MarkupNode loaded;
    // LoadFile is not told the format. The same call reads XML with or without a byte order mark,
    // UTF-16 text and the binary form, so it has to tell them apart by the content.
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(DumpTree(loaded), DumpTree(tree));
}

TEST_F(MarkupFileTest, XmlWithUtf8FlagStartsWithByteOrderMark)
{
    MarkupNode tree("a");
    tree.AddChild("t", "星河電");
    const std::string path = Path("bom.xml");
    ASSERT_TRUE(tree.SaveFile(path, false, true));
    const std::string bytes = ReadBytes(path);
    // For this tree the flag adds the three mark bytes and changes nothing else in the document.
    EXPECT_EQ(bytes, "\xEF\xBB\xBF" + tree.ToXmlDocument());

    MarkupNode loaded;
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(DumpTree(loaded), DumpTree(tree));
}

TEST(MarkupXml, WriterNeverUsesEmptyElementsAndPutsCommentsOnTheirOwnLine)
{
    MarkupNode root("root");
    root.SetComment("note");
    // Written as an opening and a closing tag. The pair matters for the way back, since the reader
    // drops a self-closing element, as the first row of kXmlCases shows.
    root.AddChild("empty");
    // A node with children loses its own value in XML, so this tree does not come back equal to
    // the original and the expected dump below is spelled out instead.
    MarkupNode& group = root.AddChild("g", "dropped because g has children");
    group.AddChild("q", "it's \"quoted\"");
    EXPECT_EQ(root.ToXmlDocument(),
              "<?xml version='1.0'?>\r\n"
              "<!--note-->\r\n"
              "<root>\r\n"
              "  <empty></empty>\r\n"
              "  <g>\r\n"
              "    <q>it's \"quoted\"</q>\r\n"
              "  </g>\r\n"
              "</root>\r\n");

    MarkupNode loaded;
    EXPECT_TRUE(loaded.ParseXml(root.ToXmlDocument()));
    EXPECT_EQ(DumpTree(loaded), "root<!--note-->{empty;g{q=it's \"quoted\"}}");
}

// A value is written with each of the three markup characters as its entity
// (so that no "]]>" or stray tag ever stands in the document) and reads back
// as it was.
TEST(MarkupXml, ValuesEscapeEachMarkupCharacterAndReadBackUnchanged)
{
    // The ampersand rows guard against resolving twice: the value "&gt;" is written as "&amp;gt;"
    // and must come back as "&gt;", not as ">". Quotes stay as they are in both directions.
    const struct {
        const char* value;
        const char* written;
    } cases[] = {
        {"a>b", "a&gt;b"},
        {"]]>", "]]&gt;"},
        {"<b>", "&lt;b&gt;"},
        {"x & y", "x &amp; y"},
        {"&gt;", "&amp;gt;"},
        {"&amp;&lt;", "&amp;amp;&amp;lt;"},
        {"1 < 2 > 0", "1 &lt; 2 &gt; 0"},
        {"'\"", "'\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(XmlEscape(c.value), c.written) << c.value;
        EXPECT_EQ(XmlUnescape(c.written), c.value) << c.written;
        MarkupNode node("v", c.value);
        const std::string document = node.ToXmlDocument();
        EXPECT_EQ(document, std::string("<?xml version='1.0'?>\r\n<v>") + c.written + "</v>\r\n") << c.value;
        MarkupNode loaded;
        ASSERT_TRUE(loaded.ParseXml(document)) << c.value;
        EXPECT_EQ(loaded.Value(), c.value);
    }
}

class XmlReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmlReadTest, ReadsAsDocumented)
{
    MarkupNode node;
    EXPECT_EQ(node.ParseXml(GetParam().input), GetParam().reads);
    // The tree is compared after a refused input as well, so what a failed parse leaves in the
    // node is part of the behaviour callers can rely on.
    EXPECT_EQ(DumpTree(node), GetParam().tree);
}

// In the expected trees, a comment follows the name, "=" introduces the value and braces hold the
// children. A comment is held until the next tag: before an opening tag it goes to the element
// being opened, before a closing tag to the one being closed. Held comments are joined, so "xy>z"
// followed by "w" gives b the comment "xyzw". An attribute is not split off: the whole tag text "a
// x='1'" becomes the name, which the closing tag "a" does not match, so the parse fails.
const ReadCase kXmlCases[] = {
    {"empty element vanishes", "<a><b/><c>1</c></a>", true, "a{c=1}"},
    {"attribute ends up in the name and never closes", "<a x='1'>t</a>", false, "a x='1'"},
    {"comment before the root", "<!--note--><a>1</a>", true, "a<!--note-->=1"},
    {"comment before the closing tag goes to the element closed", "<a><b>1</b><!--late--></a>", true,
     "a<!--late-->{b=1}"},
    {"comments accumulate and lose a '>' inside", "<a><!--xy>z--><!--w--><b>1</b></a>", true, "a{b<!--xyzw-->=1}"},
    {"a short comment-like tag is an opening tag", "<a><!--x>1</a>", false, "a"},
    {"whitespace of the text is kept", "<a> 1 </a>", true, "a= 1 "},
    {"three entities, each resolved once", "<a>x&lt;y&gt;z&amp;lt;&quot;</a>", true, "a=x<y>z&lt;&quot;"},
    {"declaration skipped", "<?xml version='1.0'?>\r\n<a>1</a>", true, "a=1"},
    {"text between children dropped", "<a>t<b>1</b>u<c>2</c>v</a>", true, "a{b=1;c=2}"},
    {"line breaks in text kept", "<a>1\r\n2</a>", true, "a=1\r\n2"},
    {"repeated elements", "<l><i>1</i><i>2</i><i></i></l>", true, "l{i=1;i=2;i}"},
    {"unclosed root keeps what was read", "<a><b>1</b>", false, "a{b=1}"},
    {"wrong closing tag", "<a></b>", false, "a"},
    {"closing tag first", "</a>", false, ""},
    {"no tag at all", "just text", false, ""},
    {"cut inside a tag", "<a", false, ""},
    {"cut inside a comment", "<!-- never ends", false, ""},
    {"empty tag", "<>", false, ""},
    {"CDATA never closes", "<a><![CDATA[x]]></a>", false, "a"},
};

INSTANTIATE_TEST_SUITE_P(Cases, XmlReadTest, ::testing::ValuesIn(kXmlCases), CaseName());

TEST(MarkupXml, PositionMovesPastOneElementOrStaysOnFailure)
{
    // The first element and the line break take 10 bytes and the second element 8, so the unclosed
    // third one starts at byte 18. The line break between elements must not stop the second parse.
    const std::string text = "<a>1</a>\r\n<b>2</b><c>";
    size_t pos = 0;
    MarkupNode node;
    ASSERT_TRUE(node.ParseXml(text, &pos));
    EXPECT_EQ(DumpTree(node), "a=1");
    // The node still holds the first element. Each successful parse replaces the content, so the
    // dump shows b alone.
    ASSERT_TRUE(node.ParseXml(text, &pos));
    EXPECT_EQ(DumpTree(node), "b=2");
    const size_t before = pos;
    EXPECT_FALSE(node.ParseXml(text, &pos));
    EXPECT_EQ(pos, before);

    std::istringstream in(text);
    ASSERT_TRUE(node.ParseXml(in));
    ASSERT_TRUE(node.ParseXml(in));
    EXPECT_EQ(DumpTree(node), "b=2");
    EXPECT_FALSE(node.ParseXml(in));
    // tellg gives -1 on a stream in a failed state, so this also requires that the stream can
    // still be used after the refusal.
    EXPECT_EQ(static_cast<size_t>(in.tellg()), before) << "the stream goes back on failure";
}

TEST(MarkupXml, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    MarkupNode node;
    // The 10000 levels must stay above kMaxDepth + 1; raising the limit that far would make this
    // expectation wrong.
    EXPECT_FALSE(node.ParseXml(Nested(10000, "<a>", "</a>")));

    // The deepest accepted document: kMaxDepth levels below the root.
    const int most = MarkupNode::kMaxDepth + 1;
    EXPECT_TRUE(node.ParseXml(Nested(most, "<a>", "</a>")));
    EXPECT_FALSE(node.ParseXml(Nested(most + 1, "<a>", "</a>")));
}

TEST_F(MarkupFileTest, LoadFileCases)
{
    MarkupNode node("keep");
    EXPECT_FALSE(node.LoadFile(dir_ + "missing.xml"));
    EXPECT_EQ(DumpTree(node), "keep") << "nothing changes when the file cannot be opened";

    MarkupNode empty;
    // An empty file counts as loaded and gives a blank node, although ParseXml returns false for
    // text without a tag.
    EXPECT_TRUE(empty.LoadFile(WriteBytes("empty.xml", "")));
    EXPECT_EQ(DumpTree(empty), "");

    // XML that does not parse still loads: the tree holds what was read.
    MarkupNode broken;
    EXPECT_TRUE(broken.LoadFile(WriteBytes("broken.xml", "<a><b>1</b>")));
    EXPECT_EQ(DumpTree(broken), "a{b=1}");

    MarkupNode deep;
    // The return value differs from ParseXml, which refuses this same text: for XML, LoadFile does
    // not pass a parse failure on to its caller.
    EXPECT_TRUE(deep.LoadFile(WriteBytes("deep.xml", Nested(10000, "<a>", "</a>"))));

    MarkupNode utf16;
    // FF FE is the little-endian UTF-16 byte order mark. Each ASCII character then becomes its own
    // byte followed by a zero byte.
    std::string utf16Text = "\xFF\xFE";
    for (char c : std::string("<a>1</a>")) utf16Text += {c, '\0'};
    EXPECT_TRUE(utf16.LoadFile(WriteBytes("u16.xml", utf16Text)));
    EXPECT_EQ(DumpTree(utf16), "a=1");
    MarkupNode badUtf16;
    // The bytes 00 DC form the unit DC00, the second half of a surrogate pair with no first half.
    // Text that cannot be decoded does make the load fail, unlike XML that is merely malformed.
    // The explicit length 4 is needed because a zero byte stands inside the literal.
    EXPECT_FALSE(badUtf16.LoadFile(WriteBytes("bad16.xml", std::string("\xFF\xFE\x00\xDC", 4))));
}

// ---- Binary form -----------------------------------------------------------

TEST_F(MarkupFileTest, BinaryFileMatchesTheLayout)
{
    MarkupNode root("r");
    const std::string plain = Path("plain.bin");
    ASSERT_TRUE(root.SaveFile(plain, true, false));
    // The file opens with FF FF. Then come the name, value and comment, each a four-byte
    // little-endian length followed by its bytes, and last a four-byte child count. Here the name
    // has length 1 and byte 72, which is "r", and the rest is zero.
    EXPECT_EQ(ToHex(ReadBytes(plain)), "ffff" "0100000072" "00000000" "00000000" "00000000");

    const std::string utf8 = Path("utf8.bin");
    ASSERT_TRUE(root.SaveFile(utf8, true, true));
    // With the UTF-8 flag the top byte of each string length becomes FF, even for empty strings,
    // leaving 24 bits for the length itself. The child count has no such mark.
    EXPECT_EQ(ToHex(ReadBytes(utf8)), "ffff" "010000ff72" "000000ff" "000000ff" "00000000");

    // The node starts with a name and a child of its own, to show that loading replaces the old
    // content and does not add to it.
    MarkupNode loaded("old");
    loaded.AddChild("stale");
    ASSERT_TRUE(loaded.LoadFile(utf8));
    EXPECT_EQ(DumpTree(loaded), "r");
}

TEST_F(MarkupFileTest, BinaryRoundTripsWithAndWithoutUtf8)
{
    MarkupNode root("profile");
    root.SetComment("saved by the client");
    root.AddChild("name", "星河電 😀");
    MarkupNode& list = root.AddChild("list");
    for (int i = 0; i < 3; ++i) list.AddChild("item", std::to_string(i));
    list.AddChild("empty");

    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "utf8" : "as is");
        const std::string path = Path(utf8 ? "u.bin" : "p.bin");
        ASSERT_TRUE(root.SaveFile(path, true, utf8));
        MarkupNode loaded;
        ASSERT_TRUE(loaded.LoadFile(path));
        EXPECT_EQ(DumpTree(loaded), DumpTree(root));
    }

    // The UTF-8 flag writes every UTF-16 unit by itself: the emoji takes six bytes.
    std::string data;
    ASSERT_TRUE(MarkupNode("😀").WriteBinary(data, true));
    // The ten bytes are the length 6 with its FF mark, then the units D83D and DE00 encoded as
    // three bytes each. There is no FF FF in front: that prefix belongs to the file, not to
    // WriteBinary.
    EXPECT_EQ(ToHex(data.substr(0, 10)), "060000ffeda0bdedb880");
}

TEST_F(MarkupFileTest, ReadBinaryLeavesTheFileJustAfterTheNode)
{
    std::string data;
    // The bare node goes into the file without the FF FF prefix, because ReadBinary starts
    // directly at the node.
    ExampleTree().WriteBinary(data, false);
    const std::string path = WriteBytes("tail.bin", data + "TAIL");

    IFileSystem* fs = FileSystem::Get();
    FileHandle* file = fs->Open(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    MarkupNode node;
    EXPECT_TRUE(node.ReadBinary(file));
    // The reader must not leave the handle beyond the node, even if it reads ahead, or whatever
    // follows in the same file would be lost to the next reader.
    EXPECT_EQ(fs->Tell(file), static_cast<long>(data.size()));
    char tail[4];
    EXPECT_EQ(fs->Read(tail, 1, 4, file), 4u);
    // The four bytes have no terminating zero, so the length is passed explicitly.
    EXPECT_EQ(std::string(tail, 4), "TAIL");
    fs->Close(file);
    EXPECT_EQ(DumpTree(node), DumpTree(ExampleTree()));
}

// Puts the lowest byte first, whatever the byte order of the machine: 2 becomes 02 00 00 00.
std::string U32(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// Builds one string field, with "top" in the highest byte of the length: Str("x", 0x12) gives 01
// 00 00 12 78. The text must stay under 2 to the power of 24 bytes, or its size would run into
// that byte.
std::string Str(const std::string& bytes, uint32_t top = 0)
{
    return U32(static_cast<uint32_t>(bytes.size()) | top << 24) + bytes;
}

class BinaryReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BinaryReadTest, ReadsAsDocumented)
{
    MarkupNode node;
    EXPECT_EQ(node.ParseBinary(GetParam().input), GetParam().reads);
    EXPECT_EQ(DumpTree(node), GetParam().tree);
}

// After a failure the dump shows how far reading came. A child that could not be read remains as a
// blank node: "r{}" has one such child, and "r{a;b;}" has two good ones and a blank third. Reading
// therefore stops at the first missing child, whatever the count claims, and must not reserve room
// for 0xFFFFFFFF nodes. An undecodable string is milder: its length is still known, so the reader
// skips it, goes on to "v" and "b", and returns false at the end.
const ReadCase kBinaryCases[] = {
    {"text ends at its first NUL", Str(std::string("ab\0cd", 5)) + Str("") + Str("") + U32(0), true, "ab"},
    {"code page bytes are taken as they are", Str("\xE9t\xE9", 0x00) + Str("") + Str("") + U32(0), true,
     "\xE9t\xE9"},
    {"any top byte but FF means as they are", Str("x", 0x12) + Str("") + Str("") + U32(0), true, "x"},
    {"surrogate pair in UTF-8 becomes one character", Str("\xED\xA0\xBD\xED\xB8\x80", 0xFF) + Str("") + Str("") + U32(0),
     true, "😀"},
    {"undecodable UTF-8 empties that string and the rest is still read",
     Str("r") + Str("") + Str("") + U32(2) + Str("\xFF\xFE", 0xFF) + Str("v") + Str("") + U32(0) + Str("b") +
         Str("2") + Str("") + U32(0),
     false, "r{=v;b=2}"},
    {"child count missing", Str("r") + Str("") + Str(""), false, "r"},
    {"huge child count with nothing behind it", Str("r") + Str("") + Str("") + U32(0xFFFFFFFF), false, "r{}"},
    {"huge child count with two children behind it",
     Str("r") + Str("") + Str("") + U32(0xFFFFFFFF) + Str("a") + Str("") + Str("") + U32(0) + Str("b") + Str("") +
         Str("") + U32(0),
     false, "r{a;b;}"},
    {"string longer than the data keeps what is there", U32(0x00FFFFFF) + "abc", false, "abc"},
    {"header cut short", std::string("\x01\x00", 2), false, ""},
    {"nothing at all", std::string(), false, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, BinaryReadTest, ::testing::ValuesIn(kBinaryCases), CaseName());

TEST(MarkupBinary, EveryCutShortCopyFailsAndKeepsItsPrefix)
{
    MarkupNode root("r", "v");
    root.AddChild("a", "1").AddChild("b", "2");
    root.AddChild("c");
    std::string data;
    ASSERT_TRUE(root.WriteBinary(data, true));
    // Each proper prefix has to fail, even one that ends exactly between two nodes, because the
    // parent's child count promises more. The last four bytes are the child count of "c", so
    // losing just one byte already leaves the data incomplete.
    for (size_t n = 0; n < data.size(); ++n) {
        MarkupNode node;
        size_t pos = 0;
        EXPECT_FALSE(node.ParseBinary(std::string_view(data).substr(0, n), &pos)) << n << " bytes";
        // The position may have advanced after a failure, but never beyond the bytes that were
        // given.
        EXPECT_LE(pos, n);
    }
    MarkupNode whole;
    size_t pos = 0;
    EXPECT_TRUE(whole.ParseBinary(data, &pos));
    EXPECT_EQ(pos, data.size());
    EXPECT_EQ(DumpTree(whole), DumpTree(root));
}

TEST(MarkupBinary, DeepNestingIsRefused)
{
    std::string data;
    const int levels = 10000;
    // A child count of 1 makes the bytes that follow the only child of this node, so each round
    // goes one level deeper.
    for (int i = 0; i < levels; ++i) data += Str("n") + Str("") + Str("") + U32(1);
    // The leaf, with no children, completes the data. Without it the parse would fail for being
    // cut short, and the test would prove nothing about depth.
    data += Str("leaf") + Str("") + Str("") + U32(0);
    MarkupNode node;
    EXPECT_FALSE(node.ParseBinary(data));
}

TEST(MarkupBinary, OverlongStringIsCutAtACharacterAndReported)
{
    // Two-byte characters do not divide the odd 24-bit limit, so the cut must
    // step back one byte.
    std::string text;
    while (text.size() <= MarkupNode::kMaxBinaryString) text += "é";
    // The loop stops at the first size above the limit, 16777216 bytes, which is one byte too
    // many.
    MarkupNode root("r", text);
    root.AddChild("after", "1");
    for (bool utf8 : {false, true}) {
        std::string data;
        // False here reports the loss, not unusable output: the data is written to the end all the
        // same.
        EXPECT_FALSE(root.WriteBinary(data, utf8));
        MarkupNode back;
        ASSERT_TRUE(back.ParseBinary(data)) << "the cut data still reads";
        // Cutting at 16777215 bytes would split the last character, so 16777214 remain. The same
        // holds without the UTF-8 flag.
        EXPECT_EQ(back.Value().size(), MarkupNode::kMaxBinaryString - 1);
        EXPECT_EQ(back.Value(), text.substr(0, back.Value().size()));
        // The sibling data is found only if the stored length matches the shortened text, so this
        // catches a length written before the cut.
        EXPECT_EQ(DumpChildren(back), "after=1");
    }
}

}  // namespace
