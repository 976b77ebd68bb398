// The HTML viewer: layout at its inner width, scroll ranges, links under the
// pointer, re-layout on size changes, documents of screens, properties and
// drawing on the recording display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vexo/display/texturecache.h"
#include "Vexo/html/htmldocument.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewerhscrollbar.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/ui/property.h"
#include "Vexo/ui/widgetfactory.h"
#include "Vexo/ui/yrobject.h"
#include "Vexo/ui/yrtypename.h"
#include "htmlfixture.h"
#include "picturefixtures.h"

namespace {

// Lays out small HTML pages in a viewer and checks what the layout, the pointer and the painter
// make of them. A test fills Document, calls LoadDocument to parse it, and calls Update where bars
// or a changed size must be fitted. The page then answers for its lines, scroll ranges and items
// under a point, while handler calls gather in two lists and drawing lands on a recording display.
// The expected numbers rest on 8 x 16 character cells and a margin of 4 pixels unless a test sets
// another.
class HTMLViewerTest : public HTMLTest {
protected:
    // Adds the strings as separate document lines and lays them out once. It does not call Update,
    // so a test that reads bar visibility or placement, or wants a position pulled back into
    // range, has to call it first.
    RefPtr<HTMLViewer> Viewer(const std::vector<std::string>& lines, int width = 200, int height = 100,
                              int left = 0, int top = 0)
    {
        auto viewer = MakeWidget<HTMLViewer>(left, top, width, height);
        for (const std::string& line : lines)
            viewer->Document.Add(line);
        viewer->LoadDocument();
        return viewer;
    }

    // Records the handlers' calls; "(null)" for a hot link that left.
    void Listen(HTMLViewer& viewer)
    {
        // The handlers are called while a listener is set; with a null listener a press on a link
        // calls nothing, even though onLink is still filled.
        viewer.handlers.listener = this;
        viewer.handlers.onLink = [this](Control*, const std::string& link) { links.push_back(link); };
        // A null link means the pointer has left the links. A std::string must not be built from a
        // null pointer, so it is written down as a word the tests can compare.
        viewer.handlers.onHotLink = [this](Control*, const char* link) {
            hotLinks.push_back(link ? link : "(null)");
        };
    }

