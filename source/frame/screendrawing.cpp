#include "source/frame/screendrawing.h"

#include "Vexo/display/framedigest.h"
#include "Vexo/display/glesdisplay.h"
#include "Vexo/display/glestexture.h"
#include "Vexo/display/image.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/ui/canvas.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/textstyle.h"
#include "Vexo/widgets/bitbutton.h"
#include "Vexo/widgets/bitpanel.h"
#include "Vexo/widgets/label.h"
#include "Vexo/widgets/listbox.h"
#include "source/frame/layoutfitting.h"

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// The smallest size a split header steps down to.
constexpr int kSmallestHeaderSize = 6;

// Points of a rounded rectangle: 72 on the circle, three doubled, the first again.
constexpr int kCirclePoints = 72;
constexpr int kRoundPoints = 76;

// Everything here draws through GL itself: the display's queued quads go
// first, and what is drawn goes into the frame's fingerprint (a pass that only
// fingerprints leaves GL alone).
void LineWidth(float width)
{
    FrameDigest::MixFloats(&width, 1);
    FrameDigest::SetLineWidth(width);
    if (!FrameDigest::DryRun())
        glLineWidth(width);
}

void LinesOff(bool selectUnit)
{
    glesDisplay::FlushPending();
    if (selectUnit)
        glActiveTexture(GL_TEXTURE0);
    glDisable(GL_TEXTURE_2D);
}

void DrawPointArray(const float* xy, int count, GLenum mode, bool keepArray)
{
    if (count <= 0)
        return;
    FrameDigest::Mix(0xD0A7000000000000ull | mode);
    FrameDigest::MixFloats(xy, static_cast<size_t>(count) * 2);
    FrameDigest::PlacePoints(xy, count, 0, FrameDigest::LineWidth() + 1.0f);
    if (FrameDigest::DryRun())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy);
    FrameDigest::CountDrawCall();
    glDrawArrays(mode, 0, count);
    if (!keepArray)
        glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawPointList(const std::vector<float>& points, float width, GLenum mode, bool keepArray)
{
    LinesOff(true);
    LineWidth(width);
    DrawPointArray(points.data(), static_cast<int>(points.size() / 2), mode, keepArray);
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A colour channel clamped to 0..1 (NaN as 0).
float ColorScaledUnit(float value) { return std::max(0.0f, std::min(1.0f, value == value ? value : 0.0f)); }

// A colour channel clamped to 0..1 (NaN as 0) and scaled to 0..255.
float ColorScaled(float value) { return std::max(0.0f, std::min(1.0f, value == value ? value : 0.0f)) * 255.0f; }

// GL's current colour, for the fingerprints of what GL draws with it later.
void StickColor(const float rgba[4])
{
    uint64_t packed = 0;
    for (int i = 0; i < 4; ++i)
        packed = packed << 16 | static_cast<uint16_t>(std::nearbyint(ColorScaledUnit(rgba[i]) * 65535.0f));
    FrameDigest::SetSticky(0, packed ^ 0x5C00000000000000ull);
}

uint8_t ColorByte(float value) { return static_cast<uint8_t>(ColorScaled(value)); }

// The byte GL makes of a colour set by glColor4f: rounded to the nearest,
// halves to even.
uint8_t SetColorByte(float value) { return static_cast<uint8_t>(std::nearbyint(ColorScaled(value))); }

template <class Byte>
ColoredVertex VertexOf(float x, float y, const Color& color, Byte byte)
{
    ColoredVertex v;
    v.x = x;
    v.y = y;
    v.r = byte(color.r);
    v.g = byte(color.g);
    v.b = byte(color.b);
    v.a = byte(color.a);
    return v;
}

} // namespace

ColoredVertex MakeColoredVertex(float x, float y, const Color& color) { return VertexOf(x, y, color, ColorByte); }

void SetDrawColor(const Color* color)
{
    if (!color)
        return;
    const float rgba[4] = {color->r, color->g, color->b, color->a};
    FrameDigest::MixFloats(rgba, 4);
    StickColor(rgba);
    if (FrameDigest::DryRun())
        return;
    glesDisplay::FlushPending();
    glColor4f(color->r, color->g, color->b, color->a);
    if (color->a < 1.0f)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
}

