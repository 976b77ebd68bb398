// Fitting a 1920 x 1024 layout into windows of other sizes: the content box,
// anchors, rounding, repeated resizes and the per-widget metrics.
#include "screensfixture.h"

#include "Vexo/ui/yrtypename.h"
#include "Vexo/widgets/bitlabel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/scrollbar.h"
#include "source/frame/keptcolumn.h"
#include "source/frame/layoutfitting.h"

#include <climits>

namespace {

using Rect = ShapeRect;

TEST(LayoutBoxes, LetterboxAndCoverBoxes)
{
    const struct {
        int w, h;
        bool fitWidth;
        Rect letterbox;
    } cases[] = {
        {1920, 1080, true, Rect(0, 28, 1920, 1052)},
        {1920, 900, true, Rect(0, -62, 1920, 962)},
        {1920, 1024, true, Rect(0, 0, 1920, 1024)},
        {2880, 1536, true, Rect(0, 0, 2880, 1536)},
        // Height-fitted, room to the sides.
        {2400, 1024, false, Rect(240, 0, 2160, 1024)},
        // Height-fitted but too narrow: fitted to the width after all.
        {1000, 1024, false, Rect(0, 245, 1000, 779)},
        {0, 0, true, Rect(0, 0, 0, 0)},
    };
    // The first box is 1920 / 1.875 = 1024 high, which leaves (1080 - 1024) / 2 = 28 above and
    // below. In a window 900 high the same box sticks out by 62 at both ends, hence the negative
    // top. For 1000 x 1024 the height would ask for a width of 1920, so the width decides: 533.3
    // high, with edges at 245.3 and 778.7 rounded to 245 and 779.
    for (const auto& c : cases) {
        Rect size(0, 0, c.w, c.h);
        Rect box;
        ComputeLetterbox(&box, &size, kLayoutAspect, c.fitWidth);
        EXPECT_EQ(box, c.letterbox) << c.w << "x" << c.h;
    }
    const struct {
        int w, h;
        Rect cover;
    } covers[] = {
        {1920, 1024, Rect(0, 0, 1920, 1024)},
        {1920, 1080, Rect(-52, 0, 1972, 1080)},
        {1920, 900, Rect(0, -62, 1920, 962)},
    };
    // The cover box is the smallest one of the layout's aspect that leaves no part of the window
    // bare. At 1920 x 1080 the height decides: 1080 x 1.875 = 2025 wide, 52.5 over on each side,
    // with the edges coming out as -52 and 1972. At 1920 x 900 the width decides, as 900 x 1.875
    // is only 1687.5.
    for (const auto& c : covers) {
        Rect size(0, 0, c.w, c.h);
        Rect box;
        ComputeCoverBox(&box, &size, kLayoutAspect);
        EXPECT_EQ(box, c.cover) << c.w << "x" << c.h;
    }
    // A senseless aspect gives the whole area rather than a division by zero.
    Rect size(0, 0, 800, 600);
    Rect box;
    ComputeLetterbox(&box, &size, 0.0f, true);
    EXPECT_EQ(box, Rect(0, 0, 800, 600));
}

// Positions and sizes round differently below zero: -10 x 1.5 is -15 as a position but -14 as a
// metric or extent, which fits adding 0.6 and cutting off the fraction (-14.4 becomes -14). For
// values above zero the table has all three agree, as with 7.5 giving 8. Products too large for an
// int are held at 2^24 on either side.
TEST(LayoutBoxes, RoundingRules)
{
    const struct {
        int value;
        float scale;
        int position, metric, extent;
    } cases[] = {
        {0, 1.5f, 0, 0, 0},       {-10, 1.5f, -15, -14, -14}, {5, 1.5f, 8, 8, 8},
        {101, 1.5f, 152, 152, 152}, {3, 0.5f, 2, 2, 2},        {1, 0.3f, 0, 0, 0},
        {INT_MAX, 4.0f, 1 << 24, 1 << 24, 1 << 24},
        {INT_MIN + 1, 4.0f, -(1 << 24), -(1 << 24), -(1 << 24)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScalePosition(c.value, c.scale), c.position) << c.value << " x " << c.scale;
        EXPECT_EQ(ScaleMetric(c.value, c.scale), c.metric) << c.value << " x " << c.scale;
        EXPECT_EQ(ScaleExtent(c.value, c.scale), c.extent) << c.value << " x " << c.scale;
    }
}

class LayoutFittingTest : public ScreensTest {
protected:
    // Anchored controls: GroupId bits 0-1 vertical, 2-3 horizontal.
    std::vector<LayoutObject> AnchoredLayout()
    {
        auto anchored = [](const char* name, int left, int top, int width, int height, int group) {
            return LayoutObject(name, left, top, width, height, 2, {{"GroupId", std::to_string(group)}});
        };
        return {
            LayoutObject("BasePanel", 0, 0, 1920, 1024, 3, {{"Color", "00000000"}}),
            anchored("Free", 100, 200, 300, 50, 0),
            anchored("Top", 100, 10, 300, 50, 1),
            anchored("Bottom", 100, 900, 300, 100, 2),
            anchored("Stretch", 0, 0, 100, 1024, 3),
            anchored("Left", 10, 300, 50, 50, 4),
            anchored("Right", 1800, 300, 50, 50, 8),
            anchored("Wide", 0, 400, 1920, 50, 12),
            anchored("Negative", -10, 500, 20, 20, 0),
        };
    }

