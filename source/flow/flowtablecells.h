#pragma once
#include "Vexo/base/color.h"
#include "Vexo/base/refcountable.h"
#include "Vexo/display/shaperect.h"

#include <string>
#include <vector>

class Control;
class ListBox;

// A flow page's table cells, noted while the list visits them and drawn
// afterwards from the list's paint slot. The list draws each cell under its
// own clip, and every clip change ends one of the display's batches; here a
// column's cells share one clip spanning their rows (the union of their own
// clips), their texts are drawn with equal texts together (they share a
// texture) and then their rules, so a column costs a few draw calls rather
// than two per cell. Cells never overlap, so the order changes nothing drawn.
// The list's children (its scroll bar) are held back while the list paints
// and painted after the cells, so they still cover them as before.
// Main thread only.
class FlowTableCells {
public:
    // Notes the cell the list is visiting: its text in the colour, at the
    // list's pen and under its clip, and a rule from the cell's left to its
    // right on row ruleY (list pixels). A cell of an item not above the
    // last one noted starts a new pass: cells never painted are dropped.
    // The first cell of a pass hides the list's shown children.
    void Note(ListBox* list, int item, const ShapeRect& rect, std::string text, const Color& textColor, int ruleY);
    // Draws the noted cells on the list with rules of the colour, then
    // shows and paints the children held back, and forgets the cells; the
    // list's clip is put back.
    void Paint(ListBox* list, const Color& ruleColor);
    size_t Size() const { return cells_.size(); }

private:
    struct Cell {
        int item = 0;
        int penX = 0, penY = 0;
        int ruleLeft = 0, ruleRight = 0, ruleY = 0;
        ShapeRect clip;
        std::string text;
        Color textColor;
    };
    void ShowHeldChildren();

    std::vector<Cell> cells_;
    std::vector<RefPtr<Control>> heldChildren_;
};
