#pragma once
#include <cstdint>
#include <string>

#include "Vexo/base/color.h"
#include "Vexo/base/point.h"
#include "Vexo/display/shaperect.h"
#include "Vexo/ui/textstyle.h"

class Control;
class Image;
struct Glyph;

// A widget's drawing state: pen, pen colour, opacity and text style, with
// the drawing operations widgets and screens use. Coordinates are relative
// to the owner's top-left corner (its Left and Top at the time of each
// call); everything is drawn onto the current display (ShapeDisplay::Current)
// in screen pixels. Without a display every operation does nothing.
//
// Lines, rectangles, polygons and bevels are drawn only when the pen
// colour's alpha and the opacity are both above 0; the pen colour itself is
// never scaled by the opacity. Text and glyphs take the opacity into their
// alpha instead.
//
// Main thread only.
class ShapeDisplay;

class Canvas {
public:
    explicit Canvas(Control* owner);
    Canvas(const Canvas&) = delete;
    // Copies the pen, the pen colour and the text style; opacity and owner stay.
    Canvas& operator=(const Canvas& other);

    // The pen, owner-relative.
    void MoveTo(int x, int y);
    void GetPenPos(int& x, int& y) const;
    // Draws from the pen to (x, y) and moves the pen there; when nothing is
    // drawn the pen stays where it was.
    void LineTo(int x, int y);
    // From the pen, w x h.
    void FillRect(int w, int h);
    void Rectangle(int w, int h);
    // The caller's points are not changed.
    void Polygon(const Point* points, int count);
    void FillPolygon(const Point* points, int count);
    // The whole image at its size (Draw) or into w x h (StretchDraw), from the
    // pen, tinted by the pen colour. Nothing for an image without a texture.
    void Draw(Image* image);
    void StretchDraw(int w, int h, Image* image);
    // Draws the glyph's source rectangle: with Stretch over the owner's size
    // (DrawGlyph) or w x h (DrawGlyphSized), else at its natural size. The
    // glyph's tint, modulated by the pen colour when asked, times the opacity.
    void DrawGlyph(const Glyph& glyph, bool modulate);
    void DrawGlyphSized(int w, int h, const Glyph& glyph, bool modulate);
    // A two-pixel frame around (0, 0)-(w, h) in light and dark shades of the
    // pen colour: light on top and left unless lowered. Leaves the pen at
    // (1, h - 1).
    void DrawBevel(int w, int h, bool lowered);
    // Text at the pen, anchored by the style's alignment. Nothing for "" and " ".
    void TextOut(const std::string& text);
    // Extent in the current style; without a display w and h are untouched.
    void TextExtent(const std::string& text, int& w, int& h);
    // Extent of "W".
    void TextHeight(int& w, int& h);
    // Owner-relative clip (left, top, right, bottom); null removes it.
    void SetClipRect(const ShapeRect* rect);
    // The display's clip, owner-relative; untouched without a display.
    void GetClipRect(ShapeRect& rect) const;
    void SetTextStyle(const TextStyle& style) { style_ = style; }
    const TextStyle& GetTextStyle() const { return style_; }
    TextStyle& GetTextStyle() { return style_; }
    void SetPenColor(const Color& color) { penColor_ = color; }
    const Color& GetPenColor() const { return penColor_; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    float GetOpacity() const { return opacity_; }
    Control* GetOwner() const { return owner_; }
    // Hands the packed pen colour to the display.
    void ApplyPenColor();
    // The current display, unless there is none or its clip leaves no pixel
    // to draw on: every drawing call above does nothing then.
    static ShapeDisplay* DrawingDisplay();
    // Each component clamped to 0..1, then packed.
    static uint32_t PackColor(const Color& color);

private:
    bool CanDraw() const;
    void OwnerOrigin(int& x, int& y) const;
    void DrawPolygon(const Point* points, int count, bool fill);
    void DrawGlyphInto(const Glyph& glyph, bool modulate, bool sized, int w, int h);

    // The owner and the pen first: every clip and every shape reads them.
    Control* owner_ = nullptr;
    int penX_ = 0;
    int penY_ = 0;
    Color penColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float opacity_ = 1.0f;
    TextStyle style_;
};

// Clips a canvas's drawing for a scope and puts back the clip that was in
// force before it (or none) when the scope ends, early returns included.
// Main thread only, as the canvas.
class ClipSaver {
public:
    // Saves the clip in force and clips to the owner-relative rectangle.
    ClipSaver(Canvas& canvas, const ShapeRect& rect);
    // Saves the clip in force only; the scope may change it freely.
    explicit ClipSaver(Canvas& canvas);
    ~ClipSaver();
    ClipSaver(const ClipSaver&) = delete;
    ClipSaver& operator=(const ClipSaver&) = delete;

private:
    ShapeDisplay* display_;
    bool clipping_ = false;
    ShapeRect clip_;
};
