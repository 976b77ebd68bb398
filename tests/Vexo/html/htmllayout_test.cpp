// Lines and positions of HTML pages: wrapping at break opportunities, the
// size estimate, alignment, line spacing, page feeds, images and form items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/display/image.h"
#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "htmlfixture.h"
#include "picturefixtures.h"

namespace {

using HTMLLayoutTest = HTMLTest;

TEST_F(HTMLLayoutTest, LinesBreakAfterSpacesAndBeforePunctuation)
{
    struct Case {
        const char* markup;
        int pageWidth;
        std::vector<std::string> lines;
    } cases[] = {
        // The first word keeps its space; the second starts the next line.
        {"aaa bbb", 40, {"aaa ", "bbb"}},
        // The break falls before the hyphen.
        {"abc-def", 40, {"abc", "-def"}},
        {"ab(cdef", 40, {"ab", "(cdef"}},
        {"-abcdef", 40, {"-abcd", "ef"}},  // not before a leading hyphen
        // After any multi-byte character.
        {"\xe4\xb8\xad" "ab", 32, {"\xe4\xb8\xad", "ab"}},
        // A word wider than the page breaks where it overflows.
        {"abcdefgh", 40, {"abcde", "fgh"}},
        {"a b c d e", 24, {"a ", "b ", "c ", "d e"}},
        // A style change is a break: the new run starts the next line.
        {"aaaa<b>bb</b>", 40, {"aaaa", "bb"}},
        {"aaaa<b>b c</b>", 40, {"aaaa", "b c"}},
        // A page of width 0 puts every character on its own line.
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.markup, c.pageWidth);
        EXPECT_EQ(Lines(*doc), c.lines) << c.markup;
    }

    // The run left behind by a style break is empty and takes no width.
    auto doc = Parse("aaaa<b>bb</b>", 40);
    const HTMLLine& first = *doc->GetLines()[0];
    ASSERT_EQ(first.items.size(), 2u);
    EXPECT_EQ(first.items[1].text, "");
    EXPECT_EQ(first.items[1].width, 0);
    EXPECT_EQ(first.width, 32);
    EXPECT_TRUE(doc->GetLines()[1]->items[0].bold);
}

TEST_F(HTMLLayoutTest, WidthsAreEstimatedUntilTheyDoNotFit)
{
    int32_t w = 0, h = 0;
    HTMLLine::EstimateSize(12, 1, w, h);
    EXPECT_EQ(h, 15);
    EXPECT_EQ(w, 10);
    HTMLLine::EstimateSize(12, 3, w, h);
    EXPECT_EQ(w, 31);
    display.SetTextScale(2.0f, 2.0f);
    HTMLLine::EstimateSize(12, 1, w, h);
    EXPECT_EQ(h, 31);
    EXPECT_EQ(w, 21);
    display.SetTextScale(1.0f, 1.0f);

    // While the estimate fits, the font measures only the finished line.
    display.SetFont("", 12, 0);
    auto* font = static_cast<FixedMetricsFont*>(display.GetCurrentFont());
    ASSERT_NE(font, nullptr);
    const int before = font->GetCounts().textExtent;
    auto doc = Parse("abcdefghijklmnopqrstuvwxyz", 800);
    EXPECT_EQ(font->GetCounts().textExtent - before, 1);
    const HTMLItem& run = doc->GetLines()[0]->items[0];
    EXPECT_EQ(run.width, 26 * 8) << "measured exactly once finished";
    EXPECT_EQ(run.height, 16);

    // A run that outgrows the estimate on a narrow page is measured.
    const int wide = font->GetCounts().textExtent;
    Parse("abcdefghij", 90);
    EXPECT_GT(font->GetCounts().textExtent - wide, 1);
}

// Appending, merging with every run and estimating the whole line on each
// character, as the line builder is defined.
bool ReferenceTryAdd(HTMLLine& line, const HTMLItem& item)
{
    if (line.closed)
        return false;
    if (line.items.empty()) {
        line.items.push_back(item);
        line.Measure(true);
        return true;
    }
    const HTMLItem kept = line.items.back();
    const size_t before = line.items.size();
    line.items.push_back(item);
    line.MergeItems();
    if (line.width <= line.maxWidth)
        return true;
    line.Measure(false);
    if (line.width <= line.maxWidth)
        return true;
    if (line.items.size() == before)
        line.items.back() = kept;
    else
        line.items.pop_back();
    line.width = line.maxWidth;
    return false;
}