    // A copy of the numbers, so that a geometry taken before a resize can be compared with the
    // control afterwards.
    struct Geometry {
        int left, top, width, height;
    };
    static Geometry Of(const Control* c) { return {c->Left, c->Top, c->Width, c->Height}; }
};

TEST_F(LayoutFittingTest, AnchorsAndBoxAtWindowSizes)
{
    TestScreen* screen = Open(AnchoredLayout());
    // Free controls move with the box: "Free" goes from 200 to 228 at a height of 1080 and to 138
    // at 900. "Top" ignores the box offset, and "Bottom" keeps its 24 pixels to the window's lower
    // edge: 1080 - 24 - 100 = 956. "Stretch" takes the full window height. At 960 x 600 the scale
    // is 0.5 and the box 512 high, so "Free" lands at 100 + 44 = 144.
    const struct {
        int w, h;
        Point offset;
        std::vector<std::pair<const char*, Geometry>> expected;
    } cases[] = {
        {1920,
         1080,
         Point(0, 28),
         {{"Free", {100, 228, 300, 50}},
          {"Top", {100, 10, 300, 50}},
          {"Bottom", {100, 956, 300, 100}},
          {"Stretch", {0, 0, 100, 1080}},
          {"Left", {10, 328, 50, 50}},
          {"Right", {1800, 328, 50, 50}},
          {"Wide", {0, 428, 1920, 50}}}},
        {1920,
         900,
         Point(0, -62),
         {{"Free", {100, 138, 300, 50}},
          {"Top", {100, 10, 300, 50}},
          {"Bottom", {100, 776, 300, 100}},
          {"Stretch", {0, 0, 100, 900}}}},
        {2880,
         1536,
         Point(0, 0),
         {{"Free", {150, 300, 450, 75}},
          {"Negative", {-15, 750, 30, 30}},
          {"Stretch", {0, 0, 150, 1536}}}},
        // Narrower than the design: the box is fitted to the width too.
        {960,
         600,
         Point(0, 44),
         {{"Free", {50, 144, 150, 25}}, {"Top", {50, 5, 150, 25}}, {"Stretch", {0, 0, 50, 600}}}},
    };
    // The same screen goes through all the sizes in turn, so each result must come from the design
    // values and not from the fit before it.
    for (const auto& c : cases) {
        manager->SetScreenSize(c.w, c.h);
        EXPECT_EQ(screen->GetLetterboxOffset().x, c.offset.x) << c.w << "x" << c.h;
        EXPECT_EQ(screen->GetLetterboxOffset().y, c.offset.y) << c.w << "x" << c.h;
        for (const auto& e : c.expected) {
            const Geometry g = Of(screen->Named(e.first));
            EXPECT_EQ(g.left, e.second.left) << e.first << " at " << c.w << "x" << c.h;
            EXPECT_EQ(g.top, e.second.top) << e.first << " at " << c.w << "x" << c.h;
            EXPECT_EQ(g.width, e.second.width) << e.first << " at " << c.w << "x" << c.h;
            EXPECT_EQ(g.height, e.second.height) << e.first << " at " << c.w << "x" << c.h;
        }
    }
}

TEST_F(LayoutFittingTest, ManyResizesGiveTheSameGeometry)
{
    TestScreen* screen = Open(AnchoredLayout());
    manager->SetScreenSize(1366, 768);
    std::vector<Geometry> first;
    YRProject& project = screen->GetProject();
    // Objects are matched by index, which relies on the project keeping their order through the
    // resizes.
    for (int i = 0; i < project.ObjectCount(); ++i)
        first.push_back(Of(project.GetObject(i)->GetControl()));
    const Point firstPosition = screen->GetPosition();
    // Widths from 800 to 4463 and heights from 500 to 868, with aspects from 1.6 to about 7.9, so
    // both sides of the design's 1.875 occur. A fit that started from the last rounded result
    // would drift over a hundred rounds and miss the first geometry.
    for (int i = 0; i < 100; ++i)
        manager->SetScreenSize(800 + 37 * i, 500 + 23 * (i % 17));
    manager->SetScreenSize(1366, 768);
    for (int i = 0; i < project.ObjectCount(); ++i) {
        const Geometry g = Of(project.GetObject(i)->GetControl());
        EXPECT_EQ(g.left, first[i].left) << project.GetObject(i)->GetName();
        EXPECT_EQ(g.top, first[i].top) << project.GetObject(i)->GetName();
        EXPECT_EQ(g.width, first[i].width) << project.GetObject(i)->GetName();
        EXPECT_EQ(g.height, first[i].height) << project.GetObject(i)->GetName();
    }
    EXPECT_EQ(screen->GetPosition().x, firstPosition.x);
    EXPECT_EQ(screen->GetPosition().y, firstPosition.y);
}

TEST_F(LayoutFittingTest, FirstFitSeesTheScreenNotYetLoaded)
{
    TestScreen* screen = Open(AnchoredLayout());
    manager->SetScreenSize(1280, 720);
    // Open() makes the first fit and SetScreenSize() the second, one entry each. The first takes
    // place before the screen counts as loaded, so code that reacts to a new size must not rely on
    // loading being finished. The count is asserted because the entries are indexed next.
    ASSERT_EQ(screen->loadedAtSize.size(), 2u);
    EXPECT_FALSE(screen->loadedAtSize[0]);
    EXPECT_TRUE(screen->loadedAtSize[1]);
}

TEST_F(LayoutFittingTest, WidgetMetricsScale)
{
    TestScreen* screen = Open({
        LayoutObject("BasePanel", 0, 0, 1920, 1024, 3),
        LayoutObject("List", 100, 100, 400, 300, YRTypeName::kListBox,
                     {{"Hint", "1 2 1"}, {"ItemHeight", "20"}, {"TextPadding", "4"}, {"ScrollType", "1"}}),
        LayoutObject("Weights", 100, 500, 400, 300, YRTypeName::kListBox, {{"Hint", "1 x 3"}}),
        LayoutObject("Words", 600, 100, 400, 300, YRTypeName::kListBox,
                     {{"Hint", "a b"}, {"Headers", "A\r\nB"}, {"ItemWidth", "70"}}),
        LayoutObject("Name", 600, 500, 200, 30, YRTypeName::kLabel, {{"FollowPadding", "3"}}),
        LayoutObject("Bar", 1000, 100, 20, 400, YRTypeName::kScrollBar, {{"Orientation", "VERTICAL"}}),
        LayoutObject("Index", 1000, 600, 200, 30, YRTypeName::kBitLabel, {{"IndexTextPadding", "10"}}),
    });
    const auto* label = screen->NamedAs<Label>("Name");
    ASSERT_NE(label, nullptr);
    // Read before any resize, while the layout stands at scale 1. It serves as the design size
    // from which the sizes expected below are worked out.
    const int fontSize = label->Font.size;

    manager->SetScreenSize(2880, 1536);
    // No window context: the text scale is 1, so fonts follow sx (1.5).
    EXPECT_EQ(label->Font.size, static_cast<int>(fontSize * 1.5 + 0.6));
    // 3 x 1.5 = 4.5, and 4.5 + 0.6 cut to a whole number is 5.
    EXPECT_EQ(label->FollowPadding, 5);

    auto* list = screen->NamedAs<ListBox>("List");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Width, 600);
    EXPECT_EQ(list->ItemHeight, static_cast<int>(20 * 1.5 + 0.6));
    EXPECT_EQ(list->TextPadding, 6);
    // The numbers of the Hint are shares of the list's width, not pixels: 1, 2 and 1 parts of 600
    // give 150, 300 and 150. In "1 x 3" the word that is no number is passed over, leaving shares
    // of 1 and 3, so 150 and 450.
    EXPECT_EQ(list->ColumnWidths(), (std::vector<int32_t>{150, 300, 150}));
    EXPECT_EQ(screen->NamedAs<ListBox>("Weights")->ColumnWidths(), (std::vector<int32_t>{150, 450}));
    // A Hint of no numbers: every column takes the scaled item width.
    EXPECT_EQ(screen->NamedAs<ListBox>("Words")->ColumnWidths(), (std::vector<int32_t>{105, 105}));

