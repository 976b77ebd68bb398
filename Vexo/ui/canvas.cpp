/*
 * Draws lines, rectangles, polygons, images, glyphs and text on the current ShapeDisplay, at a pen
 * kept in display coordinates. MoveTo, LineTo, polygon points and clip rectangles come in relative
 * to the owning control and are shifted by its origin; fills, images, glyphs and text start at the
 * pen as it stands, so callers move the pen first. Drawing calls get their display from
 * DrawingDisplay(), which is null when the clip hides everything, while measuring and clipping ask
 * for the current display directly. ClipSaver puts a scope's clip back on the display it was taken
 * from.
 */
#include "Vexo/ui/canvas.h"

#include <cstdint>
#include <vector>

#include "Vexo/display/image.h"
#include "Vexo/display/pixelmath.h"
#include "Vexo/display/shapedisplay.h"
#include "Vexo/display/shapetexture.h"
#include "Vexo/ui/control.h"
#include "Vexo/ui/glyph.h"

namespace {

// The shifts are 64-bit so that a negated origin fits even when the origin is the smallest int.
ShapeRect Offset(const ShapeRect& r, int64_t dx, int64_t dy)
{
    return ShapeRect(PixelMath::Add(r.left, dx), PixelMath::Add(r.top, dy), PixelMath::Add(r.right, dx),
                     PixelMath::Add(r.bottom, dy));
}

Color WithAlpha(Color c, float alpha)
{
    c.a = alpha;
    return c;
}

}  // namespace

Canvas::Canvas(Control* owner) : owner_(owner) {}

// Takes over pen, colour and style only: the canvas stays bound to its own owner and keeps its own
// opacity. The pen is copied in display coordinates, so under an owner placed elsewhere
// GetPenPos() answers different numbers.
Canvas& Canvas::operator=(const Canvas& other)
{
    if (this == &other) return *this;
    penX_ = other.penX_;
    penY_ = other.penY_;
    penColor_ = other.penColor_;
    style_ = other.style_;
    return *this;
}

// The origin is read anew on each call, so moving the owner does not carry along a pen set
// earlier. Without an owner, canvas and display coordinates are the same.
void Canvas::OwnerOrigin(int& x, int& y) const
{
    x = owner_ ? owner_->Left : 0;
    y = owner_ ? owner_->Top : 0;
}

bool Canvas::CanDraw() const
{
    return penColor_.a > 0.0f && opacity_ > 0.0f && ShapeDisplay::Current() != nullptr;
}

ShapeDisplay* Canvas::DrawingDisplay()
{
    // A clip outside the viewport (a control scrolled off the display) leaves
    // nothing to draw: the display is spared the primitives it would cut.
    ShapeDisplay* display = ShapeDisplay::Current();
    return display && !display->ClipsEverything() ? display : nullptr;
}

void Canvas::MoveTo(int x, int y)
{
    // With the owner at (100, 50), MoveTo(10, 20) puts the pen at (110, 70), and GetPenPos() takes
    // the origin off again.
    int ox, oy;
    OwnerOrigin(ox, oy);
    penX_ = PixelMath::Add(ox, x);
    penY_ = PixelMath::Add(oy, y);
}

void Canvas::GetPenPos(int& x, int& y) const
{
    int ox, oy;
    OwnerOrigin(ox, oy);
    x = PixelMath::Add(penX_, -static_cast<int64_t>(ox));
    y = PixelMath::Add(penY_, -static_cast<int64_t>(oy));
}

void Canvas::LineTo(int x, int y)
{
    // With nothing to draw for lack of colour, opacity or display, the pen stays where it was; a
    // clip that hides everything still lets it move, below.
    if (!CanDraw()) return;
    int ox, oy;
    OwnerOrigin(ox, oy);
    const int tx = PixelMath::Add(ox, x);
    const int ty = PixelMath::Add(oy, y);
    // A line of no length covers no pixel, yet as a primitive of its own it
    // would cost a draw call and end the display's run of queued fills (a
    // bevel of no height has four of them).
    if (tx == penX_ && ty == penY_) return;
    if (ShapeDisplay* display = DrawingDisplay()) {
        display->SetColor(PackColor(penColor_));
        display->DrawLine(penX_, penY_, tx, ty);
    }
    penX_ = tx;
    penY_ = ty;
}