    // Both lists keep growing for the length of a test, across several viewers too, so later
    // checks count earlier calls as well. Each test runs on a new fixture and begins with them
    // empty.
    std::vector<std::string> links;
    std::vector<std::string> hotLinks;
};

// Lines of 10, 20 and 30 pixels (pictures that are not there keep their
// space).
const std::vector<std::string> kThreeLines = {
    "<img src=missing.png width=5 height=10><br />",
    "<img src=missing.png width=5 height=20><br />",
    "<img src=missing.png width=5 height=30>",
};

TEST_F(HTMLViewerTest, ThePageIsTheWidthInsideTheMargins)
{
    // 200 less a margin of 4 on both sides leaves 192 for the lines; the content width adds the
    // margins again, 192 + 8 = 200.
    auto viewer = Viewer({"<center>abc"}, 200);
    EXPECT_EQ(viewer->GetDocument()->GetLines().back()->maxWidth, 192);
    EXPECT_EQ(viewer->GetDocument()->pageWidth, 192);
    EXPECT_EQ(viewer->GetContentWidth(), 200);

    // A margin above half the width leaves a page 0 wide: a character a line.
    auto narrow = MakeWidget<HTMLViewer>(0, 0, 200, 100);
    // 200 - 2 * 120 is -40, which must end as a width of 0 and not go negative. The margin is set
    // before LoadDocument because the layout takes the page width from it.
    narrow->ClientMargin = 120;
    narrow->Document.Add("abc");
    narrow->LoadDocument();
    EXPECT_EQ(Lines(*narrow->GetDocument()), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HTMLViewerTest, ScrollRangesInLinesAndPixels)
{
    auto viewer = Viewer(kThreeLines, 200, 35);
    // The lines take 10 + 20 + 30 = 60 pixels and the margins above and below add 8.
    EXPECT_EQ(viewer->GetContentHeight(), 68);
    // Line numbers outside the page are clamped: -1 gives the top, and 99 gives 60, the end of the
    // last line. That end is what the last scroll position, 3, stands for.
    EXPECT_EQ(viewer->LineOffset(-1), 0);
    EXPECT_EQ(viewer->LineOffset(0), 0);
    EXPECT_EQ(viewer->LineOffset(2), 30);
    EXPECT_EQ(viewer->LineOffset(99), 60);
    EXPECT_EQ(viewer->LineAtOffset(9), 0);
    EXPECT_EQ(viewer->LineAtOffset(10), 1);
    EXPECT_EQ(viewer->LineAtOffset(33), 2);
    EXPECT_EQ(viewer->LineAtOffset(1000), 2);
    // 68 - 35 = 33 lies in line 2; 30 + 35 < 68, so one line more.
    EXPECT_EQ(viewer->GetVScrollBar()->Max, 3);
    EXPECT_EQ(viewer->GetVScrollBar()->Min, 0);
    EXPECT_EQ(viewer->GetHScrollBar()->Max, 0);

    viewer->GetVScrollBar()->Position = 2;
    EXPECT_EQ(viewer->ScrollY(), 30);

    // The position keeps its number when the unit changes, so 2 lines become 2 pixels. The range
    // has to be worked out again by hand, here 68 - 35 = 33 pixels.
    viewer->ScrollByLine = false;
    viewer->UpdateScrollRange();
    EXPECT_EQ(viewer->GetVScrollBar()->Max, 33);
    EXPECT_EQ(viewer->ScrollY(), 2);

    auto tall = Viewer(kThreeLines, 200, 500);
    EXPECT_EQ(tall->GetVScrollBar()->Max, 0);

    // A page wider than the viewer scrolls sideways.
    auto wide = Viewer({"<img src=missing.png width=300 height=10>"}, 200, 100);
    // The picture is wider than the 192 pixel page and is not shrunk: 300 + 8 = 308, which leaves
    // 308 - 200 = 108 to scroll.
    EXPECT_EQ(wide->GetContentWidth(), 308);
    EXPECT_EQ(wide->GetHScrollBar()->Max, 108);
}

TEST_F(HTMLViewerTest, BarsShowAndSitAgainstTheViewer)
{
    // With SCROLL_NONE a bar needs both AutoScroll and a page that overflows. The other types show
    // their bars whatever AutoScroll says, even for a page that fits.
    struct Case {
        int scrollType;
        bool autoScroll;
        bool longPage;
        bool vertical, horizontal;
    } cases[] = {
        {HTMLViewer::SCROLL_NONE, true, false, false, false},
        {HTMLViewer::SCROLL_NONE, true, true, true, false},
        {HTMLViewer::SCROLL_NONE, false, true, false, false},
        {HTMLViewer::SCROLL_BOTH, true, false, true, true},
        {HTMLViewer::SCROLL_VERTICAL, false, false, true, false},
        {HTMLViewer::SCROLL_HORIZONTAL, false, false, false, true},
    };
    for (const Case& c : cases) {
        // At 35 pixels high the viewer holds the one-line page, 16 + 8 = 24, but not the three
        // lines, which need 68.
        auto viewer = MakeWidget<HTMLViewer>(10, 20, 200, 35);
        viewer->ScrollType = c.scrollType;
        viewer->AutoScroll = c.autoScroll;
        // The choice yields a temporary vector, which the range-for keeps alive until the loop
        // ends.
        for (const std::string& line : c.longPage ? kThreeLines : std::vector<std::string>{"x"})
            viewer->Document.Add(line);
        viewer->LoadDocument();
        viewer->Update();
        EXPECT_EQ(viewer->GetVScrollBar()->Visible, c.vertical) << c.scrollType;
        EXPECT_EQ(viewer->GetHScrollBar()->Visible, c.horizontal) << c.scrollType;
    }

    auto viewer = Viewer(kThreeLines, 200, 35, 10, 20);
    viewer->Update();
    HTMLViewerVScrollBar* v = viewer->GetVScrollBar();
    HTMLViewerHScrollBar* h = viewer->GetHScrollBar();
    // The bars lie outside the viewer and share its coordinate space: the vertical one starts at
    // 10 + 200 = 210, the horizontal one at 20 + 35 = 55.
    EXPECT_EQ(v->Left, 210);
    EXPECT_EQ(v->Top, 20);
    EXPECT_EQ(v->Height, 35);
    EXPECT_EQ(h->Top, 55);
    EXPECT_EQ(h->Left, 10);
    EXPECT_EQ(h->Width, 200);
    EXPECT_EQ(v->PageSize, 20);
    v->ParentAlign = ChildScrollBar::PA_LEFT;
    viewer->Update();
    // On the left the bar ends where the viewer begins, so its own width of 16 is taken off and
    // the result may be negative.
    EXPECT_EQ(v->Left, 10 - 16);

    // Positions beyond the range are pulled back; the wheel moves the bar.
    v->Position = 50;
    viewer->Update();
    EXPECT_EQ(v->Position, 3);
    viewer->OnScroll(-2);
    EXPECT_EQ(v->Position, 1);
    // 1 - 5 would be -4; the check comes after Update, which fits the position to the range and
    // leaves 0.
    viewer->OnScroll(-5);
    viewer->Update();
    EXPECT_EQ(v->Position, 0);
}

TEST_F(HTMLViewerTest, LinksAreHitInsideTheirEdgesAndPassedOnAsText)
{
    // "ab" is 16 x 16 at the margin: (4, 4) to (20, 20).
    auto viewer = Viewer({"<a href=L>ab</a>cd"});
    Listen(*viewer);
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {
        {5, 5, true}, {19, 19, true}, {4, 10, false}, {20, 10, false},
        {10, 4, false}, {10, 20, false}, {-1, 10, false}, {22, 10, false},
    };
    for (const Case& c : cases) {
        // The edges themselves do not count: x must lie above 4 and below 20, so 19 hits while 4
        // and 20 miss. (22, 10) is over "cd", which has no link, and is missed because the last
        // argument asks for links alone.
        HTMLItem* item = viewer->ItemAtPoint(c.x, c.y, true);
        EXPECT_EQ(item != nullptr, c.hit) << c.x << "," << c.y;
    }
    // Every item when not just links; nothing outside the viewer.
    ASSERT_NE(viewer->ItemAtPoint(22, 10, false), nullptr);
    EXPECT_EQ(viewer->ItemAtPoint(22, 10, false)->text, "cd");
    EXPECT_EQ(viewer->ItemAtPoint(201, 10, false), nullptr);

    // None of these may report: button 2 over the link, then button 0 on the link's edge and over
    // plain text. Buttons 0 and 1 over the link do, as the next presses show.
    viewer->OnMouseDown(2, 10, 10);
    viewer->OnMouseDown(0, 4, 10);
    viewer->OnMouseDown(0, 22, 10);
    EXPECT_TRUE(links.empty());
    viewer->OnMouseDown(0, 10, 10);
    viewer->OnMouseDown(1, 10, 10);
    EXPECT_EQ(links, (std::vector<std::string>{"L", "L"}));

    // Server text reaches the handler as it stands, and nothing else
    // happens with it.
    const std::string odd = "javascript:alert(1) &amp; file:///etc/passwd | xdg-open";
    auto server = Viewer({"<a href=\"" + odd + "\">x</a>"});
    Listen(*server);
    server->OnMouseDown(0, 6, 10);
    EXPECT_EQ(links.back(), odd);

    // Without a listener nothing is called.
    viewer->handlers.listener = nullptr;
    viewer->OnMouseDown(0, 10, 10);
    // Two presses on the first viewer and one on the second make three; the press without a
    // listener added none.
    EXPECT_EQ(links.size(), 3u);
}

// A viewer scrolled down, by lines or by pixels, hands on the link drawn
// under the pointer: line k ("ab", 16 pixels high) stands at 4 + 16k less
// the scroll.
TEST_F(HTMLViewerTest, APressOnAScrolledViewerFollowsTheLinkDrawnThere)
{
    // Ten lines of 16 pixels and the margins make 168 in a view of 50, so every position in the
    // table lies inside its range, in lines or in pixels.
    std::vector<std::string> lines;
    for (int k = 0; k < 10; ++k)
        lines.push_back("<a href=L" + std::to_string(k) + ">ab</a><br />");
    struct Case {
        bool byLine;
        int position;
        int scrolled;
    } cases[] = {{true, 0, 0}, {true, 2, 32}, {true, 5, 80}, {false, 0, 0}, {false, 7, 7}, {false, 40, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.byLine ? "lines " : "pixels ") << c.position);
        auto viewer = Viewer(lines, 200, 50);
        Listen(*viewer);
        // The unit comes first, then the range, then the position, since the position is read in
        // that unit.
        viewer->ScrollByLine = c.byLine;
        viewer->UpdateScrollRange();
        viewer->GetVScrollBar()->Position = c.position;
        ASSERT_EQ(viewer->ScrollY(), c.scrolled);
        int pressed = 0;
        for (int k = 0; k < 10; ++k) {
            const int y = 4 + 16 * k + 8 - c.scrolled;
            // Lines whose middle falls in the margins or outside the 50 pixel view are left out.
            if (y < 4 || y > 46)
                continue;
            const std::string link = "L" + std::to_string(k);
            HTMLItem* item = viewer->ItemAtPoint(12, y, true);
            ASSERT_NE(item, nullptr) << "line " << k << " at " << y;
            EXPECT_EQ(item->link, link);
            viewer->OnMouseDown(0, 12, y);
            ASSERT_FALSE(links.empty());
            EXPECT_EQ(links.back(), link);
            ++pressed;
        }
        EXPECT_GE(pressed, 2);
    }
}

TEST_F(HTMLViewerTest, HotLinkIsReportedOncePerChange)
{
    // "ab" and "cd" both link L (4..20, 20..36), "x" none (36..44), "m"
    // links M (44..52).
    auto viewer = Viewer({"<a href=L>ab<b>cd</b></a>x<a href=M>m</a>"});
    Listen(*viewer);
    viewer->OnMouseMove(10, 10);
    viewer->OnMouseMove(12, 10);
    // The pointer goes from "ab" to "cd", two items with the same link. The report compares link
    // texts and stays silent, while the hover mark follows the item, so it moves from one to the
    // other.
    viewer->OnMouseMove(28, 10);
    EXPECT_EQ(hotLinks, (std::vector<std::string>{"L"}));
    EXPECT_EQ(viewer->GetHotLink(), "L");
    EXPECT_TRUE(viewer->ItemAtPoint(28, 10, true)->hover);
    EXPECT_FALSE(viewer->ItemAtPoint(10, 10, true)->hover);

    viewer->OnMouseMove(40, 10);
    viewer->OnMouseMove(41, 10);
    EXPECT_EQ(hotLinks, (std::vector<std::string>{"L", "(null)"}));
    // Going straight from M to L gives no "(null)" between them; that is sent when the pointer
    // reaches a place without a link, such as the "x" or a point outside the viewer.
    viewer->OnMouseMove(48, 10);
    viewer->OnMouseMove(10, 10);
    viewer->OnMouseMove(300, 300);
    EXPECT_EQ(hotLinks, (std::vector<std::string>{"L", "(null)", "M", "L", "(null)"}));
    for (HTMLItem* item : viewer->GetDocument()->GetItems())
        EXPECT_FALSE(item->hover);
}

TEST_F(HTMLViewerTest, AHandlerMayReplaceThePage)
{
    auto viewer = Viewer({"<a href=L>ab</a>"});
    viewer->handlers.listener = this;
    // The link handler empties the viewer variable, so the calls that set off the handlers go
    // through a plain pointer. It must not be used after the press, when the viewer may be gone.
    HTMLViewer* raw = viewer.Get();
    // The page is rebuilt while OnMouseMove is still running, so the item found under the pointer
    // may no longer exist when the handler returns.
    viewer->handlers.onHotLink = [raw](Control*, const char*) {
        raw->Document.Clear();
        raw->Document.Add("<a href=N>replaced</a>");
        raw->LoadDocument();
    };
    // Captured by reference, so that the handler clears the test's own pointer and not a copy.
    viewer->handlers.onLink = [&viewer](Control*, const std::string&) { viewer = nullptr; };
    raw->OnMouseMove(10, 10);
    EXPECT_EQ(Texts(*raw->GetDocument()), std::vector<std::string>{"replaced"});
    raw->OnMouseDown(0, 10, 10);  // the handler drops the last reference
    EXPECT_EQ(viewer.Get(), nullptr);
}

TEST_F(HTMLViewerTest, AWidthChangeReparsesAndAHeightChangeDoesNot)
{
    auto viewer = Viewer({"old"});
    // The source lines change without a LoadDocument. Whether the parsed items still read "old"
    // then tells if Update parsed again.
    viewer->Document.Clear();
    viewer->Document.Add("new");

    viewer->Height += 50;
    viewer->Update();
    EXPECT_EQ(Texts(*viewer->GetDocument()), std::vector<std::string>{"old"});

    viewer->Width += 10;
    viewer->Update();
    EXPECT_EQ(Texts(*viewer->GetDocument()), std::vector<std::string>{"new"});

    viewer->Document.Clear();
    viewer->Document.Add("newer");
    // With the size unchanged Update does not parse, even though the source lines differ; new text
    // needs LoadDocument or a new width.
    viewer->Update();
    EXPECT_EQ(Texts(*viewer->GetDocument()), std::vector<std::string>{"new"});

    // A height change refits the ranges to the new view.
    auto scrolled = Viewer(kThreeLines, 200, 35);
    EXPECT_EQ(scrolled->GetVScrollBar()->Max, 3);
    scrolled->Height = 500;
    scrolled->Update();
    EXPECT_EQ(scrolled->GetVScrollBar()->Max, 0);
}

TEST_F(HTMLViewerTest, LoadDocumentKeepsTheScrollPositionWhenAsked)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back("line<br />");
    auto viewer = Viewer(lines, 200, 50);
    viewer->GetVScrollBar()->Position = 3;
    // The lines fit the width, so 1 lies beyond the sideways range. It survives the load below
    // because keeping the position does not fit it to the range; that is left to Update.
    viewer->GetHScrollBar()->Position = 1;
    viewer->LoadDocument(true, 0);
    EXPECT_EQ(viewer->GetVScrollBar()->Position, 3);
    EXPECT_EQ(viewer->GetHScrollBar()->Position, 1);
    viewer->LoadDocument(false, 0);
    EXPECT_EQ(viewer->GetVScrollBar()->Position, 0);
    EXPECT_EQ(viewer->GetHScrollBar()->Position, 0);

