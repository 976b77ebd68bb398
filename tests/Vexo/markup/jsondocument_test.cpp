/*
 * Drives JsonDocument through reading, writing, escaping and file loading, and compares what comes
 * out with short pictures of the node tree made by DumpTree and DumpChildren. Most cases sit in
 * tables that a parameterized test walks, one case to a test, so a new case is one more table
 * entry. The later tables share one scheme: a fixture parses a constant text into a root, a
 * function from the table takes nodes out, changes or destroys the rest and returns a picture, and
 * the fixture compares it with the expected text. Those cases pin down that nodes own or share
 * what they need once the tree they were read into is gone. The remaining tests compare two ways
 * to the same answer, such as padded and unpadded text, or run threads over one tree.
 */
#include "Vexo/markup/jsondocument.h"

#include "Vexo/base/clock.h"
#include "Vexo/base/textutil.h"
#include "Vexo/files/filesystem.h"
#include "Vexo/markup/markupnode.h"
#include "Vexo/markup/nodearena.h"
#include "support/hexbytes.h"
#include "support/jsonvalid.h"
#include "support/markupdump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

namespace {

// The tree column shows the node's children (DumpChildren).
class JsonReadTest : public ::testing::TestWithParam<ReadCase> {};

// Besides the children, the root's own name and value are checked: Parse fills in children below
// the node it is given and must not write to the node itself, whether the read succeeds or fails
// halfway.
TEST_P(JsonReadTest, ReadsAsDocumented)
{
    MarkupNode node;
    EXPECT_EQ(JsonDocument(&node).Parse(GetParam().input), GetParam().reads);
    EXPECT_EQ(DumpChildren(node), GetParam().tree);
    EXPECT_EQ(node.Name(), "");
    EXPECT_EQ(node.Value(), "");
}

// In the pictures siblings are parted by semicolons, braces hold children, and an element without
// a name begins with the equals sign. An array under a key turns into siblings that repeat the
// key: {"list":[1,"x",null,{"k":"v"}]} gives list=1;list=x;list;list{k=v}, the null leaving a bare
// name. The flag is the result of Parse and can't be told from the tree: {} gives false and
// {"a":[]} gives true, though neither leaves a child. On failure the tree column shows the part
// read so far, so [1,2 without its bracket still yields =1.
const ReadCase kReadCases[] = {
    // Scalars become text; null members vanish.
    {"scalars as text", R"({"a":"1","b":2,"c":true})", true, "a=1;b=2;c=true"},
    {"null member dropped", R"({"a":null,"b":"x"})", true, "b=x"},
    {"quoted null is a string", R"({"a":"null"})", true, "a=null"},
    {"blanks around everything", " \r\n\t{ \"a\" :\t\"1\" ,\n\"b\" : false }", true, "a=1;b=false"},
    {"commas as blanks", R"({"a":"1" "b":"2",,, "c":{"d":"3" "e":"4"}})", true, "a=1;b=2;c{d=3;e=4}"},
    {"blanks before bare words", "[1, 2 ,\n  -3.5,\ttrue, null]", true, "=1;=2;=-3.5;=true;"},
    {"blanks before words in members", "{\"a\": 1, \"b\":\n 2 3, \"c\":  x\\y }", true, "a=1;b=2;c=x\\y"},
    {"blanks before an empty piece and the end", "[1, , 2,  ]", true, "=1;=2"},
    {"blanks on both sides of every separator", "{ \"a\" : [ 1 , \"x\" , { \"k\" : 2 } ] , \"b\" :\n  { \"c\" : 3 } }",
     true, "a=1;a=x;a{k=2};b{c=3}"},
    {"blanks before a key without its colon", "{\"a\":1,  \"b\"  \"c\":2}", true, "a=1"},
    {"blanks then a string of several-byte characters", "{\"a\" :  \"星\" , \"b\" :\t\"x\"}", true, "a=星;b=x"},
    {"blanks then the closing brace after a colon", "{\"a\":1, \"b\" :  }", false, "a=1"},
    {"blanks then the end", "[1 , 2 ,  ", false, "=1;=2"},
    {"bare words are taken as they come", R"({"n":-12.5e3 , "w":hello world,"t":tru})", true,
     "n=-12.5e3;w=hello;t=tru"},
    {"bare word stops at the closing brace", R"({"a":{"x":1},"b":2})", true, "a{x=1};b=2"},

    // Arrays become repeated children with the key's name.
    {"array of mixed elements", R"({"list":[1,"x",null,{"k":"v"}]})", true, "list=1;list=x;list;list{k=v}"},
    {"arrays of arrays", R"({"m":[[1,2],[3]]})", true, "m{=1;=2};m{=3}"},
    {"top-level array of one object", R"([{"a":1}])", true, "{a=1}"},
    {"top-level arrays of arrays", R"([[1],["x",[2]]])", true, "{=1};{=x;{=2}}"},
    {"empty array member leaves no child", R"({"a":[]})", true, ""},
    {"empty array between members", R"({"a":"1","b":[],"c":"2"})", true, "a=1;c=2"},
    {"empty object member is a child", R"({"a":{}})", true, "a"},
    {"rows of plain cells", "[[\"90000\",612.5,null,\"null\"],\n  [ \"\" , -1e+3\t]]", true,
     "{=90000;=612.5;;=null};{;=-1e+3}"},
    {"data centre rows", R"({"Status":0,"Data":[["6A01","星河電",612.5],["6A02","北辰",101]]})", true,
     "Status=0;Data{=6A01;=星河電;=612.5};Data{=6A02;=北辰;=101}"},

    // Strings and escapes.
    {"escapes, one group and a surrogate pair", R"({"s":"a\nb \u00e9 \ud83d\ude00"})", true, "s=a\nb é 😀"},
    {"all one-letter escapes", R"({"s":"\\\"\/\b\f\n\r\t"})", true, "s=\\\"/\b\f\n\r\t"},
    {"escaped trailing backslash ends the string", R"({"p":"C:\\dir\\","q":"x"})", true, "p=C:\\dir\\;q=x"},
    {"quote after three backslashes stays", R"({"s":"say \\\"hi\\\""})", true, "s=say \\\"hi\\\""},
    {"short hex group read as sscanf does", R"({"s":"\u41zz!"})", true, "s=A!"},
    {"lone low surrogate left as it is", R"({"s":"\udc00x"})", true, "s=\\udc00x"},
    {"unknown escape left as it is", R"({"s":"\q\u"})", true, "s=\\q\\u"},
    {"escaped key", R"({"a\/b":"1"})", true, "a/b=1"},
    {"multibyte text and keys", R"({"名稱":"星河電😀"})", true, "名稱=星河電😀"},
    {"joiner at the end of a string keeps its quote", "{\"e\":\"\xF0\x9F\x98\x80\xE2\x80\x8D\",\"f\":\"1\"}", true,
     "e=\xF0\x9F\x98\x80\xE2\x80\x8D;f=1"},
    {"invalid UTF-8 ends a string and the rest is read bare", "{\"a\":\"x\xFFy\"}", true, "a=\xFFy\""},

    // Failures: the node keeps what was read.
    {"empty object", "{}", false, ""},
    {"last member without a value", R"({"a":"1","b":})", false, "a=1"},
    {"truncated inside a string", R"({"a":"1","b":"x)", false, "a=1"},
    {"truncated inside a nested object", R"({"a":"1","b":{"c":"2")", false, "a=1;b{c=2}"},
    {"truncated array", "[1,2", false, "=1"},
    {"row cut short", "[[1,2", false, "{=1}"},
    {"rows whose array is cut short", "[[1,2],[3]", false, "{=1;=2};{=3}"},
    {"row with a string cut short", "[[1,\"x]]", false, "{=1}"},
    {"truncated after the colon", R"({"a":)", false, ""},
    {"not JSON", "hello", false, ""},
    {"nothing", "", false, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonReadTest, ::testing::ValuesIn(kReadCases), CaseName());

TEST(JsonRead, AppendsAndNeverClears)
{
    // The root starts with a name, a value and a child so that the final picture shows all three
    // surviving two reads. The second read adds another a beside the first instead of replacing
    // it.
    MarkupNode node("root", "kept");
    node.AddChild("old", "1");
    JsonDocument doc(&node);
    EXPECT_TRUE(doc.Parse(R"({"a":"2"})"));
    EXPECT_TRUE(doc.Parse(R"({"a":"3"})"));
    EXPECT_EQ(DumpTree(node), "root=kept{old=1;a=2;a=3}");
}

TEST(JsonRead, PositionMovesFromDocumentToDocument)
{
    // Three documents stand back to back, 22 bytes in all. The position is both input and output:
    // it goes from 0 to 9 after the first object, to 19 after the second, whose leading blank is
    // skipped, and to 22 after the array.
    const std::string text = R"({"a":"1"} {"b":"2"}[3])";
    MarkupNode node;
    JsonDocument doc(&node);
    size_t pos = 0;
    EXPECT_TRUE(doc.Parse(text, &pos));
    EXPECT_EQ(text.substr(pos), R"( {"b":"2"}[3])");
    EXPECT_TRUE(doc.Parse(text, &pos));
    EXPECT_TRUE(doc.Parse(text, &pos));
    EXPECT_EQ(pos, text.size());
    EXPECT_EQ(DumpChildren(node), "a=1;b=2;=3");

    // The stream form has to leave the stream just after the document it took, or the second Read
    // would start in the wrong place. After two reads tellg is 22 - 3 = 19, with the array [3]
    // still to come.
    std::istringstream in(text);
    MarkupNode fromStream;
    JsonDocument streamDoc(&fromStream);
    EXPECT_TRUE(streamDoc.Read(in));
    EXPECT_TRUE(streamDoc.Read(in));
    EXPECT_EQ(DumpChildren(fromStream), "a=1;b=2");
    EXPECT_EQ(static_cast<size_t>(in.tellg()), text.size() - 3);
}