TEST_F(HTMLLayoutTest, LinesTakeItemsAsIfEachWereMergedAndEstimatedWhole)
{
    display.SetFont("", 12, 0);
    auto* font = static_cast<FixedMetricsFont*>(display.GetCurrentFont());
    ASSERT_NE(font, nullptr);
    const int measuredBefore = font->GetCounts().textExtent;
    uint32_t seed = 12345;
    int refused = 0;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        const int maxWidth = static_cast<int>(next(240));
        HTMLLine fast(maxWidth, 1);
        HTMLLine reference(maxWidth, 1);
        for (int k = 0; k < 60; ++k) {
            HTMLItem item;
            const uint32_t kind = next(10);
            if (kind == 0) {
                item.kind = HTMLItem::ITEM_IMAGE;
                item.text = "x.png";
                item.width = static_cast<int>(next(30));
                item.height = static_cast<int>(next(30));
            } else {
                item.text = std::string(1 + next(3), static_cast<char>('a' + next(3)));
                if (next(8) == 0)
                    item.text = next(2) ? " " : "";
                item.fontSize = next(6) == 0 ? 0 : 12 + 4 * static_cast<int>(next(2));
                item.bold = next(3) == 0;
                item.link = next(4) == 0 ? "L" : "";
            }
            const bool took = fast.TryAdd(item);
            ASSERT_EQ(took, ReferenceTryAdd(reference, item)) << round << "/" << k;
            refused += !took;
            ASSERT_EQ(fast.width, reference.width) << round << "/" << k;
            ASSERT_EQ(fast.height, reference.height) << round << "/" << k;
            ASSERT_EQ(fast.items.size(), reference.items.size()) << round << "/" << k;
            for (size_t i = 0; i < fast.items.size(); ++i)
                ASSERT_EQ(fast.items[i].text, reference.items[i].text) << round << "/" << k;
            ASSERT_EQ(fast.items.back().width, reference.items.back().width) << round << "/" << k;
        }
        fast.Measure(false);
        reference.Measure(false);
        EXPECT_EQ(fast.width, reference.width);
        for (size_t i = 0; i < fast.items.size(); ++i)
            EXPECT_EQ(fast.items[i].width, reference.items[i].width);
    }
    // Refusals happened, and the font was asked.
    EXPECT_GT(refused, 100);
    EXPECT_GT(font->GetCounts().textExtent - measuredBefore, 100);
}

TEST_F(HTMLLayoutTest, AlignmentOfLinesAndItems)
{
    struct Case {
        const char* markup;
        int x;
        int pageWidth;
    } cases[] = {
        {"<p align=right>abc", 76, 100},
        {"<b><p align=\"right\">abc", 76, 100},
        {"<center>abc", 38, 100},
        {"<p align=center>abc", 38, 100},
        {"<p style=\"text-align:center\">abc", 38, 100},
        {"<p align=right style=\"text-align:left\">abc", 76, 100},
        {"<p align=left>abc", 0, 24},
        {"<p align=Right>abc", 0, 24},
        {"abc", 0, 24},  // left-aligned pages report their content width
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.markup, 100);
        HTMLItem* run = Run(*doc, "abc");
        ASSERT_NE(run, nullptr) << c.markup;
        EXPECT_EQ(run->x, c.x) << c.markup;
        EXPECT_EQ(doc->pageWidth, c.pageWidth) << c.markup;
    }
    // Right-aligned text ends exactly at the page's right edge.
    auto right = Parse("<p align=right>the end", 100);
    HTMLItem* end = Run(*right, "the end");
    EXPECT_EQ(end->x + end->width, 100);

    // Lines are centred vertically unless an image says otherwise.
    struct VCase {
        const char* markup;
        int textTop;
    } vcases[] = {
        {"<img src=missing.png width=10 height=40>x", 12},
        {"<img src=missing.png width=10 height=40 align=center>x", 12},
        {"<img src=missing.png width=10 height=40 align=top>x", 0},
        {"<img src=missing.png width=10 height=40 align=bottom>x", 24},
        {"<img src=missing.png width=10 height=40 align=middle>x", 12},
    };
    for (const VCase& c : vcases) {
        auto doc = Parse(c.markup);
        HTMLItem* x = Run(*doc, "x");
        ASSERT_NE(x, nullptr) << c.markup;
        EXPECT_EQ(x->y, c.textTop) << c.markup;
        EXPECT_EQ(doc->contentHeight, 40) << c.markup;
    }
}

