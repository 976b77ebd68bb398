// The directors' holdings page drawn on an off-screen GL context at the
// window's size: the pie's four drawn slices in their colours from 12
// o'clock (the first category listed, never drawn), and the table's bars a
// share of their cell wide, from a tenth of the cell in, half the cell high.
#include "holdingfixture.h"

#include "Vexo/display/shapedisplay.h"
#include "Vexo/html/htmlviewer.h"
#include "Vexo/html/htmlviewervscrollbar.h"
#include "Vexo/widgets/listbox.h"
#include "holdingpixels.h"
#include "source/fundamentals/analysesupervisorui.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

bool Near(uint32_t pixel, uint32_t rgb) { return NearColour(pixel, rgb); }

class SupervisorPixels : public HoldingPixels<HoldingPageFixture<AnalyseSupervisorUI, 11>> {
protected:
    void SetUp() override
    {
        HoldingPixels::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        page->SetVisible(true);
    }
    void Fill(int m1, int m2, int m3, int m4, int m5)
    {
        center->SupervisorList().Clear();
        auto* record = Append(center->SupervisorList());
        record->value1 = m1;
        record->value2 = m2;
        record->value3 = m3;
        record->value4 = m4;
        record->value5 = m5;
        page->BuildHoldings();
    }
    // The pixel at angle degrees clockwise from 12 o'clock, at a fraction of
    // the pie's radius from its centre.
    uint32_t PieAt(float degrees, float fraction)
    {
        const Control* disc = Widget("ColorPanel");
        const float r = fraction * static_cast<float>(disc->Width) / 2.0f;
        const float a = degrees * 3.14159265f / 180.0f;
        const int x = disc->Left + disc->Width / 2 + static_cast<int>(r * std::sin(a));
        const int y = disc->Top + disc->Height / 2 - static_cast<int>(r * std::cos(a));
        return gl.ReadPixel(x, y);
    }

};