// Blanks after a document are left for the next read, and blanks before
// what is no document leave the position where it was.
TEST(JsonRead, PositionStopsBeforeBlanksThatFollow)
{
    // The stop column counts bytes from the start of the text. Text made of nothing but blanks is
    // the exception to staying put: its three bytes are passed over and the position ends at 3,
    // although the read fails. In the last entry the object closes at byte 21, and the two blanks
    // and the brace after it stay unread.
    struct Case {
        const char* text;
        bool reads;
        size_t stop;
    } const cases[] = {
        {"  x", false, 0},
        {" \n\t", false, 3},
        {"{\"a\":1}  \n", true, 7},
        {"[1]  [2]", true, 3},
        {" \n {\"a\" : [ 1 , 2 ] }  {", true, 21},
    };
    for (const Case& c : cases) {
        MarkupNode node;
        // The position starts afresh at 0 for each case, because Parse would otherwise begin where
        // the previous text stopped.
        size_t pos = 0;
        EXPECT_EQ(JsonDocument(&node).Parse(c.text, &pos), c.reads) << c.text;
        EXPECT_EQ(pos, c.stop) << c.text;
    }
}

TEST(JsonRead, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    const int levels = 10000;
    // The three openers nest arrays, objects, and the two in turn, so a depth limit that counts
    // one kind of nesting but not another is caught.
    for (const char* open : {"[", "{\"a\":", "{\"a\":["}) {
        SCOPED_TRACE(open);
        std::string text;
        for (int i = 0; i < levels; ++i) text += open;
        MarkupNode node;
        EXPECT_FALSE(JsonDocument(&node).Parse(text));
        // With closing brackets added the "[" text is well formed, so it can fail for its depth
        // alone, not for being cut short. For the other two openers the closers don't match and
        // the text is refused in any case.
        EXPECT_FALSE(JsonDocument(&node).Parse(text + std::string(levels, ']')));
    }

    // kMaxDepth levels below the top still read.
    const int most = MarkupNode::kMaxDepth + 1;
    MarkupNode ok;
    EXPECT_TRUE(JsonDocument(&ok).Parse(std::string(most, '[') + "1" + std::string(most, ']')));
    MarkupNode deeper;
    EXPECT_FALSE(JsonDocument(&deeper).Parse(std::string(most + 1, '[') + "1" + std::string(most + 1, ']')));
}

TEST(JsonRead, InvalidUtf8NeverReadsPastTheText)
{
    // Cut multibyte characters at the very end, where a reader that trusts
    // lead bytes would step past the terminator.
    for (const char* tail : {"\xE4", "\xED\xA0\x80\xED", "\xF0\x9F", "\xE2\x80\x8D\xF0"}) {
        // The heads put the cut character into a quoted value, a bare member value, an array
        // element and the place of a key, since different reading code may meet the bytes in each.
        // Every combination lacks its closing character, so false is the right answer throughout.
        for (const char* head : {"{\"a\":\"", "{\"a\":", "[", "{"}) {
            MarkupNode node;
            EXPECT_FALSE(JsonDocument(&node).Parse(std::string(head) + tail));
        }
    }
}

// Two independent checks are held against each other: ReadsAsJsonString goes through the reader's
// own string check, StepsThrough walks the bytes character by character. Neither is taken as the
// golden answer; any difference between them fails the test.
TEST(JsonRead, StringCheckMatchesCharacterStepping)
{
    // Bytes that start, continue, join and modify characters, and some that never do.
    const unsigned char alphabet[] = {'x', ' ', 0x80, 0x8D, 0x8F, 0x9F, 0xA0, 0xB8, 0xBB, 0xBF, 0xC0,
                                      0xC3, 0xE2, 0xE4, 0xED, 0xEF, 0xF0, 0xF7, 0xF8, 0xFF};
    // A fixed seed makes every run produce the same byte strings, so a failure can be reproduced.
    // The multiplication is meant to wrap at 32 bits, which unsigned arithmetic defines.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after very short cycles and would favour a few letters of the alphabet.
        return seed >> 16;
    };
    int valid = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        // Lengths run from 0 to 23, so the empty string and strings both shorter and longer than
        // sixteen bytes occur among the rounds.
        const size_t length = next() % 24;
        for (size_t i = 0; i < length; ++i) bytes += static_cast<char>(alphabet[next() % sizeof alphabet]);
        const bool read = ReadsAsJsonString(bytes);
        // ASSERT stops at the first difference instead of printing thousands, and the bytes are
        // shown in hex because they are mostly not printable text.
        ASSERT_EQ(read, StepsThrough(bytes)) << ToHex(bytes);
        valid += read;
    }
    // Without this floor the comparison could pass on strings that both sides reject at once,
    // which would say little about accepting good ones.
    EXPECT_GT(valid, 1000) << "the alphabet should give many valid strings too";
    // Long strings, checked in wide steps: one odd byte anywhere among
    // ASCII, at every offset of a step and in the bytes after the last one.
    for (size_t length : {33u, 64u, 71u, 100u}) {
        for (size_t at = 0; at < length; ++at) {
            for (unsigned char odd : {0x80, 0xBF, 0xC3, 0xE4, 0xF0, 0xFF}) {
                std::string bytes(length, 'x');
                bytes[at] = static_cast<char>(odd);
                ASSERT_EQ(ReadsAsJsonString(bytes), StepsThrough(bytes)) << ToHex(bytes);
            }
        }
        // The counterpart that must be accepted: a whole two-byte character between two plain
        // runs. With lengths 33 and 71 it starts at an odd offset, so it doesn't line up with the
        // start of a step.
        const std::string text = std::string(length, 'x') + "\xC3\xA9" + std::string(length, 'y');
        EXPECT_TRUE(ReadsAsJsonString(text));
    }
}

// ---- Writer ----------------------------------------------------------------

struct WriteCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table can't capture anything. The tree is
    // built when the test runs, and every test gets one of its own.
    MarkupNode (*build)();
    const char* json;
};

MarkupNode Root() { return MarkupNode(); }

class JsonWriteTest : public ::testing::TestWithParam<WriteCase> {};

// Both overloads of Write are held to the same text, the one that fills a string and the one that
// writes to a stream with 0 as its second argument, so they can't drift apart.
TEST_P(JsonWriteTest, WritesTheGolden)
{
    MarkupNode root = GetParam().build();
    std::string out;
    JsonDocument(&root).Write(out);
    EXPECT_EQ(out, GetParam().json);

    std::ostringstream stream;
    JsonDocument(&root).Write(stream, 0);
    EXPECT_EQ(stream.str(), GetParam().json);
}

// The rules these entries fix: siblings with one name are gathered into an array where the first
// of them stood, a comment of "array" makes even a single child an array, and scalars go out
// quoted whatever they hold. A node whose children are all nameless stands for an inner array, so
// a lone Data row writes as [["2330",...]] and not as a flat list. A root without children is
// written as its own name and value.
const WriteCase kWriteCases[] = {
    {"repeated names become an array",
     [] {
         MarkupNode r = Root();
         r.AddChild("a", "1");
         r.AddChild("a", "2");
         return r;
     },
     R"({"a":["1","2"]})"},
    {"single child is a member",
     [] {
         MarkupNode r = Root();
         r.AddChild("a", "1");
         return r;
     },
     R"({"a":"1"})"},
    {"comment array gives an array of one",
     [] {
         MarkupNode r = Root();
         // A single child would be written as a plain member. The comment is how a caller asks for
         // an array when there is just one element.
         r.AddChild("a", "1").SetComment("array");
         return r;
     },
     R"({"a":["1"]})"},
    {"comment array with an empty value gives an empty array",
     [] {
         MarkupNode r = Root();
         // Marked as an array but with neither value nor children, the node gives [] and not [""],
         // which is the way to write an empty list.
         r.AddChild("a").SetComment("array");
         return r;
     },
     R"({"a":[]})"},
    {"nested object and every scalar quoted",
     [] {
         MarkupNode r = Root();
         r.AddChild("o").AddChild("x", "1");
         // The texts true and null look like JSON words, but a node keeps no type, so both are
         // written as strings.
         r.AddChild("t", "true");
         r.AddChild("n", "null");
         return r;
     },
     R"({"o":{"x":"1"},"t":"true","n":"null"})"},
    {"array of objects between members",
     [] {
         MarkupNode r = Root();
         r.AddChild("id", "7");
         r.AddChild("rows").AddChild("k", "1");
         r.AddChild("other", "x");
         // The second rows child comes after other, yet it is written inside the array at the
         // place of the first. Output order therefore follows the first appearance of a name, not
         // the position of each child.
         r.AddChild("rows").AddChild("k", "2");
         return r;
     },
     R"({"id":"7","rows":[{"k":"1"},{"k":"2"}],"other":"x"})"},
    {"array of arrays",
     [] {
         MarkupNode r = Root();
         for (int row = 0; row < 2; ++row) {
             MarkupNode& m = r.AddChild("m");
             // The two rows hold 1, 2 and 3, 4. As the cells have no names, each m is written as
             // an array, and the two of them become an array of arrays.
             m.AddChild("", std::to_string(row * 2 + 1));
             m.AddChild("", std::to_string(row * 2 + 2));
         }
         return r;
     },
     R"({"m":[["1","2"],["3","4"]]})"},
    {"one marked group of a service request",
     [] {
         MarkupNode r = Root();
         MarkupNode& pool = r.AddChild("pool");
         pool.SetComment("array");
         // The children of pool have names, so the marked node is written as an array holding one
         // object. Inside it stocks is marked too but has a value and no children, which gives an
         // array of one string.
         pool.AddChild("groupId", "3");
         pool.AddChild("stocks", "6A01").SetComment("array");
         return r;
     },
     R"({"pool":[{"groupId":"3","stocks":["6A01"]}]})"},
    {"values and names escaped",
     [] {
         MarkupNode r = Root();
         // Names pass through the same escaping as values: the slash in p/q goes out as \/ and the
         // quote in the repeated name is escaped once, where the array's key is written.
         r.AddChild("p/q", "say \"hi\"\n");
         r.AddChild("l\"", "a");
         r.AddChild("l\"", "b");
         return r;
     },
     R"({"p\/q":"say \"hi\"\n","l\"":["a","b"]})"},
    {"nameless elements at the root make an array",
     [] {
         MarkupNode r = Root();
         r.AddChild("", "1");
         r.AddChild("", "2");
         return r;
     },
     R"(["1","2"])"},
    {"nameless elements among members bear the empty key",
     [] {
         MarkupNode r = Root();
         // A nameless child beside named ones can't be a plain array element, because the parent
         // has to be an object. It gets the empty key instead, and its value goes into an array
         // even when there is just one.
         r.AddChild("", "x");
         r.AddChild("a", "1");
         r.AddChild("o").AddChild("", "y");
         // AddChild returns the new child, so the line before descended into o and added y there.
         // Index 2 fetches o again to give it a second, named child.
         r.ChildAt(2).AddChild("b", "2");
         return r;
     },
     R"({"":["x"],"a":"1","o":{"":["y"],"b":"2"}})"},
    {"an empty tree is an empty array", [] { return Root(); }, "[]"},
    {"control characters in names and values",
     [] {
         MarkupNode r = Root();
         // The strings are built with explicit lengths because the value begins with a NUL, which
         // would end an ordinary literal. 0x7F lies outside the escaped range below 0x20 and goes
         // out as it is.
         r.AddChild(std::string("k\x01", 2), std::string("\0\x1f\x7f", 3));
         return r;
     },
     "{\"k\\u0001\":\"\\u0000\\u001F\x7f\"}"},
    {"one-row table is an array of one array",
     [] {
         MarkupNode r = Root();
         MarkupNode& row = r.AddChild("Data");
         for (const char* v : {"2330", "abc", "612.5"}) row.AddChild("", v);
         return r;
     },
     R"({"Data":[["2330","abc","612.5"]]})"},
    {"arrays of one nested three deep",
     [] {
         MarkupNode r = Root();
         // Each chained call goes one level down, so this is a single path of three nameless
         // nodes. The root is the outer array, the first two nodes are the inner ones and the last
         // is the string: three brackets in all.
         r.AddChild("").AddChild("").AddChild("", "1");
         return r;
     },
     R"([[["1"]]])"},
    {"member holding arrays of one",
     [] {
         MarkupNode r = Root();
         r.AddChild("m").AddChild("").AddChild("", "1");
         return r;
     },
     R"({"m":[[["1"]]]})"},
    {"root without children",
     [] { return MarkupNode("k", "v"); },
     R"({"k":"v"})"},
};

