#pragma once

// A rectangle in whole pixels: left and top inclusive, right and bottom
// exclusive, y growing downwards. The display takes clip, source and
// destination rectangles in this form.
struct ShapeRect {
    ShapeRect() = default;
    constexpr ShapeRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const ShapeRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const ShapeRect& o) const { return !(*this == o); }

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
