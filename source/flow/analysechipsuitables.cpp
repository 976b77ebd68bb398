// AnalyseChipsUI's broker tables: the top-15 buyers and sellers with their
// ratio bars, the share tables beside them and the strength bar between the
// two sides.
#include "source/flow/analysechipsui.h"

#include "Vexo/base/valuetext.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/flow/analysechipsuidraw.h"
#include "source/frame/palette.h"
#include "source/frame/screendrawing.h"
#include "source/market/stringpreset.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace analysechips;

namespace {

// A table's bar: from the cell's left, a quarter of its height down, half
// its height high; nothing for a width that is not a positive number.
void FillCellBar(Canvas& canvas, const ShapeRect& rect, float width)
{
    // The negated comparison also turns away a width that is not a number, since such a value
    // compares false with everything.
    if (!Drawable(width) || !(width > 0))
        return;
    const int height = rect.bottom - rect.top;
    int x = 0, y = 0;
    // The pen position is kept and put back because the callers write their text at the pen after
    // the bar.
    canvas.GetPenPos(x, y);
    // In a cell 20 high the bar starts 5 below the top and is 10 high; its width is cut to the
    // cell's, so a ratio above 1 does not run into the next column.
    canvas.MoveTo(rect.left, rect.top + height / 4);
    canvas.FillRect(static_cast<int>(std::min(width, static_cast<float>(rect.right - rect.left))), height / 2);
    canvas.MoveTo(x, y);
}

}  // namespace

// Drawn once after the list painted its cells: one batch instead of a line
// between each cell's text, which would break the display's batching.
void analysechips::PaintRowLines(Control* sender)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || list->ItemHeight <= 0 || list->Items.empty())
        return;
    // At least 1, because this is the loop's step and a step of 0 would never end.
    const int columns = std::max(1, list->GetColumnCount());
    // The lines stop at the list's right edge or at the end of the scrolled columns, whichever
    // comes first.
    const int width = std::min(list->Width, list->TotalColumnWidth() - list->GetScrollX());
    const int header = list->GetHeaderShown();
    std::vector<ColoredVertex> lines;
    // Visits the first cell of each row, for example items 0, 4 and 8 with four columns, since one
    // line serves the whole row.
    for (size_t index = 0; index < list->Items.size(); index += static_cast<size_t>(columns)) {
        ShapeRect rect;
        // Rows scrolled up behind the header are passed over, while the first row below the list
        // ends the loop, as the rows follow each other downwards.
        if (!list->ItemRect(static_cast<int>(index), rect) || rect.bottom < header)
            continue;
        if (rect.top > list->Height)
            break;
        // The cell rectangles count from the list's corner and the vertices do not, so the list's
        // position is added.
        const float y = static_cast<float>(list->Top + rect.bottom);
        lines.push_back(MakeColoredVertex(static_cast<float>(list->Left), y, kGrid));
        lines.push_back(MakeColoredVertex(static_cast<float>(list->Left + width), y, kGrid));
    }
    // Keeps the lines below the header. The object must stay in scope until the draw call after
    // it.
    const ClipSaver below(list->GetCanvas(), ShapeRect{0, header, list->Width + 1, list->Height + 1});
    DrawColoredLines(lines, 1);
}

bool AnalyseChipsUI::DrawTop15Header(Control* sender, int column, const ShapeRect& rect)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list)
        return false;
    // The alignment has to be set before the caption is written, as it moves where the text goes.
    if (column == 3)
        AlignRight(list, rect);
    Canvas& canvas = list->GetCanvas();
    if (column >= 0 && static_cast<size_t>(column) < list->Headers.size())
        canvas.TextOut(list->Headers[static_cast<size_t>(column)]);
    canvas.SetPenColor(kGrid);
    canvas.MoveTo(rect.left, rect.top);
    canvas.LineTo(rect.right, rect.top);
    canvas.MoveTo(rect.left, rect.bottom);
    canvas.LineTo(rect.right, rect.bottom);
    // Leaves the pen black for what is painted next instead of the grid colour.
    canvas.SetPenColor(kBlack);
    return true;
}

