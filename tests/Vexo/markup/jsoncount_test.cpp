#include "Vexo/markup/jsoncount.h"

#include "Vexo/markup/jsondocument.h"
#include "Vexo/markup/markupnode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <random>
#include <string>

namespace {

// "at:elements" for each counted structure, in order of their brackets.
std::string Describe(const JsonCounts& counts)
{
    std::string out;
    for (size_t i = 0; i < counts.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(counts[i].at) + ":" + std::to_string(counts[i].elements);
    }
    return out;
}

std::string Counted(const std::string& text, bool byteByByte, size_t from = 0)
{
    JsonCounts counts;
    counts.CountFrom(text.c_str(), text.size(), from, byteByByte);
    return Describe(counts) + " total " + std::to_string(counts.Elements());
}

struct CountCase {
    const char* name;
    std::string text;
    const char* counts;
};

class JsonCountTest : public ::testing::TestWithParam<CountCase> {};

// Every case is also placed after runs of blanks, so that each of its bytes
// falls at every place of a 64-byte block; both walks must agree with the
// expected counts, shifted by the padding.
TEST_P(JsonCountTest, CountsEachStructure)
{
    const CountCase& c = GetParam();
    for (size_t pad = 0; pad < 64; pad += (pad < 4 ? 1 : 7)) {
        const std::string text = std::string(pad, ' ') + c.text;
        JsonCounts expected;
        expected.CountFrom(text.c_str(), text.size(), 0, true);
        JsonCounts blocks;
        blocks.CountFrom(text.c_str(), text.size(), 0, false);
        EXPECT_EQ(Describe(blocks), Describe(expected)) << "padding " << pad;
        EXPECT_EQ(blocks.Elements(), expected.Elements()) << "padding " << pad;
        if (pad == 0) {
            EXPECT_EQ(Describe(expected), c.counts);
        }
    }
}

const std::string kLongText(150, 'x');
const std::string kLongEscapes = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += i % 3 ? "\\\"" : "\\\\";
    return s;
}();

const CountCase kCountCases[] = {
    {"flat array", "[1,2,3]", "0:3"},
    {"empty structures", "[[],[ ],{}]", "0:3 1:0 4:0 8:0"},
    {"object with nested array", R"({"a":[1,[2,3]],"b":"x"})", "0:2 5:2 8:2"},
    {"brackets and commas inside strings", R"(["a],[","{b}",","])", "0:3"},
    {"escaped quote keeps the string open", R"(["a\",]",1])", "0:2"},
    {"escaped backslash ends before the quote", R"(["a\\",1])", "0:2"},
    {"runs of backslashes", R"(["\\\\\"",["\\\\"]])", "0:2 10:1"},
    {"commas without content count nothing", "[ , 1,,2 , ]", "0:2"},
    {"blanks are not content", "[ \t\r\n ]", "0:0"},
    {"words and bytes above ASCII are content", "[true,\xE4\xB8\xAD,nul]", "0:3"},
    {"blanks and commas before the structure", " ,\n[1]", "3:1"},
    {"a string before the structure is passed", "\"a[b\" [1,2]", "6:2"},
    {"content before the structure", "x[1,2]", ""},
    {"closing bracket before the structure", "][1]", ""},
    {"only the first structure", "[1][2,3]", "0:1"},
    {"unclosed inner structures are not counted", "[1,[2,3", "0:0 3:0"},
    {"unterminated string ends the count", R"([1,"ab)", "0:0"},
    {"a backslash outside strings is content", R"([a\b,"c",d])", "0:3"},
    {"long text across blocks", "[\"" + kLongText + "\",[1,2],\"" + kLongText + "\"]", "0:3 154:2"},
    {"long escaped text across blocks", "[\"" + kLongEscapes + "\",{\"k\":[1]}]", "0:2 84:1 89:1"},
    {"brackets of either kind close", "[1,{2]}", "0:2 3:1"},
};

INSTANTIATE_TEST_SUITE_P(Cases, JsonCountTest, ::testing::ValuesIn(kCountCases),
                         [](const ::testing::TestParamInfo<CountCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Random documents of the bytes that matter to the count (brackets, commas,
// quotes, backslashes, blanks, content), long and short: the walk by blocks
// must give exactly the counts of the walk by bytes.
TEST(JsonCountTest, BlocksAgreeWithBytesOnRandomDocuments)
{
    std::mt19937 rng(12345);
    const char alphabet[] = "[]{},\"\\ \n1a\xC3\xA9";
    for (int round = 0; round < 3000; ++round) {
        std::string text = "[";
        const size_t length = rng() % (round % 10 == 0 ? 2000 : 200);
        // Strings are made often, with escapes, so that whole blocks fall
        // inside them.
        for (size_t i = 0; i < length; ++i) {
            if (rng() % 16 == 0) {
                text += '"';
                const size_t run = rng() % 100;
                for (size_t k = 0; k < run; ++k) text += rng() % 10 == 0 ? '\\' : static_cast<char>('a' + k % 26);
                text += '"';
            } else {
                text += alphabet[rng() % (sizeof alphabet - 1)];
            }
        }
        ASSERT_EQ(Counted(text, false), Counted(text, true)) << text;
    }
}

// The same without backslashes, so that every block of bytes is sorted at
// once: commas with and without content before them, at every place of a
// block, next to brackets of both kinds and across block edges.
TEST(JsonCountTest, BlocksWithoutBackslashesAgreeWithBytes)
{
    std::mt19937 rng(2468);
    const char alphabet[] = "[]{},,,\" \n 1a";
    for (int round = 0; round < 3000; ++round) {
        std::string text = "[";
        const size_t length = rng() % (round % 10 == 0 ? 2000 : 300);
        for (size_t i = 0; i < length; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
        ASSERT_EQ(Counted(text, false), Counted(text, true)) << text;
        // Well-formed tables too, whose counts run through many blocks.
        if (round % 100 == 0) {
            std::string table = "{\"Data\":[";
            for (int row = 0; row < 200; ++row)
                table += std::string(row ? "," : "") + (rng() % 2 ? " " : "") + "[\"" + std::to_string(rng() % 1000) +
                         "\"," + std::to_string(rng() % 100) + (rng() % 3 ? ",,x" : "") + "]";
            table += "]}";
            ASSERT_EQ(Counted(table, false), Counted(table, true)) << table;
        }
    }
}

// The reader allocates each array's children once from the counts: a table
// read whole has children storage exactly as large as its rows.
TEST(JsonCountTest, ReadTablesAreAllocatedOnce)
{
    std::string text = R"({"Data":[)";
    for (int row = 0; row < 500; ++row) {
        if (row) text += ',';
        text += "[\"" + std::to_string(90000 + row) + "\",\"a \\\"quoted\\\" [text], " + std::string(row % 90, 'z') +
                "\"," + std::to_string(row) + ".5]";
    }
    text += "]}";
    MarkupNode node;
    ASSERT_TRUE(JsonDocument(&node).Parse(text));
    ASSERT_EQ(node.ChildCount(), 500u);
    EXPECT_EQ(node.Children().capacity(), 500u);
    for (size_t row = 0; row < node.ChildCount(); ++row) {
        const MarkupNode& element = node.ChildAt(row);
        ASSERT_EQ(element.ChildCount(), 3u) << row;
        EXPECT_EQ(element.Children().capacity(), 3u) << row;
    }
}

}  // namespace
