// The HTML subset: value helpers, tags and entities, styles of runs, lists,
// images and form items, and the bad input a server page may hold.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/listelement.h"
#include "htmlfixture.h"
#include "tempfolder.h"

namespace {

// The name runs from the first character that is not a blank, CR or LF, after an optional slash,
// to the next such character. Anything else stays in the name, so "br/" is a different name from
// "br", which decides below whether a written break takes effect.
TEST(HTMLValues, MatchTagTakesTheNameCaseInsensitivelyUpToABlank)
{
    // match tells whether the names agree and closing whether a slash came first. The two are
    // independent: "/" alone names nothing, yet still counts as a closing tag.
    struct Case {
        const char* tag;
        const char* name;
        bool match;
        bool closing;
    } cases[] = {
        {"b", "b", true, false},
        {"/B", "b", true, true},
        {"/ \r\n b", "b", true, true},
        {"FONT color=red", "font", true, false},
        {"font\ncolor=red", "font", true, false},
        {"br/", "br", false, false},
        {"br /", "br", true, false},
        {"b\tx", "b", false, false},  // a TAB belongs to the name
        {"bold", "b", false, false},
        {"/", "b", false, true},
        {" b", "b", true, false},
    };
    for (const Case& c : cases) {
        // Starting from the opposite of the expected value makes the check below prove that
        // MatchTag wrote its output argument, rather than left a value that happened to be right.
        bool closing = !c.closing;
        EXPECT_EQ(HTMLDocument::MatchTag(c.tag, c.name, closing), c.match) << c.tag;
        // For an opening tag that does not match, the closing flag is not checked, so callers
        // should not read a meaning into it there.
        if (c.match || c.tag[0] == '/') {
            EXPECT_EQ(closing, c.closing) << c.tag;
        }
    }
    bool closing = false;
    EXPECT_FALSE(HTMLDocument::MatchTag("", "b", closing));
}

// A letter in front of the name prevents a match, so bgwidth is not width, but a hyphen does not,
// so data-width answers for width. The equals sign must follow the name directly: both "href = x"
// and "size+=2" give an empty value.
TEST(HTMLValues, AttributesMatchWholeNamesAndKeepTheirValuesCase)
{
    // Only double quotes enclose a value with blanks. A single quote is an ordinary character, so
    // 'x y' yields 'x and stops at the blank. A double quote that is never closed takes the rest
    // of the tag. An absent attribute and an empty one both read as an empty string.
    struct Case {
        const char* tag;
        const char* name;
        const char* value;
    } cases[] = {
        {"img bgwidth=5 width=7", "width", "7"},
        {"img bgwidth=5", "width", ""},
        {"img data-width=9", "width", "9"},
        {"font COLOR=Red", "color", "Red"},
        {"a href=\"two words\" x=1", "href", "two words"},
        {"a href=two words", "href", "two"},
        {"a href=\"unterminated", "href", "unterminated"},
        {"a href='x y'", "href", "'x"},
        {"a href = x", "href", ""},
        {"a href=", "href", ""},
        {"p align=left", "align", "left"},
        {"font size+=2", "size", ""},
        {"FONT\tSIZE=+2", "size", "+2"},
        {"img src=Pic.PNG", "src", "Pic.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTMLDocument::GetAttribute(c.tag, c.name), c.value) << c.tag;
}

// Here a hyphen or underscore before the name does prevent a match, unlike in GetAttribute, so
// background-color never answers for color. Blanks after the colon are dropped, but one before the
// semicolon stays in the value, as "12pt " shows.
TEST(HTMLValues, StyleValuesRunToTheSemicolon)
{
    struct Case {
        const char* style;
        const char* name;
        const char* value;
    } cases[] = {
        {"text-align: right", "text-align", "right"},
        {"background-color:red;color:blue", "color", "blue"},
        {"background-color:red", "color", ""},
        {"x_color:red", "color", ""},
        {"font-size:12pt ;x:1", "font-size", "12pt "},
        {"COLOR:red", "color", "red"},
        {"color:red;Font-Size:9", "font-size", ""},  // lowering stops at ';' until a blank
        {"color:red; Font-Size:9", "font-size", "9"},
        {"", "color", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HTMLDocument::GetStyleValue(c.style, c.name), c.value) << c.style;
}

TEST(HTMLValues, NumbersColoursAndFontSizes)
{
    // Parsing stops at the first character that is no digit, and text without a number gives 0, so
    // a caller cannot tell "abc" from "0". Numbers too large for an int are held at INT_MAX or
    // INT_MIN instead of wrapping round.
    EXPECT_EQ(HTMLDocument::ParseInt("12abc"), 12);
    EXPECT_EQ(HTMLDocument::ParseInt(" -5"), -5);
    EXPECT_EQ(HTMLDocument::ParseInt("+7"), 7);
    EXPECT_EQ(HTMLDocument::ParseInt("abc"), 0);
    EXPECT_EQ(HTMLDocument::ParseInt(""), 0);
    EXPECT_EQ(HTMLDocument::ParseInt("99999999999999999999"), INT_MAX);
    EXPECT_EQ(HTMLDocument::ParseInt("-99999999999999999999"), INT_MIN);

    // Packed colours hold red in the lowest byte, so the text's byte order is reversed: #123456
    // becomes 0x563412. The value -1 means that the text is no colour. Names are compared with
    // their case, so "Red" fails while the hex digits may be of either case. For #abc the number
    // is 0x000ABC: red 00, green 0A, blue BC, packed as 0xBC0A00.
    struct ColourCase {
        const char* text;
        int32_t packed;
    } colours[] = {
        {"#ff0000", 0x0000FF}, {"red", 0x0000FF},     {"#FF0000", 0x0000FF}, {"#00ff00", 0x00FF00},
        {"#0000ff", 0xFF0000}, {"#123456", 0x563412}, {"black", 0},         {"white", 0xFFFFFF},
        {"green", 0x00FF00},   {"blue", 0xFF0000},     {"yellow", 0x00FFFF}, {"pink", 0xFF00FF},
        {"gray", 0x808080},    {"purple", 0x800040},   {"cyan", 0xFFFF00},   {"orange", 0x0080FF},
        {"Red", -1},           {"#1", -1},             {"#", -1},            {"#zz", -1},
        {"#80000000", -1},     {"#7fffffff", 0x7FFFFFFF}, {"#-5", -1},       {"", -1},
        {"#abc", 0xBC0A00},  // three digits are a number like any other
    };
    for (const ColourCase& c : colours)
        EXPECT_EQ(HTMLDocument::ParseColor(c.text), c.packed) << c.text;

    // Plain 1 to 6 are steps looked up in a scale; other plain numbers are taken as they stand, so
    // 7 is smaller than 1. Pixels are scaled by 12/16, which makes 20px 15. The largest case needs
    // a 64-bit product, since 2147483647 * 12 does not fit in 32 bits.
    struct SizeCase {
        const char* text;
        int32_t size;
    } sizes[] = {
        {"1", 8},   {"2", 10},    {"3", 12},  {"4", 16},   {"5", 20},    {"6", 24}, {"7", 7},
        {"0", 0},   {"12pt", 12}, {"16px", 12}, {"20px", 15}, {"-3", -3}, {"px", 0}, {"", 0},
        {"2147483647px", static_cast<int32_t>(2147483647LL * 12 / 16)},
    };
    for (const SizeCase& c : sizes)
        EXPECT_EQ(HTMLDocument::ParseFontSize(c.text), c.size) << c.text;
}

using HTMLDocumentTest = HTMLTest;

TEST_F(HTMLDocumentTest, ClosingTagsEndTheInnermostElementOfTheirFamily)
{
    // The b closes while the i opened inside it is still open. Only the b may end, so c loses bold
    // but keeps italic, and both elements are gone at the end although they were closed out of
    // order.
    auto doc = Parse("<b>a<i>b</b>c</i>");
    HTMLItem* a = Run(*doc, "a");
    HTMLItem* b = Run(*doc, "b");
    HTMLItem* c = Run(*doc, "c");
    ASSERT_TRUE(a && b && c);
    EXPECT_TRUE(a->bold && !a->italic);
    EXPECT_TRUE(b->bold && b->italic);
    EXPECT_TRUE(!c->bold && c->italic);
    EXPECT_EQ(doc->OpenElementCount(), 0u);

    // b and strong close each other, as do i and em, and a heading of one level closes one of
    // another. A closing tag with no open element of its family must leave the others alone.
    struct Case {
        const char* markup;
        bool bold, italic;
        int size;
    } cases[] = {
        {"<b>x</strong>y", false, false, 12},
        {"<strong>x</b>y", false, false, 12},
        {"<i>x</em>y", false, false, 12},
        {"<h1>x</h2>y", false, false, 12},
        {"<b>x</i>y", true, false, 12},  // no open i: ignored
        {"<b>x</br>y", true, false, 12},
    };
    for (const Case& k : cases) {
        auto d = Parse(k.markup);
        // The last run: "y", or "xy" when the style did not change.
        HTMLItem* y = d->GetItems().back();
        // Makes sure that the run being examined really holds y, since the style checks would
        // otherwise describe some other text.
        ASSERT_EQ(y->text.back(), 'y') << k.markup;
        EXPECT_EQ(y->bold, k.bold) << k.markup;
        EXPECT_EQ(y->italic, k.italic) << k.markup;
        EXPECT_EQ(y->fontSize, k.size) << k.markup;
    }
    // The two list kinds are one family as well: the ol closing tag ends the ul, leaving nothing
    // open.
    auto lists = Parse("<ul></ol>");
    EXPECT_EQ(lists->OpenElementCount(), 0u);
}

TEST_F(HTMLDocumentTest, TagsEntitiesAndStrayAngleBrackets)
{
    // An entity runs to its semicolon or to the end of the text, and an unknown one vanishes
    // whole: "&T" is swallowed, while "&amp" at the end still resolves. A "<" met inside a tag
    // turns the earlier one into plain text, so "a<b<c>" shows "a<b" and drops the tag c. A ">"
    // inside double quotes does not end a tag.
    struct Case {
        const char* markup;
        std::vector<std::string> lines;
    } cases[] = {
        {"a<br/>b", {"ab"}},
        {"a<br />b", {"a", "b"}},
        {"a<BR>b", {"a", "b"}},
        {"AT&T", {"AT"}},
        {"a&lt;b", {"a<b"}},
        {"&#65;x", {"x"}},
        {"&quot;&gt;&amp;&nbsp;.", {"\">&\xC2\xA0."}},
        {"&amp", {"&"}},
        {"&unknown;x", {"x"}},
        {"a<b<c>", {"a<b"}},
        {"ab<", {"ab<"}},
        {"a<>b", {"a<>b"}},
        {"a<unknown attr=\"x>y\">b", {"ab"}},
        {"a<!-- comment -->b", {"ab"}},
        {"a\r\n\tb", {"ab"}},
        {"x<b", {"x"}},  // an unclosed tag runs to the end of the text
        {"<html><head><title>T</title></head>after<body>shown</body></html>", {"shown"}},
        {"<title>T</title>x", {"Tx"}},
        {"<textarea name=n>v</textarea>", {"vn=v"}},  // the value's characters take no space
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.markup);
        EXPECT_EQ(Lines(*doc), c.lines) << c.markup;
    }

    auto titled = Parse("<head><title>Quotes</title></head><body>x");
    EXPECT_EQ(titled->title, "Quotes");
    // Outside a head the title is stored as well as shown: the same markup gives the line "Tx" in
    // the table above.
    auto outside = Parse("<title>T</title>x");
    EXPECT_EQ(outside->title, "T");
    // The title's characters take no space: they have no size of their own
    // but merge only with runs of their style.
    auto sized = Parse("<title>T</title><b>x</b>");
    EXPECT_EQ(Run(*sized, "T")->fontSize, 0);
    EXPECT_EQ(Run(*sized, "T")->width, 0);
}

TEST_F(HTMLDocumentTest, TheTitleIsThatOfTheLastParse)
{
    // One document is parsed repeatedly, with ClearLines before each new parse. The same title
    // twice must not add up to "OneOne", and a page without a title must not keep the last one.
    HTMLDocument doc;
    doc.Parse("<title>One</title>");
    doc.ClearLines();
    doc.Parse("<title>One</title>");
    EXPECT_EQ(doc.title, "One");
    doc.ClearLines();
    doc.Parse("no title");
    EXPECT_EQ(doc.title, "");

    // Nested titles each take every character; the title stops at 4 kB.
    std::string nested;
    // A hundred open titles and a thousand characters would append 100000 characters if nothing
    // stopped them, so input of a few kilobytes tests the 4096 limit.
    for (int i = 0; i < 100; ++i)
        nested += "<title>";
    nested += std::string(1000, 't');
    doc.ClearLines();
    doc.Parse(nested);
    EXPECT_EQ(doc.title.size(), 4096u);
}

TEST_F(HTMLDocumentTest, FontColoursAndSizes)
{
    // A signed size is added to the size in force, not to the base: +2 nested in +2 gives 12 + 2 +
    // 2 = 16, and +1 inside size 1 gives 8 + 1 = 9. A colour that ParseColor refuses leaves the
    // text at its inherited 0.
    struct Case {
        const char* markup;
        int32_t color;
        int32_t size;
    } cases[] = {
        {"<font color=#ff0000>x", 0x0000FF, 12},
        {"<font color=red>x", 0x0000FF, 12},
        {"<font color=Red>x", 0, 12},
        {"<font color=#1>x", 0, 12},
        {"<font size=3>x", 0, 12},
        {"<font size=7>x", 0, 7},
        {"<font size=12pt>x", 0, 12},
        {"<font size=16px>x", 0, 12},
        {"<font size=+2>x", 0, 14},
        {"<font size=-4>x", 0, 8},
        {"<font size+=2>x", 0, 12},
        {"<font size=+2><font size=+2>x", 0, 16},
        {"<font size=1>a<font size=+1>x", 0, 9},
        {"<span style=\"font-size:20px; color:#00ff00\">x", 0x00FF00, 15},
        {"<span style=\"background-color:red\">x", 0, 12},
        {"<body text=#0000ff>x", 0, 12},  // body colours the text from the next parse on
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.markup);
        HTMLItem* x = Run(*doc, "x");
        ASSERT_NE(x, nullptr) << c.markup;
        EXPECT_EQ(x->color, c.color) << c.markup;
        EXPECT_EQ(x->fontSize, c.size) << c.markup;
    }

    auto faced = Parse("<font face=Mono>x</font><span style=\"font-family:Sans;font-style:italic;"
                       "text-decoration:underline\">y</span>");
    EXPECT_EQ(Run(*faced, "x")->face, "Mono");
    HTMLItem* y = Run(*faced, "y");
    EXPECT_EQ(y->face, "Sans");
    EXPECT_TRUE(y->italic && y->underline);

    // Body attributes are stored in the document's own fields, and the colours go through the same
    // packing as elsewhere, so #102030 reads back as 0x302010.
    auto body = Parse("<body bgcolor=#102030 link=red alink=blue text=#00ff00 background=back.png>x");
    EXPECT_EQ(body->backgroundColor, 0x302010);
    EXPECT_EQ(body->linkColor, 0x0000FF);
    EXPECT_EQ(body->activeLinkColor, 0xFF0000);
    EXPECT_EQ(body->textColor, 0x00FF00);
    EXPECT_EQ(body->backgroundImage, "back.png");
}

TEST_F(HTMLDocumentTest, HeadingSizesAndGaps)
{
    // Sizes come from the base of 12: level 1 doubles it to 24 and level 2 makes it 18. The gap
    // does not shrink along with the size; the smallest heading has the widest one, 18.
    struct Case {
        int level;
        int size;
        int spacing;
    } cases[] = {{1, 24, 16}, {2, 18, 14}, {3, 14, 14}, {4, 12, 15}, {5, 9, 16}, {6, 8, 18}};
    for (const Case& c : cases) {
        const std::string n = std::to_string(c.level);
        auto doc = Parse("<h" + n + ">T</h" + n + ">x");
        HTMLItem* t = Run(*doc, "T");
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(t->fontSize, c.size) << n;
        EXPECT_TRUE(t->bold) << n;
        const auto& lines = doc->GetLines();
        // The lines are indexed by position below, so a wrong count has to end the test here.
        ASSERT_EQ(lines.size(), 4u) << n;
        // Gap, heading, gap, text.
        EXPECT_TRUE(lines[0]->items.empty());
        EXPECT_EQ(lines[0]->height, c.spacing) << n;
        EXPECT_TRUE(lines[2]->items.empty());
        EXPECT_EQ(lines[2]->height, c.spacing) << n;
        EXPECT_FALSE(Run(*doc, "x")->bold);
        EXPECT_EQ(Run(*doc, "x")->fontSize, 12);
    }
    // The sizes follow the base font.
    HTMLDocument doc;
    // The base size must be set before Parse, which works out the heading size while reading: one
    // and a half times 20 is 30.
    doc.fontSize = 20;
    doc.Parse("<h2>T");
    EXPECT_EQ(Run(doc, "T")->fontSize, 30);
}

TEST_F(HTMLDocumentTest, ListMarkers)
{
    // Every item starts with a two-blank indent, which remains even with the style none. Only an
    // ol counts its items: a ul styled decimal shows "1." each time.
    struct Case {
        const char* markup;
        std::vector<std::string> lines;
    } cases[] = {
        {"<ol><li>a</li><li>b</li></ol>", {"  1.a", "  2.b"}},
        {"<ul><li>a</li><li>b</li></ul>", {"  * a", "  * b"}},
        {"<ul style=list-style-type:square><li>a</ul>", {"  - a"}},
        {"<ul style=list-style-type:disc><li>a</ul>", {"  . a"}},
        {"<ul style=list-style-type:none><li>a</ul>", {"  a"}},
        {"<ol style=\"list-style-type:upper-roman\"><li>a</li><li>b</li><li>c</li></ol>",
         {"  I.a", "  II.b", "  III.c"}},
        {"<ol style=\"list-style-type:lower-roman\"><li>a</li><li>b</li><li>c</li><li>d</li></ol>",
         {"  i.a", "  ii.b", "  iii.c", "  iv.d"}},
        {"<ol style=\"list-style-type:upper-alpha\"><li>a</li><li>b</li></ol>", {"  A.a", "  B.b"}},
        {"<ol style=\"list-style-type:lower-latin\"><li>a</li></ol>", {"  a.a"}},
        {"<ul style=\"list-style-type:decimal\"><li>a</li><li>b</li></ul>", {"  1.a", "  1.b"}},
        // After a nested list closes there is no current list until a
        // character has been styled.
        {"<ol><li>a<ul><li>b</li></ul><li>c</li></ol>", {"  1.a", "  * b", "c"}},
        // Without a closing li the second marker joins the first item's line.
        {"<ul><li>a<li>b</ul>", {"  * a  * b"}},
        {"<li>x", {"x"}},
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.markup);
        EXPECT_EQ(Lines(*doc), c.lines) << c.markup;
    }
    // Roman covers 1 to 100 and returns an empty string outside that range, checked on both sides
    // of it.
    EXPECT_EQ(ListElement::Roman(100), "C");
    EXPECT_EQ(ListElement::Roman(49), "XLIX");
    EXPECT_EQ(ListElement::Roman(0), "");
    EXPECT_EQ(ListElement::Roman(101), "");
    // Roman numbers stop at 100.
    std::string many = "<ol style=\"list-style-type:upper-roman\">";
    for (int i = 0; i < 101; ++i)
        many += "<li>x</li>";
    auto doc = Parse(many);
    // For item 101 the dot disappears together with the number, leaving just the indent before the
    // text.
    EXPECT_EQ(Lines(*doc).back(), "  x");
}

// A line breaks after a space or a wide character, but never at a no-break
// space: a label and its figure joined by one move to the next line
// together.
TEST_F(HTMLDocumentTest, ANoBreakSpaceKeepsItsNeighboursOnOneLine)
{
    // In the first two cases the text is one character too wide for the page. With a plain space
    // the break falls after "cd "; with a no-break space the last permitted place is after "ab ",
    // so "cd" moves down too.
    const struct {
        const char* markup;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab cd ef", 56, {"ab cd ", "ef"}},
        {"ab cd&nbsp;ef", 56, {"ab ", "cd\xC2\xA0" "ef"}},
        {"低 5.95 量&nbsp;7.28", 96, {"低 5.95 ", "量\xC2\xA0" "7.28"}},
        {"低 5.95 量 7.28", 104, {"低 5.95 量 ", "7.28"}},
        {"低 5.95 量&nbsp;7.28", 104, {"低 5.95 ", "量\xC2\xA0" "7.28"}},
        // The space itself is the character that does not fit.
        {"abc d&nbsp;ef", 40, {"abc ", "d\xC2\xA0" "ef"}},
    };
    for (const auto& c : cases) {
        auto doc = Parse(c.markup, c.width);
        EXPECT_EQ(Lines(*doc), c.lines) << c.markup << " in " << c.width;
    }
}

TEST_F(HTMLDocumentTest, AListMarkerThatDoesNotFitIsDropped)
{
    // A 60-pixel page holds "  * abc" (56 pixels) but not a second marker
    // after it; the next character then wraps the word.
    auto doc = Parse("<ul><li>abc<li>d</ul>", 60);
    // At 8 pixels a character, a second "  * " would bring the line to 88 pixels, so it is left
    // out. The d then makes 64, still over 60, and the line breaks after its last blank, which is
    // the one inside the first marker.
    EXPECT_EQ(Lines(*doc), (std::vector<std::string>{"  * ", "abcd"}));
    // An empty line takes a marker whatever its width; it then wraps like
    // any text.
    auto narrow = Parse("<ol><li>a</li></ol>", 20);
    // The marker and its indent take 32 pixels on a 20-pixel page, yet are placed whole. The a
    // then forces the break back to the blank before "1.".
    EXPECT_EQ(Lines(*narrow), (std::vector<std::string>{"  ", "1.a"}));
}

}  // namespace