INSTANTIATE_TEST_SUITE_P(Goldens, JsonWriteTest, ::testing::ValuesIn(kWriteCases), CaseName());

// The source text is already in the writer's own form, with all scalars quoted and the slash
// escaped, so the output must equal it byte for byte. Unquoted numbers would come back quoted.
TEST(JsonWrite, ReaderOutputWritesBackToTheSameTree)
{
    const char* text =
        R"({"Status":"0","Msg":"ok \/ fine","Data":[["6A01","星河電","612.5"],["6A02","北辰","101"]],)"
        R"("Meta":{"rows":"2","cols":["a","b"]}})";
    MarkupNode tree;
    ASSERT_TRUE(JsonDocument(&tree).Parse(text));
    std::string written;
    JsonDocument(&tree).Write(written);
    EXPECT_EQ(written, R"({"Status":"0","Msg":"ok \/ fine","Data":[["6A01","星河電","612.5"],["6A02","北辰","101"]],)"
                       R"("Meta":{"rows":"2","cols":["a","b"]}})");

    // Comparing the trees as well makes sure that what was written means the same as what was
    // read, not just that it looks the same.
    MarkupNode again;
    ASSERT_TRUE(JsonDocument(&again).Parse(written));
    EXPECT_EQ(DumpTree(again), DumpTree(tree));
}