    // A width change keeps the reader's place.
    viewer->GetVScrollBar()->Position = 4;
    // The new width makes Update parse again, and this parse must not send the reader back to the
    // top as LoadDocument(false, 0) does.
    viewer->Width = 150;
    viewer->Update();
    EXPECT_EQ(viewer->GetVScrollBar()->Position, 4);
}

TEST_F(HTMLViewerTest, ThePageSetsTheViewersColoursFontAndTitle)
{
    auto viewer = Viewer({"<title>T</title><body bgcolor=#ff0000 link=#00ff00 alink=#0000ff text=#00ff00>x"});
    EXPECT_EQ(viewer->GetTitle(), "T");
    EXPECT_EQ(viewer->Color, Color(1, 0, 0, 1));
    EXPECT_EQ(viewer->LinkColor, Color(0, 1, 0, 1));
    EXPECT_EQ(viewer->ALinkColor, Color(0, 0, 1, 1));
    EXPECT_EQ(viewer->Font.textColor, Color(0, 1, 0, 1));
    // The text colour of body colours the text from the next parse on, and
    // the title does not grow with each parse.
    EXPECT_EQ(Run(*viewer->GetDocument(), "x")->color, 0);
    // The first parse began with the font's old colour and stored the green in Font.textColor at
    // its end; this second parse starts from that stored colour.
    viewer->LoadDocument();
    EXPECT_EQ(Run(*viewer->GetDocument(), "x")->color, 0x00FF00);
    EXPECT_EQ(viewer->GetTitle(), "T");

    // Alpha stays the viewer's own.
    auto faded = MakeWidget<HTMLViewer>(0, 0, 100, 100);
    faded->Color = Color(0.2f, 0.2f, 0.2f, 0.5f);
    faded->Document.Add("<body bgcolor=white>x");
    faded->LoadDocument();
    EXPECT_EQ(faded->Color, Color(1, 1, 1, 0.5f));
}