void DrawLine(float x1, float y1, float x2, float y2, float width)
{
    const float xy[4] = {x1, y1, x2, y2};
    LinesOff(true);
    LineWidth(width);
    DrawPointArray(xy, 2, GL_LINE_LOOP, true);
}

void DrawRectOutline(float x, float y, float w, float h, float width)
{
    const float xy[8] = {x, y, x, y + h, x + w, y + h, x + w, y};
    LinesOff(true);
    LineWidth(width);
    DrawPointArray(xy, 4, GL_LINE_LOOP, true);
}

void FillRect(float x, float y, float w, float h)
{
    const float xy[8] = {x, y, x + w, y, x, y + h, x + w, y + h};
    LinesOff(true);
    DrawPointArray(xy, 4, GL_TRIANGLE_STRIP, false);
}

void DrawLines(const std::vector<float>& points, float width)
{
    DrawPointList(points, width, GL_LINES, true);
}

void DrawPolyline(const std::vector<float>& points, float width)
{
    DrawPointList(points, width, GL_LINE_STRIP, false);
}

void DrawPoints(const std::vector<float>& points, float width)
{
    DrawPointList(points, width, GL_POINTS, true);
}

void DrawDashedLine(float x1, float y1, float x2, float y2, float width, int n)
{
    if (n <= 0)
        return;
    // Held to a count a line can show; more would only allocate.
    n = std::min(n, 1 << 16);
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float step = std::fabs(length / static_cast<float>(2 * n - 1));
    const float angle = std::atan2(dy, dx);
    const float cx = std::cos(angle) * step;
    const float cy = std::sin(angle) * step;
    std::vector<float> points(static_cast<size_t>(4 * n));
    for (int i = 0; i < 2 * n; ++i) {
        points[static_cast<size_t>(2 * i)] = x1 + static_cast<float>(i) * cx;
        points[static_cast<size_t>(2 * i + 1)] = y1 + static_cast<float>(i) * cy;
    }
    // The last point exactly on the end, whatever the rounding.
    points[static_cast<size_t>(4 * n - 2)] = x2;
    points[static_cast<size_t>(4 * n - 1)] = y2;
    DrawPointList(points, width, GL_LINES, true);
}

void DrawColoredArrays(const ColoredVertex* vertices, int count, int mode)
{
    if (!vertices || count <= 0)
        return;
    FrameDigest::Mix(0xC0A7000000000000ull | static_cast<uint32_t>(mode));
    FrameDigest::MixBytes(vertices, static_cast<size_t>(count) * sizeof(ColoredVertex));
    FrameDigest::PlacePoints(&vertices[0].x, count, sizeof(ColoredVertex), FrameDigest::LineWidth() + 1.0f);
    if (FrameDigest::DryRun())
        return;
    if (mode == GL_TRIANGLES)
        if (const ShapeDisplay* display = ShapeDisplay::Current())
            display->NoteColoredQuads(&vertices[0].x, sizeof(ColoredVertex), &vertices[0].r, sizeof(ColoredVertex),
                                      count);
    glesDisplay::FlushPending();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(ColoredVertex), &vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ColoredVertex), &vertices[0].r);
    FrameDigest::CountDrawCall();
    glDrawArrays(static_cast<GLenum>(mode), 0, count);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_BLEND);
}

void DrawColoredLines(const std::vector<ColoredVertex>& vertices, float width)
{
    glActiveTexture(GL_TEXTURE0);
    LineWidth(width);
    DrawColoredArrays(vertices.data(), static_cast<int>(vertices.size()), GL_LINES);
}

void DrawColoredTriangles(const std::vector<ColoredVertex>& vertices)
{
    glActiveTexture(GL_TEXTURE0);
    DrawColoredArrays(vertices.data(), static_cast<int>(vertices.size()), GL_TRIANGLES);
}

namespace {

// A vertex whose colour bytes are those GL makes of the same colour set by
// glColor4f.
ColoredVertex SetColorVertex(float x, float y, const Color& color) { return VertexOf(x, y, color, SetColorByte); }

}  // namespace

void AppendPolyline(const std::vector<float>& points, const Color& color, std::vector<ColoredVertex>& lines)
{
    // A strip's segments one by one: each leaves out its last pixel, as in
    // the strip, where the next segment draws it.
    for (size_t i = 2; i + 1 < points.size(); i += 2) {
        lines.push_back(SetColorVertex(points[i - 2], points[i - 1], color));
        lines.push_back(SetColorVertex(points[i], points[i + 1], color));
    }
}

