#pragma once
#include <vector>

// One weighted item to lay out; the id is only copied into its rectangle.
struct TreemapItem {
    double weight = 0;
    int id = 0;
};

// The rectangle an item received, by its corners.
struct TreemapRect {
    double x0 = 0;
    double y0 = 0;
    double x1 = 0;
    double y1 = 0;
    int id = 0;
};

// Divides a rectangle into one rectangle per item, each with an area in
// proportion to its weight and as near to a square as the squarified method
// allows. Items keep the given order (nothing is sorted); a row is closed as
// soon as the next item would not make its worst aspect ratio strictly better.
//
// A layout appends to the object's results and never clears them, so use a
// fresh object for every layout. A weight that is not above 0 (negative and
// non-finite weights count as 0) ends the layout there: the rows before it
// are laid out, it and every later item get no rectangle.
class SquarifiedTreemap {
public:
    // Lays the items out in (x0, y0)-(x1, y1) and returns a copy of all the
    // results so far. With normalise on, the weights are first scaled so they
    // add up to the rectangle's area; a weight sum of 0 lays out nothing.
    std::vector<TreemapRect> Layout(double x0, double y0, double x1, double y1, const std::vector<TreemapItem>& items,
                                    bool normalise);

    const std::vector<TreemapRect>& GetResults() const { return results_; }

private:
    struct Box {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
    };

    // Rows are built from the remaining items in order, each closed and laid
    // out as soon as the next item stops improving its worst ratio.
    void Squarify(std::vector<TreemapItem> remaining, std::vector<TreemapItem> row);
    // Places a row along the free rectangle's shorter side and takes its
    // thickness off the free rectangle.
    void LayoutRow(const std::vector<TreemapItem>& row);
    // The worst aspect ratio of a row placed against the free rectangle now;
    // the largest double for an empty row.
    double WorstRatio(const std::vector<TreemapItem>& row) const;

    Box bounds_;
    std::vector<TreemapItem> items_;
    Box free_;
    std::vector<TreemapRect> results_;
};