// Whatever the reader takes in, what it made is written as strict JSON that
// reads back to the same tree (members sharing a key come out together).
TEST(JsonWrite, EveryDocumentReadWritesBackAsValidJson)
{
    struct Case {
        const char* what;
        std::string input;
        const char* written;
    };
    const Case cases[] = {
        {"an empty object", "{}", "[]"},
        {"an empty array", "[]", "[]"},
        {"members whose arrays are empty", R"({"a":[],"b":null})", "[]"},
        {"an array at the top", "[1,\"2\",null]", R"(["1","2",""])"},
        {"arrays of arrays at the top", "[[1],[[2]],[]]", R"([["1"],[["2"]],""])"},
        {"the empty key among members", R"({"":"x","a":"1","":"y"})", R"({"":["x","y"],"a":"1"})"},
        {"the empty key inside a member", R"({"o":{"b":"2","":"y"}})", R"({"o":{"b":"2","":["y"]}})"},
        {"the empty key holding an object", R"({"":{"c":"1"},"d":"2"})", R"({"":[{"c":"1"}],"d":"2"})"},
        {"escaped control characters and NUL", R"({"a\u0001":"\u0000x\u001f\u007f\b"})",
         "{\"a\\u0001\":\"\\u0000x\\u001F\x7f\\b\"}"},
        {"raw control characters the reader lets through", std::string("{\"a\":\"x\x01\x1f\",\"b\":y\x02z}"),
         R"({"a":"x\u0001\u001F","b":"y\u0002z"})"},
        {"bytes that are no UTF-8 character", "[\"\xC0\xAF\xED\xA0\x80\"]", R"(["\uDCC0\uDCAF\uDCED\uDCA0\uDC80"])"},
        {"a lone high surrogate", R"(["\ud800x"])", "[\"\xEF\xBF\xBDx\"]"},
        {"a key repeated apart", R"({"a":"1","b":"2","a":"3"})", R"({"a":["1","3"],"b":"2"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MarkupNode tree;
        // The result is left unchecked on purpose: {} reports false but still leaves a tree, an
        // empty one, that must be written as []. The checks that follow look at the output alone.
        JsonDocument(&tree).Parse(c.input);
        std::string written;
        JsonDocument(&tree).Write(written);
        EXPECT_EQ(written, c.written);
        // The reader is lenient, taking commas as blanks and bare words as values, so reading the
        // output back proves little about its form. The strict checker proves that the text is
        // real JSON.
        EXPECT_TRUE(StrictJson::Valid(written)) << written;
        MarkupNode back;
        EXPECT_TRUE(JsonDocument(&back).Parse(written)) << written;
        // DumpTree would be too strict here, since members sharing a key move together when
        // written: a=1;b=2;a=3 comes back as a=1;a=3;b=2.
        EXPECT_TRUE(SameTreeAsWritten(tree, back)) << DumpTree(tree) << " | " << DumpTree(back);
    }
}

// The checker the writer is held to agrees with a strict parser.
TEST(StrictJson, AcceptsJsonAndNothingElse)
{
    for (const std::string& text : std::vector<std::string>{"[]", "{}", " {\"a\" : [1, -0.5e+3, true, false, null]} ", "\"\\u00e9\\/\"",
                                   "\"\xC2\x80\xF4\x8F\xBF\xBF\"", "0", "[\"\\uDC80\"]"})
        EXPECT_TRUE(StrictJson::Valid(text)) << text;
    // Several of these are texts the lenient reader would take something from, such as a trailing
    // comma. Others break the number grammar, hold raw control characters, or carry bytes that are
    // no UTF-8: an over-long form, an encoded surrogate, a value past U+10FFFF and a cut sequence.
    // The one with a NUL needs its length given, or it would end at the NUL.
    for (const std::string& text : std::vector<std::string>{"", "{[\"1\"]}", "{\"\":}", "[1,]", "{\"a\":1,}", "[01]", "[.5]", "[1.]", "\"\x01\"", std::string("\"\0\"", 3),
          "\"\\x\"", "\"\\u12\"", "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE4\xB8\"", "[] []",
          "tru", "'a'"})
        EXPECT_FALSE(StrictJson::Valid(text)) << text;
}

TEST(JsonWrite, TablesOfOneRowAndNestedArraysWriteBackUnchanged)
{
    // The danger is losing a level of brackets. {"Data":[["1"]]} reads as one Data node holding a
    // nameless 1; written without the inner array it would be {"Data":["1"]}, which reads back as
    // a Data node whose value is 1.
    for (const char* text : {R"({"Data":[["2330","abc","612.5"]]})", R"({"Data":[["1"]],"Status":"0"})",
                             R"({"a":[[["1"]]]})", R"({"a":[[["1"],["2"]]]})"}) {
        MarkupNode tree;
        ASSERT_TRUE(JsonDocument(&tree).Parse(text)) << text;
        std::string written;
        JsonDocument(&tree).Write(written);
        EXPECT_EQ(written, text);
    }
}

TEST(JsonWrite, LeavesTheTreeAndItsCursorsAlone)
{
    MarkupNode root;
    root.AddChild("a", "1");
    root.AddChild("a", "2").AddChild("x", "y");
    // FindChild sets the cursor on the first a, index 0. A writer that gathered the repeated names
    // with the node's own find functions could leave the cursor on the second, and a caller in the
    // middle of a FindNextChild loop would then skip or repeat nodes.
    root.FindChild("a");
    const std::string before = DumpTree(root);
    std::string out;
    JsonDocument(&root).Write(out);
    EXPECT_EQ(DumpTree(root), before);
    EXPECT_EQ(root.Cursor(), 0);
}

// ---- Escapes ---------------------------------------------------------------

TEST(JsonEscape, EscapesTheTableAndControlCharacters)
{
    // The slash is escaped although JSON doesn't require it; the write cases and the round trips
    // above count on the same form.
    EXPECT_EQ(JsonEscape("a\"b/c\nd"), "a\\\"b\\/c\\nd");
    EXPECT_EQ(JsonEscape("\\\"/\b\f\n\r\t"), "\\\\\\\"\\/\\b\\f\\n\\r\\t");
    EXPECT_EQ(JsonEscape(std::string("\x01\x1f\0é\x7f", 6)), "\\u0001\\u001F\\u0000é\x7f");
    EXPECT_EQ(JsonEscape(std::string("\x02\x0b\x0e\x1b", 4)), "\\u0002\\u000B\\u000E\\u001B");
    EXPECT_EQ(JsonEscape(""), "");
}

TEST(JsonEscape, UnescapeUndoesEscape)
{
    for (const std::string text : {"", "plain", "\\", "\\\\u0041", "C:\\dir\\", "\"/\b\f\n\r\t mixed 星河電",
                                   "trailing \\", "\\u12"}) {
        EXPECT_EQ(JsonUnescape(JsonEscape(text)), text) << text;
    }
}

// Bytes that are not UTF-8 go out escaped, and a written document reads back
// with the very same strings: before, the reader stopped a string at such a
// byte and read the rest bare, splitting one row into several.
TEST(JsonEscape, BytesThatAreNotUtf8ReadBackAsWritten)
{
    struct Case {
        const char* what;
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"a byte that starts nothing", "x\xFFy", "x\\uDCFFy"},
        {"leads F8..FE", "\xF8\xFE", "\\uDCF8\\uDCFE"},
        {"lone continuation bytes", "\x80" "a\xBF", "\\uDC80a\\uDCBF"},
        {"continuation after a whole character", "\xC3\xA9\xA9", "\xC3\xA9\\uDCA9"},
        {"two-byte sequence cut by the end", "ab\xC3", "ab\\uDCC3"},
        {"three-byte sequence cut by a quote", "\xE4\xB8\"", "\\uDCE4\\uDCB8\\\""},
        {"four-byte sequence cut by a letter", "\xF0\x9F\x98z", "\\uDCF0\\uDC9F\\uDC98z"},
        {"lead followed by another lead", "\xE4\xE4\xB8\xAD", "\\uDCE4\xE4\xB8\xAD"},
        {"cut sequence before a backslash", "\xC3\\", "\\uDCC3\\\\"},
        {"over-long forms", "\xC0\xAF\xE0\x80\xAF", "\\uDCC0\\uDCAF\\uDCE0\\uDC80\\uDCAF"},
        {"encoded surrogates", "\xED\xA0\xBD\xED\xB8\x80", "\\uDCED\\uDCA0\\uDCBD\\uDCED\\uDCB8\\uDC80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", "\\uDCF4\\uDC90\\uDC80\\uDC80\\uDCF5\\uDC80"},
        {"the edges of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"a joiner before a cut sequence", "\xF0\x9F\x98\x80\xE2\x80\x8D\xF0\x9F", "\xF0\x9F\x98\x80\xE2\x80\x8D\\uDCF0\\uDC9F"},
        {"a selector's lead cut short", "\xE4\xB8\xAD\xEF\xB8\xC3\xA9", "\xE4\xB8\xAD\\uDCEF\\uDCB8\xC3\xA9"},
        {"a NUL among them", std::string("\x80\0\x80", 3), "\\uDC80\\u0000\\uDC80"},
        {"UTF-8 text is unchanged", "星河電 😀 é", "星河電 😀 é"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JsonEscape(c.text), c.escaped);
        EXPECT_EQ(JsonUnescape(JsonEscape(c.text)), c.text);
        // Written as keys and values of rows and read back: same rows, same texts.
        MarkupNode root;
        // Three rows show splitting clearly: if the reader ended a string too early, extra
        // children or rows would appear in the picture. The text serves as key and value at once,
        // since the two are read in different places.
        for (int row = 0; row < 3; ++row) {
            MarkupNode& line = root.AddChild("rows");
            line.AddChild(c.text, c.text);
            line.AddChild("n", std::to_string(row));
        }
        std::string json;
        JsonDocument(&root).Write(json);
        MarkupNode back;
        ASSERT_TRUE(JsonDocument(&back).Parse(json)) << json;
        EXPECT_EQ(DumpTree(back), DumpTree(root)) << json;
    }
}

// What servers send as escapes keeps its meaning: only the lone low
// surrogates the writer uses for bytes read as those bytes.
TEST(JsonUnescape, LoneLowSurrogatesForBytes)
{
    EXPECT_EQ(JsonUnescape("\\udc80\\uDCff"), "\x80\xFF");
    // 0x7F needs no byte escape and 0xDD00 is past the last one, so neither can have come from the
    // writer's byte form. They are left as written, backslash included.
    EXPECT_EQ(JsonUnescape("\\uDC7F\\uDD00"), "\\uDC7F\\uDD00") << "outside DC80..DCFF they stay";
    // A preceding high surrogate wins over the byte meaning: 0x10000 + (0x3D << 10) + 0x80 is
    // U+1F480, whose UTF-8 form is F0 9F 92 80.
    EXPECT_EQ(JsonUnescape("\\uD83D\\uDC80"), "\xF0\x9F\x92\x80") << "after a high surrogate it is its pair";
}

TEST(JsonUnescape, UnicodeRuns)
{
    EXPECT_EQ(JsonUnescape("\\u0041\\u0042c"), "ABc");
    EXPECT_EQ(JsonUnescape("\\u4e2d\\u6587"), "中文");
    EXPECT_EQ(JsonUnescape("\\uD83D\\uDE00"), "😀");
    // With no low half to follow, the unit becomes U+FFFD, the replacement character, EF BF BD in
    // UTF-8.
    EXPECT_EQ(JsonUnescape("\\uD83D"), "\xEF\xBF\xBD") << "an unpaired high surrogate still decodes";
    EXPECT_EQ(JsonUnescape("\\u0041\\uDC00"), "A\\uDC00") << "a lone low surrogate costs only itself";
    EXPECT_EQ(JsonUnescape("\\u0041\\ude00\\u0042"), "A\\ude00B");
    EXPECT_EQ(JsonUnescape("\\uD83D\\u0041"), "\xEF\xBF\xBD" "A") << "an unpaired high surrogate before a letter";
    EXPECT_EQ(JsonUnescape("\\u004"), "\\u004") << "a group cut by the end";
    EXPECT_EQ(JsonUnescape("\\uzzzz"), "\\uzzzz");
    EXPECT_EQ(JsonUnescape("\\u 41x"), "A") << "sscanf skips leading blanks";
    // The expected string is built with its length, since the comparison must see past the NUL. A
    // decoder working on terminated strings would return just x.
    EXPECT_EQ(JsonUnescape("x\\u0000y"), std::string("x\0y", 3)) << "a NUL unit is kept";
    EXPECT_EQ(JsonUnescape("x\\u0000\\u0041\\u0042y"), std::string("x\0ABy", 5))
        << "the units after a NUL are kept";
}

// ---- Files -----------------------------------------------------------------

TEST(JsonFile, LoadFileReportsOnlyOpeningAndDecoding)
{
    FileSystem::Reset();
    std::string pattern = ::testing::TempDir() + "jsonXXXXXX";
    // mkdtemp writes the final name over the six X in place, so it needs the string's own writable
    // buffer, and pattern then holds the real directory. A fresh directory keeps parallel runs
    // apart.
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    const std::string good = pattern + "/atlas.json";
    const std::string bad = pattern + "/bad.json";
    // The stream is a temporary, closed and flushed at the end of this statement, so the content
    // is on disk before LoadFile opens it. The three leading bytes are the UTF-8 byte order mark,
    // which must not reach the parser as text.
    std::ofstream(good, std::ios::binary) << "\xEF\xBB\xBF{\"meta\":{\"size\":\"64\"},\"frames\":[{\"x\":1}]}";
    std::ofstream(bad, std::ios::binary) << "{\"a\":";

    MarkupNode node;
    EXPECT_TRUE(JsonDocument(&node).LoadFile(good));
    EXPECT_EQ(DumpChildren(node), "meta{size=64};frames{x=1}");
    MarkupNode broken;
    // The content breaks off after the colon and Parse would return false for it, but LoadFile
    // still returns true. A caller can't take that result as proof of a well-formed document.
    EXPECT_TRUE(JsonDocument(&broken).LoadFile(bad));
    MarkupNode missing;
    EXPECT_FALSE(JsonDocument(&missing).LoadFile(pattern + "/missing.json"));

    // The files go first because rmdir removes only an empty directory.
    std::remove(good.c_str());
    std::remove(bad.c_str());
    rmdir(pattern.c_str());
}

// A read tree is an ordinary tree afterwards: its nodes outlive the document
// they came from when moved or copied out, grow past what the reader made
// room for, and keep their names apart although the reader shares them.
// Each case works on the tree read from kRows and pictures what it keeps.
struct AfterReadCase {
    // Becomes the last part of the test's name, so it must be unique within its table and use only
    // letters, digits and underscores.
    const char* name;
    // Gets the freshly read root by reference and is free to empty or destroy it; that is how most
    // cases make the document go away. What it returns has to be text, so nothing compared later
    // points into the tree.
    std::function<std::string(MarkupNode& root)> act;
    const char* expected;
};

// The root gets four children from this text: 0 and 1 are the Data rows, 2 and 3 the List objects.
// The cases below address them by these indices.
constexpr const char* kRows =
    R"({"Data":[["2330","612.5"],["2317","105"]],"List":[{"a":"1","b":"2"},{"a":"3","b":"4"}]})";

const AfterReadCase kAfterReadCases[] = {
    {"RowMovedOutOutlivesTheDocument",
     [](MarkupNode& root) {
         MarkupNode row = std::move(root.ChildAt(1));
         // Assigning an empty node releases the remaining tree while row is still alive. From here
         // on row has to stand without its former parent.
         root = MarkupNode();
         return DumpTree(row);
     },
     "Data{=2317;=105}"},
    {"CopyOutlivesTheDocument",
     [](MarkupNode& root) {
         MarkupNode copy(root);
         root.Clear();
         return DumpChildren(copy);
     },
     "Data{=2330;=612.5};Data{=2317;=105};List{a=1;b=2};List{a=3;b=4}"},
    {"RowsGrowPastTheirRoom",
     [](MarkupNode& root) {
         // The row was read with two cells and now gets forty more, far beyond what the reader
         // provided for. Erasing from index 2 up to the last but one then leaves the two original
         // cells and the final 39.
         for (int i = 0; i < 40; ++i) root.ChildAt(0).AddChild("", std::to_string(i));
         root.ChildAt(0).Children().erase(root.ChildAt(0).Children().begin() + 2,
                                          root.ChildAt(0).Children().end() - 1);
         return DumpTree(root.ChildAt(0));
     },
     "Data{=2330;=612.5;=39}"},
    {"RenamingOneElementLeavesItsSiblings",
     [](MarkupNode& root) {
         root.ChildAt(1).SetName("Row");
         // The key a is shared by both List objects, and Data by both rows. The rename must give
         // this one node a name of its own; changing the shared text would rename its siblings as
         // well.
         root.ChildAt(2).ChildAt(0).SetName("x");
         return DumpChildren(root);
     },
     "Data{=2330;=612.5};Row{=2317;=105};List{x=1;b=2};List{a=3;b=4}"},
    {"KeysSharedBetweenRowsAnswerLookups",
     [](MarkupNode& root) {
         MarkupNode* list = root.FindChild("List");
         std::string out;
         // FindNextChild goes on from the cursor that FindChild set, looking for the same name,
         // and gives null after the last match, which ends the loop.
         for (; list; list = root.FindNextChild()) out += list->FindChild("b")->Value() + ",";
         return out;
     },
     "2,4,"},
    {"LeafTakesChildrenAndAComment",
     [](MarkupNode& root) {
         MarkupNode& leaf = root.ChildAt(0).ChildAt(0);
         // Adds straight to the child list rather than through AddChild. A cell read as a plain
         // value must be able to take children and a comment later and still keep its value.
         leaf.Children().emplace_back("k", "v");
         leaf.SetComment("note");
         return DumpTree(leaf);
     },
     "<!--note-->=2330{k=v}"},
    {"ReadAgainAfterClear",
     [](MarkupNode& root) {
         root.Clear();
         // The same node takes a new document after Clear. The numbers are read as the texts 1 and
         // 2 under the repeated name x, with nothing left of the first tree.
         JsonDocument(&root).Parse(R"({"x":[1,2]})");
         return DumpChildren(root);
     },
     "x=1;x=2"},
    {"SubtreeMovedToAnotherThread",
     [](MarkupNode& root) {
         // Each thread lets go of its part while the other still holds the
         // same document's memory and names.
         MarkupNode moved = std::move(root.ChildAt(3));
         std::string there;
         // The lambda is mutable because it assigns to its captured part, and assigning an empty
         // node is what lets go of that part inside the worker. The string there is written by the
         // worker and read after join, which orders the two.
         std::thread worker([&there, part = std::move(moved)]() mutable {
             there = DumpTree(part);
             part = MarkupNode();
         });
         std::string here = DumpTree(root.ChildAt(2));
         root = MarkupNode();
         worker.join();
         return here + "|" + there;
     },
     "List{a=1;b=2}|List{a=3;b=4}"},
};

class JsonAfterReadTest : public ::testing::TestWithParam<AfterReadCase> {};

TEST_P(JsonAfterReadTest, TreeBehavesAsAnyOther)
{
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(kRows));
    EXPECT_EQ(GetParam().act(root), GetParam().expected);
}