void AppendLine(float x1, float y1, float x2, float y2, const Color& color, std::vector<ColoredVertex>& lines)
{
    // DrawLine draws a loop of its two points: there and back again, so
    // both ends' pixels.
    const ColoredVertex a = SetColorVertex(x1, y1, color);
    const ColoredVertex b = SetColorVertex(x2, y2, color);
    lines.insert(lines.end(), {a, b, b, a});
}

void AppendQuad(float x0, float y0, float x1, float y1, const Color& color, std::vector<ColoredVertex>& triangles)
{
    const ColoredVertex a = MakeColoredVertex(x0, y0, color);
    const ColoredVertex b = MakeColoredVertex(x1, y0, color);
    const ColoredVertex c = MakeColoredVertex(x1, y1, color);
    const ColoredVertex d = MakeColoredVertex(x0, y1, color);
    triangles.insert(triangles.end(), {a, b, c, a, c, d});
}

void DrawPriceLevel(Control* panel, Label* tagLabel, double topPrice, double bottomPrice, double value,
                    const Color& colour, const std::string& text, bool dashed, const Color& tagText)
{
    // A level is drawn as this many dashes across the panel.
    constexpr int kDashes = 40;
    const double span = topPrice - bottomPrice;
    if (!panel || !(span > 0.0) || !std::isfinite(span))
        return;
    const float W = static_cast<float>(panel->Width);
    const int H = panel->Height;
    const int y = ClampToInt(std::trunc((topPrice - value) * H / span));
    const int c = std::max(0, std::min(y, H));
    const float left = static_cast<float>(panel->Left);
    const float top = static_cast<float>(panel->Top);
    if (y >= 0 && y <= H) {
        SetDrawColor(&colour);
        if (dashed)
            DrawDashedLine(left, top + y, left + W, top + y, 1.0f, kDashes);
        else
            DrawLine(left, top + y, left + W, top + y, 1.0f);
    }
    if (!tagLabel)
        return;
    const int labelTop = panel->Top + c - tagLabel->Height / 2;
    SetDrawColor(&colour);
    FillRect(static_cast<float>(tagLabel->Left), static_cast<float>(labelTop), static_cast<float>(tagLabel->Width),
             static_cast<float>(tagLabel->Height));
    tagLabel->Caption = text;
    tagLabel->Font.textColor = tagText;
    PaintControlMoved(tagLabel, 0, labelTop - tagLabel->Top);
}

std::vector<HeaderLine> SplitHeaderLines(Canvas& canvas, const std::string& header, const ShapeRect& rect)
{
    const size_t mark = header.size() >= 2 ? header.find("\\n") : std::string::npos;
    if (mark == std::string::npos)
        return {};
    std::vector<HeaderLine> lines(2);
    lines[0].text = header.substr(0, mark);
    lines[1].text = header.substr(mark + 2);
    // Both lines share the cell: the font steps down until two line heights
    // fit its height and the wider line its width, so neither is cut.
    const TextStyle saved = canvas.GetTextStyle();
    TextStyle style = saved;
    const int cellW = rect.right - rect.left;
    const int cellH = rect.bottom - rect.top;
    int lineH = 0;
    for (;;) {
        canvas.SetTextStyle(style);
        lineH = 0;
        int widest = 0;
        for (HeaderLine& line : lines) {
            int w = 0;
            int h = 0;
            canvas.TextExtent(line.text, w, h);
            line.width = w;
            widest = std::max(widest, w);
            lineH = std::max(lineH, h);
        }
        if (style.size <= kSmallestHeaderSize || (2 * lineH <= cellH && widest <= cellW - 2))
            break;
        --style.size;
    }
    canvas.SetTextStyle(saved);
    // One line height apart, the pair centred in the cell.
    const int cx = rect.left + cellW / 2;
    const int top = rect.top + (cellH - 2 * lineH) / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
        HeaderLine& line = lines[i];
        const int lineTop = top + static_cast<int>(i) * lineH;
        line.size = style.size;
        line.x = cx;
        line.y = lineTop + lineH / 2;
        line.box = ShapeRect{cx - line.width / 2, lineTop, cx - line.width / 2 + line.width, lineTop + lineH};
    }
    return lines;
}

