#include "source/overview/squarifiedtreemap.h"

#include <cfloat>
#include <cmath>
#include <cstddef>

namespace {

double RowSum(const std::vector<TreemapItem>& row)
{
    double sum = 0;
    for (const TreemapItem& item : row)
        sum += item.weight;
    return sum;
}

// Negative, infinite and NaN weights have no area to give.
double UsableWeight(double weight)
{
    return std::isfinite(weight) && weight > 0 ? weight : 0.0;
}

} // namespace

std::vector<TreemapRect> SquarifiedTreemap::Layout(double x0, double y0, double x1, double y1,
                                                   const std::vector<TreemapItem>& items, bool normalise)
{
    if (&items != &items_)
        items_ = items;
    for (TreemapItem& item : items_)
        item.weight = UsableWeight(item.weight);
    bounds_ = {x0, y0, x1, y1};
    free_ = bounds_;
    if (normalise && !items_.empty()) {
        const double sum = RowSum(items_);
        const double factor = sum > 0 ? (x1 - x0) * (y1 - y0) / sum : 0.0;
        // A zero sum (or an area too large to scale by) leaves nothing to lay out.
        if (!(sum > 0) || !std::isfinite(factor))
            return results_;
        for (TreemapItem& item : items_)
            item.weight *= factor;
    }
    Squarify(items_, {});
    return results_;
}

void SquarifiedTreemap::Squarify(std::vector<TreemapItem> remaining, std::vector<TreemapItem> row)
{
    // A loop in place of the method's recursion: every joined item and closed
    // row would otherwise go one call deeper.
    size_t next = 0;
    for (;;) {
        if (!(free_.x1 - free_.x0 > 0) || !(free_.y1 - free_.y0 > 0))
            return;
        if (next == remaining.size()) {
            if (!row.empty())
                LayoutRow(row);
            return;
        }
        // An item without weight has no place: the rows before it are laid
        // out and the layout ends.
        if (!(remaining[next].weight > 0)) {
            LayoutRow(row);
            return;
        }
        std::vector<TreemapItem> candidate = row;
        candidate.push_back(remaining[next]);
        if (WorstRatio(row) > WorstRatio(candidate)) {
            row = std::move(candidate);
            ++next;
            continue;
        }
        // Equal ratios close the row too; the item starts the next one.
        LayoutRow(row);
        row.clear();
    }
}

void SquarifiedTreemap::LayoutRow(const std::vector<TreemapItem>& row)
{
    if (row.empty()) {
        free_ = {};
        return;
    }
    const Box box = free_;
    const bool column = box.x1 - box.x0 > box.y1 - box.y0;
    const double side = column ? box.y1 - box.y0 : box.x1 - box.x0;
    const double thickness = RowSum(row) / side;
    std::vector<TreemapRect> placed(row.size());
    double cursor = column ? box.y1 : box.x1;
    // From the far edge back, so any rounding collects at the row's first item.
    for (size_t i = row.size(); i-- > 0;) {
        const double length = row[i].weight / thickness;
        cursor -= length;
        if (column)
            placed[i] = {box.x0, cursor, box.x0 + thickness, cursor + length, row[i].id};
        else
            placed[i] = {cursor, box.y0, cursor + length, box.y0 + thickness, row[i].id};
    }
    results_.insert(results_.end(), placed.begin(), placed.end());
    if (column)
        free_ = {box.x0 + thickness, box.y0, box.x1, box.y1};
    else
        free_ = {box.x0, box.y0 + thickness, box.x1, box.y1};
}

double SquarifiedTreemap::WorstRatio(const std::vector<TreemapItem>& row) const
{
    if (row.empty())
        return DBL_MAX;
    const double width = free_.x1 - free_.x0;
    const double height = free_.y1 - free_.y0;
    const double side = width > height ? height : width;
    const double thickness = RowSum(row) / side;
    double worst = 0;
    for (const TreemapItem& item : row) {
        const double length = item.weight / thickness;
        const double ratio = length / thickness > thickness / length ? length / thickness : thickness / length;
        if (!(worst >= ratio))
            worst = ratio;
    }
    return worst;
}