TEST_F(HTMLViewerTest, AScreensOwnDocumentIsShownAndNeverDeletedByTheViewer)
{
    // Declared outside the block so that it outlives the viewer. Reading it after the block would
    // show the damage if the viewer had deleted or emptied it.
    HTMLDocument caption;
    {
        auto viewer = Viewer({"<title>Mine</title><body bgcolor=#ff0000>x"});
        HTMLDocument* own = viewer->GetDocument();

        // Parse into the screen's document through the viewer.
        viewer->BuildLayout(&caption, true);
        viewer->Document.Clear();
        viewer->Document.Add("<b>caption</b><br />two");
        viewer->LoadDocument(false, 0);
        EXPECT_EQ(viewer->GetDocument(), &caption);
        EXPECT_EQ(Lines(caption), (std::vector<std::string>{"caption", "two"}));
        EXPECT_EQ(Texts(*own), (std::vector<std::string>{"Mine", "x"}));

        // Showing it again keeps the viewer's colours, font and title; the
        // content size follows the document.
        viewer->BuildLayout(own, true);
        // The changes are made while the viewer's own document is shown, so that going back to the
        // caption has a colour and a size it could wrongly overwrite.
        viewer->Color = Color(0, 0, 1, 1);
        viewer->Font.size = 30;
        viewer->BuildLayout(&caption, true);
        EXPECT_EQ(viewer->Color, Color(0, 0, 1, 1));
        EXPECT_EQ(viewer->Font.size, 30);
        EXPECT_EQ(viewer->GetContentHeight(), caption.contentHeight + 8);
        // The viewer goes while it shows the screen's document.
    }
    EXPECT_EQ(Lines(caption), (std::vector<std::string>{"caption", "two"}));

    auto viewer = Viewer({"x"});
    // A null document is ignored and the current one stays on show.
    viewer->BuildLayout(nullptr, true);
    EXPECT_EQ(Texts(*viewer->GetDocument()), std::vector<std::string>{"x"});
}