// The slices' names stand beside the pie, outside the pie's own area: each
// is written whole, never cut by the clip the pie's painting runs under,
// within the holdings part, clear of the disc and of one another.
TEST_F(SupervisorPixels, SliceNamesAreWrittenWholeBesideThePie)
{
    struct Case {
        const char* name;
        int m1, m2, m3, m4, m5;
        size_t names;
    };
    const std::vector<Case> cases = {
        {"thin shares beside a large one", 263521, 252352, 726, 10443, 1851077, 4},
        {"a zero share", 7, 0, 500, 0, 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.m1, c.m2, c.m3, c.m4, c.m5);
        Control* pie = Widget("PiePanel");
        const Control* disc = Widget("ColorPanel");
        const Control* left = Widget("LeftBasePanel");
        std::vector<ShapeDisplay::DrawnText> texts;
        ShapeDisplay::SetTextObserver([&texts](const ShapeDisplay::DrawnText& t) { texts.push_back(t); });
        glDisplay.Begin2D();
        glDisplay.Clear(0xFF000000u);
        ShapeDisplay::SetCurrent(&glDisplay);
        // As the window paints it: clipped to the pie's own rectangle.
        const ShapeRect area(0, 0, pie->Width, pie->Height);
        pie->GetCanvas().SetClipRect(&area);
        page->PaintPie(pie);
        pie->GetCanvas().SetClipRect(nullptr);
        glDisplay.End2D();
        ShapeDisplay::SetCurrent(&display);
        ShapeDisplay::SetTextObserver(nullptr);
        size_t names = 0;
        for (const ShapeDisplay::DrawnText& t : texts) {
            if (t.text.empty())
                continue;
            SCOPED_TRACE(t.text);
            ++names;
            for (const ShapeDisplay::DrawnText& o : texts)
                if (&o != &t && !o.text.empty() && o.box.left < t.box.right && t.box.left < o.box.right)
                    EXPECT_LE(std::min(o.box.bottom, t.box.bottom) - std::max(o.box.top, t.box.top), 2) << o.text;
            if (t.clipping)
                EXPECT_TRUE(t.clip.left <= t.box.left && t.clip.right >= t.box.right && t.clip.top <= t.box.top &&
                            t.clip.bottom >= t.box.bottom)
                    << "cut by its clip";
            EXPECT_GE(t.box.left, left->Left);
            EXPECT_LE(t.box.right, left->Left + left->Width);
            EXPECT_TRUE(t.box.right <= disc->Left || t.box.left >= disc->Left + disc->Width);
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(SupervisorPixels, ThePieShowsSlicesOneToFourInTheirColours)
{
    struct Case {
        const char* name;
        int m1, m2, m3, m4, m5;
        std::vector<std::pair<float, uint32_t>> at;  // angle, colour
    };
    const std::vector<Case> cases = {
        {"four quarters", 999, 250, 250, 250, 1000,
         {{45, 0xffa03d}, {135, 0x6171c7}, {225, 0xc2e597}, {315, 0x91d8a0}}},
        {"a half, then quarters, nothing left", 10, 500, 250, 250, 1000,
         {{45, 0xffa03d}, {135, 0xffa03d}, {225, 0x6171c7}, {315, 0xc2e597}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        glDisplay.Begin2D();
        glDisplay.Clear(0xFF000000u);
        Fill(c.m1, c.m2, c.m3, c.m4, c.m5);
        Paint(Widget("PiePanel"));
        for (const auto& point : c.at) {
            const uint32_t pixel = PieAt(point.first, 0.5f);
            EXPECT_TRUE(Near(pixel, point.second)) << point.first << " " << std::hex << pixel;
        }
        // The first category's colour is nowhere in the pie.
        const Control* disc = Widget("ColorPanel");
        int first = 0;
        for (uint32_t p : gl.ReadRect(disc->Left, disc->Top, disc->Width, disc->Height))
            first += Near(p, 0x5858a3) ? 1 : 0;
        EXPECT_EQ(first, 0);
        // Outside the disc the page's background shows.
        EXPECT_TRUE(Near(gl.ReadPixel(disc->Left + 1, disc->Top + 1), 0x000000));
    }
}

TEST_F(SupervisorPixels, TableBarsAreAShareOfTheirCell)
{
    // Shares 40 %, 0 %, 30 %, 30 %, -10 % of the total; the first 10 %.
    Fill(100, 400, 0, 300, 1000);
    auto* list = Widget<ListBox>("DistribListBox");
    glDisplay.Begin2D();
    glDisplay.Clear(0xFF000000u);
    ShapeDisplay::SetCurrent(&glDisplay);
    list->Update();
    ShapeDisplay::SetCurrent(&display);
    Paint(list);
    const uint32_t colours[5] = {0x5858a3, 0xffa03d, 0x6171c7, 0xc2e597, 0x91d8a0};
    const float shares[5] = {10, 40, 0, 30, 0};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        ShapeRect rect;
        ASSERT_TRUE(list->ItemRect(3 * row + 2, rect));
        const int cellWidth = rect.right - rect.left;
        const int h = (rect.bottom - rect.top) / 2;
        const int left = list->Left + rect.left;
        const int top = list->Top + rect.top;
        const int mid = top + h / 2 + h / 2;
        // The rightmost pixel of the bar's colour along the cell's middle row.
        int last = -1;
        for (int x = left; x < left + cellWidth; ++x)
            if (Near(gl.ReadPixel(x, mid), colours[row]))
                last = x;
        if (shares[row] <= 0) {
            EXPECT_EQ(last, -1);
            continue;
        }
        const int end = left + cellWidth / 10 + static_cast<int>(cellWidth * shares[row] / 100.0f);
        EXPECT_NEAR(last, end - 1, 2);
        // Half the cell high, centred: nothing of it in the cell's top and
        // bottom quarters.
        const int x = end - 3;
        int rows = 0;
        for (int y = top; y < top + 2 * h; ++y)
            rows += Near(gl.ReadPixel(x, y), colours[row]) ? 1 : 0;
        EXPECT_NEAR(rows, h, 2);
        EXPECT_FALSE(Near(gl.ReadPixel(x, top + h / 2 - 2), colours[row]));
        EXPECT_FALSE(Near(gl.ReadPixel(x, top + h / 2 + h + 2), colours[row]));
    }
}

} // namespace

// The profile's rows are painted with one hidden viewer lent each row's
// text: a row taller than the stamp's own box (a long business line, a
// scrolled stamp) shows whole, with no grey scroll bar of the stamp's own
// standing over the rows where the stamp was laid out.
TEST_F(SupervisorPixels, TheProfileRowsShowWholeWithoutTheStampsScrollBar)
{
    center->BasicDataList().Clear();
    auto* record = Append(center->BasicDataList());
    record->key = kListed;
    record->text4 = "Chair";
    record->text5 = "Manager";
    record->value6 = 1234.5;
    record->text10 = "03-5636688";
    std::string business;
    for (int i = 0; i < 40; ++i)
        business += "Foundry services and packaging ";
    record->text13 = business;
    auto* stamp = Widget<HTMLViewer>("ContentViewer");
    ASSERT_NE(stamp, nullptr);
    const struct {
        const char* what;
        bool ownTextTall;
    } cases[] = {{"the stamp's own text fits", false}, {"the stamp's own text is scrolled", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What the stamp holds of its own between paints.
        stamp->Document.Clear();
        for (int i = 0; i < (c.ownTextTall ? 30 : 1); ++i)
            stamp->Document.Add("own line<br>");
        stamp->LoadDocument();
        ShapeDisplay::SetCurrent(&glDisplay);
        stamp->Update();
        stamp->GetVScrollBar()->Update();
        if (c.ownTextTall)
            stamp->GetVScrollBar()->Position = stamp->GetVScrollBar()->Max;
        ShapeDisplay::SetCurrent(&display);
        page->BuildProfile();
        ASSERT_GE(page->GetEntries().size(), 3u);
        Control* panel = Widget("DataListPanel");
        ASSERT_NE(panel, nullptr);
        Paint(panel);
        // The button face a bar without a skin is drawn in, anywhere right
        // of the rows' texts.
        const int left = stamp->Left + stamp->Width - 4;
        int grey = 0;
        for (uint32_t p : gl.ReadRect(left, panel->Top, 24, panel->Height))
            grey += Near(p, 0xbfbfbf) ? 1 : 0;
        EXPECT_EQ(grey, 0);
    }
}