void DrawSplitHeaderText(ListBox* list, const std::string& header, const ShapeRect& rect)
{
    if (!list)
        return;
    Canvas& canvas = list->GetCanvas();
    const std::vector<HeaderLine> lines = SplitHeaderLines(canvas, header, rect);
    if (lines.empty()) {
        canvas.TextOut(header);
        return;
    }
    TextStyle style = canvas.GetTextStyle();
    style.size = lines[0].size;
    style.hAlign = TextStyle::AlignCenter;
    style.vAlign = TextStyle::VAlignCenter;
    canvas.SetTextStyle(style);
    for (const HeaderLine& line : lines) {
        canvas.MoveTo(line.x, line.y);
        canvas.TextOut(line.text);
    }
}

ListBox* ListBoxWithItem(Control* sender, int item)
{
    auto* list = dynamic_cast<ListBox*>(sender);
    if (!list || item < 0 || static_cast<size_t>(item) >= list->Items.size())
        return nullptr;
    return list;
}

void DrawLegendCell(ListBox* list, BitButton* checkButton, int item, const ShapeRect& rect, const std::string& text,
                    const Color& colour, Image* icon, bool checked)
{
    if (!list)
        return;
    Canvas& canvas = list->GetCanvas();
    const int h = list->ItemHeight;
    if (item % 2 == 0) {
        const int side = ClampToInt(std::trunc(0.8 * h));
        canvas.MoveTo(rect.left, (rect.top + rect.bottom - side) / 2);
        canvas.SetPenColor(colour);
        if (checkButton)
            canvas.DrawGlyphSized(side, side, checked ? checkButton->DownGlyph : checkButton->Glyph, true);
        return;
    }
    canvas.MoveTo(rect.left, rect.top + h / 2);
    if (icon && icon->GetHeight() > 0) {
        const int d = ClampToInt(std::trunc(0.9 * h));
        const int w = icon->GetWidth() * d / icon->GetHeight();
        int x = 0, y = 0;
        canvas.GetPenPos(x, y);
        canvas.MoveTo(x, (rect.top + rect.bottom - d) / 2);
        canvas.SetPenColor(Color{1.0f, 1.0f, 1.0f, 1.0f});
        canvas.StretchDraw(w, d, icon);
        canvas.MoveTo(x + w, y);
    }
    TextStyle style = list->Font;
    style.textColor = colour;
    style.hAlign = TextStyle::AlignLeft;
    style.vAlign = TextStyle::VAlignCenter;
    canvas.SetTextStyle(style);
    canvas.TextOut(text);
}

void DrawTexturedFan(Control* control, float x, float y, const std::vector<float>& points, const Color& color)
{
    const size_t count = points.size() / 2;
    if (!control || count == 0)
        return;
    auto* panel = dynamic_cast<BitPanel*>(control);
    Image* image = panel ? panel->Glyph.image : nullptr;
    ShapeTexture* texture = image ? image->GetTexture() : nullptr;
    auto* gles = dynamic_cast<glesTexture*>(texture);
    // Buffers sized to the fan: any number of points is drawn whole.
    std::vector<float> uv(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(2 * count));
    std::vector<float> xy(2 * count);
    const float w = static_cast<float>(control->Width);
    const float h = static_cast<float>(control->Height);
    for (size_t i = 0; i < count; ++i) {
        xy[2 * i] = uv[2 * i] * w + x;
        xy[2 * i + 1] = uv[2 * i + 1] * h + y;
    }
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    FrameDigest::Mix(0xFA40000000000000ull | (gles ? gles->GetName() : 0u));
    FrameDigest::MixFloats(rgba, 4);
    FrameDigest::MixFloats(xy.data(), xy.size());
    FrameDigest::MixFloats(uv.data(), uv.size());
    FrameDigest::Mix(gles ? gles->GetContentSerial() : 0u);
    FrameDigest::PlacePoints(xy.data(), static_cast<int>(count), 0, 1.0f);
    StickColor(rgba);
    if (FrameDigest::DryRun())
        return;
    glesDisplay::FlushPending();
    glColor4f(color.r, color.g, color.b, color.a);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, gles ? gles->GetName() : 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glEnable(GL_BLEND);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, xy.data());
    glTexCoordPointer(2, GL_FLOAT, 0, uv.data());
    FrameDigest::CountDrawCall();
    glDrawArrays(GL_TRIANGLE_FAN, 0, static_cast<GLsizei>(count));
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