void Canvas::FillRect(int w, int h)
{
    ShapeDisplay* display = DrawingDisplay();
    if (!display || !CanDraw()) return;
    display->SetColor(PackColor(penColor_));
    display->FillRect(penX_, penY_, w, h);
}

void Canvas::Rectangle(int w, int h)
{
    ShapeDisplay* display = DrawingDisplay();
    if (!display || !CanDraw()) return;
    display->SetColor(PackColor(penColor_));
    display->Rectangle(penX_, penY_, w, h);
}

void Canvas::Polygon(const Point* points, int count)
{
    DrawPolygon(points, count, false);
}

void Canvas::FillPolygon(const Point* points, int count)
{
    DrawPolygon(points, count, true);
}

void Canvas::DrawPolygon(const Point* points, int count, bool fill)
{
    ShapeDisplay* display = DrawingDisplay();
    // The count is checked before the copy is made, as a negative one would give the vector an
    // invalid range.
    if (!points || count <= 0 || !display || !CanDraw()) return;
    int ox, oy;
    OwnerOrigin(ox, oy);
    // A moved copy: the caller's points stay as they are.
    std::vector<Point> moved(points, points + count);
    for (Point& p : moved) {
        p.x = PixelMath::Add(ox, p.x);
        p.y = PixelMath::Add(oy, p.y);
    }
    display->SetColor(PackColor(penColor_));
    if (fill)
        display->FillPolygon(moved.data(), count);
    else
        display->Polygon(moved.data(), count);
}

void Canvas::Draw(Image* image)
{
    // The size is read from the image before StretchDraw() can test it for null.
    if (!image) return;
    StretchDraw(image->GetWidth(), image->GetHeight(), image);
}

void Canvas::StretchDraw(int w, int h, Image* image)
{
    ShapeDisplay* display = DrawingDisplay();
    if (!image || !display) return;
    ShapeTexture* texture = image->GetTexture();
    if (!texture) return;
    ApplyPenColor();
    const ShapeRect dst(penX_, penY_, PixelMath::Add(penX_, w), PixelMath::Add(penY_, h));
    display->DrawTexture(texture, nullptr, &dst);
}

void Canvas::DrawGlyph(const Glyph& glyph, bool modulate)
{
    DrawGlyphInto(glyph, modulate, false, 0, 0);
}

void Canvas::DrawGlyphSized(int w, int h, const Glyph& glyph, bool modulate)
{
    DrawGlyphInto(glyph, modulate, true, w, h);
}