// The generator supplies the names from the table, so a failure is reported by its case and not by
// an index.
INSTANTIATE_TEST_SUITE_P(Cases, JsonAfterReadTest, ::testing::ValuesIn(kAfterReadCases),
                         [](const ::testing::TestParamInfo<AfterReadCase>& info) { return std::string(info.param.name); });

// Values longer than a node holds in place stay in the read document's
// memory; each case checks they stay right however a node leaves it.
constexpr const char* kLongRows =
    R"({"Data":[["2330.TW","612.50000","Taiwan Semi"],["2317.TW","105.00000","Hon Hai Precision"]],)"
    R"("Note":"written\non two lines and then some"})";

// The root read from the text above has three children: the two Data rows at 0 and 1, and Note at
// 2. Cell values such as 612.50000 are too long to sit inside the node, so these cases are about
// memory that the values, not the nodes, depend on.
const AfterReadCase kLongValueCases[] = {
    {"NamelessLeafMovedOutOutlivesTheDocument",
     [](MarkupNode& root) {
         MarkupNode leaf = std::move(root.ChildAt(0).ChildAt(2));
         root = MarkupNode();
         // Value() and ValueView() are both asked, because one hands out a string object and the
         // other a view, and the two have to agree after the move.
         return leaf.Value() + "|" + std::string(leaf.ValueView());
     },
     "Taiwan Semi|Taiwan Semi"},
    {"RowsMovedIntoAHeapTreeOutliveTheDocument",
     [](MarkupNode& root) {
         MarkupNode kept("kept");
         // Moving child 1 out leaves an emptied node in its place, so index 0 still means the
         // first row on the next line. One row arrives by move and the other by copy, covering
         // both ways into a tree that was not read from a document.
         kept.AddChild(std::move(root.ChildAt(1)));
         kept.AddChild(MarkupNode(root.ChildAt(0)));
         root = MarkupNode();
         return DumpTree(kept);
     },
     "kept{Data{=2317.TW;=105.00000;=Hon Hai Precision};Data{=2330.TW;=612.50000;=Taiwan Semi}}"},
    {"ValueReferenceHoldsThroughSetValueAndMove",
     [](MarkupNode& root) {
         MarkupNode& leaf = root.ChildAt(0).ChildAt(1);
         // The reference is kept across SetValue, a move of the node and the end of the tree. It
         // must then show the new text, so the string object behind Value() is handed to the moved
         // node and not made anew; the old text is copied first for that reason.
         const std::string& value = leaf.Value();
         const std::string before = value;
         leaf.SetValue("613.00000 after the close");
         MarkupNode moved = std::move(leaf);
         root = MarkupNode();
         return before + "|" + value + "|" + moved.Value();
     },
     "612.50000|613.00000 after the close|613.00000 after the close"},
    {"RowsGrowAndShrinkKeepingTheirValues",
     [](MarkupNode& root) {
         MarkupNode& row = root.ChildAt(0);
         // The row has 3 + 40 = 43 cells after this. The first erase leaves the first and the
         // last, and the second removes the other Data row from the root, so values are carried
         // along as elements shift in both lists.
         for (int i = 0; i < 40; ++i) row.AddChild("", "appended value " + std::to_string(i));
         row.Children().erase(row.Children().begin() + 1, row.Children().end() - 1);
         root.Children().erase(root.Children().begin() + 1);
         return DumpChildren(root);
     },
     "Data{=2330.TW;=appended value 39};Note=written\non two lines and then some"},
    {"ElementsKeepTheirSharedNameAfterTheRest",
     [](MarkupNode& root) {
         // Both rows share the name Data. One is moved and the other copied, and each must still
         // answer with it when the original tree, where that name was stored, is gone.
         MarkupNode first = std::move(root.ChildAt(0));
         MarkupNode second(root.ChildAt(1));
         root = MarkupNode();
         first.ChildAt(0).SetValue("x");
         return first.Name() + "," + second.Name() + "," + first.ChildAt(0).Value();
     },
     "Data,Data,x"},
    {"WrittenBackAsRead",
     [](MarkupNode& root) {
         std::string out;
         JsonDocument(&root).Write(out);
         return out;
     },
     R"({"Data":[["2330.TW","612.50000","Taiwan Semi"],["2317.TW","105.00000","Hon Hai Precision"]],)"
     R"("Note":"written\non two lines and then some"})"},
};

class JsonLongValueTest : public ::testing::TestWithParam<AfterReadCase> {};

TEST_P(JsonLongValueTest, TreeBehavesAsAnyOther)
{
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(kLongRows));
    EXPECT_EQ(GetParam().act(root), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonLongValueTest, ::testing::ValuesIn(kLongValueCases),
                         [](const ::testing::TestParamInfo<AfterReadCase>& info) { return std::string(info.param.name); });

// Names and the blocks of nodes with children are lent by the read document
// to the nodes inside its storage; each case takes nodes out of it in
// another way and checks they keep what they had once the document is gone.
constexpr const char* kDeepRows =
    R"({"T":[{"k":"a","r":[["1","2"],["3","4"]]},{"k":"b","r":[["5","6"]]}],)"
    R"("a key longer than fifteen bytes":"v"})";