namespace {

// The corner radius drawn for a box of w x h: the radius held to half the
// shorter side, in whole pixels.
int RoundRadius(int w, int h, float radius)
{
    const double twice =
        std::isfinite(radius) ? std::max(0.0, std::min(1.0e9, static_cast<double>(radius) * 2.0)) : 0.0;
    return std::max(0, std::min({w, h, static_cast<int>(twice)}) / 2);
}

// The outline of a rounded rectangle: kRoundPoints points, clockwise from
// the bottom right corner's arc.
bool RoundRectPoints(const int rect[4], float radius, Point points[kRoundPoints])
{
    if (!rect)
        return false;
    const int left = rect[0];
    const int top = rect[1];
    const int right = rect[2];
    const int bottom = rect[3];
    const int r = RoundRadius(right - left, bottom - top, radius);

    int n = 0;
    for (int j = 0; j < kCirclePoints; ++j) {
        const double a = j * 5.0 * 3.14159265358979323846 / 180.0;
        const Point p(static_cast<int>(std::cos(a) * r), static_cast<int>(std::sin(a) * r));
        points[n++] = p;
        if (j == 18 || j == 36 || j == 54)
            points[n++] = p;
    }
    points[n++] = points[0];
    for (int i = 0; i < kRoundPoints; ++i) {
        Point& p = points[i];
        if (i <= 18) {
            p.x += right - r;
            p.y += bottom - r;
        } else if (i <= 37) {
            p.x += left + r;
            p.y += bottom - r;
        } else if (i <= 56) {
            p.x += left + r;
            p.y += top + r;
        } else {
            p.x += right - r;
            p.y += top + r;
        }
    }
    return true;
}

// The points of the outline without repeats in a row: the fan over them
// covers what the fan over all of them covers, without its empty
// triangles. Returns how many.
int DistinctPoints(const Point points[kRoundPoints], Point distinct[kRoundPoints])
{
    int n = 0;
    for (int i = 0; i < kRoundPoints; ++i)
        if (n == 0 || points[i].x != distinct[n - 1].x || points[i].y != distinct[n - 1].y)
            distinct[n++] = points[i];
    return n;
}

}  // namespace

void DrawRoundRect(const int rect[4], const Color* fill, const Color* line, float radius, float width)
{
    ShapeDisplay* display = ShapeDisplay::Current();
    Point points[kRoundPoints];
    if (!display || !RoundRectPoints(rect, radius, points))
        return;
    if (fill && fill->a > 0.0f) {
        display->SetColor(fill->ToRGBA32());
        display->FillPolygon(points, kRoundPoints);
    }
    if (line && line->a > 0.0f) {
        LineWidth(width);
        display->SetColor(line->ToRGBA32());
        display->Polygon(points, kRoundPoints);
    }
}

void AppendRoundRect(const int rect[4], const Color* fill, const Color* line, float radius,
                     std::vector<ColoredVertex>* triangles, std::vector<ColoredVertex>* lines)
{
    Point points[kRoundPoints];
    if (!RoundRectPoints(rect, radius, points))
        return;
    // The fan the display draws for a filled polygon, as separate triangles.
    // A small radius repeats points along the arcs; their triangles are empty
    // and left out, which covers the same pixels with far fewer vertices.
    if (triangles && fill && fill->a > 0.0f) {
        Point distinct[kRoundPoints];
        const int n = DistinctPoints(points, distinct);
        const ColoredVertex centre =
            MakeColoredVertex(static_cast<float>(distinct[0].x), static_cast<float>(distinct[0].y), *fill);
        for (int i = 1; i + 1 < n; ++i) {
            triangles->push_back(centre);
            triangles->push_back(
                MakeColoredVertex(static_cast<float>(distinct[i].x), static_cast<float>(distinct[i].y), *fill));
            triangles->push_back(
                MakeColoredVertex(static_cast<float>(distinct[i + 1].x), static_cast<float>(distinct[i + 1].y), *fill));
        }
    }
    // The loop the display draws for an outline (through pixel centres), as
    // segments; a doubled point makes an empty one, which draws nothing.
    if (lines && line && line->a > 0.0f) {
        for (int i = 0; i < kRoundPoints; ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % kRoundPoints];
            if (a.x == b.x && a.y == b.y)
                continue;
            lines->push_back(MakeColoredVertex(a.x + 0.5f, a.y + 0.5f, *line));
            lines->push_back(MakeColoredVertex(b.x + 0.5f, b.y + 0.5f, *line));
        }
    }
}