TEST_F(HTMLLayoutTest, EmptyLinesSpacingAndContentHeight)
{
    // An empty line in the middle keeps its height, spacing goes only above
    // non-empty lines after the first, and a trailing empty line adds nothing.
    HTMLDocument doc;
    doc.lineSpacing = 5;
    doc.Parse("a<br /><br />b<br />");
    EXPECT_EQ(Lines(doc), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Run(doc, "a")->y, 0);
    EXPECT_EQ(Run(doc, "b")->y, 16 + 16 + 5);
    EXPECT_EQ(doc.contentHeight, 16 + 16 + 5 + 16);

    // Parsing an empty text keeps the previous content height.
    doc.ClearLines();
    doc.Parse("");
    EXPECT_EQ(doc.contentHeight, 53);
}

TEST_F(HTMLLayoutTest, PageFeedsStartTheNextLineOnTheNextPage)
{
    // A 100-pixel picture, then a line holding a page feed at y = 100.
    const std::string markup =
        "<img src=missing.png width=10 height=100><br />x<pf>y<pf>z";
    auto doc = Parse(markup, 800, 300);
    ASSERT_EQ(Lines(*doc), (std::vector<std::string>{"missing.png", "x", "y", "z"}));
    const auto& lines = doc->GetLines();
    EXPECT_EQ(lines[1]->height, 200) << "the feed line ends at 300";
    EXPECT_EQ(Run(*doc, "y")->y, 300);
    EXPECT_EQ(lines[2]->height, 300) << "a feed line starting at 300 ends at 600";
    EXPECT_EQ(Run(*doc, "z")->y, 600);
    EXPECT_EQ(doc->contentHeight, 616);

    // Without a page height there are no pages: the feed only ends its line.
    for (int pageHeight : {0, -300}) {
        auto flat = Parse(markup, 800, pageHeight);
        EXPECT_EQ(flat->GetLines()[1]->height, 16);
        EXPECT_EQ(Run(*flat, "y")->y, 116);
        EXPECT_EQ(Run(*flat, "z")->y, 132);
    }
}

class HTMLImageTest : public WithTextureCache<HTMLTest> {
protected:
    HTMLItem* Image(HTMLDocument& doc)
    {
        for (HTMLItem* item : doc.GetItems()) {
            if (item->kind == HTMLItem::ITEM_IMAGE)
                return item;
        }
        return nullptr;
    }

    const std::string picture = PicturePath("rgb24.bmp");  // 5 x 3
};

TEST_F(HTMLImageTest, PicturesTakeTheirSizeOrTheSpaceThePageGives)
{
    auto whole = Parse("<a href=go><img src=\"" + picture + "\" color=#ff0000></a>");
    HTMLItem* item = Image(*whole);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->texture, nullptr);
    EXPECT_EQ(item->width, 5);
    EXPECT_EQ(item->height, 3);
    EXPECT_EQ(item->link, "go");
    EXPECT_EQ(item->color, 0x0000FF);
    EXPECT_EQ(item->face, "");

    // left, top, width and height pick a part of the picture.
    auto part = Parse("<img src=\"" + picture + "\" left=1 top=1 width=2 height=1>");
    item = Image(*part);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->face, "1 1 2 1");
    EXPECT_EQ(item->width, 2);
    EXPECT_EQ(item->height, 1);
    EXPECT_FLOAT_EQ(item->srcLeft, 0.2f);
    EXPECT_FLOAT_EQ(item->srcTop, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(item->srcWidth, 0.4f);
    EXPECT_FLOAT_EQ(item->srcHeight, 1.0f / 3.0f);

    // A missing picture reserves the space it was given, or none.
    struct Case {
        const char* markup;
        int width, height;
    } cases[] = {
        {"<img src=missing.png>", 0, 0},
        {"<img>", 0, 0},
        {"<img src=missing.png width=30 height=20>", 30, 20},
        {"<img src=missing.png width=30>", 30, 0},
        {"<img src=missing.png width=99999999999 height=-5>", 2147483647, -5},
    };
    for (const Case& c : cases) {
        auto doc = Parse(c.markup);
        item = Image(*doc);
        ASSERT_NE(item, nullptr) << c.markup;
        EXPECT_EQ(item->texture, nullptr);
        EXPECT_EQ(item->width, c.width) << c.markup;
        EXPECT_EQ(item->height, c.height) << c.markup;
        EXPECT_EQ(item->color, 0xFFFFFF);
    }
}