// The root read from the text above holds two T objects at 0 and 1, then a leaf with a long key at
// 2. The first T has two rows under r and the second has one, which tells them apart in the
// pictures.
const AfterReadCase kLentCases[] = {
    {"ElementMovedOutKeepsItsRows",
     [](MarkupNode& root) {
         MarkupNode element = std::move(root.ChildAt(1));
         root = MarkupNode();
         return DumpTree(element);
     },
     "T{k=b;r{=5;=6}}"},
    {"ElementsSortedInPlaceKeepTheirRows",
     [](MarkupNode& root) {
         // Sorting covers the first two children alone, since the third has no children for
         // ChildAt(0) to return. The order is descending by k, so b comes before a and the
         // elements do change places, being moved around inside the list they were read into.
         std::sort(root.Children().begin(), root.Children().begin() + 2,
                   [](const MarkupNode& x, const MarkupNode& y) { return x.ChildAt(0).Value() > y.ChildAt(0).Value(); });
         MarkupNode first = std::move(root.ChildAt(0));
         MarkupNode second(root.ChildAt(1));
         root.Clear();
         return DumpTree(first) + "|" + DumpTree(second);
     },
     "T{k=b;r{=5;=6}}|T{k=a;r{=1;=2};r{=3;=4}}"},
    {"ChildrenSwappedOutOutliveTheDocument",
     [](MarkupNode& root) {
         MarkupNode::ChildList rows;
         // The swap leaves the T node with an empty list, and the local list takes its blocks.
         // Once the root is gone, rows is the one owner of what it shows.
         rows.swap(root.ChildAt(0).Children());
         root = MarkupNode();
         std::string out;
         for (const MarkupNode& row : rows) out += DumpTree(row) + ";";
         return out;
     },
     "k=a;r{=1;=2};r{=3;=4};"},
    {"ChildrenMovedIntoAHeapListOutliveTheDocument",
     [](MarkupNode& root) {
         MarkupNode::ChildList rows = std::move(root.ChildAt(1).Children());
         // Growing the list after the move forces it to deal with blocks it got from the document,
         // and puts a node made on the spot next to nodes that were read.
         rows.emplace_back("added", "later");
         root = MarkupNode();
         std::string out;
         for (const MarkupNode& row : rows) out += DumpTree(row) + ";";
         return out;
     },
     "k=b;r{=5;=6};added=later;"},
    {"LongKeyCopiedRenamedAndMoved",
     [](MarkupNode& root) {
         MarkupNode copy(root.ChildAt(2));
         const std::string& kept = root.ChildAt(2).Name();
         // The old name is copied before SetName, because the reference belongs to the node and
         // the rename may change what it shows. The earlier copy of the node must keep the long
         // name regardless.
         const std::string before = kept;
         root.ChildAt(2).SetName("short");
         MarkupNode moved = std::move(root.ChildAt(2));
         root = MarkupNode();
         return before + "|" + copy.Name() + "|" + moved.Name();
     },
     "a key longer than fifteen bytes|a key longer than fifteen bytes|short"},
    {"DeepCopyOfACopyAfterTheDocument",
     [](MarkupNode& root) {
         MarkupNode copy(root);
         root = MarkupNode();
         MarkupNode again(copy.ChildAt(0));
         // The first copy is destroyed as well, so again can lean neither on the document nor on
         // the copy it was made from.
         copy = MarkupNode();
         return DumpTree(again);
     },
     "T{k=a;r{=1;=2};r{=3;=4}}"},
};

class JsonLentTest : public ::testing::TestWithParam<AfterReadCase> {};

TEST_P(JsonLentTest, TreeBehavesAsAnyOther)
{
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(kDeepRows));
    EXPECT_EQ(GetParam().act(root), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonLentTest, ::testing::ValuesIn(kLentCases),
                         [](const ::testing::TestParamInfo<AfterReadCase>& info) { return std::string(info.param.name); });

// An object's own keys (not an array's, not rows' that the next row shares)
// are kept by the read document as bare strings of fifteen bytes at most;
// each case takes them out of it another way and checks them once the
// document is gone.
constexpr const char* kOwnKeys =
    R"({"o":{"x":"1","y":{"z":"2"}},"fifteen_bytes_k":"3","sixteen_bytes_ke":"4","e\u0073c":"5",)"
    R"("arr":[{"p":"6"},{"p":"7"}],"n":null})";

// The keys straddle the fifteen-byte limit: fifteen_bytes_k has 15 bytes and sixteen_bytes_ke has
// 16. The key written with an escape reads as esc, and n leaves no child as its value is null. The
// children are o at 0, the two long keys at 1 and 2, esc at 3 and the two arr objects at 4 and 5.
const AfterReadCase kOwnKeyCases[] = {
    {"ReadAsWritten",
     [](MarkupNode& root) { return DumpChildren(root); },
     "o{x=1;y{z=2}};fifteen_bytes_k=3;sixteen_bytes_ke=4;esc=5;arr{p=6};arr{p=7}"},
    {"MemberMovedOutOutlivesTheDocument",
     [](MarkupNode& root) {
         MarkupNode member = std::move(root.ChildAt(0));
         root = MarkupNode();
         return DumpTree(member);
     },
     "o{x=1;y{z=2}}"},
    {"LeafMovedOutOutlivesTheDocument",
     [](MarkupNode& root) {
         MarkupNode key = std::move(root.ChildAt(1));
         root = MarkupNode();
         return DumpTree(key);
     },
     "fifteen_bytes_k=3"},
    {"CopiesOfCopiesOutliveTheDocument",
     [](MarkupNode& root) {
         MarkupNode copy(root);
         MarkupNode twice(root.ChildAt(0));
         root = MarkupNode();
         MarkupNode again(copy);
         copy = MarkupNode();
         return DumpChildren(again) + "|" + DumpTree(twice);
     },
     "o{x=1;y{z=2}};fifteen_bytes_k=3;sixteen_bytes_ke=4;esc=5;arr{p=6};arr{p=7}|o{x=1;y{z=2}}"},
    {"NameReferenceHoldsWhileTheNodeLives",
     [](MarkupNode& root) {
         // Asking for the name of y hands out a reference to a string, which must stay valid while
         // its sibling x is renamed. Both hang under the same parent, so a rename that shifted
         // stored names would show here.
         const std::string& name = root.ChildAt(0).ChildAt(1).Name();
         const std::string before = name;
         root.ChildAt(0).ChildAt(0).SetName("renamed");
         return before + "," + name + "," + DumpTree(root.ChildAt(0));
     },
     "y,y,o{renamed=1;y{z=2}}"},
    {"LookupsAndWritingBack",
     [](MarkupNode& root) {
         std::string out = root.FindChild("o")->FindChild("y")->FindChild("z")->Value() + "," +
                           root.FindChild("esc")->Value() + ",";
         JsonDocument(&root).Write(out);
         return out;
     },
     R"(2,5,{"o":{"x":"1","y":{"z":"2"}},"fifteen_bytes_k":"3","sixteen_bytes_ke":"4","esc":"5",)"
     R"("arr":[{"p":"6"},{"p":"7"}]})"},
    {"MovedToAnotherThreadAndCopiedThere",
     [](MarkupNode& root) {
         MarkupNode moved = std::move(root.ChildAt(0));
         std::string there;
         std::thread worker([&there, part = std::move(moved)]() mutable {
             // The copy is made on the worker while the main thread may be dropping the rest of
             // the tree. Then the worker lets go of the original before it looks at the copy.
             MarkupNode copy(part);
             part = MarkupNode();
             there = DumpTree(copy);
         });
         std::string here = DumpTree(root.ChildAt(4));
         root = MarkupNode();
         worker.join();
         return here + "|" + there;
     },
     "arr{p=6}|o{x=1;y{z=2}}"},
};

class JsonOwnKeyTest : public ::testing::TestWithParam<AfterReadCase> {};

TEST_P(JsonOwnKeyTest, TreeBehavesAsAnyOther)
{
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(kOwnKeys));
    EXPECT_EQ(GetParam().act(root), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonOwnKeyTest, ::testing::ValuesIn(kOwnKeyCases),
                         [](const ::testing::TestParamInfo<AfterReadCase>& info) { return std::string(info.param.name); });

// Objects nested as deep as the reader goes, each key its own: a copy
// outlives the document, and one node read again and again keeps only its
// last reading.
TEST(JsonRead, DeepOwnKeysOutliveTheDocumentAndReadAgain)
{
    // The text has as many objects as kMaxDepth, each with one key numbered by its level.
    // Different keys leave no name for the levels to share.
    const int levels = MarkupNode::kMaxDepth;
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"k" + std::to_string(i) + "\":";
    text += "\"leaf\"" + std::string(levels, '}');
    MarkupNode node;
    for (int round = 0; round < 3; ++round) {
        // Parse appends, so without Clear the root would have three children after the last round.
        // The walk below asks for exactly one at each level and so proves that the earlier
        // readings are gone.
        node.Clear();
        ASSERT_TRUE(JsonDocument(&node).Parse(text));
    }
    MarkupNode copy(node);
    node = MarkupNode();
    const MarkupNode* at = &copy;
    // Walks the copy down to the next to last level; the last key is checked after the loop
    // together with its value, since it is a leaf and not an object.
    for (int i = 0; i < levels - 1; ++i) {
        ASSERT_EQ(at->ChildCount(), 1u) << i;
        at = &at->ChildAt(0);
        ASSERT_EQ(at->Name(), "k" + std::to_string(i));
    }
    EXPECT_EQ(at->ChildAt(0).Name() + "=" + at->ChildAt(0).Value(), "k" + std::to_string(levels - 1) + "=leaf");
}

// An object of many members, each key its own, fills several blocks of the
// document's memory: every key reads, answers a lookup, and survives in a
// copy and in a member moved out once the document is gone.
TEST(JsonRead, HugeObjectOfOwnKeysOutlivesTheDocument)
{
    const int members = 100000;
    std::string text = "{";
    // A comma goes before every member but the first. Values repeat every 97 members, so a key
    // paired with the value of a near neighbour would be noticed.
    for (int i = 0; i < members; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i % 97);
    text += "}";
    // Held by pointer so that reset() can destroy the root node itself at a chosen moment, not
    // merely empty it.
    auto root = std::make_unique<MarkupNode>();
    ASSERT_TRUE(JsonDocument(root.get()).Parse(text));
    ASSERT_EQ(root->ChildCount(), static_cast<size_t>(members));
    ASSERT_NE(root->FindChild("k99998"), nullptr);
    EXPECT_EQ(root->FindChild("k99998")->Value(), std::to_string(99998 % 97));
    MarkupNode copy(*root);
    MarkupNode last = std::move(root->ChildAt(members - 1));
    root.reset();
    EXPECT_EQ(last.Name() + "=" + last.Value(), "k99999=" + std::to_string(99999 % 97));
    ASSERT_EQ(copy.ChildCount(), static_cast<size_t>(members));
    // Samples eleven members spread over the whole object, from 0 to 99730, which reaches into
    // different blocks without comparing all 100000.
    for (int i = 0; i < members; i += 9973) {
        EXPECT_EQ(copy.ChildAt(static_cast<size_t>(i)).Name(), "k" + std::to_string(i));
        EXPECT_EQ(copy.ChildAt(static_cast<size_t>(i)).Value(), std::to_string(i % 97));
    }
}