namespace {

// Boxes larger than this go out as triangles: a mask is for the small boxes
// drawn by the hundred, and what the masks hold together stays bounded.
constexpr int kMaxMaskSide = 512;
constexpr size_t kMaxMasks = 256;
constexpr size_t kMaxMaskBytes = 16u << 20;

// The pixels whose centres a triangle of whole-pixel corners covers, each
// counted once more. A centre exactly on an edge (only slanted edges pass
// through centres) belongs to the triangle on one side of it, as the
// rasteriser decides, so triangles sharing an edge never both take it.
void CoverTriangle(Point a, Point b, Point c, int width, int height, std::vector<uint8_t>& count)
{
    auto edge = [](const Point& from, const Point& to, int64_t px, int64_t py) {
        // In half pixels: corners at even values, centres at odd ones.
        return (2 * int64_t(to.x) - 2 * from.x) * (py - 2 * int64_t(from.y)) -
               (2 * int64_t(to.y) - 2 * from.y) * (px - 2 * int64_t(from.x));
    };
    int64_t area = edge(a, b, 2 * int64_t(c.x), 2 * int64_t(c.y));
    if (area == 0)
        return;
    if (area < 0)
        std::swap(b, c);
    const Point corners[3] = {a, b, c};
    // A centre on an edge counts when the edge runs upwards (y falling) in
    // this winding.
    bool takesTies[3];
    for (int i = 0; i < 3; ++i)
        takesTies[i] = corners[(i + 1) % 3].y < corners[i].y;
    const int x0 = std::max(0, std::min({a.x, b.x, c.x}));
    const int x1 = std::min(width - 1, std::max({a.x, b.x, c.x}));
    const int y0 = std::max(0, std::min({a.y, b.y, c.y}));
    const int y1 = std::min(height - 1, std::max({a.y, b.y, c.y}));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            bool inside = true;
            for (int i = 0; i < 3 && inside; ++i) {
                const int64_t e = edge(corners[i], corners[(i + 1) % 3], 2 * int64_t(x) + 1, 2 * int64_t(y) + 1);
                inside = e > 0 || (e == 0 && takesTies[i]);
            }
            if (inside) {
                uint8_t& n = count[static_cast<size_t>(y) * width + x];
                n = static_cast<uint8_t>(std::min(255, n + 1));
            }
        }
    }
}

// The pixels a one-pixel line from the centre of pixel a to that of pixel b
// lights, b itself left to the next segment of the loop.
void CoverSegment(Point a, Point b, int width, int height, std::vector<uint8_t>& lit)
{
    const int dx = b.x - a.x;
    const int dy = b.y - a.y;
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int steps = xMajor ? std::abs(dx) : std::abs(dy);
    // A line passing half way between two pixels goes as if moved a hair to
    // the left: a flat one rising to the right (y down) takes the upper
    // pixel, else the lower; a steep one takes the left pixel.
    const bool rising = int64_t(dx) * dy < 0;
    const int64_t tie = (xMajor ? rising : true) ? -1 : 0;
    for (int i = 0; i < steps; ++i) {
        int x = 0, y = 0;
        if (xMajor) {
            x = a.x + (dx > 0 ? i : -i);
            const int64_t twice = 2 * int64_t(a.y) * std::abs(dx) + 2 * int64_t(dy) * i;
            y = static_cast<int>(FloorDiv(twice + std::abs(dx) + tie, 2 * int64_t(std::abs(dx))));
        } else {
            y = a.y + (dy > 0 ? i : -i);
            const int64_t twice = 2 * int64_t(a.x) * std::abs(dy) + 2 * int64_t(dx) * i;
            x = static_cast<int>(FloorDiv(twice + std::abs(dy) + tie, 2 * int64_t(std::abs(dy))));
        }
        if (x >= 0 && x < width && y >= 0 && y < height)
            lit[static_cast<size_t>(y) * width + x] = 1;
    }
}

