// A list's cells noted and drawn after the list, on a real GL display:
// the same pixels as drawing each cell where the list visits it, with the
// list's scroll bar over the cells as before, in no more draw calls.
#include "source/flow/flowtablecells.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/widgets/listbox.h"
#include "Vexo/widgets/listboxvscrollbar.h"
#include "glwidgetfixture.h"
#include "widgetfixture.h"

#include <string>
#include <vector>

namespace {

const Color kRule(0.3f, 0.3f, 0.3f, 1);
const Color kUp(1, 0.25f, 0.15f, 1);
const Color kDown(0.2f, 0.65f, 0.2f, 1);

class FlowTableCellsPixels : public GlWidgetTest {
protected:
    static constexpr int kSide = 160;
    // Room past the list's right and bottom edges, where its last column's
    // clip reaches.
    FlowTableCellsPixels() : GlWidgetTest(kSide + 32) {}

    // Three columns filling the list to its right edge (under the scroll
    // bar), 40 rows of texts that repeat, scrolled by rowsDown rows.
    RefPtr<ListBox> MakeList(int rowsDown)
    {
        auto list = MakeWidget<ListBox>(0, 0, kSide, kSide);
        list->Color = Color(0.1f, 0.1f, 0.2f, 1);
        list->BevelStyle = Panel::BEVEL_NONE;
        list->GridColor.a = 0;
        list->AutoItemHeight = false;
        list->ItemHeight = 20;
        list->ItemWidth = kSide / 3 + 1;
        list->ShowHeader = true;
        list->HeaderHeight = 18;
        list->Headers = {"D", "A", "B"};
        list->ResetColumns();
        std::vector<std::string> items;
        for (int row = 0; row < 40; ++row) {
            items.push_back(std::to_string(100 + row));
            items.push_back(std::to_string(row % 3 - 1));
            items.push_back(row % 4 ? "-" : std::to_string(row));
        }
        list->SetItems(items);
        list->Update();
        list->GetVScrollBar()->Position = rowsDown * list->ItemHeight;
        list->Update();
        return list;
    }
    static Color ColourOf(const ListBox& list, int item)
    {
        const std::string& text = list.Items[static_cast<size_t>(item)];
        if (item % 3 == 0 || text == "-" || text == "0")
            return list.Font.textColor;
        return text[0] == '-' ? kDown : kUp;
    }
    void Paint(ListBox& list, bool batched)
    {
        display.Clear(0xFF000000u);
        list.handlers.listener = this;
        if (batched) {
            list.handlers.onDrawItem = [this](Control* c, int item, const ShapeRect& rect) {
                auto* l = static_cast<ListBox*>(c);
                cells.Note(l, item, rect, l->Items[static_cast<size_t>(item)], ColourOf(*l, item), rect.bottom);
                return true;
            };
        } else {
            list.handlers.onDrawItem = [](Control* c, int item, const ShapeRect& rect) {
                auto* l = static_cast<ListBox*>(c);
                Canvas& canvas = l->GetCanvas();
                TextStyle style = l->Font;
                style.textColor = ColourOf(*l, item);
                canvas.SetTextStyle(style);
                canvas.TextOut(l->Items[static_cast<size_t>(item)]);
                canvas.SetPenColor(kRule);
                canvas.MoveTo(rect.left, rect.bottom);
                canvas.LineTo(rect.right, rect.bottom);
                return true;
            };
        }
        const uint64_t calls = display.GetQuadDrawCalls();
        list.Paint();
        if (batched)
            cells.Paint(&list, kRule);
        display.Flush();
        drawCalls = display.GetQuadDrawCalls() - calls;
    }
    std::vector<uint32_t> Frame() const
    {
        std::vector<uint32_t> out;
        for (int y = 0; y < kSide + 2; ++y)
            for (int x = 0; x < kSide + 2; ++x)
                out.push_back(Pixel(x, y));
        return out;
    }

    FlowTableCells cells;
    uint64_t drawCalls = 0;
};

TEST_F(FlowTableCellsPixels, DrawnAfterTheListTheCellsLookAsDrawnInPlaceInFewerCalls)
{
    // At the top, and scrolled so that the first row shows only in part.
    for (int rowsDown : {0, 3}) {
        SCOPED_TRACE(rowsDown);
        RefPtr<ListBox> list = MakeList(rowsDown);
        ASSERT_TRUE(list->GetVScrollBar()->Visible) << "the bar must lie over the last column";
        Paint(*list, false);
        const std::vector<uint32_t> inPlace = Frame();
        const uint64_t inPlaceCalls = drawCalls;
        Paint(*list, true);
        EXPECT_EQ(Frame(), inPlace);
        // The display batches the cells drawn in place across their clips
        // already (texts share atlas pages); gathered, they cost no more.
        EXPECT_LE(drawCalls, inPlaceCalls);
        EXPECT_TRUE(list->GetVScrollBar()->Visible);
        EXPECT_EQ(cells.Size(), 0u);
    }
}

TEST_F(FlowTableCellsPixels, APassNeverPaintedGivesWayToTheNextAndShowsTheBarAgain)
{
    RefPtr<ListBox> list = MakeList(0);
    ASSERT_TRUE(list->GetVScrollBar()->Visible);
    list->handlers.listener = this;
    list->handlers.onDrawItem = [this](Control* c, int item, const ShapeRect& rect) {
        cells.Note(static_cast<ListBox*>(c), item, rect, "x", kUp, rect.bottom);
        return true;
    };
    list->Paint();
    const size_t onePass = cells.Size();
    ASSERT_GT(onePass, 0u);
    // The bar is held back until the cells are painted...
    EXPECT_FALSE(list->GetVScrollBar()->Visible);
    // ...and a second pass replaces the first one's cells.
    list->GetVScrollBar()->Visible = true;
    list->Paint();
    EXPECT_EQ(cells.Size(), onePass);
    cells.Paint(list.Get(), kRule);
    EXPECT_TRUE(list->GetVScrollBar()->Visible);
    EXPECT_EQ(cells.Size(), 0u);
    // Painting on no list still shows what was held back.
    list->Paint();
    cells.Paint(nullptr, kRule);
    EXPECT_TRUE(list->GetVScrollBar()->Visible);
}

}  // namespace
