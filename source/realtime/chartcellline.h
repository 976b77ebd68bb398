#pragma once
#include "source/frame/screendrawing.h"
#include "source/market/klinebar.h"

#include <vector>

// The geometry of a compact chart cell's line: grey grid lines, the price
// line in segments coloured by their side of the reference price (split
// where they cross it) and the shade between the line and the reference,
// half opaque at the line and clear at the reference. Everything collects
// into two arrays that go to the display in two calls: the lines, then the
// shade as one triangle strip. The arrays belong to the caller so that a
// cell reuses them from frame to frame.
class ChartCellLine {
public:
    ChartCellLine(std::vector<ColoredVertex>& lines, std::vector<ColoredVertex>& shade);

    void AddGrid(float x0, float y0, float x1, float y1);
    // The bars' closes at x = time offset x width / timeScale and y = (top -
    // close) x height / (top - bottom) inside (left, top); a flat or broken
    // range puts every point on the middle line.
    void AddBars(const std::vector<KLineBar>& bars, float left, float top, float width, float height,
                 float timeScale, float priceTop, float priceBottom, float reference);
    void Draw() const;

    const std::vector<ColoredVertex>& Lines() const { return lines_; }
    const std::vector<ColoredVertex>& Shade() const { return shade_; }

    // The stock cell's range: top and bottom widened to the larger of their
    // distances from the reference, on both sides. A reference of 0 leaves
    // them.
    static void SymmetricRange(float reference, float& top, float& bottom);
    // The index and futures cells' range: the larger distance of top and
    // bottom from the reference rounded up to the next whole percent of the
    // reference (a full percent more when it is one already), on both
    // sides; equal distances leave top and bottom. False, nothing changed,
    // without a positive reference.
    static bool PercentRange(double reference, double& top, double& bottom);

private:
    void AddSegment(float x0, float y0, float x1, float y1, const Color& color);

    std::vector<ColoredVertex>& lines_;
    std::vector<ColoredVertex>& shade_;
};