// The pixels the rounded rectangle {0, 0, w, h} of corner radius r covers,
// drawn as AppendRoundRect draws it in one colour: (w + 1) x (h + 1) RGBA
// pixels, bottom row first as textures take them, white, with the alpha the
// pixel ends with over any background: fillAlpha where the fill's fan covers
// it once, more where it covers it again (as blending twice would), 255 on
// the outline. False, and nothing made, for a side below 0 or too large.
bool RasteriseRoundRect(int w, int h, int r, uint8_t fillAlpha, std::vector<uint8_t>& rgba)
{
    if (w < 0 || h < 0 || w > kMaxMaskSide || h > kMaxMaskSide)
        return false;
    const int width = w + 1;
    const int height = h + 1;
    const int rect[4] = {0, 0, w, h};
    Point points[kRoundPoints];
    RoundRectPoints(rect, static_cast<float>(r), points);
    const size_t n = static_cast<size_t>(width) * height;
    std::vector<uint8_t> count(n, 0);
    if (fillAlpha > 0) {
        // The fan AppendRoundRect makes.
        Point distinct[kRoundPoints];
        const int k = DistinctPoints(points, distinct);
        for (int i = 1; i + 1 < k; ++i)
            CoverTriangle(distinct[0], distinct[i], distinct[i + 1], width, height, count);
    }
    std::vector<uint8_t> lit(n, 0);
    for (int i = 0; i < kRoundPoints; ++i)
        CoverSegment(points[i], points[(i + 1) % kRoundPoints], width, height, lit);
    // A fill blended k times over the same place leaves (1 - a)^k of what
    // was under it.
    uint8_t alphaOf[256];
    const double keep = 1.0 - fillAlpha / 255.0;
    for (int k = 0; k < 256; ++k)
        alphaOf[k] = static_cast<uint8_t>(std::lround(255.0 * (1.0 - std::pow(keep, k))));
    rgba.assign(n * 4, 255);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            row[4 * x + 3] = lit[i] ? 255 : alphaOf[count[i]];
        }
    }
    return true;
}

}  // namespace

RoundRectMasks::RoundRectMasks() = default;

RoundRectMasks::~RoundRectMasks() = default;

void RoundRectMasks::Clear()
{
    masks_.clear();
    bytes_ = 0;
    display_ = nullptr;
}

ShapeTexture* RoundRectMasks::Find(int w, int h, int r, uint8_t fillAlpha)
{
    const auto key = std::make_tuple(w, h, r, static_cast<int>(fillAlpha));
    auto found = masks_.find(key);
    if (found != masks_.end())
        return found->second.get();
    const size_t bytes = static_cast<size_t>(w + 1) * static_cast<size_t>(h + 1) * 4;
    if (masks_.size() >= kMaxMasks || bytes_ + bytes > kMaxMaskBytes) {
        ShapeDisplay* display = display_;
        Clear();
        display_ = display;
    }
    bytes_ += bytes;
    std::vector<uint8_t> rgba;
    std::unique_ptr<ShapeTexture> mask;
    if (RasteriseRoundRect(w, h, r, fillAlpha, rgba)) {
        mask = display_->CreateTextTexture();
        if (mask && mask->Upload(rgba.data(), w + 1, h + 1, true))
            mask->SetBlendMode(ShapeTexture::BlendAlpha);
        else
            mask.reset();
    }
    // A size that could not be made is not tried again every frame.
    return masks_.emplace(key, std::move(mask)).first->second.get();
}

bool RoundRectMasks::Draw(const int rect[4], float radius, const Color& colour, float fillAlpha)
{
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display || !rect || !(colour.a >= 1.0f))
        return false;
    const int64_t w = int64_t(rect[2]) - rect[0];
    const int64_t h = int64_t(rect[3]) - rect[1];
    if (w < 0 || h < 0 || w > kMaxMaskSide || h > kMaxMaskSide)
        return false;
    if (display != display_) {
        Clear();
        display_ = display;
    }
    const int iw = static_cast<int>(w), ih = static_cast<int>(h);
    // The fill and the outline take the colour's bytes as the vertices of
    // AppendRoundRect do.
    const uint8_t alpha = fillAlpha > 0.0f ? ColorByte(fillAlpha) : 0;
    ShapeTexture* mask = Find(iw, ih, RoundRadius(iw, ih, radius), alpha);
    if (!mask)
        return false;
    display->SetColor(0xFF000000u | ColorByte(colour.r) | static_cast<uint32_t>(ColorByte(colour.g)) << 8 |
                      static_cast<uint32_t>(ColorByte(colour.b)) << 16);
    return display->DrawTextureAt(mask, rect[0], rect[1]);
}

