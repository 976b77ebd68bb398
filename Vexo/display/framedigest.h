#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A fingerprint of what one frame draws, so a window can tell that its next
// picture would be the one already on the screen and skip drawing it.
//
// Everything that reaches GL for a frame passes through Mix: the display's
// quads, lines and arrays with their colours, clips and textures, and the
// direct GL drawing of the screens. Texture contents are not hashed; every
// upload moves the content generation instead, which End folds in. Drawing
// that cannot be fingerprinted (a 3-D scene) calls MarkLive, and the frame
// counts as changed.
//
// A dry pass (BeginPass(true)) runs the same drawing code with GL left alone:
// the drawing entry points mix their arguments and return. Main thread only.
//
// Besides the whole frame's fingerprint, a pass that tracks tiles
// (TrackTiles) keeps one per square tile of the surface: each drawing
// operation, once mixed, is placed (Place, PlacePoints, PlaceArea) on the
// surface rectangle it may touch, and its words go into every tile there,
// together with the GL state it draws with that earlier operations set
// (SetSticky). Two frames whose tile fingerprints agree drew the same pixels
// in that tile, so a window that keeps its pixels redraws only the tiles
// that differ. Words mixed and never placed count for the whole surface.
class FrameDigest {
public:
    FrameDigest() = delete;

    // Starts a pass; dry: nothing is drawn, only fingerprinted. repeat: the
    // pass draws for real what a dry pass of the same frame just went over,
    // so per-frame updates made while drawing (a control's Update) have run.
    static void BeginPass(bool dry, bool repeat = false);
    // Inside a repeat pass.
    static bool RepeatPass();
    // Ends the pass and answers its fingerprint (content generation included).
    static uint64_t EndPass();
    // Inside a dry pass: drawing code fingerprints and returns.
    static bool DryRun();
    // The pass drew something that changes by itself (say, a 3-D effect).
    static void MarkLive();
    // Whether the last pass was marked live.
    static bool WasLive();

    static void Mix(uint64_t value);
    static void MixBytes(const void* data, size_t size);
    static void MixFloats(const float* values, size_t count) { MixBytes(values, count * sizeof(float)); }

    // A texture's pixels changed (uploads call this); a change for the
    // windows as well (ChangeMark).
    static void TouchContent();
    static uint64_t ContentGeneration();

    // Tile fingerprints: this pass keeps them for a surface of width x height
    // pixels (0: none; set after BeginPass, which turns them off).
    static constexpr int kTileSide = 32;
    static void TrackTiles(int width, int height);
    // Places the pass's operations as TrackTiles does, keeping no tiles but
    // the fingerprint of where they went (Placings): a pass that draws what
    // a tracked pass of the same frame went over learns, for the price of a
    // word per operation, whether its tiles came out the same.
    static void TrackPlacings(int width, int height);
    static int TileColumns();
    static int TileRows();
    // The tiles of the last pass that tracked them, row by row from the top.
    static const std::vector<uint64_t>& Tiles();
    // Exchanges those tiles with other's contents (keeping them past the
    // next pass, with no copy).
    static void SwapTiles(std::vector<uint64_t>& other);
    // Each placed operation's words (with the state it draws with) and the
    // tiles it went into, in order, for a pass that tracks tiles or
    // placings: two passes that agree on it agree on every tile.
    static uint64_t Placings();
    // Where the display draws: its viewport's top-left corner on the surface
    // and, when on, the scissor box (surface pixels, top-left origin, right
    // and bottom exclusive). Operations are placed inside that box.
    static void SetDrawArea(int originX, int originY, bool clipped, int left, int top, int right, int bottom);
    // The words mixed since the last placing go into the tiles that the
    // surface rectangle (right and bottom exclusive) meets within the box.
    static void Place(int left, int top, int right, int bottom);
    // The same for the bounding box of count points (x, y floats, stride
    // bytes apart, 0: packed) in viewport pixels, widened by pad pixels.
    static void PlacePoints(const float* xy, int count, size_t stride, float pad);
    // Everywhere the present box lets the operation draw.
    static void PlaceArea();
    // GL state that stays for the operations that follow (a colour, a line
    // width): slot 0..kStickySlots-1 holds its value, mixed into every placed
    // operation's tiles until it is set again.
    static constexpr int kStickySlots = 2;
    static void SetSticky(int slot, uint64_t value);
    // The line width set last (lines and points are placed that much wider).
    static void SetLineWidth(float width);
    static float LineWidth();

    // Every draw call sent to GL counts one (the display's and the screens'
    // own arrays alike): what the frame benchmarks check that they drew.
    static void CountDrawCall();
    static uint64_t DrawCalls();
};
