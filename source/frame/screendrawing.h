#pragma once
#include <cstdint>
#include <vector>

#include "Vexo/base/color.h"
#include "Vexo/display/shaperect.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

class Control;
class ShapeDisplay;
class ShapeTexture;
class Image;
class BitButton;
class Label;
class ListBox;
class Canvas;
struct TextStyle;

// Free drawing functions for the panels of chart and list screens, called
// inside their draw callbacks, between the display's 2-D begin and end.
// Coordinates are window pixels (y down); colours are Color (0..1) or packed
// RGBA bytes. Each function draws at once and keeps no state beyond the
// OpenGL state it sets; the line and fill functions draw in the colour set
// by SetDrawColor.

// One vertex with its colour, as OpenGL reads it: x, y, then r, g, b, a bytes.
struct ColoredVertex {
    float x = 0.0f;
    float y = 0.0f;
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};
static_assert(sizeof(ColoredVertex) == 12, "the vertex layout handed to OpenGL");

// Makes a vertex from a position and a colour.
ColoredVertex MakeColoredVertex(float x, float y, const Color& color);

void SetDrawColor(const Color* color);
void DrawLine(float x1, float y1, float x2, float y2, float width);
void DrawRectOutline(float x, float y, float w, float h, float width);
void FillRect(float x, float y, float w, float h);
// Points as x, y pairs.
void DrawLines(const std::vector<float>& points, float width);
void DrawPolyline(const std::vector<float>& points, float width);
void DrawPoints(const std::vector<float>& points, float width);
// n dashes of equal length with n - 1 gaps of the same length; the last
// dash ends at (x2, y2). n = 1 is a solid line.
void DrawDashedLine(float x1, float y1, float x2, float y2, float width, int n);
void DrawColoredLines(const std::vector<ColoredVertex>& vertices, float width);
void DrawColoredTriangles(const std::vector<ColoredVertex>& vertices);
// Lines of several colours added to one array for DrawColoredLines, so that
// they go out in one call (the driver's cost is mostly per call): each
// covers the pixels, in the colour, that SetDrawColor with DrawPolyline
// (a polyline of x, y pairs) or DrawLine (a segment) covers, in the order
// added; the colour's bytes are rounded as GL rounds a set colour. Opaque
// colours only: a translucent one would blend by its alpha
// byte here and by its exact value when set.
void AppendPolyline(const std::vector<float>& points, const Color& color, std::vector<ColoredVertex>& lines);
void AppendLine(float x1, float y1, float x2, float y2, const Color& color, std::vector<ColoredVertex>& lines);
// Two triangles filling the rectangle from corner (x0, y0) to corner (x1, y1),
// for DrawColoredTriangles; the colour's bytes as MakeColoredVertex takes them.
void AppendQuad(float x0, float y0, float x1, float y1, const Color& color, std::vector<ColoredVertex>& triangles);
// count vertices in the OpenGL primitive mode; nothing for count <= 0.
void DrawColoredArrays(const ColoredVertex* vertices, int count, int mode);
// A fan of points (u, v in 0..1) over the control's glyph texture, placed at
// (x, y) and sized by the control. Any number of points.
void DrawTexturedFan(Control* control, float x, float y, const std::vector<float>& points, const Color& color);
// A rounded rectangle of rect {left, top, right, bottom}: filled when the
// fill's alpha is above 0, outlined (line width) when the line's is. The
// radius is held to half the shorter side, so a larger one gives a capsule.
// Note the order: fill colour first, then the line colour.
void DrawRoundRect(const int rect[4], const Color* fill, const Color* line, float radius, float width);
// The same from a position and a size.
void DrawRoundRect(int x, int y, int w, int h, float radius, const Color* fill, const Color* line, float width);
// The same rounded rectangle added to arrays instead of drawn: its fill as
// triangles, its outline as line segments, so that many of them go out in
// two calls (DrawColoredTriangles, DrawColoredLines). Null arrays or colours
// of alpha 0 add nothing.
void AppendRoundRect(const int rect[4], const Color* fill, const Color* line, float radius,
                     std::vector<ColoredVertex>* triangles, std::vector<ColoredVertex>* lines);