void DrawRoundRect(int x, int y, int w, int h, float radius, const Color* fill, const Color* line, float width)
{
    const int rect[4] = {x, y, x + w, y + h};
    DrawRoundRect(rect, fill, line, radius, width);
}

void DrawCandle(Control* area, float x, float bodyWidth, float open, float high, float low, float close,
                float topPrice, float bottomPrice, float offsetX, float offsetY, float height)
{
    if (!area)
        return;
    if (height < 0.0f)
        height = static_cast<float>(area->Height);
    const float range = topPrice - bottomPrice;
    // A flat chart has no scale: nothing to place the candle by.
    if (!(range != 0.0f) || !std::isfinite(range))
        return;
    const float k = height / range;
    Color color(1.0f, 1.0f, 1.0f, 1.0f);
    float bodyTop = (topPrice - open) * k;
    float bodyHeight = 0.0f;
    if (close > open) {
        color = Color(1.0f, 0.243f, 0.153f, 1.0f);
        bodyTop = (topPrice - close) * k;
        bodyHeight = (close - open) * k;
    } else if (open > close) {
        color = Color(0.192f, 0.663f, 0.192f, 1.0f);
        bodyHeight = (open - close) * k;
    }
    SetDrawColor(&color);
    const float cx = static_cast<float>(area->Left) + offsetX + x;
    const float top = static_cast<float>(area->Top) + offsetY;
    DrawLine(cx, top + (topPrice - high) * k, cx, top + (topPrice - low) * k, 1.0f);
    FillRect(cx - bodyWidth * 0.5f, top + bodyTop, bodyWidth, std::max(1.0f, bodyHeight));
}

bool CopyAlphaChannel(Image* destination, Image* source, int channel)
{
    if (!destination || !source || channel < 0 || channel > 3)
        return false;
    if (!source->HasPixels()) {
        source->Resize(source->GetWidth(), source->GetHeight(), true);
        // Same size: Resize has nothing to do, so read the file again.
        if (!source->HasPixels() && !source->GetPath().empty())
            source->LoadFile(source->GetPath(), ImageFileTypeFromName(source->GetPath()), Image::kLoadPixels);
    }
    if (destination->GetWidth() != source->GetWidth() || destination->GetHeight() != source->GetHeight())
        destination->Resize(source->GetWidth(), source->GetHeight(), true);
    destination->SetAlpha(1);
    destination->SetBlendMode(1);
    if (!source->HasPixels() || !destination->HasPixels())
        return false;
    const int w = source->GetWidth();
    const int h = source->GetHeight();
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    const int sourceStride = source->BytesPerPixel();
    const int destStride = destination->BytesPerPixel();
    const std::vector<uint8_t>& from = source->GetPixels();
    std::vector<uint8_t> to = destination->GetPixels();
    if (destStride != 4 || channel >= sourceStride || from.size() < pixels * sourceStride || to.size() < pixels * 4)
        return false;
    for (size_t i = 0; i < pixels; ++i)
        to[i * 4 + 3] = from[i * static_cast<size_t>(sourceStride) + static_cast<size_t>(channel)];
    // New pixels go in only without a texture; CreateTexture makes it again.
    destination->ReleaseTexture();
    if (!destination->SetPixels(to.data(), w, h, 1, false))
        return false;
    return destination->CreateTexture();
}

void PaintControlMoved(Control* control, int dx, int dy)
{
    if (!control)
        return;
    control->Left += dx;
    control->Top += dy;
    control->Paint();
    control->Left -= dx;
    control->Top -= dy;
}

void PaintControlOver(Control* control, const Control* area)
{
    if (!control || !area)
        return;
    const int left = control->Left, top = control->Top, width = control->Width, height = control->Height;
    control->Left = area->Left;
    control->Top = area->Top;
    control->Width = area->Width;
    control->Height = area->Height;
    control->Paint();
    control->Left = left;
    control->Top = top;
    control->Width = width;
    control->Height = height;
}

int SizeWithinWidth(Canvas& canvas, TextStyle style, const std::vector<std::string>& texts, int room)
{
    auto fits = [&] {
        canvas.SetTextStyle(style);
        for (const std::string& text : texts) {
            int w = 0, h = 0;
            canvas.TextExtent(text, w, h);
            if (w > room)
                return false;
        }
        return true;
    };
    while (style.size > 1 && !fits())
        --style.size;
    return style.size;
}