    auto* bar = screen->NamedAs<ScrollBar>("Bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Height, 600);
    // A page is an eighth of the bar's scaled height, 75 here, so it has to be worked out again
    // after each fit.
    EXPECT_EQ(bar->PageSize, 600 / 8);

    // Scaled from its design value at every fit, never from the last one.
    auto* index = screen->NamedAs<BitLabel>("Index");
    ASSERT_NE(index, nullptr);
    // Fitting again at an unchanged size would show a value scaled from itself: 15 would become
    // 22.5 on the next round. This padding is a float, so it is not rounded to whole pixels.
    for (int i = 0; i < 5; ++i) {
        manager->SetScreenSize(2880, 1536);
        EXPECT_FLOAT_EQ(index->IndexTextPadding, 15.0f);
    }
    // Back at scale 1 the design values return. The added 0.6 is lost when the fraction is cut
    // off, so the font does not grow by a step.
    manager->SetScreenSize(1920, 1024);
    EXPECT_FLOAT_EQ(index->IndexTextPadding, 10.0f);
    EXPECT_EQ(label->Font.size, static_cast<int>(fontSize + 0.6));
}

TEST_F(LayoutFittingTest, ZeroSizedBasePanelKeepsTheDesignSize)
{
    TestScreen* screen = Open({
        LayoutObject("BasePanel", 0, 0, 0, 0, 3),
        LayoutObject("Free", 100, 200, 300, 50),
    });
    // A panel of no size cannot give a scale, so the standard 1920 x 1024 stands in for it.
    EXPECT_EQ(screen->GetDesignSize().x, 1920);
    EXPECT_EQ(screen->GetDesignSize().y, 1024);
    const Control* free = screen->Named("Free");
    // 200 + 28, the box offset in a window 1080 high, although no size has been set yet in this
    // test.
    EXPECT_EQ(free->Top, 228);
    EXPECT_EQ(free->Width, 300);
    // A window can have no size for a while. The fit at 0 x 0 must leave nothing behind that
    // spoils the next one.
    manager->SetScreenSize(0, 0);
    manager->SetScreenSize(1920, 1080);
    EXPECT_EQ(free->Top, 228);
}

TEST_F(LayoutFittingTest, ScreenWithoutBasePanelIsPlacedFromItsDesignRectangle)
{
    TestScreen* screen = Open({
        LayoutObject("A", 200, 100, 300, 50),
        LayoutObject("B", 250, 150, 100, 100),
    });
    EXPECT_EQ(screen->GetBackgroundControl(), nullptr);
    // The rectangle around both controls: A reaches from x 200 to 500 and B down to y 250.
    EXPECT_EQ(screen->GetDesignRect(), ShapeRect(200, 100, 500, 250));
    manager->SetScreenSize(2880, 1536);
    // The layout keeps its shape at the new scale.
    const Control* a = screen->Named("A");
    const Control* b = screen->Named("B");
    // Only distances are compared, since the screen as a whole may be placed elsewhere. Both
    // offsets of 50 become 75, and the 300 x 150 rectangle becomes 450 x 225.
    EXPECT_EQ(b->Left - a->Left, 75);
    EXPECT_EQ(b->Top - a->Top, 75);
    EXPECT_EQ(screen->GetClientSize().x, 450);
    EXPECT_EQ(screen->GetClientSize().y, 225);
}

TEST_F(LayoutFittingTest, ResizeToGivesTheRequestedSize)
{
    TestScreen* screen = Open(AnchoredLayout());
    // 640 x 480 has another aspect than the design, yet the client size and the base panel must
    // match it exactly instead of shrinking to the box. The size does not stick: the next
    // SetScreenSize() replaces it.
    screen->ResizeTo(640, 480);
    EXPECT_EQ(screen->GetClientSize().x, 640);
    EXPECT_EQ(screen->GetClientSize().y, 480);
    EXPECT_EQ(screen->Named("BasePanel")->Width, 640);
    manager->SetScreenSize(1600, 900);
    EXPECT_EQ(screen->GetClientSize().x, 1600);
    EXPECT_EQ(screen->GetClientSize().y, 900);
}

TEST_F(LayoutFittingTest, KeptPropertiesAreGeometryAndFonts)
{
    TestScreen* screen = Open({
        LayoutObject("BasePanel", 0, 0, 1920, 1024, 3),
        LayoutObject("List", 10, 10, 400, 300, YRTypeName::kListBox, {{"Items", "a\r\nb"}}),
    });
    const YRObject* list = screen->GetProject().FindObject("List");
    ASSERT_NE(list, nullptr);
    // This loop would also pass on an empty list; the ItemHeight and VScrollBar.Width checks after
    // it make sure that something was kept.
    for (const Property& p : list->Properties()) {
        const bool font = p.GetKind() == PROP_FONT;
        const bool geometry = p.GetKind() == PROP_INT;
        EXPECT_TRUE(font || geometry) << p.GetName();
    }
    // FindProperty() gives -1 for a name that was not kept. The layout sets only Items, so
    // ItemHeight and the scroll bar's width are kept even when the layout leaves them out, while
    // the text of Items is dropped.
    EXPECT_NE(list->FindProperty("ItemHeight"), -1);
    EXPECT_NE(list->FindProperty("VScrollBar.Width"), -1);
    EXPECT_EQ(list->FindProperty("Items"), -1);
    EXPECT_EQ(list->FindProperty("GroupId"), -1);
    // Every widget of every open screen keeps its list: no room is left over
    // from the properties dropped.
    EXPECT_EQ(list->Properties().capacity(), list->Properties().size());
}

// A column held at the window's scale: a column squeezed by more than a
// twentieth of its width takes its width back, its right edge staying; a
// column within a twentieth is rounding and stays as it is.
TEST_F(LayoutFittingTest, AColumnSqueezedByMoreThanATwentiethTakesItsWidthBack)
{
    // A twentieth of 400 is 20. At 380 the column is short by exactly that and stays; at 379 it is
    // short by 21 and goes back to 400. Its right edge is then at 1000 + 379 = 1379, which puts
    // the left one at 979.
    struct Case {
        const char* name;
        int width;  // as the page left it; drawn 400 wide
        int left, wantedWidth;
    } cases[] = {
        {"as drawn", 400, 1000, 400},
        {"a fortieth short", 390, 1000, 390},
        {"a twentieth short", 380, 1000, 380},
        {"a pixel over a twentieth short", 379, 979, 400},
        {"a tenth short", 360, 960, 400},
        {"a quarter short", 300, 900, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestScreen* screen = Open({
            LayoutObject("BasePanel", 0, 0, 1920, 1024, 3, {{"Color", "ff202020"}}),
            LayoutObject("Column", 1000, 100, 400, 600),
        });
        Control* column = screen->NamedAs<Control>("Column");
        ASSERT_NE(column, nullptr);
        // Set by hand after the fit, in place of a page that squeezes its column. The right edge
        // is noted before the call, as both the left edge and the width may change in it.
        column->Width = c.width;
        const int right = column->Left + column->Width;
        KeepColumnAtWindowScale(*screen, column);
        EXPECT_EQ(column->Width, c.wantedWidth);
        EXPECT_EQ(column->Left + column->Width, right) << "the right edge stays";
        EXPECT_EQ(column->Left, c.left);
        // The next case opens a screen with the same control names, so this one is closed and the
        // manager run once, with no time passing, before that.
        screen->Close();
        manager->Update(0.0f);
    }
}

} // namespace
