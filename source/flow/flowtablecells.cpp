/*
 * Collects a list's cells while the list visits them and draws them in one go, column by column.
 * Note stores what the list's canvas holds at that moment, and Paint replays it later under wider
 * clips. The list's visible children stay hidden from a pass's first Note until Paint or a new
 * pass shows them again, so each pass should end in Paint.
 */
#include "source/flow/flowtablecells.h"

#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/listbox.h"

#include <algorithm>
#include <utility>

void FlowTableCells::Note(ListBox* list, int item, const ShapeRect& rect, std::string text, const Color& textColor,
                          int ruleY)
{
    if (!list)
        return;
    // After items 4, 5 and 6, another 4 means the earlier pass was never painted. Its children are
    // shown first so that the loop below finds them visible and holds them again.
    if (!cells_.empty() && item <= cells_.back().item) {
        cells_.clear();
        ShowHeldChildren();
    }
    if (cells_.empty()) {
        for (const RefPtr<Control>& child : list->GetChildren()) {
            // A child that was already hidden is not held, so Paint does not show it by mistake.
            if (!child || !child->Visible)
                continue;
            child->Visible = false;
            heldChildren_.push_back(child);
        }
    }
    Cell cell;
    cell.item = item;
    Canvas& canvas = list->GetCanvas();
    canvas.GetPenPos(cell.penX, cell.penY);
    canvas.GetClipRect(cell.clip);
    cell.ruleLeft = rect.left;
    cell.ruleRight = rect.right;
    cell.ruleY = ruleY;
    cell.text = std::move(text);
    cell.textColor = textColor;
    cells_.push_back(std::move(cell));
}

void FlowTableCells::Paint(ListBox* list, const Color& ruleColor)
{
    // Swapped out first, so the notes are gone on every way out, a null list included.
    std::vector<Cell> cells;
    cells.swap(cells_);
    if (!list) {
        ShowHeldChildren();
        return;
    }
    Canvas& canvas = list->GetCanvas();
    ShapeRect saved;
    canvas.GetClipRect(saved);
    std::vector<bool> done(cells.size(), false);
    std::vector<const Cell*> column;
    for (size_t first = 0; first < cells.size(); ++first) {
        if (done[first])
            continue;
        // A column: the cells whose clips share these sides. Its rows are
        // adjacent, so the clip from the top one to the bottom one covers
        // exactly what their own clips did.
        const ShapeRect& sides = cells[first].clip;
        // A copy, widened row by row: clips from 0 to 20 and 20 to 40 with the same sides become
        // one from 0 to 40.
        ShapeRect clip = sides;
        column.clear();
        for (size_t i = first; i < cells.size(); ++i) {
            const ShapeRect& c = cells[i].clip;
            if (done[i] || c.left != sides.left || c.right != sides.right)
                continue;
            done[i] = true;
            column.push_back(&cells[i]);
            clip.top = std::min(clip.top, c.top);
            clip.bottom = std::max(clip.bottom, c.bottom);
        }
        canvas.SetClipRect(&clip);
        // Sorting pointers leaves the cells where they are, so first and done still match them.
        std::stable_sort(column.begin(), column.end(), [](const Cell* a, const Cell* b) { return a->text < b->text; });
        TextStyle style = list->Font;
        canvas.SetPenColor(list->Color);
        for (const Cell* cell : column) {
            style.textColor = cell->textColor;
            canvas.SetTextStyle(style);
            canvas.MoveTo(cell->penX, cell->penY);
            canvas.TextOut(cell->text);
        }
        canvas.SetPenColor(ruleColor);
        for (const Cell* cell : column) {
            canvas.MoveTo(cell->ruleLeft, cell->ruleY);
            canvas.LineTo(cell->ruleRight, cell->ruleY);
        }
    }
    // The children as the list paints them: each under its own bounds.
    std::vector<RefPtr<Control>> held;
    held.swap(heldChildren_);
    for (const RefPtr<Control>& child : held) {
        child->Visible = true;
        // Starts at 0, 0 because the clip is set on the child's own canvas.
        const ShapeRect bounds(0, 0, child->Width, child->Height);
        child->GetCanvas().SetClipRect(&bounds);
        child->Paint();
    }
    canvas.SetClipRect(&saved);
}

void FlowTableCells::ShowHeldChildren()
{
    for (const RefPtr<Control>& child : heldChildren_)
        child->Visible = true;
    heldChildren_.clear();
}