void Canvas::DrawGlyphInto(const Glyph& glyph, bool modulate, bool sized, int w, int h)
{
    ShapeDisplay* display = DrawingDisplay();
    // CanDraw() is not asked here: without modulate the pen's colour plays no part, so a
    // transparent pen must not hide the glyph.
    if (!display || !glyph.image) return;
    ShapeTexture* texture = glyph.image->GetTexture();
    if (!texture) return;

    Color color = glyph.tint;
    if (modulate) {
        color.r *= penColor_.r;
        color.g *= penColor_.g;
        color.b *= penColor_.b;
        color.a *= penColor_.a;
    }
    // Opacity applies whether or not the pen modulates: a tint alpha of 0.8 at opacity 0.5 gives
    // 0.4, which also selects alpha blending below.
    color.a *= opacity_;
    display->SetColor(PackColor(color));

    // The blend mode belongs to the texture, which other drawing may use, so it is put back at the
    // end. Additive is tested last and wins over alpha.
    const int savedBlend = texture->GetBlendMode();
    int blend = savedBlend;
    if (color.a < 1.0f) blend = ShapeTexture::BlendAlpha;
    if (glyph.Brightness) blend = ShapeTexture::BlendAdditive;
    texture->SetBlendMode(blend);

    const float texW = static_cast<float>(texture->GetWidth());
    const float texH = static_cast<float>(texture->GetHeight());
    // The glyph's place is given in fractions of the texture. For a width of 256, x 0.25 and width
    // 0.125 give left 64 and right 96; the added half rounds the far edges to the nearest texel.
    const ShapeRect src(PixelMath::Trunc(glyph.x * texW), PixelMath::Trunc(glyph.y * texH),
                        PixelMath::Trunc((glyph.x + glyph.width) * texW + 0.5f),
                        PixelMath::Trunc((glyph.y + glyph.height) * texH + 0.5f));

    ShapeRect dst(penX_, penY_, 0, 0);
    if (glyph.Stretch) {
        // The caller's size counts only for a stretching glyph; DrawGlyph() passes none, so the
        // owner's size is used.
        const int dw = sized ? w : (owner_ ? owner_->Width : 0);
        const int dh = sized ? h : (owner_ ? owner_->Height : 0);
        dst.right = PixelMath::Add(penX_, dw);
        dst.bottom = PixelMath::Add(penY_, dh);
    } else {
        // Natural size comes from the image, not the texture: an image 64 wide with glyph width
        // 0.5 covers 32 pixels, from 10 to 42 with the pen at 10.
        const float naturalW = static_cast<float>(glyph.image->GetWidth()) * glyph.width;
        const float naturalH = static_cast<float>(glyph.image->GetHeight()) * glyph.height;
        dst.right = PixelMath::Trunc(static_cast<float>(penX_) + naturalW);
        dst.bottom = PixelMath::Trunc(static_cast<float>(penY_) + naturalH);
    }

    if (glyph.flip == 0 && glyph.rotation == 0.0f) {
        display->DrawTexture(texture, &src, &dst);
    } else {
        // Scale and rotation are state of the display, so both are saved and restored around this
        // one draw. Flipping is a scale of -1 on one axis, and rotation turns about the middle of
        // the destination.
        float sx, sy, degrees, cx, cy;
        display->GetScale(sx, sy);
        display->GetRotation(degrees, cx, cy);
        if (glyph.flip == 1)
            display->SetScale(-1.0f, 1.0f);
        else if (glyph.flip == 2)
            display->SetScale(1.0f, -1.0f);
        else
            display->SetScale(1.0f, 1.0f);
        const float centreX = (static_cast<float>(dst.left) + static_cast<float>(dst.right)) * 0.5f;
        const float centreY = (static_cast<float>(dst.top) + static_cast<float>(dst.bottom)) * 0.5f;
        display->SetRotation(glyph.rotation, centreX, centreY);
        display->DrawTexture(texture, &src, &dst);
        display->SetScale(sx, sy);
        display->SetRotation(degrees, cx, cy);
    }
    texture->SetBlendMode(savedBlend);
}

// Draws two nested frames, the inner one pixel in, each with one colour for left and top and the
// other for right and bottom; lowered swaps the two. With a pen alpha of 1 the outer lines have
// 0.5 and the inner 0.375. LineTo() draws in penColor_, hence the saved copy.
void Canvas::DrawBevel(int w, int h, bool lowered)
{
    if (!CanDraw()) return;
    const int w1 = PixelMath::Add(w, -1);
    const int h1 = PixelMath::Add(h, -1);
    if (!DrawingDisplay()) {
        // Where the frame would leave the pen.
        MoveTo(1, h1);
        return;
    }
    const Color saved = penColor_;
    const Color& c = saved;
    const Color light(c.r + 0.5f, c.g + 0.5f, c.b + 0.5f, c.a * 0.5f);
    const Color dark(c.r - 0.5f, c.g - 0.5f, c.b - 0.5f, c.a * 0.5f);
    const Color& first = lowered ? dark : light;
    const Color& second = lowered ? light : dark;

    penColor_ = first;
    MoveTo(0, h);
    LineTo(0, 0);
    LineTo(w, 0);
    penColor_ = WithAlpha(first, first.a * 0.75f);
    MoveTo(1, h1);
    LineTo(1, 1);
    LineTo(w1, 1);
    penColor_ = second;
    MoveTo(w, 0);
    LineTo(w, h);
    LineTo(0, h);
    penColor_ = WithAlpha(second, second.a * 0.75f);
    MoveTo(w1, 1);
    LineTo(w1, h1);
    LineTo(1, h1);
    penColor_ = saved;
    MoveTo(1, h1);
}

