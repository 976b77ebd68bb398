// The squarified treemap: exact layouts of small cases, the cases that end a
// layout early, and the promises that hold for any positive weights.
#include "source/overview/squarifiedtreemap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Runs SquarifiedTreemap::Layout on weights that Items turns into items numbered by position, so
// the id on a rectangle leads back to its weight. The table cases and the repeated layout are
// compared by ExpectRects with known rectangles, in order. The random rounds have no known answer
// and check area, bounds and overlap instead. A treemap object keeps its rectangles from one
// Layout call to the next, so the table and random loops make a new object each time.
struct LayoutCase {
    std::string name;
    double x0, y0, x1, y1;
    std::vector<double> weights;
    bool normalise;
    std::vector<TreemapRect> expected;
};

std::vector<TreemapItem> Items(const std::vector<double>& weights)
{
    std::vector<TreemapItem> items;
    for (size_t i = 0; i < weights.size(); ++i)
        items.push_back({weights[i], static_cast<int>(i)});
    return items;
}

// Order counts: rectangle i is compared with expectation i, id included. The size assertion leaves
// only this helper, which keeps the loop from indexing past the shorter list; the calling test
// carries on.
void ExpectRects(const std::vector<TreemapRect>& actual, const std::vector<TreemapRect>& expected,
                 const std::string& name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].id, expected[i].id) << name << " rect " << i;
        EXPECT_NEAR(actual[i].x0, expected[i].x0, 1e-9) << name << " rect " << i;
        EXPECT_NEAR(actual[i].y0, expected[i].y0, 1e-9) << name << " rect " << i;
        EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-9) << name << " rect " << i;
        EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-9) << name << " rect " << i;
    }
}

TEST(SquarifiedTreemap, LaysOutTheCasesOfTheTable)
{
    // Height of the classic case's second row. The items 6 and 6 fill a column 12 / 4 = 3 wide,
    // leaving 3 x 4; the items 4 and 3 then cover 7 of area across a width of 3, so 7/3 high. The
    // first of them is 4 / (7/3) = 12/7 wide and ends at 3 + 12/7 = 33/7.
    const double third = 7.0 / 3.0;
    // Expected rectangles read x0, y0, x1, y1, id. Normalising scales the weights to the area of
    // the bounds: {1, 1} on 100 x 100 gives 5000 each, a strip 50 high. The scale counts weights
    // behind a zero too, so {1, 0, 1} still gives its first item only half.
    const std::vector<LayoutCase> cases = {
        // Adding the second square would not strictly improve the worst
        // ratio (2 against 2): the tie closes the row.
        {"two equal weights", 0, 0, 100, 100, {1, 1}, true, {{0, 0, 100, 50, 0}, {0, 50, 100, 100, 1}}},
        {"one item fills the bounds", 10, 20, 110, 70, {3}, true, {{10, 20, 110, 70, 0}}},
        {"empty list", 0, 0, 100, 100, {}, true, {}},
        {"zero width", 5, 0, 5, 100, {1, 2}, true, {}},
        {"negative height", 0, 10, 100, 0, {1, 2}, false, {}},
        // The rows before a zero weight are laid out, it and the rest not.
        {"a zero weight ends the layout", 0, 0, 100, 100, {1, 0, 1}, true, {{0, 0, 100, 50, 0}}},
        {"a zero weight first", 0, 0, 100, 100, {0, 1, 1}, true, {}},
        {"every weight zero", 0, 0, 100, 100, {0, 0, 0}, true, {}},
        {"every weight zero, not normalised", 0, 0, 100, 100, {0, 0}, false, {}},
        {"a negative weight counts as zero", 0, 0, 100, 100, {-5, 1}, true, {}},
        {"NaN and infinite weights count as zero", 0, 0, 100, 100, {NAN, INFINITY}, true, {}},
        // The method's classic example: weights that are already areas; rows
        // run from the far edge back, so the last item of a row ends on it.
        {"the classic 6 x 4",
         0,
         0,
         6,
         4,
         {6, 6, 4, 3, 2, 2, 1},
         false,
         {{0, 0, 3, 2, 0},
          {0, 2, 3, 4, 1},
          {3, 0, 33.0 / 7.0, third, 2},
          {33.0 / 7.0, 0, 6, third, 3},
          {3, third, 4.2, 4, 4},
          {4.2, third, 5.4, 4, 5},
          {5.4, third, 6, 4, 6}}},
    };
    for (const LayoutCase& c : cases) {
        SquarifiedTreemap treemap;
        ExpectRects(treemap.Layout(c.x0, c.y0, c.x1, c.y1, Items(c.weights), c.normalise), c.expected, c.name);
    }
}

