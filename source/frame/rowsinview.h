#pragma once
#include "Vexo/display/shaperect.h"

#include <vector>

// A screen that draws the rows of a list itself (one control for the whole
// list, no control per row) tells where the rows it shows lie in the window,
// so that a box that arrives by itself (the School notice) can rest clear of
// them. Main thread only.
class RowsInView {
public:
    // Adds the window rectangle of every row shown now.
    virtual void AddRowsInView(std::vector<ShapeRect>& rows) const = 0;

protected:
    ~RowsInView() = default;
};