TEST_F(HTMLLayoutTest, FormItemsAreSizedFromThePageFont)
{
    auto doc = Parse("<input type=Submit name=go value=OK><input type=checkbox name=c value=1>"
                     "<input type=hidden name=h value=2><input name=t size=3>"
                     "<input type=text name=u><textarea name=area cols=4 rows=2>hi</textarea>");
    std::vector<HTMLItem*> forms;
    for (HTMLItem* item : doc->GetItems()) {
        if (item->kind != HTMLItem::ITEM_TEXT)
            forms.push_back(item);
    }
    ASSERT_EQ(forms.size(), 6u);
    struct Expect {
        int kind;
        const char* text;
        int width, height;
    } expect[] = {
        {HTMLItem::ITEM_SUBMIT, "go=OK", 5 * 8, 16 + 8},
        {HTMLItem::ITEM_CHECK_BOX, "c=1", 24, 20},
        {HTMLItem::ITEM_HIDDEN, "h=2", 0, 0},
        {HTMLItem::ITEM_TEXT_INPUT, "t=", 3 * 8, 16 + 8},
        {HTMLItem::ITEM_TEXT_INPUT, "u=", 20 * 8, 16 + 8},
        {HTMLItem::ITEM_TEXT_AREA, "area=hi", 4 * 8, 2 * 16},
    };
    for (size_t i = 0; i < forms.size(); ++i) {
        EXPECT_EQ(forms[i]->kind, expect[i].kind) << i;
        EXPECT_EQ(forms[i]->text, expect[i].text) << i;
        EXPECT_EQ(forms[i]->width, expect[i].width) << i;
        EXPECT_EQ(forms[i]->height, expect[i].height) << i;
        EXPECT_TRUE(forms[i]->link.empty());
    }
    // A text area that is never closed adds nothing.
    auto open = Parse("<textarea name=a>text");
    for (HTMLItem* item : open->GetItems())
        EXPECT_NE(item->kind, HTMLItem::ITEM_TEXT_AREA);
}

TEST_F(HTMLLayoutTest, BadPagesGiveSomePageAndEnd)
{
    std::string big;
    while (big.size() < 50 * 1024)
        big += "<p align=center><font color=#ff0000 size=+1>Quote &amp; news</font> <b>bold<i>x</i></b> "
               "\xe5\x8f\xb0\xe7\x81\xa3 <a href=\"x\">link</a><br /></p>";
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<font size=+1><b><span style=\"color:red\">";
    deep += "text";
    std::string unclosed(20000, '<');
    std::string quotes = "<\"";
    for (int i = 0; i < 5000; ++i)
        quotes += "<a\"<b>";
    const std::string cases[] = {
        big,
        deep,
        unclosed,
        quotes,
        std::string("a\0b<\0>c&\0;", 11),
        "\xff\xfe\x80<b>\xc3</b>\xe4\xb8",
        "&&&&;;;;&#;&;",
        "<img src=\"\" width=-1 height=-1 left=-9 top=-9><input size=2147483647>",
        "<font size=2147483647>x<font size=+2147483647>y</font></font><font size=-2147483647>z",
        "<ol style=\"list-style-type:upper-alpha\">" + std::string(300 * 11, 'x'),
        "<pf><pf><pf>",
        "<textarea cols=2147483647 rows=2147483647></textarea>",
    };
    for (const std::string& markup : cases) {
        for (int width : {0, 37, 800}) {
            auto doc = Parse(markup, width, 100);
            EXPECT_GE(doc->GetLines().size(), 1u);
            EXPECT_GE(doc->contentHeight, 0);
        }
    }
    // The 50 kB page wraps into centred lines of its own text.
    auto doc = Parse(big, 300);
    EXPECT_GT(doc->GetLines().size(), 300u);
    EXPECT_EQ(doc->pageWidth, 300);
    // Deep nesting styles every character, up to the depth kept open.
    auto nested = Parse(deep);
    EXPECT_LE(nested->OpenElementCount(), 1024u);
    EXPECT_TRUE(Run(*nested, "text")->bold);
}

}  // namespace