// The cells lie row by row, four to a row. The net amount in column 1 sets the colour of the bar
// in column 2, which is why its sign can be left out of its own text.
bool AnalyseChipsUI::DrawTop15Cell(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = ListBoxWithItem(sender, item);
    if (!list)
        return true;
    std::string text = list->Items[static_cast<size_t>(item)];
    Canvas& canvas = list->GetCanvas();
    const int column = item % 4;
    if (column == 1) {
        // Only the local copy loses the minus; the list's item keeps it for the bar cell that
        // reads it.
        if (!text.empty() && text[0] == '-')
            text.erase(0, 1);
        AlignRight(list, rect);
    } else if (column == 2) {
        int net = 0;
        // The item before is the same row's net amount; column 2 means the index is at least 2, so
        // it exists.
        ParseValue<int>(list->Items[static_cast<size_t>(item - 1)], &net);
        if (net > 0)
            canvas.SetPenColor(kRiseDec4);
        else if (net < 0)
            canvas.SetPenColor(kFallDec4);
        // "-" marks a ratio without a finite value: no bar, the dash stays.
        float ratio = 0;
        // The ratio is a fraction of the cell: 0.4 in a cell 100 wide draws a bar of 40.
        ParseValue<float>(text, &ratio);
        if (text != "-")
            FillCellBar(canvas, rect, static_cast<float>(rect.right - rect.left) * ratio);
        if (text != "-")
            text = " ";
    } else if (column == 3) {
        AlignRight(list, rect);
    }
    canvas.TextOut(text);
    return true;
}

// Three cells to a row. Column 0 drops its minus, column 1 becomes a bar and column 2 is aligned
// right.
bool AnalyseChipsUI::DrawShareCell(Control* sender, int item, const ShapeRect& rect)
{
    auto* list = ListBoxWithItem(sender, item);
    if (!list)
        return true;
    std::string text = list->Items[static_cast<size_t>(item)];
    Canvas& canvas = list->GetCanvas();
    const int column = item % 3;
    if (column == 0) {
        if (!text.empty() && text[0] == '-')
            text.erase(0, 1);
    } else if (column == 1) {
        float value = 0;
        ParseValue<float>(text, &value);
        if (text != "-" && Drawable(value)) {
            canvas.SetPenColor(value > 0 ? kRiseDec4 : value < 0 ? kFallDec4 : kWhite);
            // Unlike the ratio in DrawTop15Cell this value is a percentage: -25 in a cell 80 wide
            // gives a bar of 20 in the falling colour.
            FillCellBar(canvas, rect, static_cast<float>(rect.right - rect.left) * std::fabs(value) / 100.0f);
            text = " ";
        }
    } else {
        AlignRight(list, rect);
    }
    canvas.TextOut(text);
    return true;
}

// The buyers' part of both totals: 30 bought and 10 sold give 0.75. The sum is made in 64 bits so
// two large totals cannot overflow, and with no trades the sides are even at 0.5.
float AnalyseChipsUI::GetStrengthRatio() const
{
    const int64_t sum = static_cast<int64_t>(buyTotal_) + sellTotal_;
    return sum == 0 ? 0.5f : static_cast<float>(static_cast<double>(buyTotal_) / static_cast<double>(sum));
}

void AnalyseChipsUI::PaintStrengthBar(Control* panel)
{
    if (!panel)
        return;
    const float ratio = GetStrengthRatio();
    const float split = static_cast<float>(panel->Width) * ratio;
    const float left = static_cast<float>(panel->Left), top = static_cast<float>(panel->Top);
    const float bottom = top + static_cast<float>(panel->Height);
    const float middle = left + split;
    std::vector<ColoredVertex> quads;
    AppendQuad(left, top, middle, bottom, kRiseDec4, quads);
    // The second quad starts where the first one ends. A panel 200 wide at ratio 0.75 is split at
    // 150, and the remaining 50 reach its right edge.
    AppendQuad(middle, top, middle + (static_cast<float>(panel->Width) - split), bottom, kStrengthFall, quads);
    DrawColoredTriangles(quads);
    // The captions are renewed at each paint from the same ratio as the bar, and the labels are
    // painted after the quads so that they lie over them.
    if (tables_.buyShare) {
        tables_.buyShare->Caption = StringPreset::GetString(StringId::kFormatPercent, ratio * 100.0f);
        tables_.buyShare->Paint();
    }
    if (tables_.sellShare) {
        tables_.sellShare->Caption = StringPreset::GetString(StringId::kFormatPercent, (1.0f - ratio) * 100.0f);
        tables_.sellShare->Paint();
    }
}