TEST_F(HTMLViewerTest, LayoutPropertiesInTheirOrder)
{
    ASSERT_TRUE(WidgetFactory::CanCreate(YRTypeName::kHTMLViewer));
    std::unique_ptr<YRObject> object = YRObject::Create(nullptr, YRTypeName::kHTMLViewer, "News");
    ASSERT_NE(object, nullptr);
    auto* viewer = object->GetControlAs<HTMLViewer>();
    ASSERT_NE(viewer, nullptr);

    const std::vector<std::string> own = {"Document", "Font", "LinkColor", "ALinkColor", "LinkUnderline",
                                          "HotSpotColor", "AutoScroll", "ScrollByLine", "ScrollType",
                                          "ClientMargin", "LineSpacing", "VScrollBar.ParentAlign"};
    const int first = object->FindProperty("Document");
    ASSERT_GT(first, object->FindProperty("Glyph"));
    // The names must follow one another without a gap, so a property added in the middle of the
    // group has to be added to this list too.
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_EQ(object->GetProperty(first + static_cast<int>(i))->GetName(), own[i]);
    EXPECT_GT(object->FindProperty("HScrollBar.ParentAlign"), object->FindProperty("VScrollBar.Position"));
    EXPECT_EQ(object->PropertyNamed("ScrollType")->GetEnum().SelectedName(), "SCROLL_NONE");
    EXPECT_EQ(object->PropertyNamed("ClientMargin")->GetInt(), 4);
    EXPECT_EQ(object->PropertyNamed("HotSpotColor")->GetColor(), Color(1, 1, 0.5f, 0.5f));
    EXPECT_EQ(object->PropertyNamed("HScrollBar.ParentAlign")->GetEnum().SelectedName(), "PA_BOTTOM");

    // Applying ends with a layout of the document.
    StringList lines;
    // The document lines are joined with nothing between them. The blank after the bold text comes
    // from the end of this line and moves to the front of the next run, " world".
    lines.Add("<b>Hello</b> ");
    lines.Add("world");
    object->PropertyNamed("Document")->SetLines(lines);
    object->PropertyNamed("Width")->SetInt(300);
    object->PropertyNamed("ClientMargin")->SetInt(10);
    // The number after the names is the index of the chosen one: 3 is SCROLL_BOTH here, and 2 is
    // PA_NONE below.
    object->PropertyNamed("ScrollType")->SetEnum(PropertyEnum({"SCROLL_NONE", "SCROLL_VERTICAL",
                                                              "SCROLL_HORIZONTAL", "SCROLL_BOTH"}, 3));
    object->PropertyNamed("VScrollBar.ParentAlign")->SetEnum(PropertyEnum({"PA_RIGHT", "PA_LEFT", "PA_NONE"}, 2));
    object->ApplyProperties();
    EXPECT_EQ(viewer->ClientMargin, 10);
    EXPECT_EQ(viewer->ScrollType, HTMLViewer::SCROLL_BOTH);
    EXPECT_EQ(viewer->GetVScrollBar()->ParentAlign, ChildScrollBar::PA_NONE);
    EXPECT_EQ(Texts(*viewer->GetDocument()), (std::vector<std::string>{"Hello", " world"}));
    // 300 - 2 * 10 = 280, so the new width and margin were both in place before the page was laid
    // out.
    EXPECT_EQ(viewer->GetDocument()->GetLines()[0]->maxWidth, 280);
}