// Copying one read tree from two threads at once: a lent name's counted
// twin is made once, a bare key makes one for each copy, and both copies
// outlive the document.
TEST(JsonRead, TwoThreadsCopyOneTreeAtOnce)
{
    std::string text = "{\"rows\":[";
    // Each row combines keys repeated from row to row with a nested object and an array, so a copy
    // has to deal with several kinds of names and blocks at the same time.
    for (int i = 0; i < 500; ++i) text += std::string(i ? "," : "") + R"({"symbol":")" + std::to_string(1000 + i) + R"(","nested":{"deep":[1,2],"own":"k"}})";
    text += "]}";
    auto root = std::make_unique<MarkupNode>();
    ASSERT_TRUE(JsonDocument(root.get()).Parse(text));
    const MarkupNode& tree = *root;
    MarkupNode a, b;
    // Neither thread takes a lock. Copying through a const reference may still create strings
    // inside the source tree on demand, and that is the part that has to hold up when two copies
    // run at once.
    std::thread one([&] { a = tree; }), two([&] { b = tree; });
    one.join();
    two.join();
    // The picture is taken before the source is destroyed, and the copies are compared with it
    // afterwards.
    const std::string expected = DumpChildren(tree);
    root.reset();
    EXPECT_EQ(DumpChildren(a), expected);
    EXPECT_EQ(DumpChildren(b), expected);
    EXPECT_EQ(a.ChildCount(), 500u);
}

// A read tree nobody reached into is dropped without a walk over its nodes.
// Each case reaches into the tree read from kLongRows one way, makes what it
// reached own something (Value() makes a string of a long value; a name, a
// block, a moved or grown list) and lets the tree go: whatever was made must
// be given back, which the sanitizer build checks.
const AfterReadCase kReachedCases[] = {
    {"ValueThroughChildAt",
     [](MarkupNode& root) { return root.ChildAt(0).ChildAt(2).Value() + "|" + root.ChildAt(2).Value(); },
     "Taiwan Semi|written\non two lines and then some"},
    {"ValueThroughConstChildAt",
     [](MarkupNode& root) {
         // The const reference selects the const overload of ChildAt. Value() still makes its
         // string on this path, so a tree read through const access also ends up owning something
         // that has to be released.
         const MarkupNode& tree = root;
         return tree.ChildAt(1).ChildAt(2).Value();
     },
     "Hon Hai Precision"},
    {"ValuesThroughConstChildren",
     [](MarkupNode& root) {
         const MarkupNode& tree = root;
         std::string out;
         for (const MarkupNode& row : tree.Children())
             for (const MarkupNode& cell : row.Children()) out += cell.Value() + ",";
         return out;
     },
     "2330.TW,612.50000,Taiwan Semi,2317.TW,105.00000,Hon Hai Precision,"},
    {"ValuesThroughFindChild",
     [](MarkupNode& root) {
         std::string out;
         // Looking up the empty name returns the first nameless cell of the row, which is why each
         // row contributes just its symbol.
         for (MarkupNode* row = root.FindChild("Data"); row; row = root.FindNextChild())
             out += row->FindChild("")->Value() + ",";
         return out;
     },
     "2330.TW,2317.TW,"},
    {"ValueSetThroughChild",
     [](MarkupNode& root) {
         // The new value is 100 bytes, too long to sit inside the node, so the node must own
         // memory for it. The second Child call checks that it went into the tree and not into a
         // copy.
         root.Child("Note")->SetValue(std::string(100, 'n'));
         return std::to_string(root.Child("Note")->Value().size());
     },
     "100"},
    {"NameAndBlockThroughChildren",
     [](MarkupNode& root) {
         // Reaches the cell through the child lists instead of ChildAt. The name, the child and
         // the child's value all become the node's own here, three things to release for one cell.
         MarkupNode& cell = root.Children()[1].Children()[0];
         cell.SetName("a name of its own, long enough");
         cell.AddChild("k", "a value long enough to own");
         return DumpTree(cell);
     },
     "a name of its own, long enough=2317.TW{k=a value long enough to own}"},
    {"RowGrownThroughReserve",
     [](MarkupNode& root) {
         // Asks for room for 100 cells in a row that was read with three, so the list has to leave
         // the block it was read into. The cells must come through with their values.
         root.ChildAt(0).Reserve(100);
         return root.ChildAt(0).ChildAt(1).Value();
     },
     "612.50000"},
    {"CellMovedIntoARowOfAnother",
     [](MarkupNode& root) {
         MarkupNode note = std::move(root.ChildAt(2));
         // The leaf is moved twice, first out of the root and then into a row of the same tree.
         // The emptied node stays behind at index 2, and both are released with the root.
         root.ChildAt(0).AddChild(std::move(note));
         return DumpTree(root.ChildAt(0));
     },
     "Data{=2330.TW;=612.50000;=Taiwan Semi;Note=written\non two lines and then some}"},
};

class JsonReachedTest : public ::testing::TestWithParam<AfterReadCase> {};

// The comparison alone wouldn't notice lost memory. The root is destroyed when the test body ends,
// and that is the moment the leak check is about.
TEST_P(JsonReachedTest, WhatWasMadeIsGivenBack)
{
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(kLongRows));
    EXPECT_EQ(GetParam().act(root), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonReachedTest, ::testing::ValuesIn(kReachedCases),
                         [](const ::testing::TestParamInfo<AfterReadCase>& info) { return std::string(info.param.name); });

// What the reader itself makes owning something (a value too long to be
// kept as a view, elements appended to heap children, a table whose counts
// fell short) is given back when the tree goes untouched.
TEST(JsonRead, TreesOwningWhatTheyReadAreDroppedWhole)
{
    const std::string huge(70000, 'h');
    const std::string texts[] = {
        "[[\"a\",\"" + huge + "\"],[\"b\"]]",
        "{\"k\":{\"v\":\"" + huge + "\"}}",
        // Members holding arrays add more children than the count promised.
        R"({"T":[{"k":"a long value here","r":[["1","2"],["3","4"]]}],"a key longer than fifteen bytes":"v"})",
    };
    // The trees are dropped without a look at their values, so nothing but the reader itself can
    // have marked them as owning memory. The child count just confirms that something was read.
    for (const std::string& text : texts) {
        MarkupNode root;
        EXPECT_TRUE(JsonDocument(&root).Parse(text));
        EXPECT_GT(root.ChildCount(), 0u);
    }
    // The node already has a child of its own when the read begins. The document adds one nameless
    // row, which makes two children, and both are dropped together at the end of the test.
    MarkupNode held;
    held.AddChild("old", "kept before the read");
    ASSERT_TRUE(JsonDocument(&held).Parse(R"([["first long value","second long value"]])"));
    EXPECT_EQ(held.ChildCount(), 2u);
}

// Short words are read in the look that finds them when they end within
// sixteen bytes at a comma or the closing character, and by the general walk
// otherwise (near the end of the text, a blank or a backslash after them,
// longer words): each word in each place reads the same either way, the
// text being read as it stands and with blanks after it that let every word
// take the short way.
TEST(JsonRead, WordsReadAlikeWhereverTheyEnd)
{
    // The words are kept as text and never turned into numbers, so 18446744073709551616, which is
    // 2 to the power of 64, must come back digit for digit. Words of 15, 16 and 17 characters lie
    // around the sixteen-byte look, and one with a backslash and one with a character beyond ASCII
    // leave it for other reasons.
    const char* const words[] = {
        "0", "-0", "7", "-1", "3.14159", "-0.0", "1e5", "1E+308", "-2.5e-308", "4.9e-324", "0.30000000000000004",
        "123456789012345", "1234567890123456", "12345678901234567", "123456789012345678901234567890",
        "-9223372036854775809", "18446744073709551616", "1.7976931348623157e308", "true", "false", "tru", "+1",
        ".5", "0x1F", "1.5.5", "x\\y", "a\xE6\x98\x9F"};
    // '%' stands for the word in the text and in the picture of the tree.
    struct Place {
        const char* text;
        const char* tree;
    };
    const Place places[] = {
        {"[%]", "=%"},
        {"[%,%]", "=%;=%"},
        {"[%, %]", "=%;=%"},
        {"[%,\n  %]", "=%;=%"},
        {"[% ,%]", "=%;=%"},
        {"[%\n]", "=%"},
        {"[[%,%],[%]]", "{=%;=%};{=%}"},
        {"{\"k\":%}", "k=%"},
        {"{\"k\": %, \"j\":%}", "k=%;j=%"},
        {"{\"k\":[%,%],\"j\":%}", "k=%;k=%;j=%"},
        {"{\"rows\":[{\"a\":%,\"b\":%},{\"a\":%,\"b\":%}]}", "rows{a=%;b=%};rows{a=%;b=%}"},
    };
    // Replaces every percent sign with the word. The search goes on behind the inserted word, so
    // the replaced text isn't scanned again: [%,%] with 7 becomes [7,7]. One function fills both
    // the JSON and the expected picture, which keeps them in step.
    auto fill = [](std::string pattern, const std::string& word) {
        for (size_t at = pattern.find('%'); at != std::string::npos; at = pattern.find('%', at + word.size()))
            pattern.replace(at, 1, word);
        return pattern;
    };
    for (const char* word : words) {
        for (const Place& place : places) {
            const std::string text = fill(place.text, word);
            // Twenty blanks are more than the sixteen bytes looked at in one go, so in the padded
            // text even the last word has a full look ahead of it. In the bare text the end comes
            // too soon.
            for (const std::string& padded : {text, text + std::string(20, ' ')}) {
                MarkupNode node;
                EXPECT_TRUE(JsonDocument(&node).Parse(padded)) << padded;
                EXPECT_EQ(DumpChildren(node), fill(place.tree, word)) << padded;
            }
        }
    }
    // Strings and keys likewise: their closing quote is looked for among
    // sixteen bytes first, then byte by byte, then by the general search.
    const std::string strings[] = {"a", "90000", "2025-05-12", "abcdefghijklmno", "abcdefghijklmnop",
                                   "abcdefghijklmnopq", "a\\\"b", "abcdefghijklmn\\\"", "\\\\", "\\/x",
                                   "\xE6\x98\x9F\xE6\xB2\xB3", "abcdefghijklmn\xE6\x98\x9F", "a\\u4e2db",
                                   "\\ud83d\\ude00", std::string(40, 'z') + "\\n" + std::string(3, 'z')};
    const Place stringPlaces[] = {
        {"[\"%\"]", "=%"},
        {"[\"%\",\"%\"]", "=%;=%"},
        {"[\"%\", 1, \"%\"]", "=%;=1;=%"},
        {"{\"k\":\"%\",\"j\":\"%\"}", "k=%;j=%"},
        {"{\"%\":1}", "%=1"},
        {"[{\"%\":\"%\"},{\"%\":2}]", "{%=%};{%=2}"},
    };
    for (const std::string& text : strings) {
        // The expected value comes from JsonUnescape, so this test shows that the reader agrees
        // with it; the JsonUnescape tests above check what it returns. The JSON gets the escaped
        // text and the picture gets the decoded one.
        const std::string value = JsonUnescape(text);
        for (const Place& place : stringPlaces) {
            const std::string json = fill(place.text, text);
            for (const std::string& padded : {json, json + std::string(20, ' ')}) {
                MarkupNode node;
                EXPECT_TRUE(JsonDocument(&node).Parse(padded)) << padded;
                EXPECT_EQ(DumpChildren(node), fill(place.tree, value)) << padded;
            }
        }
    }
    // null: an empty element in arrays, no member in objects.
    for (const std::string& padding : {std::string(), std::string(20, ' ')}) {
        MarkupNode node;
        EXPECT_TRUE(JsonDocument(&node).Parse("{\"a\":null,\"b\":[null,1,null],\"c\": null}" + padding));
        // The null members a and c leave nothing behind. The array under b gives three children,
        // the first and last of them without a value.
        EXPECT_EQ(DumpChildren(node), "b;b=1;b");
    }
}