TEST(SquarifiedTreemap, OrderMattersAndASecondLayoutAppends)
{
    SquarifiedTreemap forward;
    // A copy, so the second layout on the same object cannot alter what it is compared with.
    const auto first = forward.Layout(0, 0, 6, 4, Items({6, 6, 4, 3, 2, 2, 1}), false);
    // Ids travel with their items, so the reversed list begins with id 6, the weight 1.
    std::vector<TreemapItem> reversed = Items({6, 6, 4, 3, 2, 2, 1});
    std::reverse(reversed.begin(), reversed.end());
    SquarifiedTreemap backward;
    const auto other = backward.Layout(0, 0, 6, 4, reversed, false);
    ASSERT_EQ(other.size(), first.size());
    EXPECT_EQ(other.front().id, 6);  // laid out as given, not sorted
    EXPECT_NE(other.front().x1, first.front().x1);

    const auto both = forward.Layout(0, 0, 100, 100, Items({1, 1}), true);
    // Layout returns the whole accumulated list, not just the rectangles of this call.
    ASSERT_EQ(both.size(), first.size() + 2);
    ExpectRects(std::vector<TreemapRect>(both.begin(), both.begin() + first.size()), first, "first layout kept");
    ExpectRects(std::vector<TreemapRect>(both.begin() + first.size(), both.end()),
                {{0, 0, 100, 50, 0}, {0, 50, 100, 100, 1}}, "second layout appended");
    EXPECT_EQ(forward.GetResults().size(), both.size());
}

// Any positive weights: one rectangle each, inside the bounds, none
// overlapping another, each with its share of the area.
TEST(SquarifiedTreemap, RandomWeightsGiveDisjointProportionalRectangles)
{
    // A fixed seed repeats the same rounds on every run with the same standard library.
    std::mt19937 random(20240501);
    // Kept above zero, since a zero weight would end the layout and leave fewer rectangles than
    // weights.
    std::uniform_real_distribution<double> weight(0.1, 10.0);
    std::uniform_real_distribution<double> corner(-500.0, 500.0);
    std::uniform_real_distribution<double> extent(1.0, 2000.0);
    std::uniform_int_distribution<int> count(1, 15);
    for (int round = 0; round < 300; ++round) {
        const double x0 = corner(random), y0 = corner(random);
        const double x1 = x0 + extent(random), y1 = y0 + extent(random);
        std::vector<double> weights(count(random));
        for (double& w : weights)
            w = weight(random);
        SquarifiedTreemap treemap;
        const auto rects = treemap.Layout(x0, y0, x1, y1, Items(weights), true);
        ASSERT_EQ(rects.size(), weights.size()) << "round " << round;
        double sum = 0;
        for (double w : weights)
            sum += w;
        const double area = (x1 - x0) * (y1 - y0);
        // The slack grows with the longer side: 0.002 for a side of 2000.
        const double eps = 1e-6 * std::max(x1 - x0, y1 - y0);
        std::vector<bool> seen(weights.size());
        for (const TreemapRect& r : rects) {
            // The range is asserted first because the id indexes seen and weights below. With
            // equal counts and no id seen twice, each weight has exactly one rectangle.
            ASSERT_GE(r.id, 0);
            ASSERT_LT(r.id, static_cast<int>(weights.size()));
            EXPECT_FALSE(seen[r.id]) << "round " << round;
            seen[r.id] = true;
            EXPECT_LE(r.x0, r.x1);
            EXPECT_LE(r.y0, r.y1);
            EXPECT_GE(r.x0, x0 - eps);
            EXPECT_GE(r.y0, y0 - eps);
            EXPECT_LE(r.x1, x1 + eps);
            EXPECT_LE(r.y1, y1 + eps);
            // Weights 1 and 3 on an area of 10000 should give 2500 and 7500.
            EXPECT_NEAR((r.x1 - r.x0) * (r.y1 - r.y0), area * weights[r.id] / sum, 1e-6 * area) << "round " << round;
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            for (size_t j = i + 1; j < rects.size(); ++j) {
                // Width of the common part, negative when the two lie apart; both w and h must be
                // positive for an overlap. Neighbours sharing an edge may overlap by a rounding
                // error, hence the small area allowed.
                const double w = std::min(rects[i].x1, rects[j].x1) - std::max(rects[i].x0, rects[j].x0);
                const double h = std::min(rects[i].y1, rects[j].y1) - std::max(rects[i].y0, rects[j].y0);
                if (w > 0 && h > 0) {
                    EXPECT_LT(w * h, 1e-6 * area) << "round " << round << " rects " << i << ", " << j;
                }
            }
        }
    }
}

} // namespace