TEST_F(HTMLViewerTest, DrawsTheVisibleItemsInsideTheMargin)
{
    auto viewer = MakeWidget<HTMLViewer>(100, 50, 200, 30);
    viewer->Document.Add("<title>T</title><font color=#ff0000>ab</font><a href=L>cd</a><br />ef");
    viewer->AutoScroll = false;
    viewer->ScrollByLine = false;
    viewer->LoadDocument();
    viewer->Update();  // no bars
    display.ClearCalls();
    viewer->Paint();
    auto texts = TextOuts();
    ASSERT_EQ(texts.size(), 3u);
    // Text is recorded in display coordinates: 100 + 4 and 50 + 4 for "ab", 16 further right for
    // "cd", 16 further down for "ef". The title is not drawn, and "ef" is drawn although it
    // reaches below the viewer's bottom at 80.
    EXPECT_EQ(texts[0], (std::pair<std::vector<int>, std::string>{{104, 54}, "ab"}));
    EXPECT_EQ(texts[1], (std::pair<std::vector<int>, std::string>{{120, 54}, "cd"}));
    EXPECT_EQ(texts[2], (std::pair<std::vector<int>, std::string>{{104, 70}, "ef"}));
    EXPECT_EQ(display.Count("FillRect"), 1) << "the background only";

    // Scrolled by 21 pixels: the first line is out of view.
    viewer->GetVScrollBar()->Position = 21;
    display.ClearCalls();
    viewer->Paint();
    texts = TextOuts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].second, "ef");
    EXPECT_EQ(texts[0].first, (std::vector<int>{104, 49}));

    // A hovered link is backed by the hot-spot colour.
    viewer->GetVScrollBar()->Position = 0;
    // The point is relative to the viewer, where "cd" spans 20 to 36. The scroll is back at 0
    // first, or the link would not be there.
    viewer->OnMouseMove(30, 10);
    display.ClearCalls();
    viewer->Paint();
    const auto fills = display.CallsOf("FillRect");
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].ints, (std::vector<int>{120, 54, 16, 16}));
    EXPECT_EQ(fills[1].color, Canvas::PackColor(viewer->HotSpotColor));

    // Inside a clip only the items it meets are drawn.
    ShapeRect clip(100, 50, 118, 80);
    display.SetClipRect(&clip);
    display.ClearCalls();
    viewer->DrawContent();
    texts = TextOuts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].second, "ab");
    EXPECT_EQ(texts[1].second, "ef");
    display.SetClipRect(nullptr);
}