// The pen is the anchor and does not advance. Centred text of 31 by 16 with the pen at (100, 40)
// starts at (85, 32): VAlignNone centres vertically too when the text is centred horizontally.
void Canvas::TextOut(const std::string& text)
{
    ShapeDisplay* display = DrawingDisplay();
    if (text.empty() || text == " " || !display) return;
    ApplyPenColor();
    display->SetFont(style_.face, style_.size, style_.DisplayFlags());
    int w = 0, h = 0;
    display->TextExtent(text, w, h);

    int x = penX_;
    int y = penY_;
    if (style_.hAlign == TextStyle::AlignRight)
        x = PixelMath::Add(x, -static_cast<int64_t>(w));
    else if (style_.hAlign == TextStyle::AlignCenter)
        x = PixelMath::Add(x, -static_cast<int64_t>(w / 2));
    if (style_.vAlign == TextStyle::VAlignBottom)
        y = PixelMath::Add(y, -static_cast<int64_t>(h));
    else if (style_.vAlign == TextStyle::VAlignCenter)
        y = PixelMath::Add(y, -static_cast<int64_t>(h / 2));
    else if (style_.vAlign == TextStyle::VAlignNone && style_.hAlign == TextStyle::AlignCenter)
        y = PixelMath::Add(y, -static_cast<int64_t>(h / 2));

    display->SetTextColors(PackColor(WithAlpha(style_.textColor, style_.textColor.a * opacity_)),
                           PackColor(WithAlpha(style_.shadowColor, style_.shadowColor.a * opacity_)));
    display->TextOut(text, x, y);
}

void Canvas::TextExtent(const std::string& text, int& w, int& h)
{
    // Measuring must work even when the clip hides everything, so DrawingDisplay() is not used.
    // Without a display w and h stay untouched.
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display) return;
    display->SetFont(style_.face, style_.size, style_.MeasureFlags());
    display->TextExtent(text, w, h);
}

void Canvas::TextHeight(int& w, int& h)
{
    TextExtent("W", w, h);
}

void Canvas::SetClipRect(const ShapeRect* rect)
{
    // DrawingDisplay() would be null under a clip that hides everything, and such a clip could
    // then never be replaced.
    ShapeDisplay* display = ShapeDisplay::Current();
    if (!display) return;
    if (!rect) {
        display->SetClipRect(nullptr);
        return;
    }
    int ox, oy;
    OwnerOrigin(ox, oy);
    const ShapeRect moved = Offset(*rect, ox, oy);
    display->SetClipRect(&moved);
}

void Canvas::GetClipRect(ShapeRect& rect) const
{
    const ShapeDisplay* display = ShapeDisplay::Current();
    if (!display) return;
    int ox, oy;
    OwnerOrigin(ox, oy);
    rect = Offset(display->GetClipRect(), -static_cast<int64_t>(ox), -static_cast<int64_t>(oy));
}

void Canvas::ApplyPenColor()
{
    if (ShapeDisplay* display = ShapeDisplay::Current()) display->SetColor(PackColor(penColor_));
}

uint32_t Canvas::PackColor(const Color& color)
{
    return color.ToRGBA32();
}

// The clip is saved in display coordinates, so restoring it does not depend on where the owner is
// by then.
ClipSaver::ClipSaver(Canvas&) : display_(ShapeDisplay::Current())
{
    if (display_) {
        clipping_ = display_->IsClipping();
        clip_ = display_->GetClipRect();
    }
}

// Delegating first saves the old clip before the new one replaces it.
ClipSaver::ClipSaver(Canvas& canvas, const ShapeRect& rect) : ClipSaver(canvas)
{
    canvas.SetClipRect(&rect);
}

ClipSaver::~ClipSaver()
{
    // The display the scope started on; a display that went meanwhile is
    // not touched.
    if (display_ && display_ == ShapeDisplay::Current())
        display_->SetClipRect(clipping_ ? &clip_ : nullptr);
}