// A row of a few plain cells is read in one pass; a row holding anything
// else (a nested structure, an escape, a character beyond ASCII, an empty
// cell, more cells than that pass takes) is read by the general reading.
// Both must read a row alike: the same cells followed by an escaped one,
// which the pass never takes, are the general reading's answer.
TEST(JsonRead, RowsReadAlikeInOnePassOrNot)
{
    // Builds a row of 64 number cells, with a fraction on every third: 0.5,7,14,21.5 and so on.
    // The table uses it as it is and again with one more cell, a number or a string, which gives
    // 65.
    std::string many;
    for (int i = 0; i < 64; ++i) many += (i ? "," : "") + std::to_string(i * 7) + (i % 3 ? "" : ".5");
    const std::string rows[] = {
        R"("90000",612.5,1200)",
        R"("90000", 612.5, 1200)",
        " 1 ,\n  2\t",
        R"(null,"null",true,-1.5e+3,null)",
        R"("")",
        R"("","")",
        "7",
        R"("a b c","x,y","]","[1]")",
        "12abc,+1,.5,0x1F,tru",
        R"("abcdefg","abcdefgh","abcdefghijklmnop","abcdefghijklmnopq",12345678.25)",
        many,
        many + ",1",
        many + ",\"x\"",
        "1 2",
        "1,2,",
        "x:y,1",
        R"("星河電",1)",
        R"(1,[2,3])",
        R"(1,{"a":2})",
        R"("a\nb",1)",
        R"(1,"a"b)",
    };
    for (const std::string& cells : rows) {
        for (const std::string& padding : {std::string(), std::string(20, ' ')}) {
            // The second row [5] shows that reading goes on at the right place after the first,
            // whichever way that row was read.
            const std::string text = "[[" + cells + "],[5]]" + padding;
            MarkupNode read;
            EXPECT_TRUE(JsonDocument(&read).Parse(text)) << text;
            MarkupNode general;
            // The extra cell is written as \/ and decodes to a plain slash. It gives the same
            // cells to the general reading, so its answer can be compared without calling the
            // reader's internals.
            EXPECT_TRUE(JsonDocument(&general).Parse("[[" + cells + R"(, "\/"],[5]])" + padding)) << text;
            ASSERT_EQ(general.ChildCount(), 2u) << text;
            ASSERT_GT(general.ChildAt(0).ChildCount(), 0u) << text;
            // Makes sure that the last cell is the added one before it is removed. Otherwise
            // pop_back would take a real cell and the two pictures would differ for the wrong
            // reason.
            ASSERT_EQ(general.ChildAt(0).Children().back().Value(), "/") << text;
            general.ChildAt(0).Children().pop_back();
            EXPECT_EQ(DumpChildren(read), DumpChildren(general)) << text;
            // The rows outlive the document, as any other read tree.
            MarkupNode moved = std::move(read.ChildAt(0));
            read = MarkupNode();
            EXPECT_EQ(DumpTree(moved), DumpTree(general.ChildAt(0))) << text;
        }
    }
}

// A node that had children before the read keeps them on the heap: what
// the read appends there must not depend on the document's memory, which
// goes when the read ends (nameless elements hold nothing of it).
TEST(JsonRead, ElementsAppendedToHeapChildrenOwnTheirValues)
{
    MarkupNode root;
    root.AddChild("old", "kept before");
    ASSERT_TRUE(JsonDocument(&root).Parse(R"(["first long value","second long value"])"));
    // The read is over when the node is moved, so its values have to be its own by now. The new
    // elements stand behind the old one, in the order of the text.
    MarkupNode moved = std::move(root);
    EXPECT_EQ(DumpChildren(moved), "old=kept before;=first long value;=second long value");
}

// Reading one parsed tree from two threads at once: the strings Value()
// makes on demand are made once, and both threads see the same text.
TEST(JsonRead, TwoThreadsReadOneTreeAtOnce)
{
    std::string text = "[";
    // Ten-digit numbers are long enough not to sit inside the node, so the string behind each
    // Value() is still to be made when the threads start. The fixed width also makes the total
    // length easy to check.
    for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + std::to_string(1000000000 + i);
    text += "]";
    MarkupNode root;
    ASSERT_TRUE(JsonDocument(&root).Parse(text));
    const MarkupNode& tree = root;
    // Each thread keeps the address of every string it was given: both must
    // have been handed the same ones.
    std::vector<const std::string*> seenA, seenB;
    // One function for all three threads: two read through Value() and note the addresses they
    // get, the third reads through ValueView() and leaves seen null, so it requests no strings
    // while the others may be making them.
    auto read = [&tree](std::string* out, bool views, std::vector<const std::string*>* seen) {
        for (size_t i = 0; i < tree.ChildCount(); ++i) {
            const MarkupNode& node = tree.ChildAt(i);
            *out += views ? std::string(node.ValueView()) : node.Value();
            if (seen) seen->push_back(&node.Value());
        }
    };
    std::string a, b, c;
    std::thread one(read, &a, false, &seenA), two(read, &b, false, &seenB), three(read, &c, true, nullptr);
    one.join();
    two.join();
    three.join();
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a.size(), 2000u * 10u);
    // Equal addresses are a stronger check than equal text. If each thread had made its own string
    // for a node, the texts would match but one of the two would have been replaced, leaving its
    // reader with a dead reference.
    EXPECT_EQ(seenA, seenB);
}

}  // namespace

namespace {

// The memory of documents let go of is kept for the next one, but not for
// ever: what no document took again within the idle time goes back, and a
// document read after that reads the same.
TEST(JsonArenaChunks, KeptChunksGoBackOnceIdle)
{
    // With the clock under manual control, idle time passes when the test says so. It has to be
    // switched back on every way out, or later tests would run with a stopped clock.
    Clock::SetManual(true);
    // An idle limit of zero gives back whatever earlier tests left behind, so the bytes counted
    // below come from this document alone.
    NodeArena::ReleaseKept(0);
    std::string text = "[";
    for (int i = 0; i < 20000; ++i)
        text += (i ? ",{\"k\":" : "{\"k\":") + std::to_string(i) + ",\"v\":\"row " + std::to_string(i) + "\"}";
    text += "]";
    // The node is local, so its tree is released when the lambda returns, and that is what puts
    // memory aside to be kept. The result holds the child count and a picture of the last row,
    // enough to compare two reads.
    auto read = [&text] {
        MarkupNode node;
        EXPECT_TRUE(JsonDocument(&node).Parse(text));
        return std::make_pair(node.ChildCount(), DumpTree(node.ChildAt(node.ChildCount() - 1)));
    };
    const auto first = read();
    const size_t kept = NodeArena::KeptBytes();
    // A build that keeps nothing would make the checks below meaningless. The clock is reset
    // before GTEST_SKIP because that macro returns from the test at once.
    if (kept == 0) {
        Clock::SetManual(false);
        GTEST_SKIP() << "this build keeps no chunks";
    }
    Clock::Advance(30000);
    EXPECT_EQ(NodeArena::ReleaseKept(60000), 0u) << "still within the idle time";
    EXPECT_EQ(NodeArena::KeptBytes(), kept);
    // The two steps add up to 30000 + 31000 = 61000, past the limit of 60000, whereas the first
    // step alone stayed below it. ReleaseKept now has to return the full amount that was kept.
    Clock::Advance(31000);
    EXPECT_EQ(NodeArena::ReleaseKept(60000), kept);
    EXPECT_EQ(NodeArena::KeptBytes(), 0u);
    // With nothing kept, this read has to get fresh memory, and its result must equal the first.
    EXPECT_EQ(read(), first);
    Clock::SetManual(false);
}

}  // namespace