using HTMLViewerImageTest = WithTextureCache<HTMLViewerTest>;

TEST_F(HTMLViewerImageTest, PicturesAreDrawnWhileTheCacheHoldsThem)
{
    auto viewer = Viewer({"<img src=\"" + PicturePath("rgb24.bmp") + "\" width=4 height=2>x<img src=gone.png>"},
                         200, 100, 10, 10);
    display.ClearCalls();
    viewer->DrawContent();
    const auto draws = display.CallsOf("DrawTexture");
    ASSERT_GE(draws.size(), 1u);
    // src then dst: the picture's top-left 4 x 2 stretched to its item.
    const std::vector<int>& r = draws[0].ints;
    ASSERT_EQ(r.size(), 8u);
    // The item starts at 10 + 4 = 14. Being 2 high in a line of 16, it is centred (16 - 2) / 2 = 7
    // pixels down, from 21 to 23.
    EXPECT_EQ((std::vector<int>(r.begin() + 4, r.end())), (std::vector<int>{14, 14 + 7, 18, 14 + 9}));

    // The cache lets the picture go: the page stops drawing it.
    this->cache.Clear(true);
    display.ClearCalls();
    viewer->DrawContent();
    EXPECT_EQ(display.Count("TextOut"), 1);
    // Other textures may still be drawn, so the check rules out the picture's rectangle instead of
    // every DrawTexture call.
    for (const auto& draw : display.CallsOf("DrawTexture"))
        EXPECT_NE((std::vector<int>(draw.ints.begin() + 4, draw.ints.end())), (std::vector<int>{14, 21, 18, 23}));
}

TEST_F(HTMLViewerTest, BigAndBrokenPagesPaintAndTrackThePointer)
{
    std::vector<std::string> lines;
    std::string big;
    while (big.size() < 50 * 1024)
        big += "<p><a href=\"n\">News &amp; more</a> <font size=+9>big</font> <img src=none.png width=9 height=9>";
    lines.push_back(big);
    // A tag broken off by another, an unknown entity, and list items and a text area left open:
    // the parser has to get through them and leave a page that can be painted.
    lines.push_back("<b<<i>&bogus;<ol><li><li><textarea>");
    auto viewer = Viewer(lines, 300, 200);
    Listen(*viewer);
    for (int i = 0; i < 5; ++i) {
        // Positions run from 0 to 160 lines, so painting and hit tests happen at different depths
        // of the page. Update comes before Paint to pull back a position beyond the range.
        viewer->GetVScrollBar()->Position = i * 40;
        viewer->Update();
        viewer->Paint();
        viewer->OnMouseMove(20 + i, 15);
        viewer->OnMouseDown(0, 20 + i, 15);
    }
    EXPECT_GT(viewer->GetVScrollBar()->Max, 100);
    EXPECT_FALSE(hotLinks.empty());
}

}  // namespace
