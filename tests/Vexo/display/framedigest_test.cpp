// The tile fingerprints of a frame: an operation changes the tiles it may
// touch and no others, held to the scissor box and the surface; points that
// are not numbers, or words never placed, count for everywhere. A pass that
// keeps no tiles, only the fingerprint of its placings, tells by it whether
// its tiles would differ.
#include "Vexo/display/framedigest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// A surface of 100 x 70 pixels: 4 x 3 tiles of 32.
constexpr int kWidth = 100;
constexpr int kHeight = 70;

// A pass over draw, keeping tiles or only the fingerprint of its placings.
std::vector<uint64_t> Pass(const std::function<void()>& draw, bool tiles = true)
{
    FrameDigest::BeginPass(true);
    if (tiles)
        FrameDigest::TrackTiles(kWidth, kHeight);
    else
        FrameDigest::TrackPlacings(kWidth, kHeight);
    FrameDigest::SetDrawArea(0, 0, false, 0, 0, 0, 0);
    FrameDigest::SetSticky(0, 0);
    FrameDigest::Mix(1);
    FrameDigest::PlaceArea();
    draw();
    FrameDigest::EndPass();
    return FrameDigest::Tiles();
}

uint64_t Placings(const std::function<void()>& draw, bool tiles)
{
    Pass(draw, tiles);
    return FrameDigest::Placings();
}

// The tiles (column, row) whose fingerprints differ.
std::set<std::pair<int, int>> Differing(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b)
{
    std::set<std::pair<int, int>> out;
    const int columns = FrameDigest::TileColumns();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i])
            out.insert({static_cast<int>(i % static_cast<size_t>(columns)),
                        static_cast<int>(i / static_cast<size_t>(columns))});
    return out;
}

std::set<std::pair<int, int>> AllTiles()
{
    std::set<std::pair<int, int>> all;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            all.insert({c, r});
    return all;
}

// An operation of one word, placed on a rectangle given as points.
void Quad(uint64_t word, float left, float top, float right, float bottom, float pad = 0.0f)
{
    FrameDigest::Mix(word);
    const float xy[8] = {left, top, left, bottom, right, top, right, bottom};
    FrameDigest::PlacePoints(xy, 4, 0, pad);
}

TEST(FrameDigestTiles, AnOperationChangesTheTilesItMayTouchAndNoOthers)
{
    static const float nan = std::numeric_limits<float>::quiet_NaN();
    static const float huge = 1e30f;
    struct Case {
        const char* name;
        std::function<void(uint64_t)> draw;  // the same drawing with another word
        std::set<std::pair<int, int>> expected;
    };
    const std::vector<Case> cases = {
        {"inside one tile", [](uint64_t w) { Quad(w, 40, 40, 50, 50); }, {{1, 1}}},
        {"across a corner", [](uint64_t w) { Quad(w, 60, 20, 70, 40); }, {{1, 0}, {2, 0}, {1, 1}, {2, 1}}},
        {"widened by its pad", [](uint64_t w) { Quad(w, 40, 40, 50, 50, 10.0f); }, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
        {"ending on a tile's edge", [](uint64_t w) { Quad(w, 32, 32, 64, 64); }, {{1, 1}}},
        {"off the surface", [](uint64_t w) { Quad(w, 200, 200, 300, 300); }, {}},
        {"reaching past the surface", [](uint64_t w) { Quad(w, 90, 60, huge, huge); }, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}},
        {"from far left and above", [](uint64_t w) { Quad(w, -huge, -huge, 10, 10); }, {{0, 0}}},
        {"with a point that is not a number", [](uint64_t w) { Quad(w, 40, nan, 50, 50); }, AllTiles()},
        {"never placed", [](uint64_t w) { FrameDigest::Mix(w); }, AllTiles()},
        {"kept to the scissor box", [](uint64_t w) {
             FrameDigest::SetDrawArea(0, 0, true, 64, 0, 100, 32);
             Quad(w, 0, 0, 100, 70);
         }, {{2, 0}, {3, 0}}},
        {"moved by the viewport", [](uint64_t w) {
             FrameDigest::SetDrawArea(64, 32, false, 0, 0, 0, 0);
             Quad(w, 0, 0, 10, 10);
         }, {{2, 1}}},
        // The same words elsewhere: a viewport's origin is in no word.
        {"the same operation under another viewport", [](uint64_t w) {
             FrameDigest::SetDrawArea(w == 11 ? 0 : 64, 0, false, 0, 0, 0, 0);
             Quad(7, 0, 0, 10, 10);
         }, {{0, 0}, {2, 0}}},
        {"the whole area", [](uint64_t w) {
             FrameDigest::Mix(w);
             FrameDigest::PlaceArea();
         }, AllTiles()},
        // GL state set before: the colour the next operation draws with.
        {"drawn in another colour set before it", [](uint64_t w) {
             FrameDigest::SetSticky(0, w);
             Quad(7, 40, 40, 50, 50);
             FrameDigest::SetSticky(0, 0);
         }, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint64_t> first = Pass([&] { c.draw(11); });
        ASSERT_EQ(first.size(), 12u);
        EXPECT_EQ(Pass([&] { c.draw(11); }), first) << "the same drawing, other tiles";
        EXPECT_EQ(Differing(first, Pass([&] { c.draw(12); })), c.expected);
        // A pass that keeps no tiles tells whether they would differ.
        const uint64_t placings = Placings([&] { c.draw(11); }, true);
        EXPECT_TRUE(Pass([&] { c.draw(11); }, false).empty());
        EXPECT_EQ(Placings([&] { c.draw(11); }, false), placings);
        EXPECT_EQ(Placings([&] { c.draw(12); }, false) != placings, !c.expected.empty());
    }
}

TEST(FrameDigestTiles, ASurfaceWithoutTilesTakesPlacingsAsNothing)
{
    FrameDigest::BeginPass(true);
    FrameDigest::TrackTiles(0, 0);
    Quad(3, 0, 0, 10, 10);
    FrameDigest::PlaceArea();
    FrameDigest::Mix(4);
    FrameDigest::EndPass();
    EXPECT_TRUE(FrameDigest::Tiles().empty());
    // A pass that does not track them keeps none either.
    FrameDigest::BeginPass(true);
    Quad(3, 0, 0, 10, 10);
    FrameDigest::EndPass();
    EXPECT_TRUE(FrameDigest::Tiles().empty());
}

}  // namespace