// Rounded rectangles of a few sizes drawn many times a frame, each as one
// picture tinted with its colour: a size is rasterised once, into the
// display's text pages, so that the boxes go out in the same few calls as
// their labels instead of dozens of triangles and segments each. The
// pictures belong to the display current when they were made; another
// display makes them again.
class RoundRectMasks {
public:
    RoundRectMasks();
    ~RoundRectMasks();
    RoundRectMasks(const RoundRectMasks&) = delete;
    RoundRectMasks& operator=(const RoundRectMasks&) = delete;
    // Draws rect {left, top, right, bottom} on the current display as
    // AppendRoundRect would with the fill in colour at fillAlpha and the
    // outline in colour: the same pixels, in the same colours. False when
    // it cannot (no display, a translucent colour, a side over 512 pixels);
    // the caller then draws the box as triangles and lines.
    bool Draw(const int rect[4], float radius, const Color& colour, float fillAlpha);
    void Clear();
    size_t Count() const { return masks_.size(); }

private:
    ShapeTexture* Find(int w, int h, int r, uint8_t fillAlpha);

    ShapeDisplay* display_ = nullptr;
    std::map<std::tuple<int, int, int, int>, std::unique_ptr<ShapeTexture>> masks_;
    size_t bytes_ = 0;  // the pixels of the masks held
};
// One K-line candle in the area control: red rising, green falling, white
// unchanged; the body is at least one pixel high. A height below 0 takes
// the area's Height.
void DrawCandle(Control* area, float x, float bodyWidth, float open, float high, float low, float close,
                float topPrice, float bottomPrice, float offsetX, float offsetY, float height);
// A horizontal price level across the panel at y = (top - value) x height /
// (top - bottom), solid or of 40 dashes, drawn only when it lies within the
// panel; and its tag: the tag label's box at its layout x, centred on that y
// held to the panel's edges, filled in the colour and showing the text in
// tagText. Nothing on a flat or non-finite range.
void DrawPriceLevel(Control* panel, Label* tagLabel, double topPrice, double bottomPrice, double value,
                    const Color& colour, const std::string& text, bool dashed, const Color& tagText);
// The list box an item painter was called for when item is one of its
// items; null when the sender is no list box or the item is out of range,
// and the painter then draws nothing.
ListBox* ListBoxWithItem(Control* sender, int item);
// One cell of a two-column legend list drawn in its rectangle: an even item
// is the row's check box (the check button's DownGlyph when checked, its
// Glyph otherwise, 0.8 x ItemHeight square, tinted with the colour); an odd
// item the row's icon (when given, 0.9 x ItemHeight high with its aspect)
// followed by its text in the list's font and the colour.
void DrawLegendCell(ListBox* list, BitButton* checkButton, int item, const ShapeRect& rect, const std::string& text,
                    const Color& colour, Image* icon, bool checked);
// The largest type size, from the style's own down to 1, at which each of
// the texts is at most room pixels wide on the canvas (whose text style is
// the last one tried afterwards).
int SizeWithinWidth(Canvas& canvas, TextStyle style, const std::vector<std::string>& texts, int room);
// A list header cell's text at the pen the list set. A layout cannot hold
// a line break, so the two characters backslash and n split the text there
// (first occurrence only) into two lines centred in the cell, set smaller
// when the cell has no room for both at the list's header font.
void DrawSplitHeaderText(ListBox* list, const std::string& text, const ShapeRect& rect);
// Where DrawSplitHeaderText puts the two lines of a split header in the
// cell, at the canvas's text style: each line's text, centre, width, box and
// font size. Empty for a header without a split.
struct HeaderLine {
    std::string text;
    int x = 0;
    int y = 0;
    int width = 0;
    int size = 0;
    ShapeRect box{};
};
std::vector<HeaderLine> SplitHeaderLines(Canvas& canvas, const std::string& header, const ShapeRect& rect);
// Paints a template control as a stamp: moved by (dx, dy), painted (even
// while hidden) and put back. Null paints nothing.
void PaintControlMoved(Control* control, int dx, int dy);
// Paints a template control stretched over area's rectangle (a no-data note
// over an empty panel) and puts it back. Null paints nothing.
void PaintControlOver(Control* control, const Control* area);
// The destination's alpha becomes the source's byte at channel (0 red, 1
// green, 2 blue, 3 alpha); false when either image has no pixels.
bool CopyAlphaChannel(Image* destination, Image* source, int channel);
