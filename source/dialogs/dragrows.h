#pragma once
#include "Vexo/ui/control.h"
#include "Vexo/ui/controlhandlers.h"

// Paints the rows of a list whose rows the user reorders by dragging. Each
// row lies at its top (row.*top, list pixels) and keeps its height; hidden
// rows (row.*hidden) and the dragged row are skipped, and so are rows
// outside the panel's height once scrolled by scroll. While a row is dragged
// its image follows the pointer at dragTop, the rows it has passed move by
// one row's height to make room where it would land, and the dragged row is
// painted last, dragX to the side. paintRow(row, dx, dy) paints one row.
template <class Rows, class Row, class M, class PaintRow>
void PaintDragRows(const Rows& rows, Row* dragged, int M::*top, bool M::*hidden, int scroll, int height,
                   int dragX, int dragTop, PaintRow paintRow)
{
    for (const auto& entry : rows) {
        auto& row = *entry;
        if (row.*hidden || &row == dragged)
            continue;
        const int y = row.*top - scroll;
        if (y + row.height < 0 || y > height)
            continue;
        int shift = 0;
        if (dragged && row.*top < dragged->*top && dragTop < y)
            shift = row.height;
        else if (dragged && row.*top > dragged->*top && dragTop > y)
            shift = -row.height;
        paintRow(row, 0, y + shift);
    }
    if (dragged)
        paintRow(*dragged, dragX, dragTop);
}

// Makes the screen's methods the panel's press, drag, release and paint
// handlers: the wiring of a list the screen paints and drags itself.
template <class L, class Press, class Drag, class Release, class Paint>
void BindDragList(Control* panel, L* screen, Press press, Drag drag, Release release, Paint paint)
{
    if (!panel)
        return;
    panel->handlers.onMouseDown = ControlHandlers::Bind(screen, press);
    panel->handlers.onMouseMove = ControlHandlers::Bind(screen, drag);
    panel->handlers.onMouseUp = ControlHandlers::Bind(screen, release);
    panel->handlers.onPaint = ControlHandlers::Bind(screen, paint);
}

// One such list of a screen L: its panel's name in the layout, the member
// that keeps the panel and the methods that handle it, for a table the
// screen walks with BindDragList.
template <class L>
struct DragListParts {
    const char* name;
    Control* L::*panel;
    void (L::*press)(Control*, int, int, int);
    void (L::*move)(Control*, int, int);
    void (L::*release)(Control*, int, int, int);
    void (L::*paint)(Control*);
};