namespace {

using HTMLBoundsTest = HTMLTest;

// A page of many megabytes shows its beginning and says it was cut; a page
// within the bounds is read whole.
TEST_F(HTMLBoundsTest, AHugePageIsCutAtTheBounds)
{
    std::string words;
    // Each word adds six bytes, so the loop stops at 30 MB of text that has plenty of places to
    // wrap.
    for (int i = 0; words.size() < 30u << 20; ++i)
        words += "word" + std::to_string(i % 10) + " ";
    std::string breaks;
    // Each piece makes a line of its own, so this page goes over the line bound while being far
    // smaller than the first one.
    for (size_t i = 0; i < HTMLDocument::kMaxLines + 1000; ++i)
        breaks += "x<br>";
    struct Case {
        const char* name;
        std::string markup;
        bool truncated;
        std::string firstLine;
    } cases[] = {
        {"30 MB of text", words, true, "word0"},
        {"more lines than the bound", breaks, true, "x"},
        {"a page within the bounds", "<b>first</b> page<br>second line", false, "first page"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Parse(c.markup);
        EXPECT_EQ(doc->truncated, c.truncated);
        // The bound holds for the finished layout, including lines that come from wrapping and not
        // from a break tag.
        EXPECT_LE(doc->GetLines().size(), HTMLDocument::kMaxLines);
        ASSERT_FALSE(Lines(*doc).empty());
        // Only the beginning is compared, because the first line of the long text goes on with as
        // many words as the page width holds.
        EXPECT_EQ(Lines(*doc).front().substr(0, c.firstLine.size()), c.firstLine);
    }
    // The next parse of a small page is whole again.
    HTMLDocument doc;
    // The same document is used again on purpose: a truncated flag left over from the large page
    // would show up after the small one.
    doc.Parse(words);
    EXPECT_TRUE(doc.truncated);
    doc.ClearLines();
    doc.Parse("small");
    EXPECT_FALSE(doc.truncated);
}

}  // namespace
